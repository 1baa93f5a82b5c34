// The topology dialog model: what the summary shows and enables (in the dialog and in the main
// frame's commands), and what each button runs on small shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/ScriptedUi.h"
#include "tests/support/run_here.h"
#include "segment/TopologyDialogModel.h"
#include "segment/messages.h"
#include "tests/support/shapes.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {
namespace {

using namespace PackedVoxel;
namespace m = msg::topology;
using Values = std::array<std::string, kTopologyValueCount>;

// Texts for the four values, in order Euler characteristic, handles, cavities and volumes, while
// no analysis is stored.
const Values kUnknown = {"unknown", "unknown", "unknown", "unknown"};

TEST(TopologyDialogState, EnablingFollowsTheSummary) {
    struct Case {
        const char* name;
        TopologySummary summary;  // valid, cavities, volumes, euler8, handles, located
        bool update, fill, remove;
    };
    // Update is enabled only when the summary is not valid. Fill is enabled when it is not valid
    // or shows cavities, and Delete when it is not valid or shows more than one volume. A stale
    // summary still holding counts enables all three.
    const Case cases[] = {
        {"never analysed", {}, true, true, true},
        {"one clean volume", {1, 0, 1, 8, 0, 0}, false, false, false},
        {"cavities", {1, 2, 1, 24, 0, 0}, false, true, false},
        {"satellites", {1, 0, 3, 24, 0, 0}, false, false, true},
        {"no white matter", {1, 0, 0, 0, 0, 0}, false, false, false},
        {"stale", {0, 2, 3, 40, 0, 0}, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectSettings settings;
        settings.SetTopology(c.summary);
        const TopologyDialogState s = TopologyDialogStateOf(settings);
        // The values are greyed whenever the summary is not valid, whatever counts it still holds.
        EXPECT_EQ(s.valuesEnabled, c.summary.valid != 0);
        EXPECT_EQ(s.updateEnabled, c.update);
        EXPECT_EQ(s.fillEnabled, c.fill);
        EXPECT_EQ(s.deleteEnabled, c.remove);
        // the menu's repairs follow the same rule; stepping needs a list
        const TopologyCommandState menu = TopologyCommandStateOf(settings);
        EXPECT_EQ(menu.fillCavities, c.fill);
        EXPECT_EQ(menu.deleteSatellites, c.remove);
        EXPECT_FALSE(menu.stepHandles);
    }
}

TEST(TopologyDialogState, ValueTexts) {
    struct Case {
        const char* name;
        TopologySummary summary;
        Values values;
    };
    // The first value is euler8 divided by eight with three decimals, so 4 gives 0.500 and -20
    // gives -2.500. The others are handles, cavities and volumes.
    const Case cases[] = {
        {"new or loaded project", {}, kUnknown},
        {"analysed", {1, 2, 3, 4, 3, 0}, {"0.500", "3", "2", "3"}},
        {"negative characteristic", {1, 0, 1, -20, 4, 0}, {"-2.500", "4", "0", "1"}},
        // empty VOI: the zeros are a result, not "unknown"
        {"analysed nothing", {1, 0, 0, 0, 0, 0}, {"0.000", "0", "0", "0"}},
        // after a change of white matter or VOI the last counts stay, greyed out
        {"stale", {0, 0, 1, 0, 1, 0}, {"0.000", "1", "0", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectSettings settings;
        settings.SetTopology(c.summary);
        EXPECT_EQ(TopologyDialogStateOf(settings).values, c.values);
    }
}

TEST(TopologyDialogState, HandleListLines) {
    ProjectSettings settings;
    TopologyDialogState s = TopologyDialogStateOf(settings);
    // Before any analysis the list holds one placeholder line, no line is current (-1), and the
    // lines are not handles.
    EXPECT_EQ(s.lines, std::vector<std::string>{"Unknown"});
    EXPECT_FALSE(s.linesAreHandles);
    EXPECT_EQ(s.currentLine, -1);

    settings.SetTopology({1, 0, 1, 8, 0, 0});
    TopologySummary located = settings.topology();
    located.handlesLocated = 1;
    settings.SetTopology(located);
    // Located with an empty list, the placeholder becomes "No handles" instead of "Unknown".
    EXPECT_EQ(TopologyDialogStateOf(settings).lines, std::vector<std::string>{"No handles"});
    settings.ClearTopologyResult();  // located goes with analysed
    EXPECT_EQ(TopologyDialogStateOf(settings).lines, std::vector<std::string>{"Unknown"});

    // a stored list stays listed whatever the flags say
    settings.SetHandles({Pack(1, 2, 3), Pack(40, 0, 1023)});
    settings.SetCurrentHandle(1);
    s = TopologyDialogStateOf(settings);
    // Each position is shown as its x, y and z separated by tabs, and a z of 1023 is shown as is.
    EXPECT_EQ(s.lines,
              (std::vector<std::string>{"x = 1 \t y = 2 \t z = 3", "x = 40 \t y = 0 \t z = 1023"}));
    EXPECT_TRUE(s.linesAreHandles);
    EXPECT_EQ(s.currentLine, 1);
    EXPECT_TRUE(TopologyCommandStateOf(settings).stepHandles);
}

// ---- the buttons on a document

struct RecordingView : DocumentObserver {
    // Points the document sent this view to, in order.
    std::vector<std::array<int32_t, 3>> wentTo;
    void OnDocumentChanged(int) override {}
    void OnGoToPoint(int32_t x, int32_t y, int32_t z) override { wentTo.push_back({x, y, z}); }
};

class TopologyDialogTest : public ::testing::Test {
  protected:
    // Detaches the view before the members go, so the document never holds a pointer to a
    // destroyed view.
    ~TopologyDialogTest() override { doc.RemoveObserver(&view); }
    // A document whose white matter is `grid`, two voxels in from the volume's corner.
    void Load(const testing::Grid& grid) {
        // Detached while the project is rebuilt, so the view only hears from what the test does
        // afterwards.
        doc.RemoveObserver(&view);
        // The volume is padded by two voxels on every side, so a shape touching its grid's edge
        // still has background around it.
        doc.StartNewProject({}, {grid.nx + 4, grid.ny + 4, grid.nz + 4});
        testing::Grid copy = grid;
        for (int32_t z = 0; z < grid.nz; ++z)
            for (int32_t y = 0; y < grid.ny; ++y)
                for (int32_t x = 0; x < grid.nx; ++x)
                    if (copy.at(x, y, z))
                        doc.classificationData()[doc.dims().index(x + 2, y + 2, z + 2)] = White;
        doc.AddObserver(&view);
    }
    // Runs each job on the test's thread, remembering its title; with `cancel` every job is
    // cancelled before it starts.
    TopologyDialogModel Model(bool cancel = false) {
        // The runner stands in for the worker thread: it records each job's title and runs the job
        // synchronously. titles then shows which jobs ran and in what order.
        return TopologyDialogModel(doc, ui, [this, cancel](WorkerTask& task) {
            titles.push_back(task.title);
            return testing::RunTaskHere(task, cancel);
        });
    }

    CSulcanDoc doc;
    testing::ScriptedUi ui;
    RecordingView view;
    std::vector<std::string> titles;
};

TEST_F(TopologyDialogTest, UpdateThenLocateTheRingsHandleAndJumpToIt) {
    Load(testing::Ring());
    TopologyDialogModel model = Model();
    // The ring has Euler characteristic 0, one handle, no cavities and one volume, so neither
    // repair is offered after Update.
    model.Update();
    TopologyDialogState s = model.State();
    EXPECT_EQ(s.values, (Values{"0.000", "1", "0", "1"}));
    EXPECT_TRUE(s.valuesEnabled);
    EXPECT_FALSE(s.updateEnabled);
    EXPECT_FALSE(s.fillEnabled);
    EXPECT_FALSE(s.deleteEnabled);
    EXPECT_EQ(s.lines, std::vector<std::string>{"Unknown"});

    // The analysis is already valid, so Locate with method 1 adds only the locating job.
    model.Locate(1);
    EXPECT_EQ(titles, (std::vector<std::string>{msg::kAnalysingTitle, msg::kLocatingTitle}));
    s = model.State();
    ASSERT_EQ(s.lines.size(), 1u);
    ASSERT_TRUE(s.linesAreHandles);
    // The line is built from the handle stored in settings, so the list and the settings agree.
    const uint32_t p = doc.settings().handles()[0];
    EXPECT_EQ(s.lines[0], "x = " + std::to_string(X(p)) + " \t y = " + std::to_string(Y(p)) +
                              " \t z = " + std::to_string(Z(p)));
    model.GoToLine(0);
    ASSERT_EQ(view.wentTo.size(), 1u);
    EXPECT_EQ(view.wentTo[0], (std::array<int32_t, 3>{X(p), Y(p), Z(p)}));
    EXPECT_EQ(doc.cursor().x, X(p));
    // Lines outside the list, past its end or negative, are ignored without telling the view.
    model.GoToLine(1);  // past the list
    model.GoToLine(-1);
    EXPECT_EQ(view.wentTo.size(), 1u);

    // a white matter edit leaves the counts on show, greyed, and Update ready again
    doc.PaintVoxel(0, 0, 0, White, kEditWhite);
    s = model.State();
    EXPECT_EQ(s.values, (Values{"0.000", "1", "0", "1"}));
    EXPECT_FALSE(s.valuesEnabled);
    EXPECT_TRUE(s.updateEnabled);
    EXPECT_TRUE(s.linesAreHandles);  // the list stays until the next location
}

TEST_F(TopologyDialogTest, LocatingOnASolidCubeShowsNoHandles) {
    Load(testing::SolidCube());
    TopologyDialogModel model = Model();
    // With no analysis stored, method 2 analyses first. The solid cube then shows characteristic
    // 1, no handles and one volume.
    model.Locate(2);  // analyses first
    const TopologyDialogState s = model.State();
    EXPECT_EQ(s.values, (Values{"1.000", "0", "0", "1"}));
    EXPECT_EQ(s.lines, std::vector<std::string>{"No handles"});
    model.GoToLine(0);  // the "No handles" line is no place to go
    model.NextHandle();
    EXPECT_TRUE(view.wentTo.empty());
}

TEST_F(TopologyDialogTest, RepairsAnalyseAgainWhenTheyRan) {
    struct Case {
        const char* name;
        testing::Grid grid;
        void (TopologyDialogModel::*press)();
        const char* repair;
    };
    const Case cases[] = {
        {"delete", testing::TwoCubes(), &TopologyDialogModel::DeleteSatellites,
         msg::kRemovingSatellitesTitle},
        {"fill", testing::HollowCube(), &TopologyDialogModel::FillCavities,
         msg::kFillingCavitiesTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.grid);
        titles.clear();
        TopologyDialogModel model = Model();
        model.Update();
        const TopologyDialogState before = model.State();
        // Exactly one repair is offered: delete for the two cubes, fill for the hollow cube.
        EXPECT_TRUE(before.fillEnabled != before.deleteEnabled);
        (model.*c.press)();
        // A repair that ran is followed by a fresh analysis. That analysis shows one clean volume,
        // so both repairs turn off.
        EXPECT_EQ(titles,
                  (std::vector<std::string>{msg::kAnalysingTitle, c.repair, msg::kAnalysingTitle}));
        const TopologyDialogState after = model.State();
        EXPECT_EQ(after.values, (Values{"1.000", "0", "0", "1"}));
        EXPECT_TRUE(after.valuesEnabled);
        EXPECT_FALSE(after.fillEnabled);
        EXPECT_FALSE(after.deleteEnabled);

        // cancelled, the repair did not run: no analysis follows
        Load(c.grid);
        titles.clear();
        // Every job is cancelled before it starts, so the repair's job runs no work and no
        // analysis follows.
        TopologyDialogModel cancelled = Model(true);
        (cancelled.*c.press)();
        EXPECT_EQ(titles, std::vector<std::string>{c.repair});
    }
}

TEST_F(TopologyDialogTest, LocatingRefusedWithSatellitesLeavesTheListUnknown) {
    Load(testing::TwoCubes());
    TopologyDialogModel model = Model();
    // ScriptedUi expects this message. Locate analyses, finds two volumes, and shows the message
    // instead of locating.
    ui.Expect(msg::kMoreThanOneVolume);
    model.Locate(1);
    const TopologyDialogState s = model.State();
    // The analysis still stands, with characteristic 2 and two volumes, so Delete is offered.
    EXPECT_EQ(s.values, (Values{"2.000", "0", "0", "2"}));
    EXPECT_TRUE(s.deleteEnabled);
    EXPECT_EQ(s.lines, std::vector<std::string>{"Unknown"});
}

TEST_F(TopologyDialogTest, StepButtonsMoveTheCurrentLine) {
    Load(testing::SolidCube());
    // Handles are set straight into settings; stepping needs no analysis or location.
    doc.settings().SetHandles({Pack(1, 1, 1), Pack(2, 2, 2), Pack(3, 3, 3)});
    TopologyDialogModel model = Model();
    // From the first handle, Previous wraps to the last line, 2. Two Next steps then wrap through
    // 0 to 1, sending the view to the second handle.
    model.PreviousHandle();
    EXPECT_EQ(model.State().currentLine, 2);
    model.NextHandle();
    model.NextHandle();
    EXPECT_EQ(model.State().currentLine, 1);
    EXPECT_EQ(view.wentTo.back(), (std::array<int32_t, 3>{2, 2, 2}));
}

}  // namespace
}  // namespace sulcan
