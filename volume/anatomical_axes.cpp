/*
 * Affine arithmetic, and the mapping of a scan's voxel axes onto the fixed anatomy axes.
 * BestAssignment scores all six ways of giving the three world axes to the unit column directions
 * of a voxel-to-world matrix. MappingFromVoxelToWorld and OrientationCode both read that one
 * assignment: the first turns it into a source axis and flip for each anatomy axis through
 * kAnatomyDirections, the second into letters. SourceVoxel and AnatomyVoxel undo each other for a
 * valid mapping, and AnatomyToSource writes the same index arithmetic as a matrix. EdgeLettersOf
 * depends only on kAnatomyDirections.
 */
#include "volume/anatomical_axes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sulcan {

// Uses only the upper three rows with (i, j, k, 1), so the last row is taken as (0, 0, 0, 1) and
// there is no perspective divide.
std::array<double, 3> Affine::Apply(double i, double j, double k) const {
    std::array<double, 3> out;
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * i + m[r][1] * j + m[r][2] * k + m[r][3];
    return out;
}

// Full 4x4 product: (A * B).Apply(p) equals A applied to B.Apply(p), so the right operand acts
// first.
Affine Affine::operator*(const Affine& o) const {
    Affine p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[r][k] * o.m[k][c];
            p.m[r][c] = sum;
        }
    return p;
}

bool Invert(const Affine& a, Affine& out) {
    // The 3x3 part by cofactors; the translation follows from it.
    const auto& m = a.m;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    // Determinant expanded along row 0 with the cofactors c00, c01 and c02.
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // Near-singular matrices are refused as well as singular ones; `out` is written only after
    // every check passes.
    if (!std::isfinite(det) || std::abs(det) < 1e-12) return false;
    Affine inv;
    auto& r = inv.m;
    // Adjugate over determinant: the row-0 cofactors become column 0, because the adjugate is the
    // transposed cofactor matrix.
    r[0][0] = c00 / det;
    r[1][0] = c01 / det;
    r[2][0] = c02 / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    // The translation is -R⁻¹t. Example: x scaled by 2 and shifted by 10 gives r[0][0] = 0.5 and
    // r[0][3] = -5.
    for (int i = 0; i < 3; ++i)
        r[i][3] = -(r[i][0] * m[0][3] + r[i][1] * m[1][3] + r[i][2] * m[2][3]);
    // A tiny but accepted det with huge entries can still overflow, so the result is checked
    // again.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(r[i][j])) return false;
    out = inv;
    return true;
}

namespace {

// The unit direction of voxel axis c in the world (zero for a degenerate axis).
std::array<double, 3> AxisDirection(const Affine& a, int c) {
    // Column c is the world step taken by one step along voxel axis c.
    std::array<double, 3> d = {a.m[0][c], a.m[1][c], a.m[2][c]};
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // !(n > 0) is also true for NaN, so a NaN column yields the zero direction too.
    if (!(n > 0) || !std::isfinite(n)) return {0, 0, 0};
    for (double& v : d) v /= n;
    return d;
}

// For each voxel axis, the world axis (0 x/R, 1 y/A, 2 z/S) it is given and whether it runs
// the negative way: the assignment of the three world axes that agrees best with the
// directions (the largest sum of |cosines|; the first such in permutation order on ties).
struct WorldAssignment {
    std::array<int, 3> worldAxis;
    std::array<bool, 3> negative;
};

WorldAssignment BestAssignment(const Affine& a) {
    const std::array<std::array<double, 3>, 3> dir = {AxisDirection(a, 0), AxisDirection(a, 1),
                                                       AxisDirection(a, 2)};
    // perm starts sorted so that next_permutation visits all six orders.
    std::array<int, 3> perm = {0, 1, 2};
    WorldAssignment best{perm, {false, false, false}};
    double bestScore = -1;
    do {
        double score = 0;
        // Sum of |cosine| between voxel axis c and world axis perm[c]; an exact RAS identity
        // scores 3 with perm {0, 1, 2}.
        for (int c = 0; c < 3; ++c) score += std::abs(dir[c][perm[c]]);
        // A later permutation must beat the best by more than 1e-12, so the earlier one wins a
        // tie. The start value -1 makes the first permutation win even when every axis is
        // degenerate and every score is 0.
        if (score > bestScore + 1e-12) {
            bestScore = score;
            best.worldAxis = perm;
            for (int c = 0; c < 3; ++c) best.negative[c] = dir[c][perm[c]] < 0;
        }
    } while (std::next_permutation(perm.begin(), perm.end()));
    return best;
}

}  // namespace

// Sorting a copy and comparing it with {0, 1, 2} rejects duplicate and out-of-range entries.
bool AxisMapping::valid() const {
    std::array<int, 3> s = source;
    std::sort(s.begin(), s.end());
    return s == std::array<int, 3>{0, 1, 2};
}

