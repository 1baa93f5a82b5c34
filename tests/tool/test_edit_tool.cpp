// sulcan-tool edit: a journal replayed on a classification gives what the single commands give;
// a journal that cannot be replayed names its line and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"

namespace sulcan {
namespace {

using testing::Tool;
using testing::ToolRun;

// Reads the whole file in binary, so two classification files can be compared byte for byte; a
// file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the file with exactly the given text and adds no newline; the temporary stream is
// flushed and closed at the end of the statement.
void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Each test starts in a fresh temporary folder with a 32-voxel phantom anatomy and its label file;
// SetUp fails the test if the phantom command does not exit with 0.
class EditTool : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(Tool({"phantom", "--size", "32", anat, "--labels", cls}).code, 0);
    }
    testing::TempDir dir;
    // These paths are built from dir, so they must stay declared after it: members are initialised
    // in declaration order.
    const std::string anat = dir / "p.dat", cls = dir / "p.class";
};

TEST_F(EditTool, AJournalGivesTheLabelsOfTheCommandsItRecords) {
    // The reference result is the same commands run one at a time: relabel into a.class, then
    // threshold a.class into b.class.
    ASSERT_EQ(Tool({"relabel", anat, cls, "delete-all-csf", dir / "a.class"}).code, 0);
    ASSERT_EQ(Tool({"threshold", anat, dir / "a.class", dir / "b.class", "--level", "50", "--blur",
                    "1", "--voi", "0,0,0,31,31,15"})
                  .code,
              0);
    // a stroke taken back and the same VOI again at the end (threshold keeps the file's VOI)
    Write(dir / "edit.journal",
          "# Sulcan edit journal\n"
          "relabel delete-all-csf\n"
          "voi 0 0 0 31 31 15\n"
          "  threshold level 50 blur 1\n"
          "paint white 2 2 2 size 3 orientation 0\n"
          "  paint white 2 5 2 size 3 orientation 0\n"
          "undo\n"
          "voi 0 0 0 31 31 31\n");
    const ToolRun r = Tool({"edit", anat, cls, dir / "c.class", "--script", dir / "edit.journal"});
    ASSERT_EQ(r.code, 0) << r.err;
    // Eight lines are written but seven are expected in the count, so the heading comment line is
    // not counted.
    EXPECT_EQ(r.out, "replayed 3 step(s), 1 undo(s) and 0 redo(s) from 7 line(s)\nwrote " +
                         std::string(dir / "c.class") + "\n");
    // Byte equality covers the labels and everything else the class file stores, not just the
    // labelled voxels.
    EXPECT_EQ(Bytes(dir / "c.class"), Bytes(dir / "b.class"));
}

TEST_F(EditTool, AJournalThatCannotBeReplayedNamesItsLineAndWritesNothing) {
    const std::string journal = dir / "bad.journal", out = dir / "out.class";
    // The blank second line still counts, so the size of 0 on the third line is reported as ":3:";
    // sizes from 1 to 15 are accepted.
    Write(journal, "relabel delete-all-csf\n\npaint white 3 3 3 size 0 orientation 0\n");
    ToolRun r = Tool({"edit", anat, cls, out, "--script", journal});
    // Exit code 1 marks a run that failed, as against 2 for a usage error.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "sulcan-tool edit: " + journal +
                         ":3: bad size \"0\": a whole number from 1 to 15 expected (replay "
                         "stopped here; the lines above are applied)\n");
    EXPECT_EQ(r.out, "");
    // The relabel before the bad line was applied, but only in memory: the output file is not
    // created.
    EXPECT_FALSE(std::filesystem::exists(out));

    // A journal that cannot be read fails the same way and also leaves no output.
    r = Tool({"edit", anat, cls, out, "--script", dir / "missing.journal"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(EditTool, Usage) {
    // Without --script, or without the OUT argument, the command is a usage error and exits with
    // 2.
    EXPECT_EQ(Tool({"edit", anat, cls, "out.class"}).code, 2);
    EXPECT_EQ(Tool({"edit", anat, cls, "--script", "j"}).code, 2);
    const ToolRun help = Tool({"edit", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.starts_with("usage: sulcan-tool edit ANAT CLASS OUT.class --script"));
}

}  // namespace
}  // namespace sulcan
