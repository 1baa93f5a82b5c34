// rotPts = slantCutPoints(obA, obB, aTheta, cTheta, numSlices, sagSize, curSag): the 3-D
// coordinates of a stack of oblique slices through the line obA-obB of a sagittal slice, turned
// about [sagX/2, sagY/2, curSag]; all X, then all Y, then all Z values in one column.
#include <cmath>

#include "mex_args.h"
#include "slant_turn.h"

namespace {

// Checks of our own: only first elements are used, and those must exist.
constexpr const char* kBadEnds = "obA and obB must hold two coordinates each.";
constexpr const char* kBadLength = "obA and obB must be finite points.";
constexpr const char* kBadAngle = "aTheta and cTheta must be numbers.";
constexpr const char* kBadNumSlices = "numSlices must be a number of at least -10.";
constexpr const char* kBadSagSize = "sagSize must hold two numbers.";
constexpr const char* kBadCurSag = "curSag must be a number.";
constexpr const char* kTooLarge = "The line or numSlices is too large.";

// Five extra slices on each side of the stack.
constexpr std::int64_t kMargin = 5;

void PrintUsage() {
    mexPrintf("rotPts = slantCutPoints(obA,obB,aTheta,cTheta,numSlices,sagSize,curSag)\n");
    mexPrintf("rotates Oblique slice by aTheta in the axial\n");
    mexPrintf("axis and by cTheta in the coronal axis about [sagX/2,sagY/2,curSag]\n");
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs < 7 || nlhs == 0) {
        PrintUsage();
        return;
    }
    const double a1 = mexargs::RequireElement(prhs[0], 0, kBadEnds);
    const double a2 = mexargs::RequireElement(prhs[0], 1, kBadEnds);
    const double b1 = mexargs::RequireElement(prhs[1], 0, kBadEnds);
    const double b2 = mexargs::RequireElement(prhs[1], 1, kBadEnds);
    const double aTheta = mexargs::RequireElement(prhs[2], 0, kBadAngle);
    const double cTheta = mexargs::RequireElement(prhs[3], 0, kBadAngle);
    // numSlices is truncated toward zero, so anything above -11 keeps the slice count
    // ns + 10 at zero or more.
    const double numSlices = mexargs::RequireElement(prhs[4], 0, kBadNumSlices);
    if (!(numSlices > -2 * kMargin - 1)) mexErrMsgTxt(kBadNumSlices);
    if (!(numSlices < 9e18)) mexErrMsgTxt(kTooLarge);
    const std::int64_t ns = static_cast<std::int64_t>(numSlices);
    const double sagX = mexargs::RequireElement(prhs[5], 0, kBadSagSize);
    const double sagY = mexargs::RequireElement(prhs[5], 1, kBadSagSize);
    const double curSag = mexargs::RequireElement(prhs[6], 0, kBadCurSag);

    const double len = std::sqrt((b1 - a1) * (b1 - a1) + (b2 - a2) * (b2 - a2));
    if (!std::isfinite(len)) mexErrMsgTxt(kBadLength);
    // A line of zero length has no direction: its steps, and so its coordinates, are NaN.
    const double stepX = (b1 - a1) / len, stepY = (b2 - a2) / len;
    if (!(len < 9e18)) mexErrMsgTxt(kTooLarge);
    const std::int64_t points = static_cast<std::int64_t>(len) + 1;
    const std::int64_t slices = ns + 2 * kMargin;
    if (!mexargs::ProductAtMost({3, points, slices}, mexargs::kMaxElements))
        mexErrMsgTxt(kTooLarge);

    const std::int64_t n = points * slices;
    mxArray* out = mxCreateDoubleMatrix(static_cast<mwSize>(3 * n), 1, mxREAL);
    double* X = mxGetPr(out);
    double* Y = X + n;
    double* Z = Y + n;
    const double cx = sagX / 2, cy = sagY / 2;
    const mexargs::SlantTurn turn(aTheta, cTheta);
    for (std::int64_t s = -kMargin; s < ns + kMargin; ++s) {
        const double d = double(s) - curSag;
        for (std::int64_t k = 1; k <= points; ++k) {
            // The first point is one unit step past obA.
            const double u = a1 + double(k) * stepX - cx;
            const double w = a2 + double(k) * stepY - cy;
            const std::int64_t at = (s + kMargin) * points + (k - 1);
            X[at] = cx + turn.DX(u, w, d);
            Y[at] = cy + turn.DY(u, w, d);
            Z[at] = curSag + turn.DZ(u, w, d);
        }
    }
    plhs[0] = out;
}
