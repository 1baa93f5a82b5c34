/*
 * Tests ScriptedUi, the test UI that answers from a queue of expected prompts built by chained
 * calls and records every prompt it receives. Any prompt that does not match the head of the queue
 * in kind or text, and any answer left over at destruction, is reported as a non-fatal test
 * failure. MemoryProfile and ParseFilter get small checks here too.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"

namespace sulcan {
namespace {

using testing::ScriptedUi;

TEST(ScriptedUi, AnswersFromTheQueueAndRecordsEachPrompt) {
    ScriptedUi ui;
    // Each call queues one expected prompt and returns the UI, so the answers are taken in exactly
    // this order.
    ui.Expect("Save changes?", Answer::No).ChooseFileAs("/a/b.dat", 1).Press("Resize Classification");
    EXPECT_EQ(ui.Message("Save changes?", "Sulcan", Buttons::YesNoCancel, Icon::Question), Answer::No);
    FileRequest r;
    r.title = "Select new volume anatomy file";
    auto f = ui.ChooseFile(r);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->path, "/a/b.dat");
    EXPECT_EQ(f->filterIndex, 1);
    Question q{"Anatomy file size mismatch", {"line 1", "line 2"},
               {"Empty Classification", "Resize Classification", "Cancel"}, 1, 2};
    // Press names the button by its text, and Ask returns that button's index.
    EXPECT_EQ(ui.Ask(q), 1);
    ui.ChooseItemAs("3: T2 (7x5x4)");
    EXPECT_EQ(ui.ChooseItem("Series", "Which one?", {"2: T1 (6x5x4)", "3: T2 (7x5x4)"}), 1);
    // Four prompts are recorded: the message box, the file dialog, the question and the list.
    ASSERT_EQ(ui.prompts().size(), 4u);
    EXPECT_EQ(ui.prompts()[1].caption, "Select new volume anatomy file");
    // A question's lines are recorded as one text joined by newlines, and a file request's title
    // is recorded as its caption.
    EXPECT_EQ(ui.prompts()[2].text, "line 1\nline 2");
    EXPECT_EQ(ui.prompts()[3].text, "Which one?");
    EXPECT_EQ(ui.prompts()[3].items.size(), 2u);
    EXPECT_TRUE(ui.allAnswered());
}

TEST(ScriptedUi, CancelledChoosersReturnNothing) {
    ScriptedUi ui;
    // Each cancel answers the chooser of its own kind with nothing.
    ui.CancelFile().CancelFolder().CancelColour().CancelItem();
    EXPECT_FALSE(ui.ChooseFile({}));
    EXPECT_FALSE(ui.ChooseFolder("t", "/"));
    EXPECT_FALSE(ui.ChooseColour({1, 2, 3}));
    EXPECT_FALSE(ui.ChooseItem("t", "p", {"a", "b"}));
}

TEST(ScriptedUi, FailsTheTestOnPromptsNobodyExpected) {
    // Each block must raise a non-fatal failure whose message contains the given text.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUi ui;
            ui.Message("surprise", "", Buttons::Ok, Icon::None);
        },
        "unexpected message box: \"surprise\"");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUi ui;
            ui.Expect("one text");
            ui.Message("another text", "", Buttons::Ok, Icon::None);
        },
        "another text");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUi ui;
            ui.ChooseFileAs("/x");
            ui.Message("a box", "", Buttons::Ok, Icon::None);
        },
        "expected a file dialog but got a message box");
    // A queued reply nobody used is reported when the UI is destroyed at the end of the block.
    EXPECT_NONFATAL_FAILURE({ ScriptedUi ui; ui.Reply(Answer::Yes); }, "left unused");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUi ui;
            ui.Reply(Answer::Yes);
            ui.Message("ok only", "", Buttons::Ok, Icon::None);
        },
        "is not a button");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUi ui;
            ui.ChooseItemAs("c");
            ui.ChooseItem("Series", "p", {"a", "b"});
        },
        "list \"Series\" has no item \"c\"");
}

// Values are kept per section and name, so "Zoom" under "Other" still gives the default.
TEST(MemoryProfile, KeepsValuesBySectionAndName) {
    MemoryProfile p;
    EXPECT_EQ(p.GetInt("Settings", "Zoom", 7), 7);
    p.SetInt("Settings", "Zoom", 3);
    p.SetString("Settings", "AnatomyPath", "/data");
    EXPECT_EQ(p.GetInt("Settings", "Zoom", 7), 3);
    EXPECT_EQ(p.GetInt("Other", "Zoom", 7), 7);
    EXPECT_EQ(p.GetString("Settings", "AnatomyPath", ""), "/data");
    // writes() counts the Set calls, here two.
    EXPECT_EQ(p.writes(), 2);
}

TEST(ParseFilter, SplitsDescriptionsAndPatterns) {
    // Each description is paired with the pattern list after it, and the closing "||" adds no
    // pair.
    auto f = ParseFilter("Sulcan project files (*.qxp)|*.qxp|All files (*.*)|*.*||");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].first, "Sulcan project files (*.qxp)");
    EXPECT_EQ(f[1].second, "*.*");
    EXPECT_TRUE(ParseFilter("").empty());
}

}  // namespace
}  // namespace sulcan
