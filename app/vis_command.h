#pragma once
// "Build Visualisation": the "Visualisation Parameters" sheet on the project's parameters,
// then, on "Begin", the build behind the progress dialog.
#include <functional>
#include <memory>
#include <optional>

#include "mesh/SurfaceMesh.h"
#include "mesh/vis_sheet.h"
#include "platform/Profile.h"
#include "worker/WorkerDialogModel.h"

namespace sulcan {

class CSulcanDoc;
class Ui;

namespace msg::vis {
inline constexpr const char* kBuildCommand = "Build Visualisation";
}  // namespace msg::vis

// Shows the sheet until "Begin" or "Close".
using VisSheetRunner = std::function<VisSheetEnd(VisSheetModel&)>;
// Fills the build's task record (MakeBuildVisualisationTask in the program).
using BuildTaskMaker =
    std::function<void(WorkerTask&, CSulcanDoc&, Ui&, std::unique_ptr<SurfaceMesh>&)>;

struct VisCommandResult {
    VisSheetEnd end = VisSheetEnd::Close;
    std::optional<WorkerResult> build;  // the progress dialog's ending, after "Begin"
    // The finished mesh when the build ran to its end, for the viewer.
    std::unique_ptr<SurfaceMesh> mesh;
};

// Opens the sheet on the page stored as "VisSheetPage"; whichever button closes it, stores
// the page shown last and every page's fields in the project; after "Begin" runs the build.
VisCommandResult BuildVisualisationCommand(CSulcanDoc& doc, Ui& ui, Profile& profile,
                                           FileLocations& locations, const VisSheetRunner& runSheet,
                                           const WorkerRunner& runWorker,
                                           const BuildTaskMaker& makeTask);

}  // namespace sulcan
