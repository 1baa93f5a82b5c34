// inp = gridResample(vol, NxI, NyI, NzI, scaleFac, rot, trans, badval): resamples a volume onto
// a rotated, translated and rescaled grid, averaging a box of sub-samples per output voxel.
#include <cmath>

#include "mex_args.h"
#include "trilinear.h"

namespace {

constexpr const char* kNeedsSeven = "gridResample needs at least seven arguments.";
constexpr const char* kNot3D = "vol must be a 3-D array.";
// Checks of our own: every input is read only where it exists.
constexpr const char* kBadVolume = "vol must be a real double array.";
constexpr const char* kBadSize = "NxI, NyI and NzI must be numbers.";
constexpr const char* kBadScale = "scaleFac must be a real 2x3 double array.";
constexpr const char* kBadRates = "scaleFac must hold positive finite sampling rates.";
constexpr const char* kTooManySubsamples = "scaleFac asks for more than 2^20 sub-samples a voxel.";
constexpr const char* kBadRotation = "rot must be a real 3x3 double array.";
constexpr const char* kBadTranslation = "trans must be a real double array of 3 elements.";
constexpr const char* kTooLarge = "NxI*NyI*NzI is too large.";
constexpr const char* kAxisTooLarge = "NxI, NyI and NzI must be at most 2^40.";

constexpr double kMaxSubsamples = 1 << 20;

void PrintUsage() {
    mexPrintf("inp = gridResample(vol, NxI, NyI, NzI, scaleFac, rot, trans, <badval>)\n");
    mexPrintf("\n  vol: volume anatomy data (3D array)\n");
    mexPrintf("  NxI, NyI, NzI: size of the gridResample\n");
    mexPrintf("  scaleFac: sampling rates (first row: gridResample; second: volume)\n");
    mexPrintf("  rot:  3x3 rotation matrix\n");
    mexPrintf("  trans:  1x3 translation matrix\n");
    mexPrintf("  badval (opt.): returned for points outside volume (default=0)\n");
}

// An output size; a negative count makes an empty axis. A size beyond the element limit (Inf
// too) is flagged, to be refused even when another axis is empty and the grid has no element.
std::int64_t OutputSize(const mxArray* a, bool* tooLarge) {
    const double v = mexargs::RequireElement(a, 0, kBadSize);
    if (v >= static_cast<double>(mexargs::kMaxElements) + 1) *tooLarge = true;
    const std::int64_t n = mexargs::Truncate(v);
    return n < 0 ? 0 : n;
}

struct Volume {
    const double* data;
    std::size_t rows, columns, slices;  // Y, X, Z
};

// Trilinear value at (x along columns, y along rows, z along slices), or false outside the
// [1, size) range on any axis.
bool SampleVolume(const Volume& v, double x, double y, double z, double* value) {
    std::size_t tx = 0, ty = 0, tz = 0;
    if (!mexargs::InsideFromOne(x, v.columns, &tx) || !mexargs::InsideFromOne(y, v.rows, &ty) ||
        !mexargs::InsideFromOne(z, v.slices, &tz))
        return false;
    const std::size_t plane = v.rows * v.columns;
    const mexargs::Cell cell{(ty - 1) + (tx - 1) * v.rows + (tz - 1) * plane, {1, v.rows, plane}};
    *value = mexargs::ProductTrilinear(v.data, cell, y - static_cast<double>(ty),
                                       x - static_cast<double>(tx), z - static_cast<double>(tz));
    return true;
}

}  // namespace

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    if (nrhs == 0) {
        PrintUsage();
        return;
    }
    if (nrhs < 7) mexErrMsgTxt(kNeedsSeven);
    const mxArray* vol = prhs[0];
    if (!mexargs::IsRealDouble(vol)) mexErrMsgTxt(kBadVolume);
    if (!mexargs::HasDims(vol, 3)) mexErrMsgTxt(kNot3D);
    bool axisTooLarge = false;
    const std::int64_t nx = OutputSize(prhs[1], &axisTooLarge);
    const std::int64_t ny = OutputSize(prhs[2], &axisTooLarge);
    const std::int64_t nz = OutputSize(prhs[3], &axisTooLarge);
    const mxArray* scaleFac = prhs[4];
    if (!mexargs::IsRealDouble(scaleFac) || !mexargs::HasDims(scaleFac, 2) ||
        mxGetM(scaleFac) != 2 || mxGetN(scaleFac) != 3)
        mexErrMsgTxt(kBadScale);
    const mxArray* rot = prhs[5];
    if (!mexargs::IsRealDouble(rot) || !mexargs::HasDims(rot, 2) || mxGetM(rot) != 3 ||
        mxGetN(rot) != 3)
        mexErrMsgTxt(kBadRotation);
    const mxArray* trans = prhs[6];
    if (!mexargs::IsRealDouble(trans) || mexargs::Count(trans) != 3) mexErrMsgTxt(kBadTranslation);
    double badval = 0;
    if (nrhs == 8) mexargs::ElementAsDouble(prhs[7], 0, &badval);

    // Column-major 2x3: rates of the output grid in row 1, of the volume in row 2, per axis
    // x (columns), y (rows), z (slices).
    const double* s = mxGetPr(scaleFac);
    const double rateI[3] = {s[0], s[2], s[4]};
    const double rateV[3] = {s[1], s[3], s[5]};
    // A rate of zero has no sub-sample count (and a zero volume rate puts every point at 0).
    for (int a = 0; a < 3; ++a)
        if (!(rateI[a] > 0 && rateV[a] > 0 && std::isfinite(rateI[a]) && std::isfinite(rateV[a])))
            mexErrMsgTxt(kBadRates);
    const double m = std::fmax(0.0, std::fmax(rateV[0], std::fmax(rateV[1], rateV[2])));
    const double dxD = std::ceil(m / rateI[0]), dyD = std::ceil(m / rateI[1]),
                 dzD = std::ceil(m / rateI[2]);
    if (!(dxD * dyD * dzD <= kMaxSubsamples)) mexErrMsgTxt(kTooManySubsamples);
    const int dx = static_cast<int>(dxD), dy = static_cast<int>(dyD), dz = static_cast<int>(dzD);
    if (!mexargs::ProductAtMost({nx, ny, nz}, mexargs::kMaxElements)) mexErrMsgTxt(kTooLarge);
    if (axisTooLarge) mexErrMsgTxt(kAxisTooLarge);

    const double* r = mxGetPr(rot);  // R(row, col) at r[row + 3 col]
    const double* t = mxGetPr(trans);
    const Volume volume{mxGetPr(vol), mexargs::Dim(vol, 0), mexargs::Dim(vol, 1),
                        mexargs::Dim(vol, 2)};

    const mwSize dims[3] = {static_cast<mwSize>(ny), static_cast<mwSize>(nx),
                            static_cast<mwSize>(nz)};
    mxArray* out = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
    plhs[0] = out;
    // An empty grid may still have an axis of 2^40: the loops would spin over it doing nothing.
    if (nx == 0 || ny == 0 || nz == 0) return;
    double* o = mxGetPr(out);
    const double subsamples = static_cast<double>(dx) * dy * dz;
    for (std::int64_t i = 1; i <= nz; ++i) {
        for (std::int64_t j = 1; j <= nx; ++j) {
            for (std::int64_t k = 1; k <= ny; ++k) {
                // A voxel may take 2^20 sub-samples: Ctrl+C is looked for at every one.
                mexargs::StopIfInterrupted();
                double sum = 0;
                bool outside = false;
                for (int ia = 0; ia < dz && !outside; ++ia) {
                    const double z = i - (1 - 1.0 / dz) / 2 + double(ia) / dz;
                    for (int ib = 0; ib < dx && !outside; ++ib) {
                        const double x = j - (1 - 1.0 / dx) / 2 + double(ib) / dx;
                        for (int ic = 0; ic < dy && !outside; ++ic) {
                            const double y = k - (1 - 1.0 / dy) / 2 + double(ic) / dy;
                            double p[3];
                            for (int a = 0; a < 3; ++a)
                                p[a] = rateV[a] * (r[a] * x / rateI[0] + r[a + 3] * y / rateI[1] +
                                                   r[a + 6] * z / rateI[2] + t[a]);
                            double value = 0;
                            // One sub-sample outside makes the voxel badval: the rest need
                            // not be computed.
                            if (SampleVolume(volume, p[0], p[1], p[2], &value))
                                sum += value;
                            else
                                outside = true;
                        }
                    }
                }
                *o++ = outside ? badval : sum / subsamples;
            }
        }
    }
}
