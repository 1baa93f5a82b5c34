/*
 * Tests reading and writing classification files through LoadClassification, WriteClassFile and
 * the save and load commands. Each test drives them with a scripted user interface that records
 * every prompt and supplies the answers. Test files are text headers (version, minor, VOI bounds,
 * sizes and tissue parameters as name=value lines) followed directly by one label byte per voxel.
 * The tests check which messages appear and in what order. They also check whether the document's
 * labels, VOI, change flag and remembered file name are updated on success and kept on failure,
 * and how the saved file, its .backup and any .part file end up after good and interrupted saves.
 */
#include "tests/support/file_size_limit.h"
#include "tests/volume/command_fixture.h"
#include "volume/class_commands.h"
#include "volume/messages.h"

namespace sulcan {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// The header lines of a file of the given size, from "xsize=" on, with the given CSF mean.
std::string SizeAndParameters(VolumeDims d, const char* csf = "35") {
    // Only the CSF mean can be varied, so a test can feed an out-of-range value. The string ends
    // with a newline, so callers append the label bytes straight after it.
    return "xsize=" + std::to_string(d.x) + "\nysize=" + std::to_string(d.y) + "\nzsize=" +
           std::to_string(d.z) + "\ncsf_mean=" + csf +
           "\ngray_mean=50\nwhite_mean=60\nstdev=4\nconfidence=0.7\nsmoothness=4\n";
}
// These bounds are x 1..2, y 0..1 and z 0..1, which successful loads of version-2 files must
// install as the box {1,0,0,2,1,1}.
const char* const kVoiLines =
    "voi_xmin=1\nvoi_xmax=2\nvoi_ymin=0\nvoi_ymax=1\nvoi_zmin=0\nvoi_zmax=1\n";
// Gives one byte per voxel, all the same label. For 4x3x2 that is 24 bytes, so substr(1) in the
// short-data case leaves the file one byte short.
std::string Labels(VolumeDims d, uint8_t value = White) { return std::string(d.voxels(), char(value)); }

class ClassFileTest : public testing::CommandTest {
protected:
    // Every test starts from a 4x3x2 project, the size most files here are written for, so a size
    // question only arises when a file says otherwise.
    void SetUp() override { StartProject({4, 3, 2}); }
    // Writes the bytes to c.class in the test folder and loads them through the fixture's
    // expecting ui, returning the loader's 1 or 0.
    int Load(const std::string& bytes) {
        WriteWholeFile(dir / "c.class", bytes);
        return LoadClassification(doc, ui, dir / "c.class");
    }
};

TEST_F(ClassFileTest, VersionsAndLayouts) {
    const VolumeDims d{4, 3, 2};
    // Every failing read ends with this pair of messages, in this order.
    const std::string failed[] = {msg::kGotHereNotOkay, msg::kFailedReadingClassFile};
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> messages;
        // An all-zero box marks a case that must fail; any other box is the VOI a successful load
        // must leave.
        VoiBox voi;
    };
    // Minor 1 and 2 of version 2 load without a message, while minor 3 and version 3 are refused.
    // A file whose first line is not a version is read in the older layout after one message, but
    // one that starts directly with xsize still fails. A missing byte of labels fails with only
    // the closing pair.
    const Case cases[] = {
        {"minor 1", "version=2\nminor=1\n" + std::string(kVoiLines) + SizeAndParameters(d) + Labels(d),
         {}, {1, 0, 0, 2, 1, 1}},
        {"minor 2", "version=2\nminor=2\n" + std::string(kVoiLines) + SizeAndParameters(d) + Labels(d),
         {}, {1, 0, 0, 2, 1, 1}},
        {"minor 3", "version=2\nminor=3\n" + std::string(kVoiLines) + SizeAndParameters(d) + Labels(d),
         {msg::kVersionRefused, failed[0], failed[1]}, {}},
        {"version 3", "version=3\nminor=1\n" + std::string(kVoiLines) + SizeAndParameters(d) + Labels(d),
         {msg::kVersionRefused, failed[0], failed[1]}, {}},
        {"no minor line", "version=2\nminer=1\n", {msg::kMinorNotRead, failed[0], failed[1]}, {}},
        {"ends after version", "version=2\n", {msg::kBadVersionNumber, failed[0], failed[1]}, {}},
        {"old layout", "old header\n" + SizeAndParameters(d) + Labels(d),
         {msg::kCouldNotReadVersion}, {0, 0, 0, 3, 2, 1}},
        {"starts with xsize", SizeAndParameters(d) + Labels(d),
         {msg::kCouldNotReadVersion, failed[0], failed[1]}, {}},
        {"short data", "version=2\nminor=1\n" + std::string(kVoiLines) + SizeAndParameters(d) +
                           Labels(d).substr(1),
         {failed[0], failed[1]}, {}},
    };
    // Each case starts from all-CSF labels and the whole-volume VOI, so a failed load can be told
    // from a successful one by the first label and the VOI.
    for (const Case& c : cases) {
        // A fresh script per case, so its recorded texts hold only this case's messages.
        testing::ScriptedUi script;
        doc.InstallClassification(std::vector<uint8_t>(d.voxels(), Csf));
        doc.SetVoi({0, 0, 0, 3, 2, 1});
        WriteWholeFile(dir / "c.class", c.bytes);
        // One Ok is queued per expected message, so the loader always has an answer for each
        // prompt.
        for (size_t k = 0; k < c.messages.size(); ++k) script.Reply(Answer::Ok);
        const int loaded = LoadClassification(doc, script, dir / "c.class");
        EXPECT_EQ(script.texts(), c.messages) << c.name;
        // Success is expected for exactly the cases with a non-empty expected box.
        EXPECT_EQ(loaded, c.voi == VoiBox{} ? 0 : 1) << c.name;
        if (loaded) {
            EXPECT_EQ(doc.GetVoi(), c.voi) << c.name;
            // A successful load replaces the CSF labels with the file's White ones, counts as
            // unchanged, and remembers the loaded path as the classification file.
            EXPECT_EQ(doc.classification()[0], White) << c.name;
            EXPECT_FALSE(doc.ClassificationChanged());
            EXPECT_EQ(doc.settings().FileName(ProjectFile::Classification, true), dir / "c.class");
        } else {
            EXPECT_EQ(doc.classification()[0], Csf) << c.name << ": a failed load changed the labels";
            EXPECT_EQ(doc.GetVoi(), (VoiBox{0, 0, 0, 3, 2, 1})) << c.name;
        }
    }
}

