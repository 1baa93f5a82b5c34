// The build job on small documents: the solid of the VOI and its gray layers, the log of a whole
// build, the failures with their messages, cancelling, and closed surfaces from a ball.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "mesh/build_job.h"
#include "mesh/mesh_files.h"
#include "mesh/messages.h"
#include "mesh/surface_volume.h"
#include "platform/format.h"
#include "platform/testing/ScriptedUi.h"
#include "segment/gray_graph.h"
#include "segment/gray_grower.h"
#include "tests/mesh/mesh_support.h"
#include "tests/support/temp_dir.h"
#include "volume/CSulcanDoc.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

using Flag = ProjectSettings::Flag;
using namespace PackedVoxel;

// Writes each value as four bytes, most significant first, so BE({1}) gives the bytes 0,0,0,1.
std::string BE(std::initializer_list<int32_t> values) {
    std::string out;
    for (int32_t v : values)
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(uint32_t(v) >> shift));
    return out;
}

struct Node {
    int32_t x, y, z, layer;
};

// A gray file of isolated nodes (no edges), from the layout.
std::string GrayFile(const std::vector<Node>& nodes) {
    // The header holds the 16³ size, the node count and a zero. Each node then takes six integers
    // with its layer last, and the two middle ones are zero.
    std::string out = BE({16, 16, 16, int32_t(nodes.size()), 0});
    for (const Node& n : nodes) out += BE({n.x, n.y, n.z, 0, 0, n.layer});
    return out;
}

// Each test gets a fresh 16³ project with empty anatomy, its files in a temporary directory, no
// gray layers and no viewer start. A test changes these settings and then calls Run.
class BuildJob : public ::testing::Test {
  public:  // the failure table sets up through these
    BuildJob() {
        doc.StartNewProject({}, {16, 16, 16});
        ProjectSettings& s = settings();
        // The output goes to out.QxM in the temporary directory, which LogOfAWholeBuild measures
        // and reads back.
        s.SetProjectPath(dir / "p.qxp");
        s.SetGrayLayers(0);
        s.SetFileName(ProjectFile::Output, dir / "out.QxM");
        s.SetFlag(Flag::StartViewer, 0);
    }
    ProjectSettings& settings() { return doc.settings(); }
    // The classification byte at (x, y, z), addressed through the document's own index order.
    uint8_t& Label(int32_t x, int32_t y, int32_t z) {
        return doc.classificationData()[doc.dims().index(x, y, z)];
    }
    // The bounds are inclusive on every axis, so Block(4, 5, 6, 7, 8, 9, White) labels 4 x 4 x 4 =
    // 64 voxels.
    void Block(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
               uint8_t label) {
        for (int32_t z = z0; z <= z1; ++z)
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x) Label(x, y, z) = label;
    }
    // Writes the bytes to g.gray and points the project at that file with the given layer count.
    void UseGrayFile(const std::string& bytes, int32_t layers) {
        testing::WriteWholeFile(dir / "g.gray", bytes);
        settings().SetFileName(ProjectFile::GrayGraph, dir / "g.gray");
        settings().SetGrayLayers(layers);
    }
    void SkipSmoothing() {
        SmoothingParameters skip;
        skip.skip = 1;
        settings().SetSmoothing1(skip);
        settings().SetSmoothing2(skip);
    }
    // Runs the task as the dialog would; the mesh it left.
    std::unique_ptr<SurfaceMesh> Run() {
        // Clearing the log means texts(), progress() and FinalMessage() see only this run. The
        // task is made first, then attached to the sink, then run, and the posts are read once
        // RunEntry returns.
        sink.posts.clear();
        std::unique_ptr<SurfaceMesh> result;
        MakeSummarisedBuildTask(task, doc, ui, result, summary);
        task.Attach(sink);
        task.RunEntry();
        return result;
    }
    // Needs at least one post from the last Run.
    WorkerMessage FinalMessage() const { return sink.posts.back().message; }

    testing::TempDir dir;
    CSulcanDoc doc;
    testing::ScriptedUi ui;
    testing::PostLog sink;
    WorkerTask task;
    BuildSummary summary;
};

