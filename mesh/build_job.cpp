/*
 * Builds the surface as a chain of stages on a worker task. It extracts the VOI's solid, adding
 * gray layers from the gray graph when asked, then isosurfaces it, colours it with overlays,
 * smooths, decimates, smooths again, scales it to millimetres, packs it into vertex arrays and may
 * save it. Each stage sets its own part of the progress range, posts log text, and returns an
 * empty result or false on failure or cancel, and BuildVisualisation then returns null at once.
 * The Solid is shared by extraction, isosurfacing and overlay colouring, and is freed before
 * smoothing. MakeTask wraps BuildVisualisation in a task entry that posts the final message and
 * leaves the mesh in the caller's `result`.
 */
#include "mesh/build_job.h"

#include <chrono>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "mesh/isosurface.h"
#include "mesh/mesh_files.h"
#include "mesh/messages.h"
#include "mesh/overlay_colouring.h"
#include "mesh/post_process.h"
#include "mesh/surface_volume.h"
#include "platform/Ui.h"
#include "platform/format.h"
#include "volume/CSulcanDoc.h"
#include "worker/WorkerTask.h"

namespace sulcan {

namespace {

using Flag = ProjectSettings::Flag;

// Progress ranges of the stages in the whole task.
struct StageRange {
    int low, high;
};
// The ranges follow the order in which the stages run and end at 99, the progress value posted
// when the job finishes.
constexpr StageRange kIsosurfaceStage{0, 8};
constexpr StageRange kOverlayStage{9, 11};
constexpr StageRange kSmoothing1Stage{12, 36};
constexpr StageRange kDecimationStage{37, 85};
constexpr StageRange kSmoothing2Stage{86, 90};
constexpr StageRange kVertexArrayStage{91, 95};
constexpr StageRange kVrmlStage{96, 99};

void SetStage(WorkerTask& task, StageRange range) {
    task.SetStage(range.low, range.high);
}

void Warn(Ui& ui, const std::string& text) {
    ui.Message(text, "", Buttons::Ok, Icon::Exclamation);
}

bool HasClassification(const CSulcanDoc& doc) {
    return !doc.classification().empty() && doc.classification().size() == doc.dims().voxels();
}

// The overlay colouring reads the graph too; clipping to ROIs alone colours nothing.
bool OverlaysAsked(const ProjectSettings& s) {
    return s.flag(Flag::OverlayRois) || s.flag(Flag::OverlayFunctional) ||
           s.flag(Flag::OverlayCuts);
}

// The solid of the VOI with its gray layers; nothing after a failure (reported) or a cancel.
struct Solid {
    SolidVolume volume;
    std::vector<uint8_t> layers;            // only when the graph was read
    std::optional<GrayFileContents> graph;  // for the overlay colouring
};

std::optional<Solid> ExtractStage(CSulcanDoc& doc, Ui& ui, WorkerTask& task) {
    const ProjectSettings& s = doc.settings();
    task.PostText(msg::kExtractingVoiLog);
    // A missing classification, or one whose size differs from the volume's voxel count, ends the
    // job without any warning.
    if (!HasClassification(doc)) return std::nullopt;
    std::optional<SolidVolume> volume = ExtractSolid(doc.classification(), doc.dims(), doc.GetVoi());
    if (!volume) {
        Warn(ui, msg::kErrorExtractingVoi);
        return std::nullopt;
    }
    if (SolidIsEmpty(*volume)) {
        Warn(ui, msg::kVoiIsEmpty);
        return std::nullopt;
    }
    Solid solid{std::move(*volume), {}, {}};
    const int32_t layers = s.grayLayers();
    // Any nonzero count posts this line: a count of 1 reads as one layer, and 3 reads as "up to 3
    // layers". Only a positive count or an overlay flag leads to reading the graph.
    if (layers != 0)
        task.PostText(Format(msg::kAddingGrayLayers, layers >= 2 ? "up to " : "", layers,
                             layers >= 2 ? "s" : "",
                             s.FileName(ProjectFile::GrayGraph, false).c_str()));
    // The graph is also read for overlays when no layers are added; AddGrayLayers then gets a
    // count of zero or less, and the log says no layers are added.
    if (layers > 0 || OverlaysAsked(s)) {
        task.PostText(msg::kReadingGrayGraph);
        const std::string path = s.FileName(ProjectFile::GrayGraph, true);
        solid.graph = ReadBuildGraph(path);
        if (!solid.graph) {
            Warn(ui, Format(msg::kUnableToReadGray, path.c_str()));
            return std::nullopt;
        }
        task.PostText(layers > 0 ? msg::kAddingGrayMatter : msg::kNotAddingGrayLayers);
        try {
            // The layer buffer matches the solid's bytes one for one; a failed allocation is
            // reported instead of letting bad_alloc escape the worker.
            solid.layers.assign(solid.volume.bytes.size(), 0);
        } catch (const std::bad_alloc&) {
            Warn(ui, msg::kMeshOutOfMemory);
            return std::nullopt;
        }
        const int32_t added = AddGrayLayers(*solid.graph, layers, solid.volume, solid.layers);
        const int32_t nodes = solid.graph->nodeCount;
        // For example, 500 voxels added out of 500 graph nodes gives the "all" message, and 480
        // out of 500 gives the "some" message.
        task.PostText(added == nodes ? Format(msg::kAllGrayVoxelsAdded, added)
                                     : Format(msg::kSomeGrayVoxelsAdded, added, nodes));
    }
    // A cancel during extraction drops the solid, so no later stage runs.
    if (task.CancelRequested()) return std::nullopt;
    return solid;
}

WorkingMesh IsosurfaceStage(Solid& solid, const ProjectSettings& s, Ui& ui, WorkerTask& task) {
    SetStage(task, kIsosurfaceStage);
    SolidVolume& v = solid.volume;
    WorkingMesh mesh;
    // Isosurfacer 1 selects marching cubes and 0 selects cube faces; any other stored value is
    // reported and ends the job.
    switch (s.isosurfacer()) {
        case 1: mesh = MarchingCubesIsosurface(v.bytes.data(), v.dims, ui, TaskLink{&task}); break;
        case 0: mesh = CubeFaceIsosurface(v.bytes.data(), v.dims, ui, TaskLink{&task}); break;
        default: Warn(ui, msg::kInvalidIsosurfacer); return nullptr;
    }
    if (task.CancelRequested()) return nullptr;
    return mesh;
}

// The overlay colours when an overlay flag asks for them; false when the job must end.
bool OverlayStage(vtkPolyData* mesh, Solid& solid, const CSulcanDoc& doc, Ui& ui,
                  WorkerTask& task) {
    const ProjectSettings& s = doc.settings();
    if (!OverlaysAsked(s)) return true;
    SetStage(task, kOverlayStage);
    task.PostText(msg::kLoadingOverlaysForMesh);
    // the flags that ask for overlays also had the graph read
    if (!solid.graph) return false;
    return ColourMeshWithOverlays(s, doc.dims(), mesh, solid.volume, solid.layers, *solid.graph,
                                  ui, TaskLink{&task}) &&
           !task.CancelRequested();
}

// One smoothing step unless skipped; false when the job must end.
bool SmoothingStage(WorkingMesh& mesh, const SmoothingParameters& p, StageRange range, Ui& ui,
                    WorkerTask& task) {
    if (p.skip) return true;
    SetStage(task, range);
    task.PostText(msg::kSmoothingMesh);
    // The smoothed mesh replaces the working one, and a null result ends the job.
    mesh = SmoothMesh(mesh, p, ui, TaskLink{&task});
    return mesh && !task.CancelRequested();
}

// The decimation unless skipped; false when the job must end.
bool DecimationStage(WorkingMesh& mesh, const DecimationParameters& p, Ui& ui, WorkerTask& task) {
    if (p.skip) return true;
    SetStage(task, kDecimationStage);
    task.PostText(msg::kDecimatingMesh);
    mesh = DecimateMesh(mesh, p, ui, TaskLink{&task});
    if (!mesh || task.CancelRequested()) return false;
    // The reduced polygon count is logged only when decimation ran and the job goes on.
    task.PostText(Format(msg::kReducedMesh, int(mesh->GetNumberOfPolys())));
    return true;
}

// A format of other tools, by the output's name (or as asked), in the frame asked for.
std::optional<int64_t> SaveForOtherTools(const SurfaceMesh& mesh, const CSulcanDoc& doc,
                                         SurfaceFormat format, const SurfaceOutput& output,
                                         const std::string& path, Ui& ui) {
    const ProjectSettings& s = doc.settings();
    SurfaceExport how;
    how.format = format;
    how.frame = output.frame;
    how.voxelSize = {s.voxelSize()[0], s.voxelSize()[1], s.voxelSize()[2]};
    // The pointer points into the document's own scan geometry and is null when the document has
    // none.
    how.scan = doc.scanGeometry() ? &*doc.scanGeometry() : nullptr;
    if (const SurfaceFileResult written = WriteSurfaceFile(path, mesh, how); !written) {
        ui.Message(written.error);
        return std::nullopt;
    }
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    // The file has been written, so a size that cannot be read is logged as 0 bytes and does not
    // count as a failure.
    return ec ? 0 : int64_t(bytes);
}

void SaveStage(const SurfaceMesh& mesh, const CSulcanDoc& doc, Ui& ui, WorkerTask& task,
               BuildSummary& summary, const SurfaceOutput& output) {
    const ProjectSettings& s = doc.settings();
    summary.saveAsked = true;
    task.PostText(msg::kSavingOutput);
    const std::string path = s.FileName(ProjectFile::Output, true);
    // A format given in `output` takes precedence over the one derived from the path's name.
    const SurfaceFormat byName = output.format.value_or(SurfaceFormatOfName(path));
    std::optional<int64_t> bytes;
    // With outputFormat 0 the name decides: a .QxM or VRML name goes to the QxM writer, and any
    // other format goes to the other-tools writer. outputFormat 2 always writes VRML, and any
    // other value saves nothing.
    if (s.outputFormat() == 0 && byName != SurfaceFormat::Qxm && byName != SurfaceFormat::Vrml) {
        bytes = SaveForOtherTools(mesh, doc, byName, output, path, ui);
    } else if (s.outputFormat() == 0) {
        bytes = WriteQxmFile(mesh, &s, path);
        if (!bytes) ui.Message(msg::kUnableToSaveQxm);
    } else if (s.outputFormat() == 2) {
        SetStage(task, kVrmlStage);
        bytes = WriteVrmlFile(mesh, path, &task);
        // a cancelled save is no error to report
        if (!bytes && !task.CancelRequested()) ui.Message(msg::kUnableToSaveVrml);
    } else {
        task.PostText(msg::kUnsupportedFormat);
        return;
    }
    // The saved flag and byte count are set only after a successful write, while saveAsked is
    // already true, so callers can tell a failed save from one that was never asked for.
    if (!bytes) return;
    summary.saved = true;
    summary.bytesWritten = *bytes;
    task.PostText(Format(msg::kBytesWritten, int(*bytes),
                         s.FileName(ProjectFile::Output, false).c_str()));
}

std::string ElapsedText(std::chrono::steady_clock::time_point start) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    // For example, 3725 seconds gives 3725/3600 = 1 hour, 3725/60 % 60 = 2 minutes and 3725 % 60 =
    // 5 seconds.
    return Format(msg::kElapsedTime, int(seconds / 3600), int(seconds / 60 % 60),
                  int(seconds % 60));
}

}  // namespace

