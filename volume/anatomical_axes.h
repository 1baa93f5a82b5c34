#pragma once
// How the anatomy volume's axes lie in the head, and how a scan's voxel axes are brought onto
// them.
//
// The anatomy is a stack of sagittal planes. Its axes always run:
//   x  anterior -> posterior   (the nose at x = 0)
//   y  superior -> inferior    (the top of the head at y = 0)
//   z  right    -> left        (the patient's right at z = 0)
// so the sagittal view shows the nose on the left and the top of the head at the top, the axial
// view the front at the top, and the axial and coronal views put the patient's right on the
// left of the picture: the radiological convention. In the axis codes of NIfTI tools (each
// letter the direction in which an axis increases) the anatomy is "PIL".
//
// A scan's voxel axes (i, j, k) are brought onto these by a permutation and flips only: anatomy
// axis a takes source axis source[a], counted backwards when flip[a]. No resampling happens, so
// a voxel keeps its value and the way back is exact.
#include <array>
#include <cstdint>
#include <string>

namespace sulcan {

// A 4x4 affine matrix, row major; the last row is (0, 0, 0, 1).
struct Affine {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::array<double, 3> Apply(double i, double j, double k) const;
    Affine operator*(const Affine& other) const;
    bool operator==(const Affine&) const = default;
};
// False when the matrix is singular (or not finite); `out` is left then.
bool Invert(const Affine& a, Affine& out);

// The world direction (RAS: +x right, +y anterior, +z superior) in which each anatomy axis
// increases.
inline constexpr std::array<std::array<int, 3>, 3> kAnatomyDirections = {{
    {0, -1, 0},  // x: posterior
    {0, 0, -1},  // y: inferior
    {-1, 0, 0},  // z: left
}};

struct AxisMapping {
    std::array<int, 3> source = {0, 1, 2};  // source axis of anatomy axis a
    std::array<bool, 3> flip = {false, false, false};
    bool operator==(const AxisMapping&) const = default;

    // A permutation of 0, 1, 2.
    bool valid() const;
    std::array<int64_t, 3> AnatomyDims(const std::array<int64_t, 3>& sourceDims) const;
    // The source voxel of anatomy voxel (x, y, z), and back.
    std::array<int64_t, 3> SourceVoxel(const std::array<int64_t, 3>& anatomy,
                                       const std::array<int64_t, 3>& sourceDims) const;
    std::array<int64_t, 3> AnatomyVoxel(const std::array<int64_t, 3>& source,
                                        const std::array<int64_t, 3>& sourceDims) const;
    // The matrix taking anatomy voxel coordinates to source voxel coordinates.
    Affine AnatomyToSource(const std::array<int64_t, 3>& sourceDims) const;
};

// The permutation and flips that bring the voxel axes of `voxelToWorld` (RAS world) closest to
// the anatomy's axes: the one that maximises the agreement of the three directions, so slightly
// oblique scans map as their nearest axes.
AxisMapping MappingFromVoxelToWorld(const Affine& voxelToWorld);

// The axis code of a voxel-to-world matrix, one letter per voxel axis naming the direction in
// which it increases ("RAS", "LPI", "PIL", ...).
std::string OrientationCode(const Affine& voxelToWorld);

// The largest angle, in degrees, between a voxel axis and the world axis nearest to it.
double ObliquityDegrees(const Affine& voxelToWorld);

// The length of each voxel axis (the voxel size, mm).
std::array<double, 3> AxisLengths(const Affine& voxelToWorld);

// The letters at the edges of a slice picture of orientation 0..2 (left, right, top, bottom):
// sagittal "A", "P", "S", "I"; axial "R", "L", "A", "P"; coronal "R", "L", "S", "I".
struct EdgeLetters {
    char left, right, top, bottom;
};
EdgeLetters EdgeLettersOf(int orientation);

}  // namespace sulcan
