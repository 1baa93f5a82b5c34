#pragma once
// A renderable triangle mesh: triangle strips first, then separate triangles, as 28-byte vertex
// records the renderer hands to the graphics library unchanged (positions at offset 0, normals
// at 12, colours at 24, stride 28).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sulcan {

struct MeshVertex {
    float x = 0, y = 0, z = 0;     // millimetres in a finished mesh
    float nx = 0, ny = 0, nz = 0;  // normal
    uint8_t red = 0, green = 0, blue = 0;
    uint8_t spare = 255;  // not read by the renderer
};
static_assert(sizeof(MeshVertex) == 28 && offsetof(MeshVertex, nx) == 12 &&
              offsetof(MeshVertex, red) == 24);

struct MeshStrip {
    int32_t firstVertex = 0;  // the previous strip's first vertex plus its vertex count
    int32_t vertexCount = 0;
};

struct SurfaceMesh {
    enum Attribute : int32_t { kNormals = 1, kColours = 2 };
    int32_t attributes = kNormals | kColours;
    int32_t triangleCount = 0;
    std::array<float, 6> bounds{};  // xmin, xmax, ymin, ymax, zmin, zmax
    std::vector<MeshStrip> strips;
    // The strip vertices (S of them), then three per separate triangle.
    std::vector<MeshVertex> vertices;

    int32_t stripCount() const { return int32_t(strips.size()); }
    // S: the number of strip vertices, the index of the first triangle vertex.
    size_t triangleVertices() const {
        size_t s = 0;
        for (const MeshStrip& strip : strips) s += size_t(strip.vertexCount);
        return s;
    }
    // Triangles of the strips (n - 2 each) and the separate ones.
    int64_t TotalTriangles() const {
        return int64_t(triangleCount) + int64_t(triangleVertices()) - 2 * int64_t(strips.size());
    }
};

}  // namespace sulcan
