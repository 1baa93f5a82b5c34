/*
 * Names the keys under which the 3D viewer's state, its light settings and its window placement
 * are kept in the profile. viewer_settings.cpp visits them in one fixed pass: reals scaled by
 * 10000, flags as 0 or 1, placement fields as plain integers.
 */
#pragma once
// Names of the 3D viewer's values in the profile section "Settings" (kSettingsSection).
namespace sulcan::setting {

// Kept by the light settings dialog.
inline constexpr const char* k3DLightAutoApply = "3DLightAutoApply";
// Used when the profile holds no value, so automatic apply starts off.
inline constexpr int k3DLightAutoApplyDefault = 0;

// 3D viewer state; real numbers as integers of value × 10000.
inline constexpr const char* kXRotation = "xRotation";
inline constexpr const char* kYRotation = "yRotation";
inline constexpr const char* kZRotation = "zRotation";
inline constexpr const char* kXPan = "xPan";
inline constexpr const char* kYPan = "yPan";
inline constexpr const char* kZoom = "Zoom";
// Revolutions per minute, stored scaled like the other reals: 12.5 is kept as 125000.
inline constexpr const char* kSpinRPM = "SpinRPM";
// Written as 0 or 1 on store, but a restore always leaves the spin off.
inline constexpr const char* kSpinActive = "SpinActive";
inline constexpr const char* kXSpinAxis = "xSpinAxis";
inline constexpr const char* kYSpinAxis = "ySpinAxis";
inline constexpr const char* kZSpinAxis = "zSpinAxis";
inline constexpr const char* kUseLighting = "UseLighting";
inline constexpr const char* kShowLights = "ShowLights";
inline constexpr const char* kShowCurrentPoint = "ShowCurrentPoint";
inline constexpr const char* kShowCurrentSlice = "ShowCurrentSlice";
inline constexpr const char* kPoints = "Points";
inline constexpr const char* kSmooth = "Smooth";
inline constexpr const char* kGloss = "Gloss";
// The only string value here, written with SetString from the state's mesh file name.
inline constexpr const char* kCurrent3DFile = "Current3DFile";
// Indexed: "Ambient[0]".."Ambient[3]", "LightOn[0]".."LightOn[7]" (IndexedValueName).
inline constexpr const char* kAmbient = "Ambient";
// One 0-or-1 flag per light, one key per light index.
inline constexpr const char* kLightOn = "LightOn";
// Per light and component, "LightPosition[7][2]" (LightValueName).
inline constexpr const char* kLightPosition = "LightPosition";
// Four components per light for each of the three colour keys, against six for LightPosition.
inline constexpr const char* kLightAmbient = "LightAmbient";
inline constexpr const char* kLightDiffuse = "LightDiffuse";
inline constexpr const char* kLightSpecular = "LightSpecular";
// Three components per light.
inline constexpr const char* kLightDirection = "LightDirection";

// 3D viewer window placement.
inline constexpr const char* kPlacementLength = "Placement.length";
// Stored unscaled as int32 through the visitor's Int, so normal and project restores both read it.
inline constexpr const char* kPlacementFlags = "Placement.flags";
inline constexpr const char* kPlacementShowCmd = "Placement.showCmd";
inline constexpr const char* kPlacementMinX = "Placement.ptMinPosition.x";
inline constexpr const char* kPlacementMinY = "Placement.ptMinPosition.y";
inline constexpr const char* kPlacementMaxX = "Placement.ptMaxPosition.x";
inline constexpr const char* kPlacementMaxY = "Placement.ptMaxPosition.y";
// The four rcNormalPosition values form the window's normal rectangle; a value missing from the
// profile reads as 0 in ReadStoredPlacement.
inline constexpr const char* kPlacementLeft = "Placement.rcNormalPosition.left";
inline constexpr const char* kPlacementTop = "Placement.rcNormalPosition.top";
inline constexpr const char* kPlacementRight = "Placement.rcNormalPosition.right";
inline constexpr const char* kPlacementBottom = "Placement.rcNormalPosition.bottom";

}  // namespace sulcan::setting
