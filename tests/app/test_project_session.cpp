/*
 * Drives ProjectSession, the object behind new, load, save, save-as, close and exit, through a
 * ScriptedUi. Its queued answers stand in for the user, and the tests then check its recorded
 * prompts in order. Each test gets a fresh temporary folder and an in-memory profile, with the
 * file locations and recent-project list built on that profile. A FakeHost counts project windows
 * and shown slice views. Files are first written to disk with the program's own writers, so each
 * load reads real anatomy, classification, project, recovery and gray files. The last two tests
 * stand alone: one builds the whole application to watch the greyscale, the other checks left-hand
 * shortening of long names.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/CSulcanApp.h"
#include "app/ProjectSession.h"
#include "app/project_messages.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "tests/support/fake_project_host.h"
#include "tests/support/temp_dir.h"
#include "platform/format.h"
#include "segment/gray_file.h"
#include "segment/gray_graph.h"
#include "segment/gray_grower.h"
#include "segment/grown_gray.h"
#include "segment/messages.h"
#include "slices/grey_fit.h"
#include "volume/anatomy_file.h"
#include "volume/phantom.h"
#include "volume/class_commands.h"
#include "volume/messages.h"
#include "volume/recovery.h"
#include "volume/scan_sidecar.h"

namespace sulcan {
namespace {

using testing::FakeHost;
using testing::TempDir;

class ProjectSessionTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so profile exists before locations and recent are
    // built on it. The session comes last because it is handed all the others; moving its field up
    // would pass it objects not yet constructed.
    ProjectSessionTest()
        : locations(profile), recent(profile), session(ui, profile, locations, recent, host) {}

    // A project on disk: an anatomy of 6x5x4 and, optionally, a classification file.
    std::string MakeProjectOnDisk(bool withClassification, int views = 0) {
        // 6 * 5 * 4 = 120 voxels, each 9, so a later anatomy()[0] == 9 shows that this file was
        // the one loaded.
        std::vector<uint8_t> anatomy(6 * 5 * 4, 9);
        WriteAnatomyFile(dir / "anat.dat", anatomy.data(), {6, 5, 4}, {0, 0, 0, 5, 4, 3});
        ProjectSettings s;
        s.SetProjectPath(dir / "p.qxp");
        s.SetVolumeSize(6, 5, 4);
        s.SetFileName(ProjectFile::Anatomy, dir / "anat.dat");
        if (withClassification) {
            // The classification is written through a throwaway document holding the same anatomy,
            // with only voxel 7 labelled White, which the load test looks for. The quiet
            // ScriptedUi takes any prompts of the write, so they never reach the fixture's ui.
            CSulcanDoc d;
            d.StartNewProject(anatomy, {6, 5, 4});
            d.classificationData()[7] = White;
            testing::ScriptedUi quiet;
            EXPECT_EQ(WriteClassFile(d, quiet, d.GetVoi(), dir / "p.class"), 1);
            s.SetFileName(ProjectFile::Classification, dir / "p.class");
        }
        ProjectWindows w;
        for (int v = 0; v < views; ++v) {
            SliceViewRecord r;
            // Each view's index goes into words[0] so the order in which views come back can be
            // read. The x positions 100, 200 and 300 lie far outside the 6 columns, so the cursor
            // must be clamped.
            r.words[SliceViewRecord::kPositionX] = 100 * (v + 1);  // clamped into the volume
            r.words[0] = v;
            w.views.push_back(r);
        }
        // With two or more views the second is marked active, which the load test sees restored
        // last.
        w.activeView = views > 1 ? 1 : 0;
        EXPECT_EQ(SaveProjectFile(s, "", w), 1);
        return dir / "p.qxp";
    }

    TempDir dir;
    testing::ScriptedUi ui;
    MemoryProfile profile;
    FileLocations locations;
    RecentProjects recent;
    FakeHost host;
    ProjectSession session;
};

TEST_F(ProjectSessionTest, NewProjectWithAnEmptyAnatomyAndDefaultNames) {
    // The script names the project brain.qxp, cancels the anatomy chooser, then answers Yes to the
    // no-anatomy question, which yields an empty 64x64x64 volume. The derived names below all come
    // from the base name "brain".
    ui.ChooseFileAs(dir / "brain.qxp").CancelFile().Expect(msg::kNoAnatomySelected, Answer::Yes);
    session.NewProject();
    ASSERT_NE(session.project(), nullptr);
    EXPECT_EQ(ui.prompts()[0].caption, msg::kSelectNewProjectName);
    EXPECT_EQ(ui.prompts()[0].file.defaultExtension, "qxp");
    EXPECT_EQ(ui.prompts()[1].caption, msg::kSelectNewProjectAnatomy);
    const CSulcanDoc& doc = *session.project();
    EXPECT_EQ(doc.dims(), (VolumeDims{64, 64, 64}));
    EXPECT_TRUE(doc.projectValid());
    const ProjectSettings& s = doc.settings();
    // With false the names come back as stored, relative to the project folder. With true, as used
    // elsewhere, they are resolved to full paths such as dir/p.class.
    EXPECT_EQ(s.FileName(ProjectFile::GrayGraph, false), "brain.Gray");
    EXPECT_EQ(s.FileName(ProjectFile::Output, false), "3DMeshes/brain.QxM");
    EXPECT_EQ(s.FileName(ProjectFile::Image, false), "TIFFs/brain.TIF");
    EXPECT_EQ(s.FileName(ProjectFile::MovieScript, false), "Movies/brain.script");
    // The movie folder is created beside the project, not merely named.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Movies"));
    EXPECT_EQ(recent.Entry(0), dir / "brain.qxp");
    EXPECT_EQ(host.shownViews, 1);
}

// The anatomy of the command line stands for the first anatomy choice; when it cannot be read,
// the ordinary choice follows the message.
TEST_F(ProjectSessionTest, NewProjectOnAGivenAnatomy) {
    std::vector<uint8_t> anatomy(6 * 5 * 4, 9);
    WriteAnatomyFile(dir / "anat.dat", anatomy.data(), {6, 5, 4}, {0, 0, 0, 5, 4, 3});
    ui.ChooseFileAs(dir / "given.qxp");
    session.NewProject(dir / "anat.dat");
    ASSERT_NE(session.project(), nullptr);
    EXPECT_EQ(session.project()->dims(), (VolumeDims{6, 5, 4}));
    // The given anatomy replaces the anatomy chooser, so the project name is the only prompt.
    EXPECT_EQ(ui.prompts().size(), 1u);
    // Closing without saving leaves the session empty, so the next NewProject asks nothing about
    // closing.
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    session.CloseProject(false);

    // For an unreadable given anatomy the order is: name, the failure message, name again, then
    // the ordinary anatomy chooser. The second round therefore falls back to choosing.
    ui.ChooseFileAs(dir / "other.qxp")
        .Expect(msg::kUnableToLoadAnatomy)
        .ChooseFileAs(dir / "other.qxp")
        .ChooseFileAs(dir / "anat.dat");
    session.NewProject(dir / "missing.dat");
    ASSERT_NE(session.project(), nullptr);
    EXPECT_EQ(ui.prompts().back().caption, msg::kSelectNewProjectAnatomy);
}

TEST_F(ProjectSessionTest, CancellingAnyPromptOfNewKeepsTheOpenProject) {
    ui.ChooseFileAs(dir / "first.qxp").CancelFile().Expect(msg::kNoAnatomySelected, Answer::Yes);
    session.NewProject();
    CSulcanDoc* first = session.project();
    // A changed classification makes any close ask whether to save it.
    first->SetClassificationChanged(true);
    // Cancel at the very first question leaves everything as it was.
    ui.Expect(msg::kOkToCloseOpenProject, Answer::Cancel);
    session.NewProject();
    // Ok to close, then Cancel at the save-classification question, still keeps the same document.
    ui.Expect(msg::kOkToCloseOpenProject, Answer::Ok).Expect(msg::kSaveClassOnClose, Answer::Cancel);
    session.NewProject();
    EXPECT_EQ(session.project(), first);
    // A name dialog cancelled after the old project closed leaves no project.
    first->SetClassificationChanged(false);
    // With nothing changed the close asks only about the settings. After No the old project is
    // gone, so cancelling the name dialog leaves no project and no windows.
    ui.Expect(msg::kOkToCloseOpenProject, Answer::Ok).Expect(msg::kSaveProjectSettings, Answer::No).CancelFile();
    session.NewProject();
    EXPECT_EQ(session.project(), nullptr);
    EXPECT_EQ(host.windows, 0);
}

TEST_F(ProjectSessionTest, ClosingAsksInOrderAndSavesEvenAnUnchangedProject) {
    const std::string path = MakeProjectOnDisk(true);
    session.LoadProject(path);
    ASSERT_NE(session.project(), nullptr);
    // The project file is deleted after loading, so its presence afterwards proves that
    // CloseProject(false) wrote it.
    std::filesystem::remove(path);
    ui.Expect(msg::kCloseProjectQuestion, Answer::No);
    // CloseProject(true) first asks whether to close; No returns 0 and keeps the project.
    EXPECT_EQ(session.CloseProject(true), 0);
    EXPECT_EQ(session.CloseProject(false), 1);  // not modified: saved without a question
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(host.windows, 0);
}

TEST_F(ProjectSessionTest, AProjectThatCannotBeSavedStaysOpen) {
    session.LoadProject(MakeProjectOnDisk(true));
    CSulcanDoc* doc = session.project();
    // A folder that does not exist makes writing the project file fail.
    doc->settings().SetProjectPath(dir / "gone/p.qxp");
    // Yes to saving, then the failure message; the close returns 0 and the document stays.
    ui.Expect(msg::kSaveProjectSettings, Answer::Yes).Expect(msg::kUnableToSaveProject);
    EXPECT_EQ(session.CloseProject(false), 0);
    EXPECT_EQ(session.project(), doc);
    // SaveProject on its own reports the same failure and also keeps the project open.
    ui.Expect(msg::kUnableToSaveProject);
    session.SaveProject();
    EXPECT_EQ(session.project(), doc);
}

TEST_F(ProjectSessionTest, LoadRestoresTheViewsAndClampsTheCursor) {
    session.LoadProject(MakeProjectOnDisk(true, 3));
    ASSERT_NE(session.project(), nullptr);
    EXPECT_EQ(host.shownViews, 3);
    std::vector<int> order;
    SliceViewRecord r;
    CSulcanDoc& doc = *session.project();
    // The first view's x of 100 ends on column index 5, the last of 6.
    EXPECT_EQ(doc.cursor().x, 5);  // 100 clamped into 6 columns
    while (doc.settings().TakeFirstViewRecord(r)) order.push_back(r.words[0]);
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(doc.classification()[7], White);
    EXPECT_EQ(recent.Entry(0), dir / "p.qxp");
}

TEST_F(ProjectSessionTest, AMissingAnatomyOffersAnEmptyVolumeOrAnother) {
    const std::string path = MakeProjectOnDisk(false);
    // Renaming hides the anatomy from the project without touching the project file.
    std::filesystem::rename(dir / "anat.dat", dir / "moved.dat");
    // Press picks the button labelled kUseEmptyVolume in the error box whose caption is checked
    // below.
    ui.Press(msg::kUseEmptyVolume);
    session.LoadProject(path);
    ASSERT_NE(session.project(), nullptr);
    EXPECT_EQ(ui.prompts()[0].caption, msg::kErrorReadingFileCaption);
    // The empty volume keeps the project's 6x5x4 size, all zeros, and the anatomy name is cleared.
    EXPECT_EQ(session.project()->anatomy(), std::vector<uint8_t>(6 * 5 * 4, 0));
    EXPECT_EQ(session.project()->settings().FileName(ProjectFile::Anatomy, false), "");
    ui.Expect(msg::kSaveProjectSettings, Answer::No);  // the anatomy name changed
    ASSERT_EQ(session.CloseProject(false), 1);

    // "Choose another": a bad file first, then the moved one.
    testing::WriteWholeFile(dir / "bad.dat", "not an anatomy");
    // The first pick cannot be read and the chooser is offered again. The second, moved.dat,
    // loads, and its name relative to the project folder replaces the old one.
    ui.Press(msg::kChooseAnother)
        .ChooseFileAs(dir / "bad.dat")
        .Expect(msg::kErrorLoadingAnatomySelectAgain)
        .ChooseFileAs(dir / "moved.dat");
    session.LoadProject(path);
    ASSERT_NE(session.project(), nullptr);
    EXPECT_EQ(session.project()->anatomy()[0], 9);
    EXPECT_EQ(session.project()->settings().FileName(ProjectFile::Anatomy, false), "moved.dat");
}

TEST_F(ProjectSessionTest, ATruncatedAnatomyAndCancelLeaveNoHalfOpenProject) {
    const std::string path = MakeProjectOnDisk(true);
    // 40 bytes cannot hold the 120 voxels, so reading the anatomy fails.
    std::filesystem::resize_file(dir / "anat.dat", 40);
    // Cancel in the error box, then the general load error; afterwards no project, window or view
    // remains.
    ui.Press(msg::kCancel).Expect(msg::kErrorLoadingProject);
    session.LoadProject(path);
    EXPECT_EQ(session.project(), nullptr);
    EXPECT_EQ(host.windows, 0);
    EXPECT_EQ(host.shownViews, 0);
}

// Unsaved work kept in the recovery file comes back on the next load, when the user wants it,
// and goes with a save or a close.
TEST_F(ProjectSessionTest, RecoveryIsOfferedOnLoadAndGoesWithSaveAndClose) {
    const std::string path = MakeProjectOnDisk(true);
    session.LoadProject(path);
    ASSERT_NE(session.project(), nullptr);
    CSulcanDoc& doc = *session.project();
    // The class file holds 0 at voxel 3, so a Csf there marks the unsaved paint.
    doc.classificationData()[3] = Csf;  // the paint of a session that then died
    ASSERT_TRUE(WriteRecoveryFile(doc));
    const std::string recovery = RecoveryPath(doc.settings());
    EXPECT_EQ(recovery, path + ".recover");
    // Closing normally: the recovery file goes.
    EXPECT_EQ(session.CloseProject(false), 1);
    EXPECT_FALSE(std::filesystem::exists(recovery));

    // For each case: the button pressed at the recovery question, the label expected at voxel 3,
    // whether the document counts as changed, and whether the recovery file is still there
    // afterwards.
    struct Case {
        const char* button;
        uint8_t label;
        bool changed, kept;
    };
    for (const Case& c : {Case{msg::recovery::kRecover, Csf, true, true},
                          Case{msg::recovery::kDiscard, 0, false, false}}) {
        SCOPED_TRACE(c.button);
        session.LoadProject(path);
        session.project()->classificationData()[3] = Csf;
        ASSERT_TRUE(WriteRecoveryFile(*session.project()));
        // The session dies here: nothing closes it, the recovery file stays.
        ProjectSession next(ui, profile, locations, recent, host);
        ui.Press(c.button);
        next.LoadProject(path);
        ASSERT_NE(next.project(), nullptr);
        EXPECT_EQ(ui.prompts().back().caption, msg::recovery::kCaption);
        EXPECT_EQ(next.project()->classification()[3], c.label);
        EXPECT_EQ(next.project()->ClassificationChanged(), c.changed);
        // Recovery does not rename the classification; it still points at p.class.
        EXPECT_EQ(next.project()->settings().FileName(ProjectFile::Classification, true),
                  dir / "p.class");
        // Recovered work stays in the file until it is saved.
        EXPECT_EQ(std::filesystem::exists(recovery), c.kept);
        // Only recovered work is unsaved, so only then does the close ask about the
        // classification.
        if (c.changed) ui.Expect(msg::kSaveClassOnClose, Answer::No);
        next.CloseProject(false);
        // The first session is closed too, so the next round starts from no open project.
        session.CloseProject(false);
    }
}

TEST_F(ProjectSessionTest, ClassificationFailures) {
    const std::string path = MakeProjectOnDisk(true);
    // A classification of another size: Cancel at the size question fails quietly.
    {
        // An 8-voxel 2x2x2 classification overwrites p.class, so its size differs from the
        // project's 6x5x4.
        CSulcanDoc other;
        other.StartNewProject(std::vector<uint8_t>(8, 1), {2, 2, 2});
        testing::ScriptedUi quiet;
        WriteClassFile(other, quiet, other.GetVoi(), dir / "p.class");
    }
    // Cancel at the size question is followed by the kGotHereNotOkay message, and the load ends
    // with no project.
    ui.Expect(msg::kClassSizeMismatch, Answer::Cancel).Expect(msg::kGotHereNotOkay);
    session.LoadProject(path);
    EXPECT_EQ(session.project(), nullptr);
    // A missing classification: "Use empty volume" gives zero labels.
    std::filesystem::remove(dir / "p.class");
    ui.Press(msg::kUseEmptyVolume);
    session.LoadProject(path);
    ASSERT_NE(session.project(), nullptr);
    // The message names the missing classification file, and the classification name is cleared.
    EXPECT_NE(ui.prompts().back().text.find("classification file associated"), std::string::npos);
    EXPECT_EQ(session.project()->settings().FileName(ProjectFile::Classification, false), "");
}

TEST_F(ProjectSessionTest, SaveReportsCompletionOrTheGrayNote) {
    session.LoadProject(MakeProjectOnDisk(false));
    // Without a gray graph the save ends with the plain completion message.
    ui.Expect(msg::kSaveComplete);
    session.SaveProject();
    CSulcanDoc& doc = *session.project();
    // A real (empty) graph: the save now looks into it to keep it beside the project.
    doc.SetGrayGraph(std::make_shared<GrayGraph>(doc.classificationData(), doc.dims()));
    // Once gray is marked changed, the save reports kGraySavedManually instead.
    session.project()->SetGrayChanged(true);
    ui.Expect(msg::kGraySavedManually);
    session.SaveProject();
}

// Neighbour lists of every node, in pool order.
std::vector<std::vector<int32_t>> NeighbourLists(const GrayGraph& g) {
    // Entry i holds node i's neighbours in the order Neighbours gives them, so two results compare
    // equal only for the same node order and the same edges.
    std::vector<std::vector<int32_t>> lists;
    for (int32_t i = 0; i < g.nodeCount(); ++i) {
        const auto l = g.Neighbours(i);
        lists.emplace_back(l.begin(), l.end());
    }
    return lists;
}

// A gray file without its trailer (the time of writing).
std::string GrayFileBody(const std::string& path) {
    // The body is the header, one fixed-size record per node and 4 bytes per edge. For example, 10
    // nodes and 20 edges keep kGrayHeaderBytes + 10 * kGrayRecordBytes + 80 bytes and drop the
    // rest. An unreadable file gives the empty string, which the test rules out.
    const std::string bytes = testing::ReadWholeFile(path);
    const auto c = ReadGrayFile(path);
    return c ? bytes.substr(0, size_t(kGrayHeaderBytes) + size_t(kGrayRecordBytes) * c->nodes.size() +
                                   4 * c->edges.size())
             : std::string();
}

TEST_F(ProjectSessionTest, GrownGrayIsKeptBesideTheProjectAndComesBackOnLoad) {
    // A 32^3 phantom project whose classification file holds white matter and CSF.
    Phantom p = MakePhantom(PhantomOptions{.size = 32});
    // Gray labels become Unknown, so growth must make the gray matter itself.
    for (uint8_t& v : p.labels)
        if (v == Gray) v = Unknown;
    WriteAnatomyFile(dir / "anat.dat", p.anatomy.data(), p.dims, VoiBox::Whole(p.dims));
    {
        CSulcanDoc d;
        d.StartNewProject(p.anatomy, p.dims);
        d.classificationData() = p.labels;
        testing::ScriptedUi quiet;
        ASSERT_EQ(WriteClassFile(d, quiet, d.GetVoi(), dir / "p.class"), 1);
    }
    ProjectSettings s;
    s.SetProjectPath(dir / "p.qxp");
    s.SetVolumeSize(p.dims.x, p.dims.y, p.dims.z);
    s.SetFileName(ProjectFile::Anatomy, dir / "anat.dat");
    s.SetFileName(ProjectFile::Classification, dir / "p.class");
    ASSERT_EQ(SaveProjectFile(s, "", ProjectWindows{}), 1);
    // The grown graph is kept next to the project as its path plus ".grown.gray".
    const std::string path = dir / "p.qxp", kept = path + ".grown.gray";

    session.LoadProject(path);
    ASSERT_NE(session.project(), nullptr);
    // A freshly loaded project has no graph until GrowGrayMatter runs.
    EXPECT_FALSE(session.project()->grayGraph());
    ASSERT_EQ(GrowGrayMatter(*session.project(), ui, VoiBox::Whole(p.dims), 3, nullptr),
              GrowResult::Grown);
    ui.Expect(msg::kGraySavedManually);
    session.SaveProject();
    EXPECT_TRUE(std::filesystem::exists(kept));

    // What the growth left, and "Save selected gray" of one sheet.
    auto SelectAndSave = [&](const GrayNode& at, const std::string& file) {
        CSulcanDoc& doc = *session.project();
        const int64_t n = SelectGrayComponent(doc, ui, at.x, at.y, at.z, true);
        EXPECT_GT(n, 0);
        ui.Expect(Format(msg::kGrayNodesSaved, int(n), file.c_str()), msg::kSaveGrayCaption);
        EXPECT_EQ(SaveSelectedGray(doc, ui, file, nullptr), 1);
    };
    const GrayGraph& grown = *session.project()->grayGraph();
    // Copies of the nodes, neighbour lists and labels are taken before closing so they can be
    // compared after the reload.
    const std::vector<GrayNode> nodes = grown.nodes;
    const auto lists = NeighbourLists(grown);
    const std::vector<uint8_t> labels = session.project()->classification();
    const GrayNode sheet = nodes[nodes.size() / 2];
    SelectAndSave(sheet, dir / "before.gray");
    ASSERT_EQ(session.CloseProject(false), 1);

    session.LoadProject(path);
    ASSERT_NE(session.project(), nullptr);
    CSulcanDoc& doc = *session.project();
    ASSERT_TRUE(doc.grayGraph());
    EXPECT_FALSE(doc.GrayChanged());
    // The reloaded graph is bound to this document's own classification array, not to a copy.
    EXPECT_EQ(doc.grayGraph()->classification, &doc.classificationData());
    const GrayGraph& back = *doc.grayGraph();
    ASSERT_EQ(back.nodes.size(), nodes.size());
    // The same coordinates and layer at each index show that pool order survives the round trip.
    for (size_t i = 0; i < nodes.size(); ++i)
        ASSERT_EQ(std::tie(nodes[i].x, nodes[i].y, nodes[i].z, nodes[i].layer),
                  std::tie(back.nodes[i].x, back.nodes[i].y, back.nodes[i].z, back.nodes[i].layer))
            << i;
    EXPECT_EQ(NeighbourLists(back), lists);
    EXPECT_EQ(doc.classification(), labels);
    SelectAndSave(sheet, dir / "after.gray");
    // The trailer holds the time of writing, so only the bodies of the two selections are
    // compared.
    EXPECT_EQ(GrayFileBody(dir / "after.gray"), GrayFileBody(dir / "before.gray"));
    EXPECT_NE(GrayFileBody(dir / "after.gray"), "");

    // Released, then saved: the kept graph goes and does not come back.
    doc.ReleaseGrayGraph();
    ui.Expect(msg::kSaveComplete);
    session.SaveProject();
    EXPECT_FALSE(std::filesystem::exists(kept));
    ASSERT_EQ(session.CloseProject(false), 1);
    session.LoadProject(path);
    ASSERT_NE(session.project(), nullptr);
    EXPECT_FALSE(session.project()->grayGraph());
}

TEST_F(ProjectSessionTest, SaveAsKeepsRelativeNamesRelative) {
    session.LoadProject(MakeProjectOnDisk(false));
    TempDir other;
    ui.ChooseFileAs(other / "copy.qxp").Expect(msg::kSaveComplete);
    session.SaveProjectAs();
    // The save-as chooser starts at the current project path.
    EXPECT_EQ(ui.prompts()[0].file.initialPath, dir / "p.qxp");
    ProjectSettings copy;
    ASSERT_EQ(LoadProjectFile(copy, other / "copy.qxp"), 1);
    // The anatomy name was stored relative, so in the copy it resolves under the new folder.
    EXPECT_EQ(copy.FileName(ProjectFile::Anatomy, true), other / "anat.dat");
}

TEST_F(ProjectSessionTest, ExitWritesTheOpenProject) {
    EXPECT_TRUE(session.Exit());
    // With no project open, Exit records "::NONE::" as the open project.
    EXPECT_EQ(profile.GetString("Settings", "OpenProject", ""), "::NONE::");
    session.LoadProject(MakeProjectOnDisk(false));
    EXPECT_TRUE(session.Exit());
    EXPECT_EQ(profile.GetString("Settings", "OpenProject", ""), dir / "p.qxp");
}

// A project on an imported anatomy, new or loaded, starts with the greyscale fitted to its
// voxels. A project on an anatomy of our own starts with the stored greyscale, which the fit
// never overwrites.
TEST(ProjectGreyscale, OnlyProjectsOnAnImportStartFittedToIt) {
    TempDir dir;
    MemoryProfile profile;
    // Brightness 50, contrast 40 and gamma 15 are put in the profile before the app reads it.
    const GreyRegistryValues stored{50, 40, 15};
    profile.SetInt(kSettingsSection, setting::kBrightness, stored.brightness);
    profile.SetInt(kSettingsSection, setting::kContrast, stored.contrast);
    profile.SetInt(kSettingsSection, setting::kGamma, stored.gamma);
    CSulcanApp app({}, profile);
    testing::ScriptedUi ui;
    FakeHost host;
    ProjectSession& session = app.StartSession(ui, host);

    const VolumeDims dims{6, 5, 4};
    std::vector<uint8_t> anatomy(dims.voxels());
    // Voxels run 100 to 149 (100 + i % 50); for example voxel 57 is 107.
    for (size_t i = 0; i < anatomy.size(); ++i) anatomy[i] = uint8_t(100 + i % 50);
    for (const char* name : {"scan.dat", "own.dat"})
        WriteAnatomyFile(dir / name, anatomy.data(), dims, VoiBox::Whole(dims));
    // The sidecar marks scan.dat as an import; own.dat has none.
    ScanGeometry g;
    g.orientationFrom = "sform";
    g.anatomyDims = g.source.dims = {dims.x, dims.y, dims.z};
    ASSERT_TRUE(WriteScanSidecar(dir / "scan.dat", g));
    const GreyParameters fitted =
        GreyParametersFromRegistry(FitGreyToAnatomy(anatomy.data(), anatomy.size()));
    // If the fit happened to equal the stored values, the test could not tell the two cases apart.
    ASSERT_NE(fitted, GreyParametersFromRegistry(stored));
    auto grey = [&] { return app.settings().drawing().greyParameters(); };

    ui.ChooseFileAs(dir / "scan.qxp");
    session.NewProject(dir / "scan.dat");
    ASSERT_NE(session.project(), nullptr);
    EXPECT_EQ(grey(), fitted);
    // Yes writes scan.qxp, which the final part reloads.
    ui.Expect(msg::kSaveProjectSettings, Answer::Yes);
    ASSERT_EQ(session.CloseProject(false), 1);
    // Closing does not undo the fit; the fitted values stay until another project starts.
    EXPECT_EQ(grey(), fitted);  // until the next project

    ui.ChooseFileAs(dir / "own.qxp");
    session.NewProject(dir / "own.dat");
    ASSERT_NE(session.project(), nullptr);
    // On an anatomy without a sidecar the stored values come back.
    EXPECT_EQ(grey(), GreyParametersFromRegistry(stored));
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    ASSERT_EQ(session.CloseProject(false), 1);

    ASSERT_TRUE(std::filesystem::exists(dir / "scan.qxp"));
    session.LoadProject(dir / "scan.qxp");
    ASSERT_NE(session.project(), nullptr);
    EXPECT_EQ(grey(), fitted);
    // Fitting changes only the drawing settings; the profile keeps the stored numbers.
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kBrightness, 0), stored.brightness);
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kGamma, 0), stored.gamma);
}

TEST(ShortenFromLeft, DropsLeadingCharactersBehindAnEllipsis) {
    auto fits = [](const std::string& s) { return s.size() <= 10; };
    EXPECT_EQ(ShortenFromLeft("/short", fits), "/short");
    // "/a/very/long/name" has 17 characters. The result " ...g/name" has exactly 10: the four of "
    // ..." and the last six of the name.
    EXPECT_EQ(ShortenFromLeft("/a/very/long/name", fits), " ...g/name");
}

}  // namespace
}  // namespace sulcan
