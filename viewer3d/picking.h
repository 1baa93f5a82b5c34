#pragma once
// What a pick in the 3D view means: triangle names as the selection pass gives them, and the
// voxel under a triangle's centroid.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "mesh/SurfaceMesh.h"
#include "volume/volume_types.h"

namespace sulcan {

// One selection hit: the minimum depth and the name on the stack.
struct PickHit {
    uint32_t minDepth = 0;
    uint32_t name = 0;
};

// The vertex indices of the triangle with this selection name: 1 is the first triangle of the
// first strip, the strips' triangles come in strip order (triangle j of a strip starting at s
// is s+j, s+j+1, s+j+2 for even j and s+j+1, s+j, s+j+2 for odd j), then the separate
// triangles. Nothing for a name outside the mesh.
std::optional<std::array<int64_t, 3>> TriangleOfName(const SurfaceMesh& mesh, int64_t name);

// Calls visit(name, a, b, c) for every triangle in name order (the order of TriangleOfName),
// with the vertex indices of its corners.
template <typename Visit>
void ForEachTriangle(const SurfaceMesh& mesh, Visit&& visit) {
    int64_t name = 1;
    for (const MeshStrip& strip : mesh.strips)
        for (int64_t j = 0; j + 2 < strip.vertexCount; ++j) {
            const int64_t s = int64_t(strip.firstVertex) + j;
            if (j % 2 == 0)
                visit(name++, s, s + 1, s + 2);
            else
                visit(name++, s + 1, s, s + 2);
        }
    const int64_t first = int64_t(mesh.triangleVertices());
    for (int64_t t = 0; t < mesh.triangleCount; ++t)
        visit(name++, first + 3 * t, first + 3 * t + 1, first + 3 * t + 2);
}

// The nearest hit's name: the smallest minimum depth, the first on ties; 0 without hits.
uint32_t NearestHit(const std::vector<PickHit>& hits);
// The hits of a selection buffer as the graphics library fills it (name count, minimum and
// maximum depth, the names); `count` below 0 (the buffer overflowed) gives none. A record that
// runs past the buffer ends the list.
std::vector<PickHit> ParseSelectionBuffer(const uint32_t* buffer, int size, int count);

// The centroid of the triangle divided by the voxel size (a size of 0 counts as 1), plus 0.5,
// truncated; nothing when that voxel lies outside the volume.
std::optional<std::array<int32_t, 3>> CentroidVoxel(const SurfaceMesh& mesh,
                                                    const std::array<int64_t, 3>& triangle,
                                                    const float voxelSize[3],
                                                    const VolumeDims& dims);

}  // namespace sulcan
