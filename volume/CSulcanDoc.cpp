/*
 * Holds the anatomy and label volumes and carries out label edits, undo and the edit journal.
 * Labels change through PaintVoxel, ReplaceLabels, RewriteClassification or a WillRewrite window.
 * While an action is open and the history is enabled, each change is recorded in action_, and
 * FlushWatched turns that record into LabelDeltas. The outermost EndAction calls FinishAction,
 * which drops an action that changed nothing; otherwise it appends the journal lines, adds an
 * EditStep and tells the views. Undo and Redo apply a step's deltas, restore its DocumentFields
 * and recompute the change flags. Observers are called over a copy of the list, so they may add or
 * remove themselves during a call.
 */
#include "volume/CSulcanDoc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/format.h"
#include "volume/messages.h"

namespace sulcan {

// The action being made: what it changed so far and what it restores.
struct CSulcanDoc::Action {
    std::string name;
    // The document fields when the action opened; they become the step's before fields.
    DocumentFields before;
    // Change flags set during the action, indexed by ChangeFlag.
    std::array<bool, 2> marks{};
    std::vector<LabelDelta> deltas;
    std::optional<VoiBox> watchedBox;  // copied before an engine operation rewrote it
    // Copy of the labels inside watchedBox, compared with the volume when flushed.
    std::vector<uint8_t> watched;
    std::vector<VoxelChange> voxels;   // single voxels the primitives changed
    // Volume index to position in voxels, so a voxel painted twice keeps its first before and its
    // last after value.
    std::unordered_map<size_t, size_t> voxelAt;
    bool rewritten = false;            // views rebuild at the end
    // Held until the action finishes and dropped when it leaves no step.
    std::vector<std::string> journal;
    // The journal's VOI state at BeginAction, put back when the action is dropped.
    VoiBox journalVoiBefore;
    bool journalVoiKnownBefore = false;
};

namespace {

bool Contains(const VoiBox& outer, const VoiBox& inner) {
    return outer.xmin <= inner.xmin && outer.ymin <= inner.ymin && outer.zmin <= inner.zmin &&
           outer.xmax >= inner.xmax && outer.ymax >= inner.ymax && outer.zmax >= inner.zmax;
}

VoiBox Union(const VoiBox& a, const VoiBox& b) {
    return {std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::min(a.zmin, b.zmin),
            std::max(a.xmax, b.xmax), std::max(a.ymax, b.ymax), std::max(a.zmax, b.zmax)};
}

// The box around every voxel the deltas changed; nothing when none did.
std::optional<VoiBox> ChangedBox(const std::vector<LabelDelta>& deltas) {
    std::optional<VoiBox> box;
    for (const LabelDelta& d : deltas)
        if (!d.empty()) box = box ? Union(*box, d.changed) : d.changed;
    return box;
}

std::string VoiLine(const VoiBox& v) {
    // For example, "voi 0 0 0 63 63 63".
    return Format("voi %d %d %d %d %d %d", v.xmin, v.ymin, v.zmin, v.xmax, v.ymax, v.zmax);
}

}  // namespace

CSulcanDoc::CSulcanDoc() : settings_(std::make_unique<ProjectSettings>()) {}
CSulcanDoc::~CSulcanDoc() = default;

bool CSulcanDoc::AnatomyIsEmpty() const {
    return std::all_of(anatomy_.begin(), anatomy_.end(), [](uint8_t v) { return v == 0; });
}

void CSulcanDoc::InstallAnatomy(std::vector<uint8_t> data, const VolumeDims& dims,
                                std::optional<ScanGeometry> geometry) {
    anatomy_ = std::move(data);
    dims_ = dims;
    scanGeometry_ = std::move(geometry);
    // The project settings learn the new size at the same time.
    settings_->SetVolumeSize(dims.x, dims.y, dims.z);
}

void CSulcanDoc::InstallClassification(std::vector<uint8_t> labels) {
    classification_ = std::move(labels);
    ClearHistory();
}

void CSulcanDoc::StartNewProject(std::vector<uint8_t> anatomy, VolumeDims dims) {
    // With the default dimensions that is 64^3 = 262144 zero bytes.
    if (anatomy.empty()) anatomy.assign(dims.voxels(), 0);
    InstallAnatomy(std::move(anatomy), dims);
    classification_.assign(dims.voxels(), 0);
    ClearHistory();
    voi_ = VoiBox::Whole(dims);
    // Centre by integer halving (64 gives 32); notify is false, so no view is told.
    SetCursor(dims.x / 2, dims.y / 2, dims.z / 2, Sagittal, false);
}

void CSulcanDoc::NoteTissueChange(uint8_t oldTissue, uint8_t newTissue) {
    auto involved = [&](uint8_t t) { return oldTissue == t || newTissue == t; };
    // A change touching gray sets only the gray flag.
    if (involved(Gray)) SetFlag(ChangeFlag::Gray, true);
    if (involved(White)) {
        SetFlag(ChangeFlag::Classification, true);
        // A change touching white also drops the stored topology result.
        settings_->ClearTopologyResult();
    }
    if (involved(Csf)) SetFlag(ChangeFlag::Classification, true);
}

int CSulcanDoc::PaintVoxel(int32_t x, int32_t y, int32_t z, uint8_t label, int editMode) {
    // The index is not bounds-checked; callers keep coordinates inside dims_.
    uint8_t& voxel = classification_[dims_.index(x, y, z)];
    // Repainting the same label changes nothing: no flags, no record.
    if (voxel == label) return 0;
    // An Unknown voxel can be painted in any mode.
    if (voxel != Unknown) {
        const uint8_t tissue = TissueOf(voxel);
        if ((editMode == kEditWhite && tissue != White) || (editMode == kEditCsf && tissue != Csf) ||
            (editMode == kEditGray && tissue != Gray))
            return 0;
    }
    // Flags use the old tissue, so this runs before the store.
    NoteTissueChange(TissueOf(voxel), TissueOf(label));
    if (Recording()) {
        const size_t index = dims_.index(x, y, z);
        // Only the first paint of a voxel adds an entry: 0 to 5 and then 5 to 7 give a single
        // change from 0 to 7.
        const auto [at, added] = action_->voxelAt.emplace(index, action_->voxels.size());
        if (added)
            action_->voxels.push_back({index, voxel, label});
        else
            action_->voxels[at->second].after = label;
    } else if (!inAction()) {
        // Inside an action with the history off, nothing is recorded and the history is left
        // alone.
        history_.Clear();  // a change the history cannot take back
    }
    voxel = label;
    return 1;
}

uint8_t CSulcanDoc::GetVoxel(int32_t x, int32_t y, int32_t z) {
    if (!dims_.contains(x, y, z)) return 0;
    uint8_t& voxel = classification_[dims_.index(x, y, z)];
    // A getter that writes: an illegal byte becomes 0 in place, and no undo records it.
    if (!IsLegalLabel(voxel)) voxel = 0;
    return voxel;
}

namespace {

// Branch-free so that the compiler vectorises the pass; returns whether a voxel changed.
bool ReplaceRun(uint8_t* p, size_t n, uint8_t mask, uint8_t match, uint8_t newLabel) {
    uint8_t changed = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t v = p[i];
        const bool hit = (v & mask) == match;
        // A matching voxel that already holds newLabel does not count as a change.
        changed |= uint8_t(hit & (v != newLabel));
        p[i] = hit ? newLabel : v;
    }
    return changed != 0;
}

}  // namespace

