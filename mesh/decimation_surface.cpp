#include "mesh/decimation_surface.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace sulcan::decimation {

namespace {

Vec3 operator+(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(double s, const Vec3& a) {
    return {s * a.x, s * a.y, s * a.z};
}
double Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(const Vec3& a) {
    return std::sqrt(Dot(a, a));
}

double PointLineDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 d = b - a;
    const double length = Norm(d);
    if (length == 0) return Norm(p - a);
    return Norm(Cross(p - a, d)) / length;
}

// Squared distance from p to the closest point of triangle abc, by the region of the
// triangle's plane that p projects into.
double PointTriangleDistance2(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    auto d2To = [&p](const Vec3& q) { return Dot(p - q, p - q); };
    if (d1 <= 0 && d2 <= 0) return d2To(a);
    const Vec3 bp = p - b;
    const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return d2To(b);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return d2To(a + (d1 / (d1 - d3)) * ab);
    const Vec3 cp = p - c;
    const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return d2To(c);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return d2To(a + (d2 / (d2 - d6)) * ac);
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return d2To(b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b));
    const double sum = va + vb + vc;
    if (sum == 0) return d2To(a);  // degenerate triangle
    const double v = vb / sum, w = vc / sum;
    return d2To(a + v * ab + w * ac);
}

void EraseValue(std::vector<int32_t>& list, int32_t value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

bool Contains(const Triangle& t, int32_t v) {
    return t[0] == v || t[1] == v || t[2] == v;
}

// The two loops either side of the split line from loop[i] to loop[j] (i < j), both in the
// loop's order.
std::pair<std::vector<int32_t>, std::vector<int32_t>> CutLoop(const std::vector<int32_t>& loop,
                                                              size_t i, size_t j) {
    std::vector<int32_t> first(loop.begin() + long(i), loop.begin() + long(j) + 1);
    std::vector<int32_t> second(loop.begin() + long(j), loop.end());
    second.insert(second.end(), loop.begin(), loop.begin() + long(i) + 1);
    return {std::move(first), std::move(second)};
}

}  // namespace

Surface::Surface(std::vector<Vec3> points, std::vector<Triangle> triangles)
    : points_(std::move(points)),
      triangles_(std::move(triangles)),
      alive_(triangles_.size(), 1),
      around_(points_.size()),
      state_(points_.size(), kLive),
      firstAttached_(triangles_.size(), -1),
      nextAttached_(points_.size(), -1),
      live_(int64_t(triangles_.size())) {
    for (size_t t = 0; t < triangles_.size(); ++t)
        for (int32_t v : triangles_[t]) {
            std::vector<int32_t>& list = around_[size_t(v)];
            // a triangle that names a vertex twice is listed once; its vertex is complex
            if (list.empty() || list.back() != int32_t(t)) list.push_back(int32_t(t));
        }
}

std::vector<Triangle> Surface::Triangles() const {
    std::vector<Triangle> out;
    out.reserve(size_t(live_));
    for (size_t t = 0; t < triangles_.size(); ++t)
        if (alive_[t]) out.push_back(triangles_[t]);
    return out;
}

double Surface::Error(int32_t v, const PassRules& rules) {
    if (state_[size_t(v)] != kLive) return kNever;
    if (!GatherLoop(v, rules.degree) || !FitPlane(v)) return kNever;
    c_.kind = Classify(rules.cosFeatureAngle);
    return Removable(c_.kind, rules) ? LocalError(v, c_.kind) : kNever;
}

bool Surface::TryRemove(int32_t v, const PassRules& rules) {
    if (Error(v, rules) > rules.tolerance) return false;
    if (!Triangulate(c_.kind, rules.aspectRatio) || !TopologyKept(rules.preserveTopology))
        return false;
    if (!CarryAttached(v, rules.tolerance)) return false;
    Apply(v);
    return true;
}

// The fan's triangles as directed edges (a, b) opposite v must chain into one loop: closed
// around an interior vertex, open at a boundary vertex. Anything else (two sheets meeting at
// v, a triangle naming v twice, too many triangles) makes v complex.
bool Surface::GatherLoop(int32_t v, int degree) {
    size_t start = 0;
    return FanEdges(v, degree) && FindLoopStart(start) && WalkLoop(start);
}

