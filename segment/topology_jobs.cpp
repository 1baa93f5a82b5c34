/*
 * Runs topology analysis, handle location and two repairs (satellite removal and cavity filling)
 * on the white matter of the VOI. Each one is a WorkerTask handed to the caller's `run`. Every
 * worker body first extracts a region volume from the classification. It then either counts and
 * locates into the project settings' topology summary and handle list, or rewrites the
 * classification through RewriteBox. Public entry points first check that a classification exists,
 * and the repairs declare their rewritten box with WillRewrite before the task starts. Handles are
 * kept in classification coordinates, so GoToHandle and the stepping functions use them directly.
 */
#include "segment/topology_jobs.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/Ui.h"
#include "segment/messages.h"
#include "segment/region_volume.h"
#include "segment/topology.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

namespace {

using namespace PackedVoxel;

// A classification counts only when it holds exactly one label per voxel of the document's dims;
// an empty or mismatched one makes every public job stop.
bool HasClassification(const CSulcanDoc& doc) {
    return !doc.classification().empty() && doc.classification().size() == doc.dims().voxels();
}

void ShowExtractionError(Ui& ui) {
    ui.Message(msg::kErrorExtractingVoi, "", Buttons::Ok, Icon::Exclamation);
}

// All tasks show progress, allow cancel and close themselves; only handle location passes showLog
// 1.
void FillTask(WorkerTask& task, const char* title, int showLog) {
    task.title = title;
    task.showProgress = 1, task.allowCancel = 1, task.showLog = showLog, task.autoClose = 1;
}

// Returns 0, which RunRepair reads as "not finished" and which every worker body uses for its
// cancelled and failed paths.
unsigned Cancelled(WorkerTask& t) {
    t.PostCancelled();
    return 0;
}

// The analysis on the worker: the counts are stored as they are known, the analysed flag only
// when everything was counted.
unsigned RunAnalysis(CSulcanDoc& doc, Ui& ui, WorkerTask& t) {
    // The old result is cleared first, so an extraction failure or cancel leaves `valid` unset and
    // AnalyseTopology returns false.
    ProjectSettings& settings = doc.settings();
    settings.ClearTopologyResult();
    // The final argument is true here and in RunLocation, while RepairVolume passes false for its
    // unpadded volume.
    auto region = ExtractVoiWhite(doc.classification(), doc.dims(), doc.GetVoi(), true);
    t.PostProgressIfChanged(10);
    if (!region) {
        ShowExtractionError(ui);
        return Cancelled(t);
    }
    uint8_t* work = region->bytes.data();
    TopologySummary s = settings.topology();
    t.SetStage(10, 50);
    // SetStage(10, 50) maps CountVolumes' own progress into 10..50; the summary is stored after
    // each count, so a cancel keeps the counts already known.
    s.volumeCount = CountVolumes(work, region->dims, &t);
    settings.SetTopology(s);
    t.PostProgressIfChanged(50);
    // CountCavities gets no task and cannot be cancelled while it runs, so it is skipped when a
    // cancel is already pending.
    if (!t.CancelRequested()) {
        s.cavityCount = CountCavities(work, region->dims);
        settings.SetTopology(s);
        t.PostProgressIfChanged(75);
    }
    if (t.CancelRequested()) return Cancelled(t);
    s.eulerTimes8 = int32_t(EulerNumber8(work, region->dims));
    settings.SetTopology(s);
    if (t.CancelRequested()) return Cancelled(t);
    // eulerTimes8 holds eight times the Euler number. For example, one volume, no cavities and
    // eulerTimes8 -16 give an Euler number of -2 and 1 + 0 - (-2) = 3 handles.
    s.handleCount = s.volumeCount + s.cavityCount - s.eulerTimes8 / 8;
    s.valid = 1;
    settings.SetTopology(s);
    t.PostFinished();
    return 1;
}

// Handle positions from work coordinates to classification coordinates.
std::vector<uint32_t> ToClassification(const std::vector<uint32_t>& found, const RegionVolume& r) {
    // Each axis gains the region's origin plus shift(). For example, work (3, 4, 5), origin (10,
    // 20, 30) and a shift of -1 give (12, 23, 34).
    std::vector<uint32_t> out;
    out.reserve(found.size());
    const int32_t s = r.shift();
    for (uint32_t p : found)
        out.push_back(Pack(uint32_t(X(p) + X(r.origin) + s), uint32_t(Y(p) + Y(r.origin) + s),
                           uint32_t(Z(p) + Z(r.origin) + s)));
    return out;
}

unsigned RunLocation(CSulcanDoc& doc, Ui& ui, int method, WorkerTask& t, bool& stored) {
    t.PostText(msg::kExtractingVoi);
    auto region = ExtractVoiWhite(doc.classification(), doc.dims(), doc.GetVoi(), true);
    if (!region) {
        ShowExtractionError(ui);
        return Cancelled(t);
    }
    // Method 1 removes matter; any other value adds matter.
    t.PostText(method == 1 ? msg::kLocatingByRemoving : msg::kLocatingByAdding);
    auto found = method == 1 ? LocateByRemoving(region->bytes.data(), region->dims, &t)
                             : LocateByAdding(region->bytes.data(), region->dims, &t);
    // An empty result from either locator is reported as out of memory.
    if (!found) {
        ui.Message(msg::kTopologyOutOfMemory);
        return Cancelled(t);
    }
    ProjectSettings& settings = doc.settings();
    // handlesLocated is set only when the count found equals the analysed handleCount; the list
    // itself is stored whatever the count.
    if (int32_t(found->size()) == settings.topology().handleCount) {
        TopologySummary s = settings.topology();
        s.handlesLocated = 1;
        settings.SetTopology(s);
    }
    settings.SetHandles(ToClassification(*found, *region));
    // This tells LocateHandles that a list was written, even when handlesLocated stayed unset.
    stored = true;
    t.PostFinished();
    return 1;
}

// ---- repairs

// Rewrites every classification voxel of the work box (unpadded) for which `rewrite(work value,
// label)` gives a new label; returns whether any voxel changed.
template <typename Rewrite>
bool RewriteBox(CSulcanDoc& doc, const RegionVolume& r, Rewrite rewrite) {
    // Work rows are indexed as nx * (j + ny * k) in the region, while the document rows go through
    // d.index, so both walk the same box row by row.
    std::vector<uint8_t>& labels = doc.classificationData();
    const VolumeDims& d = doc.dims();
    const int32_t ox = X(r.origin), oy = Y(r.origin), oz = Z(r.origin);
    // the empty box of a VOI without labels may reach beyond the volume
    const int32_t nx = std::min(r.nx(), d.x - ox), ny = std::min(r.ny(), d.y - oy),
                  nz = std::min(r.nz(), d.z - oz);
    bool changed = false;
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j) {
            const uint8_t* work = &r.bytes[size_t(r.nx()) * (size_t(j) + size_t(r.ny()) * size_t(k))];
            uint8_t* row = &labels[d.index(ox, oy + j, oz + k)];
            for (int32_t i = 0; i < nx; ++i) {
                const uint8_t next = rewrite(work[i], row[i]);
                // Once any voxel differs, changed stays true for the rest of the box.
                changed = changed || next != row[i];
                row[i] = next;
            }
        }
    return changed;
}

