// res = strideFilterVol(IMAGE, FILTER, STEP): valid 3-D correlation of IMAGE with FILTER (not
// flipped), keeping every STEP-th position along each axis; a 4-D IMAGE is filtered frame by
// frame with the matching frame of FILTER.
#include <cstdint>

#include "mex_args.h"

namespace {

struct Size4 {
    std::int64_t x, y, z, t;
};

Size4 SizeOf(const mxArray* a) {
    return {static_cast<std::int64_t>(mexargs::Dim(a, 0)),
            static_cast<std::int64_t>(mexargs::Dim(a, 1)),
            static_cast<std::int64_t>(mexargs::Dim(a, 2)),
            static_cast<std::int64_t>(mexargs::Dim(a, 3))};
}

// Frames of a filter: everything beyond its first three dimensions.
std::int64_t FramesOf(const mxArray* a) {
    std::int64_t frames = 1;
    for (mwSize d = 3; d < mxGetNumberOfDimensions(a); ++d)
        frames *= static_cast<std::int64_t>(mxGetDimensions(a)[d]);
    return frames;
}

// Truncated step; a value too large for an integer steps past the whole image in one go.
std::int64_t StepOf(double v) {
    if (!(v >= 1)) return 0;
    return v >= 1e15 ? std::int64_t{1000000000000000} : static_cast<std::int64_t>(v);
}

// One row of filter taps applied along x: row[m] += sum over i of w[i] * src[m * sx + i]. With
// the tap count fixed at compile time and a unit step the compiler keeps the taps in registers
// and vectorises over m, reading and writing the output row once per filter row.
template <int kTaps>
void TapRowUnitStep(double* __restrict row, const double* __restrict src, const double* w,
                    std::int64_t n) {
    double taps[kTaps];
    for (int i = 0; i < kTaps; ++i) taps[i] = w[i];
    for (std::int64_t m = 0; m < n; ++m) {
        double sum = row[m];
        for (int i = 0; i < kTaps; ++i) sum += taps[i] * src[m + i];
        row[m] = sum;
    }
}

void TapRow(double* __restrict row, const double* __restrict src, const double* w,
            std::int64_t taps, std::int64_t step, std::int64_t n) {
    if (step == 1) {
        switch (taps) {
            case 1:
                return TapRowUnitStep<1>(row, src, w, n);
            case 2:
                return TapRowUnitStep<2>(row, src, w, n);
            case 3:
                return TapRowUnitStep<3>(row, src, w, n);
            case 4:
                return TapRowUnitStep<4>(row, src, w, n);
            case 5:
                return TapRowUnitStep<5>(row, src, w, n);
            case 6:
                return TapRowUnitStep<6>(row, src, w, n);
            case 7:
                return TapRowUnitStep<7>(row, src, w, n);
            case 8:
                return TapRowUnitStep<8>(row, src, w, n);
            default:
                break;
        }
    }
    for (std::int64_t m = 0; m < n; ++m) {
        const double* s = src + m * step;
        double sum = row[m];
        for (std::int64_t i = 0; i < taps; ++i) sum += w[i] * s[i];
        row[m] = sum;
    }
}

// Every output row gathers its sums filter row by filter row, so it stays in the cache while
// the fy * fz source rows pass by.
void Filter(const double* image, Size4 is, const double* filter, Size4 fs,
            const std::int64_t step[3], double* out, Size4 os) {
    for (std::int64_t t = 0; t < os.t; ++t) {
        const double* img = image + t * is.x * is.y * is.z;
        const double* flt = filter + t * fs.x * fs.y * fs.z;
        double* res = out + t * os.x * os.y * os.z;
        for (std::int64_t k = 0; k < os.z; ++k) {
            for (std::int64_t l = 0; l < os.y; ++l) {
                double* row = res + (k * os.y + l) * os.x;
                for (std::int64_t v = 0; v < fs.z; ++v) {
                    for (std::int64_t a = 0; a < fs.y; ++a) {
                        const double* src =
                            img + ((k * step[2] + v) * is.y + l * step[1] + a) * is.x;
                        TapRow(row, src, flt + (v * fs.y + a) * fs.x, fs.x, step[0], os.x);
                    }
                }
            }
        }
    }
}

}  // namespace

void mexFunction(int /*nlhs*/, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs < 2) mexErrMsgTxt("requres at least 2 args.");
    const mxArray* image = prhs[0];
    if (!mxIsNumeric(image) || !mexargs::IsRealDouble(image))
        mexErrMsgTxt("IMAGE arg must be a non-sparse double float matrix.");
    const mwSize image_dims = mxGetNumberOfDimensions(image);
    if (image_dims < 2 || image_dims > 4) mexErrMsgTxt("\n The IMAGE must have 2-4 dimensions! \n");
    const mxArray* filter = prhs[1];
    if (!mxIsNumeric(filter) || !mexargs::IsRealDouble(filter))
        mexErrMsgTxt("FILTER arg must be non-sparse double float matrix.");

    const Size4 is = SizeOf(image);
    const Size4 fs = SizeOf(filter);
    if (fs.x > is.x || fs.y > is.y || fs.z > is.z) {
        mexPrintf("Filter: [%d %d %d %d], Image: [%d %d %d %d]\n", static_cast<int>(fs.x),
                  static_cast<int>(fs.y), static_cast<int>(fs.z), static_cast<int>(is.t),
                  static_cast<int>(is.x), static_cast<int>(is.y), static_cast<int>(is.z),
                  static_cast<int>(is.t));
        mexErrMsgTxt("FILTER dimensions larger than IMAGE dimensions.");
    }
    // Frame t of the image is filtered with frame t of the filter, which must therefore exist.
    if (FramesOf(filter) < is.t) mexErrMsgTxt("FILTER must have a frame for every IMAGE frame.");

    std::int64_t step[3] = {1, 1, 1};
    if (nrhs > 2) {
        const mxArray* steps = prhs[2];
        if (!mxIsDouble(steps) || mxIsSparse(steps))
            mexErrMsgTxt("STEP arg must be a double float matrix.");
        if (mexargs::Count(steps) != 3) mexErrMsgTxt("STEP vector must contain three elements.");
        const double* s = mxGetPr(steps);
        for (int d = 0; d < 3; ++d) step[d] = StepOf(s[d]);
        if (step[0] < 1 || step[1] < 1 || step[2] < 1)
            mexErrMsgTxt("STEP values must be greater than zero.");
    }

    const Size4 os = {(is.x - fs.x) / step[0] + 1, (is.y - fs.y) / step[1] + 1,
                      (is.z - fs.z) / step[2] + 1, is.t};
    if (!mexargs::ProductAtMost({os.x, os.y, os.z, os.t}, mexargs::kMaxElements))
        mexErrMsgTxt("Cannot allocate result matrix");
    const mwSize dims[4] = {static_cast<mwSize>(os.x), static_cast<mwSize>(os.y),
                            static_cast<mwSize>(os.z), static_cast<mwSize>(os.t)};
    mxArray* result = mxCreateNumericArray(4, dims, mxDOUBLE_CLASS, mxREAL);
    if (result == nullptr) mexErrMsgTxt("Cannot allocate result matrix");
    // An empty filter sums nothing: the result stays zero.
    if (mexargs::Count(result) > 0 && mexargs::Count(filter) > 0)
        Filter(mxGetPr(image), is, mxGetPr(filter), fs, step, mxGetPr(result), os);
    plhs[0] = result;
}
