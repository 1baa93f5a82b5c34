// [h, x] = valueTally(A, Nbins): histogram of all elements of A in Nbins equal bins between
// their minimum and maximum, with the bin centres.
#include <cmath>

#include "mex_args.h"

namespace {

constexpr double kDefaultBins = 256;

void PrintUsage() {
    mexPrintf("[h, x] = valueTally(A, <Nbins>);\n");
    mexPrintf("    Computes the histogram of a N-dimensional array (A), \n");
    mexPrintf("    using Nbins intervals (default = 256). \n");
}

struct Range {
    double minimum = 0;
    double maximum = 0;
    std::size_t counted = 0;  // elements that are not NaN
};

// One pass: a larger element raises the maximum, otherwise a smaller one lowers the minimum.
// NaN elements take no bin; they are left out of the range and of the counts.
Range RangeOf(const double* a, std::size_t n) {
    Range r;
    for (std::size_t i = 0; i < n; ++i) {
        const double e = a[i];
        if (std::isnan(e)) continue;
        if (r.counted++ == 0) {
            r.minimum = r.maximum = e;
        } else if (e > r.maximum) {
            r.maximum = e;
        } else if (e < r.minimum) {
            r.minimum = e;
        }
    }
    return r;
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs == 0) {
        PrintUsage();
        return;
    }
    const mxArray* values = prhs[0];
    if (!mexargs::IsRealDouble(values)) mexErrMsgTxt("A must be a real double array.");
    double bins_value = kDefaultBins;
    if (nrhs == 2) bins_value = mexargs::RequireElement(prhs[1], 0, "Nbins must be a number.");
    const std::int64_t bins = mexargs::Truncate(bins_value);
    if (bins < 1) mexErrMsgTxt("Nbins must be at least 1.");
    if (static_cast<std::size_t>(bins) >= mexargs::kMaxElements)
        mexErrMsgTxt("Nbins is too large.");

    const std::size_t n = mexargs::Count(values);
    const double* a = mexargs::DataOf<double>(values);
    const Range range = n > 0 ? RangeOf(a, n) : Range{};
    // With no spread there is no bin width; with an infinite end every position is NaN.
    if (range.counted < 2) mexErrMsgTxt("A needs at least two elements that are not NaN.");
    if (!std::isfinite(range.minimum) || !std::isfinite(range.maximum))
        mexErrMsgTxt("A must not have infinite elements.");
    if (range.minimum == range.maximum) mexErrMsgTxt("A has no range: all its elements are equal.");

    // A span beyond the largest double, or so small that the bins are narrower than the
    // smallest double, leaves bin positions or centres that are not numbers.
    const double scale = static_cast<double>(bins) / (range.maximum - range.minimum);
    if (!std::isfinite(scale) || !std::isfinite(1.0 / scale) || !(scale > 0))
        mexErrMsgTxt("A's range cannot be split into Nbins bins.");
    mxArray* h_array = mxCreateDoubleMatrix(1, static_cast<mwSize>(bins) + 1, mxREAL);
    double* h = mxGetPr(h_array);
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(a[i])) continue;
        // The maximum lands in the extra element; the clamp only guards against rounding.
        std::int64_t bin = static_cast<std::int64_t>((a[i] - range.minimum) * scale);
        if (bin < 0) bin = 0;
        if (bin > bins) bin = bins;
        h[bin] += 1;
    }
    h[bins - 1] += h[bins];
    const mwSize dims[2] = {1, static_cast<mwSize>(bins)};
    mxSetDimensions(h_array, dims, 2);
    plhs[0] = h_array;

    if (nlhs == 2) {
        mxArray* x_array = mxCreateDoubleMatrix(1, static_cast<mwSize>(bins), mxREAL);
        double* x = mxGetPr(x_array);
        const double width = 1.0 / scale;
        for (std::int64_t j = 0; j < bins; ++j)
            x[j] = range.minimum + width / 2 + static_cast<double>(j) * width;
        plhs[1] = x_array;
    }
}