// The repairs' unpadded work volume, with their first steps: progress 10, the extraction's
// message, a cancel, then the stage 10..80 for the scan. Nothing when the job has ended.
std::optional<RegionVolume> RepairVolume(CSulcanDoc& doc, Ui& ui, WorkerTask& t) {
    // false asks for the unpadded volume, so work voxel (i, j, k) is classification voxel (ox+i,
    // oy+j, oz+k), which RewriteBox relies on.
    auto region = ExtractVoiWhite(doc.classification(), doc.dims(), doc.GetVoi(), false);
    t.PostProgressIfChanged(10);
    // A failed extraction shows the message and then goes through the same cancel path as a cancel
    // requested before the scan.
    if (!region) ShowExtractionError(ui);
    if (!region || t.CancelRequested()) {
        t.PostCancelled();
        return std::nullopt;
    }
    t.SetStage(10, 80);
    return region;
}

// The repairs' last steps once the classification was rewritten.
unsigned FinishRepair(CSulcanDoc& doc, WorkerTask& t, bool changed) {
    // Changed labels make the stored counts and handles stale, so the topology result is cleared
    // only when something was rewritten.
    t.PostProgressIfChanged(99);
    if (changed) {
        doc.SetClassificationChanged(true);
        doc.settings().ClearTopologyResult();
    }
    t.PostFinished();
    return 1;
}