std::unique_ptr<SurfaceMesh> BuildVisualisation(CSulcanDoc& doc, Ui& ui, WorkerTask& task,
                                                BuildSummary* summary, const SurfaceOutput& output) {
    const auto start = std::chrono::steady_clock::now();
    BuildSummary ignored;
    // A null summary is redirected to a local that is discarded, so the stages can always write to
    // one; the reset makes a reused summary start from false and zero.
    BuildSummary& said = summary ? *summary : ignored;
    said = {};
    const ProjectSettings& s = doc.settings();

    std::optional<Solid> solid = ExtractStage(doc, ui, task);
    if (!solid) return nullptr;
    WorkingMesh mesh = IsosurfaceStage(*solid, s, ui, task);
    if (!mesh) return nullptr;
    if (!OverlayStage(mesh, *solid, doc, ui, task)) return nullptr;
    // The origin is kept for the millimetre scaling, and then the solid, with its layers and
    // graph, is freed before smoothing and decimation.
    const uint32_t origin = solid->volume.origin;
    solid.reset();

    if (!SmoothingStage(mesh, s.smoothing1(), kSmoothing1Stage, ui, task)) return nullptr;
    if (!DecimationStage(mesh, s.decimation(), ui, task)) return nullptr;
    if (!SmoothingStage(mesh, s.smoothing2(), kSmoothing2Stage, ui, task)) return nullptr;
    // Scaling follows every smoothing and decimation stage, so those stages work on the mesh in
    // the isosurfacer's coordinates.
    if (!ScaleToMillimetres(mesh, s.voxelSize(), origin, TaskLink{&task})) return nullptr;

    SetStage(task, kVertexArrayStage);
    task.PostText(msg::kGeneratingVertexArrays);
    std::unique_ptr<SurfaceMesh> result =
        BuildVertexArrays(mesh, s.flag(Flag::CurvatureBrightness) != 0, s.modulationDepth(),
                          TaskLink{&task});
    // The working mesh is released once the vertex arrays exist, before any save.
    mesh = nullptr;
    if (!result) {
        // A null result after a cancel is silent; only a failure without a cancel shows the error
        // message.
        if (!task.CancelRequested()) ui.Message(msg::kErrorGeneratingVertexArrays);
        return nullptr;
    }
    // Nothing is written once the user has cancelled.
    if (task.CancelRequested()) return nullptr;
    if (s.flag(Flag::SaveOutput)) SaveStage(*result, doc, ui, task, said, output);
    // Progress reaches 99 whether or not a save ran.
    task.PostProgressIfChanged(99);
    task.PostText(ElapsedText(start));
    return result;
}

