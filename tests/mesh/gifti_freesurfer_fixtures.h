#pragma once
// The closed surface and the source scan of the GIFTI and FreeSurfer tests and of their nibabel
// driver: an octahedron in world coordinates (outward winding, a colour per point) and an
// oblique scan it lies in.
#include <array>
#include <cmath>
#include <cstdint>

#include "mesh/indexed_surface.h"
#include "volume/scan_sidecar.h"

namespace sulcan::testing {

inline constexpr std::array<double, 3> kOctahedronCentre = {10.25, -20.5, 30.75};
inline constexpr double kOctahedronRadius = 7.5;

// Points on the axes around the centre; one triangle per octant, counter-clockwise seen from
// outside (its right-hand normal points into the octant).
inline IndexedSurface Octahedron() {
    IndexedSurface s;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {1, -1}) {
            std::array<float, 3> p;
            for (int c = 0; c < 3; ++c)
                p[size_t(c)] = float(kOctahedronCentre[size_t(c)] +
                                     (c == axis ? sign * kOctahedronRadius : 0.0));
            s.points.push_back(p);
            s.colours.push_back({uint8_t(40 * axis + 10), uint8_t(sign > 0 ? 250 : 5),
                                 uint8_t(s.points.size() * 30)});
        }
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            for (int sz : {1, -1}) {
                const int32_t x = sx > 0 ? 0 : 1, y = sy > 0 ? 2 : 3, z = sz > 0 ? 4 : 5;
                if (sx * sy * sz > 0)
                    s.triangles.push_back({x, y, z});
                else
                    s.triangles.push_back({x, z, y});
            }
    return s;
}

inline double OctahedronVolume() {
    return 4.0 / 3.0 * kOctahedronRadius * kOctahedronRadius * kOctahedronRadius;
}

// A 64 x 48 x 40 scan of 1.2 x 0.9 x 1.5 mm voxels turned 30 degrees about the z axis, its
// matrix in the sform. The path holds characters XML must escape.
inline ScanGeometry ObliqueScan() {
    ScanGeometry g;
    g.sourcePath = "/data/sub-01 & <co>/anat/T1w.nii.gz";
    g.orientationFrom = "sform";
    g.source.dims = {64, 48, 40};
    g.source.pixdim = {1.2, 0.9, 1.5};
    g.source.sformCode = 1;
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const double rotation[3][3] = {{c, -s, 0}, {s, c, 0}, {0, 0, 1}};
    const double offset[3] = {-40.5, 25.25, -12.0};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            g.source.sform.m[r][k] = rotation[r][k] * g.source.pixdim[size_t(k)];
        g.source.sform.m[r][3] = offset[r];
    }
    g.anatomyDims = {64, 48, 40};
    return g;
}

}  // namespace sulcan::testing