// The labelled box spans x 4..10 (the CSF voxel widens it), y 5..8 and z 6..9. One padding voxel
// on each side gives 7+2, 4+2 and 4+2. Solid index = coordinate − origin + 1, so (4, 5, 6) lands
// at (1, 1, 1) and the CSF voxel at (7, 1, 1).
TEST_F(BuildJob, SolidOfTheVoiInEitherBoundOrder) {
    Block(4, 5, 6, 7, 8, 9, White);
    Label(10, 5, 6) = Csf;           // widens the box, stays outside the solid
    Label(4, 5, 6) = SelectedWhite;  // selected white is white
    Label(2, 2, 2) = White;          // outside the VOI
    // The swapped box gives x and z high-to-low, and both boxes must yield the same solid.
    const VoiBox ordered{3, 3, 3, 12, 12, 12}, swapped{12, 3, 12, 3, 12, 3};
    auto a = ExtractSolid(doc.classification(), doc.dims(), ordered);
    auto b = ExtractSolid(doc.classification(), doc.dims(), swapped);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->bytes, b->bytes);
    EXPECT_EQ(a->dims, b->dims);
    EXPECT_EQ(a->origin, b->origin);
    EXPECT_EQ(a->dims, Pack(7 + 2, 4 + 2, 4 + 2));
    EXPECT_EQ(a->origin, Pack(4, 5, 6));
    EXPECT_EQ(std::count(a->bytes.begin(), a->bytes.end(), 1), 4 * 4 * 4);
    EXPECT_EQ(a->bytes[size_t(1 + 9 * (1 + 6 * 1))], 1);       // classification (4, 5, 6)
    EXPECT_EQ(a->bytes[size_t(7 + 9 * (1 + 6 * 1))], 0);       // the CSF voxel
    // a VOI without labels: a 3 x 3 x 3 zero volume at its lower corner
    auto empty = ExtractSolid(doc.classification(), doc.dims(), {13, 13, 13, 11, 11, 11});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->dims, Pack(3, 3, 3));
    EXPECT_EQ(empty->origin, Pack(11, 11, 11));
    EXPECT_TRUE(SolidIsEmpty(*empty));
}

TEST_F(BuildJob, GrayLayersAreAddedRecordedOrIgnored) {
    Block(5, 5, 5, 8, 8, 8, White);
    // The box is x 4..8 and y, z 4..9, so the solid is 7 x 8 x 8 with its origin at (4, 4, 4).
    Block(4, 4, 4, 4, 9, 9, Gray);  // gray on the low x side sets the box's lower x at 4
    auto solid = ExtractSolid(doc.classification(), doc.dims(), VoiBox::Whole(doc.dims()));
    ASSERT_TRUE(solid);
    ASSERT_EQ(solid->origin, Pack(4, 4, 4));
    GrayFileContents graph;
    struct Case {
        const char* what;
        Node node;
        int expected;  // solid value after
        int recorded;  // layer byte after
    };
    // With a limit of 2, only layers 1 and 2 on a voxel outside the white matter are added. Every
    // nonzero layer is recorded as its low byte, so 258 is recorded as 2 but still compared as 258
    // and not added.
    const Case cases[] = {
        {"layer 1 in the box", {4, 6, 6, 1}, 1, 1},
        {"layer 2 on the box's lowest layer", {4, 4, 4, 2}, 1, 2},
        {"layer 3: recorded only", {4, 7, 7, 3}, 0, 3},
        {"on white matter: nothing to add", {6, 6, 6, 1}, 1, 1},
        {"layer 0 adds nothing", {4, 8, 8, 0}, 0, 0},
        {"layer 258: its low byte", {4, 9, 9, 258}, 0, 2},
    };
    for (const Case& c : cases) {
        graph.nodes.push_back({c.node.x, c.node.y, c.node.z, 0, 0, c.node.layer});
    }
    // nodes on the padding (one below the box, one above it) and far outside
    graph.nodes.push_back({3, 6, 6, 0, 0, 1});
    graph.nodes.push_back({9, 6, 6, 0, 0, 1});
    graph.nodes.push_back({1000, 6, 6, 0, 0, 1});
    graph.nodeCount = int32_t(graph.nodes.size());
    std::vector<uint8_t> layers(solid->bytes.size(), 0);
    const std::vector<uint8_t> before = solid->bytes;
    // The return value counts the voxels added: the first two cases.
    EXPECT_EQ(AddGrayLayers(graph, 2, *solid, layers), 2);
    auto at = [&](const Node& n) {
        return size_t((n.x - 4 + 1) + solid->nx() * ((n.y - 4 + 1) + solid->ny() * (n.z - 4 + 1)));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(solid->bytes[at(c.node)], c.expected);
        EXPECT_EQ(layers[at(c.node)], c.recorded);
    }
    // the padding stays empty in both volumes
    EXPECT_EQ(layers[at({3, 6, 6, 0})], 0);
    EXPECT_EQ(solid->bytes[at({3, 6, 6, 0})], 0);
    // Five cases record a nonzero layer: 1, 2, 3, 1 (on white matter) and 258 → 2. Layer 0 leaves
    // its byte at zero.
    EXPECT_EQ(std::count(layers.begin(), layers.end(), 0), long(layers.size()) - 5);
    EXPECT_EQ(std::count(solid->bytes.begin(), solid->bytes.end(), 1),
              std::count(before.begin(), before.end(), 1) + 2);
}

