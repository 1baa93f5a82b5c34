/*
 * Checks how the viewer state is stored in and restored from a settings profile. Each real value
 * goes in as a truncated integer in ten-thousandths under its own key, with indexed names for
 * arrays and lights. A Normal restore, used for a new mesh, resets the camera and display but
 * keeps spin, lights, highlights and placement. A Project restore also brings back camera and
 * display. Missing keys give defaults, and values read back are clamped to their ranges.
 */
#include "viewer3d/viewer_settings.h"

#include <gtest/gtest.h>

#include "platform/MemoryProfile.h"
#include "viewer3d/viewer_setting_names.h"

namespace sulcan {
namespace {

using namespace setting;

int Int(MemoryProfile& p, const std::string& name) {
    // -999999 marks a key that was never written.
    return p.GetInt(kSettingsSection, name, -999999);
}

// A state with every value away from its default.
ViewerState Busy() {
    ViewerState s;
    s.placement = {44, 0, 1, -1, -1, -1, -1, 20, 30, 620, 530};
    s.SetMeshFileName("/m/brain.QxM");
    s.rotation[0] = 12.34567f, s.rotation[1] = -45.5f, s.rotation[2] = 300;
    s.pan[0] = 1.5f, s.pan[1] = -2.25f;
    s.zoom = 3.5f;
    s.spinAxis[0] = 0, s.spinAxis[1] = 1, s.spinAxis[2] = 0;
    s.spinRpm = 12;
    s.spinActive = 1;
    s.useLighting = 1, s.showLights = 1, s.showCurrentPoint = 1, s.showCurrentSlice = 1;
    s.smoothShading = 0, s.pointsOnly = 1;
    s.gloss = 0.5f;
    s.globalAmbient[3] = 0.75f;
    s.lightOn[3] = 1;
    s.lightPosition[3][0] = -0.75f;
    s.lightPosition[7][5] = 5;
    s.lightDiffuse[2][1] = 0.25f;
    s.lightDirection[4][2] = -1000;
    return s;
}

TEST(ViewerSettings, IndexedValueNames) {
    EXPECT_EQ(IndexedValueName(kAmbient, 3), "Ambient[3]");
    EXPECT_EQ(IndexedValueName(kLightOn, 7), "LightOn[7]");
    EXPECT_EQ(LightValueName(kLightDirection, 7, 2), "LightDirection[7][2]");
}

TEST(ViewerSettings, StoredAsTruncatedTenThousandthsUnderTheirKeys) {
    MemoryProfile p;
    ViewerState s = Busy();
    s.reserved = 7;
    s.showLights = 5;  // a flag is stored as 0 or 1
    StoreViewerSettings(s, p);
    // 12.34567 × 10000 is truncated to 123456.
    EXPECT_EQ(Int(p, kXRotation), 123456);
    EXPECT_EQ(Int(p, kYRotation), -455000);
    EXPECT_EQ(Int(p, kZoom), 35000);
    EXPECT_EQ(Int(p, kYPan), -22500);
    EXPECT_EQ(Int(p, kSpinRPM), 120000);
    EXPECT_EQ(Int(p, kSpinActive), 1);
    EXPECT_EQ(Int(p, kShowLights), 1);
    EXPECT_EQ(Int(p, kSmooth), 0);
    EXPECT_EQ(Int(p, kGloss), 5000);
    EXPECT_EQ(Int(p, "Ambient[3]"), 7500);
    EXPECT_EQ(Int(p, "LightOn[3]"), 1);
    EXPECT_EQ(Int(p, "LightOn[2]"), 0);
    EXPECT_EQ(Int(p, "LightPosition[3][0]"), -7500);
    EXPECT_EQ(Int(p, "LightPosition[7][5]"), 50000);
    EXPECT_EQ(Int(p, "LightPosition[0][4]"), 300000);  // the default cut-off, 30
    EXPECT_EQ(Int(p, "LightDiffuse[2][1]"), 2500);
    // -1000 becomes -10000000 in ten-thousandths.
    EXPECT_EQ(Int(p, "LightDirection[4][2]"), -10000000);
    EXPECT_EQ(Int(p, "LightSpecular[7][3]"), 10000);
    EXPECT_EQ(Int(p, kPlacementLength), 44);
    EXPECT_EQ(Int(p, kPlacementMinX), -1);
    EXPECT_EQ(Int(p, kPlacementBottom), 530);
    EXPECT_EQ(p.GetString(kSettingsSection, kCurrent3DFile, "?"), "/m/brain.QxM");
    // Truncation toward zero, and values beyond int32 kept at its ends.
    EXPECT_EQ(StoredReal(-0.00009f), 0);
    // The float nearest 0.29 lies just below it, so truncation gives 2899.
    EXPECT_EQ(StoredReal(0.29f), 2899);
    EXPECT_EQ(StoredReal(1e9f), 2147483647);
    EXPECT_EQ(StoredReal(-1e9f), -2147483647 - 1);
}

TEST(ViewerSettings, ANewMeshKeepsSpinLightsAndHighlightsButNotTheCamera) {
    MemoryProfile p;
    StoreViewerSettings(Busy(), p);
    ViewerState s;
    s.SetMeshFileName("/m/next.QxM");
    // A Normal restore of a state that already names a mesh keeps that name rather than the stored
    // one.
    RestoreViewerSettings(s, p, RestoreMode::Normal);
    const ViewerState d;
    // Reset: rotation, zoom, pan, lighting, smooth, points; the spin stays off.
    EXPECT_EQ(s.rotation[0], 0);
    EXPECT_EQ(s.pan[1], 0);
    EXPECT_EQ(s.zoom, 1);
    EXPECT_EQ(s.useLighting, 0);
    EXPECT_EQ(s.smoothShading, 1);
    EXPECT_EQ(s.pointsOnly, 0);
    EXPECT_EQ(s.spinActive, 0);
    // Kept: spin axis and speed, lights, highlights, gloss, placement; and the mesh's name.
    EXPECT_EQ(s.spinAxis[1], 1);
    EXPECT_EQ(s.spinRpm, 12);
    EXPECT_EQ(s.showLights, 1);
    EXPECT_EQ(s.showCurrentPoint, 1);
    EXPECT_EQ(s.showCurrentSlice, 1);
    EXPECT_EQ(s.gloss, 0.5f);
    EXPECT_EQ(s.lightOn[3], 1);
    EXPECT_EQ(s.lightPosition[3][0], -0.75f);
    EXPECT_EQ(s.lightDirection[4][2], -1000);
    EXPECT_EQ(s.globalAmbient[3], 0.75f);
    EXPECT_EQ(s.placement.right, 620);
    EXPECT_EQ(s.MeshFileName(), "/m/next.QxM");
}

TEST(ViewerSettings, AProjectRestoresTheCameraAndDisplayToo) {
    MemoryProfile p;
    StoreViewerSettings(Busy(), p);
    ViewerState s;
    RestoreViewerSettings(s, p, RestoreMode::Project);
    // The stored 123456 reads back as 12.3456; the truncated digit is lost.
    EXPECT_FLOAT_EQ(s.rotation[0], 12.3456f);
    EXPECT_EQ(s.rotation[1], -45.5f);
    EXPECT_EQ(s.pan[0], 1.5f);
    EXPECT_EQ(s.zoom, 3.5f);
    EXPECT_EQ(s.useLighting, 1);
    EXPECT_EQ(s.smoothShading, 0);
    EXPECT_EQ(s.pointsOnly, 1);
    EXPECT_EQ(s.spinActive, 0);       // written, never read back
    EXPECT_EQ(s.MeshFileName(), "");  // neither is the file name
}

TEST(ViewerSettings, MissingValuesGiveDefaultsAndReadValuesAreClamped) {
    MemoryProfile empty;
    ViewerState s = Busy();
    // An empty profile gives every restored field its default; the mesh file name and placement
    // are left as they were.
    RestoreViewerSettings(s, empty, RestoreMode::Project);
    ViewerState expected;
    expected.SetMeshFileName("/m/brain.QxM");
    expected.placement = Busy().placement;
    EXPECT_EQ(s, expected);

    MemoryProfile p;
    // Read back: 500 degrees is clamped to 360, pan -60 to -50, zoom 0 to 0.01, 300 rpm to 240,
    // gloss 2 to 1, ambient below 0 to 0, specular 9.9999 to 1, cut-off 200 to 180 and -0.001 to
    // 0. The position 99 is kept.
    const std::pair<std::string, int> wild[] = {
        {kXRotation, 5000000},
        {kYPan, -600000},
        {kZoom, 0},
        {kSpinRPM, 3000000},
        {kGloss, 20000},
        {"Ambient[1]", -5},
        {"LightSpecular[6][2]", 99999},
        {"LightPosition[5][4]", 2000000},
        {"LightPosition[5][5]", -10},
        {"LightPosition[5][0]", 990000},
        {kXSpinAxis, 0},
        {kYSpinAxis, 0},
        {kZSpinAxis, 0},
    };
    for (const auto& [name, value] : wild) p.SetInt(kSettingsSection, name, value);
    RestoreViewerSettings(s, p, RestoreMode::Project);
    EXPECT_EQ(s.rotation[0], 360);
    EXPECT_EQ(s.pan[1], -50);
    EXPECT_FLOAT_EQ(s.zoom, 0.01f);
    EXPECT_EQ(s.spinRpm, 240);
    EXPECT_EQ(s.gloss, 1);
    EXPECT_EQ(s.globalAmbient[1], 0);
    EXPECT_EQ(s.lightSpecular[6][2], 1);
    EXPECT_EQ(s.lightPosition[5][4], 180);
    EXPECT_EQ(s.lightPosition[5][5], 0);
    EXPECT_EQ(s.lightPosition[5][0], 99);  // positions are not limited here
    // A spin axis of all zeros reads back as (1, 0, 0).
    EXPECT_EQ(s.spinAxis[0], 1);
    EXPECT_EQ(s.spinAxis[1], 0);
    EXPECT_EQ(s.spinAxis[2], 0);
}

}  // namespace
}  // namespace sulcan
