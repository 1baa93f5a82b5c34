// Replaying the edit journal: a session of edits made as the views and menus make them, its
// journal replayed on the labels it started from, and journals that cannot be replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "platform/testing/ScriptedUi.h"
#include "tests/support/run_here.h"
#include "segment/edit_journal.h"
#include "segment/editing.h"
#include "segment/segment_commands.h"
#include "segment/select_connected.h"
#include "segment/threshold.h"
#include "segment/topology_jobs.h"
#include "volume/CSulcanDoc.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

using testing::RunHere;

// Built once on first use and shared by every test. Documents loaded from it start from identical
// anatomy and labels, which the replay comparisons depend on.
const Phantom& SmallPhantom() {
    static const Phantom p = [] {
        PhantomOptions o;
        o.size = 32;
        o.cavity = true;
        o.satellite = true;
        return MakePhantom(o);
    }();
    return p;
}

// A document on the phantom's anatomy and true labels, VOI on the whole volume.
void LoadPhantom(CSulcanDoc& doc) {
    const Phantom& p = SmallPhantom();
    // Starting a new project resets a document that is reused, so each LoadPhantom call gives the
    // same starting state.
    doc.StartNewProject(p.anatomy, p.dims);
    doc.InstallClassification(p.labels);
}

// The first voxel of `tissue` inside `box`, in scan order.
std::array<int32_t, 3> FirstOf(const CSulcanDoc& doc, uint8_t tissue, const VoiBox& box) {
    // Bounds are inclusive, with z outermost, so the scan runs z, then y, then x.
    for (int32_t z = box.zmin; z <= box.zmax; ++z)
        for (int32_t y = box.ymin; y <= box.ymax; ++y)
            for (int32_t x = box.xmin; x <= box.xmax; ++x)
                if (TissueOf(doc.classification()[doc.dims().index(x, y, z)]) == tissue)
                    return {x, y, z};
    // The test is marked failed, but the origin is returned so the caller can go on.
    ADD_FAILURE() << "no voxel of tissue " << int(tissue);
    return {0, 0, 0};
}

bool HasLine(const CSulcanDoc& doc, std::string_view start) {
    // A prefix match, so "paint white" matches any dab with its coordinates. Only the later dabs
    // of a stroke begin with the two-space indent.
    return std::any_of(doc.journal().begin(), doc.journal().end(),
                       [&](const std::string& l) { return l.starts_with(start); });
}