// The file holds a 2x3x3 volume against the 4x3x2 project, so the loader asks about the size.
// Cancel abandons the load, while Ok fits the file's labels into the project's size.
TEST_F(ClassFileTest, SizeQuestionResizesOrAbandons) {
    const VolumeDims other{2, 3, 3};  // narrower and with one more plane
    const std::string file = "version=2\nminor=1\n" +
                             std::string("voi_xmin=0\nvoi_xmax=1\nvoi_ymin=0\nvoi_ymax=2\nvoi_zmin=0\nvoi_zmax=2\n") +
                             SizeAndParameters(other) + Labels(other, Csf);
    // A name is set beforehand so the test can see that a resized load leaves no name behind.
    doc.settings().SetFileName(ProjectFile::Classification, "/old/name.class");
    // After Cancel, exactly one more message follows, kGotHereNotOkay.
    ui.Expect(msg::kClassSizeMismatch, Answer::Cancel).Expect(msg::kGotHereNotOkay);
    EXPECT_EQ(Load(file), 0);
    EXPECT_EQ(ui.prompts().size(), 2u);  // no further message after a cancel

    ui.Expect(msg::kClassSizeMismatch, Answer::Ok);
    ASSERT_EQ(Load(file), 1);
    // The project keeps its size; labels are copied where both volumes overlap, and the rest of
    // the project is Unknown.
    EXPECT_EQ(doc.dims(), (VolumeDims{4, 3, 2}));
    EXPECT_EQ(Label(1, 2, 1), Csf);      // inside both
    EXPECT_EQ(Label(2, 0, 0), Unknown);  // padding
    EXPECT_EQ(doc.GetVoi(), (VoiBox{0, 0, 0, 1, 2, 1}));  // zmax lowered to the last plane
    // The resized labels no longer match the file, so the classification is marked changed and no
    // file name is kept for it.
    EXPECT_TRUE(doc.ClassificationChanged());
    EXPECT_EQ(doc.settings().FileName(ProjectFile::Classification, false), "");
}

