// rotPts = slantSidePoints(sagSize, aTheta, cTheta, curSag): the 3-D coordinates of a sagittal
// slice turned about its centre, as all X, then all Y, then all Z values in one column.
#include <cmath>

#include "mex_args.h"
#include "slant_turn.h"

namespace {

// Checks of our own: only first elements are used, and those must exist.
constexpr const char* kBadSagSize = "sagSize must hold two sizes of 0 or more.";
constexpr const char* kBadAngle = "aTheta and cTheta must be numbers.";
constexpr const char* kBadCurSag = "curSag must be a number.";
constexpr const char* kTooLarge = "sagSize is too large.";

void PrintUsage() {
    mexPrintf("rotPts = slantSidePoints(sagSize,aTheta,cTheta,curSag)\n");
    mexPrintf("rotates sagittal slice by aTheta in the axial\n");
    mexPrintf("axis and by cTheta in the coronal axis\n");
}

std::int64_t SliceSize(const mxArray* sagSize, std::size_t k) {
    const std::int64_t n = mexargs::Truncate(mexargs::RequireElement(sagSize, k, kBadSagSize), -1);
    if (n < 0) mexErrMsgTxt(kBadSagSize);
    return n;
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs < 4 || nlhs == 0) {
        PrintUsage();
        return;
    }
    const std::int64_t nr = SliceSize(prhs[0], 0);
    const std::int64_t nc = SliceSize(prhs[0], 1);
    const double aTheta = mexargs::RequireElement(prhs[1], 0, kBadAngle);
    const double cTheta = mexargs::RequireElement(prhs[2], 0, kBadAngle);
    const double curSag = std::trunc(mexargs::RequireElement(prhs[3], 0, kBadCurSag));
    if (!mexargs::ProductAtMost({3, nr, nc}, mexargs::kMaxElements)) mexErrMsgTxt(kTooLarge);

    const std::int64_t n = nr * nc;
    mxArray* out = mxCreateDoubleMatrix(static_cast<mwSize>(3 * n), 1, mxREAL);
    double* X = mxGetPr(out);
    double* Y = X + n;
    double* Z = Y + n;
    // Integer halving: the centre of a 5-row slice is row 2.
    const std::int64_t hr = nr / 2, hc = nc / 2;
    const mexargs::SlantTurn turn(aTheta, cTheta);
    for (std::int64_t i = 0; i < nc; ++i) {
        for (std::int64_t j = 0; j < nr; ++j) {
            const double u = double(i - hc), w = double(j - hr);
            const std::int64_t at = i * nr + j;
            X[at] = double(hc) + turn.DX(u, w, 0);
            Y[at] = double(hr) + turn.DY(u, w, 0);
            Z[at] = curSag + turn.DZ(u, w, 0);
        }
    }
    plhs[0] = out;
}
