/*
 * Runs the visualisation sheet from its stored page and stores the page and fields whichever
 * button closed it. Only on "Begin" does it fill and run the build task.
 */
#include "app/vis_command.h"

#include "app/AppSettings.h"
#include "volume/CSulcanDoc.h"
#include "worker/WorkerTask.h"

namespace sulcan {

VisCommandResult BuildVisualisationCommand(CSulcanDoc& doc, Ui& ui, Profile& profile,
                                           FileLocations& locations, const VisSheetRunner& runSheet,
                                           const WorkerRunner& runWorker,
                                           const BuildTaskMaker& makeTask) {
    VisCommandResult r;
    const int page =
        profile.GetInt(kSettingsSection, setting::kVisSheetPage, setting::kVisSheetPageDefault);
    VisSheetModel sheet(doc.settings(), locations, ui, page);
    r.end = runSheet(sheet);
    profile.SetInt(kSettingsSection, setting::kVisSheetPage, sheet.activePage());
    sheet.Store();
    if (r.end != VisSheetEnd::Begin) return r;

    WorkerTask task;
    std::unique_ptr<SurfaceMesh> mesh;
    makeTask(task, doc, ui, mesh);
    r.build = runWorker(task);
    // The main window opens the viewer on it when the project asks for that.
    if (*r.build == WorkerResult::Ok) r.mesh = std::move(mesh);
    return r;
}

}  // namespace sulcan
