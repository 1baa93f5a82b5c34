#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mesh/mesh_commands.h"
#include "mesh/mesh_files.h"
#include "platform/MemoryProfile.h"
#include "platform/format.h"
#include "platform/testing/ScriptedUi.h"
#include "project/ProjectSettings.h"
#include "project/file_locations.h"
#include "tests/mesh/mesh_file_fixtures.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

using namespace testing;
namespace m = msg::mesh_files;

class MeshCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        locations.SetLocation(dir.path(), kLocation3D, true);
        locations.SetAutoUpdate(kLocation3D, 1);
    }
    // Runs a task to its end on this thread; `cancelAt` requests a cancel at that progress.
    WorkerRunner Runner(int cancelAt = -1) {
        return [this, cancelAt](WorkerTask& task) {
            tasks.push_back(task.title);
            RecordingSink sink;
            task.Attach(sink);
            sink.onPost = [&](const WorkerPost& p) {
                if (p.message == WM_WORKER_PROGRESS && p.value >= cancelAt && cancelAt >= 0)
                    task.cancelRequested = 1;
            };
            task.RunEntry();
            return sink.posts.back().message == WM_WORKER_FINISHED ? WorkerResult::Ok
                                                                   : WorkerResult::Cancel;
        };
    }
    std::string Written(const std::string& path, long long bytes) const {
        return Format(m::kBytesWritten, bytes, path.c_str());
    }
    long long Size(const std::string& path) const {
        return (long long)std::filesystem::file_size(path);
    }
    std::string Head(const std::string& path, size_t n) const {
        return ReadWholeFile(path).substr(0, n);
    }

    TempDir dir;
    ScriptedUi ui;
    MemoryProfile profile;
    FileLocations locations{profile};
    ViewerMesh viewer;
    std::vector<std::string> tasks;
};

TEST_F(MeshCommands, TheLoadDialogStartsOnTheOutputFileOrInTheMeshFolder) {
    ProjectSettings project;
    project.SetProjectPath(dir / "p.qxp");
    const struct {
        const char* output;  // nullptr: no project
        std::string initial;
        int filter;
    } cases[] = {
        {nullptr, dir / "*.QxM", kMeshFilterBinary},
        {"out.WRL", dir / "out.WRL", kMeshFilterVrml},
        {"/meshes/out.qxm", "/meshes/out.qxm", kMeshFilterBinary},
        {"out.txt", dir / "out.txt", kMeshFilterAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        if (c.output) project.SetFileName(ProjectFile::Output, c.output);
        ui.CancelFile();
        EXPECT_EQ(LoadMeshCommand(viewer, c.output ? &project : nullptr, ui, locations, Runner()),
                  0);
        const FileRequest& r = ui.prompts().back().file;
        EXPECT_EQ(r.mode, FileRequest::Mode::Open);
        EXPECT_EQ(r.initialPath, c.initial);
        EXPECT_EQ(r.filterIndex, c.filter);
        EXPECT_EQ(r.filter, m::kFilter);
        EXPECT_TRUE(r.fileMustExist);
    }
    EXPECT_FALSE(viewer.mesh);
}

TEST_F(MeshCommands, LoadingFollowsTheChosenFilterAndReportsEachFailure) {
    const SurfaceMesh mesh = SampleMesh();
    ASSERT_TRUE(WriteQxmFile(mesh, nullptr, dir / "a.QxM"));
    ASSERT_TRUE(WriteVrmlFile(mesh, dir / "new.wrl", nullptr));
    WriteWholeFile(dir / "old.wrl", OldVrmlText());
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::copy_file(dir / "a.QxM", dir / "sub/binary.wrl");

    // The binary reader, whatever the name says.
    ui.ChooseFileAs(dir / "sub/binary.wrl", kMeshFilterAll);
    ASSERT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 1);
    ExpectSameMesh(mesh, *viewer.mesh);
    EXPECT_EQ(viewer.file, dir / "sub/binary.wrl");
    EXPECT_EQ(locations.GetLocation(kLocation3D, true), dir / "sub");
    EXPECT_EQ(ui.waitCursorDepth(), 0);
    EXPECT_TRUE(tasks.empty());

    // The VRML filter runs the reader behind the progress dialog.
    ui.ChooseFileAs(dir / "old.wrl", kMeshFilterVrml);
    ASSERT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 1);
    EXPECT_EQ(viewer.mesh->stripCount(), 2);
    EXPECT_EQ(viewer.file, dir / "old.wrl");
    EXPECT_EQ(tasks, std::vector<std::string>{m::kLoadVrmlTitle});

    // Failures keep the mesh shown.
    const SurfaceMesh* shown = viewer.mesh.get();
    ui.ChooseFileAs(dir / "new.wrl", kMeshFilterVrml).Expect(m::kVrmlLoadError);
    EXPECT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 0);
    ui.ChooseFileAs(dir / "old.wrl", kMeshFilterBinary).Expect(m::kReadError);
    EXPECT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 0);
    // A cancelled load shows nothing.
    ui.ChooseFileAs(dir / "old.wrl", kMeshFilterVrml);
    EXPECT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner(20)), 0);
    EXPECT_EQ(viewer.mesh.get(), shown);
    EXPECT_EQ(viewer.file, dir / "old.wrl");
    EXPECT_TRUE(ui.allAnswered());
}

