#include "kd_tree.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace closest {

KdTree::KdTree(const double* B, std::size_t n) {
    points_.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        const double* p = B + 3 * j;
        if (std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2])) continue;
        points_.push_back({{p[0], p[1], p[2]}, static_cast<std::int32_t>(j)});
    }
    if (points_.empty()) return;
    // Every split leaves two non-empty children, so there are never more than 2n - 1 nodes;
    // with the room taken up front a node stays where it is while the tree grows.
    nodes_.reserve(2 * points_.size() - 1);
    KdNode& root = nodes_.emplace_back();
    root.count = static_cast<std::uint32_t>(points_.size());
    TightBox(root);
}

void KdTree::TightBox(KdNode& node) const {
    const KdPointList* p = points_.data() + node.begin;
    for (int a = 0; a < 3; ++a) node.min[a] = node.max[a] = p[0].position[a];
    for (std::uint32_t k = 1; k < node.count; ++k)
        for (int a = 0; a < 3; ++a) {
            const double v = p[k].position[a];
            if (v < node.min[a]) node.min[a] = v;
            if (v > node.max[a]) node.max[a] = v;
        }
}

void KdTree::Expand(std::uint32_t n) {
    KdNode& node = nodes_[n];
    node.expanded = true;
    double extent[3];
    for (int a = 0; a < 3; ++a) {
        const double e = node.max[a] - node.min[a];
        extent[a] = e > 0 ? e : 0.0;  // an infinite box side may give NaN: no extent
    }
    int axis = 0;
    if (extent[1] > extent[axis]) axis = 1;
    if (extent[2] > extent[axis]) axis = 2;
    KdPointList* p = points_.data() + node.begin;
    if (extent[axis] == 0) {
        // All points coincide: the list's first entry is the lowest column at an even depth.
        std::int32_t first = p[0].index;
        for (std::uint32_t k = 1; k < node.count; ++k)
            if (node.oddDepth ? p[k].index > first : p[k].index < first) first = p[k].index;
        node.first = first;
        return;
    }
    // The midpoint, kept strictly above the minimum and at most the maximum so that both
    // children get points even where the halving rounds down or the box is infinite.
    const double lo = node.min[axis], hi = node.max[axis];
    double split = 0.5 * (lo + hi);
    if (!(split > lo && split <= hi)) {
        split = lo + 0.5 * (hi - lo);
        if (!(split > lo && split <= hi)) split = hi;
    }
    // One pass: each point is sent to its side and widens that side's box.
    double box[2][2][3];  // [side][min, max][axis]
    for (auto& side : box)
        for (int a = 0; a < 3; ++a) {
            side[0][a] = INFINITY;
            side[1][a] = -INFINITY;
        }
    auto widen = [](double(&b)[2][3], const KdPointList& q) {
        for (int a = 0; a < 3; ++a) {
            if (q.position[a] < b[0][a]) b[0][a] = q.position[a];
            if (q.position[a] > b[1][a]) b[1][a] = q.position[a];
        }
    };
    std::uint32_t i = 0, j = node.count;
    while (i < j) {
        if (p[i].position[axis] < split) {
            widen(box[0], p[i]);
            ++i;
        } else {
            --j;
            std::swap(p[i], p[j]);
            widen(box[1], p[j]);
        }
    }
    const auto children = static_cast<std::uint32_t>(nodes_.size());
    KdNode& below = nodes_.emplace_back();
    KdNode& above = nodes_.emplace_back();
    below.begin = node.begin;
    below.count = i;
    above.begin = node.begin + i;
    above.count = node.count - i;
    below.oddDepth = above.oddDepth = !node.oddDepth;
    for (int a = 0; a < 3; ++a) {
        below.min[a] = box[0][0][a];
        below.max[a] = box[0][1][a];
        above.min[a] = box[1][0][a];
        above.max[a] = box[1][1][a];
    }
    node.children = children;
    node.count = 0;
}