TEST(EditJournal, ReplayOnTheStartingLabelsGivesTheSessionsLabelsAndVoi) {
    CSulcanDoc a;
    testing::ScriptedUi ui;
    LoadPhantom(a);
    const VoiBox whole = a.GetVoi();

    // a stroke of three dabs, then a click of the CSF eraser taken back, put back, taken back
    a.BeginAction(BrushActionName(false));
    for (int32_t x : {2, 4, 6}) PaintBrush(a, {0, {x, 3, 3}, 3, kEditWhite, false});
    a.EndAction();
    const auto csf = FirstOf(a, Csf, whole);
    // A click outside an action is a step of its own. Undo, redo and undo then leave it taken
    // back, and each of the three is journalled as a line.
    PaintBrush(a, {2, {csf[0], csf[1], csf[2]}, 5, kEditCsf, true});
    a.Undo();
    a.Redo();
    a.Undo();
    // This step clears the redo of the erasing, so the erasing never reappears in the undo
    // history.
    DeleteTissue(a, ui, kWhichAllCsf);

    // a click in a smaller VOI, a threshold with blur, undone and redone
    const VoiBox half{0, 0, 0, 31, 31, 15};
    // A VOI change is journalled as a "voi" line with its six bounds.
    a.SetVoi(half);
    const auto white = FirstOf(a, White, half);
    SelectConnected(a, ui, white[0], white[1], white[2], a.GetVoi(), true);
    ThresholdOptions threshold;
    threshold.level = 45;
    threshold.radius = 1;
    threshold.doBlur = true;
    ApplyThreshold(a, a.GetVoi(), threshold);
    a.Undo();
    a.Redo();

    // the repairs and gray matter over the whole volume, one contention check off
    a.SetVoi(whole);
    FillCavities(a, ui, RunHere);
    DeleteSatellites(a, ui, RunHere);
    // The contention flags are written into the grow-gray line, here as "gray-contention off".
    a.grayContention = false;
    // Queues the OK reply taken by the first question the grow command asks.
    ui.Reply(Answer::Ok);
    GrowGrayMatterCommand(a, ui, a.GetVoi(), 2, RunHere);
    const auto gray = FirstOf(a, Gray, whole);
    SelectConnected(a, ui, gray[0], gray[1], gray[2], a.GetVoi(), true);
    DeselectTissue(a, ui, Gray);
    const auto core = FirstOf(a, White, whole);
    SelectConnected(a, ui, core[0], core[1], core[2], a.GetVoi(), true);
    DeselectTissue(a, ui, White);

    // a classification of a corner, then a VOI no operation used
    a.SetVoi({0, 0, 0, 15, 15, 15});
    ClassificationParameters p;
    p.smoothness = 1;
    p.confidence = 0.55f;
    ASSERT_TRUE(ApplyClassification(a, ui, a.GetVoi(), p, {}, true, RunHere, {}));
    // This VOI is used by no operation, yet it still ends the journal and must be replayed.
    a.SetVoi({1, 2, 3, 30, 29, 28});

    for (const char* line :
         {"paint white", "  paint white", "erase csf", "undo", "redo", "relabel delete-all-csf",
          "voi 0 0 0 31 31 15", "select-white", "threshold level 45 blur 1", "voi 0 0 0 31 31 31",
          "fill-cavities", "delete-satellites",
          "grow-gray 2 white-contention on gray-contention off", "select-gray",
          "relabel deselect-gray", "relabel deselect-white", "voi 0 0 0 15 15 15",
          "classify csf 35 gray 50 white 60 stdev 4 confidence 0.55 "
          "smoothness 1 slow"})
        EXPECT_TRUE(HasLine(a, line)) << line;
    const std::string journal = a.JournalText();
    EXPECT_TRUE(journal.ends_with("voi 1 2 3 30 29 28\n")) << journal;

    CSulcanDoc b;
    testing::ScriptedUi uiB;
    LoadPhantom(b);
    // Replay counts three undos (two for the erasing, one for the threshold) and two redos.
    const JournalResult r = ReplayJournal(b, uiB, journal, RunHere);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error << "\n" << journal;
    EXPECT_EQ(r.undos, 3);
    EXPECT_EQ(r.redos, 2);
    EXPECT_TRUE(b.classification() == a.classification());
    EXPECT_EQ(b.GetVoi(), a.GetVoi());
    // Replaying records the journal again, so the replayed document's text matches the session's
    // exactly.
    EXPECT_EQ(b.JournalText(), journal);
    EXPECT_FALSE(b.inAction());

    // the same steps: taken back one by one, both come to the same labels each time
    int steps = 0;
    // Both histories are walked back in step. Matching undo names and labels after each step show
    // the replay built the same steps, not just the same end state.
    while (a.CanUndo()) {
        ASSERT_TRUE(b.CanUndo()) << "after " << steps << " steps";
        EXPECT_EQ(b.UndoName(), a.UndoName());
        a.Undo();
        b.Undo();
        ++steps;
        EXPECT_TRUE(b.classification() == a.classification()) << "after " << steps << " steps";
    }
    EXPECT_FALSE(b.CanUndo());
    EXPECT_EQ(steps, r.steps - 1);  // the erasing was taken back before the next step
    // With every step taken back, the session returns to the phantom's true labels.
    EXPECT_TRUE(a.classification() == SmallPhantom().labels);
}

