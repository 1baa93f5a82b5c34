#pragma once
// A closed octahedron for the STL, OBJ and PLY tests: six points off the float grid (centre
// and radius not representable in few bits), triangles wound outward, tilted unit normals and
// a distinct colour per point. Its enclosed volume is 4/3 r^3.
#include <cmath>
#include <cstdio>
#include <string>

#include "mesh/indexed_surface.h"

namespace sulcan::testing {

inline constexpr float kShadedOctahedronRadius = 3.21f;

inline IndexedSurface ShadedOctahedron() {
    const float c[3] = {12.3f, -45.6f, 7.89f};
    IndexedSurface s;
    // 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {1, -1}) {
            std::array<float, 3> p = {c[0], c[1], c[2]};
            p[size_t(axis)] += float(sign) * kShadedOctahedronRadius;
            s.points.push_back(p);
            std::array<float, 3> n = {0.1f, 0.2f, 0.3f};
            n[size_t(axis)] += float(sign);
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            s.normals.push_back({n[0] / length, n[1] / length, n[2] / length});
        }
    for (size_t i = 0; i < s.points.size(); ++i)
        s.colours.push_back({uint8_t(10 + 40 * i), uint8_t(255 - 30 * i), uint8_t(7 * i)});
    // One face per octant: (x, y, z) is counter-clockwise from outside when the octant's signs
    // multiply to +1, otherwise y and z swap.
    for (int sx : {0, 1})
        for (int sy : {0, 1})
            for (int sz : {0, 1}) {
                const int32_t x = sx, y = 2 + sy, z = 4 + sz;
                if ((sx + sy + sz) % 2 == 0)
                    s.triangles.push_back({x, y, z});
                else
                    s.triangles.push_back({x, z, y});
            }
    return s;
}

// The surface as text, one value per field, floats with enough digits to come back exactly:
// "points N" and N lines "x y z", then normals, colours and triangles the same way. The
// Python check reads this.
inline std::string SurfaceText(const IndexedSurface& s) {
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line, "points %zu\n", s.points.size());
    out += line;
    for (const auto& p : s.points) {
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", double(p[0]), double(p[1]),
                      double(p[2]));
        out += line;
    }
    std::snprintf(line, sizeof line, "normals %zu\n", s.normals.size());
    out += line;
    for (const auto& n : s.normals) {
        std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", double(n[0]), double(n[1]),
                      double(n[2]));
        out += line;
    }
    std::snprintf(line, sizeof line, "colours %zu\n", s.colours.size());
    out += line;
    for (const auto& c : s.colours) {
        std::snprintf(line, sizeof line, "%d %d %d\n", c[0], c[1], c[2]);
        out += line;
    }
    std::snprintf(line, sizeof line, "triangles %zu\n", s.triangles.size());
    out += line;
    for (const auto& t : s.triangles) {
        std::snprintf(line, sizeof line, "%d %d %d\n", int(t[0]), int(t[1]), int(t[2]));
        out += line;
    }
    return out;
}

}  // namespace sulcan::testing