TEST_F(BuildJob, LogOfAWholeBuild) {
    Block(5, 5, 5, 8, 8, 8, White);
    // The CSF shell widens the box to 4..9, so the gray nodes at x = 4 fall inside it. The second
    // white block restores the cube that the CSF overwrote.
    Block(4, 4, 4, 9, 9, 9, Csf);
    Block(5, 5, 5, 8, 8, 8, White);
    // With a limit of 2 layers, the layer-1 and layer-2 nodes are added. The layer-3 node is not,
    // and (15, 15, 15) lies outside the box, hence "2 out of 4".
    UseGrayFile(GrayFile({{4, 6, 6, 1}, {4, 7, 7, 2}, {4, 8, 8, 3}, {15, 15, 15, 1}}), 2);
    settings().SetIsosurfacer(0);
    settings().SetFlag(Flag::StartViewer, 1);
    auto mesh = Run();
    ASSERT_TRUE(mesh);
    const auto texts = sink.texts();
    const int64_t bytes = int64_t(std::filesystem::file_size(dir / "out.QxM"));
    const std::vector<std::string> expected = {
        msg::kExtractingVoiLog,
        "Adding up to 2 gray layers from file g.gray...\n",
        msg::kReadingGrayGraph,
        msg::kAddingGrayMatter,
        "2 out of 4 gray voxels added\n",
        msg::kCubeFacesLog,
        "Done - *",
        msg::kSmoothingMesh,
        msg::kDecimatingMesh,
        "Reduced mesh to *",
        msg::kSmoothingMesh,
        msg::kGeneratingVertexArrays,
        msg::kCalculatingNormals,
        msg::kStrippingMesh,
        msg::kBuildingVertexArrays,
        msg::kSavingOutput,
        Format(msg::kBytesWritten, int(bytes), "out.QxM"),
        "Elapsed time 0:00:*",
        msg::kBuildFinished,
    };
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& e = expected[i];
        // An entry ending in '*' is matched only on the text before the '*'. For example, "Elapsed
        // time 0:00:*" accepts any seconds.
        if (e.back() == '*')
            EXPECT_EQ(texts[i].substr(0, e.size() - 1), e.substr(0, e.size() - 1)) << i;
        else
            EXPECT_EQ(texts[i], e) << i;
    }
    const auto progress = sink.progress();
    // Progress must never go backwards and must end at 99.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 99);
    EXPECT_EQ(FinalMessage(), WM_WORKER_FINISHED);
    EXPECT_TRUE(summary.saved);
    EXPECT_EQ(summary.bytesWritten, bytes);
    EXPECT_TRUE(ui.prompts().empty());
    // what was saved is what was built
    auto read = ReadQxmFile(dir / "out.QxM");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->vertices.size(), mesh->vertices.size());
}

