// The joint intensity histogram shared by jointTally and jointTallyGrid: VG is walked in cells
// of `skips` voxels, VF is sampled through the 4x4 voxel-to-voxel matrix M, W weighs every
// sample, and VF's intensity is spread over two neighbouring rows. The two modules differ only
// in where a sample sits inside its cell (the Offsets policy).
#pragma once

#include <cmath>
#include <cstdint>

#include "mex_args.h"

namespace jointtally {

constexpr const char* kIncorrectUsage = "Incorrect usage.";
constexpr const char* kWrongData1 = "Wrong sort of data (1).";
constexpr const char* kWrongData2 = "Wrong sort of data (2).";
constexpr const char* kWrongData4 = "Wrong sort of data (4).";
// VF and W report the first argument's message too, as callers have always seen it.
constexpr const char* kWrongDims = "Wrong number of dims (1).";
constexpr const char* kWrongMatrix = "Wrong sort of matrix.";
constexpr const char* kMatrixShape = "Matrix must be 4x4.";
constexpr const char* kInvalidSkips = "Invalid skips.";
// Refusals of our own: a skip of zero never ends the walk, and W is read at VG's positions.
constexpr const char* kSkipsNotPositive = "Skips must be positive.";
constexpr const char* kSkipsTooSmall = "Skips are too small: the walk would exceed 2^40 samples.";
constexpr const char* kWeightsTooSmall = "W must not be smaller than VG along any dimension.";

constexpr int kBins = 256;
constexpr double kMaxSamples = 1099511627776.0;  // 2^40

// Offsets inside a cell, as fractions of the skips, taken cyclically from this table; every
// call starts at entry 1 so that equal inputs give equal histograms.
inline constexpr float kJitter[97] = {
    0.656619f,  0.891183f, 0.488144f,   0.992646f, 0.373326f, 0.531378f,  0.181316f, 0.501944f,
    0.422195f,  0.660427f, 0.673653f,   0.95733f,  0.191866f, 0.111216f,  0.565054f, 0.969166f,
    0.0237439f, 0.870216f, 0.0268766f,  0.519529f, 0.192291f, 0.715689f,  0.250673f, 0.933865f,
    0.137189f,  0.521622f, 0.895202f,   0.942387f, 0.335083f, 0.437364f,  0.471156f, 0.14931f,
    0.135864f,  0.532498f, 0.725789f,   0.398703f, 0.358419f, 0.285279f,  0.868635f, 0.626413f,
    0.241172f,  0.978082f, 0.640501f,   0.229849f, 0.681335f, 0.665823f,  0.134718f, 0.0224933f,
    0.262199f,  0.116515f, 0.0693182f,  0.85293f,  0.180331f, 0.0324186f, 0.733926f, 0.536517f,
    0.27603f,   0.368458f, 0.0128863f,  0.889206f, 0.866021f, 0.254247f,  0.569481f, 0.159265f,
    0.594364f,  0.3311f,   0.658613f,   0.863634f, 0.567623f, 0.980481f,  0.791832f, 0.152594f,
    0.833027f,  0.191863f, 0.638987f,   0.669f,    0.772088f, 0.379818f,  0.441585f, 0.48306f,
    0.608106f,  0.175996f, 0.00202556f, 0.790224f, 0.513609f, 0.213229f,  0.10345f,  0.157337f,
    0.407515f,  0.407757f, 0.0526927f,  0.941815f, 0.149972f, 0.384374f,  0.311059f, 0.168534f,
    0.896648f};

// Samples at pseudo-random places inside each cell.
class Jittered {
  public:
    void Next(float r[3]) {
        for (int a = 0; a < 3; ++a) {
            r[a] = kJitter[next_];
            next_ = next_ + 1 == 97 ? 0 : next_ + 1;
        }
    }

