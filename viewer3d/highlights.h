#pragma once
// The marks of the current point and slice in the 3D view: axis-aligned boxes one unit thick,
// in the colours of the three slice orientations (0 red for the plane z, 1 green for y,
// 2 blue for x).
#include <array>
#include <cstdint>
#include <vector>

namespace sulcan {

struct HighlightBox {
    std::array<float, 3> min{}, max{};
    std::array<float, 3> rgb{};
    bool operator==(const HighlightBox&) const = default;
};

struct HighlightRequest {
    bool point = false, slice = false;
    int32_t x = 0, y = 0, z = 0, orientation = 0;  // the document's cursor
    std::array<float, 3> voxelSize{1, 1, 1};       // mesh units per voxel
    std::array<float, 6> bounds{};                 // the mesh's xmin, xmax, ymin, ymax, zmin, zmax
};

// The boxes in drawing order. The point alone: three bars through it spanning the mesh. The
// slice: its slab as four quadrants and the two strips through the point, in the slab's colour
// without the point; with the point each strip takes the colour of the plane it lies in and a
// bar through the point across the slab is added. No slab for an orientation other than 0..2.
// Each box is given with min below max in every axis.
std::vector<HighlightBox> HighlightBoxes(const HighlightRequest& request);

// The colour of the plane across `axis` (0 x blue, 1 y green, 2 z red).
std::array<float, 3> PlaneColour(int axis);

}  // namespace sulcan
