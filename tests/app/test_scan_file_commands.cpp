// Scans in and results out through the main window's commands, with the scripted Ui: the
// prompts in order, the files written, the document afterwards, and the failure paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/ProjectSession.h"
#include "app/project_messages.h"
#include "app/scan_file_commands.h"
#include "app/scan_messages.h"
#include "platform/MemoryProfile.h"
#include "platform/format.h"
#include "platform/testing/ScriptedUi.h"
#include "scan/scan_export.h"
#include "scan/scan_import.h"
#include "segment/gray_graph.h"
#include "tests/support/fake_project_host.h"
#include "tests/support/fake_converter.h"
#include "tests/support/temp_dir.h"
#include "volume/anatomy_commands.h"
#include "volume/anatomy_file.h"
#include "volume/messages.h"

namespace sulcan {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::ScriptedUi;
using testing::TempDir;
using testing::WriteWholeFile;

// Values that differ along every axis, so a swapped or flipped axis shows.
std::vector<uint8_t> Ramp(const VolumeDims& d) {
    // Value is 1 + x + 7y + 37z; for example (1,2,3) gives 1 + 1 + 14 + 111 = 127, and the top
    // corner of 6x5x4 gives 145.
    std::vector<uint8_t> v(d.voxels());
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) v[d.index(x, y, z)] = uint8_t(1 + x + 7 * y + 37 * z);
    return v;
}

// A NIfTI scan whose voxel axes run as `code` says, holding a volume the anatomy sees as `dims`.
void WriteScan(const std::string& path, const std::string& code, const VolumeDims& dims,
               const std::array<double, 3>& mm = {1, 1, 1}) {
    ScanGeometry g;
    // A failing ASSERT here returns from this helper only; the streamed code or path tells which
    // scan failed.
    ASSERT_TRUE(GeometryForOrientation(code, dims, mm, g)) << code;
    ASSERT_TRUE(ExportToNifti(path, Ramp(dims), dims, {&g, {}, "", false})) << path;
}

// What the engine makes of the scan: the anatomy and the notes the user must see.
ImportedScan Reference(const std::string& scan) {
    // Imports through the engine with default options, giving the anatomy and log the commands'
    // results must match.
    ImportedScan imported;
    EXPECT_TRUE(ImportNiftiFile(scan, {}, imported)) << scan;
    return imported;
}

bool StartsWith(const std::string& text, const std::string& start) {
    // When the text is shorter than start, compare looks at the whole text and is nonzero, so the
    // result is false.
    return text.compare(0, start.size(), start) == 0;
}

// The closing box: the first lines, then every note of the import.
void ExpectImportedBox(const testing::Prompt& box, const std::string& start,
                       const std::vector<std::string>& log) {
    EXPECT_EQ(box.kind, testing::Prompt::Kind::Message);
    EXPECT_EQ(box.caption, msg::scan::kImportCaption);
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_TRUE(StartsWith(box.text, start)) << box.text;
    // A non-empty log is required so the loop below checks at least one note.
    ASSERT_FALSE(log.empty());
    for (const std::string& line : log) EXPECT_NE(box.text.find(line), std::string::npos) << line;
}

class ScanCommandsTest : public ::testing::Test {
  protected:
    ScanCommandsTest() : locations(profile) {
        // The project folder and anatomy location point into the temp folder, so proposed names
        // land there.
        locations.SetProjectFolder(dir.path());
        locations.SetLocation(dir.path(), kLocationAnatomy, true);
    }

    // An open project "p" of 6 x 5 x 4 whose anatomy is all 9 and a voxel white.
    void OpenProject(CSulcanDoc& doc) {
        // 120 voxels of 9, voxel 3 White and anatomy name old.dat make up the state that any
        // failed or cancelled import must leave untouched.
        doc.StartNewProject(std::vector<uint8_t>(6 * 5 * 4, 9), {6, 5, 4});
        doc.settings().SetProjectPath(dir / "p.qxp");
        doc.settings().SetFileName(ProjectFile::Anatomy, dir / "old.dat");
        doc.classificationData()[3] = White;
    }

    TempDir dir;
    MemoryProfile profile;
    FileLocations locations;
    SaveFlags flags;
};

// ---------------------------------------------------------------- import

