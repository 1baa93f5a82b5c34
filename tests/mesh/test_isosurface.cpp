// Both isosurfaces of small solids: faces, shared vertices and orientation, the cancel paths,
// and the solid left as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "mesh/isosurface.h"
#include "mesh/messages.h"
#include "platform/format.h"
#include "platform/testing/ScriptedUi.h"
#include "tests/mesh/mesh_support.h"

namespace sulcan {
namespace {

using testing::Solid;

// Each test gets a fresh task, attached to a PostLog sink and given the stage 0 to 8. Whatever the
// isosurface functions post lands in `sink`, scaled into that stage, so their log lines and
// progress values can be compared.
class Isosurface : public ::testing::Test {
  protected:
    Isosurface() {
        task.Attach(sink);
        task.SetStage(0, 8);
    }
    TaskLink link() { return TaskLink{&task}; }

    testing::ScriptedUi ui;
    testing::PostLog sink;
    WorkerTask task;
};

// Triangles whose right-hand normal points away from `centre`, the centre of their voxel.
bool FacesAwayFrom(const testing::Triangle& t, const testing::Point& centre) {
    const testing::Point n = testing::Cross(t);
    // Only the sign matters, so the cross product is used unnormalised. Positive means the normal
    // points from the voxel centre towards the triangle's centroid.
    double d = 0;
    for (int a = 0; a < 3; ++a) d += n[size_t(a)] * ((t[0][size_t(a)] + t[1][size_t(a)] + t[2][size_t(a)]) / 3 - centre[size_t(a)]);
    return d > 0;
}

// One voxel at (1,1,1) is a unit cube from 0.5 to 1.5 on each axis. Its six faces give two
// triangles each, twelve in all, on eight shared corners. The log holds the method's line, then
// the done line with the count 12.
TEST_F(Isosurface, SingleVoxelGivesTwelveOutwardTrianglesOnEightVertices) {
    Solid s(3, 3, 3);
    s.at(1, 1, 1) = 1;
    WorkingMesh mesh = CubeFaceIsosurface(s.bytes.data(), s.dims(), ui, link());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetNumberOfPoints(), 8);
    const auto triangles = testing::TrianglesOf(mesh);
    ASSERT_EQ(triangles.size(), 12u);
    for (const auto& t : triangles) {
        EXPECT_TRUE(FacesAwayFrom(t, {1, 1, 1}));
        for (const auto& p : t)
            for (double c : p) EXPECT_TRUE(c == 0.5 || c == 1.5);
    }
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{msg::kCubeFacesLog,
                                                       Format(msg::kIsosurfaceDone, 12)}));
}

// The two voxels touch at x = 1.5, and that face lies inside the solid. So 6 + 6 − 2 = 10 faces
// give 20 triangles, and 8 + 8 − 4 shared corners give 12 points.
TEST_F(Isosurface, AdjacentVoxelsShareNoFace) {
    Solid s(4, 3, 3);
    s.at(1, 1, 1) = s.at(2, 1, 1) = 1;
    WorkingMesh mesh = CubeFaceIsosurface(s.bytes.data(), s.dims(), ui, link());
    ASSERT_TRUE(mesh);
    const auto triangles = testing::TrianglesOf(mesh);
    EXPECT_EQ(triangles.size(), 20u);
    EXPECT_EQ(mesh->GetNumberOfPoints(), 12);
    for (const auto& t : triangles) {
        const bool onSharedFace = t[0][0] == 1.5 && t[1][0] == 1.5 && t[2][0] == 1.5;
        EXPECT_FALSE(onSharedFace);
    }
}