TEST_F(BuildJob, FailuresShowTheirMessageAndEndAfterCancelledLine) {
    struct Case {
        const char* what;
        std::function<void(BuildJob&)> setUp;
        std::string message;
    };
    // The path is kept as a string so that Format receives the full path that the message shows.
    const std::string gray = dir / "g.gray";
    const Case cases[] = {
        {"a VOI of CSF only", [](BuildJob& t) { t.Block(3, 3, 3, 6, 6, 6, Csf); },
         msg::kVoiIsEmpty},
        {"a VOI without labels", [](BuildJob& t) { t.Label(1, 1, 1) = White; t.doc.SetVoi({4, 4, 4, 9, 9, 9}); },
         msg::kVoiIsEmpty},
        {"an edge entry beyond the list",
         [](BuildJob& t) {
             t.Block(3, 3, 3, 6, 6, 6, White);
             // The header declares one node and one edge, then come one node and a single extra
             // integer.
             t.UseGrayFile(BE({16, 16, 16, 1, 1}) + BE({3, 3, 3, 1, 0, 1}) + BE({1}), 1);
         },
         Format(msg::kUnableToReadGray, gray.c_str())},
        {"a missing gray file",
         [](BuildJob& t) {
             t.Block(3, 3, 3, 6, 6, 6, White);
             t.settings().SetFileName(ProjectFile::GrayGraph, t.dir / "none.gray");
             t.settings().SetGrayLayers(1);
         },
         Format(msg::kUnableToReadGray, (dir / "none.gray").c_str())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh project, so the labels and gray settings of the previous
        // case do not carry over.
        doc.StartNewProject({}, {16, 16, 16});
        settings().SetGrayLayers(0);
        c.setUp(*this);
        // The scripted UI is told which message the build must show.
        ui.Expect(c.message);
        EXPECT_FALSE(Run());
        EXPECT_EQ(ui.prompts().back().icon, Icon::Exclamation);
        EXPECT_EQ(sink.texts().back(), msg::kBuildCancelled);
        EXPECT_EQ(FinalMessage(), WM_WORKER_FINISHED);  // the dialog waits for "Close"
    }
}

TEST_F(BuildJob, ABoxWiderThan1020VoxelsCannotBeExtracted) {
    // White at 0 and CSF at 1020 make a labelled box 1021 voxels wide, one over the accepted
    // width. Moving the CSF to 1019 gives 1020, which extraction accepts.
    doc.StartNewProject({}, {1021, 1, 1});
    settings().SetGrayLayers(0);
    Label(0, 0, 0) = White;
    Label(1020, 0, 0) = Csf;
    ui.Expect(msg::kErrorExtractingVoi);
    EXPECT_FALSE(Run());
    Label(1020, 0, 0) = Unknown;
    Label(1019, 0, 0) = Csf;  // 1020 wide: accepted
    EXPECT_TRUE(ExtractSolid(doc.classification(), doc.dims(), doc.GetVoi()));
}

TEST_F(BuildJob, GrayLayersZeroLeavesTheGraphFileAlone) {
    Block(4, 4, 4, 7, 7, 7, White);
    // With zero gray layers, neither an empty name nor a missing file is read, and the build
    // succeeds.
    for (const std::string& name : {std::string(), dir / "missing.gray"}) {
        settings().SetFileName(ProjectFile::GrayGraph, name);
        EXPECT_TRUE(Run());
        EXPECT_FALSE(sink.HasText(msg::kReadingGrayGraph));
    }
    // an overlay flag reads it and adds nothing; the colouring runs on a list without files
    UseGrayFile(GrayFile({}), 0);
    settings().SetFlag(Flag::OverlayRois, 1);
    EXPECT_TRUE(Run());
    const auto texts = sink.texts();
    const auto from = std::find(texts.begin(), texts.end(), msg::kReadingGrayGraph);
    ASSERT_NE(from, texts.end());
    EXPECT_EQ(std::vector<std::string>(from, from + 3),
              (std::vector<std::string>{msg::kReadingGrayGraph, msg::kNotAddingGrayLayers,
                                        Format(msg::kAllGrayVoxelsAdded, 0)}));
    EXPECT_TRUE(sink.HasText(msg::kLoadingOverlaysForMesh));
}

TEST_F(BuildJob, UnsmoothedCubeFacesSitOnHalfVoxelsInMillimetres) {
    Label(5, 6, 7) = White;
    // The CSF voxel only widens the box, and the solid stays one white voxel.
    Label(9, 9, 9) = Csf;
    SkipSmoothing();
    settings().SetIsosurfacer(0);
    settings().SetVoxelSize(1.0f, 2.0f, 0.5f);
    settings().SetFlag(Flag::SaveOutput, 0);
    auto mesh = Run();
    ASSERT_TRUE(mesh);
    // The bounds are voxel ± 0.5 times the voxel size: x (5 ± 0.5)·1 = 4.5..5.5, y (6 ± 0.5)·2 =
    // 11..13, z (7 ± 0.5)·0.5 = 3.25..3.75.
    EXPECT_EQ(mesh->bounds, (std::array<float, 6>{4.5f, 5.5f, 11.0f, 13.0f, 3.25f, 3.75f}));
    // One cube has six faces of two triangles each.
    EXPECT_EQ(mesh->TotalTriangles(), 12);
    EXPECT_FALSE(sink.HasText(msg::kSavingOutput));
    EXPECT_FALSE(sink.HasText(msg::kSmoothingMesh));
}

TEST_F(BuildJob, AFailedSaveStillReturnsTheMesh) {
    Block(4, 4, 4, 6, 6, 6, White);
    settings().SetIsosurfacer(0);
    // The folder does not exist, so saving fails with a prompt while the built mesh is still
    // returned.
    settings().SetFileName(ProjectFile::Output, dir / "no/such/folder/out.QxM");
    ui.Expect(msg::kUnableToSaveQxm);
    EXPECT_TRUE(Run());
    EXPECT_EQ(sink.texts().back(), msg::kBuildFinished);
    EXPECT_TRUE(summary.saveAsked);
    EXPECT_FALSE(summary.saved);

    // Format 1 only logs kUnsupportedFormat, and the mesh is still returned.
    settings().SetOutputFormat(1);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(sink.HasText(msg::kUnsupportedFormat));

    settings().SetOutputFormat(2);
    settings().SetFileName(ProjectFile::Output, dir / "out.wrl");
    EXPECT_TRUE(Run());
    EXPECT_TRUE(sink.HasText(
        Format(msg::kBytesWritten, int(std::filesystem::file_size(dir / "out.wrl")), "out.wrl")));
}

TEST_F(BuildJob, CancelEndsWithNothing) {
    Block(3, 3, 3, 12, 12, 12, White);
    // sink.onPost persists across runs, so both isosurfacers are cancelled at their first progress
    // post.
    for (int isosurfacer : {0, 1}) {
        SCOPED_TRACE(isosurfacer);
        settings().SetIsosurfacer(isosurfacer);
        sink.onPost = [this](const WorkerPost& p) {
            if (p.message == WM_WORKER_PROGRESS) task.cancelRequested = 1;
        };
        EXPECT_FALSE(Run());
        EXPECT_EQ(sink.texts().back(), msg::kBuildCancelled);
        for (const std::string& t : sink.texts()) EXPECT_EQ(t.find("Done"), std::string::npos);
        // A cancel ends with WM_WORKER_CANCELLED, whereas a failure ends with WM_WORKER_FINISHED.
        // Neither prompts nor output files result.
        EXPECT_EQ(FinalMessage(), WM_WORKER_CANCELLED);
    }
    EXPECT_TRUE(ui.prompts().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "out.QxM"));
}

