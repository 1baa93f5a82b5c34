/*
 * Holds a project's settings behind setters that check every value and keep a modified flag.
 * Numeric setters go through SetInRange, which takes a value only inside its closed range and
 * tells Touch whether it changed. Block setters rely on the block's own Valid(). File names are
 * stored relative to the project folder when they lie in it and are made absolute again on
 * request. SetProjectPath must therefore come before names are stored if they are to be made
 * relative. Overlay lists keep names and enabled flags in parallel vectors, and the handle list
 * keeps its current index inside its bounds.
 */
#include "project/ProjectSettings.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "project/in_range.h"

namespace sulcan {

namespace {
// The capacity counts the terminating zero, so a stored name keeps at most 255 bytes.
constexpr size_t kProjectNameCapacity = 256;  // zero-terminated in the file

}  // namespace

ProjectSettings::ProjectSettings() = default;

// A value outside [lo, hi] is ignored without a report. The return is the value now held, so a
// caller compares it with what it passed: SetSpareCount(1200) returns the previous count.
template <typename T>
T ProjectSettings::SetInRange(T& member, T v, T lo, T hi) {
    if (InClosedRange(v, lo, hi)) {
        Touch(member != v);
        member = v;
    }
    return member;
}

// ---------------------------------------------------------------- paths

std::string ProjectSettings::ProjectFolder() const {
    // With no project path there is no folder, and MakeRelative then returns every path unchanged.
    if (projectPath_.empty()) return {};
    return FolderOf(MakeAbsolutePath(projectPath_, {}));
}

std::string ProjectSettings::MakeRelative(const std::string& path) const {
    const std::string folder = ProjectFolder();
    if (path.empty() || folder.empty()) return path;
    const std::string absolute = MakeAbsolutePath(path, folder);
    // Only a path whose absolute form begins with the folder's text is shortened, to what follows
    // that text. Any other path is kept as given, not made absolute.
    if (absolute.compare(0, folder.size(), folder) == 0) return absolute.substr(folder.size());
    return path;
}

std::string ProjectSettings::MakeAbsolute(const std::string& path) const {
    if (path.empty()) return path;
    return MakeAbsolutePath(path, ProjectFolder());
}

void ProjectSettings::SetProjectPath(const std::string& path) {
    // Names stored relative stay relative and so refer to the new folder: a project folder
    // copied or moved as a whole keeps working.
    projectPath_ = MakeAbsolutePath(path, {});
    // The project name follows the file's stem, cut to fit the zero-terminated field without
    // splitting a UTF-8 sequence.
    projectName_ = TruncateUtf8(StemOf(projectPath_), kProjectNameCapacity - 1);
    // This marks the project modified every time, even for the same path.
    modified_ = true;
}

std::string ProjectSettings::FileName(ProjectFile which, bool absolute) const {
    const std::string& stored = files_[int(which)];
    return absolute ? MakeAbsolute(stored) : stored;
}

void ProjectSettings::SetFileName(ProjectFile which, const std::string& name) {
    std::string& stored = files_[int(which)];
    // Either stored form counts as unchanged, so passing back the absolute name from
    // FileName(which, true) does not mark the project modified.
    Touch(name != stored && name != MakeAbsolute(stored));
    stored = MakeRelative(name);
}

// ---------------------------------------------------------------- numbers

int32_t ProjectSettings::SetOutputFormat(int32_t v) { return SetInRange(outputFormat_, v, 0, 2); }
int32_t ProjectSettings::SetSpareFlag(int32_t v) { return SetInRange(spareFlag_, v, 0, 1); }
int32_t ProjectSettings::SetSpareCount(int32_t v) { return SetInRange(spareCount_, v, 0, 999); }
int32_t ProjectSettings::SetMigrationMode(int32_t v) {
    return SetInRange(migrationMode_, v, 0, 3);
}
int32_t ProjectSettings::SetGrowVoxels(int32_t v) { return SetInRange(growVoxels_, v, 0, 50); }
int32_t ProjectSettings::SetGrayLayers(int32_t v) { return SetInRange(grayLayers_, v, 0, 50); }
int32_t ProjectSettings::SetIsosurfacer(int32_t v) { return SetInRange(isosurfacer_, v, 0, 1); }
float ProjectSettings::SetModulationDepth(float v) {
    return SetInRange(modulationDepth_, v, 0.0f, 1.0f);
}

bool ProjectSettings::SetMovieFrameSize(int w, int h) {
    // Both sides are checked before either is stored, so a refused pair leaves the old size. The
    // ranges keep the int16 casts exact.
    if (!InClosedRange(w, 160, 1600) || !InClosedRange(h, 120, 1200)) return false;
    Touch(movieFrameWidth_ != w || movieFrameHeight_ != h);
    movieFrameWidth_ = int16_t(w);
    movieFrameHeight_ = int16_t(h);
    return true;
}

bool ProjectSettings::SetVolumeSize(int x, int y, int z) {
    // Each axis must lie in 1..1023; one axis out of range refuses all three.
    if (!InClosedRange(x, 1, 1023) || !InClosedRange(y, 1, 1023) || !InClosedRange(z, 1, 1023)) return false;
    Touch(size_[0] != x || size_[1] != y || size_[2] != z);
    size_[0] = x, size_[1] = y, size_[2] = z;
    return true;
}

bool ProjectSettings::SetVoxelSize(float x, float y, float z) {
    if (!InClosedRange(x, 0.1f, 10.0f) || !InClosedRange(y, 0.1f, 10.0f) || !InClosedRange(z, 0.1f, 10.0f))
        return false;
    Touch(voxelSize_[0] != x || voxelSize_[1] != y || voxelSize_[2] != z);
    voxelSize_[0] = x, voxelSize_[1] = y, voxelSize_[2] = z;
    return true;
}

// Flags take any value; only a change marks the project modified.
void ProjectSettings::SetFlag(Flag f, int32_t v) {
    Touch(flags_[int(f)] != v);
    flags_[int(f)] = v;
}

float ProjectSettings::SetCsfMean(float v) {
    // With 255.999f as the upper end, every mean stays below 256.
    return SetInRange(classification_.csfMean, v, 0.0f, 255.999f);
}
float ProjectSettings::SetGrayMean(float v) {
    return SetInRange(classification_.grayMean, v, 0.0f, 255.999f);
}
float ProjectSettings::SetWhiteMean(float v) {
    return SetInRange(classification_.whiteMean, v, 0.0f, 255.999f);
}
float ProjectSettings::SetNoiseStdev(float v) {
    return SetInRange(classification_.noiseStdev, v, 1.0f, 25.0f);
}
float ProjectSettings::SetConfidence(float v) {
    return SetInRange(classification_.confidence, v, 0.0f, 1.0f);
}
int32_t ProjectSettings::SetSmoothness(int32_t v) {
    return SetInRange(classification_.smoothness, v, 0, 10);
}

// ---------------------------------------------------------------- blocks

namespace {
template <typename Block>
bool SetBlock(Block& member, const Block& p, bool& modified) {
    // A block that fails its own Valid() is refused whole; the modified flag is only set here,
    // never cleared.
    if (!p.Valid()) return false;
    modified = modified || !(member == p);
    member = p;
    return true;
}
}  // namespace

bool ProjectSettings::SetSmoothing1(const SmoothingParameters& p) {
    return SetBlock(smoothing1_, p, modified_);
}
bool ProjectSettings::SetSmoothing2(const SmoothingParameters& p) {
    return SetBlock(smoothing2_, p, modified_);
}
bool ProjectSettings::SetDecimation(const DecimationParameters& p) {
    return SetBlock(decimation_, p, modified_);
}

// ---------------------------------------------------------------- lists

int ProjectSettings::ListCount(OverlayList list) const {
    return int(lists_[int(list)].names.size());
}

bool ProjectSettings::AddListEntry(OverlayList list, const std::string& name) {
    FileList& l = lists_[int(list)];
    // A list holds at most kMaxListEntries names; a full list refuses the name and returns false.
    if (l.names.size() >= kMaxListEntries) return false;
    // Names and enabled flags are appended and erased together so their indices correspond; a new
    // entry starts enabled.
    l.names.push_back(MakeRelative(name));
    l.enabled.push_back(1);
    modified_ = true;
    return true;
}

std::string ProjectSettings::ListEntry(OverlayList list, int index, bool absolute) const {
    const FileList& l = lists_[int(list)];
    // An index out of range gives an empty name here, and 0 in ListEnabled, rather than failing.
    if (index < 0 || index >= int(l.names.size())) return {};
    return absolute ? MakeAbsolute(l.names[index]) : l.names[index];
}

int32_t ProjectSettings::ListEnabled(OverlayList list, int index) const {
    const FileList& l = lists_[int(list)];
    if (index < 0 || index >= int(l.enabled.size())) return 0;
    return l.enabled[index];
}

void ProjectSettings::SetListEnabled(OverlayList list, int index, int32_t enabled) {
    FileList& l = lists_[int(list)];
    if (index < 0 || index >= int(l.enabled.size())) return;
    Touch(l.enabled[index] != enabled);
    l.enabled[index] = enabled;
}

void ProjectSettings::RemoveListEntry(OverlayList list, int index) {
    FileList& l = lists_[int(list)];
    if (index < 0 || index >= int(l.names.size())) return;
    l.names.erase(l.names.begin() + index);
    l.enabled.erase(l.enabled.begin() + index);
    modified_ = true;
}

// ---------------------------------------------------------------- topology

void ProjectSettings::SetTopology(const TopologySummary& t) {
    // A summary with a negative count is dropped silently, and the current one is kept.
    if (t.cavityCount < 0 || t.volumeCount < 0 || t.handleCount < 0) return;
    // For example, a summary that turns valid from 1 to 0 with handlesLocated 5 is stored with
    // handlesLocated 0; one that keeps valid as it was keeps its count.
    TopologySummary next = t;
    if (next.valid != topology_.valid) next.handlesLocated = 0;  // located follows analysed
    Touch(!(next == topology_));
    topology_ = next;
}

void ProjectSettings::ClearTopologyResult() {
    // With no analysis held there is nothing to clear, so the modified flag stays as it was.
    if (!topology_.valid) return;
    topology_.valid = 0;
    topology_.handlesLocated = 0;
    modified_ = true;
}

void ProjectSettings::SetHandles(std::vector<uint32_t> handles) {
    // Resetting a nonzero current index to 0 is itself a change, so the project is marked modified
    // even for the same list.
    Touch(handles != handles_ || currentHandle_ != 0);
    handles_ = std::move(handles);
    currentHandle_ = 0;
}

int32_t ProjectSettings::SetCurrentHandle(int32_t index) {
    // With no handles the range is [0, -1], so no index is taken and the current one is returned.
    return SetInRange(currentHandle_, index, 0, int32_t(handles_.size()) - 1);
}

int32_t ProjectSettings::NextHandle() {
    if (handles_.empty()) return currentHandle_;
    // The index wraps at the end: with 3 handles, 2 goes to 0.
    return SetCurrentHandle((currentHandle_ + 1) % int32_t(handles_.size()));
}

int32_t ProjectSettings::PreviousHandle() {
    if (handles_.empty()) return currentHandle_;
    const int32_t n = int32_t(handles_.size());
    // Adding n before the modulo keeps the operand non-negative: with 3 handles, 0 goes to (0 + 2)
    // % 3 = 2.
    return SetCurrentHandle((currentHandle_ + n - 1) % n);
}

// ---------------------------------------------------------------- viewer and views

void ProjectSettings::SetViewerState(const ViewerState& s) {
    Touch(!(s == viewerState_));
    viewerState_ = s;
}

bool ProjectSettings::TakeFirstViewRecord(SliceViewRecord& out) {
    // Records are handed out front first, and taking one does not mark the project modified.
    if (viewRecords_.empty()) return false;
    out = viewRecords_.front();
    viewRecords_.erase(viewRecords_.begin());
    return true;
}

// ---------------------------------------------------------------- reset

void ProjectSettings::ResetSmoothing1() { SetSmoothing1(SmoothingParameters{}); }
// The resets go through the setters, so the default blocks are checked by Valid() like any other
// and mark the project modified only on a change.
void ProjectSettings::ResetSmoothing2() { SetSmoothing2(SmoothingParameters{}); }
void ProjectSettings::ResetDecimation() { SetDecimation(DecimationParameters{}); }

void ProjectSettings::SetClassification(const ClassificationParameters& p) {
    // Each field is checked on its own: a field out of range keeps its old value while the others
    // are taken.
    SetCsfMean(p.csfMean);
    SetGrayMean(p.grayMean);
    SetWhiteMean(p.whiteMean);
    SetNoiseStdev(p.noiseStdev);
    SetConfidence(p.confidence);
    SetSmoothness(p.smoothness);
}

void ProjectSettings::ResetClassification() { SetClassification(ClassificationParameters{}); }

// Every member is replaced by a fresh default object, the project path and modified flag included.
void ProjectSettings::ResetAll() { *this = ProjectSettings(); }

std::string SidecarPath(const std::string& projectPath, const char* ending) {
    // The ending is appended to the full project path as given; an empty path gives an empty
    // result rather than a bare ending.
    return projectPath.empty() ? std::string() : projectPath + ending;
}

}  // namespace sulcan
