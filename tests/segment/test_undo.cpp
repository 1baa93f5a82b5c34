// Undo and redo of every kind of label change: each user action is one step that takes the
// labels, the VOI and the change flags back and forth exactly; nothing is recorded for an action
// that changed nothing; the memory limit drops the oldest steps.
#include <gtest/gtest.h>

#include <functional>

#include "platform/testing/ScriptedUi.h"
#include "tests/support/run_here.h"
#include "segment/editing.h"
#include "segment/gray_graph.h"
#include "segment/segment_commands.h"
#include "segment/select_connected.h"
#include "segment/threshold.h"
#include "segment/topology_jobs.h"
#include "volume/CSulcanDoc.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

using testing::RunHere;
using testing::RunTaskHere;

struct State {
    std::vector<uint8_t> labels;
    VoiBox voi;
    bool classificationChanged, grayGraph;
    TopologySummary topology;
    bool operator==(const State&) const = default;
};

struct RecordingHost : DocumentHost {
    std::vector<std::string> messages;
    void ShowCursorStatus(const std::string&) override {}
    void ShowVoiStatus(const std::string&) override {}
    void ShowStatusMessage(const std::string& t) override { messages.push_back(t); }
};

// A 32^3 phantom project with one handle, a cavity and a satellite, its VOI inside the volume,
// saved.
struct Session {
    Session() {
        PhantomOptions o;
        o.size = 32;
        o.handles = 1;
        o.cavity = true;
        o.satellite = true;
        const Phantom p = MakePhantom(o);
        doc.SetHost(&host);
        doc.StartNewProject(p.anatomy, p.dims);
        doc.InstallClassification(p.labels);
        doc.SetVoi({2, 2, 2, 29, 29, 29});
        doc.SetClassificationChanged(false);
        doc.settings().SetTopology({1, 0, 1, 0, 1, 0});
    }
    State Now() {
        return {doc.classification(), doc.GetVoi(), doc.ClassificationChanged(),
                doc.grayGraph() != nullptr, doc.settings().topology()};
    }
    // A voxel of the tissue inside the VOI.
    std::array<int32_t, 3> VoxelOf(uint8_t tissue) const {
        const VolumeDims& d = doc.dims();
        for (int32_t z = 4; z < d.z - 4; ++z)
            for (int32_t y = 4; y < d.y - 4; ++y)
                for (int32_t x = 4; x < d.x - 4; ++x)
                    if (TissueOf(doc.classification()[d.index(x, y, z)]) == tissue)
                        return {x, y, z};
        ADD_FAILURE() << "no voxel of tissue " << int(tissue);
        return {0, 0, 0};
    }
    void Stroke(bool erase, int mode, int32_t z) {
        doc.BeginAction(BrushActionName(erase));
        // across the slice from the background corner into the tissue
        for (int32_t i = 2; i < 28; i += 2) PaintBrush(doc, {Sagittal, {i, i, z}, 3, mode, erase});
        doc.EndAction();
    }
    void Grow() { GrowGrayMatterCommand(doc, ui, doc.GetVoi(), 2, RunHere); }

    CSulcanDoc doc;
    RecordingHost host;
    testing::ScriptedUi ui;
};

class Undo : public ::testing::Test, public Session {};

struct ActionCase {
    const char* name;  // as "Undo <name>" shows it
    std::function<void(Session&)> prepare, act;
};

TEST_F(Undo, EveryActionIsOneStepTakenBackAndForthExactly) {
    const auto none = [](Session&) {};
    const std::vector<ActionCase> cases = {
        {"Paint", none, [](Session& t) { t.Stroke(false, kEditWhite, 16); }},
        {"Erase", none, [](Session& t) { t.Stroke(true, kEditCsf, 16); }},
        {"Delete all CSF", none, [](Session& t) { DeleteTissue(t.doc, t.ui, kWhichAllCsf); }},
        {"Delete unselected white", none,
         [](Session& t) { DeleteTissue(t.doc, t.ui, kWhichUnselectedWhite); }},
        {"Clear classification", none,
         [](Session& t) { DeleteTissue(t.doc, t.ui, kWhichEverything); }},
        {"Select white", none,
         [](Session& t) {
             const auto v = t.VoxelOf(White);
             SelectConnected(t.doc, t.ui, v[0], v[1], v[2], t.doc.GetVoi(), true);
         }},
        {"Deselect white",
         [](Session& t) {
             const auto v = t.VoxelOf(White);
             SelectConnected(t.doc, t.ui, v[0], v[1], v[2], t.doc.GetVoi(), true);
         },
         [](Session& t) { DeselectTissue(t.doc, t.ui, White); }},
        {"Classify white & CSF", none,
         [](Session& t) {
             ClassificationParameters p;
             ApplyClassification(t.doc, t.ui, t.doc.GetVoi(), p, {}, false, RunHere, {});
         }},
        {"Threshold", none,
         [](Session& t) {
             ThresholdOptions o;
             o.level = 45;
             o.doBlur = true;
             o.radius = 1;
             ApplyThreshold(t.doc, t.doc.GetVoi(), o);
         }},
        {"Delete satellites", none, [](Session& t) { DeleteSatellites(t.doc, t.ui, RunHere); }},
        {"Fill cavities", none, [](Session& t) { FillCavities(t.doc, t.ui, RunHere); }},
        {"Grow gray matter", none, [](Session& t) { t.Grow(); }},
        {"Delete all gray", [](Session& t) { t.Grow(); },
         [](Session& t) { DeleteTissue(t.doc, t.ui, kWhichAllGray); }},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session t;
        c.prepare(t);
        t.doc.SetClassificationChanged(false);  // as saved
        const State before = t.Now();
        const size_t steps = t.doc.history().size();
        c.act(t);
        const State after = t.Now();
        ASSERT_NE(after.labels, before.labels);
        ASSERT_EQ(t.doc.history().size(), steps + 1);
        EXPECT_EQ(t.doc.UndoName(), c.name);
        EXPECT_TRUE(t.doc.Undo());
        EXPECT_EQ(t.Now(), before);
        EXPECT_EQ(t.doc.RedoName(), c.name);
        EXPECT_TRUE(t.doc.Redo());
        EXPECT_EQ(t.Now(), after);
        EXPECT_TRUE(t.doc.Undo());
        EXPECT_EQ(t.Now(), before);
        EXPECT_FALSE(t.doc.ClassificationChanged());  // back at the saved state
    }
}

