/*
 * Moves a ViewerState to and from the profile's "Settings" section. EachValue walks every stored
 * field in one fixed order and hands it to a visitor's Real, Flag or Int. Writer stores each
 * value; Reader loads each one with the field's current value as the default, and skips camera
 * values outside a project restore. A restore starts from a default-built state, so a missing key
 * leaves the default, and then clamps the result into range.
 */
#include "viewer3d/viewer_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "viewer3d/viewer_setting_names.h"

namespace sulcan {

namespace {

using namespace setting;

// Factor between a real and its stored integer: 0.25 is stored as 2500, and reading divides by the
// same factor.
constexpr double kRealScale = 10000;

// Values below lo become lo and values above hi become hi; lo must not be above hi.
float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
void ClampAll(float* values, int count, float lo, float hi) {
    for (int i = 0; i < count; ++i) values[i] = Clamp(values[i], lo, hi);
}

// One pass over every registry value of the state, so that storing and reading cannot drift
// apart. `camera` marks the values that only a project restores.
template <typename Visit>
void EachValue(ViewerState& s, Visit&& visit) {
    // One entry per real field: its key, where it lives in the state, and whether only a project
    // restore may read it.
    struct Real {
        const char* name;
        float* value;
        bool camera;
    };
    const Real reals[] = {
        {kXRotation, &s.rotation[0], true},
        {kYRotation, &s.rotation[1], true},
        {kZRotation, &s.rotation[2], true},
        {kXPan, &s.pan[0], true},
        {kYPan, &s.pan[1], true},
        {kZoom, &s.zoom, true},
        {kXSpinAxis, &s.spinAxis[0], false},
        {kYSpinAxis, &s.spinAxis[1], false},
        {kZSpinAxis, &s.spinAxis[2], false},
        {kSpinRPM, &s.spinRpm, false},
        {kGloss, &s.gloss, false},
    };
    // The order of the visits is the same for storing and for reading; only the visitor differs.
    for (const Real& r : reals) visit.Real(r.name, *r.value, r.camera);
    struct Flag {
        const char* name;
        int32_t* value;
        bool camera;
    };
    const Flag flags[] = {
        {kUseLighting, &s.useLighting, true},
        {kShowLights, &s.showLights, false},
        {kShowCurrentPoint, &s.showCurrentPoint, false},
        {kShowCurrentSlice, &s.showCurrentSlice, false},
        {kPoints, &s.pointsOnly, true},
        {kSmooth, &s.smoothShading, true},
    };
    for (const Flag& f : flags) visit.Flag(f.name, *f.value, f.camera);
    // Per light: six LightPosition components, four each of ambient, diffuse and specular, and
    // three of direction, under keys such as "LightDiffuse[3][1]".
    for (int i = 0; i < ViewerState::kLights; ++i) {
        for (int j = 0; j < 6; ++j)
            visit.Real(LightValueName(kLightPosition, i, j), s.lightPosition[i][j], false);
        for (int j = 0; j < 4; ++j) {
            visit.Real(LightValueName(kLightAmbient, i, j), s.lightAmbient[i][j], false);
            visit.Real(LightValueName(kLightDiffuse, i, j), s.lightDiffuse[i][j], false);
            visit.Real(LightValueName(kLightSpecular, i, j), s.lightSpecular[i][j], false);
        }
        for (int j = 0; j < 3; ++j)
            visit.Real(LightValueName(kLightDirection, i, j), s.lightDirection[i][j], false);
    }
    for (int j = 0; j < 4; ++j)
        visit.Real(IndexedValueName(kAmbient, j), s.globalAmbient[j], false);
    for (int i = 0; i < ViewerState::kLights; ++i)
        visit.Flag(IndexedValueName(kLightOn, i), s.lightOn[i], false);
    // Placement fields go through Int, which has no camera argument, so they are read in both
    // restore modes.
    WindowPlacement& p = s.placement;
    const std::pair<const char*, int32_t*> placement[] = {
        {kPlacementLength, &p.length},   {kPlacementFlags, &p.flags},
        {kPlacementShowCmd, &p.showCmd}, {kPlacementMinX, &p.minX},
        {kPlacementMinY, &p.minY},       {kPlacementMaxX, &p.maxX},
        {kPlacementMaxY, &p.maxY},       {kPlacementLeft, &p.left},
        {kPlacementTop, &p.top},         {kPlacementRight, &p.right},
        {kPlacementBottom, &p.bottom},
    };
    for (const auto& [name, value] : placement) visit.Int(name, *value);
}

struct Writer {
    Profile& profile;
    // The camera mark is ignored here: every value is written.
    void Real(const std::string& name, float& v, bool) {
        profile.SetInt(kSettingsSection, name, StoredReal(v));
    }
    void Flag(const std::string& name, int32_t& v, bool) {
        // Any nonzero flag is written as 1.
        profile.SetInt(kSettingsSection, name, v ? 1 : 0);
    }
    void Int(const std::string& name, int32_t& v) { profile.SetInt(kSettingsSection, name, v); }
};

// Reads into fields that hold their defaults, so a missing value keeps the default.
struct Reader {
    Profile& profile;
    bool project;
    void Real(const std::string& name, float& v, bool camera) {
        // In a normal restore, camera values keep the defaults of the fresh state.
        if (camera && !project) return;
        // The default passed is the field's own stored form, so a missing key gives back the
        // default, truncated to four decimals: a zoom of 1 passes 10000 and reads as 1.0.
        v = float(profile.GetInt(kSettingsSection, name, StoredReal(v)) / kRealScale);
    }
    void Flag(const std::string& name, int32_t& v, bool camera) {
        if (camera && !project) return;
        // The comparison stores 0 or 1, whatever nonzero value the profile held.
        v = profile.GetInt(kSettingsSection, name, v) != 0;
    }
    void Int(const std::string& name, int32_t& v) { v = profile.GetInt(kSettingsSection, name, v); }
};

}  // namespace

std::string IndexedValueName(const char* base, int index) {
    return std::string(base) + "[" + std::to_string(index) + "]";
}

std::string LightValueName(const char* base, int light, int component) {
    return IndexedValueName(base, light) + "[" + std::to_string(component) + "]";
}

int32_t StoredReal(float value) {
    // Truncation goes toward zero: 1.23456 gives 12345, and -0.00009 gives 0. The clamp comes
    // before the cast because converting an out-of-range double to int32 is undefined.
    const double v = std::trunc(double(value) * kRealScale);
    // A NaN survives trunc and clamp, so it is caught here.
    if (std::isnan(v)) return 0;
    return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

void StoreViewerSettings(const ViewerState& state, Profile& profile) {
    // EachValue takes a non-const state, so it works on a copy of the const argument.
    ViewerState s = state;
    // Only the copy is changed; the caller's state keeps its reserved value.
    s.reserved = 0;
    EachValue(s, Writer{profile});
    // SpinActive is outside EachValue, so Reader never reads it back.
    profile.SetInt(kSettingsSection, kSpinActive, s.spinActive ? 1 : 0);
    profile.SetString(kSettingsSection, kCurrent3DFile, s.MeshFileName());
}

void RestoreViewerSettings(ViewerState& state, Profile& profile, RestoreMode mode) {
    ViewerState fresh;
    fresh.meshFile = state.meshFile;
    // Placement is copied so that a missing Placement key keeps the window's current value rather
    // than zero.
    fresh.placement = state.placement;  // "the window's" until the stored values are read
    EachValue(fresh, Reader{profile, mode == RestoreMode::Project});
    // Always off after a restore, whatever was stored.
    fresh.spinActive = 0;
    ClampViewerState(fresh);
    // The caller's state is replaced only after every value has been read and clamped.
    state = fresh;
}

WindowPlacement ReadStoredPlacement(Profile& profile) {
    ViewerState s;
    // Zeroed so that each missing placement key yields 0.
    s.placement = {};
    // Hides Reader's Real and Flag with no-ops, so only Int reads; the false project mode has no
    // effect.
    struct PlacementOnly : Reader {
        void Real(const std::string&, float&, bool) {}
        void Flag(const std::string&, int32_t&, bool) {}
    };
    EachValue(s, PlacementOnly{{profile, false}});
    return s.placement;
}

void FixSpinAxis(float axis[3]) {
    // Exact comparison: only an axis whose components are all zero is replaced.
    if (axis[0] == 0 && axis[1] == 0 && axis[2] == 0) axis[0] = 1;
}

void ClampViewerState(ViewerState& s) {
    ClampAll(s.rotation, 3, -360, 360);
    ClampAll(s.pan, 2, -50, 50);
    ClampAll(s.spinAxis, 3, -99, 99);
    s.spinRpm = Clamp(s.spinRpm, 0, 240);
    // The lower bound 0.01 keeps the zoom above zero.
    s.zoom = Clamp(s.zoom, 0.01f, 100);
    s.gloss = Clamp(s.gloss, 0, 1);
    ClampAll(s.globalAmbient, 4, 0, 1);
    for (int i = 0; i < ViewerState::kLights; ++i) {
        ClampAll(s.lightAmbient[i], 4, 0, 1);
        ClampAll(s.lightDiffuse[i], 4, 0, 1);
        ClampAll(s.lightSpecular[i], 4, 0, 1);
        // Position components 4 and 5 are clamped to 0..180 and 0..128; components 0 to 3 are not
        // clamped.
        s.lightPosition[i][4] = Clamp(s.lightPosition[i][4], 0, 180);
        s.lightPosition[i][5] = Clamp(s.lightPosition[i][5], 0, 128);
    }
    // Runs after the clamps, which cannot turn a nonzero axis into zero.
    FixSpinAxis(s.spinAxis);
}

}  // namespace sulcan
