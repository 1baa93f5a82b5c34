#pragma once
// Small meshes and hand-built file bytes for the mesh file tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "mesh/SurfaceMesh.h"
#include "mesh/indexed_surface.h"
#include "volume/anatomical_axes.h"
#include "worker/WorkerTask.h"

namespace sulcan::testing {

inline std::string LE(int32_t v) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) out.push_back(char(uint32_t(v) >> shift));
    return out;
}
inline std::string F(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    return LE(v);
}
// A path field: zero-padded to 60 bytes, or its first 60 bytes.
inline std::string Path60(const std::string& p) {
    return p.size() >= 60 ? p.substr(0, 60) : p + std::string(60 - p.size(), '\0');
}
inline std::string VertexBytes(const MeshVertex& v) {
    return F(v.x) + F(v.y) + F(v.z) + F(v.nx) + F(v.ny) + F(v.nz) +
           std::string{char(v.red), char(v.green), char(v.blue), char(v.spare)};
}

// Two strips (4 and 5 vertices) and two separate triangles, every vertex different.
inline SurfaceMesh SampleMesh(int strips = 2, int triangles = 2) {
    SurfaceMesh m;
    int32_t next = 0;
    for (int s = 0; s < strips; ++s) {
        m.strips.push_back({next, 4 + s});
        next += 4 + s;
    }
    m.triangleCount = triangles;
    for (int i = 0; i < next + 3 * triangles; ++i) {
        MeshVertex v;
        v.x = float(i), v.y = 2.0f * float(i) + 0.5f, v.z = -float(i);
        v.nx = 0.25f * float(i % 4), v.ny = -1, v.nz = 0.5f;
        v.red = uint8_t(10 * i), v.green = uint8_t(255 - i), v.blue = 7, v.spare = uint8_t(200 + i);
        m.vertices.push_back(v);
    }
    m.bounds = {0, float(m.vertices.size() - 1), 0.5f, 2.0f * float(m.vertices.size() - 1) + 0.5f,
                -float(m.vertices.size() - 1), 0};
    return m;
}

inline void ExpectSameMesh(const SurfaceMesh& a, const SurfaceMesh& b) {
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_EQ(a.triangleCount, b.triangleCount);
    EXPECT_EQ(a.bounds, b.bounds);
    ASSERT_EQ(a.strips.size(), b.strips.size());
    for (size_t i = 0; i < a.strips.size(); ++i) {
        EXPECT_EQ(a.strips[i].firstVertex, b.strips[i].firstVertex) << "strip " << i;
        EXPECT_EQ(a.strips[i].vertexCount, b.strips[i].vertexCount) << "strip " << i;
    }
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i)
        EXPECT_EQ(VertexBytes(a.vertices[i]), VertexBytes(b.vertices[i])) << "vertex " << i;
}

// A closed tetrahedron with its corner at the origin and edges of 4, 6 and 8 mm along x, y
// and z (so that a swapped axis shows), as four separate triangles winding outward.
inline SurfaceMesh Tetrahedron() {
    const std::array<std::array<float, 3>, 4> p = {{{0, 0, 0}, {4, 0, 0}, {0, 6, 0}, {0, 0, 8}}};
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    SurfaceMesh m;
    for (const auto& f : faces) {
        for (int corner : f) {
            MeshVertex v;
            v.x = p[size_t(corner)][0], v.y = p[size_t(corner)][1], v.z = p[size_t(corner)][2];
            v.nz = 1;
            v.red = 200, v.green = 100, v.blue = 50;
            m.vertices.push_back(v);
        }
        ++m.triangleCount;
    }
    m.bounds = {0, 4, 0, 6, 0, 8};
    return m;
}