unsigned RunDeleteSatellites(CSulcanDoc& doc, Ui& ui, WorkerTask& t) {
    auto region = RepairVolume(doc, ui, t);
    if (!region) return 0;
    // Sizes are indexed by work label; the loop below reads labels from 2 up and stops at the
    // first label whose size is zero.
    const auto sizes = LabelVolumes(region->bytes.data(), region->dims, &t);
    if (!sizes) return Cancelled(t);
    // the first of the largest, in scan order
    int keeper = 2;
    // Strict > keeps the earlier label on ties: sizes 50, 80 and 80 for labels 2, 3 and 4 keep
    // label 3.
    for (int label = 2; label <= 255 && (*sizes)[size_t(label)] != 0; ++label)
        if ((*sizes)[size_t(label)] > (*sizes)[size_t(keeper)]) keeper = label;
    // Cancel is withdrawn before the classification is rewritten.
    t.PostNoCancel();
    return FinishRepair(doc, t, RewriteBox(doc, *region, [keeper](uint8_t work, uint8_t label) {
                            // Every white voxel whose work value is not the keeper becomes
                            // Unknown; labels of other tissues stay as they are.
                            return work != keeper && TissueOf(label) == White ? Unknown : label;
                        }));
}

unsigned RunFillCavities(CSulcanDoc& doc, Ui& ui, WorkerTask& t, bool& grayReplaced) {
    auto region = RepairVolume(doc, ui, t);
    if (!region) return 0;
    // EnclosedMask marks the work bytes in place; the rewrite reads work value 1 as enclosed.
    if (!EnclosedMask(region->bytes.data(), region->dims, &t)) return Cancelled(t);
    t.PostNoCancel();
    return FinishRepair(doc, t,
                        RewriteBox(doc, *region, [&grayReplaced](uint8_t work, uint8_t label) {
                            // Only enclosed voxels that are not already white become White;
                            // grayReplaced records whether any of them was gray.
                            if (work != 1 || TissueOf(label) == White) return label;
                            grayReplaced = grayReplaced || TissueOf(label) == Gray;
                            return White;
                        }));
}

// Runs a repair job; 1 when it finished, after which every view is told.
int RunRepair(CSulcanDoc& doc, const char* title, const WorkerRunner& run,
              std::function<unsigned(WorkerTask&)> entry) {
    // Without a classification the repair never runs and 0 is returned.
    if (!HasClassification(doc)) {
        doc.settings().ClearTopologyResult();
        return 0;
    }
    // the work box lies in the VOI, but for the 3x3x3 box of a VOI without white matter
    const VoiBox& v = doc.GetVoi();
    // The max side is widened by 2 on each axis. A VOI with xmin = xmax = 5, for example, declares
    // x 5..7, which is the 3-wide box.
    doc.WillRewrite({v.xmin, v.ymin, v.zmin, v.xmax + 2, v.ymax + 2, v.zmax + 2});
    WorkerTask task;
    FillTask(task, title, 0);
    bool finished = false;
    // The lambda holds references to locals, so `run` must have finished the task before it
    // returns; `finished` is read right after.
    task.entry = [&entry, &finished](WorkerTask& t) {
        const unsigned result = entry(t);
        finished = result == 1;
        return result;
    };
    run(task);
    return finished ? 1 : 0;
}

}  // namespace

