// Overlay colours on the mesh: insertion by layer and migration mode with the spread onto white
// matter, the order of points and lists, migration through the graph's layers, growth, the
// vertex colours from the voxels around a point, the whole stage with overlay files (clipping,
// its log, progress, cancel and failures), and the colours kept through the decimation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>

#include <vtkPointData.h>
#include <vtkPoints.h>

#include "mesh/isosurface.h"
#include "mesh/messages.h"
#include "mesh/overlay_colouring.h"
#include "mesh/post_process.h"
#include "platform/format.h"
#include "platform/testing/ScriptedUi.h"
#include "project/overlay_file.h"
#include "tests/mesh/mesh_support.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

using namespace PackedVoxel;
using Rgba = std::array<uint8_t, 4>;

constexpr Rgba kNone{255, 255, 255, 255};
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;

Rgba Direct(uint32_t c) {
    return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 253};
}
Rgba Copied(uint32_t c) {
    return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 254};
}

// The solid's box as the insertion sees it: tissue marks, layer bytes and the colours, with
// box voxel (1, 1, 1) at classification position (10, 10, 10).
struct Box {
    int32_t n;
    uint32_t origin = Pack(10, 10, 10);
    std::vector<uint8_t> marks, layers;
    ColourVolume colours;

    explicit Box(int32_t size)
        : n(size),
          marks(size_t(n * n * n), 0),
          layers(size_t(n * n * n), 0),
          colours(Pack(uint32_t(n), uint32_t(n), uint32_t(n))) {}
    size_t at(int32_t i, int32_t j, int32_t k) const { return size_t(i + n * (j + n * k)); }
    void White(int32_t i, int32_t j, int32_t k) { marks[at(i, j, k)] = kWhiteMark; }
    void Gray(int32_t i, int32_t j, int32_t k, uint8_t layer) {
        marks[at(i, j, k)] = kGrayMark;
        layers[at(i, j, k)] = layer;
    }
    // The classification position of a box voxel.
    uint32_t Position(int32_t i, int32_t j, int32_t k) const {
        return Pack(uint32_t(i + 9), uint32_t(j + 9), uint32_t(k + 9));
    }
    Rgba Colour(int32_t i, int32_t j, int32_t k) const {
        const uint8_t* c = colours.At(i, j, k);
        return {c[0], c[1], c[2], c[3]};
    }
    void Paint(int32_t i, int32_t j, int32_t k, Rgba c) {
        std::copy(c.begin(), c.end(), colours.At(i, j, k));
    }
    struct Point {
        int32_t i, j, k;
        uint32_t colour;
    };
    void Insert(const std::vector<Point>& points, int32_t mode) {
        OverlaySet set;
        for (const Point& p : points) {
            set.positions.push_back(Position(p.i, p.j, p.k));
            set.colours.push_back(p.colour);
        }
        InsertOverlayPoints(set, marks.data(), layers.data(), origin, mode, colours);
    }
    int Count(uint8_t state) const {
        int count = 0;
        for (size_t v = 3; v < colours.rgba.size(); v += 4) count += colours.rgba[v] == state;
        return count;
    }
};

// ---- insertion

