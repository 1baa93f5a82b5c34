#pragma once
// What the mesh tests share: a sink that records a task's posts (and can ask for a cancel when
// a post arrives), small solids, and the triangles of a mesh as position triples.
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <vtkPolyData.h>

#include "mesh/SurfaceMesh.h"
#include "worker/WorkerTask.h"

namespace sulcan::testing {

struct PostLog : WorkerSink {
    std::vector<WorkerPost> posts;
    std::function<void(const WorkerPost&)> onPost;
    void Post(WorkerPost post) override {
        posts.push_back(post);
        if (onPost) onPost(posts.back());
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const WorkerPost& p : posts)
            if (p.message == WM_WORKER_TEXT) out.push_back(p.text);
        return out;
    }
    std::vector<int> progress() const {
        std::vector<int> out;
        for (const WorkerPost& p : posts)
            if (p.message == WM_WORKER_PROGRESS) out.push_back(p.value);
        return out;
    }
    bool HasText(const std::string& text) const {
        for (const std::string& t : texts())
            if (t == text) return true;
        return false;
    }
};

// A task attached to `sink` that asks for a cancel at the first progress post.
inline void CancelAtFirstProgress(WorkerTask& task, PostLog& sink) {
    sink.onPost = [&task](const WorkerPost& p) {
        if (p.message == WM_WORKER_PROGRESS) task.cancelRequested = 1;
    };
}

// A binary volume, x fastest.
struct Solid {
    int32_t nx, ny, nz;
    std::vector<uint8_t> bytes;
    Solid(int32_t x, int32_t y, int32_t z) : nx(x), ny(y), nz(z), bytes(size_t(x * y * z), 0) {}
    uint8_t& at(int32_t x, int32_t y, int32_t z) { return bytes[size_t(x + nx * (y + ny * z))]; }
    uint32_t dims() const { return uint32_t(nx) | uint32_t(ny) << 10 | uint32_t(nz) << 20; }
};

// A ball of radius r around the centre of an n^3 volume.
inline Solid Ball(int32_t n, double r) {
    Solid s(n, n, n);
    const double c = (n - 1) / 2.0;
    for (int32_t z = 0; z < n; ++z)
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x)
                s.at(x, y, z) = (x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c) <= r * r;
    return s;
}

using Point = std::array<double, 3>;
using Triangle = std::array<Point, 3>;

inline std::vector<Triangle> TrianglesOf(vtkPolyData* mesh) {
    std::vector<Triangle> out;
    vtkCellArray* polys = mesh->GetPolys();
    vtkIdType n = 0;
    const vtkIdType* ids = nullptr;
    for (polys->InitTraversal(); polys->GetNextCell(n, ids);) {
        if (n != 3) continue;
        Triangle t;
        for (int k = 0; k < 3; ++k) mesh->GetPoint(ids[k], t[size_t(k)].data());
        out.push_back(t);
    }
    return out;
}

inline Point PositionOf(const MeshVertex& v) {
    return {double(v.x), double(v.y), double(v.z)};
}

// Every triangle of the mesh, the strips' alternating order included.
inline std::vector<Triangle> TrianglesOf(const SurfaceMesh& mesh) {
    std::vector<Triangle> out;
    for (const MeshStrip& s : mesh.strips)
        for (int32_t j = 0; j + 2 < s.vertexCount; ++j) {
            const MeshVertex* v = &mesh.vertices[size_t(s.firstVertex + j)];
            out.push_back(j % 2 == 0 ? Triangle{PositionOf(v[0]), PositionOf(v[1]), PositionOf(v[2])}
                                     : Triangle{PositionOf(v[1]), PositionOf(v[0]), PositionOf(v[2])});
        }
    const size_t first = mesh.triangleVertices();
    for (int32_t t = 0; t < mesh.triangleCount; ++t) {
        const MeshVertex* v = &mesh.vertices[first + 3 * size_t(t)];
        out.push_back({PositionOf(v[0]), PositionOf(v[1]), PositionOf(v[2])});
    }
    return out;
}

inline Point Cross(const Triangle& t) {
    const Point a{t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const Point b{t[2][0] - t[1][0], t[2][1] - t[1][1], t[2][2] - t[1][2]};
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The volume enclosed, positive when every triangle is counter-clockwise seen from outside.
inline double SignedVolume(const std::vector<Triangle>& triangles) {
    double v = 0;
    for (const Triangle& t : triangles) {
        const Point& a = t[0];
        const Point c = Cross(t);
        v += (a[0] * c[0] + a[1] * c[1] + a[2] * c[2]) / 6.0;
    }
    return v;
}

struct SurfaceCounts {
    size_t vertices = 0, edges = 0, faces = 0;
    size_t edgesNotInTwo = 0;  // edges used by one or more than two triangles
    long euler() const { return long(vertices) - long(edges) + long(faces); }
};

// Vertices welded by position, edges by their two welded vertices.
inline SurfaceCounts CountSurface(const std::vector<Triangle>& triangles) {
    std::map<Point, size_t> ids;
    std::map<std::pair<size_t, size_t>, int> edges;
    for (const Triangle& t : triangles) {
        size_t v[3];
        for (int k = 0; k < 3; ++k) v[k] = ids.emplace(t[size_t(k)], ids.size()).first->second;
        for (int k = 0; k < 3; ++k) {
            const size_t a = v[k], b = v[(k + 1) % 3];
            ++edges[{std::min(a, b), std::max(a, b)}];
        }
    }
    SurfaceCounts c;
    c.vertices = ids.size();
    c.edges = edges.size();
    c.faces = triangles.size();
    for (const auto& e : edges) c.edgesNotInTwo += e.second != 2;
    return c;
}

}  // namespace sulcan::testing
