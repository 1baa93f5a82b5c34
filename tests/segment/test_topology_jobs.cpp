// The topology commands on a document: analysis, handle location with its refusals, stepping
// between handles, and the two repairs.
#include <gtest/gtest.h>

#include "platform/testing/ScriptedUi.h"
#include "segment/gray_graph.h"
#include "segment/messages.h"
#include "segment/topology_jobs.h"
#include "tests/support/shapes.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {
namespace {

using testing::Grid;
using namespace PackedVoxel;

// Counts only kChangeClassEdited notices, so other change codes do not affect edits.
struct RecordingView : DocumentObserver {
    int edits = 0;
    std::vector<std::array<int32_t, 3>> wentTo;
    void OnDocumentChanged(int code) override { edits += code == kChangeClassEdited; }
    void OnGoToPoint(int32_t x, int32_t y, int32_t z) override { wentTo.push_back({x, y, z}); }
};

class TopologyJobs : public ::testing::Test {
  protected:
    // Detaching before the members go keeps the document from holding a pointer to a destroyed
    // view.
    ~TopologyJobs() override { doc.RemoveObserver(&view); }
    // A document whose classification is `grid` (non-zero bytes become `label`), offset by
    // `at` voxels from the volume's corner, with the VOI on the whole volume.
    void Load(const Grid& grid, uint8_t label = White, int32_t at = 2) {
        doc.RemoveObserver(&view);
        // Each dimension grows by 2*at, leaving at voxels of background on every side of the
        // shape.
        doc.StartNewProject({}, {grid.nx + 2 * at, grid.ny + 2 * at, grid.nz + 2 * at});
        Grid copy = grid;
        for (int32_t z = 0; z < grid.nz; ++z)
            for (int32_t y = 0; y < grid.ny; ++y)
                for (int32_t x = 0; x < grid.nx; ++x)
                    if (copy.at(x, y, z)) Label(x + at, y + at, z + at) = label;
        // Clearing the result and the modified flag starts each case unanalysed and unmodified.
        // Later checks of valid and modified then see only what the job did.
        doc.settings().ClearTopologyResult();
        doc.settings().SetModified(false);
        // Attached after loading, so edits are counted only from the code under test.
        doc.AddObserver(&view);
    }
    uint8_t& Label(int32_t x, int32_t y, int32_t z) {
        return doc.classificationData()[doc.dims().index(x, y, z)];
    }
    int Count(uint8_t label) const {
        return int(std::count(doc.classification().begin(), doc.classification().end(), label));
    }
    // Stands in for the worker. It records each title and collects the job's text posts into log.
    // It raises the cancel flag before the job when cancel is true, and reports Cancel whenever
    // the flag is set after the job.
    WorkerRunner Runner(bool cancel = false) {
        return [this, cancel](WorkerTask& task) {
            titles.push_back(task.title);
            struct Sink : WorkerSink {
                std::string* log;
                void Post(WorkerPost p) override {
                    if (p.message == WM_WORKER_TEXT) *log += p.text;
                }
            } sink;
            sink.log = &log;
            task.Attach(sink);
            task.cancelRequested = cancel ? 1 : 0;
            task.entry(task);
            return task.CancelRequested() ? WorkerResult::Cancel : WorkerResult::Ok;
        };
    }
    const TopologySummary& summary() const { return doc.settings().topology(); }