// With an all-zero anatomy no size question is asked: the document takes the file's 3x2x2 size.
// The cursor, left at 4,4,4, is brought to x 2 and y 1, the last index on those axes.
TEST_F(ClassFileTest, AnEmptyAnatomyTakesTheFileSize) {
    doc.StartNewProject({}, {5, 5, 5});  // all zero
    doc.SetCursor(4, 4, 4, 0, false);
    const VolumeDims d{3, 2, 2};
    ASSERT_EQ(Load("version=2\nminor=1\n" + std::string(kVoiLines) + SizeAndParameters(d) + Labels(d)), 1);
    EXPECT_EQ(doc.dims(), d);
    EXPECT_EQ(doc.anatomy().size(), d.voxels());
    EXPECT_EQ(doc.settings().xsize(), 3);
    EXPECT_EQ(doc.cursor().x, 2);
    EXPECT_EQ(doc.cursor().y, 1);
}

TEST_F(ClassFileTest, OutOfRangeParametersAreIgnoredButTheLabelsLoad) {
    const VolumeDims d{4, 3, 2};
    // A CSF mean of 300 is passed over without failing the load. The setting stays at 35 and the
    // labels still arrive.
    ASSERT_EQ(Load("version=2\nminor=1\n" + std::string(kVoiLines) + SizeAndParameters(d, "300") +
                   Labels(d)),
              1);
    EXPECT_EQ(doc.settings().classification().csfMean, 35);
    EXPECT_EQ(doc.classification()[5], White);
}

// Three saves go to the same path, and each one moves the previous file to .backup. After the
// third save the backup therefore holds the second save's label, not the first's.
TEST_F(ClassFileTest, WritingKeepsOnlyThePreviousVersionAsBackup) {
    const std::string path = dir / "s.class";
    const size_t first = ReadWholeFile(path).size();  // 0: nothing there yet
    ASSERT_EQ(first, 0u);
    const uint8_t saved[] = {SelectedWhite, Csf, Gray};
    for (uint8_t label : saved) {
        Label(0, 0, 0) = label;
        ASSERT_EQ(WriteClassFile(doc, ui, doc.GetVoi(), path), 1);
    }
    const std::string latest = ReadWholeFile(path), backup = ReadWholeFile(path + ".backup");
    // The label bytes end the file, so voxel 0 sits at the file size minus the voxel count.
    const size_t voxel0 = latest.size() - doc.dims().voxels();
    EXPECT_EQ(latest[voxel0], 0);             // gray is not stored
    EXPECT_EQ(backup[voxel0], char(Csf));     // the second save, not the first
    // A successful save clears the change flag.
    EXPECT_FALSE(doc.ClassificationChanged());
}

// Two good saves leave a file and a different backup. A save under a 200-byte size limit then
// fails partway, and both files must be left byte for byte, with no .part file remaining.
TEST_F(ClassFileTest, AFailedSaveKeepsTheFileAndItsBackup) {
    const std::string path = dir / "s.class";
    ASSERT_EQ(WriteClassFile(doc, ui, doc.GetVoi(), path), 1);
    Label(0, 0, 0) = Csf;
    ASSERT_EQ(WriteClassFile(doc, ui, doc.GetVoi(), path), 1);
    const std::string saved = ReadWholeFile(path), backup = ReadWholeFile(path + ".backup");
    // Set so the test can check that a failed save leaves the classification marked unsaved.
    doc.SetClassificationChanged(true);

    // The disk-full text comes first, then the general problem message, both under the save
    // caption.
    ui.Expect("Problem saving classification volume.\nThe disk is full.", msg::kSaveClassCaption)
        .Expect(msg::kProblemSavingClass, msg::kSaveClassCaption);
    int result;
    {
        testing::FileSizeLimit cap(200);  // the header fits, the labels do not
        // The limit ends with cap's scope, before the files are read back.
        result = WriteClassFile(doc, ui, doc.GetVoi(), path);
    }
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(doc.ClassificationChanged());
    EXPECT_EQ(ReadWholeFile(path), saved);
    EXPECT_EQ(ReadWholeFile(path + ".backup"), backup);
    EXPECT_NE(saved, backup);
    EXPECT_EQ(std::fopen((path + ".part").c_str(), "rb"), nullptr);

    // A path inside a missing folder fails at opening, and a second message gives the file name
    // and the error text.
    const std::string missing = dir / "no/such/folder/s.class";
    ui.Expect(msg::kUnableToOpenOutput, msg::kSaveClassCaption)
        .Expect("Filename: [" + missing + "]\nError: [The file could not be located.]");
    EXPECT_EQ(WriteClassFile(doc, ui, doc.GetVoi(), missing), 0);
}