  private:
    int next_ = 1;
};

// Samples on the grid points themselves.
struct OnGrid {
    void Next(float r[3]) const { r[0] = r[1] = r[2] = 0.0f; }
};

struct Volume {
    const std::uint8_t* data;
    std::size_t d[3];
};

inline Volume VolumeOf(const mxArray* a) {
    return {mexargs::DataOf<std::uint8_t>(a),
            {mexargs::Dim(a, 0), mexargs::Dim(a, 1), mexargs::Dim(a, 2)}};
}

// Trilinear value at the 1-based position p, in single precision. False when a corner would
// lie outside the volume (the callers' ranges exclude that; this holds against rounding).
inline bool Sample(const Volume& v, const float p[3], float* value) {
    std::size_t corner[3];
    float f[3];
    for (int a = 0; a < 3; ++a) {
        // floor(p) lies in [1, d - 1] exactly when 1 <= p < d; p is then positive, so the
        // truncating conversion is its floor (and much cheaper than calling floor).
        if (!(p[a] >= 1.0f && static_cast<double>(p[a]) < static_cast<double>(v.d[a])))
            return false;
        corner[a] = static_cast<std::size_t>(p[a]);
        f[a] = p[a] - static_cast<float>(corner[a]);
    }
    const std::size_t s1 = v.d[0], s2 = v.d[0] * v.d[1];
    const std::uint8_t* e = v.data + (corner[0] - 1) + (corner[1] - 1) * s1 + (corner[2] - 1) * s2;
    const float gp = 1.0f - f[0], gq = 1.0f - f[1], gr = 1.0f - f[2];
    *value = gr * (gq * (gp * e[0] + f[0] * e[1]) + f[1] * (gp * e[s1] + f[0] * e[s1 + 1])) +
             f[2] * (gq * (gp * e[s2] + f[0] * e[s2 + 1]) +
                     f[1] * (gp * e[s2 + s1] + f[0] * e[s2 + s1 + 1]));
    return true;
}

inline bool IsByteVolume(const mxArray* a) {
    return mxIsNumeric(a) && mxIsUint8(a) && !mxIsComplex(a);
}

// Number of walk positions 1, 1 + s, 1 + 2s, ... below d - s.
inline double WalkLength(double d, double s) {
    const double span = d - s - 1;
    return span > 0 ? std::ceil(span / s) : 0;
}

template <class Offsets>
void Run(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[], Offsets offsets) {
    if ((nrhs != 4 && nrhs != 5) || nlhs > 1) mexErrMsgTxt(kIncorrectUsage);
    const mxArray *vg = prhs[0], *vf = prhs[1], *m = prhs[2], *w = prhs[3];
    if (!IsByteVolume(vg)) mexErrMsgTxt(kWrongData1);
    if (!mexargs::HasDims(vg, 3)) mexErrMsgTxt(kWrongDims);
    if (!IsByteVolume(vf)) mexErrMsgTxt(kWrongData2);
    if (!mexargs::HasDims(vf, 3)) mexErrMsgTxt(kWrongDims);
    if (!mxIsNumeric(m) || !mexargs::IsRealDouble(m)) mexErrMsgTxt(kWrongMatrix);
    if (!mexargs::HasDims(m, 2) || mxGetM(m) != 4 || mxGetN(m) != 4) mexErrMsgTxt(kMatrixShape);
    if (!IsByteVolume(w)) mexErrMsgTxt(kWrongData4);
    if (!mexargs::HasDims(w, 3)) mexErrMsgTxt(kWrongDims);
    const Volume g = VolumeOf(vg), f = VolumeOf(vf), weights = VolumeOf(w);
    for (int a = 0; a < 3; ++a)
        if (weights.d[a] < g.d[a]) mexErrMsgTxt(kWeightsTooSmall);
    double s[3] = {1, 1, 1};
    if (nrhs == 5) {
        const mxArray* skips = prhs[4];
        if (!mxIsNumeric(skips) || !mexargs::IsRealDouble(skips) || mexargs::Count(skips) != 3)
            mexErrMsgTxt(kInvalidSkips);
        for (int a = 0; a < 3; ++a) s[a] = mxGetPr(skips)[a];
    }
    for (int a = 0; a < 3; ++a)
        if (!(s[a] > 0)) mexErrMsgTxt(kSkipsNotPositive);
    const double length[3] = {WalkLength(double(g.d[0]), s[0]), WalkLength(double(g.d[1]), s[1]),
                              WalkLength(double(g.d[2]), s[2])};
    if (!(length[0] * length[1] * length[2] <= kMaxSamples)) mexErrMsgTxt(kSkipsTooSmall);

    mxArray* out = mxCreateDoubleMatrix(kBins, kBins, mxREAL);
    double* H = mxGetPr(out);
    const double* M = mxGetPr(m);  // M(row, col) at M[row + 4 col]
    const float step[3] = {float(s[0]), float(s[1]), float(s[2])};
    const double dg[3] = {double(g.d[0]), double(g.d[1]), double(g.d[2])};
    const double df[3] = {double(f.d[0]), double(f.d[1]), double(f.d[2])};
    // Positions are counted, not summed, so a fractional skip does not drift.
    for (std::int64_t iz = 0;; ++iz) {
        const double z = 1 + double(iz) * s[2];
        if (!(z < dg[2] - s[2])) break;
        for (std::int64_t iy = 0;; ++iy) {
            const double y = 1 + double(iy) * s[1];
            if (!(y < dg[1] - s[1])) break;
            for (std::int64_t ix = 0;; ++ix) {
                const double x = 1 + double(ix) * s[0];
                if (!(x < dg[0] - s[0])) break;
                float r[3];
                offsets.Next(r);
                const float pg[3] = {float(x) + r[0] * step[0], float(y) + r[1] * step[1],
                                     float(z) + r[2] * step[2]};
                float pf[3];
                for (int a = 0; a < 3; ++a)
                    pf[a] = float(M[a] * pg[0] + M[a + 4] * pg[1] + M[a + 8] * pg[2] + M[a + 12]);
                if (!(pf[0] >= 1 && pf[0] < df[0] && pf[1] >= 1 && pf[1] < df[1] && pf[2] >= 1 &&
                      pf[2] < df[2]))
                    continue;
                float fv = 0, gv = 0, wv = 0;
                if (!Sample(f, pf, &fv) || !Sample(g, pg, &gv) || !Sample(weights, pg, &wv))
                    continue;
                // Interpolated bytes lie in [0, 255] (the clamps hold against rounding), so
                // truncation is the floor here too.
                const int a = fv < 0 ? 0 : fv >= 255 ? 255 : static_cast<int>(fv);
                const float t = fv - static_cast<float>(a);
                const float gr = gv + 0.5f;
                const int b = gr < 0 ? 0 : gr >= 255 ? 255 : static_cast<int>(gr);
                const float share = wv / 255.0f;
                H[a + kBins * b] += share * (1.0f - t);
                if (a <= 254) H[a + 1 + kBins * b] += share * t;
            }
        }
    }
    plhs[0] = out;
}

}  // namespace jointtally