TEST_F(ScanCommandsTest, ImportIntoAnOpenProjectAsksAsLoadAnatomyDoes) {
    // The 8x7x6 scans differ from the project's 6x5x4 and so bring the classification size
    // question; a null sizeAnswer means no such question is queued.
    const struct {
        const char* name;
        VolumeDims scan;
        const char* sizeAnswer;  // null: the sizes agree, nothing asked
        bool loaded;
    } cases[] = {
        {"same size", {6, 5, 4}, nullptr, true},
        {"resized classification", {8, 7, 6}, msg::kResizeClassification, true},
        {"cancelled at the size question", {8, 7, 6}, msg::kCancel, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files are numbered per case so no case reads another's output.
        const std::string scan = dir / ("scan" + std::to_string(++n) + ".nii.gz");
        const std::string anatomy = dir / ("anatomy" + std::to_string(n) + ".dat");
        WriteScan(scan, "LPI", c.scan, {1, 1.5, 2});
        const ImportedScan reference = Reference(scan);
        CSulcanDoc doc;
        OpenProject(doc);
        ScriptedUi ui;
        // The scan chooser comes first, then the anatomy chooser. The size answer and the final Ok
        // are queued only when the case expects them.
        ui.ChooseFileAs(scan).ChooseFileAs(anatomy);
        if (c.sizeAnswer) ui.Press(c.sizeAnswer);
        if (c.loaded) ui.Reply(Answer::Ok);
        ImportScanCommand(ui, locations, &doc, &flags);

        const auto& p = ui.prompts();
        // Prompts are the two choosers, plus the size question, plus the closing box; the resized
        // case therefore has 4.
        ASSERT_EQ(p.size(), 2u + (c.sizeAnswer ? 1 : 0) + (c.loaded ? 1 : 0));
        EXPECT_EQ(p[0].caption, msg::scan::kSelectScan);
        EXPECT_EQ(p[0].file.filter, msg::scan::kScanFilter);
        EXPECT_TRUE(p[0].file.fileMustExist);
        EXPECT_EQ(p[1].caption, msg::scan::kSelectImportedAnatomy);
        EXPECT_EQ(p[1].file.mode, FileRequest::Mode::Save);
        // The proposed anatomy takes the scan's name with ".nii.gz" replaced by ".dat", in the
        // anatomy location.
        EXPECT_EQ(p[1].file.initialPath, dir / ("scan" + std::to_string(n) + ".dat"));
        EXPECT_TRUE(p[1].file.askBeforeOverwrite);
        if (c.sizeAnswer) {
            EXPECT_EQ(p[2].caption, msg::kMismatchCaption);
        }
        EXPECT_EQ(ui.notices(),
                  std::vector<std::string>{"Importing scan" + std::to_string(n) + ".nii.gz..."});
        // The anatomy file and its sidecar are written whatever the user decides afterwards.
        AnatomyVolume written;
        ASSERT_EQ(ReadAnatomyFile(anatomy, written), AnatomyReadStatus::Ok);
        EXPECT_EQ(written.data, reference.anatomy.data);
        EXPECT_TRUE(fs::exists(ScanSidecarPath(anatomy)));

        if (c.loaded) {
            ExpectImportedBox(p.back(), Format(msg::scan::kImported, scan.c_str(), anatomy.c_str()),
                              reference.log);
            EXPECT_EQ(doc.dims(), c.scan);
            EXPECT_EQ(doc.anatomy(), reference.anatomy.data);
            ASSERT_TRUE(doc.scanGeometry());
            EXPECT_EQ(doc.scanGeometry()->sourcePath, scan);
            EXPECT_EQ(doc.settings().FileName(ProjectFile::Anatomy, true), anatomy);
            // The classification is resized to the scan's voxel count, not kept at 120.
            EXPECT_EQ(doc.classification().size(), c.scan.voxels());
        } else {
            // Cancel at the size question keeps the dims, anatomy, geometry, anatomy name and the
            // White voxel.
            EXPECT_EQ(doc.dims(), (VolumeDims{6, 5, 4}));
            EXPECT_EQ(doc.anatomy(), std::vector<uint8_t>(6 * 5 * 4, 9));
            EXPECT_FALSE(doc.scanGeometry());
            EXPECT_EQ(doc.settings().FileName(ProjectFile::Anatomy, true), dir / "old.dat");
            EXPECT_EQ(doc.classification()[3], White);
        }
    }
}

TEST_F(ScanCommandsTest, WithoutAProjectTheImportOnlyWritesTheAnatomy) {
    const std::string scan = dir / "sub-01_T1w.nii";
    const std::string anatomy = dir / "brain.dat";
    WriteScan(scan, "RAS", {7, 6, 5});
    ScriptedUi ui;
    ui.ChooseFileAs(scan).ChooseFileAs(anatomy).Reply(Answer::Ok);
    // A null document and flags mean there is no project: only the anatomy and its sidecar are
    // written.
    ImportScanCommand(ui, locations, nullptr, nullptr);
    ASSERT_EQ(ui.prompts().size(), 3u);
    // The proposed name keeps the whole base "sub-01_T1w"; only ".nii" is dropped.
    EXPECT_EQ(ui.prompts()[1].file.initialPath, dir / "sub-01_T1w.dat");
    ExpectImportedBox(ui.prompts()[2],
                      Format(msg::scan::kImportedNoProject, scan.c_str(), anatomy.c_str()),
                      Reference(scan).log);
    AnatomyVolume written;
    ASSERT_EQ(ReadAnatomyFile(anatomy, written), AnatomyReadStatus::Ok);
    EXPECT_EQ(written.dims, (VolumeDims{7, 6, 5}));
    // ScanGeometryOf reads back the sidecar written beside the anatomy, for the given dims.
    const auto geometry = ScanGeometryOf(anatomy, written.dims);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->sourcePath, scan);
}