void KdTree::Search(const double q[3], std::int32_t* bestIndex, double* bestDistance) {
    if (nodes_.empty()) return;
    pending_.clear();
    std::uint32_t n = 0;
    double distance = 0;  // of node n's box; the root is searched without a test
    for (;;) {
        if (!nodes_[n].expanded) Expand(n);
        const KdNode& node = nodes_[n];
        if (node.children != 0) {
            const std::uint32_t c = node.children;
            const double d0 = BoxDistance(q, nodes_[c]);
            const double d1 = BoxDistance(q, nodes_[c + 1]);
            // The nearer child first; child 1 when the two are equally near.
            const bool zeroFirst = d0 < d1;
            const std::uint32_t near = zeroFirst ? c : c + 1, far = zeroFirst ? c + 1 : c;
            const double dNear = zeroFirst ? d0 : d1, dFar = zeroFirst ? d1 : d0;
            // The best only shrinks, so a child that fails the test now fails it later too.
            if (dFar < *bestDistance) pending_.push_back({far, dFar});
            if (dNear < *bestDistance) {
                n = near;
                distance = dNear;
                continue;
            }
        } else {
            *bestIndex = node.first;
            *bestDistance = n == 0 ? BoxDistance(q, node) : distance;
        }
        bool next = false;
        while (!pending_.empty()) {
            const Pending p = pending_.back();
            pending_.pop_back();
            if (p.distance < *bestDistance) {
                n = p.node;
                distance = p.distance;
                next = true;
                break;
            }
        }
        if (!next) return;
    }
}

namespace {

// The low 10 bits of v spread to every third place.
std::uint32_t Spread(std::uint32_t v) {
    v &= 0x3FF;
    v = (v | v << 16) & 0x30000FF;
    v = (v | v << 8) & 0x300F00F;
    v = (v | v << 4) & 0x30C30C3;
    v = (v | v << 2) & 0x9249249;
    return v;
}

}  // namespace

std::vector<std::uint32_t> SpatialOrder(const double* A, std::size_t m) {
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (std::size_t k = 0; k < m; ++k)
        for (int a = 0; a < 3; ++a) {
            const double v = A[3 * k + a];
            if (std::isfinite(v)) {
                lo[a] = std::min(lo[a], v);
                hi[a] = std::max(hi[a], v);
            }
        }
    // 1024 cells along each axis of the queries' box: finer than the leaves a run of queries
    // shares, and a 30-bit key that two counting passes sort.
    double scale[3];
    for (int a = 0; a < 3; ++a) {
        const double extent = hi[a] - lo[a];
        scale[a] = extent > 0 && std::isfinite(extent) ? 1023.0 / extent : 0.0;
        if (!(lo[a] <= hi[a])) lo[a] = 0;
    }
    std::vector<std::uint32_t> key(m);
    for (std::size_t k = 0; k < m; ++k) {
        std::uint32_t code = 0;
        for (int a = 0; a < 3; ++a) {
            // Non-finite coordinates go to the ends of their axis; the order is only a hint.
            double cell = (A[3 * k + a] - lo[a]) * scale[a];
            cell = cell > 0 ? (cell < 1023.0 ? cell : 1023.0) : 0.0;
            code |= Spread(static_cast<std::uint32_t>(cell)) << a;
        }
        key[k] = code;
    }
    std::vector<std::uint32_t> order(m), sorted(m);
    for (std::size_t k = 0; k < m; ++k) order[k] = static_cast<std::uint32_t>(k);
    std::vector<std::size_t> start(1 << 15);
    for (int shift : {0, 15}) {
        std::fill(start.begin(), start.end(), 0);
        for (std::size_t k = 0; k < m; ++k) ++start[(key[k] >> shift) & 0x7FFF];
        std::size_t sum = 0;
        for (std::size_t& s : start) {
            const std::size_t c = s;
            s = sum;
            sum += c;
        }
        for (std::uint32_t k : order) sorted[start[(key[k] >> shift) & 0x7FFF]++] = k;
        std::swap(order, sorted);
    }
    return order;
}

}  // namespace closest
