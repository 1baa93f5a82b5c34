/*
 * Holds the table of every main-window command, a lookup of a command's row by id, and the two
 * menu bar layouts written as trees of ids. FindMainCommand reaches a row by position (id - 1), so
 * the rows must stay in the enum's order with none left out. Each menu bar is built once, on its
 * first call, from MenuNode values in which a title marks a submenu and id 0 marks a separator.
 * The viewer's bar mixes ids of this table with the viewer's own kCmd ids, and the window that
 * builds the menus resolves those separately.
 */
#include "app/main_commands.h"

#include "app/scan_messages.h"
#include "app/vis_command.h"
#include "segment/GrayLayersDialogModel.h"
#include "segment/TopologyDialogModel.h"
#include "segment/messages.h"
#include "segment/segment_commands.h"
#include "slices/image_export.h"
#include "viewer3d/messages.h"
#include "viewer3d/viewer_commands.h"

namespace sulcan {

namespace {
// One-letter aliases keep each table row on one line: N needs nothing, P needs an open project, V
// needs a slice view.
constexpr Needs N = Needs::Nothing, P = Needs::Project, V = Needs::SliceView;
// M puts a command in the main window's bar, W in the viewer's bar, B in both.
constexpr Bar M = Bar::Main, W = Bar::Viewer, B = Bar::Both;
}  // namespace

// The order of the ids.
const std::array<MainCommandInfo, kMainCommandEnd - 1> kMainCommands = {{
    {kMainNewProject, "&New project", N, B, false, ""},
    {kMainLoadProject, "&Load project", N, B, false, ""},
    {kMainSaveProject, "&Save project", P, B, false, ""},
    {kMainSaveProjectAs, "Save project &as...", P, B, false, ""},
    {kMainCloseProject, "&Close project", P, B, false, ""},
    {kMainListProjectFiles, "List pro&ject files", P, B, false, ""},
    {kMainLoadAnatomy, "L&oad anatomy", P, M, false, ""},
    {kMainSaveVoiAsAnatomy, "Save &VOI as anatomy", P, M, false, ""},
    {kMainMakeAnatomy, "&Make Anatomy from I-files", N, M, false, ""},
    {kMainImportScan, msg::scan::kImportCommand, N, M, false, ""},
    {kMainLoadClassification, "Loa&d", P, M, false, ""},
    {kMainSaveClassification, "Sav&e", P, M, false, ""},
    {kMainSaveClassificationAs, "Save as...", P, M, false, ""},
    {kMainSaveSelectedGray, "Save selected &gray", P, M, false, ""},
    {kMainSaveEditJournal, "Save edit &journal", P, M, false,
     "Writes the session's label edits as text beside the classification"},
    {kMainExportClassification, msg::scan::kExportClassificationCommand, P, M, false, ""},
    {kMainExportGrayLayers, msg::scan::kExportGrayLayersCommand, P, M, false, ""},
    {kMainExportAnatomy, msg::scan::kExportAnatomyCommand, P, M, false, ""},
    {kMainSaveSliceTiff, msg::tiff::kCommand, N, M, false, ""},
    {kMainPreferences, "&Preferences", N, B, false, ""},
    {kMainFileLocations, "&File Locations", N, M, false, ""},
    {kMainRecent1, "", N, M, false, ""},
    {kMainRecent2, "", N, M, false, ""},
    {kMainRecent3, "", N, M, false, ""},
    {kMainRecentNone, "Recent project", N, M, false, ""},
    {kMainExit, "E&xit\tAlt+X", N, M, false, ""},

    {kMainUndo, "&Undo\tAlt+Backspace", P, M, false, "Takes back the last change of the labels"},
    {kMainRedo, "&Redo\tCtrl+Y", P, M, false, "Makes the change taken back again"},
    {kMainEditDeselectWhite, "Deselect &White", P, M, false, ""},
    {kMainEditDeselectGray, "Deselect &Gray", P, M, false, ""},
    {kMainEditDeleteUnselectedWhite, "Delete unselected W&hite", P, M, false, ""},
    {kMainEditDeleteAllGray, "Delete all G&ray", P, M, false, ""},
    {kMainEditDeleteAllCsf, "Delete all &CSF", P, M, false, ""},
    {kMainEditClearClassification, "Clear classification &volume", P, M, false, ""},
    {kMainGrayLayers, msg::gray_layers::kMenuItem, P, M, false, ""},
    {kMainThreshold, "Threshold", P, M, false, ""},

    {kMainModeNone, "&None", V, M, true, ""},
    {kMainModeWhite, "&White", V, M, true, ""},
    {kMainModeCsf, "&CSF", V, M, true, ""},
    {kMainModeToggle, "Toggle\tCtrl+E", V, M, false, ""},
    {kMainSize1, "&1 pixel\tCtrl+1", V, M, true, ""},
    {kMainSize2, "&2 pixels square\tCtrl+2", V, M, true, ""},
    {kMainSize3, "&3 pixels square\tCtrl+3", V, M, true, ""},
    {kMainSize4, "&4 pixels square\tCtrl+4", V, M, true, ""},
    {kMainSize5, "&5 pixels square\tCtrl+5", V, M, true, ""},
    {kMainSize9, "&9 pixels square\tCtrl+9", V, M, true, ""},
    {kMainSize15, "15 pixels squ&are\tCtrl+0", V, M, true, ""},
    {kMainShowWhite, "&White\tCtrl+W", V, M, true, ""},
    {kMainShowCsf, "&CSF\tCtrl+C", V, M, true, ""},
    {kMainShowGray, "&Gray\tCtrl+G", V, M, true, ""},
    {kMainShowRois, "&ROIs\tCtrl+R", V, M, true, ""},
    {kMainShowFunctional, "&Functional data\tCtrl+F", V, M, true, ""},
    {kMainShowClipFunctionals, "C&lip Functionals to ROIs\tCtrl+L", V, M, true, ""},
    {kMainShowCuts, "C&uts\tCtrl+U", V, M, true, ""},
    {kMainShowPositionCrossbars, "&Position Crossbars\tCtrl+P", V, M, true, ""},
    {kMainShowVoiCrossbars, "&VOI crossbars\tCtrl+V", V, M, true, ""},
    {kMainOrientationRed, "&Red (Sagittal)", V, M, true, ""},
    {kMainOrientationGreen, "&Green (Axial)", V, M, true, ""},
    {kMainOrientationBlue, "&Blue (Coronal)", V, M, true, ""},
    {kMainOrientationToggle, "&Toggle\tCtrl+O", V, M, false, ""},
    {kMainNextSlice, "Next\t+", V, M, false, ""},
    {kMainPreviousSlice, "Previous\t-", V, M, false, ""},
    {kMainZoom, "&Zoom\tCtrl+Z", V, M, false, ""},
    {kMainGreyscale, "Set &Greyscale", V, M, false, ""},
    {kMainAnimate, "&Animate\tCtrl+A", V, M, true, ""},
    {kMainNewSliceView, "Ne&w Slice View", V, M, false, ""},
    {kMainHowToSelect, "How to select matter", V, M, false, ""},
    {kMainClassify, "&Classify White && CSF", V, M, false, ""},
    {kMainGrowGray, msg::kGrowGrayCommand, V, M, false, ""},
    {kMainDeselectWhite, "&White", V, M, false, ""},
    {kMainDeselectGray, "&Gray", V, M, false, ""},
    {kMainDeleteUnselectedWhite, "Unselected &White", V, M, false, ""},
    {kMainDeleteAllCsf, "All &CSF", V, M, false, ""},
    {kMainDeleteAllGray, "All &Gray", V, M, false, ""},
    {kMainDeleteEverything, "&All White, Gray and CSF", V, M, false, ""},
    {kMainSliceSaveVoiAsAnatomy, "Save &VOI as anatomy", V, M, false, ""},

    {kMainTopologyAnalysis, msg::topology::kAnalysisCommand, P, M, false, ""},
    {kMainNextHandle, msg::topology::kNextHandleCommand, P, M, false, ""},
    {kMainPreviousHandle, msg::topology::kPreviousHandleCommand, P, M, false, ""},
    {kMainFillCavities, msg::topology::kFillCavitiesCommand, P, M, false,
     msg::kFillCavitiesStatus},
    {kMainDeleteSatellites, msg::topology::kDeleteSatellitesCommand, P, M, false,
     msg::kDeleteSatellitesStatus},

    {kMainToolBar, "&Toolbar", N, B, true, ""},
    {kMainStatusBar, "&Status Bar", N, B, true, ""},
    {kMainAutoSync, "Auto-Sync slice views", P, M, true, ""},
    {kMainSyncViews, "Sync slice views", P, M, false, ""},
    {kMainOverlayLists, "&Edit overlay file lists", P, M, false, ""},
    {kMainOpenClose3D, msg::viewer::kOpenCommand, P, M, false, ""},
    {kMainBuildVisualisation, msg::vis::kBuildCommand, P, M, false, ""},
    {kMainCascade, "&Cascade", P, B, false, ""},
    {kMainTile, "&Tile", P, B, false, ""},
    {kMainHelpFromWww, "Help from &WWW", N, B, false, ""},
    {kMainAbout, "&About Sulcan...", N, B, false, ""},

    {kMainViewerCloseViewer, msg::viewer::kCloseMenuItem, N, W, false, ""},
    {kMainViewerFileLocations, msg::viewer::kFileLocationsMenuItem, N, W, false, ""},
    {kMainViewerExit, msg::viewer::kExitMenuItem, N, W, false, ""},
}};

// A row sits at index id - 1, which only holds while kMainCommands lists the ids in enum order
// with none skipped. For example, kMainLoadProject (2) reads row 1 and kMainExit reads the row
// just before kMainUndo.
const MainCommandInfo* FindMainCommand(int id) {
    // Id 0 (a separator), negative ids, and ids at or past kMainCommandEnd give null. The array
    // has kMainCommandEnd - 1 rows, so kMainCommandEnd - 1 is the last id with a row.
    if (id < 1 || id >= kMainCommandEnd) return nullptr;
    return &kMainCommands[size_t(id - 1)];
}

namespace {
// A command leaf has no title and no children; its id says which action the menu shows.
MenuNode Item(int id) {
    return {nullptr, id, {}};
}
// Id 0 with no title is the marker that the menu builder turns into a separator.
MenuNode Separator() {
    return {nullptr, 0, {}};
}
// A submenu is known by its title, not by its id, which stays 0; its items may hold further
// submenus.
MenuNode Menu(const char* title, std::vector<MenuNode> items) {
    return {title, 0, std::move(items)};
}
// Writes a flat menu as one brace list, with 0 standing for a separator. For example, {kMainUndo,
// kMainRedo, 0, kMainEditDeselectWhite} gives Undo, Redo, a separator, then Deselect White.
std::vector<MenuNode> Items(std::initializer_list<int> ids) {
    std::vector<MenuNode> items;
    for (int id : ids) items.push_back(id ? Item(id) : Separator());
    return items;
}
}  // namespace

// The function-local static is built on the first call and lives to the program's end, so callers
// may keep the reference. A command's place here is separate from its Bar value in the table, so
// adding a command takes both.
const std::vector<MenuNode>& MainMenuBar() {
    static const std::vector<MenuNode> bar = {
        Menu("&File",
             {Item(kMainNewProject), Item(kMainLoadProject), Item(kMainSaveProject),
              Item(kMainSaveProjectAs), Item(kMainCloseProject), Item(kMainListProjectFiles),
              Separator(),
              Menu("Anatomy...", Items({kMainLoadAnatomy, kMainSaveVoiAsAnatomy, kMainMakeAnatomy,
                                        kMainImportScan})),
              Menu("Classification...", Items({kMainLoadClassification, kMainSaveClassification,
                                                kMainSaveClassificationAs})),
              Item(kMainSaveSelectedGray), Item(kMainSaveEditJournal),
              Menu(msg::scan::kExportMenu, Items({kMainExportClassification,
                                                  kMainExportGrayLayers, kMainExportAnatomy})),
              Separator(), Item(kMainSaveSliceTiff), Separator(),
              Item(kMainPreferences), Item(kMainFileLocations), Separator(), Item(kMainRecent1),
              Item(kMainRecent2), Item(kMainRecent3), Item(kMainRecentNone), Separator(),
              Item(kMainExit)}),
        Menu("&Edit", Items({kMainUndo, kMainRedo, 0, kMainEditDeselectWhite, kMainEditDeselectGray,
                             kMainEditDeleteUnselectedWhite, kMainEditDeleteAllGray,
                             kMainEditDeleteAllCsf, kMainEditClearClassification, 0,
                             kMainGrayLayers, kMainThreshold})),
        Menu("&Slices",
             {Menu("Edit Mode", Items({kMainModeNone, kMainModeWhite, kMainModeCsf,
                                       kMainModeToggle})),
              Menu("Edit size", Items({kMainSize1, kMainSize2, kMainSize3, kMainSize4, kMainSize5,
                                       kMainSize9, kMainSize15})),
              Menu("Show", Items({kMainShowWhite, kMainShowCsf, kMainShowGray, kMainShowRois,
                                  kMainShowFunctional, kMainShowClipFunctionals, kMainShowCuts,
                                  kMainShowPositionCrossbars, kMainShowVoiCrossbars})),
              Menu("Orientation", Items({kMainOrientationRed, kMainOrientationGreen,
                                         kMainOrientationBlue, kMainOrientationToggle})),
              Separator(), Item(kMainNextSlice), Item(kMainPreviousSlice), Item(kMainZoom),
              Item(kMainGreyscale), Item(kMainAnimate), Item(kMainNewSliceView), Separator(),
              Item(kMainHowToSelect), Item(kMainClassify), Item(kMainGrowGray),
              Menu("De&select", Items({kMainDeselectWhite, kMainDeselectGray})),
              Menu("&Delete", Items({kMainDeleteUnselectedWhite, kMainDeleteAllCsf,
                                     kMainDeleteAllGray, kMainDeleteEverything})),
              Item(kMainSliceSaveVoiAsAnatomy)}),
        Menu(msg::topology::kMenu,
             Items({kMainTopologyAnalysis, 0, kMainNextHandle, kMainPreviousHandle, 0,
                    kMainFillCavities, kMainDeleteSatellites})),
        Menu("&View", Items({kMainToolBar, kMainStatusBar, 0, kMainAutoSync, kMainSyncViews})),
        Menu("&Overlays", Items({kMainOverlayLists})),
        Menu("&3D", Items({kMainOpenClose3D, kMainBuildVisualisation})),
        Menu("&Window", Items({kMainCascade, kMainTile})),
        Menu("&Help", Items({kMainHelpFromWww, kMainAbout})),
    };
    return bar;
}

// Built the same way as the main bar. The File menu repeats the project commands in a submenu, and
// the kCmd ids name the viewer's own commands, which the window looks up through the viewer when
// it fills these menus.
const std::vector<MenuNode>& ViewerMenuBar() {
    static const std::vector<MenuNode> bar = {
        Menu("&File",
             {Menu(msg::viewer::kProjectSubmenu,
                   Items({kMainNewProject, kMainLoadProject, kMainSaveProject, kMainSaveProjectAs,
                          kMainCloseProject, kMainListProjectFiles})),
              Separator(), Item(kCmdLoadMesh), Item(kCmdSaveMesh), Separator(),
              Item(kCmdSaveTiff), Item(kCmdMakeMovie), Separator(), Item(kMainViewerCloseViewer),
              Separator(), Item(kMainPreferences), Item(kMainViewerFileLocations), Separator(),
              Item(kMainViewerExit)}),
        Menu(msg::viewer::kLightingMenu,
             Items({kCmdEnableLighting, kCmdAddLight, kCmdDeleteAllLights, kCmdShowLights,
                    kCmdGlossAmbient})),
        Menu("&View", Items({kMainToolBar, kMainStatusBar, 0, kCmdCurrentSlice, kCmdCurrentPoint,
                             0, kCmdOrientationSpin, 0, kCmdPointsOnly, kCmdSmoothShaded})),
        Menu("&Window", Items({kMainCascade, kMainTile})),
        Menu("&Help", Items({kCmdHowToInteract, kCmdHowToUseLights, 0, kMainHelpFromWww,
                             kMainAbout})),
    };
    return bar;
}

}  // namespace sulcan