void CSulcanDoc::ReplaceLabels(uint8_t mask, uint8_t match, uint8_t newLabel) {
    bool changed = false;
    if (RecordsWholeVolume()) {
        // Pending watched or per-voxel changes become deltas first, so the deltas stay in the
        // order the changes were made.
        FlushWatched();
        // a piece at a time, each copied before and compared after while it is in the cache
        constexpr size_t kPiece = size_t(1) << 15;
        LabelDeltaWriter writer(dims_, VoiBox::Whole(dims_));
        uint8_t before[kPiece];
        for (size_t at = 0; at < classification_.size(); at += kPiece) {
            // The last piece may be shorter: 100000 voxels give three full pieces and one of 1696.
            const size_t n = std::min(kPiece, classification_.size() - at);
            std::memcpy(before, classification_.data() + at, n);
            if (ReplaceRun(classification_.data() + at, n, mask, match, newLabel)) {
                changed = true;
                writer.Add(before, classification_.data() + at, n);
            } else {
                // Unchanged pieces are skipped so the writer's position stays in step with the
                // volume.
                writer.Skip(n);
            }
        }
        // Pushed even when empty; FinishAction removes empty deltas.
        action_->deltas.push_back(writer.Finish());
    } else {
        if (!inAction()) history_.Clear();
        changed = ReplaceRun(classification_.data(), classification_.size(), mask, match, newLabel);
    }
    // A rewritten action tells the views at its end.
    if (inAction()) action_->rewritten = true;
    // The tissue of match, the masked value, stands for the old labels.
    if (changed && TissueOf(match) != TissueOf(newLabel))
        NoteTissueChange(TissueOf(match), TissueOf(newLabel));
}

