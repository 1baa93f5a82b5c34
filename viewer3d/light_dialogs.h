#pragma once
// "Edit light settings" (a double-click on a light's marker) and "Set ambient light and
// material gloss" (command "&Gloss / Ambient light") without their windows: fields, ranges,
// colour swatches, the light types and their enabling rule, Auto apply and what each button
// stores in the viewer.
#include <array>
#include <string>

#include "platform/Profile.h"
#include "platform/Ui.h"
#include "viewer3d/lights.h"

namespace sulcan {

class Viewer3DModel;

namespace msg::light_dialog {
inline constexpr const char* kTitle = "Edit light settings";
inline constexpr const char* kSpotlight = "Spotlight";
inline constexpr const char* kPointSource = "Point source";
inline constexpr const char* kWallOfLight = "Wall of light";
inline constexpr const char* kAmbient = "Ambient";
inline constexpr const char* kDiffuse = "Diffuse";
inline constexpr const char* kSpecular = "Specular";
inline constexpr const char* kAmbientLabel = "Background";
inline constexpr const char* kDiffuseLabel = "Main light component";
inline constexpr const char* kSpecularLabel = "Highlights";
inline constexpr const char* kLocationGroup = "Light location as fraction of largest mesh extent";
inline constexpr const char* kSpotGroup = "Spotlight properties";
inline constexpr const char* kDirectionVector = "Direction vector";
inline constexpr const char* kAutoApply = "Auto apply";
inline constexpr const char* kApply = "Apply";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kDelete = "Delete";
}  // namespace msg::light_dialog

namespace msg::gloss_dialog {
inline constexpr const char* kTitle = "Set ambient light and material gloss";
inline constexpr const char* kGloss = "Material gloss (0-1)";
inline constexpr const char* kAmbient = "Ambient light level";
inline constexpr const char* kEdit = "Edit";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kCancel = "Cancel";
}  // namespace msg::gloss_dialog

// A colour component 0..1 as a swatch shows it: trunc(component × 255.9).
uint8_t SwatchComponent(float component);
Rgb SwatchColour(const float rgba[4]);

class LightDialogModel {
  public:
    enum Field {
        kPositionX,
        kPositionY,
        kPositionZ,
        kDirectionX,
        kDirectionY,
        kDirectionZ,
        kCutoff,
        kExponent
    };
    static constexpr int kFieldCount = 8;
    enum Slot { kAmbient, kDiffuse, kSpecular };
    struct FieldInfo {
        const char* caption;
        int id;  // the control's number
        float lo, hi;
        bool spot;  // one of the spotlight's controls
    };
    static const FieldInfo& Info(int field);

    // Opens on light `light` (1..8): its values kept to the fields' ranges and truncated to
    // three decimals, its colour alphas set to 1 and a non-zero w set to 1 (in the viewer at
    // once, whatever button closes the dialog), "Auto apply" from the profile.
    LightDialogModel(Viewer3DModel& viewer, int light, Ui& ui, Profile& profile);

    int light() const { return light_; }
    const std::string& text(int field) const { return texts_[size_t(field)]; }
    void SetText(int field, std::string text) { texts_[size_t(field)] = std::move(text); }
    LightType type() const { return type_; }
    // The spotlight's group and labels are enabled and its edits writable only for a
    // spotlight.
    bool spotControlsEnabled() const { return type_ == LightType::Spotlight; }
    Rgb colour(int slot) const { return colours_[size_t(slot)]; }
    bool autoApply() const { return autoApply_; }
    // "Apply" starts disabled; the first command or notification enables it.
    bool applyEnabled() const { return applyEnabled_; }
    void Notify() { applyEnabled_ = true; }

    // A type button: into a spotlight the cut-off field becomes 30; into or out of a
    // spotlight, Auto apply applies.
    void ChooseType(LightType type);
    // The colour chooser at the swatch's colour; a choice updates the swatch and, with Auto
    // apply, applies. False when nothing was chosen.
    bool ChooseColour(int slot);
    // Ticking applies at once.
    void SetAutoApply(bool on);
    // An edit lost the focus: applies with Auto apply.
    void EditFinished();
    // Reads the fields; the first one refused shows its message and is returned, nothing is
    // stored. Otherwise -1: "3DLightAutoApply", position, direction, cut-off and exponent,
    // the type (a point source or wall of light takes cut-off 180) and the colours go to the
    // light, and the viewer redraws.
    int Apply();
    // "OK": applies; true when the dialog closes.
    bool Ok() { return Apply() < 0; }
    // "Delete": the light goes off; the dialog closes.
    void Delete();

  private:
    Viewer3DModel& viewer_;
    int light_;
    Ui& ui_;
    Profile& profile_;
    std::array<std::string, kFieldCount> texts_;
    std::array<Rgb, 3> colours_;
    LightType type_ = LightType::Spotlight;
    bool autoApply_ = false;
    bool applyEnabled_ = false;
};

class GlossDialogModel {
  public:
    // The gloss kept to 0..1 and the global ambient light's swatch; the ambient alpha is set
    // to 1.
    GlossDialogModel(Viewer3DModel& viewer, Ui& ui);

    const std::string& glossText() const { return gloss_; }
    void SetGlossText(std::string text) { gloss_ = std::move(text); }
    Rgb ambient() const { return ambient_; }
    // "Edit": the colour chooser at the swatch's colour. False when nothing was chosen.
    bool Edit();
    // "OK": the gloss (refused outside 0..1 with the message) and the swatch as the global
    // ambient R, G, B go to the viewer, which redraws; true when the dialog closes.
    bool Ok();

  private:
    Viewer3DModel& viewer_;
    Ui& ui_;
    std::string gloss_;
    Rgb ambient_;
};

}  // namespace sulcan