TEST_F(ScanCommandsTest, AScanTooLargeForAnAnatomyIsResampledWhenTheUserAgrees) {
    const std::string scan = dir / "long.nii.gz";
    WriteScan(scan, "RAS", {1100, 3, 2}, {0.5, 1, 1});  // 550 mm along x: 0.75 mm voxels fit
    // In both cases the third prompt is the resample question. Yes goes on to the closing box (4
    // prompts); No writes nothing (3 prompts).
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "yes" : "no");
        const std::string anatomy = dir / (answer == Answer::Yes ? "yes.dat" : "no.dat");
        ScriptedUi ui;
        ui.ChooseFileAs(scan).ChooseFileAs(anatomy).Reply(answer);
        if (answer == Answer::Yes) ui.Reply(Answer::Ok);
        ImportScanCommand(ui, locations, nullptr, nullptr);
        const auto& p = ui.prompts();
        ASSERT_EQ(p.size(), answer == Answer::Yes ? 4u : 3u);
        EXPECT_EQ(p[2].text, Format(msg::scan::kResampleToFit, scan.c_str(), "1100x3x2",
                                    kMaxDimension, 0.75));
        AnatomyVolume written;
        if (answer == Answer::No) {
            EXPECT_FALSE(fs::exists(anatomy));
            continue;
        }
        ASSERT_EQ(ReadAnatomyFile(anatomy, written), AnatomyReadStatus::Ok);
        // 549.5 / 0.75 is 732.67, so 732 whole steps fit and give 733 voxel centres.
        EXPECT_EQ(written.dims.x, 733);  // the outer voxel centres 549.5 mm apart, 0.75 mm steps
        EXPECT_EQ(ScanGeometryOf(anatomy, written.dims)->resampledMm, 0.75);
    }
}

