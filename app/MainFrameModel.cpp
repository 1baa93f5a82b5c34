/*
 * Turns main-window command ids into a state (present, enabled, checked), a menu text with its key
 * label, and an action. Applies decides presence from the active bar, the project and the recent
 * list. State adds Enabled and Checked, and blocks everything while a worker runs. Run dispatches
 * on the command's needs, and unhandled ids fall through a chain: RunViewCommand to
 * RunDocumentCommand to RunProjectCommand. The model also drives autosave through AutosaveTick,
 * which keeps its own due time and per-project state.
 */
#include "app/MainFrameModel.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/scan_file_commands.h"
#include "segment/TopologyDialogModel.h"
#include "segment/editing.h"
#include "segment/gray_file.h"
#include "segment/messages.h"
#include "segment/segment_commands.h"
#include "segment/topology_jobs.h"
#include "slices/SliceViewModel.h"
#include "slices/image_export.h"
#include "viewer3d/messages.h"
#include "volume/anatomy_commands.h"
#include "volume/class_commands.h"
#include "volume/recovery.h"

namespace sulcan {

namespace {

// Pairs a command id with the value that command selects; the tables below are searched with
// ValueOf.
template <typename T>
struct IdValue {
    int id;
    T value;
};

// Shared by Checked and RunViewCommand, so a mode's check mark and its action come from one entry.
constexpr IdValue<int> kEditModes[] = {
    {kMainModeNone, kEditModeNone}, {kMainModeWhite, kEditWhite}, {kMainModeCsf, kEditCsf}};
// Orientation indexes 0..2 as the slice view uses them.
constexpr IdValue<int> kOrientations[] = {
    {kMainOrientationRed, 0}, {kMainOrientationGreen, 1}, {kMainOrientationBlue, 2}};
// In the order of kEditSizes.
constexpr int kSizeIds[] = {kMainSize1, kMainSize2, kMainSize3, kMainSize4,
                            kMainSize5, kMainSize9, kMainSize15};
// kSizeIds and kEditSizes are paired by position, so both must have the same length and the same
// order.
static_assert(std::size(kSizeIds) == kEditSizes.size());
constexpr IdValue<ViewSwitch> kSwitches[] = {
    {kMainShowWhite, ViewSwitch::White},
    {kMainShowCsf, ViewSwitch::Csf},
    {kMainShowGray, ViewSwitch::Gray},
    {kMainShowRois, ViewSwitch::Rois},
    {kMainShowFunctional, ViewSwitch::Functional},
    {kMainShowClipFunctionals, ViewSwitch::ClipFunctionals},
    {kMainShowCuts, ViewSwitch::Cuts},
    {kMainShowPositionCrossbars, ViewSwitch::PositionCrossbars},
    {kMainShowVoiCrossbars, ViewSwitch::VoiCrossbars},
};
// Edit-menu ids and other menu ids map to the same tissue, so either one runs the same
// deselection.
constexpr IdValue<uint8_t> kDeselects[] = {
    {kMainEditDeselectWhite, White}, {kMainEditDeselectGray, Gray},
    {kMainDeselectWhite, White},     {kMainDeselectGray, Gray}};
// Pairs of ids share one deletion target, as with kDeselects.
constexpr IdValue<uint8_t> kDeletes[] = {
    {kMainEditDeleteUnselectedWhite, kWhichUnselectedWhite},
    {kMainEditDeleteAllGray, kWhichAllGray},
    {kMainEditDeleteAllCsf, kWhichAllCsf},
    {kMainEditClearClassification, kWhichEverything},
    {kMainDeleteUnselectedWhite, kWhichUnselectedWhite},
    {kMainDeleteAllCsf, kWhichAllCsf},
    {kMainDeleteAllGray, kWhichAllGray},
    {kMainDeleteEverything, kWhichEverything},
};

// A linear search where the first matching id wins. The result points into the static table, or is
// nullptr when the id is absent.
template <typename T, size_t N>
const T* ValueOf(const IdValue<T> (&table)[N], int id) {
    for (const IdValue<T>& e : table)
        if (e.id == id) return &e.value;
    return nullptr;
}

// A text shown as it is in a menu, where "&" marks the key letter.
std::string MenuLiteral(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Each '&' is doubled so the menu shows it rather than taking it as a key marker. For
        // example, "Cut & fill" becomes "Cut && fill".
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

// Ids from kMainRecent1 through kMainRecent3 map to their offset from kMainRecent1; any other id
// maps to -1.
int RecentIndex(int id) {
    return id >= kMainRecent1 && id <= kMainRecent3 ? id - kMainRecent1 : -1;
}

}  // namespace

MainFrameModel::MainFrameModel(CSulcanApp& app, ProjectSession& session, Ui& ui,
                               MainWindowPort& window)
    : app_(app), session_(session), ui_(ui), window_(window) {}

// Main-bar commands are absent while the viewer bar is active, and viewer-bar commands otherwise.
// A recent entry is present only for a filled slot: with two entries, the third id is absent. The
// "none" placeholder shows only when the list is empty.
bool MainFrameModel::Applies(const MainCommandInfo& c) const {
    const bool viewerBar = window_.ViewerActive();
    if (c.bar == Bar::Main && viewerBar) return false;
    if (c.bar == Bar::Viewer && !viewerBar) return false;
    if (c.needs != Needs::Nothing && !session_.project()) return false;
    const int recent = RecentIndex(c.id);
    if (recent >= 0) return recent < app_.recent().count();
    if (c.id == kMainRecentNone) return app_.recent().count() == 0;
    return true;
}

// An unknown or inapplicable id keeps the default state, which is not present, not enabled and not
// checked.
MainCommandState MainFrameModel::State(int id) const {
    MainCommandState s;
    const MainCommandInfo* c = FindMainCommand(id);
    if (!c || !Applies(*c)) return s;
    s.present = true;
    // A running task owns the program until it ends.
    s.enabled = !window_.WorkerRunning() && Enabled(id) &&
                (c->needs != Needs::SliceView || window_.ActiveSliceView());
    s.checked = c->checkable && Checked(id);
    return s;
}

bool MainFrameModel::Enabled(int id) const {
    CSulcanDoc* doc = session_.project();
    switch (id) {
        case kMainRecentNone:
            return false;
        case kMainSaveClassification:
            return SaveClassificationEnabled(*doc);
        case kMainSaveSelectedGray:
            return SaveSelectedGrayEnabled(*doc);
        case kMainUndo:
            return doc->CanUndo();
        case kMainRedo:
            return doc->CanRedo();
        case kMainSaveEditJournal:
            return !doc->journal().empty();
        case kMainExportGrayLayers:
            return NiftiExportEnabled(*doc, NiftiExport::GrayLayers);
        case kMainSaveSliceTiff: {
            const ExportSource source = !window_.ActiveSliceView() ? ExportSource::None
                                        : window_.ToolWindowActive() ? ExportSource::ToolWindow
                                                                     : ExportSource::SliceView;
            return SaveSliceAsTiffEnabled(source, false);
        }
        case kMainSyncViews:
            // Manual sync is offered only when auto sync is off and at least two slice views
            // exist.
            return !app_.settings().autoSync() && window_.SliceViews().size() >= 2;
        case kMainNextHandle:
        case kMainPreviousHandle:
            return TopologyCommandStateOf(doc->settings()).stepHandles;
        case kMainFillCavities:
            return TopologyCommandStateOf(doc->settings()).fillCavities;
        case kMainDeleteSatellites:
            return TopologyCommandStateOf(doc->settings()).deleteSatellites;
        case kMainViewerCloseViewer:
            return window_.ViewerOpen();
        default:
            return true;
    }
}

// Application-level toggles are answered first. Everything else reflects the active slice view,
// and with no view the answer is unchecked.
bool MainFrameModel::Checked(int id) const {
    switch (id) {
        case kMainToolBar:
            return window_.ToolBarShown();
        case kMainStatusBar:
            return window_.StatusBarShown();
        case kMainAutoSync:
            return app_.settings().autoSync() != 0;
        case kMainAnimate:
            return animating_;
        default:
            break;
    }
    const SliceViewModel* view = window_.ActiveSliceView();
    if (!view) return false;
    if (const int* mode = ValueOf(kEditModes, id)) return view->editMode() == *mode;
    if (const int* o = ValueOf(kOrientations, id)) return view->orientation() == *o;
    if (const ViewSwitch* w = ValueOf(kSwitches, id)) return view->Switch(*w);
    for (size_t i = 0; i < kEditSizes.size(); ++i)
        if (kSizeIds[i] == id) return view->editSize() == kEditSizes[i];
    return false;
}

// A recent entry gets a numbered prefix, so the digit becomes its key letter: slot 0 shows "&1 "
// followed by the entry.
std::string MainFrameModel::Text(int id) const {
    const int recent = RecentIndex(id);
    if (recent >= 0 && recent < app_.recent().count()) {
        char number[16];
        std::snprintf(number, sizeof number, "&%d ", recent + 1);
        return number + app_.recent().Entry(recent);
    }
    if (id == kMainOpenClose3D)
        return window_.ViewerOpen() ? msg::viewer::kCloseCommand : msg::viewer::kOpenCommand;
    const MainCommandInfo* c = FindMainCommand(id);
    if (!c) return "";
    std::string text(c->text);
    // Drops the key part after the tab. With no tab, find gives npos and substr keeps the whole
    // text.
    text = text.substr(0, text.find('\t'));
    if (id == kMainUndo || id == kMainRedo) {
        const CSulcanDoc* doc = session_.project();
        const std::string action = !doc ? "" : id == kMainUndo ? doc->UndoName() : doc->RedoName();
        // The undo or redo action name is escaped so any '&' in it shows literally.
        if (!action.empty()) text += " " + MenuLiteral(action);
    }
    const std::vector<std::string> keys = Keys(id);
    // Only the first key is shown, so Redo displays "Ctrl+Y".
    return keys.empty() ? text : text + "\t" + keys.front();
}

// The undo key depends on standardEditingKeys. With standard keys the zoom dialog has no key,
// because Ctrl+Z then belongs to Undo. Other commands take the text after the tab in their command
// text.
std::vector<std::string> MainFrameModel::Keys(int id) const {
    const bool standard = app_.settings().standardEditingKeys();
    switch (id) {
        case kMainUndo: return {standard ? "Ctrl+Z" : "Alt+Backspace"};
        case kMainRedo: return {"Ctrl+Y", "Ctrl+Shift+Z"};
        case kMainZoom:
            if (standard) return {};  // the dialog keeps its menu item
            break;
        default: break;
    }
    const MainCommandInfo* c = FindMainCommand(id);
    const char* tab = c ? std::strchr(c->text, '\t') : nullptr;
    if (!tab) return {};
    return {tab + 1};
}

// Returns false without running anything when the command is absent or disabled, which includes
// while a worker runs.
bool MainFrameModel::Run(int id) {
    const MainCommandState s = State(id);
    if (!s.present || !s.enabled) return false;
    // Present and enabled: what the command needs is there now.
    switch (FindMainCommand(id)->needs) {
        case Needs::SliceView: RunViewCommand(id, *window_.ActiveSliceView()); break;
        case Needs::Project: RunDocumentCommand(id, *session_.project()); break;
        case Needs::Nothing: RunProjectCommand(id, session_.project()); break;
    }
    return true;
}

// Commands that need no project (some use it when there is one).
void MainFrameModel::RunProjectCommand(int id, CSulcanDoc* doc) {
    // Recent-list ids are handled before the switch and load the chosen entry.
    if (const int recent = RecentIndex(id); recent >= 0) {
        session_.LoadRecent(recent);
        return;
    }
    switch (id) {
        case kMainNewProject: session_.NewProject(); break;
        case kMainLoadProject: session_.LoadProject(); break;
        case kMainMakeAnatomy: window_.ImportSlicesDialog(); break;
        case kMainImportScan:
            // An imported anatomy is shown with a greyscale fitted to it, as a project on one
            // starts.
            if (ImportScanCommand(ui_, app_.settings().locations(), doc, &session_.saveFlags())) {
                app_.settings().StartProjectGrey(*doc);
                doc->UpdateAllViews(kChangeGreySettings);
            }
            break;
        case kMainSaveSliceTiff: {
            SliceViewModel* view = window_.ActiveSliceView();
            SaveSliceAsTiffCommand([view] { return view->Capture(); }, ui_,
                                   app_.settings().locations(), doc ? &doc->settings() : nullptr);
            break;
        }
        case kMainPreferences: window_.PreferencesDialog(); break;
        case kMainFileLocations:
        case kMainViewerFileLocations: window_.FileLocationsDialog(); break;
        case kMainExit:
        case kMainViewerExit: window_.CloseMainWindow(); break;
        case kMainToolBar: window_.SetToolBarShown(!window_.ToolBarShown()); break;
        case kMainStatusBar: window_.SetStatusBarShown(!window_.StatusBarShown()); break;
        case kMainHelpFromWww: window_.OpenAddress(app_.settings().helpUrl()); break;
        case kMainAbout: window_.AboutDialog(); break;
        case kMainViewerCloseViewer: window_.CloseViewerWindow(); break;
        default: break;
    }
}

void MainFrameModel::RunDocumentCommand(int id, CSulcanDoc& doc) {
    // Deselect and delete ids are settled by the tables and never reach the switch.
    if (const uint8_t* tissue = ValueOf(kDeselects, id)) {
        DeselectTissue(doc, ui_, *tissue);
        return;
    }
    if (const uint8_t* which = ValueOf(kDeletes, id)) {
        DeleteTissue(doc, ui_, *which);
        return;
    }
    CommandContext context{doc, ui_, app_.settings().locations(), session_.saveFlags()};
    switch (id) {
        case kMainSaveProject: session_.SaveProject(); break;
        case kMainSaveProjectAs: session_.SaveProjectAs(); break;
        case kMainCloseProject: session_.CloseProject(false); break;
        case kMainListProjectFiles: window_.ProjectFilesDialog(); break;
        case kMainLoadAnatomy: LoadAnatomyCommand(context); break;
        case kMainSaveVoiAsAnatomy: SaveVoiAsAnatomy(doc); break;
        case kMainLoadClassification: LoadClassificationCommand(context); break;
        case kMainSaveClassification: SaveClassificationCommand(context); break;
        case kMainSaveClassificationAs: SaveClassificationAsCommand(context); break;
        case kMainSaveSelectedGray:
            SaveSelectedGrayCommand(doc, ui_, app_.settings().locations(), window_.Runner());
            break;
        case kMainSaveEditJournal: SaveEditJournalCommand(context); break;
        case kMainUndo: doc.Undo(); break;
        case kMainRedo: doc.Redo(); break;
        case kMainExportClassification:
            ExportNiftiCommand(doc, ui_, app_.settings().locations(), NiftiExport::Classification);
            break;
        case kMainExportGrayLayers:
            ExportNiftiCommand(doc, ui_, app_.settings().locations(), NiftiExport::GrayLayers);
            break;
        case kMainExportAnatomy:
            ExportNiftiCommand(doc, ui_, app_.settings().locations(), NiftiExport::Anatomy);
            break;
        case kMainGrayLayers: window_.GrayLayersDialog(doc); break;
        case kMainThreshold: window_.ThresholdDialog(doc); break;
        case kMainTopologyAnalysis: window_.TopologyDialog(doc); break;
        case kMainNextHandle: NextHandle(doc); break;
        case kMainPreviousHandle: PreviousHandle(doc); break;
        // The repairs leave the analysis stale; the dialog is where it is run again.
        case kMainFillCavities: FillCavities(doc, ui_, window_.Runner()); break;
        case kMainDeleteSatellites: DeleteSatellites(doc, ui_, window_.Runner()); break;
        // Flips between 0 and 1; the setter writes the new value to the profile.
        case kMainAutoSync: app_.settings().SetAutoSync(app_.settings().autoSync() ? 0 : 1); break;
        case kMainSyncViews: doc.UpdateAllViews(kChangeVolumesReplaced); break;
        case kMainOverlayLists: window_.OverlaySheet(); break;
        case kMainOpenClose3D:
            if (window_.ViewerOpen())
                window_.CloseViewerWindow();
            else
                window_.OpenViewerAskingForMesh();
            break;
        case kMainBuildVisualisation: window_.VisualisationSheet(doc); break;
        case kMainCascade:
        case kMainTile:
            // Tool windows are minimised before the main windows are arranged.
            window_.MinimiseToolWindows();
            id == kMainCascade ? window_.CascadeWindows() : window_.TileWindows();
            break;
        // Commands that need no project also run from here, now with the document passed on.
        default: RunProjectCommand(id, &doc); break;
    }
}

void MainFrameModel::RunViewCommand(int id, SliceViewModel& view) {
    // Each table hit ends the method; the returned calls are void.
    if (const int* mode = ValueOf(kEditModes, id)) return view.SetEditMode(*mode);
    if (const int* o = ValueOf(kOrientations, id)) return view.SetOrientation(*o);
    if (const ViewSwitch* w = ValueOf(kSwitches, id)) return view.ToggleSwitch(*w);
    for (size_t i = 0; i < kEditSizes.size(); ++i)
        if (kSizeIds[i] == id) return view.SetEditSize(kEditSizes[i]);
    CSulcanDoc& doc = view.doc();
    switch (id) {
        case kMainModeToggle: view.ToggleEditMode(); break;
        case kMainOrientationToggle: view.ToggleOrientation(); break;
        case kMainNextSlice: view.NextSlice(); break;
        case kMainPreviousSlice: view.PreviousSlice(); break;
        case kMainZoom: window_.ZoomDialog(view); break;
        case kMainGreyscale: window_.GreyscaleDialog(view); break;
        case kMainAnimate: ToggleAnimation(); break;
        case kMainNewSliceView: window_.AddSliceView(view); break;
        case kMainHowToSelect:
            ui_.Message(std::string(msg::kHowToSelect) + "\n\n" + msg::kHowToDeselect,
                        msg::kHowToSelectCaption, Buttons::Ok, Icon::Information);
            break;
        case kMainClassify: window_.ClassifyDialog(view); break;
        case kMainGrowGray:
            GrowGrayMatterCommand(doc, ui_, view.voi(), app_.settings().grayLayers(),
                                  window_.Runner());
            break;
        case kMainSliceSaveVoiAsAnatomy: SaveVoiAsAnatomy(doc); break;
        // Anything else goes on to the document commands with the view's document.
        default: RunDocumentCommand(id, doc); break;
    }
}

// Project files are loaded, and anatomy or scan files start a new project from the file. Any other
// file is ignored.
void MainFrameModel::OpenFromCommandLine(const std::string& file) {
    if (IsProjectFile(file))
        session_.LoadProject(file);
    else if (IsAnatomyFile(file) || IsScanFile(file))
        session_.NewProject(file);
}

// A change of project resets the timer. For example, with 5 minutes and the first change seen at
// now=1000, the due time is 1300. At 1300 a recovery file is written and the next due time becomes
// 1600. Once the classification is unchanged again, a recovery file written earlier is discarded.
void MainFrameModel::AutosaveTick(int64_t now) {
    CSulcanDoc* doc = session_.project();
    if (doc != autosaveDoc_) autosaveDoc_ = doc, autosaveDue_ = -1, autosaved_ = false;
    if (!doc) return;
    if (!doc->ClassificationChanged()) {
        if (autosaved_) DiscardRecovery(doc->settings());
        autosaveDue_ = -1, autosaved_ = false;
        return;
    }
    const int minutes = app_.settings().autosaveMinutes();
    // An interval of 0 turns autosave off; no due time is set, so turning it back on starts a
    // fresh period.
    if (minutes <= 0) return;
    if (autosaveDue_ < 0) autosaveDue_ = now + int64_t(minutes) * 60;  // the first change seen
    if (now < autosaveDue_) return;
    // autosaved_ stays true once any write has succeeded, so a later failed write does not prevent
    // the discard.
    autosaved_ = WriteRecoveryFile(*doc) || autosaved_;
    autosaveDue_ = now + int64_t(minutes) * 60;
}

// A recovery file is written only when the classification has changed; the stop message is shown
// either way.
void MainFrameModel::EndAfterOutOfMemory(const char* message) {
    if (CSulcanDoc* doc = session_.project(); doc && doc->ClassificationChanged())
        WriteRecoveryFile(*doc);
    ui_.Message(message, "", Buttons::Ok, Icon::Stop);
}

// One flag is shared by every slice view; each view is told the new value.
void MainFrameModel::ToggleAnimation() {
    animating_ = !animating_;
    for (SliceViewModel* v : window_.SliceViews()) v->SetAnimating(animating_);
}

// Uses the active view's VOI when there is a view, otherwise the document's VOI.
void MainFrameModel::SaveVoiAsAnatomy(CSulcanDoc& doc) {
    CommandContext context{doc, ui_, app_.settings().locations(), session_.saveFlags()};
    const SliceViewModel* view = window_.ActiveSliceView();
    SaveVoiAsAnatomyCommand(context, view ? view->voi() : doc.GetVoi());
}

}  // namespace sulcan