bool Surface::FanEdges(int32_t v, int degree) {
    const std::vector<int32_t>& fan = around_[size_t(v)];
    if (fan.empty() || fan.size() > size_t(degree)) return false;
    c_.edges.clear();
    for (int32_t t : fan) {
        const Triangle& tr = triangles_[size_t(t)];
        const int at = tr[0] == v ? 0 : tr[1] == v ? 1 : 2;
        const int32_t a = tr[size_t((at + 1) % 3)], b = tr[size_t((at + 2) % 3)];
        if (a == v || b == v || a == b) return false;
        c_.edges.push_back({a, b, t});
    }
    return true;
}

// No vertex may start or end two edges; an edge whose start ends no other opens the loop,
// and there is at most one such.
bool Surface::FindLoopStart(size_t& start) {
    const std::vector<FanEdge>& e = c_.edges;
    int openings = 0;
    for (size_t i = 0; i < e.size(); ++i) {
        bool entered = false;
        for (size_t j = 0; j < e.size(); ++j) {
            if (j == i) continue;
            if (e[j].a == e[i].a || e[j].b == e[i].b) return false;
            entered = entered || e[j].b == e[i].a;
        }
        if (!entered) start = i, ++openings;
    }
    c_.closed = openings == 0;
    return openings <= 1;
}

// Follows the edges from `start`; every fan triangle must be met once.
bool Surface::WalkLoop(size_t start) {
    Candidate& c = c_;
    const size_t k = c.edges.size();
    c.loop.clear();
    c.fan.clear();
    for (size_t at = start, step = 0; step < k; ++step) {
        c.loop.push_back(c.edges[at].a);
        c.fan.push_back(c.edges[at].triangle);
        const int32_t b = c.edges[at].b;
        size_t next = k;
        for (size_t j = 0; j < k; ++j)
            if (c.edges[j].a == b) next = j;
        if (next == k) {  // the open end
            if (c.closed || step + 1 != k) return false;
            c.loop.push_back(b);
            return true;
        }
        if (next == start) return c.closed && step + 1 == k;
        at = next;
    }
    return false;
}

// The average plane: area-weighted normal and centre of the fan.
bool Surface::FitPlane(int32_t v) {
    Candidate& c = c_;
    const Vec3& p = points_[size_t(v)];
    const size_t n = c.loop.size();
    Vec3 normal, centre;
    double area = 0;
    c.faceCross.clear();
    for (size_t j = 0; j < c.fan.size(); ++j) {
        const Vec3& a = points_[size_t(c.loop[j])];
        const Vec3& b = points_[size_t(c.loop[(j + 1) % n])];
        const Vec3 cross = Cross(a - p, b - p);
        const double twiceArea = Norm(cross);
        c.faceCross.push_back(cross);
        normal = normal + cross;
        centre = centre + (twiceArea / 3) * (p + a + b);
        area += twiceArea;
    }
    const double length = Norm(normal);
    // a fan folded onto itself has no plane
    if (area == 0 || length <= 1e-12 * area) return false;
    c.normal = (1 / length) * normal;
    c.centre = (1 / area) * centre;
    return true;
}

// Feature edges are the spokes where neighbouring fan triangles meet at more than the
// feature angle; their count decides the kind of an interior vertex.
VertexKind Surface::Classify(double cosFeatureAngle) {
    Candidate& c = c_;
    const size_t k = c.fan.size(), n = c.loop.size();
    const size_t spokes = c.closed ? k : k - 1;
    int features = 0;
    for (size_t j = 0; j < spokes; ++j) {
        const Vec3& n1 = c.faceCross[j];
        const Vec3& n2 = c.faceCross[(j + 1) % k];
        const double lengths = Norm(n1) * Norm(n2);
        if (lengths == 0 || Dot(n1, n2) >= cosFeatureAngle * lengths) continue;
        if (features < 2) c.feature[features] = (j + 1) % n;
        ++features;
    }
    if (!c.closed) return features == 0 && n >= 3 ? VertexKind::Boundary : VertexKind::Corner;
    if (features == 0) return VertexKind::Simple;
    if (features != 2) return VertexKind::Corner;
    if (c.feature[0] > c.feature[1]) std::swap(c.feature[0], c.feature[1]);
    const size_t gap = c.feature[1] - c.feature[0];
    // two feature edges that bound one triangle make a tip, not a line
    return gap < 2 || gap > n - 2 ? VertexKind::Corner : VertexKind::InteriorEdge;
}

