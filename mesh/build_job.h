#pragma once
// "Build Visualisation": the job that turns the segmentation of the VOI into a SurfaceMesh
// with the project's parameters, on the worker dialog "Building 3D visualisation".
#include <memory>

#include "mesh/SurfaceMesh.h"

namespace sulcan {

class CSulcanDoc;
class Ui;
struct WorkerTask;

// The job: every stage, log line and failure message in order; the mesh, or nothing after a
// failure or a cancel. Saves the mesh when the project asks for it.
std::unique_ptr<SurfaceMesh> BuildVisualisation(CSulcanDoc& doc, Ui& ui, WorkerTask& task);

// Fills a task record ("Building 3D visualisation") that runs BuildVisualisation, posts
// "Finished..." or "Cancelled..." and its final message, and leaves the mesh in `result`.
void MakeBuildVisualisationTask(WorkerTask& task, CSulcanDoc& doc, Ui& ui,
                                std::unique_ptr<SurfaceMesh>& result);

}  // namespace sulcan
