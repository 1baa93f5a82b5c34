/*
 * Turns the project's topology summary and handle list into what the dialog and the main frame's
 * commands show, and runs the dialog's buttons as topology jobs on the document. State is rebuilt
 * from the settings on each call, so the model keeps no copy of the counts. The buttons change the
 * settings through the jobs, and the window then reads State() again.
 */
#include "segment/TopologyDialogModel.h"

#include <utility>

#include "platform/format.h"
#include "segment/topology_jobs.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

// Any nonzero field counts. A summary made invalid by a later edit still holds the counts of its
// last analysis, so they stay shown but greyed.
bool TopologyCountsKnown(const TopologySummary& s) {
    return s.valid || s.cavityCount || s.volumeCount || s.eulerTimes8 || s.handleCount;
}

TopologyDialogState TopologyDialogStateOf(const ProjectSettings& settings) {
    namespace m = msg::topology;
    const TopologySummary& s = settings.topology();
    TopologyDialogState state;
    // With a valid analysis, the values are enabled and Update is greyed. Fill stays enabled only
    // if a cavity was found, and delete only if there are two or more volumes. Without a valid
    // analysis, every button is enabled.
    const bool analysed = s.valid != 0;
    state.valuesEnabled = analysed;
    state.updateEnabled = !analysed;
    state.fillEnabled = !analysed || s.cavityCount != 0;
    state.deleteEnabled = !analysed || s.volumeCount > 1;
    if (TopologyCountsKnown(s)) {
        // The Euler characteristic is stored multiplied by eight, so eulerTimes8 = 12 shows as
        // "1.500".
        state.values[kValueEuler] = Format(m::kEulerFormat, s.eulerTimes8 * 0.125);
        state.values[kValueHandles] = Format("%d", s.handleCount);
        state.values[kValueCavities] = Format("%d", s.cavityCount);
        state.values[kValueVolumes] = Format("%d", s.volumeCount);
    } else {
        state.values.fill(m::kUnknownValue);
    }
    const std::vector<uint32_t>& handles = settings.handles();
    for (uint32_t p : handles)
        state.lines.push_back(
            Format(m::kHandleLine, PackedVoxel::X(p), PackedVoxel::Y(p), PackedVoxel::Z(p)));
    state.linesAreHandles = !handles.empty();
    // handlesLocated tells a search that found no handles apart from no search at all.
    if (handles.empty())
        state.lines.push_back(s.handlesLocated ? m::kNoHandles : m::kHandlesUnknown);
    else
        state.currentLine = settings.currentHandle();
    return state;
}

TopologyCommandState TopologyCommandStateOf(const ProjectSettings& settings) {
    const TopologySummary& s = settings.topology();
    return {!settings.handles().empty(), !s.valid || s.cavityCount > 0,
            !s.valid || s.volumeCount > 1};
}

TopologyDialogModel::TopologyDialogModel(CSulcanDoc& doc, Ui& ui, WorkerRunner run)
    : doc_(doc), ui_(ui), run_(std::move(run)) {}

TopologyDialogState TopologyDialogModel::State() const {
    return TopologyDialogStateOf(doc_.settings());
}

void TopologyDialogModel::Update() {
    AnalyseTopology(doc_, ui_, run_);
}

void TopologyDialogModel::Locate(int method) {
    LocateHandles(doc_, ui_, method, run_);
}

// A repair clears the analysis; the dialog is there to show the counts, so it measures again.
void TopologyDialogModel::FillCavities() {
    // The analysis runs again only when the repair returned 1.
    if (sulcan::FillCavities(doc_, ui_, run_) == 1) AnalyseTopology(doc_, ui_, run_);
}

void TopologyDialogModel::DeleteSatellites() {
    if (sulcan::DeleteSatellites(doc_, ui_, run_) == 1) AnalyseTopology(doc_, ui_, run_);
}

void TopologyDialogModel::NextHandle() {
    sulcan::NextHandle(doc_);
}

void TopologyDialogModel::PreviousHandle() {
    sulcan::PreviousHandle(doc_);
}

void TopologyDialogModel::GoToLine(int line) {
    ProjectSettings& settings = doc_.settings();
    // Lines beyond the handle list, including the single placeholder line, are ignored.
    if (line < 0 || line >= int(settings.handles().size())) return;
    settings.SetCurrentHandle(line);
    GoToHandle(doc_);
}

}  // namespace sulcan
