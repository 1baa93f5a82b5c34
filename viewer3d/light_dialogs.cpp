/*
 * Holds the two lighting dialogs' state apart from their windows. The light dialog copies one
 * light's values from the viewer state into field texts, a type and three swatches. Each user
 * action calls Notify, which enables "Apply", and with Auto apply writes everything back through
 * Apply. Apply checks every field before it stores anything. The gloss dialog does the same for
 * the gloss and global ambient, but only on OK.
 */
#include "viewer3d/light_dialogs.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/format.h"
#include "platform/ranged_field.h"
#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/dialog_fields.h"
#include "viewer3d/viewer_setting_names.h"

namespace sulcan {

namespace {

using L = LightDialogModel;

// Rows are indexed by the Field enum, so their order must match it. Position rows are fractions of
// the mesh radius kept to -9..9. The last flag marks the spotlight-only controls.
constexpr L::FieldInfo kFields[] = {
    {"X", 1211, -9, 9, false},
    {"Y", 1212, -9, 9, false},
    {"Z", 1213, -9, 9, false},
    {"X", 1208, -1000, 1000, true},
    {"Y", 1209, -1000, 1000, true},
    {"Z", 1210, -1000, 1000, true},
    {"Cut-off angle (degrees)", 1006, 0, 180, true},
    {"Spot focus (0-128)", 1007, 0, 128, true},
};

// NaN becomes the low end, anything else is clamped: Kept(200, 0, 180) is 180.
float Kept(float v, float lo, float hi) {
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

// Only R, G and B are written; the alpha stays as it was.
void StoreColour(Rgb c, float* rgba) {
    rgba[0] = c.r / 255.0f, rgba[1] = c.g / 255.0f, rgba[2] = c.b / 255.0f;
}

}  // namespace

uint8_t SwatchComponent(float component) {
    // 255.9 lets 1.0 reach 255 while every value rounds down: 0.5 gives 127.95, then 127.
    return uint8_t(Kept(component, 0, 1) * 255.9f);
}

Rgb SwatchColour(const float rgba[4]) {
    return {SwatchComponent(rgba[0]), SwatchComponent(rgba[1]), SwatchComponent(rgba[2])};
}

const L::FieldInfo& L::Info(int field) {
    return kFields[field];
}

L::LightDialogModel(Viewer3DModel& viewer, int light, Ui& ui, Profile& profile)
    : viewer_(viewer), light_(light), ui_(ui), profile_(profile) {
    autoApply_ = profile_.GetInt(kSettingsSection, setting::k3DLightAutoApply,
                                 setting::k3DLightAutoApplyDefault) != 0;
    ViewerState& s = viewer_.state();
    // Lights are numbered from 1; the state's arrays from 0.
    const int i = light_ - 1;
    float* p = s.lightPosition[i];
    // In Field order: position x, y, z, direction x, y, z, then the cut-off p[4] and the exponent
    // p[5].
    const float values[kFieldCount] = {
        p[0], p[1], p[2], s.lightDirection[i][0], s.lightDirection[i][1], s.lightDirection[i][2],
        p[4], p[5]};
    for (int f = 0; f < kFieldCount; ++f)
        texts_[size_t(f)] = TruncatedText(Kept(values[f], kFields[f].lo, kFields[f].hi), 3);
    // w = 0 marks a wall of light. Any other w is written back as 1 at once, and a cut-off that
    // clamps to 180 makes a point source (200 does too).
    if (p[3] == 0) {
        type_ = LightType::WallOfLight;
    } else {
        p[3] = 1;
        type_ = Kept(p[4], 0, 180) == 180 ? LightType::PointSource : LightType::Spotlight;
    }
    float* colours[3] = {s.lightAmbient[i], s.lightDiffuse[i], s.lightSpecular[i]};
    for (int c = 0; c < 3; ++c) {
        colours[c][3] = 1;
        colours_[size_t(c)] = SwatchColour(colours[c]);
    }
}

// Notify runs first, so "Apply" is enabled even when the type is unchanged. A switch between point
// source and wall of light changes only the type.
void L::ChooseType(LightType type) {
    Notify();
    const LightType was = type_;
    type_ = type;
    if (type == LightType::Spotlight && was != LightType::Spotlight) {
        texts_[kCutoff] = "30";
        if (autoApply_) Apply();
    } else if (type != LightType::Spotlight && was == LightType::Spotlight) {
        if (autoApply_) Apply();
    }
}

bool L::ChooseColour(int slot) {
    Notify();
    const std::optional<Rgb> chosen = ui_.ChooseColour(colours_[size_t(slot)]);
    if (!chosen) return false;
    colours_[size_t(slot)] = *chosen;
    if (autoApply_) Apply();
    return true;
}

void L::SetAutoApply(bool on) {
    Notify();
    autoApply_ = on;
    if (on) Apply();
}

void L::EditFinished() {
    Notify();
    if (autoApply_) Apply();
}

// All texts are converted into v before anything is stored, so a refused field leaves the viewer
// and the profile as they were.
int L::Apply() {
    float v[kFieldCount];
    for (int f = 0; f < kFieldCount; ++f) {
        const std::optional<double> n =
            RangedField::Real(kFields[f].lo, kFields[f].hi).Read(texts_[size_t(f)], ui_);
        if (!n) return f;
        v[f] = float(*n);
    }
    profile_.SetInt(kSettingsSection, setting::k3DLightAutoApply, autoApply_ ? 1 : 0);
    ViewerState& s = viewer_.state();
    const int i = light_ - 1;
    float* p = s.lightPosition[i];
    std::copy_n(v + kPositionX, 3, p);
    std::copy_n(v + kDirectionX, 3, s.lightDirection[i]);
    p[4] = v[kCutoff];
    p[5] = v[kExponent];
    // The type overrides the fields: point source and wall store cut-off 180 whatever was typed,
    // and only the wall stores w = 0.
    switch (type_) {
        case LightType::PointSource:
            p[4] = 180, p[3] = 1;
            break;
        case LightType::WallOfLight:
            p[4] = 180, p[3] = 0;
            break;
        case LightType::Spotlight:
            p[3] = 1;
            break;
    }
    StoreColour(colours_[kAmbient], s.lightAmbient[i]);
    StoreColour(colours_[kDiffuse], s.lightDiffuse[i]);
    StoreColour(colours_[kSpecular], s.lightSpecular[i]);
    viewer_.Invalidate();
    return -1;
}

void L::Delete() {
    // Only the on flag is cleared; the light's other values stay in the state.
    viewer_.state().lightOn[light_ - 1] = 0;
    viewer_.Invalidate();
}

GlossDialogModel::GlossDialogModel(Viewer3DModel& viewer, Ui& ui) : viewer_(viewer), ui_(ui) {
    ViewerState& s = viewer_.state();
    gloss_ = Format("%g", double(Kept(s.gloss, 0, 1)));
    ambient_ = SwatchColour(s.globalAmbient);
    s.globalAmbient[3] = 1;
}

bool GlossDialogModel::Edit() {
    const std::optional<Rgb> chosen = ui_.ChooseColour(ambient_);
    if (!chosen) return false;
    ambient_ = *chosen;
    return true;
}

// The swatch chosen by Edit reaches the viewer only here.
bool GlossDialogModel::Ok() {
    const std::optional<double> gloss = RangedField::Real(0, 1).Read(gloss_, ui_);
    if (!gloss) return false;
    ViewerState& s = viewer_.state();
    s.gloss = float(*gloss);
    StoreColour(ambient_, s.globalAmbient);
    viewer_.Invalidate();
    return true;
}

}  // namespace sulcan