TEST_F(Undo, ActionsThatChangeNothingLeaveNoStep) {
    DeleteTissue(doc, ui, kWhichAllCsf);
    const size_t steps = doc.history().size();
    const size_t lines = doc.journal().size();
    DeleteTissue(doc, ui, kWhichAllCsf);                    // no CSF left
    Stroke(true, kEditCsf, 16);                             // nothing to erase
    SelectConnected(doc, ui, 0, 0, 0, doc.GetVoi(), true);  // outside the VOI
    EXPECT_EQ(doc.history().size(), steps);
    EXPECT_EQ(doc.journal().size(), lines);
}

TEST_F(Undo, TheFlagFollowsTheSavedStateBothWays) {
    Stroke(false, kEditWhite, 10);
    doc.SetClassificationChanged(false);  // saved after the stroke
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.ClassificationChanged());  // the saved file holds the stroke
    EXPECT_TRUE(doc.Redo());
    EXPECT_FALSE(doc.ClassificationChanged());
    // a VOI moved by hand is a change no step takes back
    doc.SetVoi({3, 3, 3, 28, 28, 28});
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.Redo());
    EXPECT_TRUE(doc.ClassificationChanged());
    EXPECT_EQ(doc.GetVoi(), (VoiBox{3, 3, 3, 28, 28, 28}));
}

TEST_F(Undo, GrownLayersComeBackWithTheLabelsAndTheStatusBarSaysSo) {
    Grow();
    ASSERT_TRUE(doc.grayGraph());
    const GrayGraph* grown = doc.grayGraph().get();
    DeleteTissue(doc, ui, kWhichAllGray);
    EXPECT_FALSE(doc.grayGraph());
    EXPECT_TRUE(doc.Undo());
    EXPECT_EQ(doc.grayGraph().get(), grown);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), "Undone: Delete all gray (the grown gray layers are back)");
}

TEST_F(Undo, TheMemoryLimitDropsTheOldestStepsAndTooLargeAStepClearsTheHistory) {
    std::vector<std::vector<uint8_t>> states = {doc.classification()};
    for (int32_t z = 6; z < 26; ++z) {
        Stroke(false, kEditWhite, z);
        states.push_back(doc.classification());
    }
    const size_t all = doc.history().size(), bytes = doc.history().bytes();
    ASSERT_EQ(all, 20u);
    doc.SetUndoMemory(bytes / 2);
    const size_t kept = doc.history().size();
    EXPECT_LT(kept, all);
    EXPECT_GT(kept, 0u);
    EXPECT_LE(doc.history().bytes(), bytes / 2);
    // the newest steps stay: undoing them all reaches the state after the oldest dropped one
    for (size_t i = 0; i < kept; ++i) EXPECT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(doc.classification(), states[all - kept]);

    doc.SetUndoMemory(64);  // less than any step
    EXPECT_EQ(doc.history().size(), 0u);
    DeleteTissue(doc, ui, kWhichAllCsf);
    EXPECT_FALSE(doc.CanUndo());
    ASSERT_FALSE(host.messages.empty());
    EXPECT_NE(host.messages.back().find("Undo memory"), std::string::npos);

    doc.SetUndoMemory(0);  // off: no steps, the journal goes on
    Stroke(false, kEditWhite, 20);
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.journal().empty());
}

// A cancelled growth still takes the old gray away; its journal line says just that, so that a
// replay does not grow instead.
TEST_F(Undo, ACancelledGrowthIsJournalledAsWhatItDid) {
    Grow();
    GrowGrayMatterCommand(doc, ui, doc.GetVoi(), 2,
                          [](WorkerTask& task) { return RunTaskHere(task, true); });
    EXPECT_FALSE(doc.grayGraph());
    EXPECT_EQ(doc.journal().back(), "relabel delete-all-gray");
    EXPECT_EQ(doc.UndoName(), "Grow gray matter");
}

TEST_F(Undo, LoadingAClassificationClearsHistoryAndJournal) {
    Stroke(false, kEditWhite, 10);
    ASSERT_TRUE(doc.CanUndo());
    doc.InstallClassification(std::vector<uint8_t>(doc.dims().voxels(), 0));
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.journal().empty());
}

}  // namespace
}  // namespace sulcan
