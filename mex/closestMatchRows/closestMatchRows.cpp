// [index, d2] = closestMatchRows(P, Q): for every row of Q (nq x 3) the nearest row of P
// (np x 3) and the squared distance, by exhaustive comparison.
#include "brute_nearest.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    brutenearest::CheckCounts(nlhs, nrhs);
    const mxArray* P = prhs[0];
    const mxArray* Q = prhs[1];
    if (!mexargs::IsRealDouble(P)) mexErrMsgTxt("Argument 1 must be a real double");
    if (!mexargs::IsRealDouble(Q)) mexErrMsgTxt("Argument 2 must be a real double");
    if (mxGetN(P) != 3 || mxGetN(Q) != 3) mexErrMsgTxt("Both input arguments must have 3 columns");
    // With 3 columns, each array's row count is its number of points.
    const auto np = static_cast<std::size_t>(mxGetM(P));
    const auto nq = static_cast<std::size_t>(mxGetM(Q));
    // The index and, with two outputs, the distance are nq x 1 columns, one entry per row of Q.
    const auto out = brutenearest::CreateOutputs(nlhs, static_cast<mwSize>(nq), 1, mxDOUBLE_CLASS,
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
                // Column-major n x 3 storage puts coordinate a of row i at i + a * n: with np = 4,
                // row 2's y is p[6].
                const double d = q[k + a * nq] - p[i + a * np];
                sum += d * d;
            }
            return sum;
        },
        [&](std::size_t k, std::size_t i, double d) {
            // A sum holding NaN never passes Search's strict less-than test, so such a row is
            // never chosen; the 0-based row becomes a 1-based index.
            index[k] = static_cast<double>(i) + 1;
            if (distance != nullptr) distance[k] = d;
        });
    brutenearest::Assign(out, plhs);
}
