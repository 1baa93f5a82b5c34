// The lazy kd-tree of closestMatch: built from the searched points with only a root, and split
// node by node when a query first reaches a node.
//
// A node's point list is a run of the tree's KdPointList array. Every split pushes each point to
// the front of its child's list, so a child's list is its points in the reverse of the parent's
// order; at depth d a list therefore holds its points by column number, ascending when d is even
// and descending when d is odd. The runs are partitioned in place, which loses the array order but
// not that rule, and the rule alone decides which of several coincident points a leaf reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace closest {

struct KdPointList {
    double position[3];
    std::int32_t index;  // 0-based column in the searched set
};

struct KdNode {
    double min[3];
    double max[3];
    std::uint32_t begin = 0;  // the node's run of the point array
    std::uint32_t count = 0;
    std::uint32_t children = 0;  // position of the two children in the node store; 0: none
    std::int32_t first = 0;      // a leaf's first list entry: the column it reports
    bool expanded = false;
    bool oddDepth = false;
};

class KdTree {
  public:
    // B is 3 x n, column-major. Columns holding NaN can never be strictly nearer than the best
    // so far, so they are left out of the tree.
    KdTree(const double* B, std::size_t n);

    // The nearest searched point to q: best index and squared distance start as given and are
    // replaced only by a strictly nearer point.
    void Search(const double q[3], std::int32_t* bestIndex, double* bestDistance);

    std::size_t NodeCount() const { return nodes_.size(); }

  private:
    void Expand(std::uint32_t n);
    void TightBox(KdNode& node) const;

    std::vector<KdPointList> points_;
    std::vector<KdNode> nodes_;  // the root at 0, then the children two by two
    struct Pending {
        std::uint32_t node;
        double distance;
    };
    std::vector<Pending> pending_;
};

// The order in which to answer the m queries of A (3 x m): along a Morton curve through their
// bounding box, so that consecutive queries walk the same branches of the tree. A query's answer
// does not depend on the order: a node splits the same way whenever it is first reached.
std::vector<std::uint32_t> SpatialOrder(const double* A, std::size_t m);

// Squared distance from q (no NaN) to a box: per axis 0 inside the box's extent, else to the
// nearer face. Of a one-point box this is exactly the squared distance to the point. An infinite
// q on an infinite face gives NaN on one side, which counts as inside.
inline double BoxDistance(const double q[3], const KdNode& node) {
    double sum = 0;
    for (int a = 0; a < 3; ++a) {
        const double below = node.min[a] - q[a];
        const double above = q[a] - node.max[a];
        double d = below > above ? below : above;
        d = d > 0 ? d : 0.0;
        sum += d * d;
    }
    return sum;
}

}  // namespace closest