TEST(EditJournal, CommentsBlankLinesBlanksAndLineEndsAreAllowed) {
    CSulcanDoc a, b;
    testing::ScriptedUi ui;
    LoadPhantom(a);
    LoadPhantom(b);
    a.BeginAction(BrushActionName(false));
    PaintBrush(a, {1, {3, 3, 3}, 2, kEditWhite, false});
    PaintBrush(a, {1, {3, 6, 3}, 2, kEditWhite, false});
    a.EndAction();
    // Lines starting with "#", blank lines, tabs, runs of spaces and CRLF endings are all
    // accepted, and the final line needs no newline.
    const JournalResult r = ReplayJournal(
        b, ui,
        "# written by hand\r\n\npaint\twhite 3 3 3 size 2 orientation 1\r\n"
        "   # a comment inside the stroke\n\t\tpaint white   3 6 3 size 2 orientation 1",
        RunHere);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    // The indented comment does not end the stroke, so both dabs form one step. `lines` counts the
    // two operation lines but no comments or blanks.
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(r.lines, 2);
    EXPECT_TRUE(b.classification() == a.classification());
    ASSERT_TRUE(b.Undo());  // one step
    EXPECT_FALSE(b.CanUndo());
}

TEST(EditJournal, AStrokeIsOneStepAndAnUnindentedDabStartsAnother) {
    CSulcanDoc doc;
    testing::ScriptedUi ui;
    LoadPhantom(doc);
    const std::string dab = "paint white 3 3 3 size 3 orientation 0\n";
    const std::string next = "paint white 3 9 3 size 3 orientation 0\n";
    const struct {
        std::string text;
        int steps;
    } cases[] = {
        {dab + "  " + next, 1}, {dab + next, 2}, {"voi 0 0 0 9 9 9\n  " + dab + "  " + next, 1}};
    for (const auto& c : cases) {
        LoadPhantom(doc);
        const JournalResult r = ReplayJournal(doc, ui, c.text, RunHere);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.steps, c.steps) << c.text;
        int undone = 0;
        while (doc.Undo()) ++undone;
        EXPECT_EQ(undone, c.steps) << c.text;
        EXPECT_TRUE(doc.classification() == SmallPhantom().labels);
    }
}