TEST(OverlayInsertion, APointLandsInLayerOneOrWithTheAllVoxelModes) {
    struct Case {
        const char* what;
        uint8_t mark, layer;
        int32_t mode;
        bool coloured;
    };
    const Case cases[] = {
        {"white, only layer 1", kWhiteMark, 0, 0, false},
        {"white, migrate from layer 1", kWhiteMark, 0, 1, false},
        {"white, all voxels", kWhiteMark, 0, 2, true},
        {"white, all voxels and migrate", kWhiteMark, 0, 3, true},
        {"layer 2, only layer 1", kGrayMark, 2, 0, false},
        {"layer 2, all voxels", kGrayMark, 2, 2, true},
        {"outside the solid, all voxels", 0, 0, 3, true},
        {"layer 1, only layer 1", kGrayMark, 1, 0, true},
        {"layer 1, migrate", kGrayMark, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box box(5);
        box.marks[box.at(2, 2, 2)] = c.mark;
        box.layers[box.at(2, 2, 2)] = c.layer;
        box.Insert({{2, 2, 2, kRed}}, c.mode);
        EXPECT_EQ(box.Colour(2, 2, 2), c.coloured ? Direct(kRed) : kNone);
        EXPECT_EQ(box.Count(253), c.coloured ? 1 : 0);
        EXPECT_EQ(box.Count(254), 0);  // nothing spreads from outside layer 1
    }
}

TEST(OverlayInsertion, ALayerOnePointSpreadsToUncolouredWhiteNeighboursOnly) {
    Box box(7);
    box.Gray(3, 3, 3, 1);
    for (int32_t k = 2; k <= 4; ++k)
        for (int32_t j = 2; j <= 4; ++j) box.White(2, j, k);  // the white face below x = 3
    box.Gray(4, 3, 3, 2);
    box.White(1, 3, 3);  // two steps away
    box.Paint(2, 4, 4, Direct(kBlue));
    box.Paint(2, 2, 2, Copied(kGreen));
    box.Insert({{3, 3, 3, kYellow}}, 0);
    EXPECT_EQ(box.Colour(3, 3, 3), Direct(kYellow));
    EXPECT_EQ(box.Colour(2, 3, 3), Copied(kYellow));
    EXPECT_EQ(box.Colour(2, 2, 4), Copied(kYellow));  // across an edge
    EXPECT_EQ(box.Count(254), 8);  // seven of the face's nine white voxels, and the green one
    // gray, empty and distant voxels stay; so do colours already there
    EXPECT_EQ(box.Colour(4, 3, 3), kNone);
    EXPECT_EQ(box.Colour(3, 2, 3), kNone);
    EXPECT_EQ(box.Colour(1, 3, 3), kNone);
    EXPECT_EQ(box.Colour(2, 4, 4), Direct(kBlue));
    EXPECT_EQ(box.Colour(2, 2, 2), Copied(kGreen));
}

TEST(OverlayInsertion, TheLaterPointOfAListWinsAndADirectColourBeatsASpreadOne) {
    Box box(7);
    box.Gray(3, 3, 3, 1);
    box.White(2, 3, 3);
    box.White(2, 2, 3);
    box.Insert({{3, 3, 3, kRed}, {3, 3, 3, kBlue}}, 0);
    EXPECT_EQ(box.Colour(3, 3, 3), Direct(kBlue));
    EXPECT_EQ(box.Colour(2, 3, 3), Copied(kBlue));

    // a point on a white voxel (all voxels) keeps its colour against a layer-1 neighbour's
    // spread, whichever comes first in the list
    for (bool whiteFirst : {true, false}) {
        SCOPED_TRACE(whiteFirst);
        Box b(7);
        b.Gray(3, 3, 3, 1);
        b.White(2, 3, 3);
        b.White(2, 2, 3);
        const Box::Point onWhite{2, 3, 3, kGreen}, onGray{3, 3, 3, kRed};
        b.Insert(whiteFirst ? std::vector<Box::Point>{onWhite, onGray}
                            : std::vector<Box::Point>{onGray, onWhite},
                 2);
        EXPECT_EQ(b.Colour(2, 3, 3), Direct(kGreen));
        EXPECT_EQ(b.Colour(2, 2, 3), Copied(kRed));
    }
}

TEST(OverlayInsertion, PointsOnThePaddingOrOutsideTheBoxAreSkipped) {
    Box box(5);
    OverlaySet set;
    for (uint32_t p :
         {Pack(9, 11, 11), Pack(13, 11, 11), Pack(11, 11, 13), Pack(1000, 11, 11), Pack(0, 0, 0)}) {
        set.positions.push_back(p);
        set.colours.push_back(kRed);
    }
    InsertOverlayPoints(set, box.marks.data(), box.layers.data(), box.origin, 3, box.colours);
    EXPECT_EQ(box.Count(255), 125);
}

// ---- migration

struct GraphNode {
    int32_t i, j, k, layer;
    std::vector<int32_t> edges;
};

// A graph over box positions (origin (10, 10, 10)).
GrayFileContents Graph(const std::vector<GraphNode>& nodes) {
    GrayFileContents g;
    for (const GraphNode& n : nodes) {
        g.nodes.push_back(
            {n.i + 9, n.j + 9, n.k + 9, int32_t(n.edges.size()), int32_t(g.edges.size()), n.layer});
        g.edges.insert(g.edges.end(), n.edges.begin(), n.edges.end());
    }
    g.nodeCount = int32_t(g.nodes.size());
    g.edgeCount = int32_t(g.edges.size());
    return g;
}

TEST(OverlayMigration, ColoursMoveOutLayerByLayerUntilALayerIsMissing) {
    Box box(9);
    GrayFileContents g = Graph({
        /* 0 */ {2, 2, 2, 1, {}},
        /* 1 */ {3, 2, 2, 2, {0}},           // takes red from layer 1
        /* 2 */ {4, 2, 2, 3, {1}},           // and on to layer 3 in the next pass
        /* 3 */ {2, 4, 2, 1, {}},            // uncoloured layer 1
        /* 4 */ {2, 5, 2, 1, {}},            // blue layer 1
        /* 5 */ {3, 4, 2, 2, {1, 3, 4, 0}},  // layer 2 neighbour skipped, uncoloured skipped: blue
        /* 6 */ {3, 6, 2, 2, {3}},           // only an uncoloured neighbour: stays
        /* 7 */ {3, 7, 2, 2, {0}},           // its own colour stays
        /* 8 */ {6, 2, 2, 5, {}},            // yellow, but there is no layer 4
        /* 9 */ {7, 2, 2, 6, {8}},           // so the loop ends before layer 6
        /* 10 */ {3, 3, 4, 2, {99, -1, 0}},  // edges to no node are passed over
        /* 11 */ {3, 4, 4, 2, {0}},          // edge range beyond the list (set below)
        /* 12 */ {0, 2, 2, 1, {}},           // on the padding: no source
        /* 13 */ {3, 5, 4, 2, {12}},
    });
    g.nodes[11].firstEdge = 1000;
    box.Paint(2, 2, 2, Direct(kRed));
    box.Paint(2, 5, 2, Direct(kBlue));
    box.Paint(3, 7, 2, Direct(kGreen));
    box.Paint(6, 2, 2, Direct(kYellow));
    box.Paint(0, 2, 2, Direct(kGreen));
    MigrateOverlays(g, box.origin, box.colours, {});
    EXPECT_EQ(box.Colour(3, 2, 2), Copied(kRed));
    EXPECT_EQ(box.Colour(4, 2, 2), Copied(kRed));
    EXPECT_EQ(box.Colour(3, 4, 2), Copied(kBlue));
    EXPECT_EQ(box.Colour(3, 6, 2), kNone);
    EXPECT_EQ(box.Colour(3, 7, 2), Direct(kGreen));
    EXPECT_EQ(box.Colour(7, 2, 2), kNone);
    EXPECT_EQ(box.Colour(3, 3, 4), Copied(kRed));
    EXPECT_EQ(box.Colour(3, 4, 4), kNone);
    EXPECT_EQ(box.Colour(3, 5, 4), kNone);
    EXPECT_EQ(box.Count(254), 4);

    // with a layer-4 node inside the box the loop goes on to layer 6
    g = Graph({{6, 2, 2, 5, {}},
               {7, 2, 2, 6, {0}},
               {5, 5, 5, 4, {}},
               {5, 6, 5, 3, {}},
               {5, 7, 5, 2, {}},
               {5, 7, 6, 1, {}}});
    MigrateOverlays(g, box.origin, box.colours, {});
    EXPECT_EQ(box.Colour(7, 2, 2), Copied(kYellow));
}

// ---- growth

TEST(OverlayGrowth, TwoRoundsReachTwoStepsAndNeverOverwrite) {
    Box box(11);
    box.Paint(2, 5, 5, Direct(kRed));
    box.Paint(4, 5, 5, Direct(kBlue));
    box.Paint(4, 7, 5, Copied(kGreen));
    const Box before = box;
    GrowOverlays(2, box.colours, {});
    auto steps = [](int32_t i, int32_t j, int32_t k, int32_t si, int32_t sj, int32_t sk) {
        return std::max({std::abs(i - si), std::abs(j - sj), std::abs(k - sk)});
    };
    for (int32_t k = 0; k < 11; ++k)
        for (int32_t j = 0; j < 11; ++j)
            for (int32_t i = 0; i < 11; ++i) {
                const Rgba was = before.Colour(i, j, k);
                if (was != kNone) {
                    EXPECT_EQ(box.Colour(i, j, k), was);
                    continue;
                }
                const bool padding = i == 0 || j == 0 || k == 0 || i == 10 || j == 10 || k == 10;
                const int32_t near = std::min(
                    {steps(i, j, k, 2, 5, 5), steps(i, j, k, 4, 5, 5), steps(i, j, k, 4, 7, 5)});
                const uint8_t state = box.Colour(i, j, k)[3];
                EXPECT_EQ(state, !padding && near <= 2 ? 254 : 255) << i << " " << j << " " << k;
            }
    // the later source in storage order gives the colour where two meet
    EXPECT_EQ(box.Colour(3, 5, 5), Copied(kBlue));
    EXPECT_EQ(box.Colour(1, 5, 5), Copied(kRed));
    EXPECT_EQ(box.Colour(4, 9, 5), Copied(kGreen));
}

// ---- vertex colours

TEST(VertexOverlayColours, FromTheOneToEightVoxelsAroundThePoint) {
    Box box(5);
    box.Paint(2, 2, 2, Direct(0xFF0000));
    box.Paint(3, 2, 2, Direct(0x000081));
    box.Paint(2, 3, 2, Copied(0x00FF00));
    box.Paint(3, 3, 2, Copied(0x0000FF));
    box.Paint(4, 1, 1, Direct(0x102030));
    struct Case {
        const char* what;
        double x, y, z;
        Rgba expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"on a voxel centre", 2, 2, 2, Direct(0xFF0000)},
        {"within 0.0001 of a centre", 2.00009, 2.00005, 2, Direct(0xFF0000)},
        {"on the face between two direct colours", 2.5, 2, 2, {127, 0, 64, 253}},
        {"direct beats copied", 2, 2.5, 2, Direct(0xFF0000)},
        {"on the edge of four", 2.5, 2.5, 2, {127, 0, 64, 253}},
        {"copied only", 2.5, 3, 2, {0, 127, 127, 254}},
        {"on a face with one colour", 2.5, 2, 1.5, {127, 0, 64, 253}},
        {"nothing", 1, 1, 1, kNone},
        {"beyond the box: the last voxel", 7.5, 1, 1, Direct(0x102030)},
        {"below the box: the first voxel", -3, 2, 2, kNone},
        {"not a number", nan, 2, 2, kNone},
    };
    vtkNew<vtkPolyData> mesh;
    vtkNew<vtkPoints> points;
    for (const Case& c : cases) points->InsertNextPoint(c.x, c.y, c.z);
    mesh->SetPoints(points);
    auto colours = VertexOverlayColours(mesh, box.colours, {});
    ASSERT_TRUE(colours);
    EXPECT_STREQ(colours->GetName(), kOverlayColourArray);
    ASSERT_EQ(colours->GetNumberOfComponents(), 4);
    for (size_t p = 0; p < std::size(cases); ++p) {
        SCOPED_TRACE(cases[p].what);
        const uint8_t* c = colours->GetPointer(4 * vtkIdType(p));
        EXPECT_EQ((Rgba{c[0], c[1], c[2], c[3]}), cases[p].expected);
    }
}

