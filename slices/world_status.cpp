/*
 * Turns a voxel coordinate into status-bar text giving its scanner world position, rounding each
 * axis to a tenth. WorldCursorStatus feeds it the document's cursor; both give empty text when the
 * cursor or a known orientation is missing.
 */
#include "slices/world_status.h"

#include <cmath>

#include "platform/format.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

namespace {

// To the tenth shown, without "-0.0" for a coordinate that rounds to zero.
double Tenths(double v) {
    const double r = std::round(v * 10) / 10;
    // Example: -0.04 rounds to -0.0, which compares equal to 0, so plain 0.0 is returned.
    return r == 0 ? 0.0 : r;
}

}  // namespace

std::string WorldStatusText(const std::optional<ScanGeometry>& geometry, int32_t x, int32_t y,
                            int32_t z) {
    if (!geometry || !geometry->orientationKnown()) return {};
    const std::array<double, 3> w = geometry->anatomyToWorld.Apply(x, y, z);
    return Format(msg::status::kWorldFormat, Tenths(w[0]), Tenths(w[1]), Tenths(w[2]));
}

std::string WorldCursorStatus(const CSulcanDoc& doc) {
    int32_t x, y, z, orientation;
    if (!doc.GetCursor(x, y, z, orientation)) return {};
    return WorldStatusText(doc.scanGeometry(), x, y, z);
}

}  // namespace sulcan