std::string PointText(const std::array<int32_t, 3>& p) {
    // Space-separated, the way the journal writes a voxel's coordinates.
    return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

TEST(EditJournal, LinesThatCannotBeReplayedStopAtTheirLine) {
    const std::string dab = "paint white 3 3 3 size 1 orientation 0\n";
    CSulcanDoc start;
    LoadPhantom(start);
    // Known white and CSF voxels of the starting labels, for the cases that select or deselect the
    // wrong tissue.
    const std::string white = PointText(FirstOf(start, White, start.GetVoi()));
    const std::string csf = PointText(FirstOf(start, Csf, start.GetVoi()));
    const struct {
        std::string text;
        int line;
        std::string error;
    } cases[] = {
        {"frobnicate 1 2 3", 1, "unknown operation \"frobnicate\""},
        {"# head\n\n" + dab + "paint white 1 2 x size 1 orientation 0", 4, "bad z \"x\""},
        {"paint white +3 3 3 size 1 orientation 0", 1, "bad x \"+3\""},
        {"paint white 3 3 3 size 1 orientation 0x", 1, "bad orientation \"0x\""},
        {"paint white 1048577 3 3 size 1 orientation 0", 1, "from -1048576 to 1048576"},
        {"paint white 3 3 3 size 0 orientation 0", 1,
         "bad size \"0\": a whole number from 1 to 15"},
        {"paint white 3 3 3 size 16 orientation 0", 1, "bad size \"16\""},
        {"paint white 3 3 3 size 1 orientation 3", 1, "bad orientation \"3\""},
        {"paint gray 3 3 3 size 1 orientation 0", 1, "bad tissue \"gray\": white or csf"},
        {"paint white 3 3 3 size 1", 1, "missing orientation at the end"},
        {"paint white 3 3 3 width 1 orientation 0", 1, "\"size\" expected, not \"width\""},
        {dab + "erase white 3 3 3 size 1 orientation 0 now", 2, "extra word \"now\""},
        {"voi 0 0 0 31 31 32", 1, "VOI 0 0 0 31 31 32 is not a box of the 32x32x32 volume"},
        {"voi 5 0 0 4 31 31", 1, "is not a box"},
        {"voi 0 0 0 31 31", 1, "missing z1"},
        {"undo", 1, "nothing to undo"},
        {dab + "undo\nundo", 3, "nothing to undo"},
        {dab + "redo", 2, "nothing to redo"},
        {dab + "  undo", 2, "\"undo\" lines are never indented"},
        {dab + "  voi 0 0 0 9 9 9", 2, "\"voi\" lines are never indented"},
        {"  " + dab, 1, "an indented line with no step above it"},
        {"# a comment\n  " + dab, 2, "an indented line with no step above it"},
        {dab + "undo\n  " + dab, 3, "an indented line with no step above it"},
        {"select-white " + csf, 1, "voxel " + csf + " is not white matter"},
        {"deselect-gray " + white, 1, "voxel " + white + " is not gray matter"},
        {"select-white 16 16 32", 1, "voxel 16 16 32 lies outside the volume"},
        {"voi 0 0 0 1 1 1\nselect-white " + white, 2, "lies outside the VOI"},
        {"relabel everything", 1, "unknown relabelling \"everything\""},
        {"relabel clear now", 1, "extra word"},
        {"classify csf nan gray 50 white 60 stdev 4 confidence 0.7 smoothness 4", 1,
         "bad CSF mean \"nan\""},
        {"classify csf 35 gray 50 white 60 stdev 0.5 confidence 0.7 smoothness 4", 1,
         "bad stdev \"0.5\""},
        {"classify csf 35 gray 50 white 60 stdev 4 confidence 0.7 smoothness 11", 1,
         "bad smoothness"},
        {"classify csf 35 gray 50 white 60 stdev 4 confidence 1.5 smoothness 4 slow", 1,
         "bad confidence"},
        {"classify csf 35 gray 50 white 60 stdev 4 confidence 0.7 smoothness 4 fast", 1,
         "extra word \"fast\""},
        {"threshold level 256", 1, "bad level \"256\""},
        {"threshold blur 21", 1, "bad blur radius \"21\""},
        {"threshold blur 1 level 3", 1, "extra word \"level\""},
        {"grow-gray 0 white-contention on gray-contention on", 1, "bad layers \"0\""},
        {"grow-gray 101 white-contention on gray-contention on", 1, "bad layers"},
        {"grow-gray 2 white-contention maybe gray-contention on", 1, "bad white contention"},
        {"fill-cavities now", 1, "extra word"},
        {std::string("paint white 3 3 3 size 1 orientation 0\x01\xff"), 1,
         "bad orientation \"0??\""},
    };
    testing::ScriptedUi ui;
    for (const auto& c : cases) {
        CSulcanDoc doc;
        LoadPhantom(doc);
        const JournalResult r = ReplayJournal(doc, ui, c.text, RunHere);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << "\n" << r.error;
        // Every error says that the lines before the failing one stay applied.
        EXPECT_NE(r.error.find("the lines above are applied"), std::string::npos);
        // Even a failure in the middle of a stroke leaves no action open.
        EXPECT_FALSE(doc.inAction());
    }
}

TEST(EditJournal, AFailureInsideAStrokeKeepsItsDabsAsOneStep) {
    CSulcanDoc doc;
    testing::ScriptedUi ui;
    LoadPhantom(doc);
    const JournalResult r = ReplayJournal(doc, ui,
                                          "paint white 3 3 3 size 3 orientation 0\n"
                                          "  paint white 3 7 3 size 3 orientation 0\n"
                                          "  paint blue 3 11 3 size 3 orientation 0\n",
                                          RunHere);
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.line, 3);
    // The second dab, at (3, 7, 3), was applied before the third line failed.
    EXPECT_EQ(doc.classification()[doc.dims().index(3, 7, 3)], White);
    EXPECT_FALSE(doc.inAction());
    // The two dabs that ran are kept as a single undo step, and undoing it restores the phantom.
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(doc.classification() == SmallPhantom().labels);
}

TEST(EditJournal, ACancelledTaskStopsTheReplay) {
    CSulcanDoc doc;
    testing::ScriptedUi ui;
    LoadPhantom(doc);
    const JournalResult r =
        ReplayJournal(doc, ui, "relabel delete-all-csf\nfill-cavities\n", [](WorkerTask& task) {
            task.cancelRequested = 1;
            task.entry(task);
            return WorkerResult::Cancel;
        });
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_TRUE(r.cancelled);
    EXPECT_NE(r.error.find("cancelled"), std::string::npos);
}

}  // namespace
}  // namespace sulcan
