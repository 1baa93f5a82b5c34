#pragma once
// Copies a volume into x-fastest order from any walk of a source (signed strides: a permutation
// with flips), in 16^3 blocks so that neither side leaves the cache on a large stride.
#include <algorithm>
#include <array>
#include <cstdint>

namespace sulcan {

// dst[x + dims[0] * (y + dims[1] * z)] = src[base + x * step[0] + y * step[1] + z * step[2]]
template <typename T>
void StridedCopy(const T* src, int64_t base, const std::array<int64_t, 3>& step, T* dst,
                 const std::array<int64_t, 3>& dims) {
    constexpr int64_t kBlock = 16;
    for (int64_t z0 = 0; z0 < dims[2]; z0 += kBlock)
        for (int64_t y0 = 0; y0 < dims[1]; y0 += kBlock)
            for (int64_t x0 = 0; x0 < dims[0]; x0 += kBlock) {
                const int64_t z1 = std::min(z0 + kBlock, dims[2]), y1 = std::min(y0 + kBlock, dims[1]),
                              x1 = std::min(x0 + kBlock, dims[0]);
                for (int64_t z = z0; z < z1; ++z)
                    for (int64_t y = y0; y < y1; ++y) {
                        const T* in = src + base + y * step[1] + z * step[2];
                        T* out = dst + (y + dims[1] * z) * dims[0];
                        for (int64_t x = x0; x < x1; ++x) out[x] = in[x * step[0]];
                    }
            }
}

}  // namespace sulcan