TEST_F(ScanCommandsTest, CancelledChoosersAndBadScansLeaveTheProjectAsItWas) {
    const std::string good = dir / "good.nii.gz";
    WriteScan(good, "RAS", {8, 7, 6});
    const std::string bytes = ReadWholeFile(good);
    // Half of the compressed file, so decompression runs out early.
    WriteWholeFile(dir / "truncated.nii.gz", bytes.substr(0, bytes.size() / 2));
    WriteWholeFile(dir / "text.nii", "this is not a scan\n");
    WriteScan(dir / "plain.nii", "RAS", {8, 7, 6});
    const std::string plain = ReadWholeFile(dir / "plain.nii");
    // 352 header bytes and 100 more cannot hold the 8 * 7 * 6 = 336 voxels.
    WriteWholeFile(dir / "short.nii", plain.substr(0, 352 + 100));  // the header, some voxels

    const std::string anatomy = dir / "out.dat";
    const struct {
        const char* name;
        std::string scan;  // empty: the scan chooser is cancelled
        bool chooseAnatomy;
        bool fails;
    } cases[] = {
        {"scan chooser cancelled", "", false, false},
        {"anatomy chooser cancelled", good, false, false},
        {"truncated compressed file", dir / "truncated.nii.gz", true, true},
        {"text named .nii", dir / "text.nii", true, true},
        {"voxels cut short", dir / "short.nii", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSulcanDoc doc;
        OpenProject(doc);
        ScriptedUi ui;
        // An empty scan cancels the first chooser. Otherwise the scan is picked and the anatomy
        // chooser is either answered or cancelled.
        if (c.scan.empty()) {
            ui.CancelFile();
        } else {
            ui.ChooseFileAs(c.scan);
            c.chooseAnatomy ? ui.ChooseFileAs(anatomy) : ui.CancelFile();
        }
        std::string expected;
        // The expected text comes from running the engine's import on the same file, so the
        // command must show exactly ImportMessage under the import caption. Cancelled cases queue
        // nothing and so expect no box.
        if (c.fails) {
            ImportedScan unused;
            const ImportResult r = ImportNiftiFile(c.scan, {}, unused);
            ASSERT_FALSE(r);
            expected = ImportMessage(r, c.scan);
            ui.Expect(expected, msg::scan::kImportCaption);
        }
        ImportScanCommand(ui, locations, &doc, &flags);
        if (c.fails) {
            // The failure message names the scan it could not read.
            EXPECT_NE(expected.find(c.scan), std::string::npos) << expected;
            EXPECT_EQ(ui.prompts().back().icon, Icon::Exclamation);
        }
        // Neither anatomy nor sidecar is left behind, and the open project keeps its old anatomy.
        EXPECT_FALSE(fs::exists(anatomy));
        EXPECT_FALSE(fs::exists(ScanSidecarPath(anatomy)));
        EXPECT_EQ(doc.anatomy(), std::vector<uint8_t>(6 * 5 * 4, 9));
        EXPECT_EQ(doc.settings().FileName(ProjectFile::Anatomy, true), dir / "old.dat");
        EXPECT_FALSE(doc.scanGeometry());
    }
}

// A stand-in for dcm2niix on PATH that "converts" any folder into two series.
class FakeConverterOnPath {
  public:
    // Two PIL scans serve as the series. The fake converter copies them into the folder in $out,
    // each with a JSON file giving series 2 "T1" and series 3 "T2".
    explicit FakeConverterOnPath(const TempDir& dir) {
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "series");
        WriteScan(dir / "series/t1.nii.gz", "PIL", {6, 5, 4});
        WriteScan(dir / "series/t2.nii.gz", "PIL", {7, 5, 4});
        testing::WriteFakeConverter(
            dir / "bin/dcm2niix",
            "cp '" + dir / "series/t1.nii.gz" + "' \"$out/2_T1.nii.gz\"\n" +
                "printf '{\"SeriesNumber\": 2, \"SeriesDescription\": \"T1\"}' > \"$out/2_T1.json\"\n" +
                "cp '" + dir / "series/t2.nii.gz" + "' \"$out/3_T2.nii.gz\"\n" +
                "printf '{\"SeriesNumber\": 3, \"SeriesDescription\": \"T2\"}' > \"$out/3_T2.json\"");
        const char* path = std::getenv("PATH");
        before_ = path ? path : "";
        // Prepending dir/bin makes a PATH lookup find the fake first; the destructor puts back the
        // saved value.
        setenv("PATH", (dir / "bin:" + before_).c_str(), 1);
    }
    ~FakeConverterOnPath() { setenv("PATH", before_.c_str(), 1); }

  private:
    std::string before_;
};

TEST_F(ScanCommandsTest, ADicomFolderOfSeveralSeriesAsksWhichOne) {
    FakeConverterOnPath converter(dir);
    fs::create_directories(dir / "dicom");
    WriteWholeFile(dir / "dicom/IM0001", "any file of the series");
    const std::string anatomy = dir / "series.dat";
    // Each label reads "number: description (size)", in series-number order.
    const std::vector<std::string> labels = {"2: T1 (6x5x4)", "3: T2 (7x5x4)"};

    // Closing the list ends the command without a word.
    ScriptedUi cancelled;
    // CancelItem closes the series list; the command ends with no message and writes no anatomy.
    cancelled.ChooseFileAs(dir / "dicom/IM0001").ChooseFileAs(anatomy).CancelItem();
    ImportScanCommand(cancelled, locations, nullptr, nullptr);
    EXPECT_FALSE(fs::exists(anatomy));

    ScriptedUi ui;
    ui.ChooseFileAs(dir / "dicom/IM0001")
        .ChooseFileAs(anatomy)
        .ChooseItemAs(labels[1])
        .Reply(Answer::Ok);
    ImportScanCommand(ui, locations, nullptr, nullptr);
    const auto& p = ui.prompts();
    ASSERT_EQ(p.size(), 4u);
    // A DICOM import proposes a name after the folder holding the chosen file.
    EXPECT_EQ(p[1].file.initialPath, dir / "dicom.dat");  // named after the folder
    EXPECT_EQ(ui.notices(), std::vector<std::string>{"Importing dicom..."});
    EXPECT_EQ(p[2].kind, testing::Prompt::Kind::List);
    EXPECT_EQ(p[2].caption, msg::scan::kSelectSeries);
    EXPECT_EQ(p[2].text, Format(msg::scan::kSeveralSeries, (dir / "dicom").c_str()));
    EXPECT_EQ(p[2].items, labels);
    // The closing box names the picked series by its label.
    EXPECT_NE(p[3].text.find("DICOM series " + labels[1]), std::string::npos) << p[3].text;
    AnatomyVolume written;
    ASSERT_EQ(ReadAnatomyFile(anatomy, written), AnatomyReadStatus::Ok);
    // 7x5x4 is the size of the T2 series, the second item picked.
    EXPECT_EQ(written.dims, (VolumeDims{7, 5, 4}));
}

