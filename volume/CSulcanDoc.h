#pragma once
// The segmentation document: anatomy and classification volumes of one geometry, the VOI,
// the shared cursor, the change flags and the project settings. Every change of the labels is
// part of an action (BeginAction .. EndAction), goes through the primitives here or is
// announced with WillRewrite, and is told to the views by the document alone; each action
// that changed a voxel is one step of the undo history and a few lines of the edit journal.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/OverlaySet.h"
#include "project/ProjectSettings.h"
#include "volume/DocumentObserver.h"
#include "volume/edit_history.h"
#include "volume/relabel.h"
#include "volume/scan_sidecar.h"
#include "volume/volume_types.h"

namespace sulcan {

struct GrayGraph;  // grown gray matter, owned here once grown

enum EditMode { kEditWhite = 0, kEditCsf = 1, kEditGray = 2 };

enum OverlayKind { kOverlayRoi = 0, kOverlayFunctional = 1, kOverlayCut = 2,
                   kOverlayFunctionalInRoi = 3 };

class CSulcanDoc {
public:
    CSulcanDoc();
    ~CSulcanDoc();
    CSulcanDoc(const CSulcanDoc&) = delete;
    CSulcanDoc& operator=(const CSulcanDoc&) = delete;

    // ---- volumes
    const VolumeDims& dims() const { return dims_; }
    const std::vector<uint8_t>& anatomy() const { return anatomy_; }
    const std::vector<uint8_t>& classification() const { return classification_; }
    // Direct access for engine operations inside an action, after WillRewrite of what they
    // touch, that follow the change-flag rule themselves.
    std::vector<uint8_t>& classificationData() { return classification_; }
    bool AnatomyIsEmpty() const;  // every byte zero (or no anatomy)
    // Installs an anatomy and its dimensions (also into the project settings) with where it
    // lies in the scanner's world, when known. The classification is not touched: callers
    // install one of the same size.
    void InstallAnatomy(std::vector<uint8_t> data, const VolumeDims& dims,
                        std::optional<ScanGeometry> geometry = std::nullopt);
    // The scan the anatomy was imported from; none for an anatomy of our own.
    const std::optional<ScanGeometry>& scanGeometry() const { return scanGeometry_; }
    // A classification loaded or made anew: the undo history and the journal start again.
    void InstallClassification(std::vector<uint8_t> labels);
    // A new project: a 64^3 zero anatomy when none is given, a zero classification of the
    // anatomy's size, the VOI on the whole volume and the cursor in the centre.
    void StartNewProject(std::vector<uint8_t> anatomy = {}, VolumeDims dims = {64, 64, 64});

    // ---- primitives
    // No bounds or label check. Over a labelled voxel the tissue must match the edit mode
    // (white, CSF, gray; any other mode paints over anything). Returns 1 when stored.
    int PaintVoxel(int32_t x, int32_t y, int32_t z, uint8_t label, int editMode);
    // 0 outside the volume; an illegal stored byte is rewritten to 0.
    uint8_t GetVoxel(int32_t x, int32_t y, int32_t z);
    // Over the whole volume: (byte & mask) == match becomes newLabel.
    void ReplaceLabels(uint8_t mask, uint8_t match, uint8_t newLabel);
    // A relabelling command of the table in relabel.h, with its release of the gray graph:
    // one action.
    void Relabel(const Relabelling& command);
    // Every label at once (a classification), keeping only the difference for undo.
    void RewriteClassification(std::vector<uint8_t> labels);
    int HasSelectedGray();
    void ClearClassification();
    const VoiBox& GetVoi() const { return voi_; }
    void SetVoi(const VoiBox& box);
    VoiBox& voi() { return voi_; }  // for ClampVoi by loaders
    bool GetCursor(int32_t& x, int32_t& y, int32_t& z, int32_t& orientation) const;
    const CursorPoint& cursor() const { return cursor_; }
    // With `notify`, every view is told (change code 3): the slice views follow when the
    // position is shared, the 3D viewer redraws its highlights.
    void SetCursor(int32_t x, int32_t y, int32_t z, int32_t orientation, bool notify);
    // Moves the cursor and brings every view to the point (a handle, a pick in 3D), shared
    // position or not.
    void GoToPoint(int32_t x, int32_t y, int32_t z);
    // Shows the cursor and the VOI in the host's status panes again.
    void RefreshStatus();

    // The change-flag rule for a label change from one tissue to another.
    void NoteTissueChange(uint8_t oldTissue, uint8_t newTissue);