std::array<int64_t, 3> AxisMapping::AnatomyDims(const std::array<int64_t, 3>& src) const {
    return {src[source[0]], src[source[1]], src[source[2]]};
}

std::array<int64_t, 3> AxisMapping::SourceVoxel(const std::array<int64_t, 3>& anatomy,
                                                const std::array<int64_t, 3>& src) const {
    std::array<int64_t, 3> s{};
    for (int a = 0; a < 3; ++a)
        s[source[a]] = flip[a] ? src[source[a]] - 1 - anatomy[a] : anatomy[a];
    return s;
}

std::array<int64_t, 3> AxisMapping::AnatomyVoxel(const std::array<int64_t, 3>& s,
                                                 const std::array<int64_t, 3>& src) const {
    std::array<int64_t, 3> anatomy{};
    for (int a = 0; a < 3; ++a)
        anatomy[a] = flip[a] ? src[source[a]] - 1 - s[source[a]] : s[source[a]];
    return anatomy;
}

// Rows are source axes and column a holds ±1. The top three rows are cleared first because Affine
// starts as the identity. A flipped axis with 256 voxels gives s = -x + 255.
Affine AxisMapping::AnatomyToSource(const std::array<int64_t, 3>& src) const {
    Affine p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) p.m[r][c] = 0;
    for (int a = 0; a < 3; ++a) {
        p.m[source[a]][a] = flip[a] ? -1 : 1;
        p.m[source[a]][3] = flip[a] ? double(src[source[a]] - 1) : 0;
    }
    return p;
}

AxisMapping MappingFromVoxelToWorld(const Affine& voxelToWorld) {
    const WorldAssignment w = BestAssignment(voxelToWorld);
    AxisMapping mapping;
    for (int a = 0; a < 3; ++a) {
        const auto& target = kAnatomyDirections[a];
        // Each row of kAnatomyDirections has one nonzero entry, which names the world axis.
        const int world = target[0] != 0 ? 0 : target[1] != 0 ? 1 : 2;
        const bool targetNegative = target[world] < 0;
        // worldAxis is a permutation, so exactly one c matches and every source[a] is set.
        // Example, identity scan: anatomy x (posterior, world y negative) takes voxel axis 1,
        // which runs positive, so it is flipped. All three axes end up flipped, with source {1, 2,
        // 0}.
        for (int c = 0; c < 3; ++c)
            if (w.worldAxis[c] == world) {
                mapping.source[a] = c;
                mapping.flip[a] = w.negative[c] != targetNegative;
            }
    }
    return mapping;
}

std::string OrientationCode(const Affine& voxelToWorld) {
    // Letters indexed by world axis; the identity matrix gives "RAS".
    static constexpr char kPositive[] = "RAS", kNegative[] = "LPI";
    const WorldAssignment w = BestAssignment(voxelToWorld);
    std::string code;
    for (int c = 0; c < 3; ++c)
        code += w.negative[c] ? kNegative[w.worldAxis[c]] : kPositive[w.worldAxis[c]];
    return code;
}

double ObliquityDegrees(const Affine& voxelToWorld) {
    double worst = 0;
    for (int c = 0; c < 3; ++c) {
        const auto d = AxisDirection(voxelToWorld, c);
        // For a unit direction, the cosine to the nearest world axis is its largest |component|.
        // The min clamps rounding above 1 so acos stays defined. A degenerate axis gives 0, that
        // is 90 degrees.
        const double cosine = std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
        worst = std::max(worst, std::acos(std::min(1.0, cosine)) * 180 / std::numbers::pi);
    }
    return worst;
}

std::array<double, 3> AxisLengths(const Affine& a) {
    std::array<double, 3> out;
    for (int c = 0; c < 3; ++c)
        out[c] = std::sqrt(a.m[0][c] * a.m[0][c] + a.m[1][c] * a.m[1][c] + a.m[2][c] * a.m[2][c]);
    return out;
}

namespace {

// The letter of the end of anatomy axis a that it runs towards (or comes from).
char EndLetter(int a, bool towards) {
    const auto& d = kAnatomyDirections[a];
    const int world = d[0] != 0 ? 0 : d[1] != 0 ? 1 : 2;
    // Example: anatomy x runs along world y negative, so towards gives 'P' and away gives 'A';
    // these are the sagittal right and left edges.
    return (d[world] > 0) == towards ? "RAS"[world] : "LPI"[world];
}

}  // namespace

// orientation is used unchecked as an index, so it must be 0..2. The left and top edges are where
// an axis starts (towards = false).
EdgeLetters EdgeLettersOf(int orientation) {
    // The picture's horizontal and vertical anatomy axes: sagittal x, y; axial z, x; coronal z, y.
    static constexpr int kAxes[3][2] = {{0, 1}, {2, 0}, {2, 1}};
    const int h = kAxes[orientation][0], v = kAxes[orientation][1];
    return {EndLetter(h, false), EndLetter(h, true), EndLetter(v, false), EndLetter(v, true)};
}

}  // namespace sulcan
