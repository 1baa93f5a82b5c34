/*
 * Tests the topology routines on a byte volume where nonzero bytes are matter. They cover the
 * Euler table, EulerNumber8 and EulerChange8, counting volumes and cavities, labelling volumes,
 * masking enclosed space, and the two handle locators. Small shapes from the test support give
 * known answers. Each routine takes the bytes, the packed dimensions and an optional WorkerTask
 * that carries cancellation and log posts. The counts leave the bytes untouched, while
 * LabelVolumes and EnclosedMask rewrite them in place.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "segment/topology.h"
#include "tests/support/shapes.h"
#include "worker/WorkerTask.h"

namespace sulcan {
namespace {

using testing::Grid;
using namespace PackedVoxel;

TEST(EulerTable, EntriesFollowFromTheWindowsBackground) {
    const auto& t = EulerTable();
    const std::pair<int, int> known[] = {{0, 0},    {1, 1},    {7, -1}, {0x81, -6},
                                         {0x69, 4}, {0xFE, 1}, {0xFF, 0}};
    for (auto [index, value] : known) EXPECT_EQ(t[size_t(index)], value) << "entry " << index;
    EXPECT_EQ(std::accumulate(t.begin(), t.end(), 0), -136);
}

struct Shape {
    const char* name;
    Grid grid;
    int volumes, cavities;
    // euler8 is eight times the Euler characteristic: one solid piece gives 8, a ring 0, and a
    // hollow cube or two separate pieces 16.
    int64_t euler8;
};

std::vector<Shape> Shapes() {
    // The corner-touching cubes count as one volume, so matter voxels sharing only a corner are
    // joined. The pocket open only across an edge still counts as a cavity, so background is not
    // joined through an edge.
    return {{"solid cube", testing::SolidCube(), 1, 0, 8},
            {"ring", testing::Ring(), 1, 0, 0},
            {"hollow cube", testing::HollowCube(), 1, 1, 16},
            {"two cubes", testing::TwoCubes(), 2, 0, 16},
            {"corner-touching cubes", testing::CornerTouchingCubes(), 1, 0, 8},
            {"pocket open only across an edge", testing::DiagonalPocket(), 1, 1, 16}};
}

TEST(Topology, CountsOfSmallShapes) {
    for (Shape& s : Shapes()) {
        SCOPED_TRACE(s.name);
        const std::vector<uint8_t> before = s.grid.bytes;
        EXPECT_EQ(EulerNumber8(s.grid.bytes.data(), s.grid.dims()), s.euler8);
        EXPECT_EQ(CountVolumes(s.grid.bytes.data(), s.grid.dims(), nullptr), s.volumes);
        EXPECT_EQ(CountCavities(s.grid.bytes.data(), s.grid.dims()), s.cavities);
        EXPECT_EQ(s.grid.bytes, before) << "the counts leave the volume as it was";
    }
}

TEST(Topology, EulerSumSkipsUniformRunsExactly) {
    // long rows exercise the eight-window runs, with edges falling at every alignment
    for (int start = 1; start < 10; ++start) {
        // start runs from 1 to 9 and the end shifts with start%3, so the box's ends fall at every
        // offset along the row.
        Grid g(40, 4, 4);
        g.Box(start, 1, 1, 30 + start % 3, 2, 2);
        EXPECT_EQ(EulerNumber8(g.bytes.data(), g.dims()), 8) << "start " << start;
        // Clearing the single slice x=start+5 splits the box into two pieces, so the sum doubles
        // from 8 to 16.
        g.Box(start + 5, 1, 1, start + 5, 2, 2, 0);  // cut in two
        EXPECT_EQ(EulerNumber8(g.bytes.data(), g.dims()), 16) << "start " << start;
    }
}

TEST(Topology, EulerChangeIsTheDifferenceOfTheWholeSums) {
    Grid g = testing::Ring();
    const uint32_t dims = g.dims();
    for (int32_t z = 0; z < g.nz; ++z)
        for (int32_t y = 0; y < g.ny; ++y)
            for (int32_t x = 0; x < g.nx; ++x) {
                const uint8_t old = g.at(x, y, z);
                g.at(x, y, z) = 0;
                const int64_t without = EulerNumber8(g.bytes.data(), dims);
                g.at(x, y, z) = 1;
                const int64_t with = EulerNumber8(g.bytes.data(), dims);
                g.at(x, y, z) = old;
                // For each voxel, EulerChange8 must equal the whole sum with the voxel cleared
                // minus the sum with it set, whatever the voxel held. It must also leave that
                // voxel's value as it found it.
                ASSERT_EQ(EulerChange8(g.bytes.data(), dims, Pack(x, y, z)), without - with)
                    << x << "," << y << "," << z;
                ASSERT_EQ(g.at(x, y, z), old);
            }
}

using Locate = std::optional<std::vector<uint32_t>> (*)(uint8_t*, uint32_t, WorkerTask*);

TEST(Topology, BothMethodsFindTheRingsHandle) {
    struct Method {
        const char* name;
        Locate locate;
        uint8_t originalValue;  // removing cuts the ring, adding fills the hole
    };
    for (const Method& m : {Method{"remove", LocateByRemoving, 1},
                            Method{"add", LocateByAdding, 0}}) {
        SCOPED_TRACE(m.name);
        Grid ring = testing::Ring();
        const Grid original = ring;
        // With a null task there is no log and nothing can cancel the search.
        auto found = m.locate(ring.bytes.data(), ring.dims(), nullptr);
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->size(), 1u);
        const uint32_t p = (*found)[0];
        EXPECT_EQ(Grid(original).at(X(p), Y(p), Z(p)), m.originalValue);
        // every voxel of the ring's wall touches the hole's column within one step
        EXPECT_LE(std::abs(X(p) - 3), 2);
        EXPECT_LE(std::abs(Y(p) - 3), 2);

        Grid cube = testing::SolidCube();
        auto none = m.locate(cube.bytes.data(), cube.dims(), nullptr);
        ASSERT_TRUE(none.has_value());
        // A shape without a handle gives an empty list, not nullopt.
        EXPECT_TRUE(none->empty());
    }
}

// A slab with two holes: two handles, each found once and logged with its position.
TEST(Topology, TwoHandlesAreEachFoundOnce) {
    for (Locate locate : {LocateByRemoving, LocateByAdding}) {
        // A 10×5×2 slab with one-voxel holes through its thickness at (3,3) and (8,3) of the grid.
        Grid g = Grid(12, 7, 4).Box(1, 1, 1, 10, 5, 2).Box(3, 3, 1, 3, 3, 2, 0).Box(8, 3, 1, 8, 3, 2, 0);
        struct Sink : WorkerSink {
            std::vector<WorkerPost> posts;
            void Post(WorkerPost p) override { posts.push_back(std::move(p)); }
        } sink;
        WorkerTask task;
        task.Attach(sink);
        auto found = locate(g.bytes.data(), g.dims(), &task);
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->size(), 2u);
        // The two handles come back one near each hole, the left one first.
        EXPECT_LT(X((*found)[0]), 6);
        EXPECT_GT(X((*found)[1]), 5);
        // the handle that completes the count ends the search before it is logged
        std::string log;
        for (const WorkerPost& p : sink.posts)
            if (p.message == WM_WORKER_TEXT) log += p.text;
        const uint32_t first = (*found)[0];
        EXPECT_EQ(log, "Handle located near (" + std::to_string(X(first)) + "," +
                           std::to_string(Y(first)) + "," + std::to_string(Z(first)) + ")\n");
    }
}

TEST(Topology, LabelVolumesNumbersPiecesInScanOrder) {
    Grid g(20, 3, 3);
    // Pieces start at x = 1, 5, 9, 13 and 17, and odd i adds one voxel, so the pieces stay apart
    // along the row.
    for (int i = 0; i < 5; ++i) g.Box(1 + 4 * i, 1, 1, 1 + 4 * i + (i % 2), 1, 1);  // sizes 1,2,1,2,1
    // Labels start at 2 and follow scan order: the first piece gets 2 (size 1), the second 3 (size
    // 2) and the fifth 6 (size 1). Label 7 is unused. sizes is indexed by label, and the bytes are
    // rewritten with the labels.
    auto sizes = LabelVolumes(g.bytes.data(), g.dims(), nullptr);
    ASSERT_TRUE(sizes.has_value());
    EXPECT_EQ((*sizes)[2], 1);
    EXPECT_EQ((*sizes)[3], 2);
    EXPECT_EQ((*sizes)[6], 1);
    EXPECT_EQ((*sizes)[7], 0);
    EXPECT_EQ(g.at(5, 1, 1), 3);
    EXPECT_EQ(g.at(17, 1, 1), 6);

    Grid empty(3, 3, 3);
    // A volume with no matter gives nullopt.
    EXPECT_FALSE(LabelVolumes(empty.bytes.data(), empty.dims(), nullptr).has_value());
}

TEST(Topology, LabelVolumesStopsNumberingAt255) {
    Grid g(40, 40, 3);
    int pieces = 0;
    // Isolated voxels at odd x and y on one slice make 20×20=400 pieces.
    for (int y = 1; y < 40; y += 2)
        for (int x = 1; x < 40; x += 2) g.at(x, y, 1) = 1, ++pieces;
    ASSERT_GT(pieces, 254);
    auto sizes = LabelVolumes(g.bytes.data(), g.dims(), nullptr);
    ASSERT_TRUE(sizes.has_value());
    // Labels 2 to 255 number 254 pieces, and the last one numbered has size 1. Every piece after
    // that keeps the byte 1.
    EXPECT_EQ((*sizes)[255], 1);
    EXPECT_EQ(g.Count(1), pieces - 254);
}

TEST(Topology, EnclosedMaskKeepsWallAndEnclosedBackground) {
    // EnclosedMask leaves 1 on matter and on background not reachable from outside, and 0 on the
    // outer background. For the hollow cube that is the whole 7×7×7 block; for the pocket it is
    // the block minus the notch at (1,1,3).
    const std::pair<Grid, Grid> cases[] = {
        {testing::HollowCube(), Grid(9, 9, 9).Box(1, 1, 1, 7, 7, 7)},
        // the notch on the edge is outside; the pocket behind it is enclosed
        {testing::DiagonalPocket(), Grid(7, 7, 7).Box(1, 1, 1, 5, 5, 5).Box(1, 1, 3, 1, 1, 3, 0)}};
    for (auto [g, expected] : cases) {
        ASSERT_TRUE(EnclosedMask(g.bytes.data(), g.dims(), nullptr));
        EXPECT_EQ(g.bytes, expected.bytes);
    }
    Grid ring = testing::Ring();
    const Grid before = ring;
    ASSERT_TRUE(EnclosedMask(ring.bytes.data(), ring.dims(), nullptr));
    EXPECT_EQ(ring.bytes, before.bytes) << "a handle is not a cavity";
}

TEST(Topology, CancelStopsTheScans) {
    struct Sink : WorkerSink {
        void Post(WorkerPost) override {}
    } sink;
    WorkerTask task;
    task.Attach(sink);
    // Cancel is set before any call. CountVolumes then gives 0 and leaves the bytes as they were,
    // LabelVolumes and EnclosedMask report failure, and the locator returns an empty list.
    task.cancelRequested = 1;
    Grid g = testing::TwoCubes();
    EXPECT_EQ(CountVolumes(g.bytes.data(), g.dims(), &task), 0);
    EXPECT_EQ(g.bytes, testing::TwoCubes().bytes);
    EXPECT_FALSE(LabelVolumes(g.bytes.data(), g.dims(), &task).has_value());
    Grid hollow = testing::HollowCube();
    EXPECT_FALSE(EnclosedMask(hollow.bytes.data(), hollow.dims(), &task));
    Grid ring = testing::Ring();
    auto found = LocateByRemoving(ring.bytes.data(), ring.dims(), &task);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->empty());
}

}  // namespace
}  // namespace sulcan
