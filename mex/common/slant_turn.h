// The turn shared by the tilted-slice modules: aTheta in the axial plane, cTheta in the coronal
// plane, applied to an offset (u, w, d) from the centre of turning (u and w in the slice, d
// across slices).
#pragma once

#include <cmath>

namespace mexargs {

struct SlantTurn {
    double ca, sa, cc, sc;

    SlantTurn(double aTheta, double cTheta)
        : ca(std::cos(aTheta)), sa(std::sin(aTheta)), cc(std::cos(cTheta)), sc(std::sin(cTheta)) {}

    double DX(double u, double w, double d) const { return ca * u - sa * sc * w + sa * cc * d; }
    double DY(double, double w, double d) const { return cc * w + sc * d; }
    double DZ(double u, double w, double d) const { return -sa * u - ca * sc * w + ca * cc * d; }
};

}  // namespace mexargs
