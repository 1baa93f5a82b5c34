// The texts of the sheet's "Information" dialog: the help file from the first folder that has
// it, read behind its first line with carriage returns added, or the built-in description.
#include <gtest/gtest.h>

#include <string>

#include "mesh/filter_help.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

using testing::TempDir;

// Only the second folder holds the file at first, so the text comes from there. Once the first
// folder gets its own copy, that copy wins. The header line comes first, then the content with
// each bare "\n" turned into "\r\n". An existing "\r\n" stays as it is, and a last line without a
// newline gets none added.
TEST(FilterHelp, TheFirstFolderHoldingTheFileWins) {
    TempDir current, program;
    testing::WriteWholeFile(program / "smoothing.txt", "beside the program\n");
    const std::vector<std::string> folders = {current.path(), program.path()};
    EXPECT_EQ(FilterHelpText(FilterTopic::Smoothing, folders),
              "Reading from file \"smoothing.txt\":\r\nbeside the program\r\n");
    testing::WriteWholeFile(current / "smoothing.txt", "one\ntwo\r\nthree");
    EXPECT_EQ(FilterHelpText(FilterTopic::Smoothing, folders),
              "Reading from file \"smoothing.txt\":\r\none\r\ntwo\r\nthree");
}

// With the file in no folder, each topic gives its built-in description with CrLf line ends, and
// that text names the file that was looked for.
TEST(FilterHelp, AMissingFileGivesTheBuiltInDescription) {
    TempDir empty;
    for (FilterTopic topic :
         {FilterTopic::MarchingCubes, FilterTopic::Smoothing, FilterTopic::Decimation}) {
        const std::string text = FilterHelpText(topic, {empty.path()});
        EXPECT_EQ(text, WithCrLf(FilterHelpBuiltIn(topic)));
        EXPECT_NE(text.find(FilterHelpFileName(topic)), std::string::npos);
    }
    EXPECT_STREQ(FilterHelpCaption(FilterTopic::Decimation),
                 "Visualisation Toolkit Mesh Decimation");
    EXPECT_STREQ(FilterHelpFileName(FilterTopic::MarchingCubes), "marchingcubes.txt");
}

// A 40000-byte file gives the header plus exactly its first 30000 bytes.
TEST(FilterHelp, AtMost30000BytesAreRead) {
    TempDir dir;
    testing::WriteWholeFile(dir / "decimation.txt", std::string(40000, 'x'));
    const std::string text = FilterHelpText(FilterTopic::Decimation, {dir.path()});
    EXPECT_EQ(text.size(), std::string("Reading from file \"decimation.txt\":\r\n").size() + 30000);
}

// The first entry is the empty string, so the bare file name is looked up as it stands. The second
// ends in '/' so the file name can be appended directly.
TEST(FilterHelp, TheCurrentFolderIsLookedAtFirstThenTheProgramsFolder) {
    const std::vector<std::string> folders = FilterHelpFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], "");
    EXPECT_EQ(folders[1].back(), '/');
}

}  // namespace
}  // namespace sulcan