TEST(ScanInputs, WhatIsImportedAndUnderWhichName) {
    TempDir dir;
    fs::create_directories(dir / "DICOM/T1_MPRAGE");
    // 128 zero bytes followed by "DICM" is the DICOM preamble and marker, so this file is
    // recognised by its contents; IM0002.dcm is recognised by its extension.
    WriteWholeFile(dir / "DICOM/T1_MPRAGE/IM0001", std::string(128, '\0') + "DICM....");
    WriteWholeFile(dir / "DICOM/T1_MPRAGE/IM0002.dcm", "no mark, but the name");
    WriteWholeFile(dir / "notes", "some text");
    std::vector<uint8_t> voxels(8, 1);
    // A real anatomy file with no extension, which must not be taken for a scan.
    WriteAnatomyFile(dir / "vAnatomy", voxels.data(), {2, 2, 2}, VoiBox::Whole({2, 2, 2}));
    const struct {
        std::string path;
        bool imported;
        const char* name;
    } cases[] = {
        {dir / "sub-01_T1w.nii.gz", true, "sub-01_T1w"},
        {dir / "scan.NII", true, "scan"},
        {dir / "analyze.hdr", true, "analyze"},
        {dir / "analyze.img.gz", true, "analyze"},
        {dir / "DICOM/T1_MPRAGE", true, "T1_MPRAGE"},
        {dir / "DICOM/T1_MPRAGE/", true, "T1_MPRAGE"},
        {dir / "DICOM/T1_MPRAGE/IM0001", true, "T1_MPRAGE"},
        {dir / "DICOM/T1_MPRAGE/IM0002.dcm", true, "T1_MPRAGE"},
        // An anatomy file is one whatever its name; other files are not taken for DICOM.
        {dir / "vAnatomy", false, nullptr},
        {dir / "notes", false, nullptr},
        {dir / "brain.dat", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Names drop ".nii.gz", ".NII" in any case, ".hdr" and ".img.gz". A DICOM folder, with or
        // without a trailing slash, and any file in it are named after that folder.
        EXPECT_EQ(IsScanToImport(c.path), c.imported);
        if (c.name) {
            EXPECT_EQ(ScanName(c.path), c.name);
        }
    }
}

// ---------------------------------------------------------------- new project

class NewProjectOnAScanTest : public ScanCommandsTest {
  protected:
    // The fields ui, recent and host are declared before session, so they are built before it;
    // profile and locations come from the base fixture.
    NewProjectOnAScanTest() : recent(profile), session(ui, profile, locations, recent, host) {
        locations.SetProjectFolder("");
        locations.SetLocation("", kLocationAnatomy, true);  // beside the project
        // Every test here starts with a 6x5x4 LPI scan named sub01.nii.gz.
        WriteScan(dir / "sub01.nii.gz", "LPI", {6, 5, 4});
    }
    ScriptedUi ui;
    RecentProjects recent;
    testing::FakeHost host;
    ProjectSession session;
};

TEST_F(NewProjectOnAScanTest, TheScanIsImportedBesideTheProject) {
    const std::string scan = dir / "sub01.nii.gz";
    // The scan is picked in the anatomy chooser, and three prompts follow: the name, the anatomy
    // choice and the closing box.
    ui.ChooseFileAs(dir / "brain.qxp").ChooseFileAs(scan).Reply(Answer::Ok);
    session.NewProject();
    ASSERT_NE(session.project(), nullptr);
    const auto& p = ui.prompts();
    ASSERT_EQ(p.size(), 3u);
    // The anatomy files are offered first, as always; the scans beside them.
    const auto filters = ParseFilter(p[1].file.filter);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0], ParseFilter(msg::kAnatomyFilter)[0]);
    EXPECT_NE(filters[1].second.find("*.nii.gz"), std::string::npos);
    // The anatomy is written beside the project as sub01.dat, named after the scan.
    ExpectImportedBox(p[2], Format(msg::scan::kImported, scan.c_str(), (dir / "sub01.dat").c_str()),
                      Reference(scan).log);
    const CSulcanDoc& doc = *session.project();
    EXPECT_EQ(doc.settings().FileName(ProjectFile::Anatomy, true), dir / "sub01.dat");
    EXPECT_EQ(doc.anatomy(), Reference(scan).anatomy.data);
    ASSERT_TRUE(doc.scanGeometry());
    EXPECT_EQ(doc.scanGeometry()->sourcePath, scan);
    EXPECT_TRUE(doc.projectValid());
    EXPECT_EQ(host.shownViews, 1);
}

