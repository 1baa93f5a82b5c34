#pragma once
// The voxel grid: a volume's size and a voxel position packed in one word. Here, below the
// volume library, because the project's overlay point files are read into the same grid.
#include <cstddef>
#include <cstdint>

namespace sulcan {

inline constexpr int kMaxDimension = 1023;

struct VolumeDims {
    int32_t x = 0, y = 0, z = 0;
    size_t rowStride() const { return size_t(x); }
    size_t planeStride() const { return size_t(x) * size_t(y); }
    size_t voxels() const { return size_t(x) * size_t(y) * size_t(z); }
    size_t index(int32_t vx, int32_t vy, int32_t vz) const {
        return size_t(vx) + size_t(vy) * rowStride() + size_t(vz) * planeStride();
    }
    bool contains(int32_t vx, int32_t vy, int32_t vz) const {
        return vx >= 0 && vx < x && vy >= 0 && vy < y && vz >= 0 && vz < z;
    }
    bool valid() const {
        return x >= 1 && x <= kMaxDimension && y >= 1 && y <= kMaxDimension && z >= 1 &&
               z <= kMaxDimension;
    }
    bool operator==(const VolumeDims&) const = default;
};

// ---- a voxel position in one word: x bits 0-9, y bits 10-19, z bits 20-29
namespace PackedVoxel {
inline constexpr uint32_t kFlagBits = 0xC0000000u;  // free for the region algorithms
constexpr uint32_t Pack(uint32_t x, uint32_t y, uint32_t z) {
    return (x & 0x3FF) | (y & 0x3FF) << 10 | (z & 0x3FF) << 20;
}
constexpr int32_t X(uint32_t p) { return int32_t(p & 0x3FF); }
constexpr int32_t Y(uint32_t p) { return int32_t((p >> 10) & 0x3FF); }
constexpr int32_t Z(uint32_t p) { return int32_t((p >> 20) & 0x3FF); }
}  // namespace PackedVoxel

}  // namespace sulcan