TEST_F(MeshCommands, SavingPicksTheFormatFromTheNameThenTheFilter) {
    viewer.mesh = std::make_unique<SurfaceMesh>(SampleMesh());
    const struct {
        const char* chosen;
        int filter;
        const char* written;
        bool vrml;
    } cases[] = {
        {"plain", kMeshFilterVrml, "plain.wrl", true},
        {"plain", kMeshFilterBinary, "plain.QxM", false},
        {"named.qxm", kMeshFilterVrml, "named.qxm", false},
        {"named.WRL", kMeshFilterBinary, "named.WRL", true},
        {"other.txt", kMeshFilterAll, "other.txt.QxM", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        tasks.clear();
        const std::string path = dir / c.written;
        ui.ChooseFileAs(dir / c.chosen, c.filter);
        // The byte count is only known once written: check the text after the run.
        ui.Reply(Answer::Ok);
        ASSERT_EQ(SaveMeshCommand(viewer, nullptr, ui, locations, Runner()), 1);
        const Prompt& shown = ui.prompts().back();
        EXPECT_EQ(shown.text, Written(path, Size(path)));
        EXPECT_EQ(shown.icon, Icon::Information);
        EXPECT_EQ(Head(path, 11), c.vrml ? "#VRML V2.0 " : "qx3DMesh_v2");
        EXPECT_EQ(tasks.size(), c.vrml ? 1u : 0u);
        EXPECT_EQ(viewer.file, path);
    }
    EXPECT_EQ(ui.waitCursorDepth(), 0);
}

TEST_F(MeshCommands, TheSaveDialogAndItsFailures) {
    EXPECT_FALSE(SaveMeshEnabled(viewer));
    viewer.mesh = std::make_unique<SurfaceMesh>(SampleMesh());
    viewer.Remember("/from/before.QxM");
    EXPECT_TRUE(SaveMeshEnabled(viewer));

    ProjectSettings project;
    project.SetProjectPath(dir / "p.qxp");
    ui.CancelFile().CancelFile();
    EXPECT_EQ(SaveMeshCommand(viewer, nullptr, ui, locations, Runner()), 0);
    project.SetFileName(ProjectFile::Output, "brain.Wrl");
    EXPECT_EQ(SaveMeshCommand(viewer, &project, ui, locations, Runner()), 0);
    const FileRequest& bare = ui.prompts()[0].file;
    const FileRequest& withProject = ui.prompts()[1].file;
    EXPECT_EQ(bare.mode, FileRequest::Mode::Save);
    EXPECT_EQ(bare.initialPath, dir / "Unititled");
    EXPECT_EQ(bare.filterIndex, kMeshFilterBinary);
    EXPECT_TRUE(bare.askBeforeOverwrite && bare.pathMustExist);
    EXPECT_EQ(withProject.initialPath, dir / "brain.Wrl");
    EXPECT_EQ(withProject.filterIndex, kMeshFilterVrml);

    // No folder to write in, either format.
    ui.ChooseFileAs(dir / "none/m.QxM").Expect(m::kSaveError);
    EXPECT_EQ(SaveMeshCommand(viewer, &project, ui, locations, Runner()), 0);
    ui.ChooseFileAs(dir / "none/m.wrl").Expect(m::kSaveError);
    EXPECT_EQ(SaveMeshCommand(viewer, &project, ui, locations, Runner()), 0);
    // A cancelled VRML save deletes its file and says nothing.
    ui.ChooseFileAs(dir / "c.wrl");
    EXPECT_EQ(SaveMeshCommand(viewer, &project, ui, locations, Runner(30)), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.wrl"));
    EXPECT_EQ(viewer.file, "/from/before.QxM");
    EXPECT_TRUE(ui.allAnswered());

    // The binary file carries the project's settings.
    project.SetGrayLayers(7);
    ui.ChooseFileAs(dir / "p.QxM").Reply(Answer::Ok);
    ASSERT_EQ(SaveMeshCommand(viewer, &project, ui, locations, Runner()), 1);
    const std::string bytes = ReadWholeFile(dir / "p.QxM");
    const size_t trailer = 59 + 16 + 28 * viewer.mesh->vertices.size();
    EXPECT_EQ(bytes.substr(trailer + 60, 4), LE(7));
}

}  // namespace
}  // namespace sulcan
