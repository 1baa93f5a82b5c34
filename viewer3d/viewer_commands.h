/*
 * Lists the viewer's commands in three ways: an enum of ids, a table that pairs each id with its
 * menu text and whether it is checkable, and the toolbar order. kCmdHelpFromWww is on the toolbar
 * but not in kViewerCommands, so FindViewerCommand returns null for it.
 */
#pragma once
// The commands of the viewer's menu and toolbar (resource 163): ids, texts, and the order of
// the toolbar buttons.
#include <array>

namespace sulcan {

// Fixed numeric ids, all distinct, so a command can be found by id; none is 0, the toolbar's
// separator mark.
enum ViewerCommandId : int {
    kCmdLoadMesh = 32870,
    kCmdSaveMesh = 32867,
    kCmdSaveTiff = 32953,
    kCmdMakeMovie = 32869,
    kCmdEnableLighting = 32957,
    kCmdAddLight = 32958,
    kCmdDeleteAllLights = 32962,
    kCmdShowLights = 32956,
    kCmdGlossAmbient = 32959,
    kCmdCurrentSlice = 32884,
    kCmdCurrentPoint = 32885,
    kCmdOrientationSpin = 32896,
    kCmdPointsOnly = 32963,
    kCmdSmoothShaded = 32964,
    kCmdHowToInteract = 32955,
    kCmdHowToUseLights = 32961,
    kCmdHelpFromWww = 32974,  // the main window's
};

struct ViewerCommandInfo {
    int id;
    const char* text;  // the menu text, "\t" before a key
    // True for the on/off display settings such as lighting, points only and smooth shading.
    bool checkable;
};

// Sixteen entries; in each text, an & marks the letter after it as the item's mnemonic.
inline constexpr std::array<ViewerCommandInfo, 16> kViewerCommands = {{
    {kCmdLoadMesh, "Load &mesh", false},
    {kCmdSaveMesh, "Save 3&D mesh", false},
    {kCmdSaveTiff, "Save as &TIFF", false},
    {kCmdMakeMovie, "Make mo&vie", false},
    {kCmdEnableLighting, "&Enable lighting", true},
    {kCmdAddLight, "&Add light", false},
    {kCmdDeleteAllLights, "&Delete all lights", false},
    {kCmdShowLights, "&Show lights", true},
    {kCmdGlossAmbient, "&Gloss / Ambient light", false},
    {kCmdCurrentSlice, "Current &slice\tCtrl+S", true},
    {kCmdCurrentPoint, "Current &point\tCtrl+P", true},
    {kCmdOrientationSpin, "&Orientation and spin", false},
    {kCmdPointsOnly, "&Points only", true},
    {kCmdSmoothShaded, "&Smooth shaded", true},
    {kCmdHowToInteract, "How to &interact with the 3D view", false},
    {kCmdHowToUseLights, "How to use &lights", false},
}};

const ViewerCommandInfo* FindViewerCommand(int id);

// The toolbar's buttons left to right; 0 is a separator.
inline constexpr std::array<int, 22> kViewerToolbar = {
    kCmdLoadMesh,
    kCmdSaveMesh,
    kCmdSaveTiff,
    kCmdMakeMovie,
    0,
    kCmdEnableLighting,
    kCmdAddLight,
    kCmdDeleteAllLights,
    kCmdShowLights,
    kCmdGlossAmbient,
    0,
    kCmdOrientationSpin,
    kCmdCurrentSlice,
    kCmdCurrentPoint,
    0,
    kCmdPointsOnly,
    kCmdSmoothShaded,
    0,
    kCmdHowToInteract,
    kCmdHowToUseLights,
    0,
    kCmdHelpFromWww,
};

// Enabled and unchecked until set otherwise.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

}  // namespace sulcan