void CSulcanDoc::Relabel(const Relabelling& command) {
    // The action closes when this scope ends; inside another action it joins that one.
    ActionScope action(*this, command.action);
    Journal(std::string("relabel ") + command.journal);
    ReplaceLabels(command.mask, command.match, command.replacement);
    if (command.releasesGrayGraph) {
        ReleaseGrayGraph();
        anySelectedGray_ = false;
    }
}

void CSulcanDoc::RewriteClassification(std::vector<uint8_t> labels) {
    // Labels of another size are ignored.
    if (labels.size() != classification_.size()) return;
    if (RecordsWholeVolume()) {
        FlushWatched();
        // The diff is taken before the new labels replace the old ones.
        action_->deltas.push_back(DiffVolumes(classification_.data(), labels.data(), dims_));
    } else if (!inAction()) {
        history_.Clear();
    }
    if (inAction()) action_->rewritten = true;
    classification_ = std::move(labels);
}

int CSulcanDoc::HasSelectedGray() {
    // Scans the whole volume and refreshes the cached flag.
    anySelectedGray_ = std::find(classification_.begin(), classification_.end(), SelectedGray) !=
                       classification_.end();
    return anySelectedGray_ ? 1 : 0;
}

void CSulcanDoc::ClearClassification() {
    std::fill(classification_.begin(), classification_.end(), 0);
    // Clearing the labels is not recorded, so the history and the journal start again.
    ClearHistory();
    SetCursor(dims_.x / 2, dims_.y / 2, dims_.z / 2, Sagittal, false);
}

void CSulcanDoc::ShowVoiStatus() {
    if (!host_) return;
    char text[96];
    std::snprintf(text, sizeof text, msg::kVoiStatusFormat, voi_.xmin, voi_.ymin, voi_.zmin,
                  voi_.xmax, voi_.ymax, voi_.zmax);
    host_->ShowVoiStatus(text);
}

void CSulcanDoc::SetVoi(const VoiBox& box) {
    voi_ = box;
    ShowVoiStatus();
    // A new VOI drops the topology result and marks the classification changed.
    settings_->ClearTopologyResult();
    SetFlag(ChangeFlag::Classification, true);
}

void CSulcanDoc::RefreshStatus() {
    ShowVoiStatus();
    // Emptied so that SetCursor sends the cursor text again even when it is unchanged.
    cursorText_.clear();
    if (cursor_.valid) SetCursor(cursor_.x, cursor_.y, cursor_.z, -1, false);
}

bool CSulcanDoc::GetCursor(int32_t& x, int32_t& y, int32_t& z, int32_t& orientation) const {
    if (!cursor_.valid) return false;
    x = cursor_.x, y = cursor_.y, z = cursor_.z, orientation = cursor_.orientation;
    return true;
}

