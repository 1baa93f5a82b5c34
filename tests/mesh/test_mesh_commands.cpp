/*
 * These tests cover the commands that load and save the viewer's mesh. They check where the file
 * dialog starts and with which filter, and which reader or writer a chosen name and filter select.
 * They also check that failures and cancels leave the shown mesh and file alone, and that saving
 * for other tools maps the build's millimetres into an imported scan's world. The fixture points
 * the 3D location at a temporary folder. ScriptedUi plays back the file choices and message
 * answers queued before each command, and `allAnswered` confirms every answer was used. Runner
 * stands in for the worker: it runs tasks on the calling thread and records their titles, so a
 * test can tell which commands went through a task.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "mesh/mesh_commands.h"
#include "mesh/mesh_files.h"
#include "mesh/surface_formats.h"
#include "platform/MemoryProfile.h"
#include "platform/format.h"
#include "platform/testing/ScriptedUi.h"
#include "project/ProjectSettings.h"
#include "project/file_locations.h"
#include "tests/mesh/mesh_file_fixtures.h"
#include "tests/support/temp_dir.h"
#include "volume/scan_sidecar.h"

namespace sulcan {
namespace {

using namespace testing;
namespace m = msg::mesh_files;

class MeshCommands : public ::testing::Test {
  protected:
    // Auto-update is switched on so that a successful load moves the remembered 3D folder, which
    // the load tests check.
    void SetUp() override {
        locations.SetLocation(dir.path(), kLocation3D, true);
        locations.SetAutoUpdate(kLocation3D, 1);
    }
    // Runs a task to its end on this thread; `cancelAt` requests a cancel at that progress.
    WorkerRunner Runner(int cancelAt = -1) {
        // The runner records the title, runs the entry, and reports Ok only when the last post is
        // the finished message. Anything else counts as a cancel.
        return [this, cancelAt](WorkerTask& task) {
            tasks.push_back(task.title);
            RecordingSink sink;
            task.Attach(sink);
            sink.onPost = [&](const WorkerPost& p) {
                // The `cancelAt >= 0` test keeps the default of −1 from cancelling, since every
                // progress value is at least −1.
                if (p.message == WM_WORKER_PROGRESS && p.value >= cancelAt && cancelAt >= 0)
                    task.cancelRequested = 1;
            };
            task.RunEntry();
            // This reads the last post, so the task must post at least once.
            return sink.posts.back().message == WM_WORKER_FINISHED ? WorkerResult::Ok
                                                                   : WorkerResult::Cancel;
        };
    }
    // This is the text of the success box, built from the real file size, since the byte count is
    // known only after writing.
    std::string Written(const std::string& path, long long bytes) const {
        return Format(m::kBytesWritten, bytes, path.c_str());
    }
    long long Size(const std::string& path) const {
        return (long long)std::filesystem::file_size(path);
    }
    // This returns the first `n` bytes, enough to tell the binary header from the VRML one.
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

// With no project, the dialog starts on `*.QxM` in the mesh folder. A relative output name is
// taken in the project's folder, and an absolute one is kept. The ending picks the filter
// regardless of case, and an unknown ending picks All files.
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
        // The file choice is cancelled, so the command returns 0 and nothing is loaded.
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
    // Under All files, binary bytes named `.wrl` still load as the binary mesh. This happens
    // without a worker task and leaves the wait cursor balanced. It also moves the remembered
    // folder to `sub`.
    ASSERT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 1);
    ExpectSameMesh(mesh, *viewer.mesh);
    EXPECT_EQ(viewer.file, dir / "sub/binary.wrl");
    EXPECT_EQ(locations.GetLocation(kLocation3D, true), dir / "sub");
    EXPECT_EQ(ui.waitCursorDepth(), 0);
    EXPECT_TRUE(tasks.empty());

    // The VRML filter runs the reader behind the progress dialog.
    ui.ChooseFileAs(dir / "old.wrl", kMeshFilterVrml);
    // Only the VRML filter goes through a task, under the load-VRML title. The old VRML text holds
    // two strips.
    ASSERT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 1);
    EXPECT_EQ(viewer.mesh->stripCount(), 2);
    EXPECT_EQ(viewer.file, dir / "old.wrl");
    EXPECT_EQ(tasks, std::vector<std::string>{m::kLoadVrmlTitle});

    // Failures keep the mesh shown.
    const SurfaceMesh* shown = viewer.mesh.get();
    // Each failure must show the expected message and return 0. The VRML loader refuses the file
    // WriteVrmlFile made, and the binary reader refuses VRML text.
    ui.ChooseFileAs(dir / "new.wrl", kMeshFilterVrml).Expect(m::kVrmlLoadError);
    EXPECT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 0);
    ui.ChooseFileAs(dir / "old.wrl", kMeshFilterBinary).Expect(m::kReadError);
    EXPECT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 0);
    // A cancelled load shows nothing.
    ui.ChooseFileAs(dir / "old.wrl", kMeshFilterVrml);
    // A cancel at progress 20 shows no message and returns 0. The mesh and file from the earlier
    // load stay.
    EXPECT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner(20)), 0);
    EXPECT_EQ(viewer.mesh.get(), shown);
    EXPECT_EQ(viewer.file, dir / "old.wrl");
    EXPECT_TRUE(ui.allAnswered());
}

// The filter string parses into eight description-and-pattern pairs, indexed by the filter
// constants. All files maps to no format.
TEST_F(MeshCommands, TheFilterKeepsItsEntriesAndAddsTheFormatsOfOtherTools) {
    const auto filters = ParseFilter(m::kFilter);
    ASSERT_EQ(filters.size(), 8u);
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(filters[kMeshFilterBinary], Pair("Sulcan format mesh files (*.QxM)", "*.QxM"));
    EXPECT_EQ(filters[kMeshFilterVrml], Pair("VRML files (*.wrl)", "*.wrl"));
    EXPECT_EQ(filters[kMeshFilterAll], Pair("All files (*.*)", "*.*"));
    EXPECT_FALSE(MeshFilterFormat(kMeshFilterAll));
    // Every pattern of a filter names files of the format the filter reads and writes.
    for (int f = 0; f < int(filters.size()); ++f) {
        if (f == kMeshFilterAll) continue;
        const std::optional<SurfaceFormat> format = MeshFilterFormat(f);
        ASSERT_TRUE(format) << f;
        EXPECT_EQ(MeshFilterOf(*format), f);
        std::stringstream patterns(filters[size_t(f)].second);
        for (std::string p; std::getline(patterns, p, ';');) {
            SCOPED_TRACE(p);
            ASSERT_EQ(p.substr(0, 2), "*.");
            // The stem `lh` makes names such as `lh.white`, which read as FreeSurfer, while a bare
            // `white` reads as the binary format.
            EXPECT_EQ(SurfaceFormatOfName("lh" + p.substr(1)), *format);
            EXPECT_EQ(SavedMeshFormat("lh", f), *format);
            EXPECT_EQ(SurfaceFormatOfName(WithMeshEnding("lh", *format)), *format);
        }
    }
}

// A Gifti file is loaded through its own filter. The PLY file and the FreeSurfer file are loaded
// under All files, where the name picks the reader. None of these loads uses a worker task.
TEST_F(MeshCommands, SurfacesOfOtherToolsLoadByTheirFilterOrUnderAllFilesByName) {
    const SurfaceMesh mesh = Tetrahedron();
    for (const SurfaceFormat f : {SurfaceFormat::Gifti, SurfaceFormat::Ply}) {
        SurfaceExport how{f, SurfaceFrame::Millimetre};
        const std::string path = dir / (f == SurfaceFormat::Gifti ? "t.surf.gii" : "t.ply");
        ASSERT_TRUE(WriteSurfaceFile(path, mesh, how));
    }
    std::filesystem::create_directory(dir / "sub");
    ASSERT_TRUE(WriteSurfaceFile(dir / "sub/lh.pial", mesh, {SurfaceFormat::FreeSurfer}));
    WriteWholeFile(dir / "junk.stl", "solid nothing\n");

    const struct {
        const char* file;
        int filter;
    } loads[] = {
        {"t.surf.gii", kMeshFilterGifti},
        {"t.ply", kMeshFilterAll},
        {"sub/lh.pial", kMeshFilterAll},
    };
    for (const auto& c : loads) {
        SCOPED_TRACE(c.file);
        // The viewer is reset so that each load starts from nothing.
        viewer = ViewerMesh();
        ui.ChooseFileAs(dir / c.file, c.filter);
        ASSERT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 1);
        EXPECT_EQ(CornersOf(*viewer.mesh), CornersOf(mesh));
        EXPECT_EQ(viewer.file, dir / c.file);
        // A surface read from another tool's file is not marked as being in the build's
        // millimetres. Saving relies on this so it does not map the surface again.
        EXPECT_FALSE(viewer.buildMillimetres);
        EXPECT_EQ(ui.waitCursorDepth(), 0);
    }
    EXPECT_EQ(locations.GetLocation(kLocation3D, true), dir / "sub");
    EXPECT_TRUE(tasks.empty());

    // A failed read shows the reader's reason and keeps the mesh shown.
    const SurfaceMesh* shown = viewer.mesh.get();
    const struct {
        const char* file;
        int filter;
        SurfaceFormat readAs;
    } failures[] = {
        {"junk.stl", kMeshFilterAll, SurfaceFormat::Stl},
        {"t.ply", kMeshFilterGifti, SurfaceFormat::Gifti},  // the filter decides
    };
    // The reader's own reason, got by reading the file directly, must be the message shown. The
    // filter, not the name, picks the reader: `t.ply` under the Gifti filter is read as Gifti and
    // fails. The file stays the last one that loaded.
    for (const auto& c : failures) {
        SCOPED_TRACE(c.file);
        std::string reason;
        ASSERT_FALSE(ReadSurfaceFile(dir / c.file, c.readAs, reason));
        ASSERT_FALSE(reason.empty());
        ui.ChooseFileAs(dir / c.file, c.filter).Expect(reason);
        EXPECT_EQ(LoadMeshCommand(viewer, nullptr, ui, locations, Runner()), 0);
        EXPECT_EQ(viewer.mesh.get(), shown);
        EXPECT_EQ(viewer.file, dir / "sub/lh.pial");
    }
    // A project's output of another tool's format starts the dialog on that format's filter.
    ProjectSettings project;
    project.SetProjectPath(dir / "p.qxp");
    project.SetFileName(ProjectFile::Output, "out.surf.gii");
    // Two cancels are queued, one for the load dialog and one for the save dialog. Both dialogs
    // must start on the Gifti filter because the output is named `.surf.gii`.
    ui.CancelFile().CancelFile();
    LoadMeshCommand(viewer, &project, ui, locations, Runner());
    SaveMeshCommand(viewer, &project, ui, locations, Runner());
    EXPECT_EQ(ui.prompts()[ui.prompts().size() - 2].file.filterIndex, kMeshFilterGifti);
    EXPECT_EQ(ui.prompts().back().file.filterIndex, kMeshFilterGifti);
    EXPECT_TRUE(ui.allAnswered());
}

TEST_F(MeshCommands, SavingForOtherToolsMapsTheBuildsMillimetresToTheScansWorld) {
    const SurfaceMesh mesh = Tetrahedron();
    ProjectSettings project;
    project.SetProjectPath(dir / "p.qxp");
    // The geometry's matrix takes anatomy voxels, so `toWorld` first divides by the 2 mm voxel
    // size. Millimetre point (2,0,0) becomes voxel (1,0,0), then world (90,124,72). The 3×3 part
    // has determinant −1, so the save must reverse the windings.
    project.SetVoxelSize(2, 2, 2);
    // Anatomy voxel to RAS: x posterior, y inferior, z to the left, 2 mm voxels (a mirror).
    ScanGeometry scan;
    scan.anatomyToWorld = Affine{{{0, 0, -2, 90}, {-2, 0, 0, 126}, {0, -2, 0, 72}, {0, 0, 0, 1}}};
    Affine toWorld = scan.anatomyToWorld;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) toWorld.m[r][c] /= 2;  // millimetres to voxels first

    // Each save picks a name under All files and answers OK to the written-bytes box. It then
    // reads the result back as PLY, which the `.ply` ending also selects when writing.
    const auto save = [&](const ScanGeometry* geometry, const std::string& name) {
        ui.ChooseFileAs(dir / name, kMeshFilterAll).Reply(Answer::Ok);
        EXPECT_EQ(SaveMeshCommand(viewer, &project, ui, locations, Runner(), geometry), 1);
        std::string error;
        auto read = ReadSurfaceFile(dir / name, SurfaceFormat::Ply, error);
        EXPECT_TRUE(read) << error;
        return read;
    };
    viewer.mesh = std::make_unique<SurfaceMesh>(mesh);
    const auto world = save(&scan, "world.ply");
    ASSERT_TRUE(world);
    EXPECT_EQ(CornersOf(*world), CornersOf(mesh, toWorld));
    // Still winding outward after the mirror.
    EXPECT_GT(SignedVolume(ToIndexedSurface(*world)), 0);
    // Without an imported scan: the build's millimetres.
    const auto plain = save(nullptr, "plain.ply");
    ASSERT_TRUE(plain);
    EXPECT_EQ(CornersOf(*plain), CornersOf(mesh));

    // A surface read from another tool's file is written as it was read, not mapped again.
    ui.ChooseFileAs(dir / "world.ply", kMeshFilterPly);
    ASSERT_EQ(LoadMeshCommand(viewer, &project, ui, locations, Runner()), 1);
    const auto again = save(&scan, "again.ply");
    ASSERT_TRUE(again);
    EXPECT_EQ(CornersOf(*again), CornersOf(*world));
    EXPECT_TRUE(ui.allAnswered());
}

// A name without a known ending takes the filter's ending, and a known ending wins over any
// filter, whatever its case. An unknown ending under All files gets `.QxM` appended. A bare `lh`
// under FreeSurfer becomes `lh.white`.
TEST_F(MeshCommands, SavingPicksTheFormatFromTheNameThenTheFilter) {
    const SurfaceMesh mesh = Tetrahedron();
    viewer.mesh = std::make_unique<SurfaceMesh>(mesh);
    using F = SurfaceFormat;
    const struct {
        const char* chosen;
        int filter;
        const char* written;
        SurfaceFormat format;
    } cases[] = {
        {"plain", kMeshFilterVrml, "plain.wrl", F::Vrml},
        {"plain", kMeshFilterBinary, "plain.QxM", F::Qxm},
        {"named.qxm", kMeshFilterVrml, "named.qxm", F::Qxm},
        {"named.WRL", kMeshFilterBinary, "named.WRL", F::Vrml},
        {"other.txt", kMeshFilterAll, "other.txt.QxM", F::Qxm},
        // The formats of other tools: the filter gives the ending, an ending of its own wins.
        {"plain", kMeshFilterGifti, "plain.surf.gii", F::Gifti},
        {"lh", kMeshFilterFreeSurfer, "lh.white", F::FreeSurfer},
        {"plain", kMeshFilterStl, "plain.stl", F::Stl},
        {"plain", kMeshFilterObj, "plain.obj", F::Obj},
        {"plain", kMeshFilterPly, "plain.ply", F::Ply},
        {"rh.PIAL", kMeshFilterBinary, "rh.PIAL", F::FreeSurfer},
        {"scan.gii", kMeshFilterAll, "scan.gii", F::Gifti},
        {"named.qxm", kMeshFilterPly, "named.qxm", F::Qxm},
        {"named.wrl", kMeshFilterStl, "named.wrl", F::Vrml},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        tasks.clear();
        const std::string path = dir / c.written;
        ui.ChooseFileAs(dir / c.chosen, c.filter);
        // The byte count is only known once written: check the text after the run.
        ui.Reply(Answer::Ok);
        ASSERT_EQ(SaveMeshCommand(viewer, nullptr, ui, locations, Runner()), 1);
        const Prompt& shown = ui.prompts().back();
        EXPECT_EQ(shown.text, Written(path, Size(path)));
        EXPECT_EQ(shown.icon, Icon::Information);
        // Only VRML saves run as a task.
        EXPECT_EQ(tasks.size(), c.format == F::Vrml ? 1u : 0u);
        EXPECT_EQ(viewer.file, path);
        // The binary and VRML files are told apart by their first 11 bytes. Other formats are read
        // back and must keep the original corners.
        if (c.format == F::Qxm || c.format == F::Vrml) {
            EXPECT_EQ(Head(path, 11), c.format == F::Vrml ? "#VRML V2.0 " : "qx3DMesh_v2");
        } else {
            // Without a project the points stay the build's millimetres.
            std::string error;
            const auto read = ReadSurfaceFile(path, c.format, error);
            ASSERT_TRUE(read) << error;
            EXPECT_EQ(CornersOf(*read), CornersOf(mesh));
        }
    }
    EXPECT_EQ(ui.waitCursorDepth(), 0);
}

// Saving is enabled only while a mesh is shown. `Remember` sets the file, which a cancelled save
// must leave as it was.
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
    // With no project, the save dialog starts on the misspelt `Unititled` with the binary filter.
    // With an output of `brain.Wrl`, it starts on that name with the VRML filter. Both ask before
    // overwriting and require the folder to exist.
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
    // A cancel at progress 30 returns 0, removes the partly written file and shows no message.
    EXPECT_EQ(SaveMeshCommand(viewer, &project, ui, locations, Runner(30)), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.wrl"));
    EXPECT_EQ(viewer.file, "/from/before.QxM");
    EXPECT_TRUE(ui.allAnswered());

    // The binary file carries the project's settings.
    project.SetGrayLayers(7);
    ui.ChooseFileAs(dir / "p.QxM").Reply(Answer::Ok);
    ASSERT_EQ(SaveMeshCommand(viewer, &project, ui, locations, Runner()), 1);
    const std::string bytes = ReadWholeFile(dir / "p.QxM");
    // The grey layers, set to 7, must appear as four little-endian bytes. Their offset grows by 28
    // bytes for each vertex, as the test computes it.
    const size_t trailer = 59 + 16 + 28 * viewer.mesh->vertices.size();
    EXPECT_EQ(bytes.substr(trailer + 60, 4), LE(7));
}

}  // namespace
}  // namespace sulcan