// A mesh's triangles as sets of three corner positions (winding left out), each point taken
// through `matrix`: two meshes with the same set show the same surface.
using CornerSet = std::multiset<std::array<std::array<float, 3>, 3>>;
inline CornerSet CornersOf(const SurfaceMesh& mesh, const Affine& matrix = {}) {
    const IndexedSurface s = ToIndexedSurface(mesh);
    CornerSet out;
    for (const auto& t : s.triangles) {
        std::array<std::array<float, 3>, 3> corners;
        for (size_t c = 0; c < 3; ++c) {
            const auto& q = s.points[size_t(t[c])];
            const auto w = matrix.Apply(q[0], q[1], q[2]);
            corners[c] = {float(w[0]), float(w[1]), float(w[2])};
        }
        std::sort(corners.begin(), corners.end());
        out.insert(corners);
    }
    return out;
}

// A file of the older VRML dialect: two strips (4 and 3 vertices) and one triangle, the points
// centred and scaled, the true bounds in the header. Lines end in `eol`.
inline std::string OldVrmlText(const std::string& eol = "\n") {
    const std::vector<std::string> lines = {
        "#VRML V1.0 ascii", "#Sulcan 3D Visualisation", "#strips-2", "#tris-1",
        "#x0:10.000000", "#x1:30.000000", "#y0:0", "#y1:5", "#z0:2", "#z1:4", "",
        "Separator {", "\tCoordinate3 {", "\t\tpoint [",
        "\t\t\t-1.000000 0.000000 0.500000,", "\t\t\t1.000000 1.000000 0.500000,",
        "\t\t\t0.000000 0.500000 0.500000,", "\t\t\t0.500000 0.250000 0.500000,",
        "\t\t\t-0.500000 0.750000 0.500000,", "\t\t\t0 0 0.5,", "\t\t\t0 0 0.5,",
        "\t\t\t0 0 0.5,", "\t\t\t0 0 0.5,", "\t\t\t0 0 0.5,",
        "\t\t]", "\t}", "\tMaterial {", "\t\tdiffuseColor [",
        "\t\t\t1.5 -0.2 0.5,", "\t\t\tnan 0.5 1,", "\t\t\t1 0 0.2,", "\t\t\t1 0 0.2,",
        "\t\t\t1 0 0.2,", "\t\t\t1 0 0.2,", "\t\t\t1 0 0.2,", "\t\t\t1 0 0.2,", "\t\t\t1 0 0.2,",
        "\t\t\t1 0 0.2,", "\t\t]", "\t}",
        "\tNormal {", "\t\tvector [",
        "\t\t\t0 0 1,", "\t\t\t0.6 0.8 0,", "\t\t\t0 0 1,", "\t\t\t0 0 1,", "\t\t\t0 0 1,",
        "\t\t\t0 0 1,", "\t\t\t0 0 1,", "\t\t\t0 0 1,", "\t\t\t0 0 1,", "\t\t\t0 0 1,",
        "\t\t]", "\t}",
        "\tShapeHints {", "\t\tvertexOrdering COUNTERCLOCKWISE", "\t\tshapeType SOLID", "\t}",
        "\tNormalBinding { value PER_VERTEX_INDEXED }",
        "\tMaterialBinding { value PER_VERTEX_INDEXED }", "\tIndexedFaceSet {",
        "\t\tcoordIndex [",
        "\t\t\t0,1,2,-1,", "\t\t\t2,1,3,-1,", "\t\t\t4,5,6,-1,", "\t\t\t7,8,9,-1,",
        "\t\t]", "\t}", "}"};
    std::string out;
    for (const std::string& l : lines) out += l + eol;
    return out;
}

// Records what a task posts; `onPost` may request a cancel.
struct RecordingSink : WorkerSink {
    void Post(WorkerPost post) override {
        if (onPost) onPost(post);
        posts.push_back(std::move(post));
    }
    std::vector<int> Progress() const {
        std::vector<int> out;
        for (const WorkerPost& p : posts)
            if (p.message == WM_WORKER_PROGRESS) out.push_back(p.value);
        return out;
    }
    std::function<void(const WorkerPost&)> onPost;
    std::vector<WorkerPost> posts;
};

}  // namespace sulcan::testing
