// The triangle mesh shared by meshAdjacency, meshPerpendiculars, meshFairGap and meshFairBend:
// face corners FA, FB, FC (1-based vertex numbers) and coordinates VX, VY, VZ, each a double
// vector. Corners are checked once, as they are read: a corner outside 1..V is refused, since
// leaving its face out would give a result that silently misses part of the mesh.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mex_args.h"

namespace meshinput {

// Added to every length that is divided by, so that a zero length gives 0 rather than NaN.
constexpr double kTiny = 1e-14;

struct Vertices {
    const double* x = nullptr;
    const double* y = nullptr;
    const double* z = nullptr;
    std::size_t count = 0;
};

// VX, VY, VZ from prhs[3..5].
inline Vertices ReadVertices(const mxArray* const prhs[]) {
    const std::size_t count = mexargs::Count(prhs[3]);
    for (int k = 3; k < 6; ++k)
        if (!mexargs::IsRealDouble(prhs[k]) || mexargs::Count(prhs[k]) != count)
            mexErrMsgTxt("VX, VY and VZ must be real double vectors of equal length.");
    if (count > UINT32_MAX) mexErrMsgTxt("The mesh has too many vertices.");
    return {mxGetPr(prhs[3]), mxGetPr(prhs[4]), mxGetPr(prhs[5]), count};
}

// The corners of FA, FB, FC (prhs[0..2]) as 0-based vertices, three per face.
inline std::vector<std::uint32_t> ReadFaces(const mxArray* const prhs[], std::size_t vertices) {
    const std::size_t faces = mexargs::Count(prhs[0]);
    for (int k = 0; k < 3; ++k)
        if (!mexargs::IsRealDouble(prhs[k]) || mexargs::Count(prhs[k]) != faces)
            mexErrMsgTxt("FA, FB and FC must be real double vectors of equal length.");
    const double* corner[3] = {mxGetPr(prhs[0]), mxGetPr(prhs[1]), mxGetPr(prhs[2])};
    std::vector<std::uint32_t> out(3 * faces);
    for (std::size_t f = 0; f < faces; ++f)
        for (int c = 0; c < 3; ++c) {
            const std::int64_t v = mexargs::Truncate(corner[c][f]);
            if (v < 1 || static_cast<std::size_t>(v) > vertices)
                mexargs::Fail("Face %zu has a corner that is not a vertex number from 1 to %zu.",
                              f + 1, vertices);
            out[3 * f + c] = static_cast<std::uint32_t>(v - 1);
        }
    return out;
}

// The most passes a smoothing function runs: far beyond what any smoothing needs (tens to
// thousands), while a mistyped count such as 1e15 is refused instead of running for days.
constexpr double kMaxPasses = 1e6;

// Passes of a smoothing function: iterations rounded up, none when it is 0 or less.
inline std::int64_t ReadPasses(const mxArray* iterations) {
    const double it = mexargs::RequireElement(iterations, 0, "iterations must be a number.");
    if (std::isnan(it)) mexErrMsgTxt("iterations must be a number.");
    if (it > kMaxPasses) mexErrMsgTxt("iterations must be at most 1000000.");
    if (it <= 0) return 0;
    return static_cast<std::int64_t>(std::ceil(it));
}

// acos of a dot product of two vectors of length at most 1; rounding can carry the product just
// past +-1, where acos would give NaN instead of the angle 0 or pi.
inline double Angle(double cosine) {
    return std::acos(cosine > 1 ? 1.0 : (cosine < -1 ? -1.0 : cosine));
}

// Per-vertex lists stored one after another: the entries of vertex v are
// entries[start[v] .. start[v + 1]).
struct Lists {
    std::vector<std::size_t> start;
    std::vector<std::uint32_t> entries;
};

// Coordinates kept as (x, y, z) triples, so that reading a neighbour touches one place.
inline std::vector<double> Interleave(const Vertices& v) {
    std::vector<double> p(3 * v.count);
    for (std::size_t i = 0; i < v.count; ++i) {
        p[3 * i] = v.x[i];
        p[3 * i + 1] = v.y[i];
        p[3 * i + 2] = v.z[i];
    }
    return p;
}

// The three V x 1 results from interleaved coordinates.
inline void AssignColumns(const std::vector<double>& p, std::size_t count, mxArray* plhs[]) {
    for (int a = 0; a < 3; ++a) {
        mxArray* column = mxCreateDoubleMatrix(static_cast<mwSize>(count), 1, mxREAL);
        double* c = mxGetPr(column);
        for (std::size_t i = 0; i < count; ++i) c[i] = p[3 * i + a];
        plhs[a] = column;
    }
}

}  // namespace meshinput