// A closed surface over a ball has every edge in exactly two triangles and an Euler characteristic
// of 2. `volume` counts unit voxels, which cube faces must enclose exactly.
TEST_F(Isosurface, BothMethodsCloseABallFacingOutward) {
    Solid ball = testing::Ball(14, 5.2);
    const double volume = double(std::count(ball.bytes.begin(), ball.bytes.end(), 1));
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        WorkingMesh mesh = method == 0
                               ? CubeFaceIsosurface(ball.bytes.data(), ball.dims(), ui, link())
                               : MarchingCubesIsosurface(ball.bytes.data(), ball.dims(), ui, link());
        ASSERT_TRUE(mesh);
        const auto triangles = testing::TrianglesOf(mesh);
        const testing::SurfaceCounts c = testing::CountSurface(triangles);
        EXPECT_EQ(c.edgesNotInTwo, 0u);
        EXPECT_EQ(c.euler(), 2);
        // cube faces enclose the voxels exactly; marching cubes cuts their corners
        const double enclosed = testing::SignedVolume(triangles);
        if (method == 0)
            EXPECT_NEAR(enclosed, volume, 1e-9);
        else
            EXPECT_NEAR(enclosed, volume, 0.1 * volume);
    }
}

// The buffer must come back unchanged, including a set voxel on the border. The done line's count
// must match the polygons returned, and progress must never fall or pass the stage end of 8.
TEST_F(Isosurface, MarchingCubesLeavesTheSolidAsItWas) {
    Solid s = testing::Ball(12, 4.5);
    s.at(0, 0, 0) = 1;  // a value on the border too
    Solid before = s;
    WorkingMesh mesh = MarchingCubesIsosurface(s.bytes.data(), s.dims(), ui, link());
    ASSERT_TRUE(mesh);
    EXPECT_EQ(s.bytes, before.bytes);
    EXPECT_EQ(sink.texts().back(), Format(msg::kIsosurfaceDone, int(mesh->GetNumberOfPolys())));
    const auto progress = sink.progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.back(), 8);
}

// CancelAtFirstProgress requests a cancel on the first progress post. Each method must then return
// no mesh, post only its opening line, restore the solid and show no prompt.
TEST_F(Isosurface, CancelReturnsNothingAndNoDoneLine) {
    Solid ball = testing::Ball(16, 6);
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        // Re-attaching and clearing gives each method's run its own posts.
        task.Attach(sink);
        sink.posts.clear();
        testing::CancelAtFirstProgress(task, sink);
        Solid before = ball;
        WorkingMesh mesh = method == 0
                               ? CubeFaceIsosurface(ball.bytes.data(), ball.dims(), ui, link())
                               : MarchingCubesIsosurface(ball.bytes.data(), ball.dims(), ui, link());
        EXPECT_FALSE(mesh);
        EXPECT_EQ(sink.texts().size(), 1u);  // the first line only
        EXPECT_EQ(ball.bytes, before.bytes);
    }
    EXPECT_TRUE(ui.prompts().empty());
}

// With stage 10 to 30, the slices take nine tenths of the 20 steps. Slice 20 gives 10 + 180·20/400
// = 19, and slice 40 gives 28. The merging may then go as far as 30.
TEST_F(Isosurface, CubeFaceProgressRunsPerSliceToNineTenths) {
    Solid s(5, 5, 40);
    for (int32_t z = 1; z < 39; ++z) s.at(2, 2, z) = 1;
    task.SetStage(10, 30);
    ASSERT_TRUE(CubeFaceIsosurface(s.bytes.data(), s.dims(), ui, link()));
    const auto progress = sink.progress();
    // 10 + 20 * 9 * slice / 400 for slices 1..40, each value once, then the merging's tenth
    std::vector<int> slices;
    int last = 0;
    for (int slice = 1; slice <= 40; ++slice) {
        const int p = 10 + 20 * 9 * slice / 400;
        // A value is kept only when it differs from the last, since integer division repeats
        // values: slices 1 and 2 both give 10.
        if (p != last) slices.push_back(last = p);
    }
    ASSERT_GE(progress.size(), slices.size());
    EXPECT_EQ(std::vector<int>(progress.begin(), progress.begin() + long(slices.size())), slices);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LE(progress.back(), 30);
}

}  // namespace
}  // namespace sulcan
