// Trilinear weighting of the eight corners of a voxel cell, in the two written forms the
// resampling modules use (their roundings differ in the last bits, which matters where a
// result is truncated to an integer).
#pragma once

#include <cstddef>

namespace mexargs {

// Corners of a cell: `base` is the lower corner's offset, `step` the offsets of the upper
// corner along the first, second and third axis (0 where the upper index equals the lower).
struct Cell {
    std::size_t base;
    std::size_t step[3];
};

// Interpolation along the first axis, then the second, then the third.
template <typename T>
double NestedTrilinear(const T* v, const Cell& c, double fp, double fq, double fr) {
    const std::size_t o = c.base, p = c.step[0], q = c.step[1], r = c.step[2];
    const double a0 = v[o] + (double(v[o + p]) - v[o]) * fp;
    const double a1 = v[o + q] + (double(v[o + p + q]) - v[o + q]) * fp;
    const double b0 = v[o + r] + (double(v[o + p + r]) - v[o + r]) * fp;
    const double b1 = v[o + q + r] + (double(v[o + p + q + r]) - v[o + q + r]) * fp;
    const double c0 = a0 + (a1 - a0) * fq;
    const double c1 = b0 + (b1 - b0) * fq;
    return c0 + (c1 - c0) * fr;
}

// The same weights as products: (1 - fr)((1 - fq)((1 - fp)e000 + fp e100) + ...).
inline double ProductTrilinear(const double* v, const Cell& c, double fp, double fq, double fr) {
    const std::size_t o = c.base, p = c.step[0], q = c.step[1], r = c.step[2];
    const double gp = 1 - fp, gq = 1 - fq, gr = 1 - fr;
    return gr * (gq * (gp * v[o] + fp * v[o + p]) + fq * (gp * v[o + q] + fp * v[o + p + q])) +
           fr * (gq * (gp * v[o + r] + fp * v[o + p + r]) +
                 fq * (gp * v[o + q + r] + fp * v[o + p + q + r]));
}

// Truncated integer coordinate t with 1 <= t <= size - 1 (the [1, size) rule); false for
// anything else, NaN included.
inline bool InsideFromOne(double q, std::size_t size, std::size_t* t) {
    if (!(q >= 1.0 && q < static_cast<double>(size))) return false;
    *t = static_cast<std::size_t>(q);
    return *t >= 1 && *t + 1 <= size;
}

}  // namespace mexargs