// ---- the stage with overlay files

// A 9^3 box at classification (10, 10, 10): white matter at box x 2..3, gray layer 1 at x 4,
// layer 2 at x 5; a mesh of one point on each voxel centre of the row y = z = 4.
class OverlayStage : public ::testing::Test {
  protected:
    OverlayStage() : layers(9 * 9 * 9, 0) {
        settings.SetProjectPath(dir / "p.qxp");
        solid.dims = Pack(9, 9, 9);
        solid.origin = Pack(10, 10, 10);
        solid.padded = true;
        solid.bytes.assign(9 * 9 * 9, 0);
        for (int32_t k = 1; k <= 7; ++k)
            for (int32_t j = 1; j <= 7; ++j)
                for (int32_t i = 2; i <= 5; ++i) {
                    solid.bytes[at(i, j, k)] = 1;
                    if (i >= 4) layers[at(i, j, k)] = uint8_t(i - 3);
                }
        vtkNew<vtkPoints> points;
        for (int32_t i = 0; i < 9; ++i) points->InsertNextPoint(i, 4, 4);
        mesh->SetPoints(points);
        settings.SetMigrationMode(0);
        task.Attach(sink);
        task.SetStage(9, 11);
    }
    static size_t at(int32_t i, int32_t j, int32_t k) { return size_t(i + 9 * (j + 9 * k)); }
    // An overlay file of one colour with points at box positions; added to the list.
    void List(OverlayList list, const std::string& name, uint32_t colour,
              const std::vector<std::array<int32_t, 3>>& boxPoints) {
        std::string text = Format("%% %s\n1\n%d %d %d\n", name.c_str(), int(colour >> 16),
                                  int(colour >> 8 & 255), int(colour & 255));
        for (const auto& p : boxPoints)
            text += Format("%d %d %d 1\n", p[0] + 9, p[1] + 9, p[2] + 9);
        testing::WriteWholeFile(dir / name, text);
        settings.AddListEntry(list, dir / name);
    }
    bool Run() {
        return ColourMeshWithOverlays(settings, {32, 32, 32}, mesh, solid, layers, graph, ui,
                                      TaskLink{&task});
    }
    Rgba Vertex(int32_t i) const {
        auto* c = vtkUnsignedCharArray::SafeDownCast(mesh->GetPointData()->GetScalars());
        const uint8_t* v = c->GetPointer(4 * i);
        return {v[0], v[1], v[2], v[3]};
    }

