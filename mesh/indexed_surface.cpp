/*
 * Converts the renderer's strip mesh to an indexed triangle surface and back, checks an indexed
 * surface, and measures the volume it encloses. ToIndexedSurface sends every strip triangle and
 * every separate triangle through one PointMerger. The merger maps each position to one output
 * point, so points, normals and colours grow together in first-seen order. FromIndexedSurface runs
 * CheckIndexedSurface first, then builds VTK polygon data for BuildVertexArrays. SignedVolume
 * reads indices unchecked, so it expects a surface that passes the check.
 */
#include "mesh/indexed_surface.h"

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkUnsignedCharArray.h>

#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "mesh/post_process.h"
#include "platform/format.h"

namespace sulcan {

namespace {

// Points are the same point when their coordinates are the same bits.
struct PositionKey {
    // The raw bits of the floats, so 0.0f and -0.0f give different keys.
    uint32_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};
struct PositionHash {
    size_t operator()(const PositionKey& k) const {
        uint64_t h = k.x;
        h = h * 0x9E3779B97F4A7C15ull ^ k.y;
        h = h * 0x9E3779B97F4A7C15ull ^ k.z;
        // Each coordinate is folded in by multiply-and-xor, and the last shift mixes the high bits
        // downward.
        return size_t(h ^ (h >> 29));
    }
};

PositionKey KeyOf(const MeshVertex& v) {
    PositionKey k;
    std::memcpy(&k.x, &v.x, 4);
    std::memcpy(&k.y, &v.y, 4);
    std::memcpy(&k.z, &v.z, 4);
    return k;
}

class PointMerger {
public:
    PointMerger(const SurfaceMesh& mesh, IndexedSurface& out) : mesh_(mesh), out_(out) {
        // Sized for half as many distinct positions as vertices; more positions only cost
        // rehashing.
        index_.reserve(mesh.vertices.size() / 2);
    }
    int32_t Index(size_t vertex) {
        const MeshVertex& v = mesh_.vertices[vertex];
        // A new position gets the next output index; a repeated one returns its stored index, so
        // the first vertex's normal and colour are kept.
        const auto [it, added] = index_.try_emplace(KeyOf(v), int32_t(out_.points.size()));
        if (added) {
            out_.points.push_back({v.x, v.y, v.z});
            // Normals and colours are pushed only with their attribute flag, which keeps each
            // array one per point or empty.
            if (mesh_.attributes & SurfaceMesh::kNormals) out_.normals.push_back({v.nx, v.ny, v.nz});
            if (mesh_.attributes & SurfaceMesh::kColours) out_.colours.push_back({v.red, v.green, v.blue});
        }
        return it->second;
    }
    void Triangle(size_t a, size_t b, size_t c) {
        const std::array<int32_t, 3> t = {Index(a), Index(b), Index(c)};
        // Triangles that merging made degenerate are dropped, for example indices {4, 4, 7}.
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) out_.triangles.push_back(t);
    }

private:
    const SurfaceMesh& mesh_;
    IndexedSurface& out_;
    std::unordered_map<PositionKey, int32_t, PositionHash> index_;
};

}  // namespace

IndexedSurface ToIndexedSurface(const SurfaceMesh& mesh) {
    IndexedSurface out;
    PointMerger merge(mesh, out);
    for (const MeshStrip& strip : mesh.strips) {
        const size_t first = size_t(strip.firstVertex);
        // A strip of n vertices gives n-2 triangles, and none when n < 3. For five vertices from
        // 10 the triangles are (10,11,12), (12,11,13) and (12,13,14).
        for (int32_t k = 0; k + 2 < strip.vertexCount; ++k) {
            const size_t a = first + size_t(k), b = a + 1, c = a + 2;
            // Every second triangle of a strip runs the other way round.
            if (k % 2 == 0)
                merge.Triangle(a, b, c);
            else
                merge.Triangle(b, a, c);
        }
    }
    // Separate triangles start at triangleVertices() and come in threes; one or two vertices left
    // at the end are ignored.
    for (size_t v = mesh.triangleVertices(); v + 2 < mesh.vertices.size(); v += 3)
        merge.Triangle(v, v + 1, v + 2);
    return out;
}

std::string CheckIndexedSurface(const IndexedSurface& s) {
    const size_t n = s.points.size();
    // Empty normal or colour arrays are allowed; only a wrong length fails.
    if (!s.normals.empty() && s.normals.size() != n) return "the normals are not one per point";
    if (!s.colours.empty() && s.colours.size() != n) return "the colours are not one per point";
    for (const auto& p : s.points)
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return "a point has a coordinate that is not a number";
    // Only the first problem found is reported.
    for (size_t t = 0; t < s.triangles.size(); ++t)
        for (int32_t i : s.triangles[t])
            if (i < 0 || size_t(i) >= n)
                return Format("triangle %zu names point %d of %zu", t, int(i), n);
    return {};
}

std::unique_ptr<SurfaceMesh> FromIndexedSurface(const IndexedSurface& s) {
    if (s.triangles.empty() || !CheckIndexedSurface(s).empty()) return nullptr;
    try {
        vtkNew<vtkPoints> points;
        points->SetNumberOfPoints(vtkIdType(s.points.size()));
        for (size_t i = 0; i < s.points.size(); ++i)
            points->SetPoint(vtkIdType(i), s.points[i][0], s.points[i][1], s.points[i][2]);
        vtkNew<vtkCellArray> polys;
        // Exactly one cell of three ids per triangle.
        polys->AllocateExact(vtkIdType(s.triangles.size()), vtkIdType(3 * s.triangles.size()));
        for (const auto& t : s.triangles) {
            const vtkIdType ids[3] = {t[0], t[1], t[2]};
            polys->InsertNextCell(3, ids);
        }
        vtkNew<vtkPolyData> poly;
        poly->SetPoints(points);
        poly->SetPolys(polys);
        // The file's colours as overlay colours over a flat shade: shown as they are. Without
        // colours the curvature shades the surface, as the build shades its meshes (under the
        // lights alone a plain colour looks flat).
        if (s.colours.empty()) return BuildVertexArrays(poly, true, 1.0f, TaskLink{});
        vtkNew<vtkUnsignedCharArray> colours;
        colours->SetName(kOverlayColourArray);
        colours->SetNumberOfComponents(4);
        colours->SetNumberOfTuples(vtkIdType(s.points.size()));
        for (size_t i = 0; i < s.points.size(); ++i) {
            const auto& c = s.colours[i];
            const uint8_t rgba[4] = {c[0], c[1], c[2], 0};
            colours->SetTypedTuple(vtkIdType(i), rgba);
        }
        poly->GetPointData()->AddArray(colours);
        return BuildVertexArrays(poly, false, 1.0f, TaskLink{});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

double SignedVolume(const IndexedSurface& s) {
    double volume = 0;
    for (const auto& t : s.triangles) {
        const auto& a = s.points[size_t(t[0])];
        const auto& b = s.points[size_t(t[1])];
        const auto& c = s.points[size_t(t[2])];
        // The scalar triple product a·(b×c) is six times the signed volume of the tetrahedron with
        // the origin. Over a closed surface the origin cancels out.
        volume += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                  double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                  double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    return volume / 6;
}

}  // namespace sulcan