// "sulcan SCAN.nii.gz": the scan stands for the first anatomy choice.
TEST_F(NewProjectOnAScanTest, AScanGivenOnTheCommandLine) {
    ui.ChooseFileAs(dir / "given.qxp").Reply(Answer::Ok);
    session.NewProject(dir / "sub01.nii.gz");
    ASSERT_NE(session.project(), nullptr);
    // Only the project name and the closing box are shown; the anatomy chooser is skipped.
    EXPECT_EQ(ui.prompts().size(), 2u);
    EXPECT_EQ(session.project()->settings().FileName(ProjectFile::Anatomy, true),
              dir / "sub01.dat");
}

TEST_F(NewProjectOnAScanTest, AnExistingAnatomyIsReplacedOnlyWhenTheUserAgrees) {
    // An existing sub01.dat occupies the name the import would write.
    WriteWholeFile(dir / "sub01.dat", "someone's anatomy");
    const std::string question =
        Format(msg::scan::kReplaceExistingAnatomy, (dir / "sub01.dat").c_str(),
               (dir / "sub01.nii.gz").c_str());
    // No: back to the project's name, as after any anatomy that could not be had.
    ui.ChooseFileAs(dir / "brain.qxp")
        .ChooseFileAs(dir / "sub01.nii.gz")
        .Expect(question, Answer::No)
        .CancelFile();
    session.NewProject();
    EXPECT_EQ(session.project(), nullptr);
    // The fourth prompt asks for the project name again, and the old file keeps its content.
    EXPECT_EQ(ui.prompts()[3].caption, msg::kSelectNewProjectName);
    EXPECT_EQ(ReadWholeFile(dir / "sub01.dat"), "someone's anatomy");

    // With Yes the file is replaced and a 6x5x4 project opens.
    ui.ChooseFileAs(dir / "brain.qxp")
        .ChooseFileAs(dir / "sub01.nii.gz")
        .Expect(question, Answer::Yes)
        .Reply(Answer::Ok);
    session.NewProject();
    ASSERT_NE(session.project(), nullptr);
    EXPECT_EQ(session.project()->dims(), (VolumeDims{6, 5, 4}));
}

TEST_F(NewProjectOnAScanTest, ABadScanIsToldAndTheProjectNameAskedAgain) {
    // A short file the importer rejects; the expected message is taken from the engine itself.
    WriteWholeFile(dir / "bad.nii.gz", "\x1f\x8b truncated");
    ImportedScan unused;
    const std::string message =
        ImportMessage(ImportNiftiFile(dir / "bad.nii.gz", {}, unused), dir / "bad.nii.gz");
    ui.ChooseFileAs(dir / "brain.qxp")
        .ChooseFileAs(dir / "bad.nii.gz")
        .Expect(message, msg::scan::kImportCaption)
        .CancelFile();
    session.NewProject();
    EXPECT_EQ(session.project(), nullptr);
    EXPECT_EQ(host.windows, 0);
    // A failed import leaves no anatomy named after the scan.
    EXPECT_FALSE(fs::exists(dir / "bad.dat"));
    EXPECT_EQ(ui.prompts().back().caption, msg::kSelectNewProjectName);
}

// ---------------------------------------------------------------- export

