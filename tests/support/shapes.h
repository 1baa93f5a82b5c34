#pragma once
// Small binary volumes with a known topology for the topology tests: boxes drawn into a
// byte grid, voxel (x, y, z) at x + nx * (y + ny * z).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "volume/volume_types.h"

namespace sulcan::testing {

struct Grid {
    int32_t nx, ny, nz;
    std::vector<uint8_t> bytes;
    Grid(int32_t x, int32_t y, int32_t z) : nx(x), ny(y), nz(z), bytes(size_t(x * y * z), 0) {}
    uint8_t& at(int32_t x, int32_t y, int32_t z) { return bytes[size_t(x + nx * (y + ny * z))]; }
    uint32_t dims() const {
        return PackedVoxel::Pack(uint32_t(nx), uint32_t(ny), uint32_t(nz));
    }
    // Sets every voxel of the inclusive box to v.
    Grid& Box(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
              uint8_t v = 1) {
        for (int32_t z = z0; z <= z1; ++z)
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x) at(x, y, z) = v;
        return *this;
    }
    int Count(uint8_t v) const { return int(std::count(bytes.begin(), bytes.end(), v)); }
};

// A 3 x 3 x 3 cube framed by background.
inline Grid SolidCube() { return Grid(5, 5, 5).Box(1, 1, 1, 3, 3, 3); }
// A square ring two voxels high around a one-voxel hole: one handle.
inline Grid Ring() { return Grid(7, 7, 4).Box(1, 1, 1, 5, 5, 2).Box(3, 3, 1, 3, 3, 2, 0); }
// A 7-cube with a 3-cube hollow: one cavity.
inline Grid HollowCube() { return Grid(9, 9, 9).Box(1, 1, 1, 7, 7, 7).Box(3, 3, 3, 5, 5, 5, 0); }
inline Grid TwoCubes() { return Grid(9, 5, 5).Box(1, 1, 1, 3, 3, 3).Box(5, 1, 1, 7, 3, 3); }
inline Grid CornerTouchingCubes() {
    return Grid(6, 6, 6).Box(1, 1, 1, 2, 2, 2).Box(3, 3, 3, 4, 4, 4);
}
// A one-voxel pocket whose only way out is across an edge to a notch in the cube's edge.
inline Grid DiagonalPocket() {
    return Grid(7, 7, 7).Box(1, 1, 1, 5, 5, 5).Box(2, 2, 3, 2, 2, 3, 0).Box(1, 1, 3, 1, 1, 3, 0);
}

}  // namespace sulcan::testing