void CSulcanDoc::SetCursor(int32_t x, int32_t y, int32_t z, int32_t orientation, bool notify) {
    cursor_.valid = true;
    cursor_.x = x, cursor_.y = y, cursor_.z = z;
    // -1 keeps the current orientation.
    if (orientation != -1) cursor_.orientation = orientation;
    if (host_) {
        char text[64];
        // Each coordinate is shown modulo 1000: 1234 shows as 234.
        std::snprintf(text, sizeof text, msg::kCursorStatusFormat, x % 1000, y % 1000, z % 1000);
        // The host is told only when the text differs from the last one sent.
        if (cursorText_ != text) {
            cursorText_ = text;
            host_->ShowCursorStatus(cursorText_);
        }
    }
    if (notify) UpdateAllViews(kChangeCursor);
}

void CSulcanDoc::GoToPoint(int32_t x, int32_t y, int32_t z) {
    SetCursor(x, y, z, -1, false);
    // Views get OnGoToPoint instead of a cursor change code.
    for (DocumentObserver* v : std::vector<DocumentObserver*>(observers_)) v->OnGoToPoint(x, y, z);
}

bool CSulcanDoc::GrayChanged() {
    // While no graph exists the flag is reset, so it reads false.
    if (!grayGraph_) grayChanged_ = false;
    return grayChanged_;
}

bool& CSulcanDoc::FlagField(ChangeFlag flag) {
    // Every flag other than Gray selects the classification flag.
    return flag == ChangeFlag::Gray ? grayChanged_ : classificationChanged_;
}

void CSulcanDoc::SetFlag(ChangeFlag flag, bool changed) {
    FlagField(flag) = changed;
    const size_t f = size_t(flag);
    if (!changed) {
        // Clearing means saved: the history marks its position and flags set outside steps are
        // forgotten.
        history_.MarkSaved(flag);
        changedOutsideSteps_[f] = false;
    } else if (action_) {
        // Inside an action the flag goes with its step, or to changedOutsideSteps_ if no step is
        // recorded.
        action_->marks[f] = true;
    } else {
        changedOutsideSteps_[f] = true;
    }
}

void CSulcanDoc::SetGrayGraph(std::shared_ptr<GrayGraph> graph, size_t bytes) {
    grayGraph_ = std::move(graph);
    // A null graph counts 0 bytes.
    grayGraphBytes_ = grayGraph_ ? bytes : 0;
}

void CSulcanDoc::ReleaseGrayGraph() {
    grayGraph_.reset();
    grayGraphBytes_ = 0;
    anySelectedGray_ = false;
}

// ---------------------------------------------------------------- actions and undo

bool CSulcanDoc::Recording() const { return action_ && history_.enabled(); }

bool CSulcanDoc::RecordsWholeVolume() const {
    const bool watchedWhole =
        action_ && action_->watchedBox && Contains(*action_->watchedBox, VoiBox::Whole(dims_));
    return Recording() && !watchedWhole;
}

DocumentFields CSulcanDoc::Fields() const {
    return {voi_, settings_->topology(), grayGraph_, grayGraphBytes_, anySelectedGray_};
}

void CSulcanDoc::BeginAction(const std::string& name) {
    // Nested opens only deepen the count; the inner action's name is ignored.
    if (actionDepth_++ > 0) return;
    action_ = std::make_unique<Action>();
    action_->name = name;
    action_->before = Fields();
    action_->journalVoiBefore = journalVoi_;
    action_->journalVoiKnownBefore = journalVoiKnown_;
}

void CSulcanDoc::WillRewrite(const VoiBox& box) {
    if (!action_) {
        // No action is open to record into, so the history can no longer be trusted and is
        // cleared.
        history_.Clear();
        return;
    }
    // Set even with the history off, so FinishAction then notifies the whole volume.
    action_->rewritten = true;
    if (!history_.enabled()) return;
    // Only one watched box exists at a time; the previous one is diffed first.
    FlushWatched();
    VoiBox clipped = box;
    ClampVoi(clipped, dims_.x, dims_.y, dims_.z);
    action_->watchedBox = clipped;
    action_->watched = CopyBox(classification_, dims_, clipped);
}

