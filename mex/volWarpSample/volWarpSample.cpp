// out = volWarpSample(volume, samp, xformParams, badval): trilinear samples of a uint8 or single
// volume at points, optionally moved by a rigid motion and an eddy-current warp. The last
// volume and point list are kept, so a caller may pass [] for either to sample again without
// copying them.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "mex_args.h"
#include "trilinear.h"

namespace {

constexpr const char* kNeedsTwo = "volWarpSample needs at least two arguments.";
constexpr const char* kBadVolume = "Arg 1 must be a uint8 or single XxYxZ array or empty.";
constexpr const char* kBadPoints =
    "Arg 2 must be a *real* *3xN*  *double* array of sample points or empty.";
constexpr const char* kBadTransform =
    "Arg 3 must be a *real* *1x15*  *double* array of Rohde tranform params.";
constexpr const char* kNoStoredVolume =
    "Arg 1 is empty, but I have no stored data- please reinitialize.";
constexpr const char* kNullVolume = "volWarpSample: null ptr for input matrix 1.";
constexpr const char* kNoStoredPoints =
    "Arg 2  is empty, but I have no stored coordinates- please reinitialize.";
constexpr const char* kNullPoints = "volWarpSample: null ptr for input matrix 2.";
constexpr const char* kOutOfMemory = "Internal out of memory!";

void PrintUsage() {
    mexPrintf("volWarpSample(volume,samp,xformParams)\n");
    mexPrintf("\n  volume: uint8 or single-precision image volume\n");
    mexPrintf("  samp:  data points to interpolate (Nx3)\n");
    mexPrintf("  xformParams (optional): 1x15 parameter Rohde coordiante tranformation params.\n");
    mexPrintf(
        "     0-2 translations, 3-5 Euler angle rotations, 6-14 warp params, 15 phase-encode "
        "direction (1, 2 or 3).\n");
}

// A private copy of an array kept between calls. Each volume store keeps its own dimensions:
// reusing the uint8 volume after a single volume of another size was passed (or the other way
// round) then samples the kept data with the size it was kept with.
template <typename T>
struct Kept {
    T* data = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
    std::size_t dims[3] = {0, 0, 0};

    bool Copy(const T* source, std::size_t n) {
        if (n > capacity) {
            void* grown = std::realloc(data, n * sizeof(T));
            if (grown == nullptr) return false;
            data = static_cast<T*>(grown);
            capacity = n;
        }
        if (n > 0) std::memcpy(data, source, n * sizeof(T));
        count = n;
        return true;
    }
    void Release() {
        std::free(data);
        *this = Kept{};
    }
};

Kept<std::uint8_t> g_bytes;
Kept<float> g_floats;
Kept<double> g_points;  // 3 per point

void ReleaseKept() {
    g_bytes.Release();
    g_floats.Release();
    g_points.Release();
}

// The rigid motion (rotation about the origin of the 1-based coordinates, then translation)
// and the eddy-current displacement along the phase-encode direction.
struct Motion {
    double r[3][3];
    double t[3];
    double w[8];
    int phaseAxis;  // 0, 1 or 2

    explicit Motion(const double* p) {
        const double c3 = std::cos(p[3]), s3 = std::sin(p[3]);
        const double c4 = std::cos(p[4]), s4 = std::sin(p[4]);
        const double c5 = std::cos(p[5]), s5 = std::sin(p[5]);
        const double rows[3][3] = {{c4 * c5, c4 * s5, s4},
                                   {-s3 * s4 * c5 - c3 * s5, -s3 * s4 * s5 + c3 * c5, c4 * s3},
                                   {-c3 * s4 * c5 + s3 * s5, -c3 * s4 * s5 - s3 * c5, c3 * c4}};
        std::memcpy(r, rows, sizeof r);
        std::memcpy(t, p, sizeof t);
        std::memcpy(w, p + 6, sizeof w);
        const std::int64_t pe = mexargs::Truncate(p[14]);
        phaseAxis = pe == 1 ? 0 : pe == 3 ? 2 : 1;
    }

