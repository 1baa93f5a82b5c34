/*
 * Runs the life of the one open project, held in doc_: creating, loading, saving, closing and
 * exiting, each driven by questions through ui_. Creating and loading share a shape: close what is
 * open, make the document, ask the host for its window, run a step function inside a try that
 * turns bad_alloc into a message, and on any failure call DropProject so the window, the document
 * and the project folder go together. Each step records chosen folders in locations_ and adds the
 * project path to recent_. The callbacks startGreyscale, loadOverlays and storeViewerSettings are
 * called only when they are set.
 */
#include "app/ProjectSession.h"

#include <algorithm>
#include <new>
#include <utility>

#include "app/project_messages.h"
#include "app/scan_file_commands.h"
#include "app/scan_messages.h"
#include "platform/paths.h"
#include "project/project_file.h"
#include "segment/grown_gray.h"
#include "volume/anatomy_commands.h"
#include "volume/class_commands.h"
#include "volume/messages.h"
#include "volume/new_project.h"
#include "volume/recovery.h"

namespace sulcan {

namespace {

// Size of the volume made when the user accepts a new project without an anatomy.
constexpr VolumeDims kEmptyProjectSize{64, 64, 64};

// Only the Save mode asks before overwriting; Open requests leave askBeforeOverwrite false.
FileRequest ProjectFileRequest(FileRequest::Mode mode, const char* title, std::string initial) {
    FileRequest r;
    r.mode = mode;
    r.title = title;
    r.filter = kProjectFileFilter;
    r.defaultExtension = msg::kProjectExtension;
    r.initialPath = std::move(initial);
    r.askBeforeOverwrite = mode == FileRequest::Mode::Save;
    return r;
}

// Each search starts after the inserted text, so a replacement that contains from is not replaced
// again; for example, "the volume anatomy file" with "volume anatomy" to "classification" gives
// "the classification file".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The "Error reading file" choice: 0 use empty volume, 1 choose another, 2 cancel.
enum ReadChoice { kUseEmpty = 0, kChooseAnother = 1, kCancelLoad = 2 };
// Returns the index of the chosen button, which callers compare with ReadChoice.
int AskErrorReadingFile(Ui& ui, const std::string& text) {
    return ui.Ask({msg::kErrorReadingFileCaption, {text},
                   {msg::kUseEmptyVolume, msg::kChooseAnother, msg::kCancel}, 0, 2});
}

// True when the file can be opened for reading; it is closed at once, so this tests readability
// and nothing more.
bool FileOpens(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

}  // namespace

ProjectSession::ProjectSession(Ui& ui, Profile& profile, FileLocations& locations,
                               RecentProjects& recent, ProjectHost& host)
    : ui_(ui), profile_(profile), locations_(locations), recent_(recent), host_(host) {}

ProjectSession::~ProjectSession() = default;

// Dereferences doc_, so it may be called only while a project is open; the context shares
// saveFlags_, which lets SaveProject read whether a save was cancelled.
CommandContext ProjectSession::Context() { return {*doc_, ui_, locations_, saveFlags_}; }

// The window is destroyed before the document it shows is freed, and the project folder is cleared
// last.
void ProjectSession::DropProject() {
    host_.DestroyProjectWindow();
    doc_.reset();
    locations_.SetProjectFolder("");
}

// ---------------------------------------------------------------- close

int ProjectSession::CloseProject(bool ask) {
    // Returns 1 when there is nothing to close or the project closed; 0 means the user stopped at
    // some question or a save failed, and the project stays open.
    if (!doc_) return 1;
    if (ask && ui_.Message(msg::kCloseProjectQuestion, "", Buttons::YesNo, Icon::Question) !=
                   Answer::Yes)
        return 0;
    CommandContext c = Context();
    if (!OfferToSaveClassification(c, msg::kSaveClassOnClose, msg::kCloseAnyway)) return 0;
    if (doc_->GrayChanged() &&
        ui_.Message(msg::kGrayNotSaved, "", Buttons::OkCancel, Icon::Question) != Answer::Ok)
        return 0;
    // save stays true when the settings are unmodified, so the project file is still written on
    // every close that reaches this point.
    bool save = true;
    if (doc_->settings().modified()) {
        Answer a = ui_.Message(msg::kSaveProjectSettings, "", Buttons::YesNoCancel, Icon::Question);
        if (a == Answer::Cancel) return 0;
        save = a == Answer::Yes;
    }
    // A failed write keeps the project open rather than losing its settings.
    if (save && !SaveProjectFile(doc_->settings(), "", host_.CollectWindows())) {
        ui_.Message(msg::kUnableToSaveProject);
        return 0;
    }
    // The grown grey matter is kept only beside a project file that was just written.
    if (save) KeepGrownGray(*doc_, doc_->settings().projectPath(), ui_);
    host_.ClearStatusPanes();
    host_.CloseViewer();
    // The recovery file is dropped only after the user has already dealt with any unsaved
    // classification above.
    DiscardRecovery(doc_->settings());
    DropProject();
    return 1;
}

// ---------------------------------------------------------------- new

void ProjectSession::NewProject(const std::string& anatomy) {
    // Stored before any question, so the first anatomy choice uses it even if an open project has
    // to be closed first.
    givenAnatomy_ = anatomy;
    if (doc_) {
        if (ui_.Message(msg::kOkToCloseOpenProject, "", Buttons::OkCancel) != Answer::Ok) return;
        // Closes without a second question, since the user has just agreed above.
        if (!CloseProject(false)) return;
    }
    doc_ = std::make_unique<CSulcanDoc>();
    if (!host_.CreateProjectWindow(*doc_)) {
        doc_.reset();
        ui_.Message(msg::kUnableToCreateProject);
        return;
    }
    bool created = false;
    // An allocation failure anywhere in the step shows a message and leaves created false, so the
    // document is dropped below.
    try {
        created = NewProjectStep();
    } catch (const std::bad_alloc&) {
        ui_.Message(msg::kUnableToCreateNewProject, msg::kNewProjectCaption);
    }
    if (!created) {
        DropProject();
        return;
    }
    if (startGreyscale) startGreyscale(*doc_);
    host_.ShowProject(*doc_, 1);
}

void ProjectSession::ResetDocumentFlags() {
    doc_->SetProjectValid(false);
    doc_->SetClassificationChanged(false);
    doc_->SetGrayChanged(false);
}

bool ProjectSession::NewProjectStep() {
    ResetDocumentFlags();
    // Each pass asks for a project name, records it and adds it to the recent list; the loop
    // repeats while the anatomy step sends the user back, for example after a failed scan import
    // or anatomy load.
    do {
        auto choice = ui_.ChooseFile(ProjectFileRequest(
            FileRequest::Mode::Save, msg::kSelectNewProjectName,
            WithTrailingSlash(locations_.GetLocation(kLocationProject, true))));
        // Cancelling the name dialog abandons the new project.
        if (!choice) return false;
        locations_.RecordLastLocation(kLocationProject, choice->path);
        doc_->settings().SetProjectPath(choice->path);
        locations_.SetProjectFolder(doc_->settings().ProjectFolder());
        recent_.Add(doc_->settings().projectPath());
    } while (!ChooseNewProjectAnatomy());
    if (doc_->anatomy().empty()) return false;  // "No" to an empty anatomy
    SetUpNewProject(*doc_, locations_);
    if (loadOverlays) loadOverlays(*doc_);
    return true;
}

// False sends the user back to choosing the project name; an anatomy still empty afterwards
// means the user gave up.
bool ProjectSession::ChooseNewProjectAnatomy() {
    // An anatomy given with the command stands for the first choice only.
    if (const std::string given = std::exchange(givenAnatomy_, {}); !given.empty())
        return TakeNewProjectAnatomy(given);
    FileRequest r;
    r.title = msg::kSelectNewProjectAnatomy;
    r.filter = msg::scan::kAnatomyOrScanFilter;
    r.fileMustExist = true;
    r.initialPath = WithTrailingSlash(locations_.GetLocation(kLocationAnatomy, true));
    auto choice = ui_.ChooseFile(r);
    // With no file chosen, the user may start from an empty 64 by 64 by 64 volume; either answer
    // returns true, so the name loop ends, and a "No" is caught by the empty-anatomy check in
    // NewProjectStep.
    if (!choice) {
        if (ui_.Message(msg::kNoAnatomySelected, "", Buttons::YesNo, Icon::Question) == Answer::Yes)
            doc_->StartNewProject({}, kEmptyProjectSize);
        return true;
    }
    return TakeNewProjectAnatomy(choice->path);
}

bool ProjectSession::TakeNewProjectAnatomy(const std::string& chosen) {
    std::string path = chosen;
    // A scan becomes an anatomy file of the project's first; its failures have been told.
    if (IsScanToImport(chosen)) {
        const std::optional<std::string> imported =
            ImportScanForNewProject(ui_, locations_, chosen);
        // The import has already told the user why it failed; false returns to choosing the
        // project name.
        if (!imported) return false;
        path = *imported;
    }
    locations_.RecordLastLocation(kLocationAnatomy, path);
    // The anatomy file name is written to the settings only once it has loaded.
    if (LoadAnatomy(*doc_, ui_, path)) {
        doc_->settings().SetFileName(ProjectFile::Anatomy, path);
        return true;
    }
    // When the document suppresses messages, the loader has already dealt with the user, so no
    // second message is shown.
    if (!doc_->suppressMessages()) ui_.Message(msg::kUnableToLoadAnatomy);
    return false;
}

// ---------------------------------------------------------------- load

void ProjectSession::LoadRecent(int index) {
    // An empty entry does nothing, so no chooser is opened by mistake.
    const std::string file = recent_.Entry(index);
    if (!file.empty()) LoadProject(file);
}

void ProjectSession::LoadProject(const std::string& recentFile) {
    // Asks before closing; if the user refuses or the close fails, nothing has changed yet.
    if (!CloseProject(true)) return;
    doc_ = std::make_unique<CSulcanDoc>();
    if (!host_.CreateProjectWindow(*doc_)) {
        doc_.reset();
        ui_.Message(msg::kUnableToCreateForLoading);
        return;
    }
    host_.CloseViewer();
    bool loaded = false;
    try {
        loaded = LoadProjectStep(recentFile);
    } catch (const std::bad_alloc&) {
        ui_.Message(msg::kErrorLoadingProject);
    }
    if (!loaded) {
        DropProject();
        return;
    }
    OfferRecovery(*doc_, ui_);
    // After recovery, so that the kept graph is checked against the labels the project keeps.
    RestoreGrownGray(*doc_, doc_->settings().projectPath());
    const ProjectSettings& s = doc_->settings();
    if (startGreyscale) startGreyscale(*doc_);
    // Shows as many views as the project recorded, and at least one.
    host_.ShowProject(*doc_, std::max<int>(1, int(s.viewRecords().size())));
    if (s.flag(ProjectSettings::Flag::ViewerOpen))
        host_.OpenViewer(s.FileName(ProjectFile::ViewerMesh, true));
}

bool ProjectSession::LoadProjectStep(const std::string& given) {
    ResetDocumentFlags();
    std::string file = given;
    // With no file given, the chooser opens on the "*.qxp" pattern in the project folder.
    if (file.empty()) {
        auto choice = ui_.ChooseFile(ProjectFileRequest(
            FileRequest::Mode::Open, msg::kSelectProjectToLoad,
            locations_.PathIn(kLocationProject, "*.qxp")));
        if (!choice) return false;
        locations_.RecordLastLocation(kLocationProject, choice->path);
        file = choice->path;
    }
    if (!LoadProjectFile(doc_->settings(), file)) {
        ui_.Message(msg::kInvalidProjectFile, "", Buttons::Ok, Icon::Exclamation);
        return false;
    }
    // The viewer starts from these whenever it is next opened, with or without this project.
    if (storeViewerSettings) storeViewerSettings(doc_->settings().viewerState());
    recent_.Add(doc_->settings().projectPath());
    locations_.SetProjectFolder(doc_->settings().ProjectFolder());
    bool quiet = false;
    // The classification is not tried when the anatomy failed; quiet is set by the classification
    // step when the user has already been told, so the general error is not shown twice.
    const bool valid = LoadProjectAnatomy() && LoadProjectClassification(quiet);
    if (!valid) {
        if (!quiet) ui_.Message(msg::kErrorLoadingProject);
        return false;
    }
    SetCursorFromFirstView();
    doc_->SetProjectValid(true);
    if (loadOverlays) loadOverlays(*doc_);
    return true;
}

// With no view records, the cursor goes to the volume's centre in sagittal orientation, e.g. 128
// by 128 by 90 gives 64, 64, 45; otherwise the first record's position is clamped into the volume,
// while its orientation is taken as stored.
void ProjectSession::SetCursorFromFirstView() {
    const VolumeDims& d = doc_->dims();
    const auto& records = doc_->settings().viewRecords();
    if (records.empty()) {
        doc_->SetCursor(d.x / 2, d.y / 2, d.z / 2, Sagittal, false);
        return;
    }
    const auto& w = records.front().words;
    doc_->SetCursor(std::clamp(w[SliceViewRecord::kPositionX], 0, d.x - 1),
                    std::clamp(w[SliceViewRecord::kPositionY], 0, d.y - 1),
                    std::clamp(w[SliceViewRecord::kPositionZ], 0, d.z - 1),
                    w[SliceViewRecord::kOrientation], false);
}

// The anatomy named in the project, another one the user chooses, or an empty one.
bool ProjectSession::LoadProjectAnatomy() {
    ProjectSettings& s = doc_->settings();
    const std::string name = s.FileName(ProjectFile::Anatomy, true);
    bool useEmpty = name.empty();
    // A missing name leads straight to an empty volume; a named file that fails to load asks the
    // user whether to use an empty volume, choose another file or cancel.
    if (!useEmpty && !LoadAnatomy(*doc_, ui_, name)) {
        switch (AskErrorReadingFile(ui_, msg::kErrorReadingAnatomyText)) {
            case kUseEmpty: useEmpty = true; break;
            case kChooseAnother: {
                bool first = true;
                for (;;) {
                    // The error message is shown before every chooser except the first, because
                    // the first failure was already reported by the question.
                    if (!first && !doc_->suppressMessages())
                        ui_.Message(msg::kErrorLoadingAnatomySelectAgain, "", Buttons::Ok,
                                    Icon::Exclamation);
                    first = false;
                    FileRequest r;
                    r.title = msg::kSelectAlternativeAnatomy;
                    r.filter = msg::kAnatomyFilter;
                    r.fileMustExist = true;
                    r.initialPath = WithTrailingSlash(locations_.GetLocation(kLocationAnatomy, true));
                    auto choice = ui_.ChooseFile(r);
                    if (!choice) return false;
                    locations_.RecordLastLocation(kLocationAnatomy, choice->path);
                    s.SetFileName(ProjectFile::Anatomy, choice->path);
                    // This break leaves only the retry loop, and the break after it leaves the
                    // switch with the new anatomy loaded.
                    if (LoadAnatomy(*doc_, ui_, choice->path)) break;
                }
                break;
            }
            // Cancel, or any other answer, fails the load.
            default: return false;
        }
    }
    if (useEmpty) {
        // The empty anatomy takes the size stored in the project settings, and its file name is
        // cleared.
        const VolumeDims stored{s.xsize(), s.ysize(), s.zsize()};
        doc_->InstallAnatomy(std::vector<uint8_t>(stored.voxels(), 0), stored);
        s.SetFileName(ProjectFile::Anatomy, "");
    }
    return true;
}

bool ProjectSession::LoadProjectClassification(bool& quiet) {
    ProjectSettings& s = doc_->settings();
    const std::string name = s.FileName(ProjectFile::Classification, true);
    // Loads only when a name is set, the file opens for reading, and the loader succeeds; every
    // other case falls to the questions or the empty classification below.
    if (!name.empty() && FileOpens(name) && LoadClassification(*doc_, ui_, name)) return true;
    quiet = true;  // from here on every failure is one the user chose or was told about
    // A named load that failed with messages suppressed was cancelled by the user at the size
    // question, so no further question is asked.
    if (!name.empty() && doc_->suppressMessages()) return false;  // cancelled at the size question
    if (!name.empty()) {
        // Reuses the anatomy error text with its words swapped for the classification.
        const std::string text =
            Replaced(msg::kErrorReadingAnatomyText, "volume anatomy", "classification");
        switch (AskErrorReadingFile(ui_, text)) {
            case kUseEmpty: break;
            case kChooseAnother:
                for (;;) {
                    FileRequest r;
                    r.title = msg::kSelectAlternativeClassification;
                    r.filter = msg::kClassFilter;
                    r.initialPath =
                        WithTrailingSlash(locations_.GetLocation(kLocationClassification, true));
                    auto choice = ui_.ChooseFile(r);
                    if (!choice) return false;
                    locations_.RecordLastLocation(kLocationClassification, choice->path);
                    s.SetFileName(ProjectFile::Classification, choice->path);
                    if (LoadClassification(*doc_, ui_, choice->path)) return true;
                    // A suppressed failure here is a cancel, so it ends the retries instead of
                    // opening the chooser again.
                    if (doc_->suppressMessages()) return false;
                }
            default: return false;
        }
    }
    // The empty classification covers the whole volume with a VOI, is all zero and is marked
    // unchanged, so closing asks nothing about it; its file name is cleared.
    doc_->SetVoi(VoiBox::Whole(doc_->dims()));
    doc_->InstallClassification(std::vector<uint8_t>(doc_->dims().voxels(), 0));
    doc_->SetClassificationChanged(false);
    s.SetFileName(ProjectFile::Classification, "");
    return true;
}

// ---------------------------------------------------------------- save

void ProjectSession::SaveProject() {
    if (!doc_) return;
    CommandContext c = Context();
    // asked records whether any question or notice was shown; "Save complete" appears only when
    // none was.
    bool asked = false;
    if (doc_->ClassificationChanged()) {
        asked = true;
        // A failed classification save is reported only when the user did not cancel it, which
        // SaveClassification reports through saveFlags_.
        if (ui_.Message(msg::kSaveClassOnClose, "", Buttons::YesNo, Icon::Question) == Answer::Yes &&
            !SaveClassification(c, doc_->settings().FileName(ProjectFile::Classification, true)) &&
            !saveFlags_.cancelled)
            ui_.Message(msg::kUnableToSaveClass, "", Buttons::Ok, Icon::Exclamation);
    }
    if (doc_->GrayChanged()) {
        asked = true;
        ui_.Message(msg::kGraySavedManually);
    }
    // The project file is written only when its settings changed; a failed write returns before
    // the grey matter is kept or the recovery file dropped.
    if (doc_->settings().modified() &&
        !SaveProjectFile(doc_->settings(), "", host_.CollectWindows())) {
        ui_.Message(msg::kUnableToSaveProject);
        return;
    }
    KeepGrownGray(*doc_, doc_->settings().projectPath(), ui_);
    // The recovery file is dropped only when the classification no longer has unsaved changes.
    if (!doc_->ClassificationChanged()) DiscardRecovery(doc_->settings());
    if (!asked) ui_.Message(msg::kSaveComplete, "", Buttons::Ok, Icon::Information);
}

void ProjectSession::SaveProjectAs() {
    if (!doc_) return;
    ProjectSettings& s = doc_->settings();
    std::string proposed = s.projectPath();
    // Proposes the current path, the project's name plus ".qxp" in the project folder when there
    // is none, or a relative path resolved against that folder.
    if (proposed.empty())
        proposed = locations_.PathIn(kLocationProject, s.projectName() + ".qxp");
    else if (!IsAbsolutePath(proposed))
        proposed = locations_.PathIn(kLocationProject, proposed);
    auto choice = ui_.ChooseFile(
        ProjectFileRequest(FileRequest::Mode::Save, msg::kSelectNewNameForProject, proposed));
    if (!choice) return;
    locations_.RecordLastLocation(kLocationProject, choice->path);
    s.SetProjectPath(choice->path);
    locations_.SetProjectFolder(s.ProjectFolder());
    // Saves under the new path as Save would, with its questions and messages.
    SaveProject();
}

// ---------------------------------------------------------------- list and exit

std::vector<ProjectFileLine> ProjectSession::ProjectFiles() const {
    // No project gives an empty list; each value starts with a space, and an unset anatomy or
    // classification shows its fallback text instead.
    if (!doc_) return {};
    const ProjectSettings& s = doc_->settings();
    auto orElse = [](const std::string& v, const char* fallback) {
        return " " + (v.empty() ? std::string(fallback) : v);
    };
    std::string gray = " " + s.FileName(ProjectFile::GrayGraph, false);
    // The missing-file note is added when the grey matter file at the path FileName gives with
    // true cannot be opened for reading.
    if (!FileOpens(s.FileName(ProjectFile::GrayGraph, true))) gray += msg::kGrayFileMissing;
    return {
        {"Project file", " " + s.projectPath()},
        {"Volume anatomy file", orElse(s.FileName(ProjectFile::Anatomy, false), msg::kEmptyAnatomy)},
        {"Classification file",
         orElse(s.FileName(ProjectFile::Classification, false), msg::kClassificationNotSaved)},
        {"Gray matter file", gray},
    };
}

bool ProjectSession::Exit() {
    // Records the open project's path, or the no-project text, under "OpenProject" before closing
    // without asking.
    profile_.SetString(kSettingsSection, "OpenProject",
                       doc_ ? doc_->settings().projectPath() : msg::kNoOpenProject);
    // True when the project closed or none was open; false means the user stopped the close, so
    // the program should not end.
    return CloseProject(false) == 1;
}

// Drops one more leading character on each try and prefixes " ...", returning the first text that
// fits; for "/a/b/c.qxp", cut 3 tries " ...b/c.qxp". When nothing fits, only " ..." is returned,
// after up to one call of fits per character plus one.
std::string ShortenFromLeft(const std::string& text,
                            const std::function<bool(const std::string&)>& fits) {
    if (fits(text)) return text;
    for (size_t cut = 1; cut <= text.size(); ++cut) {
        std::string shortened = " ..." + text.substr(cut);
        if (fits(shortened)) return shortened;
    }
    return " ...";
}

}  // namespace sulcan