void CSulcanDoc::FlushWatched() {
    Action& a = *action_;
    if (a.watchedBox) {
        a.deltas.push_back(DiffBox(classification_, dims_, *a.watchedBox, a.watched));
        a.watchedBox.reset();
        // The swap frees the copy's memory, which clear would keep.
        std::vector<uint8_t>().swap(a.watched);
    }
    if (!a.voxels.empty()) {
        a.deltas.push_back(DeltaOfVoxels(std::move(a.voxels), dims_));
        // Cleared after the move so the record is surely empty.
        a.voxels.clear();
        a.voxelAt.clear();
    }
}

void CSulcanDoc::Journal(std::string line, const VoiBox* voi) {
    // Outside an action, lines go straight into the document journal.
    std::vector<std::string>& lines = action_ ? action_->journal : journal_;
    // The journal VOI is updated even inside an action and put back if the action is dropped.
    if (voi && (!journalVoiKnown_ || *voi != journalVoi_)) {
        lines.push_back(VoiLine(*voi));
        journalVoi_ = *voi;
        journalVoiKnown_ = true;
    }
    lines.push_back(std::move(line));
}

void CSulcanDoc::EndAction() {
    // An EndAction without a matching BeginAction is ignored.
    if (actionDepth_ == 0 || --actionDepth_ > 0) return;
    FinishAction();
}

void CSulcanDoc::FinishAction() {
    const bool recording = history_.enabled();
    if (recording) FlushWatched();
    std::unique_ptr<Action> a = std::move(action_);
    std::optional<VoiBox> changed;
    if (recording) {
        std::erase_if(a->deltas, [](const LabelDelta& d) { return d.empty(); });
        changed = ChangedBox(a->deltas);
    } else if (a->rewritten) {
        // With no copies to compare, the whole volume is assumed changed.
        changed = VoiBox::Whole(dims_);  // not known without the copies: everything
    }
    const DocumentFields after = Fields();
    // A gray graph that came or went is a step on its own, even with no voxel changed.
    const bool grayGraphChanged = after.grayGraph != a->before.grayGraph;
    // An action that changed nothing leaves no step and no journal lines; without undo every
    // action is journalled.
    if (recording && !changed && !grayGraphChanged) {
        // The action's flags still count toward the change flags, and its journal lines are
        // dropped with their VOI state.
        for (size_t f = 0; f < 2; ++f) changedOutsideSteps_[f] |= a->marks[f];
        journalVoi_ = a->journalVoiBefore;
        journalVoiKnown_ = a->journalVoiKnownBefore;
        return;
    }
    // the step's first operation starts a line, its further ones are indented under it
    bool first = true;
    // For example, "voi ...", "relabel a", "relabel b" stay as they are for the first two, and
    // "relabel b" is indented; a "voi" line is never indented.
    for (const std::string& line : a->journal) {
        const bool voi = line.starts_with("voi ");
        journal_.push_back(voi || first ? line : "  " + line);
        first = first && voi;
    }
    if (recording) {
        EditStep step{a->name, std::move(a->deltas), a->before, after, a->marks};
        // What the history keeps of a step too large is decided there; the user is told.
        if (history_.Add(std::move(step)) == EditHistory::Added::TooLarge)
            Status(msg::kUndoStepTooLarge);
    } else {
        // With no history, the flags count as set outside steps.
        for (size_t f = 0; f < 2; ++f) changedOutsideSteps_[f] |= a->marks[f];
    }
    // the brush told the views dab by dab; gray layers that came or went recolour everything
    if (grayGraphChanged)
        NotifyLabels({VoiBox::Whole(dims_), {}});
    else if (changed && a->rewritten)
        NotifyLabels({*changed, {}});
}

void CSulcanDoc::NotifyLabels(const LabelChange& change) {
    for (DocumentObserver* v : std::vector<DocumentObserver*>(observers_))
        v->OnLabelsChanged(change);
}

// No undo or redo while an action is open.
bool CSulcanDoc::CanUndo() const { return !action_ && history_.NextUndo(); }
bool CSulcanDoc::CanRedo() const { return !action_ && history_.NextRedo(); }

std::string CSulcanDoc::UndoName() const {
    const EditStep* s = history_.NextUndo();
    return s ? s->name : std::string();
}

std::string CSulcanDoc::RedoName() const {
    const EditStep* s = history_.NextRedo();
    return s ? s->name : std::string();
}

