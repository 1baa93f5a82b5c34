// sulcan-tool new-project: the project File > "New project" would save, read back as a person
// opens it later, with a classification and a VOI, and the errors that leave no file behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/ProjectSession.h"
#include "app/project_messages.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "project/project_file.h"
#include "tests/support/fake_project_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "volume/anatomy_file.h"
#include "volume/class_commands.h"

namespace sulcan {
namespace {

using testing::Tool;
using testing::ToolRun;

// Three different sizes keep the axes apart, both in the read-back size and in the "8x7x6" of the
// size-mismatch message.
constexpr VolumeDims kDims{8, 7, 6};

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class NewProjectTool : public ::testing::Test {
protected:
    // locations and recent are built from profile, and session from all the others, so those
    // members must stay declared before session.
    NewProjectTool()
        : locations(profile), recent(profile), session(ui, profile, locations, recent, host) {}

    void SetUp() override {
        // A uniform anatomy of value 40 with a whole-volume VOI is enough, since the tests look
        // only at files, names, VOIs and labels.
        std::vector<uint8_t> anatomy(kDims.voxels(), 40);
        ASSERT_EQ(WriteAnatomyFile(anat, anatomy.data(), kDims, VoiBox::Whole(kDims)).status,
                  AnatomyWriteStatus::Ok);
    }

    // A classification file with one white voxel, its VOI and a confidence of its own.
    void WriteClass(const std::string& path, VolumeDims dims, const VoiBox& voi) {
        CSulcanDoc d;
        // The file gets one white voxel and a confidence of 0.25, different from the 0.7 of a
        // project with no classification given, so the tests can tell whether c.class was used.
        d.StartNewProject(std::vector<uint8_t>(dims.voxels(), 40), dims);
        d.classificationData()[5] = White;
        d.settings().SetConfidence(0.25f);
        testing::ScriptedUi quiet;
        // As an ASSERT inside a void helper, a failed write ends only this helper; the test goes
        // on unless it checks for fatal failures.
        ASSERT_EQ(WriteClassFile(d, quiet, voi, path), 1);
    }

    // The project opened as File > "Load project" opens it.
    const CSulcanDoc& Open(const std::string& path) {
        // Goes through the session, as the GUI does, so VOI and labels are seen as a person
        // opening the project sees them.
        session.LoadProject(path);
        EXPECT_NE(session.project(), nullptr) << path;
        return *session.project();
    }

    testing::TempDir dir;
    const std::string anat = dir / "a.dat", project = dir / "p.qxp";
    testing::ScriptedUi ui;
    MemoryProfile profile;
    FileLocations locations;
    RecentProjects recent;
    testing::FakeHost host;
    ProjectSession session;
};

TEST_F(NewProjectTool, WritesTheFileTheGuiSavesAfterNewProject) {
    // The scripted answers are used in order: the project path, then the anatomy, then Yes when
    // asked to save the settings.
    ui.ChooseFileAs(project).ChooseFileAs(anat).Expect(msg::kSaveProjectSettings, Answer::Yes);
    session.NewProject();
    // Closing the project with the Yes answer above saves the project file; its bytes become the
    // reference for the tool.
    ASSERT_EQ(session.CloseProject(false), 1);
    const std::string saved = testing::ReadWholeFile(project);
    // The project is removed so that the file compared below can only be the tool's own.
    std::filesystem::remove(project);

    ToolRun r = Tool({"new-project", anat, project});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(testing::ReadWholeFile(project), saved);
    // No .part file may remain beside the project after a successful run.
    EXPECT_FALSE(Exists(project + ".part"));
}

TEST_F(NewProjectTool, AScanIsImportedBesideTheProjectAsTheGuiDoes) {
    ASSERT_EQ(Tool({"phantom", dir / "t1.nii.gz", "--size", "32", "--nifti", "LPS"}).code, 0);
    // Choosing a NIfTI scan brings up a message, which Ok answers, before the save question.
    ui.ChooseFileAs(project).ChooseFileAs(dir / "t1.nii.gz").Reply(Answer::Ok);
    ui.Expect(msg::kSaveProjectSettings, Answer::Yes);
    session.NewProject();
    ASSERT_EQ(session.CloseProject(false), 1);
    const std::string saved = testing::ReadWholeFile(project);
    // The imported anatomy is kept for comparison, then all three written files are removed so the
    // tool must write each of them again.
    const std::string anatomy = testing::ReadWholeFile(dir / "t1.dat");
    for (const char* file : {"p.qxp", "t1.dat", "t1.scan.json"}) std::filesystem::remove(dir / file);

    ToolRun r = Tool({"new-project", dir / "t1.nii.gz", project});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(testing::ReadWholeFile(project), saved);
    EXPECT_EQ(testing::ReadWholeFile(dir / "t1.dat"), anatomy);
    EXPECT_TRUE(Exists(dir / "t1.scan.json"));
    // A second run would replace the imported anatomy: only when told to (2: a question
    // without an answer).
    EXPECT_EQ(Tool({"new-project", dir / "t1.nii.gz", project}).code, 2);
    // The second run exits with 2 unless --answer Yes is given, because replacing the imported
    // anatomy needs an answer.
    EXPECT_EQ(Tool({"new-project", dir / "t1.nii.gz", project, "--answer", "Yes"}).code, 0);
}

TEST_F(NewProjectTool, ReadBackWithNamesRelativeToTheProjectFolder) {
    ASSERT_EQ(Tool({"new-project", anat, project}).code, 0);
    ProjectSettings s;
    ASSERT_EQ(LoadProjectFile(s, project), 1);
    EXPECT_EQ(s.FileName(ProjectFile::Anatomy, false), "a.dat");
    EXPECT_EQ(s.FileName(ProjectFile::Classification, false), "");
    // The file names not given are built from the project's stem "p" inside the project folder,
    // and stored relative to it.
    EXPECT_EQ(s.FileName(ProjectFile::GrayGraph, false), "p.Gray");
    EXPECT_EQ(s.FileName(ProjectFile::Output, false), "3DMeshes/p.QxM");
    EXPECT_EQ(s.FileName(ProjectFile::Image, false), "TIFFs/p.TIF");
    EXPECT_EQ(s.FileName(ProjectFile::MovieImage, false), "Movies/p.TIF");
    EXPECT_EQ(s.FileName(ProjectFile::MovieScript, false), "Movies/p.script");
    EXPECT_EQ((VolumeDims{s.xsize(), s.ysize(), s.zsize()}), kDims);
    for (const char* folder : {"3DMeshes", "TIFFs", "Movies"})
        EXPECT_TRUE(std::filesystem::is_directory(dir / folder)) << folder;
    // With no --voi the project opens with the whole volume as its VOI.
    EXPECT_EQ(Open(project).GetVoi(), VoiBox::Whole(kDims));

    ToolRun info = Tool({"info", project});
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("type: project\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("anatomyFile: a.dat\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("outputFile: 3DMeshes/p.QxM\n"), std::string::npos) << info.out;
}

TEST_F(NewProjectTool, RelativeArgumentsAreTakenInTheWorkingFolder) {
    std::filesystem::create_directory(dir / "projects");
    const std::string before = std::filesystem::current_path();
    // chdir is undone before r.code is checked, so a failed run cannot leave the process in the
    // temporary folder.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ToolRun r = Tool({"new-project", "a.dat", "projects/p.qxp"});
    ASSERT_EQ(chdir(before.c_str()), 0);
    ASSERT_EQ(r.code, 0) << r.err;
    ProjectSettings s;
    ASSERT_EQ(LoadProjectFile(s, dir / "projects/p.qxp"), 1);
    // The true argument asks for the full path. "a.dat" was taken in the working folder, not in
    // projects/, so it resolves to anat.
    EXPECT_EQ(s.FileName(ProjectFile::Anatomy, true), anat);  // outside the project's folder
    EXPECT_TRUE(std::filesystem::is_directory(dir / "projects/Movies"));
}

TEST_F(NewProjectTool, TheClassificationAndTheVoiAreWhatTheProjectOpensWith) {
    // The two VOIs differ, so each case shows whether the VOI came from c.class or from --voi.
    const VoiBox fileVoi{1, 1, 1, 6, 5, 4}, given{2, 3, 1, 5, 6, 4};
    WriteClass(dir / "c.class", kDims, fileVoi);
    const std::string classBytes = testing::ReadWholeFile(dir / "c.class");
    struct Case {
        std::vector<std::string> options;
        std::string classFile;  // as the project names it
        VoiBox voi;
        bool labelled;  // the white voxel of c.class
    };
    const Case cases[] = {
        {{"--class", dir / "c.class"}, "c.class", fileVoi, true},
        {{"--voi", "2,3,1,5,6,4"}, "p.Class", given, false},
        {{"--class", dir / "c.class", "--voi", "2,3,1,5,6,4"}, "p.Class", given, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        // Removes the p.Class of the previous case, so every case writes its own.
        std::filesystem::remove(dir / "p.Class");
        std::vector<std::string> args{"new-project", anat, project};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun r = Tool(args);
        ASSERT_EQ(r.code, 0) << r.err;
        ProjectSettings s;
        ASSERT_EQ(LoadProjectFile(s, project), 1);
        EXPECT_EQ(s.FileName(ProjectFile::Classification, false), c.classFile);
        // The confidence 0.25 can only come from c.class; 0.7 is what a project without a
        // classification gets.
        EXPECT_FLOAT_EQ(s.classification().confidence, c.labelled ? 0.25f : 0.7f);

        const CSulcanDoc& doc = Open(project);
        EXPECT_EQ(doc.GetVoi(), c.voi);
        EXPECT_EQ(doc.classification()[5], c.labelled ? White : 0);
        // Closing before the next case lets Open load the rewritten project.
        ASSERT_EQ(session.CloseProject(false), 1);
    }
    EXPECT_EQ(testing::ReadWholeFile(dir / "c.class"), classBytes);  // the input stays
}

TEST_F(NewProjectTool, ErrorsLeaveNoProjectAndMakeNoFolders) {
    // A file that exists but is not an anatomy must fail like a missing one.
    testing::WriteWholeFile(dir / "junk.dat", "rows 3\n");
    // A valid classification of the wrong size, 4x4x4 against the 8x7x6 anatomy.
    WriteClass(dir / "small.class", {4, 4, 4}, {0, 0, 0, 3, 3, 3});
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    };
    const Case cases[] = {
        {{anat}, 2, "give ANAT OUT.qxp"},
        {{anat, project, "--colour", "red"}, 2, "unknown option --colour"},
        {{dir / "none.dat", project}, 1, "cannot load anatomy"},
        {{dir / "junk.dat", project}, 1, "cannot load anatomy"},
        {{anat, dir / "no/such/p.qxp"}, 1, "no folder"},
        {{anat, project, "--class", dir / "none.class"}, 1, "cannot read classification"},
        {{anat, project, "--class", dir / "small.class"}, 1, "is 4x4x4, the anatomy 8x7x6"},
        {{anat, project, "--voi", "0,0,0,8,6,5"}, 2, "bad --voi"},   // beyond the volume
        {{anat, project, "--voi", "5,0,0,1,6,5"}, 2, "bad --voi"},   // inside out
        {{anat, project, "--voi", "0,0,0,7,6"}, 2, "bad --voi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"new-project"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun r = Tool(args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // None of the project, its .part file, the p.Class classification or the Movies folder may
        // exist after any failure, whatever stage it failed at.
        for (const std::string& left : {project, project + ".part", dir / "p.Class", dir / "Movies"})
            EXPECT_FALSE(Exists(left)) << left;
    }
    ToolRun help = Tool({"new-project", "--help"});
    EXPECT_EQ(help.code, 0);
    // rfind from position 0 matches only at the start, so this checks that the help text begins
    // with the usage line.
    EXPECT_EQ(help.out.rfind("usage: sulcan-tool new-project ANAT OUT.qxp", 0), 0u) << help.out;
}

}  // namespace
}  // namespace sulcan