    // ---- actions, undo and the edit journal
    // Opens an action named as "Undo <name>" shows it; an action opened inside another joins
    // it. Closing the outermost one records the step when a voxel changed and tells the views.
    void BeginAction(const std::string& name);
    void EndAction();
    bool inAction() const { return actionDepth_ > 0; }
    // Before an engine operation rewrites labels in `box` through classificationData().
    void WillRewrite(const VoiBox& box);
    // The open action's text form, one operation per line; `voi` is the VOI the operation
    // used (a "voi" line goes before it when that differs from the journal's last).
    void Journal(std::string line, const VoiBox* voi = nullptr);
    // Tells every view that labels changed (the brush, as it paints).
    void NotifyLabels(const LabelChange& change);
    bool CanUndo() const;
    bool CanRedo() const;
    std::string UndoName() const;  // empty when there is none
    std::string RedoName() const;
    bool Undo();
    bool Redo();
    // Bytes the history may hold; 0 turns undo off.
    void SetUndoMemory(size_t bytes);
    const EditHistory& history() const { return history_; }
    const std::vector<std::string>& journal() const { return journal_; }
    // The journal as a file holds it, its VOI brought up to date first.
    std::string JournalText();
    void ClearHistory();  // the journal too

    // ---- flags
    bool ClassificationChanged() const { return classificationChanged_; }
    // false: the labels and the VOI as they are now were saved.
    void SetClassificationChanged(bool v) { SetFlag(ChangeFlag::Classification, v); }
    // Reads false (and clears itself) while no gray graph exists.
    bool GrayChanged();
    void SetGrayChanged(bool v) { SetFlag(ChangeFlag::Gray, v); }
    bool suppressMessages() const { return suppressMessages_; }
    void SetSuppressMessages(bool v) { suppressMessages_ = v; }
    bool projectValid() const { return projectValid_; }
    void SetProjectValid(bool v) { projectValid_ = v; }
    bool anySelectedGray() const { return anySelectedGray_; }
    void SetAnySelectedGray(bool v) { anySelectedGray_ = v; }
    bool whiteContention = true;
    bool grayContention = true;

    // ---- gray graph
    const std::shared_ptr<GrayGraph>& grayGraph() const { return grayGraph_; }
    // `bytes`: the memory it holds, counted by the undo history when a step keeps it alive.
    void SetGrayGraph(std::shared_ptr<GrayGraph> graph, size_t bytes = 0);
    void ReleaseGrayGraph();

    // ---- settings, overlays, observers
    ProjectSettings& settings() { return *settings_; }
    const ProjectSettings& settings() const { return *settings_; }
    OverlaySet& overlay(OverlayKind kind) { return overlays_[kind]; }
    void AddObserver(DocumentObserver* view);
    void RemoveObserver(DocumentObserver* view);
    const std::vector<DocumentObserver*>& observers() const { return observers_; }
    void UpdateAllViews(int changeCode);
    void NotifyDimensionsChanged();
    void SetHost(DocumentHost* host) { host_ = host; }
    DocumentHost* host() const { return host_; }

private:
    struct Action;
    void ShowVoiStatus();
    void SetFlag(ChangeFlag flag, bool changed);
    bool& FlagField(ChangeFlag flag);
    DocumentFields Fields() const;
    bool RestoreFields(const DocumentFields& from, const DocumentFields& to);
    void FlushWatched();
    void RecordReplace(uint8_t mask, uint8_t match, uint8_t newLabel);
    bool Recording() const;
    // A whole-volume rewrite keeps its own delta, unless a copy of the whole volume watches it.
    bool RecordsWholeVolume() const;
    void FinishAction();
    void Apply(const EditStep& step, bool undo);
    void Status(const std::string& text);
    VolumeDims dims_{};
    std::vector<uint8_t> anatomy_, classification_;
    std::optional<ScanGeometry> scanGeometry_;
    VoiBox voi_;
    CursorPoint cursor_;
    std::string cursorText_;
    std::unique_ptr<ProjectSettings> settings_;
    std::array<OverlaySet, 4> overlays_;
    std::shared_ptr<GrayGraph> grayGraph_;
    std::vector<DocumentObserver*> observers_;
    DocumentHost* host_ = nullptr;
    bool suppressMessages_ = false, projectValid_ = false, anySelectedGray_ = false;
    bool grayChanged_ = false, classificationChanged_ = false;
    size_t grayGraphBytes_ = 0;

    EditHistory history_;
    std::unique_ptr<Action> action_;
    int actionDepth_ = 0;
    std::array<bool, 2> changedOutsideSteps_{};  // flag set since the save, by no step
    std::vector<std::string> journal_;
    VoiBox journalVoi_;
    bool journalVoiKnown_ = false;
};

// An action for the length of a scope.
class ActionScope {
  public:
    ActionScope(CSulcanDoc& doc, const std::string& name) : doc_(doc) { doc_.BeginAction(name); }
    ~ActionScope() { doc_.EndAction(); }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

  private:
    CSulcanDoc& doc_;
};

}  // namespace sulcan
