/*
 * Turns what a selection pass reports into places on the mesh and in the volume.
 * ParseSelectionBuffer reads the hit records, NearestHit keeps the closest name, TriangleOfName
 * maps that name to three vertex indices, and CentroidVoxel maps those vertices to a voxel. Names
 * count from 1 over the strip triangles first, then over the separate triangles, in the same order
 * that ForEachTriangle uses.
 */
#include "viewer3d/picking.h"

#include <algorithm>
#include <cmath>

namespace sulcan {

std::optional<std::array<int64_t, 3>> TriangleOfName(const SurfaceMesh& mesh, int64_t name) {
    // Name 0 stands for no triangle, since NearestHit gives 0 when there are no hits.
    if (name < 1) return std::nullopt;
    int64_t index = name - 1;
    for (const MeshStrip& strip : mesh.strips) {
        // A strip of n vertices holds n-2 triangles; a strip of fewer than 3 vertices counts as 0
        // triangles, never as a negative count.
        const int64_t triangles = std::max<int64_t>(0, int64_t(strip.vertexCount) - 2);
        if (index < triangles) {
            const int64_t s = int64_t(strip.firstVertex) + index;
            if (index % 2 == 0) return std::array<int64_t, 3>{s, s + 1, s + 2};
            // For example, a strip starting at vertex 10 with index 1 gives s = 11 and the corners
            // 12, 11, 13.
            return std::array<int64_t, 3>{s + 1, s, s + 2};
        }
        index -= triangles;
    }
    // Past the strips, the index that is left counts into the separate triangles, three vertices
    // each, starting at triangleVertices().
    if (index >= mesh.triangleCount) return std::nullopt;
    const int64_t s = int64_t(mesh.triangleVertices()) + 3 * index;
    return std::array<int64_t, 3>{s, s + 1, s + 2};
}

uint32_t NearestHit(const std::vector<PickHit>& hits) {
    const PickHit* best = nullptr;
    for (const PickHit& h : hits)
        if (!best || h.minDepth < best->minDepth) best = &h;
    return best ? best->name : 0;
}

std::vector<PickHit> ParseSelectionBuffer(const uint32_t* buffer, int size, int count) {
    std::vector<PickHit> hits;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        if (at + 3 > size) break;
        const uint32_t names = buffer[at];
        // The sum is taken in 64 bits, because a name count near 2^32 would overflow int
        // arithmetic and slip past the check.
        if (uint64_t(at) + 3 + names > uint64_t(size)) break;
        PickHit h;
        h.minDepth = buffer[at + 1];
        // The last name on the record's stack is kept. A record with no names gives 0, and
        // NearestHit can still pick that record as the nearest.
        h.name = names > 0 ? buffer[at + 3 + names - 1] : 0;
        hits.push_back(h);
        at += 3 + int(names);
    }
    return hits;
}

std::optional<std::array<int32_t, 3>> CentroidVoxel(const SurfaceMesh& mesh,
                                                    const std::array<int64_t, 3>& triangle,
                                                    const float voxelSize[3],
                                                    const VolumeDims& dims) {
    double sum[3] = {0, 0, 0};
    for (const int64_t v : triangle) {
        if (v < 0 || v >= int64_t(mesh.vertices.size())) return std::nullopt;
        const MeshVertex& p = mesh.vertices[size_t(v)];
        sum[0] += p.x, sum[1] += p.y, sum[2] += p.z;
    }
    const int32_t extent[3] = {dims.x, dims.y, dims.z};
    std::array<int32_t, 3> voxel{};
    for (int a = 0; a < 3; ++a) {
        const double size = voxelSize[a] != 0 ? voxelSize[a] : 1;
        const double c = std::trunc(sum[a] / 3 / size + 0.5);
        // The test is written negated, so a NaN centroid is refused as well.
        if (!(c >= 0 && c < extent[a])) return std::nullopt;
        voxel[a] = int32_t(c);
    }
    return voxel;
}

}  // namespace sulcan