class ExportTest : public ScanCommandsTest {
  protected:
    // The project's anatomy imported from a scan with these axes and voxel edges, a few
    // labels, and a grown gray graph of two nodes.
    void ImportedProject(const std::string& code) {
        // Writes a 6x5x4 scan with 1, 1.5 and 2 mm voxels and imports it. It then writes the
        // anatomy and its sidecar, and loads that file so the document carries the scan geometry.
        const std::string scan = dir / "source.nii.gz";
        WriteScan(scan, code, {6, 5, 4}, {1, 1.5, 2});
        ImportedScan imported;
        ASSERT_TRUE(ImportNiftiFile(scan, {}, imported));
        ASSERT_TRUE(WriteImportedScan(dir / "source.dat", imported));
        ScriptedUi quiet;
        ASSERT_EQ(LoadAnatomy(doc, quiet, dir / "source.dat"), 1);
        ASSERT_TRUE(doc.scanGeometry());
        Label();
    }
    void Label() {
        // Zero labels everywhere except three distinct voxels. The Gray voxel (0,2,1) is also node
        // 0.
        doc.InstallClassification(std::vector<uint8_t>(doc.dims().voxels(), 0));
        doc.settings().SetProjectPath(dir / "p.qxp");
        doc.classificationData()[doc.dims().index(1, 0, 0)] = White;
        doc.classificationData()[doc.dims().index(0, 2, 1)] = Gray;
        doc.classificationData()[doc.dims().index(5, 4, 3)] = Csf;
        auto graph = std::make_shared<GrayGraph>(doc.classificationData(), doc.dims());
        // Two nodes without edges: layer 1 at (0,2,1) and layer 2 at (3,1,2). This is enough to
        // enable the gray-layers export.
        graph->nodes.resize(2);
        graph->nodes[0].x = 0, graph->nodes[0].y = 2, graph->nodes[0].z = 1,
        graph->nodes[0].layer = 1;
        graph->nodes[1].x = 3, graph->nodes[1].y = 1, graph->nodes[1].z = 2,
        graph->nodes[1].layer = 2;
        doc.SetGrayGraph(graph);
    }
    CSulcanDoc doc;
};