    void Apply(double q[3]) const {
        double m[3];
        for (int a = 0; a < 3; ++a) m[a] = r[a][0] * q[0] + r[a][1] * q[1] + r[a][2] * q[2] + t[a];
        const double x = m[0], y = m[1], z = m[2];
        const double d = w[0] * x + w[1] * y + w[2] * z + w[3] * x * y + w[4] * x * z +
                         w[5] * y * z + w[6] * (x * x - y * y) + w[7] * (2 * z * z - x * x - y * y);
        m[phaseAxis] -= d;
        std::memcpy(q, m, sizeof m);
    }
};

// One axis of the range rule: lower index truncated toward zero (not floor), the upper index
// held at the last plane, -1 used as 0. False when the coordinate is outside (or NaN).
bool AxisCell(double q, std::size_t n, std::size_t stride, std::size_t* lower, std::size_t* step,
              double* fraction) {
    if (!(q > -2.0 && q < static_cast<double>(n) + 2.0)) return false;
    const std::int64_t h = static_cast<std::int64_t>(q - 1.0);
    const std::int64_t u = h + 1 == static_cast<std::int64_t>(n) ? h : h + 1;
    if (h < -1 || u >= static_cast<std::int64_t>(n)) return false;
    const std::int64_t low = h < 0 ? 0 : h;
    *lower = static_cast<std::size_t>(low) * stride;
    *step = static_cast<std::size_t>(u - low) * stride;
    *fraction = q - 1.0 - static_cast<double>(h);
    return true;
}

// The cell and fractions of a point, or false when it is outside.
template <typename T>
bool Locate(const Kept<T>& volume, const double q[3], mexargs::Cell* cell, double f[3]) {
    const std::size_t strides[3] = {1, volume.dims[0], volume.dims[0] * volume.dims[1]};
    *cell = mexargs::Cell{0, {0, 0, 0}};
    for (int a = 0; a < 3; ++a) {
        std::size_t lower = 0;
        if (!AxisCell(q[a], volume.dims[a], strides[a], &lower, &cell->step[a], &f[a]))
            return false;
        cell->base += lower;
    }
    return true;
}

template <typename T>
void Prefetch(const T* v, const mexargs::Cell& c) {
#if defined(__GNUC__)
    // The two first-axis neighbours share a cache line nearly always: one fetch per row.
    __builtin_prefetch(v + c.base);
    __builtin_prefetch(v + c.base + c.step[1]);
    __builtin_prefetch(v + c.base + c.step[2]);
    __builtin_prefetch(v + c.base + c.step[1] + c.step[2]);
#else
    (void)v;
    (void)c;
#endif
}

std::uint8_t ToByte(double v) {
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<std::uint8_t>(v);
}

// Points are taken in blocks: every cell of a block is located and its rows fetched before the
// first one is interpolated, so the memory waits of scattered points overlap.
template <typename T, typename Out, typename Convert>
void SampleAll(const Kept<T>& volume, const Motion* motion, Out badval, Out* out, Convert convert) {
    constexpr std::size_t kBlock = 32;
    const std::size_t n = g_points.count / 3;
    mexargs::Cell cells[kBlock];
    double f[kBlock][3];
    bool inside[kBlock];
    for (std::size_t start = 0; start < n; start += kBlock) {
        const std::size_t count = n - start < kBlock ? n - start : kBlock;
        for (std::size_t b = 0; b < count; ++b) {
            const double* p = g_points.data + 3 * (start + b);
            double q[3] = {p[0], p[1], p[2]};
            if (motion != nullptr) motion->Apply(q);
            inside[b] = Locate(volume, q, &cells[b], f[b]);
            if (inside[b]) Prefetch(volume.data, cells[b]);
        }
        for (std::size_t b = 0; b < count; ++b)
            out[start + b] = inside[b] ? convert(mexargs::NestedTrilinear(
                                             volume.data, cells[b], f[b][0], f[b][1], f[b][2]))
                                       : badval;
    }
}

template <typename T>
void KeepVolume(Kept<T>& store, const mxArray* volume) {
    const T* data = mexargs::DataOf<T>(volume);
    if (data == nullptr) mexErrMsgTxt(kNullVolume);
    if (!store.Copy(data, mexargs::Count(volume))) mexErrMsgTxt(kOutOfMemory);
    for (mwSize a = 0; a < 3; ++a) store.dims[a] = mexargs::Dim(volume, a);
}

void KeepPoints(const mxArray* points) {
    const double* data = mxGetPr(points);
    if (data == nullptr) mexErrMsgTxt(kNullPoints);
    if (!g_points.Copy(data, 3 * static_cast<std::size_t>(mxGetN(points))))
        mexErrMsgTxt(kOutOfMemory);
}

bool IsVolume(const mxArray* a) {
    // Only the class and the shape are tested: of a complex single volume the real part is kept.
    return (mxIsUint8(a) || mxIsClass(a, "single")) && mexargs::HasDims(a, 3);
}

bool IsPointList(const mxArray* a) {
    return mexargs::IsRealDouble(a) && mexargs::HasDims(a, 2) && mxGetM(a) == 3;
}

}  // namespace

