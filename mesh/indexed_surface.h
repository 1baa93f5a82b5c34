#pragma once
// A surface as the field's formats hold it: shared points and triangles of three point
// indices, with optional per-point normals and colours. The bridge between the renderer's
// strips (SurfaceMesh) and the files of other tools (GIFTI, FreeSurfer, STL, OBJ, PLY).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mesh/SurfaceMesh.h"

namespace sulcan {

struct IndexedSurface {
    std::vector<std::array<float, 3>> points;
    std::vector<std::array<float, 3>> normals;   // empty, or one per point
    std::vector<std::array<uint8_t, 3>> colours;  // empty, or one per point
    // Counter-clockwise seen from outside, so that the right-hand normal points outward.
    std::vector<std::array<int32_t, 3>> triangles;
};

// The strips' triangles with their winding (every second triangle of a strip turned back) and
// the separate triangles; points at the same position are one point (the first one's normal
// and colour kept); triangles with a repeated point are left out.
IndexedSurface ToIndexedSurface(const SurfaceMesh& mesh);

// The renderer's mesh of an indexed surface: stripped as the build strips, normals computed
// from the triangles, the colours kept; a surface without colours is shaded grey by its
// curvature, as the build shades its meshes. Nothing for a
// surface without triangles, when memory runs out, or when a triangle names a point that is
// not there.
std::unique_ptr<SurfaceMesh> FromIndexedSurface(const IndexedSurface& surface);

// Empty when every triangle names existing points and the per-point arrays are empty or of
// the point count; otherwise what is wrong.
std::string CheckIndexedSurface(const IndexedSurface& surface);

// The signed volume enclosed by the triangles (positive when they wind outward).
double SignedVolume(const IndexedSurface& surface);

}  // namespace sulcan
