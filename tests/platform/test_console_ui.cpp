/*
 * Checks ConsoleUi, which takes its answers in order from a list of command-line texts and writes
 * each prompt, with the answer it used, to the given error stream. Message boxes, button
 * questions, file choosers and list choosers all take from that one list. An answer that fits none
 * of the offered choices throws UnansweredQuestion.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/console/ConsoleUi.h"

namespace sulcan {
namespace {

TEST(ConsoleUi, PrintsMessagesAndAnswersFromTheCommandLine) {
    std::ostringstream err;
    ConsoleUi ui({"yes", "resize classification", "/tmp/x.dat"}, err);
    // An Ok-only box takes nothing from the list, so the "yes" is still there for the next box.
    EXPECT_EQ(ui.Message("Done", "Save", Buttons::Ok, Icon::None), Answer::Ok);
    EXPECT_EQ(ui.Message("Save changes?", "", Buttons::YesNoCancel, Icon::Question), Answer::Yes);
    Question q{"Anatomy file size mismatch", {"different"},
               {"Empty Classification", "Resize Classification", "Cancel"}};
    // Button texts match regardless of case, so "resize classification" picks "Resize
    // Classification", index 1.
    EXPECT_EQ(ui.Ask(q), 1);
    EXPECT_EQ(ui.ChooseFile({})->path, "/tmp/x.dat");
    EXPECT_EQ(err.str().substr(0, 11), "Save: Done\n");
    // With an empty caption the log line begins with "Sulcan" in its place.
    EXPECT_NE(err.str().find("Sulcan: Save changes? -> Yes"), std::string::npos);
}

TEST(ConsoleUi, ListItemsAreChosenByNumberOrText) {
    std::ostringstream err;
    const std::vector<std::string> series = {"2: T1 (6x5x4)", "3: T2 (7x5x4)"};
    // The four answers are read in order: "2" is a 1-based number giving index 1, a whole item
    // text gives that item's index 0, an empty answer cancels, and "4" is beyond the two items and
    // throws.
    ConsoleUi ui({"2", "2: T1 (6x5x4)", "", "4"}, err);
    EXPECT_EQ(ui.ChooseItem("Series", "Which one?", series), 1);
    EXPECT_EQ(ui.ChooseItem("Series", "Which one?", series), 0);
    EXPECT_EQ(ui.ChooseItem("Series", "Which one?", series), std::nullopt);
    EXPECT_THROW(ui.ChooseItem("Series", "Which one?", series), UnansweredQuestion);
    // Each item is listed under "caption: text", numbered from 1, and the chosen item follows "->
    // ".
    EXPECT_NE(
        err.str().find("Series: Which one?\n  1  2: T1 (6x5x4)\n  2  3: T2 (7x5x4)\n-> 3: T2"),
        std::string::npos)
        << err.str();
}

TEST(ConsoleUi, AQuestionWithoutAnAnswerFailsTheCommand) {
    std::ostringstream err;
    // "maybe" is neither Yes nor No, and the error text names the accepted answers.
    ConsoleUi ui({"maybe"}, err);
    EXPECT_THROW(ui.Message("Continue?", "", Buttons::YesNo, Icon::Question), UnansweredQuestion);
    try {
        ui.Message("Continue?", "", Buttons::YesNo, Icon::Question);
        FAIL();
    } catch (const UnansweredQuestion& q) {
        EXPECT_NE(std::string(q.what()).find("--answer Yes|No"), std::string::npos);
    }
}

}  // namespace
}  // namespace sulcan
