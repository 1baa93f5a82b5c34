#pragma once
// Measures of a triangle mesh for checking a simplification: the counts of its vertices,
// edges and triangles with the edges and vertices where it is open or not a manifold, and the
// largest distance of one mesh's points from another's surface.
#include <cstdint>

class vtkPolyData;

namespace sulcan {

struct SurfaceCensus {
    int64_t vertices = 0;  // used by a triangle
    int64_t edges = 0;
    int64_t triangles = 0;
    int64_t boundaryEdges = 0;        // in one triangle
    int64_t nonManifoldEdges = 0;     // in three or more
    int64_t nonManifoldVertices = 0;  // whose triangles do not form one fan
    int64_t Euler() const { return vertices - edges + triangles; }
    bool ClosedManifold() const {
        return boundaryEdges == 0 && nonManifoldEdges == 0 && nonManifoldVertices == 0;
    }
};

// Over the triangles of the mesh's polygons; other cells are not counted.
SurfaceCensus TakeCensus(vtkPolyData* mesh);

// The largest distance from a vertex of a triangle of `from` to the nearest point of the
// triangles of `to` (the one-sided Hausdorff distance sampled at the vertices).
double LargestDistance(vtkPolyData* from, vtkPolyData* to);

}  // namespace sulcan
