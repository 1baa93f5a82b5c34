#pragma once
// "Build Visualisation": the job that turns the segmentation of the VOI into a SurfaceMesh
// with the project's parameters, on the worker dialog "Building 3D visualisation".
#include <cstdint>
#include <memory>

#include "mesh/SurfaceMesh.h"
#include "mesh/surface_formats.h"

namespace sulcan {

class CSulcanDoc;
class Ui;
struct WorkerTask;

// What a build did with its output besides the mesh, for callers that report it.
struct BuildSummary {
    bool saveAsked = false;   // the project asked for the mesh to be saved
    bool saved = false;       // and the file was written
    int64_t bytesWritten = 0;
};

// How the saved mesh is written besides the project's choice of .QxM or VRML: the formats of
// other tools come from the output file's name (or `format`), their points in `frame`.
struct SurfaceOutput {
    std::optional<SurfaceFormat> format;
    SurfaceFrame frame = SurfaceFrame::World;
};

// The job: every stage, log line and failure message in order; the mesh, or nothing after a
// failure or a cancel. Saves the mesh when the project asks for it (a failed save is reported
// and the mesh is still returned).
std::unique_ptr<SurfaceMesh> BuildVisualisation(CSulcanDoc& doc, Ui& ui, WorkerTask& task,
                                                BuildSummary* summary = nullptr,
                                                const SurfaceOutput& output = {});

// Fills a task record ("Building 3D visualisation") that runs BuildVisualisation, posts
// "Finished..." or "Cancelled..." and its final message, and leaves the mesh in `result` (the
// main window opens the viewer on it when the project asks for that).
void MakeBuildVisualisationTask(WorkerTask& task, CSulcanDoc& doc, Ui& ui,
                                std::unique_ptr<SurfaceMesh>& result);
// The same task, telling `summary` what became of the output.
void MakeSummarisedBuildTask(WorkerTask& task, CSulcanDoc& doc, Ui& ui,
                             std::unique_ptr<SurfaceMesh>& result, BuildSummary& summary,
                             const SurfaceOutput& output = {});

}  // namespace sulcan
