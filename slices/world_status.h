#pragma once
// The current point in the scanner's world, for the status bar pane beside the voxel
// coordinates, when the anatomy was imported from a scan whose orientation is known.
#include <cstdint>
#include <optional>
#include <string>

#include "volume/scan_sidecar.h"

namespace sulcan {

class CSulcanDoc;

namespace msg::status {
// World coordinates in millimetres, RAS (x to the right, y anterior, z superior).
inline constexpr const char* kWorldFormat = "RAS (mm) = (%.1f, %.1f, %.1f)";
// The widest text the pane shows.
inline constexpr const char* kWorldPaneSample = "RAS (mm) = (-9999.9, -9999.9, -9999.9)";
}  // namespace msg::status

// Empty when there is no geometry or it does not know where the voxels lie in the head.
std::string WorldStatusText(const std::optional<ScanGeometry>& geometry, int32_t x, int32_t y,
                            int32_t z);
// The text for the document's current point; empty without one.
std::string WorldCursorStatus(const CSulcanDoc& doc);

}  // namespace sulcan