namespace {

void MakeTask(WorkerTask& task, CSulcanDoc& doc, Ui& ui, std::unique_ptr<SurfaceMesh>& result,
              BuildSummary* summary, const SurfaceOutput& output) {
    task.title = msg::kBuildTitle;
    task.showProgress = 1, task.allowCancel = 1, task.showLog = 1, task.autoClose = 0;
    // The entry captures doc, ui and result by reference, so all three must outlive the task's
    // run; output is copied, and summary is kept as a pointer.
    task.entry = [&doc, &ui, &result, summary, output](WorkerTask& t) {
        result = BuildVisualisation(doc, ui, t, summary, output);
        // A cancel that came during the save still reports Cancelled and returns 0, while `result`
        // may already hold the mesh.
        if (t.CancelRequested()) {
            t.PostText(msg::kBuildCancelled);
            t.PostCancelled();
            return 0u;
        }
        // Without a cancel, a null result still posts the cancelled text; the entry returns 1 only
        // when a mesh was built.
        t.PostText(result ? msg::kBuildFinished : msg::kBuildCancelled);
        t.PostFinished();
        return unsigned(result != nullptr);
    };
}

}  // namespace

void MakeBuildVisualisationTask(WorkerTask& task, CSulcanDoc& doc, Ui& ui,
                                std::unique_ptr<SurfaceMesh>& result) {
    // With no summary and the default output, a saved mesh follows the project's format choice and
    // the world frame.
    MakeTask(task, doc, ui, result, nullptr, {});
}

void MakeSummarisedBuildTask(WorkerTask& task, CSulcanDoc& doc, Ui& ui,
                             std::unique_ptr<SurfaceMesh>& result, BuildSummary& summary,
                             const SurfaceOutput& output) {
    MakeTask(task, doc, ui, result, &summary, output);
}

}  // namespace sulcan
