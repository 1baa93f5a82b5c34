#include "viewer3d/highlights.h"

#include <algorithm>

namespace sulcan {

std::array<float, 3> PlaneColour(int axis) {
    switch (axis) {
        case 0:
            return {0, 0, 1};
        case 1:
            return {0, 1, 0};
        default:
            return {1, 0, 0};
    }
}

namespace {

using Span = std::array<float, 2>;

HighlightBox Box(const std::array<Span, 3>& spans, const std::array<float, 3>& rgb) {
    HighlightBox b;
    for (int a = 0; a < 3; ++a) {
        // A point outside the mesh bounds gives spans the wrong way round; the box is the same.
        b.min[a] = std::min(spans[a][0], spans[a][1]);
        b.max[a] = std::max(spans[a][0], spans[a][1]);
    }
    b.rgb = rgb;
    return b;
}

}  // namespace

std::vector<HighlightBox> HighlightBoxes(const HighlightRequest& r) {
    std::vector<HighlightBox> boxes;
    const std::array<float, 3> p = {r.x * r.voxelSize[0], r.y * r.voxelSize[1],
                                    r.z * r.voxelSize[2]};
    const auto whole = [&](int a) { return Span{r.bounds[2 * a], r.bounds[2 * a + 1]}; };
    const auto unit = [&](int a) { return Span{p[a], p[a] + 1}; };
    // A bar through the point along `along`.
    const auto bar = [&](int along, const std::array<float, 3>& rgb) {
        std::array<Span, 3> s = {unit(0), unit(1), unit(2)};
        s[along] = whole(along);
        return Box(s, rgb);
    };

    if (!r.slice) {
        if (r.point)
            for (int along : {2, 1, 0}) boxes.push_back(bar(along, PlaneColour(along)));
        return boxes;
    }
    if (r.orientation < 0 || r.orientation > 2) return boxes;

    const int n = 2 - r.orientation;  // the slab's normal
    const int u = n == 0 ? 1 : 0, v = n == 2 ? 1 : 2;
    const std::array<float, 3> slab = PlaneColour(n);
    const Span lowU = {r.bounds[2 * u], p[u]}, highU = {p[u] + 1, r.bounds[2 * u + 1]};
    const Span lowV = {r.bounds[2 * v], p[v]}, highV = {p[v] + 1, r.bounds[2 * v + 1]};
    for (const Span& sv : {lowV, highV})
        for (const Span& su : {lowU, highU}) {
            std::array<Span, 3> s;
            s[n] = unit(n), s[u] = su, s[v] = sv;
            boxes.push_back(Box(s, slab));
        }
    // The strip at u = p[u] lies in the plane across u, the other in the plane across v.
    for (const int across : {u, v}) {
        std::array<Span, 3> s = {whole(0), whole(1), whole(2)};
        s[n] = unit(n), s[across] = unit(across);
        boxes.push_back(Box(s, r.point ? PlaneColour(across) : slab));
    }
    if (r.point) boxes.push_back(bar(n, slab));
    return boxes;
}

}  // namespace sulcan
