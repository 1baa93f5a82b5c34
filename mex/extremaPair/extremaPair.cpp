// [mn, mx] = extremaPair(MTX): the smallest and the largest element of a real double matrix in
// one pass. NaN elements are passed over, as min and max do; with no number at all (an empty
// matrix, or NaN only) both results are NaN.
#include <cmath>

#include "mex_args.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 1) mexErrMsgTxt("requires 1 argument.");
    const mxArray* M = prhs[0];
    if (!mexargs::IsRealDouble(M)) mexErrMsgTxt("MTX arg must be a real non-sparse matrix.");
    const std::size_t n = mexargs::Count(M);
    const double* e = mxGetPr(M);
    std::size_t k = 0;
    while (k < n && std::isnan(e[k])) ++k;
    double mn = NAN, mx = NAN;
    if (k < n) {
        mn = mx = e[k];
        for (++k; k < n; ++k) {
            // NaN is neither smaller nor larger: it changes nothing.
            if (e[k] < mn) {
                mn = e[k];
            } else if (e[k] > mx) {
                mx = e[k];
            }
        }
    }
    mxArray* low = mxCreateDoubleScalar(mn);
    // The second result has an output slot only when it is asked for.
    mxArray* high = nlhs >= 2 ? mxCreateDoubleScalar(mx) : nullptr;
    if (low == nullptr || (nlhs >= 2 && high == nullptr))
        mexErrMsgTxt("Error allocating result matrix");
    plhs[0] = low;
    if (high != nullptr) plhs[1] = high;
}
