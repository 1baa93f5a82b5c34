/*
 * Implements the "Load mesh" and "Save 3D mesh" commands on top of the mesh readers and writers.
 * kFilterFormats ties each dialog filter except "All files" to a format, and FormatOfEnding,
 * MeshFilterFormat and MeshFilterOf let the commands turn a name or a filter into a format and
 * back. VRML goes through a WorkerTask whose entry writes into a mesh pointer or byte count owned
 * by the command, so each task is run before those locals end. .QxM and the other formats are read
 * or written directly under a wait cursor. A load changes the viewer slot and the recorded
 * location only after it succeeds; a save records the location as soon as a name is chosen.
 */
#include "mesh/mesh_commands.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "mesh/mesh_files.h"
#include "platform/Ui.h"
#include "platform/format.h"
#include "platform/text.h"
#include "project/ProjectSettings.h"
#include "project/file_locations.h"
#include "volume/scan_sidecar.h"
#include "worker/WorkerTask.h"

namespace sulcan {

namespace {

namespace m = msg::mesh_files;

// One row per filter that names a format; "All files" has none, so MeshFilterFormat gives nothing
// for it and MeshFilterOf maps a format without a row to kMeshFilterAll.
struct FilterFormat {
    int filter;
    SurfaceFormat format;
    const char* ending;  // added to a saved name that does not ask for the format
};
constexpr FilterFormat kFilterFormats[] = {
    {kMeshFilterBinary, SurfaceFormat::Qxm, m::kBinaryExtension},
    {kMeshFilterVrml, SurfaceFormat::Vrml, m::kVrmlExtension},
    {kMeshFilterGifti, SurfaceFormat::Gifti, ".surf.gii"},
    {kMeshFilterFreeSurfer, SurfaceFormat::FreeSurfer, ".white"},
    {kMeshFilterStl, SurfaceFormat::Stl, ".stl"},
    {kMeshFilterObj, SurfaceFormat::Obj, ".obj"},
    {kMeshFilterPly, SurfaceFormat::Ply, ".ply"},
};

// The format a name asks for by its ending; nothing for a name without a known ending (which
// SurfaceFormatOfName takes as binary).
std::optional<SurfaceFormat> FormatOfEnding(const std::string& path) {
    // SurfaceFormatOfName also answers Qxm for an unknown ending, so Qxm counts only when the name
    // really ends in .qxm (any case): "a.txt" gives nothing, "a.QxM" gives Qxm.
    const SurfaceFormat format = SurfaceFormatOfName(path);
    if (format == SurfaceFormat::Qxm && !EndsWithNoCase(path, ".qxm")) return std::nullopt;
    return format;
}

// The filter a dialog starts on for a name: the binary filter for ".qxm", VRML for ".wrl", the
// filter of another tool's format for its names, `otherwise` for any other name.
int StartFilter(const std::string& path, int otherwise) {
    const std::optional<SurfaceFormat> format = FormatOfEnding(path);
    return format ? MeshFilterOf(*format) : otherwise;
}

// The project's output file, or `name` in the 3D mesh folder without a project (or without
// an output file: an empty start would leave the dialog wherever the process happens to be).
std::string StartPath(const ProjectSettings* project, const FileLocations& locations,
                      const char* name) {
    const std::string output = project ? project->FileName(ProjectFile::Output, true) : "";
    return output.empty() ? locations.PathIn(kLocation3D, name) : output;
}

void SetupTask(WorkerTask& task, const char* title) {
    task.title = title;
    // Every VRML task shows progress, allows a cancel, shows no log and closes itself when done.
    task.showProgress = 1, task.allowCancel = 1, task.showLog = 0, task.autoClose = 1;
}

}  // namespace

std::optional<SurfaceFormat> MeshFilterFormat(int filterIndex) {
    for (const FilterFormat& f : kFilterFormats)
        if (f.filter == filterIndex) return f.format;
    return std::nullopt;
}

int MeshFilterOf(SurfaceFormat format) {
    for (const FilterFormat& f : kFilterFormats)
        if (f.format == format) return f.filter;
    return kMeshFilterAll;
}

bool HoldsBuildMillimetres(SurfaceFormat format) {
    return format == SurfaceFormat::Qxm || format == SurfaceFormat::Vrml;
}

SurfaceFormat SavedMeshFormat(const std::string& path, int filterIndex) {
    // The ending wins over the filter, and "All files" falls back to Qxm: "m.stl" under the VRML
    // filter is STL, "m" under the VRML filter is VRML, "m" under "All files" is Qxm.
    return FormatOfEnding(path).value_or(
        MeshFilterFormat(filterIndex).value_or(SurfaceFormat::Qxm));
}

std::string WithMeshEnding(const std::string& path, SurfaceFormat format) {
    // An optional without a value never equals the format, so a name with no known ending gets
    // one: "m" as Qxm becomes "m.QxM", "m.wrl" as Vrml stays, "m.wrl" as Stl becomes "m.wrl.stl".
    if (FormatOfEnding(path) == format) return path;
    for (const FilterFormat& f : kFilterFormats)
        if (f.format == format) return path + f.ending;
    return path;
}

void MakeLoadVrmlTask(WorkerTask& task, const std::string& path,
                      std::unique_ptr<SurfaceMesh>& result) {
    SetupTask(task, m::kLoadVrmlTitle);
    // The entry copies `path` but holds `result` by reference, so `result` must outlive the run of
    // the task.
    task.entry = [path, &result](WorkerTask& t) {
        t.SetStage(0, 100);
        result = ReadVrmlFile(path, &t);
        // A cancel is not a failure: the command then shows nothing.
        result || t.CancelRequested() ? t.PostFinished() : t.PostCancelled();
        // The entry returns 1 only when a mesh was read.
        return unsigned(result != nullptr);
    };
}

void MakeSaveVrmlTask(WorkerTask& task, const SurfaceMesh& mesh, const std::string& path,
                      int64_t& written) {
    SetupTask(task, m::kSaveVrmlTitle);
    // `mesh` and `written` are held by reference and must outlive the run; a failed or cancelled
    // write leaves -1 in `written`.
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
    request.filterIndex = StartFilter(request.initialPath, kMeshFilterAll);
    request.fileMustExist = true;
    const std::optional<FileChoice> choice = ui.ChooseFile(request);
    if (!choice) return 0;

    // The binary and VRML filters decide the format, not the name's extension; under "All
    // files" only the endings of other tools' formats are taken at their word.
    SurfaceFormat format = SurfaceFormat::Qxm;
    // Example: "a.stl" under "All files" reads as STL, while "a.wrl" under "All files" stays
    // binary, since VRML is one of the program's own formats.
    if (const std::optional<SurfaceFormat> filtered = MeshFilterFormat(choice->filterIndex))
        format = *filtered;
    else if (!HoldsBuildMillimetres(SurfaceFormatOfName(choice->path)))
        format = SurfaceFormatOfName(choice->path);

    std::unique_ptr<SurfaceMesh> mesh;
    if (format == SurfaceFormat::Vrml) {
        WorkerTask task;
        MakeLoadVrmlTask(task, choice->path, mesh);
        // A run that did not end Ok counts as a read failure; whatever the entry left in `mesh` is
        // dropped before the message.
        if (run(task) != WorkerResult::Ok) {
            mesh.reset();
            ui.Message(m::kVrmlLoadError);
            return 0;
        }
        if (!mesh) return 0;  // cancelled
    } else if (format == SurfaceFormat::Qxm) {
        {
            // The inner block ends the wait cursor before any message box appears.
            WaitCursor wait(ui);
            mesh = ReadQxmFile(choice->path);
        }
        if (!mesh) {
            ui.Message(m::kReadError);
            return 0;
        }
    } else {
        std::string error;
        {
            WaitCursor wait(ui);
            mesh = ReadSurfaceFile(choice->path, format, error);
        }
        if (!mesh) {
            ui.Message(error);
            return 0;
        }
    }
    locations.RecordLastLocation(kLocation3D, choice->path);
    viewer.mesh = std::move(mesh);
    // A surface read from another tool's file is marked as not in build millimetres, so a later
    // save for other tools writes it unmapped.
    viewer.buildMillimetres = HoldsBuildMillimetres(format);
    viewer.Remember(choice->path);
    return 1;
}

bool SaveMeshEnabled(const ViewerMesh& viewer) {
    return viewer.mesh != nullptr;
}

int SaveMeshCommand(ViewerMesh& viewer, const ProjectSettings* project, Ui& ui,
                    FileLocations& locations, const WorkerRunner& run, const ScanGeometry* scan) {
    // Without a mesh the command ends before any dialog opens.
    if (!viewer.mesh) return 0;
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filter = m::kFilter;
    request.initialPath = StartPath(project, locations, m::kSaveInitialName);
    // A start name without a known ending opens on the binary filter.
    request.filterIndex = StartFilter(request.initialPath, kMeshFilterBinary);
    request.pathMustExist = true;
    request.askBeforeOverwrite = true;
    const std::optional<FileChoice> choice = ui.ChooseFile(request);
    if (!choice) return 0;

    // The name's ending decides; without a known one the filter does.
    const SurfaceFormat format = SavedMeshFormat(choice->path, choice->filterIndex);
    // The name with its ending is what gets recorded, written, reported and remembered.
    const std::string path = WithMeshEnding(choice->path, format);
    locations.RecordLastLocation(kLocation3D, path);

    int64_t written = -1;
    if (format == SurfaceFormat::Vrml) {
        WorkerTask task;
        MakeSaveVrmlTask(task, *viewer.mesh, path, written);
        if (run(task) != WorkerResult::Ok) {
            ui.Message(m::kSaveError);
            return 0;
        }
        // A cancelled write ends without a message: the entry posted finished, so the run still
        // came back Ok.
        if (task.CancelRequested()) return 0;
    } else if (format == SurfaceFormat::Qxm) {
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
    } else {
        SurfaceExport how;
        how.format = format;
        how.settings = project;
        // A built mesh or one read from .QxM or VRML is mapped to the scan's world; without a
        // project, voxelSize stays as SurfaceExport sets it.
        if (viewer.buildMillimetres) {
            how.frame = SurfaceFrame::World;
            how.scan = scan;
            if (project)
                for (size_t a = 0; a < 3; ++a) how.voxelSize[a] = project->voxelSize()[a];
        } else {
            how.frame = SurfaceFrame::Millimetre;  // as read: no mapping
        }
        SurfaceFileResult result;
        {
            WaitCursor wait(ui);
            result = WriteSurfaceFile(path, *viewer.mesh, how);
        }
        if (!result) {
            ui.Message(result.error);
            return 0;
        }
        std::error_code ec;
        // The file is already written at this point, so a size that cannot be read is reported as
        // 0 bytes rather than as a failure.
        written = int64_t(std::filesystem::file_size(path, ec));
        if (ec) written = 0;
    }
    // The count is passed as long long to match %lld.
    ui.Message(Format(m::kBytesWritten, (long long)written, path.c_str()), "", Buttons::Ok,
               Icon::Information);
    viewer.Remember(path);
    return 1;
}

}  // namespace sulcan
