// R = peakProduct(A, B): the matrix product of A' (np x m) and B (m x nq) with the maximum in
// place of the sum: R(i, j) = max over k of A(k, i) * B(k, j).
#include "mex_args.h"

namespace {

bool IsFullRealMatrix(const mxArray* a) {
    return mexargs::IsRealDouble(a) && mexargs::HasDims(a, 2);
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs != 2) mexErrMsgTxt("Exactly two inputs required.");
    if (nlhs > 1) mexErrMsgTxt("Too many outputs.");
    const mxArray* A = prhs[0];
    const mxArray* B = prhs[1];
    if (mxIsEmpty(A) || mxIsEmpty(B)) {
        plhs[0] = mxCreateDoubleMatrix(0, 0, mxREAL);
        return;
    }
    if (!IsFullRealMatrix(A) || !IsFullRealMatrix(B))
        mexErrMsgTxt("Inputs must be full, real, double 2D matrices.");
    const auto m = static_cast<std::size_t>(mxGetM(A));
    if (mxGetM(B) != mxGetM(A)) mexErrMsgTxt("Number of rows of A and B must be the same.");
    const auto np = static_cast<std::size_t>(mxGetN(A));
    const auto nq = static_cast<std::size_t>(mxGetN(B));
    mxArray* R = mxCreateDoubleMatrix(static_cast<mwSize>(np), static_cast<mwSize>(nq), mxREAL);
    const double* a = mxGetPr(A);
    const double* b = mxGetPr(B);
    double* r = mxGetPr(R);
    for (std::size_t j = 0; j < nq; ++j) {
        const double* bj = b + j * m;
        for (std::size_t i = 0; i < np; ++i) {
            const double* ai = a + i * m;
            // Only a strictly larger product replaces: a NaN first product stays.
            double best = ai[0] * bj[0];
            for (std::size_t k = 1; k < m; ++k) {
                const double product = ai[k] * bj[k];
                if (product > best) best = product;
            }
            r[i + j * np] = best;
        }
    }
    plhs[0] = R;
}