bool Surface::Removable(VertexKind kind, const PassRules& rules) const {
    switch (kind) {
        case VertexKind::Simple:
            return true;
        case VertexKind::Boundary:
            return rules.boundaryVertexDeletion;
        case VertexKind::InteriorEdge:
            return !rules.preserveEdges;
        default:
            return false;
    }
}

// Distance to the average plane, or to the line that stays when the vertex leaves its
// boundary or feature edge.
double Surface::LocalError(int32_t v, VertexKind kind) const {
    const Candidate& c = c_;
    const Vec3& p = points_[size_t(v)];
    switch (kind) {
        case VertexKind::Simple:
            return std::fabs(Dot(c.normal, p - c.centre));
        case VertexKind::Boundary:
            return PointLineDistance(p, points_[size_t(c.loop.front())],
                                     points_[size_t(c.loop.back())]);
        default:
            return PointLineDistance(p, points_[size_t(c.loop[c.feature[0]])],
                                     points_[size_t(c.loop[c.feature[1]])]);
    }
}

bool Surface::Triangulate(VertexKind kind, double aspectRatio) {
    Candidate& c = c_;
    c.patch.clear();
    c.newEdges.clear();
    if (kind == VertexKind::Boundary) c.newEdges.push_back({c.loop.front(), c.loop.back()});
    if (kind != VertexKind::InteriorEdge) return SplitLoop(c.loop, c.normal, aspectRatio);
    // The feature line is the first split; each side is filled in the plane of its own
    // triangles.
    const size_t i = c.feature[0], j = c.feature[1], n = c.loop.size();
    const auto [left, right] = CutLoop(c.loop, i, j);
    Vec3 leftNormal, rightNormal;
    for (size_t t = 0; t < n; ++t) {
        Vec3& side = t >= i && t < j ? leftNormal : rightNormal;
        side = side + c.faceCross[t];
    }
    c.newEdges.push_back({c.loop[i], c.loop[j]});
    return SplitLoop(left, leftNormal, aspectRatio) && SplitLoop(right, rightNormal, aspectRatio);
}

// Recursive loop splitting: the split line with the best ratio of the least distance of a
// loop vertex to its split plane (through the line, across the average plane) to its length;
// both halves must lie on their own side of that plane. A split worse than the aspect ratio
// leaves the hole unfilled, and the vertex stays.
bool Surface::SplitLoop(const std::vector<int32_t>& loop, const Vec3& normal, double aspectRatio) {
    const size_t n = loop.size();
    if (n == 3) return AddPatchTriangle(loop[0], loop[1], loop[2], normal);
    double best = 1 / aspectRatio;
    size_t bi = n, bj = n;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            const double quality = SplitQuality(loop, i, j, normal);
            if (quality >= best) best = quality, bi = i, bj = j;
        }
    if (bi == n) return false;
    c_.newEdges.push_back({loop[bi], loop[bj]});
    const auto [first, second] = CutLoop(loop, bi, bj);
    return SplitLoop(first, normal, aspectRatio) && SplitLoop(second, normal, aspectRatio);
}

// The loop runs counter-clockwise about the normal, so the vertices between i and j lie on
// the positive side of the plane through the line i-j with normal (pj - pi) x normal, the
// others on the negative side. Negative when they do not.
double Surface::SplitQuality(const std::vector<int32_t>& loop, size_t i, size_t j,
                             const Vec3& normal) const {
    const Vec3& pi = points_[size_t(loop[i])];
    const Vec3 line = points_[size_t(loop[j])] - pi;
    const double length = Norm(line);
    const Vec3 across = Cross(line, normal);
    const double acrossLength = Norm(across);
    if (length == 0 || acrossLength == 0) return -1;
    double least = std::numeric_limits<double>::max();
    for (size_t q = 0; q < loop.size(); ++q) {
        if (q == i || q == j) continue;
        const double side = Dot(across, points_[size_t(loop[q])] - pi) / acrossLength;
        const double inward = q > i && q < j ? side : -side;
        if (inward <= 0) return -1;
        least = std::min(least, inward);
    }
    return least / length;
}