    testing::TempDir dir;
    ProjectSettings settings;
    SolidVolume solid;
    std::vector<uint8_t> layers;
    GrayFileContents graph;
    vtkNew<vtkPolyData> mesh;
    testing::ScriptedUi ui;
    testing::PostLog sink;
    WorkerTask task;
};

using Flag = ProjectSettings::Flag;

TEST_F(OverlayStage, CutsOverFunctionalOverRoisWithTheLogAndTenCheckpoints) {
    // every list on box (4, 4, 4) (layer 1); functional and ROI also on (4, 4, 5) and
    // (4, 4, 6) for the functional-over-ROI order and the ROI alone
    List(OverlayList::Roi, "roi.txt", kGreen, {{4, 4, 4}, {4, 5, 4}, {4, 6, 4}});
    List(OverlayList::Functional, "f.txt", kBlue, {{4, 4, 4}, {4, 5, 4}});
    List(OverlayList::Cut, "cut.txt", kRed, {{4, 4, 4}});
    settings.SetFlag(Flag::OverlayRois, 1);
    settings.SetFlag(Flag::OverlayFunctional, 1);
    settings.SetFlag(Flag::OverlayCuts, 1);
    settings.SetGrowVoxels(1);
    settings.SetMigrationMode(1);
    ASSERT_TRUE(Run());
    auto* scalars = mesh->GetPointData()->GetScalars();
    ASSERT_TRUE(scalars);
    EXPECT_STREQ(scalars->GetName(), kOverlayColourArray);
    EXPECT_EQ(Vertex(4), Direct(kRed));
    EXPECT_EQ(Vertex(3), Copied(kRed));   // white, spread from layer 1
    EXPECT_EQ(Vertex(2), Copied(kRed));   // white, grown
    EXPECT_EQ(Vertex(5), Copied(kBlue));  // grown: the later neighbour in storage order
    EXPECT_EQ(Vertex(6), kNone);          // one round only
    EXPECT_EQ(Vertex(0), kNone);          // padding
    EXPECT_EQ(solid.bytes[at(2, 4, 4)], kWhiteMark);
    EXPECT_EQ(solid.bytes[at(5, 4, 4)], kGrayMark);

    // functional over ROI, ROI alone: read through a second row of points
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(4, 5, 4);
    points->InsertNextPoint(4, 6, 4);
    mesh->SetPoints(points);
    mesh->GetPointData()->Initialize();
    sink.posts.clear();
    ASSERT_TRUE(Run());
    EXPECT_EQ(Vertex(0), Direct(kBlue));
    EXPECT_EQ(Vertex(1), Direct(kGreen));
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{msg::kReadingRoiOverlays, msg::kReadingFunctionalOverlays,
                                        msg::kReadingCutOverlays, msg::kInsertingOverlays,
                                        msg::kMigratingOverlays, Format(msg::kGrowingOverlays, 1),
                                        msg::kAssigningOverlayColours}));
    // 9 + 2k/100 at k = 10..100 with only the changes posted
    EXPECT_EQ(sink.progress(), (std::vector<int>{9, 10, 11}));
    EXPECT_TRUE(ui.prompts().empty());
}

