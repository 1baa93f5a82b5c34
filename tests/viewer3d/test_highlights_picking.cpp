/*
 * Checks two groups of pure helpers of the 3D viewer. HighlightBoxes turns a voxel position, an
 * orientation and the point and slice flags into coloured axis-aligned boxes, each one mesh unit
 * thick. The picking helpers map a selection name to a triangle, choose the nearest record of a
 * selection buffer, and round a triangle's centroid to a voxel. Each test builds its input
 * directly and compares whole results, so box order and colour are checked as well as geometry.
 */
#include <gtest/gtest.h>

#include "viewer3d/highlights.h"
#include "viewer3d/picking.h"

namespace sulcan {
namespace {

using Colour = std::array<float, 3>;
constexpr Colour kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1};

HighlightBox B(std::array<float, 3> lo, std::array<float, 3> hi, Colour c) {
    return {lo, hi, c};
}

// Every request shares voxel size (2, 1, 0.5) and mesh bounds 40 × 30 × 20, so voxel (x, y, z)
// lies at mesh point (2x, y, z/2); for example, voxel (5, 6, 8) becomes (10, 6, 4).
HighlightRequest At(int x, int y, int z, int orientation) {
    HighlightRequest r;
    r.x = x, r.y = y, r.z = z, r.orientation = orientation;
    r.voxelSize = {2, 1, 0.5f};
    r.bounds = {0, 40, 0, 30, 0, 20};
    return r;
}

TEST(Highlights, ThePointAloneIsThreeBarsAcrossTheMesh) {
    HighlightRequest r = At(5, 6, 8, 0);  // (10, 6, 4) in mesh units
    r.point = true;
    // Each bar is one unit thick on two axes and spans the whole mesh on the third; for example,
    // the red one covers x 10–11, y 6–7 and z 0–20.
    const std::vector<HighlightBox> expected = {
        B({10, 6, 0}, {11, 7, 20}, kRed),
        B({10, 0, 4}, {11, 30, 5}, kGreen),
        B({0, 6, 4}, {40, 7, 5}, kBlue),
    };
    EXPECT_EQ(HighlightBoxes(r), expected);
    r.point = false;
    EXPECT_TRUE(HighlightBoxes(r).empty());
}

TEST(Highlights, TheSliceIsFourQuadrantsAndTwoStripsInItsColour) {
    HighlightRequest r = At(5, 6, 8, 1);  // axial: the plane y = 6, green
    r.slice = true;
    // The one-unit strips at x = 10 and z = 4 cut the slab y 6–7 into quadrants. These run x 0–10
    // or 11–40 by z 0–4 or 5–20, low x first, and the two strips follow.
    const std::vector<HighlightBox> expected = {
        B({0, 6, 0}, {10, 7, 4}, kGreen),   B({11, 6, 0}, {40, 7, 4}, kGreen),
        B({0, 6, 5}, {10, 7, 20}, kGreen),  B({11, 6, 5}, {40, 7, 20}, kGreen),
        B({10, 6, 0}, {11, 7, 20}, kGreen), B({0, 6, 4}, {40, 7, 5}, kGreen),
    };
    EXPECT_EQ(HighlightBoxes(r), expected);

    // With the point the strips take the colours of their own planes and a bar crosses the slab.
    r.point = true;
    std::vector<HighlightBox> withPoint = expected;
    withPoint[4].rgb = kBlue;  // x = 10
    withPoint[5].rgb = kRed;   // z = 4
    withPoint.push_back(B({10, 0, 4}, {11, 30, 5}, kGreen));
    EXPECT_EQ(HighlightBoxes(r), withPoint);
}

TEST(Highlights, OrientationChoosesTheSlabAndUnknownOnesDrawNothing) {
    for (int orientation : {0, 2}) {
        HighlightRequest r = At(5, 6, 8, orientation);
        r.slice = true;
        const auto boxes = HighlightBoxes(r);
        ASSERT_EQ(boxes.size(), 6u);
        // Orientation 0 gives a slab normal to z, and orientation 2 one normal to x; every box is
        // one unit thick along that normal and takes its plane's colour.
        const int normal = 2 - orientation;
        for (const HighlightBox& b : boxes) {
            EXPECT_EQ(b.rgb, PlaneColour(normal));
            EXPECT_EQ(b.max[normal] - b.min[normal], 1);
        }
    }
    for (int orientation : {-1, 3, 7}) {
        HighlightRequest r = At(5, 6, 8, orientation);
        r.slice = r.point = true;
        EXPECT_TRUE(HighlightBoxes(r).empty()) << orientation;
    }
}

TEST(Highlights, APointOutsideTheMeshStillGivesProperBoxes) {
    HighlightRequest r = At(30, 6, 8, 0);  // x = 60, beyond the mesh's 40
    r.slice = r.point = true;
    for (const HighlightBox& b : HighlightBoxes(r))
        for (int a = 0; a < 3; ++a) EXPECT_LE(b.min[a], b.max[a]);
    // The second quadrant would run from x 61 down to 40; it comes back ordered 40 to 61, with y
    // from 0 to the point's 6.
    EXPECT_EQ(HighlightBoxes(r)[1], B({40, 0, 4}, {61, 6, 5}, kRed));
}

// Two strips of five and four vertices, then two separate triangles.
SurfaceMesh TwoStripsAndTwoTriangles() {
    SurfaceMesh m;
    // Each strip is {first vertex, vertex count}: five vertices give three triangles and four give
    // two, and the separate triangles follow from vertex 9.
    m.strips = {{0, 5}, {5, 4}};
    m.triangleCount = 2;
    m.vertices.resize(9 + 6);
    for (size_t i = 0; i < m.vertices.size(); ++i) m.vertices[i].x = float(i);
    return m;
}

TEST(Picking, NamesCountStripTrianglesInTheirAlternatingOrderThenTheRest) {
    const SurfaceMesh m = TwoStripsAndTwoTriangles();
    using T = std::array<int64_t, 3>;
    // Names start at 1, and every second triangle of a strip swaps its first two vertices, as in
    // (2, 1, 3).
    const std::pair<int, T> names[] = {
        {1, {0, 1, 2}},   {2, {2, 1, 3}},    {3, {2, 3, 4}},  // first strip
        {4, {5, 6, 7}},   {5, {7, 6, 8}},                     // second strip
        {6, {9, 10, 11}}, {7, {12, 13, 14}},                  // separate triangles
    };
    for (const auto& [name, triangle] : names) {
        const auto t = TriangleOfName(m, name);
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(*t, triangle) << name;
    }
    // Name 0, and any name past the seven triangles, yields no triangle.
    EXPECT_FALSE(TriangleOfName(m, 0));
    EXPECT_FALSE(TriangleOfName(m, 8));
    SurfaceMesh noStrips;
    noStrips.triangleCount = 1;
    noStrips.vertices.resize(3);
    EXPECT_EQ(*TriangleOfName(noStrips, 1), (T{0, 1, 2}));  // from vertex 0
}

TEST(Picking, TheNearestHitWinsAndTheFirstOnTies) {
    // Records: name count, minimum depth, maximum depth, names.
    const uint32_t buffer[] = {1, 900, 950, 4, 1, 300, 990, 7, 1, 300, 310, 2, 0, 100, 100};
    const auto hits = ParseSelectionBuffer(buffer, 15, 4);
    ASSERT_EQ(hits.size(), 4u);
    // The first three hits have minimum depths 900, 300 and 300; the tie at 300 goes to the
    // earlier record, so name 7 wins over name 2.
    EXPECT_EQ(NearestHit({hits[0], hits[1], hits[2]}), 7u);
    // The nameless record has the smallest minimum depth, 100, so it wins and yields 0.
    EXPECT_EQ(NearestHit(hits), 0u);  // a hit without a name names nothing
    EXPECT_EQ(NearestHit({}), 0u);
    EXPECT_TRUE(ParseSelectionBuffer(buffer, 15, -1).empty());  // overflowed
    // Ten words hold two four-word records, while the third record would need words 8 to 11.
    EXPECT_EQ(ParseSelectionBuffer(buffer, 10, 4).size(), 2u);  // a record cut off ends it
}

TEST(Picking, CentroidOverVoxelSizeRoundsToAVoxelInsideTheVolume) {
    SurfaceMesh m;
    m.triangleCount = 1;
    m.vertices.resize(3);
    const float xs[3][3] = {{10, 4, 0}, {12, 4, 3}, {11, 7, 0.3f}};  // centroid (11, 5, 1.1)
    for (int i = 0; i < 3; ++i)
        m.vertices[size_t(i)].x = xs[i][0], m.vertices[size_t(i)].y = xs[i][1],
        m.vertices[size_t(i)].z = xs[i][2];
    const float size[3] = {2, 0, 0.5f};  // a size of 0 counts as 1
    const VolumeDims dims{10, 10, 10};
    // Centroid (11, 5, 1.1) divided by sizes (2, 1, 0.5) gives (5.5, 5, 2.2), which rounds to (6,
    // 5, 2).
    EXPECT_EQ(CentroidVoxel(m, {0, 1, 2}, size, dims), (std::array<int32_t, 3>{6, 5, 2}));
    const float big[3] = {1, 1, 1};
    EXPECT_EQ(CentroidVoxel(m, {0, 1, 2}, big, VolumeDims{12, 10, 10}),
              (std::array<int32_t, 3>{11, 5, 1}));
    EXPECT_FALSE(CentroidVoxel(m, {0, 1, 2}, big, dims));  // x = 11 is outside
    EXPECT_FALSE(CentroidVoxel(m, {0, 1, 5}, big, dims));  // no such vertex
}

}  // namespace
}  // namespace sulcan