int DeleteSatellites(CSulcanDoc& doc, Ui& ui, const WorkerRunner& run) {
    // The action scope lives until return, so the repair and any gray replacement below fall
    // inside it.
    ActionScope action(doc, msg::kDeleteSatellitesAction);
    doc.Journal("delete-satellites", &doc.GetVoi());
    return RunRepair(doc, msg::kRemovingSatellitesTitle, run,
                     [&doc, &ui](WorkerTask& t) { return RunDeleteSatellites(doc, ui, t); });
}

int FillCavities(CSulcanDoc& doc, Ui& ui, const WorkerRunner& run) {
    ActionScope action(doc, msg::kFillCavitiesAction);
    doc.Journal("fill-cavities", &doc.GetVoi());
    bool grayReplaced = false;
    const int done = RunRepair(doc, msg::kFillingCavitiesTitle, run, [&](WorkerTask& t) {
        return RunFillCavities(doc, ui, t, grayReplaced);
    });
    // Only after a finished fill that overwrote gray: Gray labels become Unknown across the
    // document, and the gray graph is released.
    if (done && grayReplaced) {
        ui.Message(msg::kEnclosedGrayReplaced, "", Buttons::Ok, Icon::Exclamation);
        doc.ReplaceLabels(TissueMask, Gray, Unknown);
        doc.ReleaseGrayGraph();
    }
    return done;
}

bool AnalyseTopology(CSulcanDoc& doc, Ui& ui, const WorkerRunner& run) {
    if (!HasClassification(doc)) {
        doc.settings().ClearTopologyResult();
        return false;
    }
    WorkerTask task;
    FillTask(task, msg::kAnalysingTitle, 0);
    task.entry = [&doc, &ui](WorkerTask& t) { return RunAnalysis(doc, ui, t); };
    run(task);
    // valid is set only by a fully completed RunAnalysis, so a cancelled run returns false.
    return doc.settings().topology().valid != 0;
}

bool LocateHandles(CSulcanDoc& doc, Ui& ui, int method, const WorkerRunner& run) {
    if (!HasClassification(doc)) {
        doc.settings().ClearTopologyResult();
        return false;
    }
    // Analysis runs only when no valid result is stored; if it fails to complete, location is
    // refused.
    if (!doc.settings().topology().valid && !AnalyseTopology(doc, ui, run)) {
        ui.Message(msg::kUnableToAnalyse);
        return false;
    }
    const TopologySummary& s = doc.settings().topology();
    // Location needs exactly the topology of one volume without cavities; two or more volumes, or
    // any cavity, stop it with a message.
    if (s.volumeCount >= 2) {
        ui.Message(msg::kMoreThanOneVolume);
        return false;
    }
    if (s.cavityCount != 0) {
        ui.Message(msg::kContainsCavities);
        return false;
    }
    bool stored = false;
    WorkerTask task;
    FillTask(task, msg::kLocatingTitle, 1);
    task.entry = [&doc, &ui, method, &stored](WorkerTask& t) {
        return RunLocation(doc, ui, method, t, stored);
    };
    run(task);
    return stored;
}

void GoToHandle(CSulcanDoc& doc) {
    const ProjectSettings& settings = doc.settings();
    const std::vector<uint32_t>& handles = settings.handles();
    const int32_t current = settings.currentHandle();
    // Nothing happens unless the current index falls inside the list.
    if (handles.empty() || current < 0 || current >= int32_t(handles.size())) return;
    const uint32_t p = handles[size_t(current)];
    const VolumeDims& d = doc.dims();
    // Only the upper side is clamped, keeping each coordinate at most one less than the volume's
    // extent.
    const int32_t x = std::min(X(p), d.x - 1), y = std::min(Y(p), d.y - 1),
                  z = std::min(Z(p), d.z - 1);
    doc.GoToPoint(x, y, z);
}

void NextHandle(CSulcanDoc& doc) {
    // Stepping an empty list is skipped before the settings are touched.
    if (doc.settings().handles().empty()) return;
    doc.settings().NextHandle();
    GoToHandle(doc);
}

void PreviousHandle(CSulcanDoc& doc) {
    if (doc.settings().handles().empty()) return;
    doc.settings().PreviousHandle();
    GoToHandle(doc);
}

}  // namespace sulcan