TEST_F(OverlayStage, ClippedFunctionalDataKeepsTheRoiColoursVisibleWithoutTheRoiFlag) {
    // ROI on rows y = 4..5; functional on y = 5..6, so only y = 5 survives the clipping
    List(OverlayList::Roi, "roi.txt", kGreen, {{4, 4, 4}, {4, 5, 4}});
    List(OverlayList::Functional, "f.txt", kBlue, {{4, 5, 4}, {4, 6, 4}});
    settings.SetFlag(Flag::OverlayFunctional, 1);
    settings.SetFlag(Flag::ClipFunctionalToRois, 1);
    vtkNew<vtkPoints> points;
    for (int32_t j = 4; j <= 6; ++j) points->InsertNextPoint(4, j, 4);
    mesh->SetPoints(points);
    ASSERT_TRUE(Run());
    EXPECT_EQ(Vertex(0), Direct(kGreen));
    EXPECT_EQ(Vertex(1), Direct(kBlue));
    EXPECT_EQ(Vertex(2), kNone);
    EXPECT_TRUE(sink.HasText(msg::kReadingRoiOverlays));
    EXPECT_TRUE(sink.HasText(msg::kClippingFunctional));
    EXPECT_FALSE(sink.HasText(msg::kMigratingOverlays));  // mode 0
    EXPECT_FALSE(sink.HasText(msg::kReadingCutOverlays));

    // without the clip the ROI list is not read at all
    settings.SetFlag(Flag::ClipFunctionalToRois, 0);
    mesh->GetPointData()->Initialize();
    sink.posts.clear();
    ASSERT_TRUE(Run());
    EXPECT_FALSE(sink.HasText(msg::kReadingRoiOverlays));
    EXPECT_EQ(Vertex(0), kNone);
    EXPECT_EQ(Vertex(2), Direct(kBlue));
}

