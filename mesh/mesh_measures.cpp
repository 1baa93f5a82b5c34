/*
 * Counts the vertices, edges and triangles of a VTK mesh with the places where it is open or not a
 * manifold, and measures how far one mesh's vertices lie from another's cells. Both work on the
 * three-id cells of the polygon array gathered by TrianglesOf; the census keys each undirected
 * edge to count the triangles sharing it and lists each vertex's triangles for OneFan.
 */
#include "mesh/mesh_measures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellLocator.h>
#include <vtkGenericCell.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

namespace sulcan {

namespace {

using Triangle = std::array<vtkIdType, 3>;

// Only polygons with exactly three ids are kept; a mesh without a polygon array gives an empty
// list.
std::vector<Triangle> TrianglesOf(vtkPolyData* mesh) {
    std::vector<Triangle> out;
    vtkCellArray* polys = mesh->GetPolys();
    if (!polys) return out;
    auto cells = vtk::TakeSmartPointer(polys->NewIterator());
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
        vtkIdType count;
        const vtkIdType* ids;
        cells->GetCurrentCell(count, ids);
        if (count == 3) out.push_back({ids[0], ids[1], ids[2]});
    }
    return out;
}

// A vertex is a manifold vertex when the far edges of its triangles link all its neighbours
// into one fan.
bool OneFan(vtkIdType v, const std::vector<Triangle>& triangles,
            const std::vector<vtkIdType>& fan) {
    // neighbours holds each far vertex once and parent the union-find link of the same slot; root
    // follows links without compressing them.
    std::vector<vtkIdType> neighbours, parent;
    auto slot = [&](vtkIdType u) {
        auto it = std::find(neighbours.begin(), neighbours.end(), u);
        if (it != neighbours.end()) return size_t(it - neighbours.begin());
        neighbours.push_back(u);
        parent.push_back(vtkIdType(parent.size()));
        return neighbours.size() - 1;
    };
    auto root = [&parent](size_t i) {
        while (parent[i] != vtkIdType(i)) i = size_t(parent[i]);
        return i;
    };
    // Each triangle joins its two corners other than v: the fan (v,a,b), (v,b,c), (v,c,a) leaves
    // one set, while the bowtie (v,a,b), (v,c,d) leaves {a,b} and {c,d} and fails. A triangle
    // naming v twice has too few far corners and fails.
    for (vtkIdType t : fan) {
        std::array<vtkIdType, 2> far{};
        int k = 0;
        for (vtkIdType u : triangles[size_t(t)])
            if (u != v && k < 2) far[size_t(k++)] = u;
        if (k < 2) return false;
        parent[root(slot(far[0]))] = vtkIdType(root(slot(far[1])));
    }
    // fan is never empty here, since TakeCensus skips unused vertices, so slot 0 exists.
    for (size_t i = 0; i < parent.size(); ++i)
        if (root(i) != root(0)) return false;
    return true;
}

}  // namespace

SurfaceCensus TakeCensus(vtkPolyData* mesh) {
    SurfaceCensus c;
    const std::vector<Triangle> triangles = TrianglesOf(mesh);
    c.triangles = int64_t(triangles.size());
    std::unordered_map<uint64_t, int> edgeUses;
    std::vector<std::vector<vtkIdType>> around(size_t(mesh->GetNumberOfPoints()));
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const vtkIdType a = triangles[t][size_t(k)], b = triangles[t][size_t((k + 1) % 3)];
            // The lower id goes in the high 32 bits, so (7,3) and (3,7) share a key; each triangle
            // adds one use per edge.
            ++edgeUses[uint64_t(std::min(a, b)) << 32 | uint64_t(std::max(a, b))];
            around[size_t(a)].push_back(vtkIdType(t));
        }
    c.edges = int64_t(edgeUses.size());
    for (const auto& [edge, uses] : edgeUses) {
        c.boundaryEdges += uses == 1;
        c.nonManifoldEdges += uses > 2;
    }
    // Vertices no triangle uses are neither counted nor tested.
    for (size_t v = 0; v < around.size(); ++v) {
        if (around[v].empty()) continue;
        ++c.vertices;
        c.nonManifoldVertices += !OneFan(vtkIdType(v), triangles, around[v]);
    }
    return c;
}

double LargestDistance(vtkPolyData* from, vtkPolyData* to) {
    // With no cell in `to`, a `from` with any cell is infinitely far and an empty one is 0 away.
    if (to->GetNumberOfCells() == 0) return from->GetNumberOfCells() ? INFINITY : 0.0;
    vtkNew<vtkCellLocator> locator;
    locator->SetDataSet(to);
    locator->BuildLocator();
    vtkNew<vtkGenericCell> cell;
    // Only vertices used by a triangle of `from` are sampled.
    std::vector<bool> used(size_t(from->GetNumberOfPoints()), false);
    for (const Triangle& t : TrianglesOf(from))
        for (vtkIdType v : t) used[size_t(v)] = true;
    double largest = 0;
    for (vtkIdType i = 0; i < from->GetNumberOfPoints(); ++i) {
        if (!used[size_t(i)]) continue;
        double p[3], closest[3], d2;
        vtkIdType cellId;
        int subId;
        from->GetPoint(i, p);
        locator->FindClosestPoint(p, closest, cell, cellId, subId, d2);
        // Squared distances are compared and the root taken once; with no sampled vertex the
        // result is 0.
        largest = std::max(largest, d2);
    }
    return std::sqrt(largest);
}

}  // namespace sulcan
