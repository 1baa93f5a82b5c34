// crossFlag = segmentPairMeet(edge1, edge2, nodes): 1 when the two graph edges, each given by its
// two node numbers and drawn at the nodes' flat positions, cross; else 0.
#include "flat_graph.h"

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 3)
        mexErrMsgTxt(
            "Incorrect number of input arguments: crossFlag = segmentPairMeet(edge1,edge2,nodes)");
    constexpr const char* kPair = "edge1 and edge2 must hold two node numbers each.";
    double ends[4];
    for (int k = 0; k < 4; ++k) ends[k] = mexargs::RequireElement(prhs[k / 2], k % 2, kPair);
    const flatgraph::NodeTable nodes(prhs[2]);
    std::size_t n[4];
    for (int k = 0; k < 4; ++k) n[k] = nodes.Node(ends[k]);
    plhs[0] = mxCreateDoubleScalar(flatgraph::Cross(nodes, n[0], n[1], n[2], n[3]) ? 1 : 0);
}