TEST_F(OverlayStage, FailuresAndCancels) {
    List(OverlayList::Roi, "roi.txt", kGreen, {{4, 4, 4}});
    testing::WriteWholeFile(dir / "bad.txt", "1\n1 2\n");
    settings.AddListEntry(OverlayList::Cut, dir / "bad.txt");
    settings.SetFlag(Flag::OverlayRois, 1);

    // a mesh without points
    vtkNew<vtkPolyData> empty;
    ui.Expect(msg::kErrorAssigningColours);
    EXPECT_FALSE(ColourMeshWithOverlays(settings, {32, 32, 32}, empty, solid, layers, graph, ui,
                                        TaskLink{&task}));
    EXPECT_TRUE(ui.allAnswered());

    // a read error answered with Cancel ends the stage after the reader's message
    settings.SetFlag(Flag::OverlayCuts, 1);
    const std::string error =
        Format(msg::kOverlayReadErrorFormat, "Cut", "palette", 2, (dir / "bad.txt").c_str()) +
        msg::kOverlayReadErrorChoice;
    ui.Expect(error, Answer::Cancel);
    sink.posts.clear();
    EXPECT_FALSE(Run());
    EXPECT_TRUE(ui.allAnswered());
    EXPECT_FALSE(sink.HasText(msg::kInsertingOverlays));
    // OK goes on without that file
    ui.Expect(error, Answer::Ok);
    EXPECT_TRUE(Run());
    EXPECT_EQ(Vertex(4), Direct(kGreen));

    // a cancel at any checkpoint before the last ends it without a message and without colours
    settings.SetFlag(Flag::OverlayCuts, 0);
    settings.SetGrowVoxels(3);
    settings.SetMigrationMode(3);
    for (int checkpoint = 0; checkpoint < 9; ++checkpoint) {
        SCOPED_TRACE(checkpoint);
        mesh->GetPointData()->Initialize();
        task.cancelRequested = 0;
        task.SetStage(0, 1000);  // a post at every checkpoint: 100, 200, ...
        int seen = 0;
        sink.onPost = [&](const WorkerPost& p) {
            if (p.message == WM_WORKER_PROGRESS && seen++ == checkpoint) task.cancelRequested = 1;
        };
        const size_t prompts = ui.prompts().size();
        EXPECT_FALSE(Run());
        EXPECT_EQ(ui.prompts().size(), prompts);
        EXPECT_FALSE(mesh->GetPointData()->GetScalars());
    }
}

