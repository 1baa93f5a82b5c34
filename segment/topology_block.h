#pragma once
// The geometry of a work volume and the 3 x 3 x 3 block around one of its voxels, as the
// topology counts and the handle locators look at them. For the segmentation engine only.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "segment/topology.h"
#include "volume/volume_types.h"

namespace sulcan::topology_block {

using namespace PackedVoxel;

// ---------------------------------------------------------------- volume geometry

struct Geometry {
    uint32_t dims;
    int32_t nx, ny, nz;
    size_t row, plane;
    std::array<ptrdiff_t, 27> cellOffset{};  // from the centre of a 3 x 3 x 3 block
    explicit Geometry(uint32_t packed)
        : dims(packed), nx(X(packed)), ny(Y(packed)), nz(Z(packed)), row(size_t(nx)),
          plane(size_t(nx) * size_t(ny)) {
        for (int c = 0; c < 27; ++c) cellOffset[size_t(c)] = Offset(c % 3 - 1, c / 3 % 3 - 1, c / 9 - 1);
    }
    size_t voxels() const { return plane * size_t(nz); }
    size_t Index(int32_t x, int32_t y, int32_t z) const {
        return size_t(x) + size_t(y) * row + size_t(z) * plane;
    }
    bool Contains(int32_t x, int32_t y, int32_t z) const {
        return x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz;
    }
    bool Inner(int32_t x, int32_t y, int32_t z) const {
        return x > 0 && y > 0 && z > 0 && x < nx - 1 && y < ny - 1 && z < nz - 1;
    }
    ptrdiff_t Offset(int dx, int dy, int dz) const {
        return dx + ptrdiff_t(dy) * ptrdiff_t(row) + ptrdiff_t(dz) * ptrdiff_t(plane);
    }
};

// ---------------------------------------------------------------- the 3 x 3 x 3 block
// Cell c = (dx + 1) + 3 (dy + 1) + 9 (dz + 1): bit c of a 27-bit mask, so the lowest bit is the
// first cell in scan order.

constexpr int kCentre = 13;
constexpr uint32_t kAllCells = (1u << 27) - 1;

struct BlockTables {
    uint32_t near26[27];
    uint32_t near6[27];
    BlockTables() {
        for (int c = 0; c < 27; ++c) {
            near26[c] = near6[c] = 0;
            const int cx = c % 3, cy = c / 3 % 3, cz = c / 9;
            for (int d = 0; d < 27; ++d) {
                const int dx = std::abs(d % 3 - cx), dy = std::abs(d / 3 % 3 - cy),
                          dz = std::abs(d / 9 - cz);
                if (d == c || dx > 1 || dy > 1 || dz > 1) continue;
                near26[c] |= 1u << d;
                if (dx + dy + dz == 1) near6[c] |= 1u << d;
            }
        }
    }
};
inline const BlockTables kBlock;

// Cells of the block around (x, y, z) holding a non-zero byte; cells outside the volume are
// background.
inline uint32_t ObjectCells(const uint8_t* work, const Geometry& g, int32_t x, int32_t y, int32_t z) {
    uint32_t mask = 0;
    if (g.Inner(x, y, z)) {
        const uint8_t* centre = work + g.Index(x, y, z);
        for (int c = 0; c < 27; ++c)
            if (centre[g.cellOffset[size_t(c)]] != 0) mask |= 1u << c;
        return mask;
    }
    for (int c = 0; c < 27; ++c) {
        const int32_t ax = x + c % 3 - 1, ay = y + c / 3 % 3 - 1, az = z + c / 9 - 1;
        if (g.Contains(ax, ay, az) && work[g.Index(ax, ay, az)] != 0) mask |= 1u << c;
    }
    return mask;
}

// The connected parts of `cells` under the adjacency `near`: one seed cell (the first in scan
// order) per part, at most `maxSeeds` of them stored. Returns the number of parts.
inline int BlockParts(uint32_t cells, const uint32_t (&near)[27], int* seeds, int maxSeeds) {
    int parts = 0;
    while (cells != 0) {
        const int seed = std::countr_zero(cells);
        uint32_t part = 1u << seed, frontier = part;
        while (frontier != 0) {
            const int c = std::countr_zero(frontier);
            frontier &= frontier - 1;
            const uint32_t added = near[c] & cells & ~part;
            part |= added;
            frontier |= added;
        }
        cells &= ~part;
        if (parts < maxSeeds) seeds[parts] = seed;
        ++parts;
    }
    return parts;
}

inline int BlockParts(uint32_t cells, const uint32_t (&near)[27]) {
    return BlockParts(cells, near, nullptr, 0);
}

// The Euler sums over the windows holding the centre cell, with it background (s0) and
// object (s1). Windows reaching outside the volume are left out.
struct EulerSums {
    int s0 = 0, s1 = 0;
};

inline EulerSums CentreSums(uint32_t cells, const Geometry& g, int32_t x, int32_t y, int32_t z) {
    const std::array<int8_t, 256>& table = EulerTable();
    EulerSums sums;
    // window corner at (x + ox, y + oy, z + oz) with o in {-1, 0}
    for (int oz = -1; oz <= 0; ++oz)
        for (int oy = -1; oy <= 0; ++oy)
            for (int ox = -1; ox <= 0; ++ox) {
                if (!g.Contains(x + ox, y + oy, z + oz) ||
                    !g.Contains(x + ox + 1, y + oy + 1, z + oz + 1))
                    continue;
                int index = 0, centreBit = 0;
                for (int dx = 0; dx < 2; ++dx)
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dz = 0; dz < 2; ++dz) {
                            const int c = (ox + dx + 1) + 3 * (oy + dy + 1) + 9 * (oz + dz + 1);
                            const int b = 1 << (4 * dx + 2 * dy + dz);
                            if (c == kCentre)
                                centreBit = b;
                            else if ((cells >> c) & 1)
                                index |= b;
                        }
                sums.s0 += table[size_t(index)];
                sums.s1 += table[size_t(index | centreBit)];
            }
    return sums;
}

}  // namespace sulcan::topology_block
