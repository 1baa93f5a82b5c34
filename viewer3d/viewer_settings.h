#pragma once
// The viewer state in the registry section "Settings": reals as int32 of trunc(value × 10000),
// flags as 0 or 1, per-light values under "%s[%d][%d]" keys, the window placement as plain
// integers. A project's state block goes through the same values when the project is loaded.
#include <string>

#include "platform/Profile.h"
#include "project/ViewerState.h"

namespace sulcan {

enum class RestoreMode { Normal = 0, Project = 1 };

// "Ambient" and 2 -> "Ambient[2]".
std::string IndexedValueName(const char* base, int index);
// "LightPosition", 7 and 2 -> "LightPosition[7][2]".
std::string LightValueName(const char* base, int light, int component);

// The integer a real is stored as (limited to the int32 range; NaN as 0).
int32_t StoredReal(float value);

// Writes every value of the state (the camera fields as they are: a live viewer refreshes them
// first). "SpinActive" and "Current3DFile" are written but never read back.
void StoreViewerSettings(const ViewerState& state, Profile& profile);

// Every field back to its default except meshFile, then the stored values: in project mode the
// camera, lighting, smooth and points too; in normal mode those stay at their defaults so a new
// mesh starts unrotated, unlit, smooth and solid. Spin stays off. The values are then clamped.
void RestoreViewerSettings(ViewerState& state, Profile& profile, RestoreMode mode);

// The ranges of the restore: rotations, pans, spin axis and speed, zoom, gloss and colours,
// spot cut-offs and exponents; a spin axis of (0, 0, 0) becomes (1, 0, 0).
void ClampViewerState(ViewerState& state);

// The eleven "Placement.*" values, 0 where one is missing.
WindowPlacement ReadStoredPlacement(Profile& profile);

// (0, 0, 0) becomes (1, 0, 0).
void FixSpinAxis(float axis[3]);

}  // namespace sulcan