TEST_F(BuildJob, DecimationReachesTheTargetWithinItsStageAndStopsOnCancel) {
    const testing::Solid ball = testing::Ball(16, 5.5);
    // The ball is copied into the 16³ classification the fixture made, voxel by voxel, by flat
    // index.
    for (size_t i = 0; i < ball.bytes.size(); ++i)
        if (ball.bytes[i]) doc.classificationData()[i] = White;
    settings().SetFlag(Flag::SaveOutput, 0);
    DecimationParameters d;
    // Skipping decimation first gives the full triangle count, and half of it becomes the target.
    d.skip = 1;
    settings().SetDecimation(d);
    auto full = Run();
    ASSERT_TRUE(full);
    EXPECT_FALSE(sink.HasText(msg::kDecimatingMesh));

    d.skip = 0;
    d.targetTriangles = int32_t(full->TotalTriangles() / 2);
    settings().SetDecimation(d);
    auto mesh = Run();
    ASSERT_TRUE(mesh);
    EXPECT_LE(mesh->TotalTriangles(), d.targetTriangles);
    EXPECT_TRUE(sink.HasText(Format(msg::kReducedMesh, int(mesh->TotalTriangles()))));
    // its progress lies within 37..85
    bool within = false;
    for (const WorkerPost& p : sink.posts) {
        // The flag is reset on every text post, so the window runs from kDecimatingMesh to the
        // next text.
        if (p.message == WM_WORKER_TEXT) within = p.text == msg::kDecimatingMesh;
        if (within && p.message == WM_WORKER_PROGRESS) {
            EXPECT_GE(p.value, 37);
            EXPECT_LE(p.value, 85);
        }
    }

    bool decimating = false;
    // The cancel is requested only at a progress post inside decimation, so no "Reduced" line is
    // logged.
    sink.onPost = [&](const WorkerPost& p) {
        if (p.message == WM_WORKER_TEXT) decimating = p.text == msg::kDecimatingMesh;
        if (decimating && p.message == WM_WORKER_PROGRESS) task.cancelRequested = 1;
    };
    EXPECT_FALSE(Run());
    EXPECT_TRUE(sink.HasText(msg::kDecimatingMesh));
    for (const std::string& t : sink.texts()) EXPECT_EQ(t.find("Reduced"), std::string::npos);
    EXPECT_EQ(sink.texts().back(), msg::kBuildCancelled);
}

