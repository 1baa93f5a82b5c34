#include "mesh/mesh_commands.h"

#include <algorithm>
#include <optional>

#include "mesh/mesh_files.h"
#include "platform/Ui.h"
#include "platform/format.h"
#include "platform/text.h"
#include "project/ProjectSettings.h"
#include "project/file_locations.h"
#include "worker/WorkerTask.h"

namespace sulcan {

namespace {

namespace m = msg::mesh_files;

// The project's output file, or `name` in the 3D mesh folder without a project (or without
// an output file: an empty start would leave the dialog wherever the process happens to be).
std::string StartPath(const ProjectSettings* project, const FileLocations& locations,
                      const char* name) {
    const std::string output = project ? project->FileName(ProjectFile::Output, true) : "";
    return output.empty() ? locations.PathIn(kLocation3D, name) : output;
}

void SetupTask(WorkerTask& task, const char* title) {
    task.title = title;
    task.showProgress = 1, task.allowCancel = 1, task.showLog = 0, task.autoClose = 1;
}

}  // namespace

void MakeLoadVrmlTask(WorkerTask& task, const std::string& path,
                      std::unique_ptr<SurfaceMesh>& result) {
    SetupTask(task, m::kLoadVrmlTitle);
    task.entry = [path, &result](WorkerTask& t) {
        t.SetStage(0, 100);
        result = ReadVrmlFile(path, &t);
        // A cancel is not a failure: the command then shows nothing.
        result || t.CancelRequested() ? t.PostFinished() : t.PostCancelled();
        return unsigned(result != nullptr);
    };
}

void MakeSaveVrmlTask(WorkerTask& task, const SurfaceMesh& mesh, const std::string& path,
                      int64_t& written) {
    SetupTask(task, m::kSaveVrmlTitle);
    task.entry = [&mesh, path, &written](WorkerTask& t) {
        t.SetStage(0, 100);
        const std::optional<int64_t> n = WriteVrmlFile(mesh, path, &t);
        written = n ? *n : -1;
        n || t.CancelRequested() ? t.PostFinished() : t.PostCancelled();
        return unsigned(n.has_value());
    };
}

int LoadMeshCommand(ViewerMesh& viewer, const ProjectSettings* project, Ui& ui,
                    FileLocations& locations, const WorkerRunner& run) {
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.filter = m::kFilter;
    request.initialPath = StartPath(project, locations, m::kLoadInitialName);
    request.filterIndex = EndsWithNoCase(request.initialPath, ".wrl")   ? kMeshFilterVrml
                          : EndsWithNoCase(request.initialPath, ".qxm") ? kMeshFilterBinary
                                                                        : kMeshFilterAll;
    request.fileMustExist = true;
    const std::optional<FileChoice> choice = ui.ChooseFile(request);
    if (!choice) return 0;

    // The filter decides the format, not the name's extension.
    std::unique_ptr<SurfaceMesh> mesh;
    if (choice->filterIndex == kMeshFilterVrml) {
        WorkerTask task;
        MakeLoadVrmlTask(task, choice->path, mesh);
        if (run(task) != WorkerResult::Ok) {
            mesh.reset();
            ui.Message(m::kVrmlLoadError);
            return 0;
        }
        if (!mesh) return 0;  // cancelled
    } else {
        {
            WaitCursor wait(ui);
            mesh = ReadQxmFile(choice->path);
        }
        if (!mesh) {
            ui.Message(m::kReadError);
            return 0;
        }
    }
    locations.RecordLastLocation(kLocation3D, choice->path);
    viewer.mesh = std::move(mesh);
    viewer.Remember(choice->path);
    return 1;
}

bool SaveMeshEnabled(const ViewerMesh& viewer) {
    return viewer.mesh != nullptr;
}

int SaveMeshCommand(ViewerMesh& viewer, const ProjectSettings* project, Ui& ui,
                    FileLocations& locations, const WorkerRunner& run) {
    if (!viewer.mesh) return 0;
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filter = m::kFilter;
    request.initialPath = StartPath(project, locations, m::kSaveInitialName);
    request.filterIndex =
        EndsWithNoCase(request.initialPath, ".wrl") ? kMeshFilterVrml : kMeshFilterBinary;
    request.pathMustExist = true;
    request.askBeforeOverwrite = true;
    const std::optional<FileChoice> choice = ui.ChooseFile(request);
    if (!choice) return 0;

    // The name's extension decides; without a known one the filter does.
    std::string path = choice->path;
    const bool vrml = EndsWithNoCase(path, ".wrl")   ? true
                      : EndsWithNoCase(path, ".qxm") ? false
                                                     : choice->filterIndex == kMeshFilterVrml;
    if (!EndsWithNoCase(path, vrml ? ".wrl" : ".qxm"))
        path += vrml ? m::kVrmlExtension : m::kBinaryExtension;
    locations.RecordLastLocation(kLocation3D, path);

    int64_t written = -1;
    if (vrml) {
        WorkerTask task;
        MakeSaveVrmlTask(task, *viewer.mesh, path, written);
        if (run(task) != WorkerResult::Ok) {
            ui.Message(m::kSaveError);
            return 0;
        }
        if (task.CancelRequested()) return 0;
    } else {
        std::optional<int64_t> n;
        {
            WaitCursor wait(ui);
            n = WriteQxmFile(*viewer.mesh, project, path);
        }
        if (!n) {
            ui.Message(m::kSaveError);
            return 0;
        }
        written = *n;
    }
    ui.Message(Format(m::kBytesWritten, (long long)written, path.c_str()), "", Buttons::Ok,
               Icon::Information);
    viewer.Remember(path);
    return 1;
}

}  // namespace sulcan
