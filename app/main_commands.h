#pragma once
// The main window's commands: ids, menu texts ("\t" before a key), status texts, check marks,
// what each needs, and the two menu bars built from them. To add a command: give it an id
// here, a row in kMainCommands, a place in a menu bar layout (main_commands.cpp), its rules in
// MainFrameModel::State and its action in MainFrameModel::Run.
#include <array>
#include <vector>

namespace sulcan {

enum MainCommandId : int {
    // File
    kMainNewProject = 1,
    kMainLoadProject,
    kMainSaveProject,
    kMainSaveProjectAs,
    kMainCloseProject,
    kMainListProjectFiles,
    kMainLoadAnatomy,
    kMainSaveVoiAsAnatomy,
    kMainMakeAnatomy,
    kMainImportScan,
    kMainLoadClassification,
    kMainSaveClassification,
    kMainSaveClassificationAs,
    kMainSaveSelectedGray,
    kMainSaveEditJournal,
    kMainExportClassification,
    kMainExportGrayLayers,
    kMainExportAnatomy,
    kMainSaveSliceTiff,
    kMainPreferences,
    kMainFileLocations,
    kMainRecent1,
    kMainRecent2,
    kMainRecent3,
    kMainRecentNone,
    kMainExit,
    // Edit
    kMainUndo,
    kMainRedo,
    kMainEditDeselectWhite,
    kMainEditDeselectGray,
    kMainEditDeleteUnselectedWhite,
    kMainEditDeleteAllGray,
    kMainEditDeleteAllCsf,
    kMainEditClearClassification,
    kMainGrayLayers,
    kMainThreshold,
    // Slices
    kMainModeNone,
    kMainModeWhite,
    kMainModeCsf,
    kMainModeToggle,
    kMainSize1,
    kMainSize2,
    kMainSize3,
    kMainSize4,
    kMainSize5,
    kMainSize9,
    kMainSize15,
    kMainShowWhite,
    kMainShowCsf,
    kMainShowGray,
    kMainShowRois,
    kMainShowFunctional,
    kMainShowClipFunctionals,
    kMainShowCuts,
    kMainShowPositionCrossbars,
    kMainShowVoiCrossbars,
    kMainOrientationRed,
    kMainOrientationGreen,
    kMainOrientationBlue,
    kMainOrientationToggle,
    kMainNextSlice,
    kMainPreviousSlice,
    kMainZoom,
    kMainGreyscale,
    kMainAnimate,
    kMainNewSliceView,
    kMainHowToSelect,
    kMainClassify,
    kMainGrowGray,
    kMainDeselectWhite,
    kMainDeselectGray,
    kMainDeleteUnselectedWhite,
    kMainDeleteAllCsf,
    kMainDeleteAllGray,
    kMainDeleteEverything,
    kMainSliceSaveVoiAsAnatomy,
    // Topology
    kMainTopologyAnalysis,
    kMainNextHandle,
    kMainPreviousHandle,
    kMainFillCavities,
    kMainDeleteSatellites,
    // View, Overlays, 3D, Window, Help
    kMainToolBar,
    kMainStatusBar,
    kMainAutoSync,
    kMainSyncViews,
    kMainOverlayLists,
    kMainOpenClose3D,
    kMainBuildVisualisation,
    kMainCascade,
    kMainTile,
    kMainHelpFromWww,
    kMainAbout,
    // The 3D viewer's menu bar words some of them its own way
    kMainViewerCloseViewer,
    kMainViewerFileLocations,
    kMainViewerExit,
    kMainCommandEnd
};

// What a command needs before it can be present or enabled.
enum class Needs {
    Nothing,
    Project,    // present while a project is open
    SliceView,  // present with a project, enabled while a slice view is active
};

// The menu bar a command appears in: the main window's, the viewer's (while the viewer is the
// active window), or both.
enum class Bar { Main, Viewer, Both };

struct MainCommandInfo {
    int id;
    const char* text;  // the menu text, "\t" before a key
    Needs needs;
    Bar bar;
    bool checkable;
    const char* status;  // status bar text, may be empty
};

extern const std::array<MainCommandInfo, kMainCommandEnd - 1> kMainCommands;

const MainCommandInfo* FindMainCommand(int id);

// A menu of a menu bar: a title and its items in order. An item is a command (of this table,
// or of the viewer's table in the viewer's menu bar), a separator (id 0) or a submenu.
struct MenuNode {
    const char* title = nullptr;  // a menu or submenu; null for a command or separator
    int id = 0;
    std::vector<MenuNode> items;
};

const std::vector<MenuNode>& MainMenuBar();
const std::vector<MenuNode>& ViewerMenuBar();

}  // namespace sulcan