TEST_F(BuildJob, OverlayColoursReachThePhantomsSurface) {
    PhantomOptions o;
    o.size = 32;
    const Phantom phantom = MakePhantom(o);
    doc.StartNewProject({}, phantom.dims);
    doc.classificationData() = phantom.labels;
    ASSERT_EQ(GrowGrayMatter(doc, ui, VoiBox::Whole(doc.dims()), 3, nullptr), GrowResult::Grown);
    const GrayGraph& graph = *doc.grayGraph();
    ASSERT_GT(graph.nodeCount(), 0);
    const GrayNode& first = graph.nodes.front();
    // The second ROI in the ROI file below is built from the nodes of this selected component once
    // it is saved as g.gray.
    ASSERT_GT(SelectGrayComponent(doc, ui, first.x, first.y, first.z, true), 0);
    ui.Reply(Answer::Ok);  // "... gray matter nodes saved to: ..."
    ASSERT_EQ(SaveSelectedGray(doc, ui, dir / "g.gray", nullptr), 1);
    // The prompt count after the save lets the end of the test show that the builds added none.
    const size_t savePrompts = ui.prompts().size();
    // an ROI over the layer-1 voxels of the low x half
    std::string roi = "1\n200 40 90\n";
    for (const GrayNode& n : graph.nodes)
        if (n.layer == 1 && n.x < 16) roi += Format("%d %d %d 1\n", n.x, n.y, n.z);
    testing::WriteWholeFile(dir / "roi.txt", roi);

    ProjectSettings& s = settings();
    s.SetProjectPath(dir / "p.qxp");
    s.SetFileName(ProjectFile::GrayGraph, dir / "g.gray");
    s.AddListEntry(OverlayList::Roi, dir / "roi.txt");
    s.SetFlag(Flag::OverlayRois, 1);
    s.SetFlag(Flag::CurvatureBrightness, 0);  // the overlay colour unchanged
    s.SetFlag(Flag::SaveOutput, 0);
    s.SetVoxelSize(1, 1, 1);
    s.SetFlag(Flag::StartViewer, 0);
    // Vertices in the ROI's colour, and whether every other one is plain white and every
    // coloured one lies on the ROI's side.
    struct Colours {
        size_t coloured = 0;
        bool othersWhite = true, onItsSide = true;
    };
    // Each build sets the layer limit and migration mode, then sorts vertices into ROI-coloured
    // and other. Every other vertex must be pure white, because curvature brightness is off.
    auto build = [&](int32_t layers, int32_t mode) {
        s.SetGrayLayers(layers);
        s.SetMigrationMode(mode);
        auto mesh = Run();
        Colours c;
        EXPECT_TRUE(mesh);
        if (!mesh) return c;
        for (const MeshVertex& v : mesh->vertices) {
            if (v.red == 200 && v.green == 40 && v.blue == 90) {
                ++c.coloured;
                // The side check allows up to x < 18, two voxels past the listed nodes' x < 16
                // with 1 mm voxels.
                c.onItsSide = c.onItsSide && v.x < 18;
            } else {
                c.othersWhite = c.othersWhite && v.red == 255 && v.green == 255 && v.blue == 255;
            }
        }
        return c;
    };

    const Colours boundary = build(0, 0);  // the white/gray boundary, layer 1 only
    EXPECT_GT(boundary.coloured, 50u);
    EXPECT_TRUE(boundary.othersWhite);
    EXPECT_TRUE(boundary.onItsSide);
    const auto texts = sink.texts();
    const auto from = std::find(texts.begin(), texts.end(), msg::kLoadingOverlaysForMesh);
    ASSERT_NE(from, texts.end());
    ASSERT_LE(from + 5, texts.end());
    EXPECT_EQ(std::vector<std::string>(from, from + 5),
              (std::vector<std::string>{msg::kLoadingOverlaysForMesh, msg::kReadingRoiOverlays,
                                        msg::kInsertingOverlays, msg::kAssigningOverlayColours,
                                        msg::kSmoothingMesh}));
    bool inStage = false;
    for (const WorkerPost& p : sink.posts) {
        // The stage starts at kLoadingOverlaysForMesh and stays open through later texts until
        // kSmoothingMesh. Its progress posts must stay within 9..11.
        if (p.message == WM_WORKER_TEXT)
            inStage = p.text == msg::kLoadingOverlaysForMesh ||
                      (inStage && p.text != msg::kSmoothingMesh);
        if (inStage && p.message == WM_WORKER_PROGRESS) {
            EXPECT_GE(p.value, 9);
            EXPECT_LE(p.value, 11);
        }
    }

    // the surface between layers 2 and 3 takes the colours only once they migrate out
    const Colours unmigrated = build(2, 0);
    const Colours migrated = build(2, 1);
    EXPECT_TRUE(migrated.othersWhite);
    EXPECT_TRUE(migrated.onItsSide);
    EXPECT_GT(migrated.coloured, 50u);
    // With 2 layers, migration must at least double the coloured vertices and must log
    // kMigratingOverlays.
    EXPECT_GT(migrated.coloured, 2 * unmigrated.coloured);
    EXPECT_TRUE(sink.HasText(msg::kMigratingOverlays));
    EXPECT_EQ(ui.prompts().size(), savePrompts);  // no message from the builds
}

TEST_F(BuildJob, ABallGivesAClosedSurface) {
    const testing::Solid ball = testing::Ball(16, 5.5);
    for (size_t i = 0; i < ball.bytes.size(); ++i)
        if (ball.bytes[i]) doc.classificationData()[i] = White;
    settings().SetFlag(Flag::SaveOutput, 0);
    for (int isosurfacer : {0, 1}) {
        SCOPED_TRACE(isosurfacer);
        settings().SetIsosurfacer(isosurfacer);
        auto mesh = Run();
        ASSERT_TRUE(mesh);
        EXPECT_FALSE(mesh->strips.empty());
        const auto triangles = testing::TrianglesOf(*mesh);
        const testing::SurfaceCounts c = testing::CountSurface(triangles);
        // In a closed surface, every welded edge is shared by exactly two triangles.
        EXPECT_EQ(c.edgesNotInTwo, 0u);
        // V − E + F = 2 for a closed surface without handles, as with an octahedron's 6 − 12 + 8.
        EXPECT_EQ(c.euler(), 2);
        // A positive signed volume means the triangles wind counter-clockwise seen from outside.
        EXPECT_GT(testing::SignedVolume(triangles), 0);  // facing outward
    }
}

}  // namespace
}  // namespace sulcan
