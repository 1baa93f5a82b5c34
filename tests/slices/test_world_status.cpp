// The status bar's world position of the current point, for anatomies imported from a scan.
#include <gtest/gtest.h>

#include <vector>

#include "slices/world_status.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {
namespace {

// 1 mm along x (posterior) and y (inferior), 0.5 mm along z (left), as an import of a
// sagittal scan lies.
ScanGeometry Imported() {
    ScanGeometry g;
    g.orientationFrom = "sform";
    g.anatomyDims = {4, 5, 6};
    Affine& a = g.anatomyToWorld;
    a.m[0][0] = 0, a.m[0][1] = 0, a.m[0][2] = -0.5, a.m[0][3] = 1.2;   // R <- z
    a.m[1][0] = -1, a.m[1][1] = 0, a.m[1][2] = 0, a.m[1][3] = 89.96;   // A <- x
    a.m[2][0] = 0, a.m[2][1] = -1, a.m[2][2] = 0, a.m[2][3] = -10.25;  // S <- y
    return g;
}

TEST(WorldStatus, TextOfAPointAndWhenThereIsNone) {
    ScanGeometry unknown = Imported();
    unknown.orientationFrom = "none";
    const struct {
        const char* what;
        std::optional<ScanGeometry> geometry;
        std::array<int32_t, 3> point;
        const char* text;
    } cases[] = {
        {"origin", Imported(), {0, 0, 0}, "RAS (mm) = (1.2, 90.0, -10.3)"},
        {"far corner", Imported(), {3, 4, 5}, "RAS (mm) = (-1.3, 87.0, -14.3)"},
        // 89.96 - 90 would print as "-0.0"
        {"zero", Imported(), {90, 0, 2}, "RAS (mm) = (0.2, 0.0, -10.3)"},
        {"orientation unknown", unknown, {1, 1, 1}, ""},
        {"no sidecar", std::nullopt, {1, 1, 1}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorldStatusText(c.geometry, c.point[0], c.point[1], c.point[2]), c.text)
            << c.what;
}

TEST(WorldStatus, FollowsTheDocumentsCurrentPoint) {
    CSulcanDoc doc;
    EXPECT_EQ(WorldCursorStatus(doc), "");  // no point yet
    doc.InstallAnatomy(std::vector<uint8_t>(4 * 5 * 6), {4, 5, 6}, Imported());
    doc.SetCursor(2, 3, 4, 0, false);
    EXPECT_EQ(WorldCursorStatus(doc), "RAS (mm) = (-0.8, 88.0, -13.3)");
    doc.InstallAnatomy(std::vector<uint8_t>(4 * 5 * 6), {4, 5, 6});
    EXPECT_EQ(WorldCursorStatus(doc), "");
}

}  // namespace
}  // namespace sulcan
