// out = stackSample(volume, sagSize, numSlices, samp, badval): trilinear samples of a volume
// stored as a stack of sagittal slices, at N points given as (column, row, slice).
#include "mex_args.h"
#include "trilinear.h"

namespace {

constexpr const char* kNeedsFour = "stackSample needs at least four arguments.";
constexpr const char* kNullVolume = "stackSample: null ptr for input matrix.";
// Checks of our own: the stack is read only where it exists.
constexpr const char* kBadVolume = "volume must be a real double array.";
constexpr const char* kBadSagSize = "sagSize must hold the rows and columns of a slice.";
constexpr const char* kBadNumSlices = "numSlices must be a number.";
constexpr const char* kBadSamp = "samp must be a real Nx3 double array.";
constexpr const char* kShortVolume = "volume has fewer than prod(sagSize)*numSlices elements.";

void PrintUsage() {
    mexPrintf("stackSample(volume,sagSize,numSlices,samp,badval)\n");
    mexPrintf("\n  volume: volume anatomy data with size 1xprod(sagSize)*numSlices\n");
    mexPrintf("  sagSize: size of sagittal anatomy slices\n");
    mexPrintf("  numSlices: number of sagittal anatomy slices\n");
    mexPrintf("  samp:  data points to interpolate with size prod(sagSize)x3\n");
    mexPrintf("  badval (optional): returned for points outside anatomy cube.  0.0 is default\n");
}

struct Stack {
    const double* data;
    std::size_t rows, columns, slices;
};

// Each coordinate must pass InsideFromOne, which also gives its whole-number base (tc, tr, ts);
// the fractions passed on are the coordinate minus that base. On false, *value is left as it was.
bool SampleStack(const Stack& s, double column, double row, double slice, double* value) {
    std::size_t tc = 0, tr = 0, ts = 0;
    if (!mexargs::InsideFromOne(column, s.columns, &tc) ||
        !mexargs::InsideFromOne(row, s.rows, &tr) || !mexargs::InsideFromOne(slice, s.slices, &ts))
        return false;
    const std::size_t plane = s.rows * s.columns;
    // The stack is column-major: rows vary fastest, then columns, then slices, so the strides are
    // 1, rows and plane. For example, with tr = 2, tc = 3, ts = 2 in a 4 x 3 slice, the offset is
    // 1 + 2*4 + 1*12 = 21.
    const mexargs::Cell cell{(tr - 1) + (tc - 1) * s.rows + (ts - 1) * plane, {1, s.rows, plane}};
    *value = mexargs::ProductTrilinear(s.data, cell, row - static_cast<double>(tr),
                                       column - static_cast<double>(tc),
                                       slice - static_cast<double>(ts));
    return true;
}

// A size read from a double; negative sizes hold no point (nothing is inside them).
std::size_t SizeOf(double v) {
    const std::int64_t n = mexargs::Truncate(v);
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

}  // namespace

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs == 0) {
        PrintUsage();
        return;
    }
    if (nrhs < 4) mexErrMsgTxt(kNeedsFour);
    const mxArray* volume = prhs[0];
    // An empty volume is refused even when samp is empty and nothing would be sampled.
    if (mexargs::Count(volume) == 0 || mxGetData(volume) == nullptr) mexErrMsgTxt(kNullVolume);
    if (!mexargs::IsRealDouble(volume)) mexErrMsgTxt(kBadVolume);
    const std::size_t rows = SizeOf(mexargs::RequireElement(prhs[1], 0, kBadSagSize));
    const std::size_t columns = SizeOf(mexargs::RequireElement(prhs[1], 1, kBadSagSize));
    const std::size_t slices = SizeOf(mexargs::RequireElement(prhs[2], 0, kBadNumSlices));
    const mxArray* samp = prhs[3];
    // samp must be 2-D with three columns, but an empty samp of any width passes and gives a 1 x 0
    // result.
    if (!mexargs::IsRealDouble(samp) || !mexargs::HasDims(samp, 2) ||
        (mxGetN(samp) != 3 && !mxIsEmpty(samp)))
        mexErrMsgTxt(kBadSamp);
    // Points are inside only along axes of two or more planes; only then is the stack read.
    const bool readable = rows >= 2 && columns >= 2 && slices >= 2;
    // The volume's length is checked only when it can be read; a stack with an axis under 2 never
    // reads it.
    if (readable &&
        !mexargs::ProductAtMost({std::int64_t(rows), std::int64_t(columns), std::int64_t(slices)},
                                mexargs::Count(volume)))
        mexErrMsgTxt(kShortVolume);

    double badval = 0.0;
    // badval is read only when there are exactly five inputs; otherwise it stays 0.
    if (nrhs == 5) mexargs::ElementAsDouble(prhs[4], 0, &badval);
    // samp's three columns, stored one after another, hold the column, row and slice of each
    // point, read below as p[i], p[n + i] and p[2n + i].
    const std::size_t n = mxIsEmpty(samp) ? 0 : static_cast<std::size_t>(mxGetM(samp));
    const double* p = mxGetPr(samp);
    const Stack stack{mxGetPr(volume), rows, columns, slices};
    mxArray* out = mxCreateDoubleMatrix(1, static_cast<mwSize>(n), mxREAL);
    double* o = mxGetPr(out);
    for (std::size_t i = 0; i < n; ++i) {
        // A point outside the stack, or any point when the stack is not readable, keeps badval
        // because SampleStack did not write to value.
        double value = badval;
        if (readable) SampleStack(stack, p[i], p[n + i], p[2 * n + i], &value);
        o[i] = value;
    }
    plhs[0] = out;
}