void mexFunction(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
    mexAtExit(ReleaseKept);
    if (nrhs == 0) {
        PrintUsage();
        return;
    }
    if (nrhs == 1) mexErrMsgTxt(kNeedsTwo);
    const mxArray* volume = prhs[0];
    const mxArray* points = prhs[1];
    const bool newVolume = !mxIsEmpty(volume);
    const bool newPoints = !mxIsEmpty(points);
    if (newVolume && !IsVolume(volume)) mexErrMsgTxt(kBadVolume);
    if (newPoints && !IsPointList(points)) mexErrMsgTxt(kBadPoints);
    const mxArray* transform = nrhs >= 3 && !mxIsEmpty(prhs[2]) ? prhs[2] : nullptr;
    if (transform != nullptr &&
        (!mexargs::IsRealDouble(transform) || mexargs::Count(transform) != 15))
        mexErrMsgTxt(kBadTransform);

    const bool bytePath = mxIsUint8(volume);
    if (!newVolume && (bytePath ? g_bytes.count : g_floats.count) == 0)
        mexErrMsgTxt(kNoStoredVolume);
    if (newVolume) {
        if (bytePath)
            KeepVolume(g_bytes, volume);
        else
            KeepVolume(g_floats, volume);
    }
    if (!newPoints && g_points.count == 0) mexErrMsgTxt(kNoStoredPoints);
    if (newPoints) KeepPoints(points);

    double badval = 0;
    if (nrhs == 4) mexargs::ElementAsDouble(prhs[3], 0, &badval);
    std::optional<Motion> motion;
    if (transform != nullptr) motion.emplace(mxGetPr(transform));
    const Motion* moved = motion ? &*motion : nullptr;

    const mwSize n = static_cast<mwSize>(g_points.count / 3);
    if (bytePath) {
        mxArray* out = mxCreateNumericMatrix(1, n, mxUINT8_CLASS, mxREAL);
        // badval keeps its low 8 bits, as a cast of the truncated integer would
        const auto fill = static_cast<std::uint8_t>(mexargs::Truncate(badval) & 0xFF);
        SampleAll(g_bytes, moved, fill, mexargs::DataOf<std::uint8_t>(out), ToByte);
        plhs[0] = out;
    } else {
        mxArray* out = mxCreateNumericMatrix(1, n, mxSINGLE_CLASS, mxREAL);
        SampleAll(g_floats, moved, static_cast<float>(badval), mexargs::DataOf<float>(out),
                  [](double v) { return static_cast<float>(v); });
        plhs[0] = out;
    }
}
