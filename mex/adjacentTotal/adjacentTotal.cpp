// s = adjacentTotal(values, edges, offsets, counts): for every node i, the sum of values(e) over
// its neighbours e = edges(offsets(i)) ... edges(offsets(i) + counts(i) - 1), the layout of the
// gray matter graph's node and edge tables.
#include <algorithm>
#include <cmath>

#include "mex_args.h"

namespace {

constexpr const char* kOutside = "The edges of node %zu lie outside the edge list.";

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 4) mexErrMsgTxt("adjacentTotal requires four input arguments.");
    if (nlhs > 1) mexErrMsgTxt("adjacentTotal requires one output argument.");
    for (int k = 0; k < 4; ++k)
        if (!mexargs::IsRealDouble(prhs[k]))
            mexErrMsgTxt("values, edges, offsets and counts must be real double arrays.");
    const mxArray* values = prhs[0];
    const std::size_t nodes = std::max(mxGetM(values), mxGetN(values));
    const std::size_t valueCount = mexargs::Count(values);
    const std::size_t edgeCount = mexargs::Count(prhs[1]);
    // A node without its offset and count, or a neighbour outside the tables, would leave a sum
    // that silently misses terms: such tables are refused.
    if (mexargs::Count(prhs[2]) < nodes || mexargs::Count(prhs[3]) < nodes)
        mexErrMsgTxt("offsets and counts must hold one element per node.");

    mxArray* S = mxCreateDoubleMatrix(static_cast<mwSize>(nodes), 1, mxREAL);
    const double* v = mxGetPr(values);
    const double* edges = mxGetPr(prhs[1]);
    const double* offsets = mxGetPr(prhs[2]);
    const double* counts = mxGetPr(prhs[3]);
    double* s = mxGetPr(S);
    for (std::size_t i = 0; i < nodes; ++i) {
        // The run starts at the truncated offset and ends before offset + count, both taken
        // as doubles, so a count with a fraction still reads its last partial step.
        const double start = offsets[i] - 1;
        const double end = start + counts[i];
        double sum = 0;
        if (!(std::fabs(start) < 9e15)) {
            // Beyond any edge list (or NaN, which runs no step at all).
            if (start < end) mexargs::Fail(kOutside, i + 1);
            s[i] = 0;
            continue;
        }
        for (auto j = static_cast<std::int64_t>(start); static_cast<double>(j) < end; ++j) {
            if (j < 0 || static_cast<std::size_t>(j) >= edgeCount) mexargs::Fail(kOutside, i + 1);
            const std::int64_t e = mexargs::Truncate(edges[j]);
            if (e < 1 || static_cast<std::size_t>(e) > valueCount)
                mexargs::Fail("Edge %lld names a node outside values.",
                              static_cast<long long>(j + 1));
            sum += v[e - 1];
        }
        s[i] = sum;
    }
    plhs[0] = S;
}
