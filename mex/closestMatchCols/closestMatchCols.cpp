// [index, d2] = closestMatchCols(P, Q): for every column of Q (3 x nq) the nearest column of P
// (3 x np) and the squared distance, by exhaustive comparison.
#include "brute_nearest.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    brutenearest::CheckCounts(nlhs, nrhs);
    const mxArray* P = prhs[0];
    const mxArray* Q = prhs[1];
    if (!mexargs::IsRealDouble(P)) mexErrMsgTxt("Argument 1 must be a real double");
    if (!mexargs::IsRealDouble(Q)) mexErrMsgTxt("Argument 2 must be a real double");
    if (mxGetM(P) != 3 || mxGetM(Q) != 3) mexErrMsgTxt("Both input arguments must have 3 rows");
    // With 3 rows, the element count over 3 is P's column count; an empty P gives np = 0, and
    // every query then reports point 1 at distance 9999999.
    const std::size_t np = mexargs::Count(P) / 3;
    const std::size_t nq = mexargs::Count(Q) / 3;
    // The index and, with two outputs, the distance are 1 x nq rows, one entry per column of Q.
    const auto out = brutenearest::CreateOutputs(nlhs, 1, static_cast<mwSize>(nq), mxDOUBLE_CLASS,
                                                 mxDOUBLE_CLASS);
    const double* p = mxGetPr(P);
    const double* q = mxGetPr(Q);
    double* index = mxGetPr(out.index);
    double* distance = out.distance != nullptr ? mxGetPr(out.distance) : nullptr;
    brutenearest::Search<double>(
        np, nq,
        [&](std::size_t k, std::size_t i) {
            double sum = 0;
            for (std::size_t a = 0; a < 3; ++a) {
                // Column-major 3 x n storage puts coordinate a of point i at 3 * i + a, so point
                // 2's z is read at 8.
                const double d = q[3 * k + a] - p[3 * i + a];
                sum += d * d;
            }
            return sum;
        },
        [&](std::size_t k, std::size_t i, double d) {
            // Search hands over the 0-based column, so the MATLAB index is one more.
            index[k] = static_cast<double>(i) + 1;
            if (distance != nullptr) distance[k] = d;
        });
    brutenearest::Assign(out, plhs);
}
