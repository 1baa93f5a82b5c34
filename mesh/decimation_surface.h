#pragma once
// The working surface of the vertex decimation: triangles with their vertex-to-triangle lists,
// and the removal of one vertex at a time. A vertex is classified from the ring of triangles
// around it, measured against the average plane or its feature line, and its hole is filled by
// splitting the loop of its neighbours recursively.
//
// Every original vertex that has been removed stays attached to the triangle nearest to it. A
// removal is refused when any of the vertices it carries would end up further from the new
// triangles than the pass allows, so the distance from every original vertex to the surface is
// bounded by the largest error used, never by a sum of local errors.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sulcan::decimation {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

using Triangle = std::array<int32_t, 3>;

enum class VertexKind : uint8_t { Simple, Boundary, InteriorEdge, Corner, Complex };

// What one pass of removals allows.
struct PassRules {
    double tolerance = 0;          // largest distance, in the mesh's units
    double cosFeatureAngle = 0.5;  // two triangles meeting at a sharper angle form a feature edge
    double aspectRatio = 25;       // split line length over the least distance of a loop vertex
    int degree = 25;               // a vertex with more triangles is complex
    bool preserveEdges = false;    // keep interior edge vertices
    bool boundaryVertexDeletion = true;
    bool preserveTopology = true;  // never create an edge that exists already
};

class Surface {
  public:
    Surface(std::vector<Vec3> points, std::vector<Triangle> triangles);

    // A fixed vertex is never removed.
    void Fix(int32_t vertex) { state_[std::size_t(vertex)] = kFixed; }
    bool Fixed(int32_t vertex) const { return state_[std::size_t(vertex)] == kFixed; }
    bool Removed(int32_t vertex) const { return state_[std::size_t(vertex)] == kRemoved; }

    // The vertex's error under the rules: its distance to the average plane or to the line
    // of its boundary or feature edge; kNever for a vertex of a kind the rules keep.
    static constexpr double kNever = 1e300;
    double Error(int32_t vertex, const PassRules& rules);
    // Removes the vertex when the rules allow it; false leaves the surface as it was.
    bool TryRemove(int32_t vertex, const PassRules& rules);

    int32_t VertexCount() const { return int32_t(points_.size()); }
    int64_t LiveTriangles() const { return live_; }
    // The triangles still in the surface, oldest first, in their original orientation.
    std::vector<Triangle> Triangles() const;

  private:
    enum State : uint8_t { kLive, kFixed, kRemoved };
    struct FanEdge {
        int32_t a, b, triangle;  // a triangle (v, a, b) of the fan
    };

    bool GatherLoop(int32_t v, int degree);
    bool FanEdges(int32_t v, int degree);
    bool FindLoopStart(std::size_t& start);
    bool WalkLoop(std::size_t start);
    bool FitPlane(int32_t v);
    VertexKind Classify(double cosFeatureAngle);
    bool Removable(VertexKind kind, const PassRules& rules) const;
    double LocalError(int32_t v, VertexKind kind) const;
    bool Triangulate(VertexKind kind, double aspectRatio);
    bool SplitLoop(const std::vector<int32_t>& loop, const Vec3& normal, double aspectRatio);
    double SplitQuality(const std::vector<int32_t>& loop, std::size_t i, std::size_t j,
                        const Vec3& normal) const;
    bool AddPatchTriangle(int32_t a, int32_t b, int32_t c, const Vec3& normal);
    bool TopologyKept(bool preserveTopology) const;
    bool EdgeExists(int32_t a, int32_t b) const;
    bool TriangleExists(const Triangle& t) const;
    bool CarryAttached(int32_t v, double tolerance);
    void Apply(int32_t v);

    std::vector<Vec3> points_;
    std::vector<Triangle> triangles_;
    std::vector<uint8_t> alive_;
    std::vector<std::vector<int32_t>> around_;  // triangles of each vertex
    std::vector<uint8_t> state_;
    // removed vertices attached to each triangle, as linked lists
    std::vector<int32_t> firstAttached_;  // per triangle
    std::vector<int32_t> nextAttached_;   // per vertex
    int64_t live_ = 0;

    // The candidate under test; kept between calls so that its buffers are reused.
    struct Candidate {
        std::vector<FanEdge> edges;
        std::vector<int32_t> fan;     // fan triangles in loop order
        std::vector<int32_t> loop;    // neighbours in order (one more than fan when open)
        std::vector<Vec3> faceCross;  // per fan triangle: twice its area times its normal
        bool closed = true;
        VertexKind kind = VertexKind::Complex;
        Vec3 normal, centre;              // the average plane (normal of unit length)
        std::size_t feature[2] = {0, 0};  // loop positions of the feature edges of an edge vertex
        std::vector<Triangle> patch;
        std::vector<std::array<int32_t, 2>> newEdges;
        std::vector<int32_t> carried;    // the vertex and the vertices attached to the fan
        std::vector<int32_t> carriedTo;  // patch triangle nearest to each
    } c_;
};

}  // namespace sulcan::decimation