TEST_F(ExportTest, EachVolumeLandsOnTheGridOfTheScanItCameFrom) {
    ImportedProject("LPI");
    const ScanGeometry& g = *doc.scanGeometry();
    const VolumeDims d = doc.dims();
    // Each case gives the export, the chooser title, the proposed and chosen paths, the filter
    // index, the file actually written, and the value expected at each project voxel.
    const struct {
        NiftiExport what;
        const char* title;
        std::string proposed, chosen;
        int filterIndex;
        std::string written;
        float (*expected)(const CSulcanDoc&, int x, int y, int z);
    } cases[] = {
        {NiftiExport::Classification, msg::scan::kExportClassificationTitle,
         dir / "p-labels.nii.gz", dir / "labels", 0, dir / "labels.nii.gz",
         [](const CSulcanDoc& doc, int x, int y, int z) {
             return float(ExportLabelOf(doc.classification()[doc.dims().index(x, y, z)]));
         }},
        {NiftiExport::GrayLayers, msg::scan::kExportGrayLayersTitle, dir / "p-gray-layers.nii.gz",
         dir / "layers", 1, dir / "layers.nii",
         [](const CSulcanDoc&, int x, int y, int z) {
             // The layers volume holds each node's layer at its voxel and 0 everywhere else.
             return x == 0 && y == 2 && z == 1 ? 1.f : x == 3 && y == 1 && z == 2 ? 2.f : 0.f;
         }},
        {NiftiExport::Anatomy, msg::scan::kExportAnatomyTitle, dir / "p-anatomy.nii.gz",
         dir / "anatomy.nii.gz", 1, dir / "anatomy.nii.gz",
         [](const CSulcanDoc& doc, int x, int y, int z) {
             return float(doc.anatomy()[doc.dims().index(x, y, z)]);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ScriptedUi ui;
        ui.ChooseFileAs(c.chosen, c.filterIndex).Reply(Answer::Ok);
        ExportNiftiCommand(doc, ui, locations, c.what);
        const auto& p = ui.prompts();
        ASSERT_EQ(p.size(), 2u);
        EXPECT_EQ(p[0].caption, c.title);
        EXPECT_EQ(p[0].file.filter, msg::scan::kNiftiFilter);
        EXPECT_EQ(p[0].file.initialPath, c.proposed);
        EXPECT_EQ(p[1].caption, msg::scan::kExportCaption);
        EXPECT_EQ(p[1].icon, Icon::Information);
        if (c.what == NiftiExport::Classification) {
            // A classification export also writes a label table and a lookup table, both named
            // from the base of the written file.
            const std::string base = NiftiBaseName(c.written);
            EXPECT_EQ(p[1].text, Format(msg::scan::kExportedWithTables, c.written.c_str(),
                                        (base + ".label.txt").c_str(), (base + ".lut").c_str()));
            EXPECT_TRUE(fs::exists(base + ".label.txt"));
            EXPECT_TRUE(fs::exists(base + ".lut"));
        } else {
            EXPECT_EQ(p[1].text, Format(msg::scan::kExported, c.written.c_str()));
        }
        NiftiScan source, exported;
        ASSERT_TRUE(ReadNiftiScan(dir / "source.nii.gz", 0, source));
        ASSERT_TRUE(ReadNiftiScan(c.written, 0, exported));
        ASSERT_EQ(exported.dims, source.dims);
        // The export takes the source scan's grid: the same dims and the same LPI orientation.
        EXPECT_EQ(OrientationCode(exported.voxelToWorld), "LPI");
        for (int z = 0; z < d.z; ++z)
            for (int y = 0; y < d.y; ++y)
                for (int x = 0; x < d.x; ++x) {
                    // Each project voxel is mapped back to its source voxel, then flattened
                    // x-fastest. With source dims 6x5x4, voxel (1,2,3) becomes 1 + 6 * (2 + 5 * 3)
                    // = 103.
                    const auto s = g.mapping.SourceVoxel({x, y, z}, g.source.dims);
                    const size_t i = size_t(s[0] + source.dims[0] * (s[1] + source.dims[1] * s[2]));
                    ASSERT_EQ(exported.values[i], c.expected(doc, x, y, z))
                        << x << "," << y << "," << z;
                }
    }
}

TEST_F(ExportTest, WithoutASidecarTheProjectsVoxelSizeAndAWordOnTheOrientation) {
    // A project started from raw data has no sidecar and hence no scan geometry.
    doc.StartNewProject(Ramp({6, 5, 4}), {6, 5, 4});
    Label();
    ScriptedUi ui;
    ui.ChooseFileAs(dir / "anatomy.nii.gz").Reply(Answer::Ok);
    ExportNiftiCommand(doc, ui, locations, NiftiExport::Anatomy);
    // The project's voxel size sets the written voxel edges and is quoted in the orientation note,
    // appended after a blank line.
    const float* mm = doc.settings().voxelSize();
    EXPECT_EQ(
        ui.prompts().back().text,
        Format(msg::scan::kExported, (dir / "anatomy.nii.gz").c_str()) + "\n\n" +
            Format(msg::scan::kOrientationUnknown, double(mm[0]), double(mm[1]), double(mm[2])));
    NiftiScan exported;
    ASSERT_TRUE(ReadNiftiScan(dir / "anatomy.nii.gz", 0, exported));
    EXPECT_EQ(exported.dims, (std::array<int64_t, 3>{6, 5, 4}));
    EXPECT_EQ(exported.orientationFrom, "none");
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(float(exported.header.pixdim[i]), mm[i]);
    // Without a mapping the volume is written in project order, so (5,4,3) holds the last Ramp
    // value, 145.
    EXPECT_EQ(exported.values[size_t(doc.dims().index(5, 4, 3))], float(Ramp({6, 5, 4}).back()));
}

TEST_F(ExportTest, GrayLayersNeedAGrownGraphAndFailuresAreTold) {
    doc.StartNewProject(Ramp({6, 5, 4}), {6, 5, 4});
    // Without a gray graph only the gray-layers export is disabled, and running it shows no prompt
    // at all.
    EXPECT_FALSE(NiftiExportEnabled(doc, NiftiExport::GrayLayers));
    EXPECT_TRUE(NiftiExportEnabled(doc, NiftiExport::Classification));
    ScriptedUi ui;
    ExportNiftiCommand(doc, ui, locations, NiftiExport::GrayLayers);  // nothing asked
    Label();
    EXPECT_TRUE(NiftiExportEnabled(doc, NiftiExport::GrayLayers));

    // A cancelled chooser writes nothing, so the temp folder stays empty.
    ui.CancelFile();
    ExportNiftiCommand(doc, ui, locations, NiftiExport::Classification);
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // A path inside a missing folder fails with an exclamation box and does not create the folder.
    const std::string unwritable = dir / "missing/labels.nii.gz";
    ui.ChooseFileAs(unwritable).Reply(Answer::Ok);
    ExportNiftiCommand(doc, ui, locations, NiftiExport::Classification);
    const testing::Prompt& box = ui.prompts().back();
    EXPECT_TRUE(StartsWith(box.text, "Writing " + unwritable + " failed")) << box.text;
    EXPECT_EQ(box.icon, Icon::Exclamation);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace sulcan