    CSulcanDoc doc;
    testing::ScriptedUi ui;
    RecordingView view;
    std::vector<std::string> titles;
    std::string log;
};

TEST_F(TopologyJobs, AnalysisOfTheShapes) {
    struct Case {
        const char* name;
        Grid grid;
        TopologySummary expected;
    };
    // Summaries read valid, cavities, volumes, euler8, handles, located. The ring's one handle
    // comes from analysis alone, with located still 0.
    const Case cases[] = {
        {"solid cube", testing::SolidCube(), {1, 0, 1, 8, 0, 0}},
        {"ring", testing::Ring(), {1, 0, 1, 0, 1, 0}},
        {"hollow cube", testing::HollowCube(), {1, 1, 1, 16, 0, 0}},
        {"two cubes", testing::TwoCubes(), {1, 0, 2, 16, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.grid);
        EXPECT_TRUE(AnalyseTopology(doc, ui, Runner()));
        EXPECT_EQ(summary(), c.expected);
        // A finished analysis marks the project modified, which Load had cleared.
        EXPECT_TRUE(doc.settings().modified());
    }
    EXPECT_EQ(titles.front(), "Analysing white matter topology within VOI");
}

TEST_F(TopologyJobs, ACancelledAnalysisLeavesItUnanalysed) {
    Load(testing::Ring());
    // A cancelled analysis returns false and stores no valid result.
    EXPECT_FALSE(AnalyseTopology(doc, ui, Runner(true)));
    EXPECT_EQ(summary().valid, 0);
}

TEST_F(TopologyJobs, ChangingTheVoiOrTheWhiteMatterMakesItStale) {
    Load(testing::SolidCube());
    ASSERT_TRUE(AnalyseTopology(doc, ui, Runner()));
    // Narrowing the VOI by one column makes the analysis stale, and so does painting white matter
    // after a fresh analysis.
    VoiBox voi = doc.GetVoi();
    voi.xmax -= 1;
    doc.SetVoi(voi);
    EXPECT_EQ(summary().valid, 0);
    ASSERT_TRUE(AnalyseTopology(doc, ui, Runner()));
    doc.PaintVoxel(0, 0, 0, White, kEditWhite);
    EXPECT_EQ(summary().valid, 0);
}

TEST_F(TopologyJobs, LocatingOnASolidCubeFindsNoHandles) {
    Load(testing::SolidCube());
    // LocateHandles analyses first when no valid result is stored, so two jobs run.
    EXPECT_TRUE(LocateHandles(doc, ui, 1, Runner()));  // analyses first
    EXPECT_EQ(titles, (std::vector<std::string>{"Analysing white matter topology within VOI",
                                                "Locating handles within VOI"}));
    EXPECT_EQ(summary().handlesLocated, 1);
    EXPECT_TRUE(doc.settings().handles().empty());
    // The log holds the extraction notice, the method's name and the heading for coordinates. With
    // no handles, no coordinate line follows.
    EXPECT_EQ(log, "Extracting VOI....Done.\nLocating with \"Remove Matter\" algorithm... "
                   "\nCo-ordinates within VOI :\n");
}

TEST_F(TopologyJobs, EachMethodLocatesTheRingsHandleInClassificationCoordinates) {
    for (int method : {1, 2}) {
        SCOPED_TRACE(method);
        // Offset 3 moves the ring's hole, column (3,3) of the grid, to (6,6) of the document. The
        // ring's grid slices 1 and 2 become z 4 and 5.
        Load(testing::Ring(), White, 3);
        ASSERT_TRUE(LocateHandles(doc, ui, method, Runner()));
        EXPECT_EQ(summary().handlesLocated, 1);
        ASSERT_EQ(doc.settings().handles().size(), 1u);
        const uint32_t p = doc.settings().handles()[0];
        // the ring's hole is the column (6, 6) of the document
        EXPECT_LE(std::abs(X(p) - 6), 2);
        EXPECT_LE(std::abs(Y(p) - 6), 2);
        EXPECT_TRUE(Z(p) == 4 || Z(p) == 5);
        // Method 1 reports a voxel of the ring's wall, still White. Method 2 reports a voxel of
        // the hole, still Unknown.
        EXPECT_EQ(Label(X(p), Y(p), Z(p)), method == 1 ? White : Unknown);
    }
}

TEST_F(TopologyJobs, LocatingIsRefusedWithSatellitesOrCavities) {
    struct Case {
        Grid grid;
        const char* message;
    };
    for (const Case& c : {Case{testing::TwoCubes(), msg::kMoreThanOneVolume},
                          Case{testing::HollowCube(), msg::kContainsCavities}}) {
        Load(c.grid);
        ui.Expect(c.message);
        // Locating stops once the analysis shows more than one volume or a cavity. The expected
        // message is shown, false is returned, and the last job run is the analysis.
        EXPECT_FALSE(LocateHandles(doc, ui, 2, Runner()));
        EXPECT_EQ(titles.back(), "Analysing white matter topology within VOI");
    }
    EXPECT_EQ(std::string(msg::kMoreThanOneVolume),
              "Error - VOI contains more than one contiguous volume.\nDelete satellite volumes "
              "and try again");
}

TEST_F(TopologyJobs, StepsThroughTheHandlesWrappingAndCentringEveryView) {
    Load(testing::SolidCube());
    // The third handle lies beyond the volume's x range.
    doc.settings().SetHandles({Pack(1, 2, 3), Pack(4, 5, 6), Pack(900, 1, 1)});
    // The current handle starts at 0, so the first Next goes to index 1 and puts the cursor at
    // x=4.
    NextHandle(doc);
    EXPECT_EQ(doc.settings().currentHandle(), 1);
    EXPECT_EQ(doc.cursor().x, 4);
    NextHandle(doc);  // clamped into the volume
    // x=900 is clamped to dims.x-1 before the cursor moves.
    EXPECT_EQ(doc.cursor().x, doc.dims().x - 1);
    // Next from the last handle wraps to 0, and Previous from 0 wraps to 2. Each step tells the
    // view once, four in all.
    NextHandle(doc);
    EXPECT_EQ(doc.settings().currentHandle(), 0);
    PreviousHandle(doc);
    EXPECT_EQ(doc.settings().currentHandle(), 2);
    ASSERT_EQ(view.wentTo.size(), 4u);
    EXPECT_EQ(view.wentTo[0], (std::array<int32_t, 3>{4, 5, 6}));
    EXPECT_EQ(view.wentTo[2], (std::array<int32_t, 3>{1, 2, 3}));

    doc.settings().SetHandles({});
    // With an empty list, stepping does nothing and tells no view.
    NextHandle(doc);
    EXPECT_EQ(view.wentTo.size(), 4u);
}

// ---- repairs

TEST_F(TopologyJobs, DeletingSatellitesKeepsTheLargestAndItsSelection) {
    Grid g(12, 8, 8);
    // With the offset of 2, the larger box spans document x 2..6 and the smaller x 9..13.
    g.Box(0, 0, 0, 4, 4, 3);   // 100 voxels
    g.Box(7, 0, 0, 11, 4, 1);  // 50 voxels
    Load(g);
    Label(2, 2, 2) = SelectedWhite;
    Label(9, 2, 2) = SelectedWhite;
    Label(3, 9, 2) = Csf;
    ASSERT_TRUE(AnalyseTopology(doc, ui, Runner()));
    // DeleteSatellites returns 1 when it ran.
    EXPECT_EQ(DeleteSatellites(doc, ui, Runner()), 1);
    EXPECT_EQ(titles.back(), "Removing satellite volumes within VOI");
    EXPECT_EQ(Count(White) + Count(SelectedWhite), 100);
    // The selection inside the kept volume stays SelectedWhite and the one in the deleted volume
    // becomes Unknown. Csf outside the white matter is untouched. One edit notice is sent and the
    // analysis goes stale.
    EXPECT_EQ(Label(2, 2, 2), SelectedWhite);
    EXPECT_EQ(Label(9, 2, 2), Unknown);
    EXPECT_EQ(Label(3, 9, 2), Csf);
    EXPECT_TRUE(doc.ClassificationChanged());
    EXPECT_EQ(summary().valid, 0);
    EXPECT_EQ(view.edits, 1);
}

TEST_F(TopologyJobs, EqualSatellitesKeepTheFirstInScanOrder) {
    Grid g(9, 5, 5);
    // Both boxes hold 27 voxels and both start at grid z=0. The first starts at y=0 and the second
    // at y=2, so the first comes first in z, y, x scan order.
    g.Box(5, 0, 0, 7, 2, 2);  // lower z... same z: first by y, then x
    g.Box(0, 2, 0, 2, 4, 2);
    Load(g);
    EXPECT_EQ(DeleteSatellites(doc, ui, Runner()), 1);
    // Document (7,2,2) is the first box's grid corner (5,0,0) shifted by 2.
    EXPECT_EQ(Label(7, 2, 2), White);  // (5,0,0) of the grid comes first
    EXPECT_EQ(Label(2, 6, 2), Unknown);
}

TEST_F(TopologyJobs, SatellitesOutsideTheVoiStay) {
    Load(testing::TwoCubes());
    VoiBox voi = doc.GetVoi();
    // Only matter inside the VOI takes part, so the cube outside it is no satellite and keeps
    // every voxel.
    voi.xmax = 6;  // only the first cube
    doc.SetVoi(voi);
    const int before = Count(White);
    EXPECT_EQ(DeleteSatellites(doc, ui, Runner()), 1);
    EXPECT_EQ(Count(White), before);
}

TEST_F(TopologyJobs, BeyondTwoHundredAndFiftyFourVolumesTheRestIsDeleted) {
    Grid g(40, 40, 3);
    // This makes 400 single voxels at even x and y on slice 0. The box below then joins the
    // singles at (36,38,0) and (38,38,0) into one larger piece.
    for (int y = 0; y < 40; y += 2)
        for (int x = 0; x < 40; x += 2) g.at(x, y, 0) = 1;
    g.Box(36, 38, 0, 39, 39, 2);  // the largest, met after 380 single voxels
    Load(g);
    EXPECT_EQ(DeleteSatellites(doc, ui, Runner()), 1);
    // only the first 254 pieces took part: one single voxel of them is kept
    EXPECT_EQ(Count(White), 1);
    EXPECT_EQ(Label(2, 2, 2), White);
}

TEST_F(TopologyJobs, CancelledRepairsChangeNothing) {
    Load(testing::TwoCubes());
    const std::vector<uint8_t> before = doc.classification();
    // Both repairs return 0 when cancelled, leave the classification as it was, and send no edit
    // notice.
    EXPECT_EQ(DeleteSatellites(doc, ui, Runner(true)), 0);
    EXPECT_EQ(FillCavities(doc, ui, Runner(true)), 0);
    EXPECT_EQ(doc.classification(), before);
    EXPECT_EQ(view.edits, 0);
}

TEST_F(TopologyJobs, FillingTurnsEnclosedCsfWhiteAndLeavesARing) {
    Grid hollow = testing::HollowCube();
    Load(hollow);
    // Puts a 3×3×3 block of Csf at the centre of the cube.
    for (int32_t z = 5; z <= 7; ++z)
        for (int32_t y = 5; y <= 7; ++y)
            for (int32_t x = 5; x <= 7; ++x) Label(x, y, z) = Csf;
    Label(3, 3, 3) = SelectedWhite;
    EXPECT_EQ(FillCavities(doc, ui, Runner()), 1);
    EXPECT_EQ(titles.back(), "Filling cavities within VOI");
    // Every voxel of the 7×7×7 block, 343 in all, ends White except the SelectedWhite one, which
    // keeps its label. No gray is enclosed, so no message is shown.
    EXPECT_EQ(Count(Csf), 0);
    EXPECT_EQ(Count(White) + 1, 7 * 7 * 7);
    EXPECT_EQ(Label(3, 3, 3), SelectedWhite);
    EXPECT_TRUE(ui.prompts().empty());

    Load(testing::Ring());
    const std::vector<uint8_t> ring = doc.classification();
    // The ring has a handle but no enclosed space, so filling runs and changes nothing.
    EXPECT_EQ(FillCavities(doc, ui, Runner()), 1);
    EXPECT_EQ(doc.classification(), ring);
}

TEST_F(TopologyJobs, FillingEnclosedGrayRemovesAllGrayAndTheGraph) {
    Load(testing::DiagonalPocket());
    // Document (4,4,5) is grid (2,2,3), the pocket behind the notch at grid (1,1,3).
    Label(4, 4, 5) = Gray;  // the pocket, enclosed though open across an edge
    Label(0, 0, 0) = Gray;  // outside the white matter
    VoiBox voi = doc.GetVoi();
    voi.xmin = 1;  // and outside the VOI
    doc.SetVoi(voi);
    Label(3, 3, 5) = SelectedGray;  // the notch: outer background, not filled
    // A gray graph built from the current labels, which the fill is expected to drop.
    doc.SetGrayGraph(std::make_shared<GrayGraph>(doc.classificationData(), doc.dims()));
    // Enclosed gray makes the fill show this message.
    ui.Expect(msg::kEnclosedGrayReplaced);
    EXPECT_EQ(FillCavities(doc, ui, Runner()), 1);
    EXPECT_EQ(Label(4, 4, 5), White);
    // No Gray or SelectedGray is left anywhere. That includes the voxel outside the white matter
    // and the VOI, and the notch's voxel.
    EXPECT_EQ(Count(Gray) + Count(SelectedGray), 0);
    EXPECT_EQ(doc.grayGraph(), nullptr);
}

}  // namespace
}  // namespace sulcan