// Takes back the fields a step changed from `from` to `to`; returns whether the VOI moved.
bool CSulcanDoc::RestoreFields(const DocumentFields& from, const DocumentFields& to) {
    if (!(from.topology == to.topology)) settings_->SetTopology(to.topology);
    if (from.grayGraph != to.grayGraph) {
        // The step's shared pointer keeps the graph alive, so it can come back.
        grayGraph_ = to.grayGraph;
        grayGraphBytes_ = to.grayGraphBytes;
    }
    if (from.anySelectedGray != to.anySelectedGray) anySelectedGray_ = to.anySelectedGray;
    if (from.voi == to.voi) return false;
    voi_ = to.voi;
    return true;
}

void CSulcanDoc::Apply(const EditStep& step, bool undo) {
    // Reverse order because later deltas may cover voxels that earlier ones also changed.
    if (undo)
        for (auto d = step.deltas.rbegin(); d != step.deltas.rend(); ++d)
            ApplyDelta(*d, classification_, dims_);
    else
        for (const LabelDelta& d : step.deltas) ApplyDelta(d, classification_, dims_);
    const DocumentFields& from = undo ? step.after : step.before;
    const DocumentFields& to = undo ? step.before : step.after;
    const bool voiMoved = RestoreFields(from, to);
    undo ? history_.MovedBack() : history_.MovedForward();
    for (ChangeFlag f : {ChangeFlag::Classification, ChangeFlag::Gray})
        FlagField(f) = changedOutsideSteps_[size_t(f)] || history_.ChangedSinceSave(f);
    journal_.push_back(undo ? "undo" : "redo");

    std::string text = (undo ? msg::kUndone : msg::kRedone) + step.name;
    const bool graphChanged = from.grayGraph != to.grayGraph;
    if (graphChanged) text += to.grayGraph ? msg::kGrayLayersBack : msg::kGrayLayersGone;
    Status(text);
    if (voiMoved) {
        ShowVoiStatus();
        UpdateAllViews(kChangeVoi);
    }
    const std::optional<VoiBox> box = ChangedBox(step.deltas);
    // The changed box, or the whole volume when the gray graph changed.
    if (box || graphChanged) NotifyLabels({graphChanged || !box ? VoiBox::Whole(dims_) : *box, {}});
}

bool CSulcanDoc::Undo() {
    if (!CanUndo()) return false;
    Apply(*history_.NextUndo(), true);
    return true;
}

bool CSulcanDoc::Redo() {
    if (!CanRedo()) return false;
    Apply(*history_.NextRedo(), false);
    return true;
}

void CSulcanDoc::SetUndoMemory(size_t bytes) { history_.SetLimit(bytes); }

void CSulcanDoc::ClearHistory() {
    history_.Clear();
    journal_.clear();
    // The next journalled operation with a VOI writes its "voi" line again.
    journalVoiKnown_ = false;
}

std::string CSulcanDoc::JournalText() {
    std::string text = std::string(msg::kJournalHead) + "\n";
    for (const std::string& line : journal_) text += line + "\n";
    // Adds the current VOI to the text only; journal_ is not changed.
    if (!journalVoiKnown_ || journalVoi_ != voi_) text += VoiLine(voi_) + "\n";
    return text;
}

void CSulcanDoc::Status(const std::string& text) {
    if (host_) host_->ShowStatusMessage(text);
}

void CSulcanDoc::AddObserver(DocumentObserver* view) {
    // A view added twice is kept once.
    if (std::find(observers_.begin(), observers_.end(), view) == observers_.end())
        observers_.push_back(view);
}

void CSulcanDoc::RemoveObserver(DocumentObserver* view) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), view), observers_.end());
}

void CSulcanDoc::UpdateAllViews(int changeCode) {
    for (DocumentObserver* v : std::vector<DocumentObserver*>(observers_))
        v->OnDocumentChanged(changeCode);
}

void CSulcanDoc::NotifyDimensionsChanged() {
    for (DocumentObserver* v : std::vector<DocumentObserver*>(observers_))
        v->OnDimensionsChanged();
}

}  // namespace sulcan
