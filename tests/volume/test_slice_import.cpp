/*
 * Builds slice files in a temporary folder and checks the anatomy import against them. Each slice
 * file is a mark, a big-endian data offset, width and height, then 16-bit big-endian samples. The
 * import writes a text header, then one byte per voxel for each plane. The tests cover which names
 * count as slices, how planes are numbered, and which failures stop the import before the save
 * dialog. They also cover damage found after the scan and failed writes. The menu command is run
 * through a scripted UI and a memory profile, as is the folder dialog's Browse.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "platform/MemoryProfile.h"
#include "platform/format.h"
#include "platform/testing/ScriptedUi.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "volume/messages.h"
#include "volume/slice_import.h"

namespace sulcan {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// Appends v most significant byte first: 20 gives the bytes 00 00 00 14.
void AppendBE32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char(v >> shift));
}

// The header of a slice file: mark, data offset, width, height.
std::string SliceHeaderBytes(int32_t width, int32_t height, uint32_t offset) {
    // The header is 16 bytes: the 4-byte mark, then three 32-bit fields; the casts keep the bit
    // pattern of a negative width or height, so -5 goes out as FF FF FF FB.
    std::string s = "IMGF";
    AppendBE32(s, offset);
    AppendBE32(s, uint32_t(width));
    AppendBE32(s, uint32_t(height));
    return s;
}

// A whole slice file: header, padding up to the offset, then the big-endian samples.
std::string SliceBytes(int32_t width, int32_t height, const std::vector<uint16_t>& samples,
                       uint32_t offset = 20) {
    std::string s = SliceHeaderBytes(width, height, offset);
    // Zero-pads up to the offset and never cuts the header; the default offset 20 adds four zero
    // bytes after the 16-byte header.
    s.resize(std::max<size_t>(s.size(), offset), '\0');
    for (uint16_t v : samples) {
        // High byte first, so 0x0123 is written as 01 23.
        s.push_back(char(v >> 8));
        s.push_back(char(v & 0xFF));
    }
    return s;
}

// A 3 x 2 slice whose samples are 0x0100 * number + 0x20 + i: sample 3 of slice 1 is 0x0123.
std::string NumberedSlice(int number) {
    std::vector<uint16_t> samples;
    // Slice 2 gives the samples 0x0220 to 0x0225.
    for (int i = 0; i < 6; ++i) samples.push_back(uint16_t(0x0100 * number + 0x20 + i));
    return SliceBytes(3, 2, samples);
}

// The expected output header: rows is the slice height and cols the width, so 3 x 2 slices give
// Header(2, 3, planes).
std::string Header(int rows, int cols, int planes) {
    char text[128];
    std::snprintf(text, sizeof text, "rows %d.000000\ncols %d.000000\nplanes %d.000000\n*\n", rows,
                  cols, planes);
    return text;
}

std::string Plane(int number) {
    std::string plane;
    // The expected plane of a NumberedSlice is the low byte of each sample, 0x20 to 0x25 whatever
    // the number; 0 gives the six zero bytes of a missing slice.
    for (int i = 0; i < 6; ++i) plane.push_back(char(number ? 0x20 + i : 0));
    return plane;
}

// Each test gets its own TempDir; Import answers the save dialog with `out`, which a test may
// change before calling it.
class SliceImport : public ::testing::Test {
  protected:
    void Put(const std::string& name, const std::string& bytes) {
        WriteWholeFile(dir / name, bytes);
    }
    SliceImportResult Import(const std::string& folderText) {
        // Captures by reference, so a value assigned to `out` after construction is the one
        // returned.
        return ImportSlices(folderText, [&]() -> std::optional<std::string> { return out; });
    }
    TempDir dir;
    std::string out = dir / "out.dat";
};

TEST(SliceNames, TheExtensionMustPrintBackAsThreeDigits) {
    const struct {
        const char* name;
        std::optional<int> number;
    } cases[] = {{"I.001", 1},
                 {"I.007", 7},
                 {"I.999", 999},
                 {"I.000", 0},
                 {"I.-01", -1},
                 {"I.7", std::nullopt},
                 {"I.0007", std::nullopt},
                 {"I.1000", std::nullopt},
                 {"I.12a", std::nullopt},
                 {"I.", std::nullopt},
                 {"I.+01", std::nullopt},
                 {"I", std::nullopt}};
    // A number is accepted only when the extension is three characters that print back the same
    // with %03d, which is why "I.-01" gives -1 while "I.0007" and "I.+01" give none.
    for (const auto& c : cases) EXPECT_EQ(SliceNumberOf(c.name), c.number) << c.name;
}

TEST_F(SliceImport, ListsOnlyNamesMatchingThePattern) {
    // Listing goes by the pattern alone: "I.7" is listed although SliceNumberOf rejects it, while
    // the lower-case and prefixed names are not.
    for (const char* name : {"I.001", "I.7", "J.001", "i.002", "Image", "xI.003"}) Put(name, "");
    std::vector<std::string> names = ListSliceNames(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"I.001", "I.7"}));
    // A folder that does not exist lists nothing instead of failing.
    EXPECT_TRUE(ListSliceNames(dir / "missing").empty());
    // A trailing slash in the folder text gives no doubled slash in the pattern.
    EXPECT_EQ(SlicePatternOf(SliceFolderOf(dir.path() + "/")), dir.path() + "/I.*");
}

TEST_F(SliceImport, MissingSlicesLeaveZeroPlanesAndTheSecondByteIsTheVoxel) {
    // The highest number, 4, sets the plane count, and the absent slice 3 becomes a zero plane.
    // I.000 and I.-01 carry no plane, so their 9 x 9 size does not cause NotSameSize.
    for (int n : {1, 2, 4}) Put(Format("I.%03d", n), NumberedSlice(n));
    Put("I.000", SliceBytes(9, 9, std::vector<uint16_t>(81, 0xFFFF)));  // no plane: skipped
    Put("I.-01", SliceBytes(9, 9, std::vector<uint16_t>(81, 0xFFFF)));
    const SliceImportResult r = Import(dir.path() + "/");
    ASSERT_EQ(r.status, SliceImportStatus::Ok) << SliceImportMessage(r, "");
    EXPECT_EQ(r.dims, (VolumeDims{3, 2, 4}));
    // Sample 3 of slice 1 is 0x0123, and its voxel is the second byte, 0x23.
    EXPECT_EQ(ReadWholeFile(out), Header(2, 3, 4) + Plane(1) + Plane(2) + Plane(0) + Plane(4));
    EXPECT_EQ(SliceImportMessage(r, ""), "Anatomy loaded OK and saved to:\n" + out);
}

TEST_F(SliceImport, AnUnacceptedNameEndsThePassInListingOrder) {
    Put("I.001", NumberedSlice(1));
    Put("I.002", SliceBytes(5, 5, std::vector<uint16_t>(25, 7)));  // would not match in size
    Put("I.0001", NumberedSlice(1));
    const std::vector<std::string> names = {"I.001", "I.0001", "I.002"};
    // The names are passed in listing order; the pass stops at "I.0001", so the mismatched I.002
    // is never examined and one plane results.
    const SliceImportResult scan = ScanSlices(dir.path(), names);
    ASSERT_EQ(scan.status, SliceImportStatus::Ok);
    EXPECT_EQ(scan.dims, (VolumeDims{3, 2, 1}));
    AnatomyVolume anatomy;
    ASSERT_EQ(ReadSlices(dir.path(), names, scan.dims, anatomy).status, SliceImportStatus::Ok);
    EXPECT_EQ(std::string(anatomy.data.begin(), anatomy.data.end()), Plane(1));

    // With the unaccepted name first, no slice is scanned at all.
    EXPECT_EQ(ScanSlices(dir.path(), {"I.0001", "I.001"}).status, SliceImportStatus::NoFiles);
}

TEST_F(SliceImport, AFileWithoutTheMarkEndsThePassButCountsItsNumber) {
    Put("I.001", NumberedSlice(1));
    Put("I.003", "GIF89a and then some more bytes");
    Put("I.002", NumberedSlice(2));
    // I.003 lacks the mark, so the pass stops there. Its number still sets three planes, and I.002
    // after it is not read, leaving planes 2 and 3 zero.
    const SliceImportResult scan = ScanSlices(dir.path(), {"I.001", "I.003", "I.002"});
    ASSERT_EQ(scan.status, SliceImportStatus::Ok);
    EXPECT_EQ(scan.dims, (VolumeDims{3, 2, 3}));
    AnatomyVolume anatomy;
    ASSERT_EQ(ReadSlices(dir.path(), {"I.001", "I.003", "I.002"}, scan.dims, anatomy).status,
              SliceImportStatus::Ok);
    EXPECT_EQ(std::string(anatomy.data.begin(), anatomy.data.end()),
              Plane(1) + Plane(0) + Plane(0));
}

// Every case must fail before the save callback runs. Sizes of 1024 or more, or beyond 32-bit
// arithmetic, are TooLarge; zero or negative sizes are DimensionsNoGood.
TEST_F(SliceImport, HostileAndMismatchedFilesStopBeforeTheSaveDialog) {
    const std::vector<uint16_t> six(6, 0x0101);
    const std::string header = SliceBytes(3, 2, {});  // the samples missing
    const struct {
        const char* what;
        std::string second;  // I.002 and I.001; an empty text writes no file
        std::string first;
        SliceImportStatus status;
    } cases[] = {
        {"other size", SliceBytes(2, 3, six), NumberedSlice(1), SliceImportStatus::NotSameSize},
        {"truncated data", header + "\x01\x02\x03", NumberedSlice(1), SliceImportStatus::Damaged},
        {"offset past the end", SliceHeaderBytes(3, 2, 0xFFFFFFF0u) + "\x01\x02", NumberedSlice(1),
         SliceImportStatus::Damaged},
        {"truncated header", std::string("IMGF\0\0\0\x10\0\0", 10), NumberedSlice(1),
         SliceImportStatus::Damaged},
        {"zero width", "", SliceBytes(0, 2, {}), SliceImportStatus::DimensionsNoGood},
        {"negative height", "", SliceBytes(3, -5, {}), SliceImportStatus::DimensionsNoGood},
        {"huge width", "", SliceBytes(0x7FFFFFFF, 2, {}), SliceImportStatus::TooLarge},
        {"1024 rows", "", SliceBytes(1, 1024, {}), SliceImportStatus::TooLarge},
        {"only a file without the mark", "", "JUNK", SliceImportStatus::NoFiles},
        {"nothing", "", "", SliceImportStatus::NoFiles},
    };
    for (const auto& c : cases) {
        TempDir d;
        // A fresh folder per case keeps one case's files out of the next.
        if (!c.first.empty()) WriteWholeFile(d / "I.001", c.first);
        if (!c.second.empty()) WriteWholeFile(d / "I.002", std::string(c.second));
        bool asked = false;
        const SliceImportResult r = ImportSlices(d.path(), [&]() -> std::optional<std::string> {
            asked = true;
            return d / "out.dat";
        });
        EXPECT_EQ(r.status, c.status) << c.what << ": " << SliceImportMessage(r, "");
        EXPECT_FALSE(asked) << c.what;
    }
}

TEST_F(SliceImport, MessagesNameTheFileOrThePattern) {
    // A folder named I.001 matches the pattern but cannot be opened as a file; the message gives
    // its full path.
    ASSERT_EQ(mkdir((dir / "I.001").c_str(), 0700), 0);  // a folder of that name cannot be read
    const SliceImportResult r = Import(dir.path());
    EXPECT_EQ(SliceImportMessage(r, ""), "Cannot open file '" + dir.path() + "/I.001'");
    // NoFiles quotes the pattern argument, and TooLarge quotes dims as width x height.
    EXPECT_EQ(SliceImportMessage({SliceImportStatus::NoFiles, "", {}}, "/d/I.*"),
              "No files found matching '/d/I.*'");
    EXPECT_EQ(SliceImportMessage({SliceImportStatus::TooLarge, "", {1024, 2, 0}}, ""),
              "Slices of 1024 x 2 pixels are too large for an anatomy.\n"
              "Allowable size is 1 x 1 to 1023 x 1023");
}

TEST_F(SliceImport, ASliceDamagedAfterTheScanWritesNothing) {
    Put("I.001", NumberedSlice(1));
    Put("I.002", NumberedSlice(2));
    const SliceImportResult r = ImportSlices(dir.path(), [&]() -> std::optional<std::string> {
        // Runs after the scan, inside the save callback: 24 bytes leave the header plus two of six
        // samples, so only the read pass sees the damage.
        Put("I.002", NumberedSlice(2).substr(0, 24));
        return out;
    });
    EXPECT_EQ(r.status, SliceImportStatus::Damaged);
    EXPECT_EQ(r.path, dir / "I.002");
    // The damaged read leaves no output file behind.
    EXPECT_FALSE(std::ifstream(out).good());
}

TEST_F(SliceImport, AnOutputThatCannotBeCreatedIsReported) {
    Put("I.001", NumberedSlice(1));
    // The output's folder does not exist, so creating the file fails.
    out = dir / "no/such/folder/out.dat";
    const SliceImportResult r = Import(dir.path());
    EXPECT_EQ(SliceImportMessage(r, ""), "Error opening output file!");
}

TEST_F(SliceImport, AFailedWriteKeepsThePreviousOutput) {
    Put("I.001", NumberedSlice(1));
    // A first successful import provides the output that the failing writes must leave alone.
    ASSERT_EQ(Import(dir.path()).status, SliceImportStatus::Ok);
    const std::string previous = ReadWholeFile(out);
    for (int n = 2; n <= 40; ++n) Put(Format("I.%03d", n), NumberedSlice(n));
    // The full output of 40 planes: the header plus 40 × 6 bytes. The limits make the write fail
    // near its start and at its very last byte.
    const size_t whole = Header(2, 3, 40).size() + 40 * Plane(1).size();
    for (rlim_t limit : {rlim_t(20), rlim_t(whole - 1)}) {
        SCOPED_TRACE(limit);
        SliceImportResult r;
        {
            // The size limit is scoped to this block, so it ends before the output is read back.
            testing::FileSizeLimit cap(limit);
            r = Import(dir.path());
        }
        EXPECT_EQ(r.status, SliceImportStatus::WriteFailed);
        EXPECT_EQ(ReadWholeFile(out), previous);
        // No leftover ".part" file may remain next to the output.
        EXPECT_FALSE(std::ifstream(out + ".part").good());
    }
}

// ---- the menu command

class MakeAnatomyCommand : public SliceImport {
  protected:
    // `profile` is declared before `locations`, so it is built before `locations` takes it.
    MakeAnatomyCommand() : locations(profile) {}
    void Run(bool ok = true) {
        // The dialog callback records the folder it was shown, replaces it with typedFolder, and
        // returns `ok` as OK or Cancel.
        MakeAnatomyFromIFiles(ui, profile, locations, [&](ImportSlicesDialogModel& m) {
            shownFolder = m.folder();
            m.SetFolder(typedFolder);
            return ok;
        });
    }
    testing::ScriptedUi ui;
    MemoryProfile profile;
    FileLocations locations;
    std::string shownFolder, typedFolder;
};

// The dialog shows the stored "Filepath", and the typed folder is stored back. The save prompt
// starts at vAnatomy.dat in the anatomy location. With auto-update on, the location then follows
// the chosen file's folder.
TEST_F(MakeAnatomyCommand, ImportsFromTheTypedFolderAndRemembersIt) {
    Put("I.001", NumberedSlice(1));
    profile.SetString(kSettingsSection, "Filepath", "/earlier");
    locations.SetLocation(dir.path(), kLocationAnatomy, true);
    locations.SetAutoUpdate(kLocationAnatomy, 1);
    const std::string chosen = dir / "sub/v.dat";
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    typedFolder = dir.path() + "/";
    ui.ChooseFileAs(chosen).Expect("Anatomy loaded OK and saved to:\n" + chosen, "Success");
    Run();
    EXPECT_EQ(shownFolder, "/earlier");
    EXPECT_EQ(profile.GetString(kSettingsSection, "Filepath", ""), typedFolder);
    const FileRequest& save = ui.prompts()[0].file;
    EXPECT_EQ(save.mode, FileRequest::Mode::Save);
    EXPECT_EQ(save.initialPath, dir / "vAnatomy.dat");
    EXPECT_EQ(save.filter, msg::kAnatomyFilter);
    EXPECT_TRUE(save.askBeforeOverwrite);
    EXPECT_EQ(locations.GetLocation(kLocationAnatomy, true), dir / "sub");
    EXPECT_EQ(ReadWholeFile(chosen), Header(2, 3, 1) + Plane(1));
}

TEST_F(MakeAnatomyCommand, CancellingEitherDialogEndsQuietly) {
    Put("I.001", NumberedSlice(1));
    typedFolder = dir.path();
    const int writes = profile.writes();
    // Cancelling the folder dialog shows no prompt and writes nothing to the profile.
    Run(false);
    EXPECT_TRUE(ui.prompts().empty());
    EXPECT_EQ(profile.writes(), writes);

    // Cancelling the save dialog ends after that one prompt, with no message.
    ui.CancelFile();
    Run();
    EXPECT_EQ(ui.prompts().size(), 1u);
}

TEST_F(MakeAnatomyCommand, FailuresShowTheirTextWithCaptionError) {
    Put("I.001", NumberedSlice(1));
    Put("I.002", SliceBytes(2, 3, std::vector<uint16_t>(6, 1)));
    typedFolder = dir.path();
    // Slices of different sizes report with the caption "Error", as does the empty folder below.
    ui.Expect("Not all slices same size!", "Error");
    Run();

    typedFolder = dir / "empty/";
    ui.Expect("No files found matching '" + dir.path() + "/empty/I.*'", "Error");
    Run();
}

TEST(ImportSlicesDialogModel, BrowseStartsAtTheEditsFolder) {
    testing::ScriptedUi ui;
    ImportSlicesDialogModel model(ui, "/scans");
    // Browse starts at the model's folder; a chosen folder replaces it and returns true, and a
    // cancel returns false and keeps it.
    ui.ChooseFolderAs("/scans/today").CancelFolder();
    EXPECT_TRUE(model.Browse());
    EXPECT_EQ(model.folder(), "/scans/today");
    EXPECT_FALSE(model.Browse());
    EXPECT_EQ(model.folder(), "/scans/today");
    ASSERT_EQ(ui.prompts().size(), 2u);
    EXPECT_EQ(ui.prompts()[0].caption, "Where are the I files located?");
    EXPECT_EQ(ui.prompts()[0].text, "/scans");
    EXPECT_EQ(ui.prompts()[1].text, "/scans/today");
}

}  // namespace
}  // namespace sulcan