// ---- through the decimation

TEST(OverlayColours, TheDecimationKeepsEveryColouredVertex) {
    // a 10 x 10 x 4 slab of white with a layer-1 sheet on top; an ROI disc on the sheet
    const int32_t n = 16;
    testing::Solid s(n, n, 8);
    std::vector<uint8_t> layers(s.bytes.size(), 0);
    OverlaySet roi;
    for (int32_t y = 2; y <= 13; ++y)
        for (int32_t x = 2; x <= 13; ++x) {
            for (int32_t z = 2; z <= 4; ++z) s.at(x, y, z) = 1;
            s.at(x, y, 5) = 1;
            layers[size_t(x + n * (y + n * 5))] = 1;
            if ((x - 7) * (x - 7) + (y - 7) * (y - 7) <= 6) {
                roi.positions.push_back(Pack(uint32_t(x + 9), uint32_t(y + 9), 5 + 9));
                roi.colours.push_back(0xC82864);
            }
        }
    testing::ScriptedUi ui;
    WorkingMesh mesh = CubeFaceIsosurface(s.bytes.data(), s.dims(), ui, {});
    ASSERT_TRUE(mesh);
    SolidVolume solid{s.bytes, s.dims(), Pack(10, 10, 10), true};
    MarkTissue(solid.bytes, layers);
    ColourVolume colours(solid.dims);
    InsertOverlayPoints(roi, solid.bytes.data(), layers.data(), solid.origin, 0, colours);
    auto array = VertexOverlayColours(mesh, colours, {});
    ASSERT_TRUE(array);
    mesh->GetPointData()->SetScalars(array);

    using Key = std::array<double, 3>;
    auto coloured = [](vtkPolyData* m) {
        std::map<Key, Rgba> out;
        auto* c =
            vtkUnsignedCharArray::SafeDownCast(m->GetPointData()->GetArray(kOverlayColourArray));
        for (vtkIdType p = 0; c && p < m->GetNumberOfPoints(); ++p) {
            const uint8_t* v = c->GetPointer(4 * p);
            Key k;
            m->GetPoint(p, k.data());
            if (v[3] != 255) out[k] = {v[0], v[1], v[2], v[3]};
        }
        return out;
    };
    const auto before = coloured(mesh);
    ASSERT_GT(before.size(), 20u);
    for (const auto& [at, rgba] : before) EXPECT_EQ(rgba[0], 0xC8);

    DecimationParameters p;
    p.targetTriangles = 0;
    WorkingMesh decimated = DecimateMesh(mesh, p, ui, {});
    ASSERT_TRUE(decimated);
    EXPECT_LT(decimated->GetNumberOfPolys(), mesh->GetNumberOfPolys());
    EXPECT_EQ(coloured(decimated), before);
}

}  // namespace
}  // namespace sulcan
