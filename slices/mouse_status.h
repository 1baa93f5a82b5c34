#pragma once
// The status bar's text for the voxel under the mouse in a slice view: its position, anatomy
// value and label, and where it lies in the scanner's world when that is known.
#include <cstdint>
#include <string>

namespace sulcan {

class CSulcanDoc;

namespace msg::status {
// The widest text the pane keeps room for (the world part may take more).
inline constexpr const char* kMousePaneSample = "Mouse (999, 999, 999): 255, selected white";
}  // namespace msg::status

// The name of a label: its tissue, selected or not, with the layer of a grown gray voxel.
std::string LabelName(const CSulcanDoc& doc, int32_t x, int32_t y, int32_t z);
// "Mouse (x, y, z): value, label" and "; RAS (mm) = (...)" for an anatomy whose orientation
// is known; empty outside the volume.
std::string MouseStatusText(const CSulcanDoc& doc, int32_t x, int32_t y, int32_t z);

}  // namespace sulcan