// Save As proposes the project's name with a .Class extension and asks before overwriting. It
// stores the chosen file as just out.class beside the project. With auto-update set for
// classification locations, the chosen folder is written to the profile.
TEST_F(ClassFileTest, SaveAsProposesTheProjectNameAndRemembersTheChoice) {
    doc.settings().SetProjectPath(dir / "brain.qxp");
    locations.SetProjectFolder(doc.settings().ProjectFolder());  // as the application does
    locations.SetAutoUpdate(kLocationClassification, 1);
    ui.ChooseFileAs(dir / "out.class");
    SaveClassificationAs(context);
    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].file.initialPath, dir / "brain.Class");
    EXPECT_TRUE(ui.prompts()[0].file.askBeforeOverwrite);
    EXPECT_EQ(ui.notices(), std::vector<std::string>{msg::kSavingClassification});
    EXPECT_FALSE(flags.cancelled || flags.failed);
    EXPECT_EQ(doc.settings().FileName(ProjectFile::Classification, false), "out.class");
    EXPECT_EQ(profile.GetString("Settings", "ClassificationPath", "?"), dir.path());

    // When the file dialog is cancelled, SaveClassification with an empty name returns 0 and sets
    // both the cancelled and failed flags.
    ui.CancelFile();
    EXPECT_EQ(SaveClassification(context, ""), 0);
    EXPECT_TRUE(flags.cancelled && flags.failed);
}

// In the first run the user agrees to save the changes, the save fails because its folder is
// missing, and answering No to continuing ends the command with only the saving notice shown. In
// the second run, declining to save leads to the file chooser, and a version-9 file gives the
// reader's three messages followed by the command's own.
TEST_F(ClassFileTest, LoadCommandAsksInOrderAndStopsWhereTheUserSays) {
    doc.SetClassificationChanged(true);
    doc.settings().SetFileName(ProjectFile::Classification, dir / "missing/c.class");
    ui.Expect(msg::kSaveClassChanges, Answer::Yes)
        .Expect(msg::kUnableToOpenOutput)
        .Reply(Answer::Ok)
        .Expect(msg::kUnableToSaveClassContinue, Answer::No);
    LoadClassificationCommand(context);
    EXPECT_EQ(ui.notices(), std::vector<std::string>{msg::kSavingClassification});

    // Not saving, then a bad file: the reader's messages and the command's.
    WriteWholeFile(dir / "bad.class", "version=9\nminor=1\n");
    ui.Expect(msg::kSaveClassChanges, Answer::No)
        .ChooseFileAs(dir / "bad.class")
        .Expect(msg::kVersionRefused)
        .Expect(msg::kGotHereNotOkay)
        .Expect(msg::kFailedReadingClassFile)
        .Expect(msg::kLoadingClassificationFailed);
    LoadClassificationCommand(context);
    // Index 5 counts the prompts of both runs; the chooser must require an existing file.
    EXPECT_EQ(ui.prompts()[5].caption, msg::kSelectClassificationFile);
    EXPECT_TRUE(ui.prompts()[5].file.fileMustExist);
}

}  // namespace
}  // namespace sulcan