// A new triangle must face the way of the plane it fills.
bool Surface::AddPatchTriangle(int32_t a, int32_t b, int32_t c, const Vec3& normal) {
    const Vec3& pa = points_[size_t(a)];
    if (Dot(Cross(points_[size_t(b)] - pa, points_[size_t(c)] - pa), normal) <= 0) return false;
    c_.patch.push_back({a, b, c});
    return true;
}

// A triangle that exists already is never made again. With the topology preserved no new
// edge may exist already either: it would get a third triangle, or close a boundary loop,
// and either changes the surface's topology.
bool Surface::TopologyKept(bool preserveTopology) const {
    for (const Triangle& t : c_.patch)
        if (TriangleExists(t)) return false;
    if (!preserveTopology) return true;
    for (const auto& e : c_.newEdges)
        if (EdgeExists(e[0], e[1])) return false;
    return true;
}

bool Surface::EdgeExists(int32_t a, int32_t b) const {
    for (int32_t t : around_[size_t(a)])
        if (Contains(triangles_[size_t(t)], b)) return true;
    return false;
}

bool Surface::TriangleExists(const Triangle& n) const {
    for (int32_t t : around_[size_t(n[0])]) {
        const Triangle& o = triangles_[size_t(t)];
        if (Contains(o, n[1]) && Contains(o, n[2])) return true;
    }
    return false;
}

// The vertex and every original vertex attached to its fan go to the nearest new triangle;
// none may be further away than the tolerance.
bool Surface::CarryAttached(int32_t v, double tolerance) {
    Candidate& c = c_;
    c.carried.clear();
    c.carriedTo.clear();
    c.carried.push_back(v);
    for (int32_t t : c.fan)
        for (int32_t u = firstAttached_[size_t(t)]; u >= 0; u = nextAttached_[size_t(u)])
            c.carried.push_back(u);
    const double limit = tolerance * tolerance;
    for (int32_t u : c.carried) {
        const Vec3& p = points_[size_t(u)];
        double nearest = std::numeric_limits<double>::max();
        int32_t to = 0;
        for (size_t k = 0; k < c.patch.size(); ++k) {
            const Triangle& t = c.patch[k];
            const double d2 = PointTriangleDistance2(p, points_[size_t(t[0])],
                                                     points_[size_t(t[1])], points_[size_t(t[2])]);
            if (d2 < nearest) nearest = d2, to = int32_t(k);
        }
        if (nearest > limit) return false;
        c.carriedTo.push_back(to);
    }
    return true;
}

void Surface::Apply(int32_t v) {
    Candidate& c = c_;
    for (int32_t t : c.fan) {
        alive_[size_t(t)] = 0;
        for (int32_t x : triangles_[size_t(t)])
            if (x != v) EraseValue(around_[size_t(x)], t);
    }
    around_[size_t(v)].clear();
    state_[size_t(v)] = kRemoved;
    const size_t base = triangles_.size();
    for (const Triangle& t : c.patch) {
        const int32_t id = int32_t(triangles_.size());
        triangles_.push_back(t);
        alive_.push_back(1);
        firstAttached_.push_back(-1);
        for (int32_t x : t) around_[size_t(x)].push_back(id);
    }
    for (size_t k = 0; k < c.carried.size(); ++k) {
        const int32_t u = c.carried[k];
        const size_t t = base + size_t(c.carriedTo[k]);
        nextAttached_[size_t(u)] = firstAttached_[t];
        firstAttached_[t] = u;
    }
    live_ += int64_t(c.patch.size()) - int64_t(c.fan.size());
}

}  // namespace sulcan::decimation
