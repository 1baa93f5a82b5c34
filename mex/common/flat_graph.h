// The flat-map graph shared by segmentPairMeet and flatLinkTangle: the node table (8 rows, one
// column per node: flat x in row 1, flat y in row 2, edge count in row 4, first edge column in
// row 5), the edge table (2 rows, the far end of each edge in row 1) and the crossing test of two
// edges drawn at their nodes' flat positions. Every node or edge number read from a table is
// checked against the table it names before it is used; a number outside is refused, since
// passing over it could turn a crossing into "no crossing".
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "mex_args.h"

namespace flatgraph {

class NodeTable {
  public:
    static constexpr std::size_t kRows = 8;

    explicit NodeTable(const mxArray* a) {
        if (!mexargs::IsRealDouble(a) || mxGetM(a) != kRows)
            mexErrMsgTxt("nodes must be a real double matrix with 8 rows.");
        data_ = mxGetPr(a);
        count_ = mexargs::Count(a) / kRows;
    }

    // The 0-based node of a 1-based node number, refused when the table has no such node.
    std::size_t Node(double number) const {
        const std::int64_t n = mexargs::Truncate(number);
        if (std::isnan(number)) mexErrMsgTxt("Node NaN is not in the node table.");
        if (n < 1 || static_cast<std::size_t>(n) > count_)
            mexargs::Fail("Node %.17g is not in the node table.", std::trunc(number));
        return static_cast<std::size_t>(n - 1);
    }

    double X(std::size_t n) const { return data_[n * kRows]; }
    double Y(std::size_t n) const { return data_[n * kRows + 1]; }
    double EdgeCount(std::size_t n) const { return data_[n * kRows + 3]; }
    double FirstEdge(std::size_t n) const { return data_[n * kRows + 4]; }

  private:
    const double* data_ = nullptr;
    std::size_t count_ = 0;
};

class EdgeTable {
  public:
    explicit EdgeTable(const mxArray* a) {
        if (!mexargs::IsRealDouble(a) || mxGetM(a) != 2)
            mexErrMsgTxt("edges must be a real double matrix with 2 rows.");
        data_ = mxGetPr(a);
        count_ = mexargs::Count(a) / 2;
    }

    // The 0-based columns [first, first + count) of node n's edges, refused when the run leaves
    // the table; a count below 1 is an empty run.
    struct Run {
        std::size_t first = 0;
        std::size_t count = 0;
    };
    Run EdgesOf(const NodeTable& nodes, std::size_t n) const {
        const double countValue = nodes.EdgeCount(n);
        const std::int64_t count = mexargs::Truncate(countValue);
        if (std::isnan(countValue)) Outside(n);
        if (count < 1) return {};
        const std::int64_t first = mexargs::Truncate(nodes.FirstEdge(n));
        if (first < 1 || static_cast<std::uint64_t>(count) > count_ ||
            static_cast<std::uint64_t>(first - 1) > count_ - static_cast<std::uint64_t>(count))
            Outside(n);
        return {static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count)};
    }

    double FarEnd(std::size_t e) const { return data_[2 * e]; }

  private:
    [[noreturn]] static void Outside(std::size_t n) {
        mexargs::Fail("The edges of node %zu lie outside the edge table.", n + 1);
    }

    const double* data_ = nullptr;
    std::size_t count_ = 0;
};

// Whether edge (p1, p2) crosses edge (q1, q2) (0-based nodes). Parallel edges (equal slopes)
// and edges sharing a node never cross; otherwise the crossing point must lie strictly inside
// both, so edges that only touch at an end do not cross.
inline bool Cross(const NodeTable& t, std::size_t p1, std::size_t p2, std::size_t q1,
                  std::size_t q2) {
    const double slopeP = (t.Y(p1) - t.Y(p2)) / (t.X(p1) - t.X(p2));
    const double slopeQ = (t.Y(q1) - t.Y(q2)) / (t.X(q1) - t.X(q2));
    if (slopeP == slopeQ) return false;
    if (q1 == p1 || q2 == p1 || p2 == q1 || p2 == q2) return false;
    const double dxP = t.X(p2) - t.X(p1), dyP = t.Y(p2) - t.Y(p1);
    const double dxQ = t.X(q1) - t.X(q2), dyQ = t.Y(q1) - t.Y(q2);  // q1 - q2
    const double rx = t.X(q1) - t.X(p1), ry = t.Y(q1) - t.Y(p1);
    const double denominator = dxP * dyQ - dyP * dxQ;
    const double s = (rx * dyQ - ry * dxQ) / denominator;
    const double u = (dxP * ry - dyP * rx) / denominator;
    return s > 0 && s < 1 && u > 0 && u < 1;
}

}  // namespace flatgraph
