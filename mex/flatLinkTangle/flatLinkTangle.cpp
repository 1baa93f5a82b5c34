// crossFlag = flatLinkTangle(curNode, nodes, edges): 1 when, around some neighbour n of curNode,
// an edge of n crosses an edge of one of n's neighbours in the flat map; else 0. Used to test a
// node's new flat position.
#include <cmath>

#include "flat_graph.h"

namespace {

class Tangle {
  public:
    Tangle(const flatgraph::NodeTable& nodes, const flatgraph::EdgeTable& edges)
        : nodes_(nodes), edges_(edges) {}

    // Some neighbour of cur whose neighbourhood holds a crossing.
    bool AroundNode(std::size_t cur) const {
        const auto run = edges_.EdgesOf(nodes_, cur);
        for (std::size_t e = run.first; e < run.first + run.count; ++e)
            if (InNeighbourhood(Neighbour(e))) return true;
        return false;
    }

  private:
    std::size_t Neighbour(std::size_t e) const { return nodes_.Node(edges_.FarEnd(e)); }

    // An edge (n, d) of n crossing an edge (a, b) of one of n's neighbours a.
    bool InNeighbourhood(std::size_t n) const {
        const auto ofN = edges_.EdgesOf(nodes_, n);
        for (std::size_t ea = ofN.first; ea < ofN.first + ofN.count; ++ea) {
            const std::size_t a = Neighbour(ea);
            const auto ofA = edges_.EdgesOf(nodes_, a);
            for (std::size_t eb = ofA.first; eb < ofA.first + ofA.count; ++eb) {
                const std::size_t b = Neighbour(eb);
                for (std::size_t ed = ofN.first; ed < ofN.first + ofN.count; ++ed)
                    if (flatgraph::Cross(nodes_, n, Neighbour(ed), a, b)) return true;
            }
        }
        return false;
    }

    const flatgraph::NodeTable& nodes_;
    const flatgraph::EdgeTable& edges_;
};

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 3)
        mexErrMsgTxt(
            "Incorrect number of input arguments: crossFlag = flatLinkTangle(curNode,nodes,edges)");
    if (nlhs > 1)
        mexErrMsgTxt(
            "Incorrect number of output arguments: crossFlag = "
            "flatLinkTangle(curNode,nodes,edges)");
    const double cur = mexargs::RequireElement(prhs[0], 0, "curNode must be a number.");
    if (std::isnan(cur)) mexErrMsgTxt("curNode must be a number.");
    // A node number below 1 names no node: nothing to test, and the tables are not read.
    if (cur < 1) {
        plhs[0] = mxCreateDoubleScalar(0);
        return;
    }
    const flatgraph::NodeTable nodes(prhs[1]);
    const flatgraph::EdgeTable edges(prhs[2]);
    const Tangle tangle(nodes, edges);
    plhs[0] = mxCreateDoubleScalar(tangle.AroundNode(nodes.Node(cur)) ? 1 : 0);
}
