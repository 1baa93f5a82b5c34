/*
 * Loads the "Settings" section of the Profile into fields at construction and writes each value
 * back the moment a setter changes it, through Store and WriteInt. Missing values take defaults,
 * and some stored values are clamped or checked on the way in. The six preference colours go
 * through kColourValues, which gives each one its three component names and its fallback. The
 * slice drawing (drawing_) is built from the colours and the greyscale values, so ReadColours must
 * run before RebuildColourTable. StartProjectGrey and SetGrey can change the drawing's greyscale
 * in memory while the stored values stay as they are.
 */
#include "app/AppSettings.h"

#include <algorithm>

#include "platform/text.h"
#include "slices/grey_fit.h"

namespace sulcan {

using namespace setting;

namespace {

// One preference colour: the names of its three component values in the profile, and the colour
// used when a component is missing or outside 0..255.
struct ColourValues {
    const char* red;
    const char* green;
    const char* blue;
    Rgb fallback;
};

// In PreferenceColour order.
const ColourValues kColourValues[kPreferenceColourCount] = {
    {kGrayOvR, kGrayOvG, kGrayOvB, {0, 255, 0}},
    {kGraySelOvR, kGraySelOvG, kGraySelOvB, {0, 0, 255}},
    {kWhiteOvR, kWhiteOvG, kWhiteOvB, {210, 180, 240}},
    {kWhiteSelOvR, kWhiteSelOvG, kWhiteSelOvB, {255, 0, 0}},
    {kCSFOvR, kCSFOvG, kCSFOvB, {255, 255, 0}},
    {kB3dR, kB3dG, kB3dB, {0, 0, 0}},
};

// The valid range is 0..5 (kPreferenceColourCount is 6). DefaultColour, colour and SetColour use
// this check to ignore any other index.
bool IsColourIndex(int which) {
    return which >= 0 && which < kPreferenceColourCount;
}

}  // namespace

// An out-of-range index gives a value-initialised Rgb. For example, DefaultColour(6) is Rgb{},
// while DefaultColour(2) is {210, 180, 240}.
Rgb DefaultColour(int which) {
    return IsColourIndex(which) ? kColourValues[which].fallback : Rgb{};
}

// Clamping changes only the in-memory field; the profile keeps what it had. For example, a stored
// AutosaveMinutes of 500 reads as 120 and -3 reads as 0. ReadColours has to come before
// RebuildColourTable, which packs colours_ into the drawing.
AppSettings::AppSettings(Profile& profile)
    : profile_(profile), locations_(profile) {
    autoSync_ = ReadInt(kAutoSync, 1);
    grabSingly_ = ReadInt(kGrabSingly, 1);
    xyzLock_ = ReadInt(kXYZLock, 1);
    classifySlow_ = ReadInt(kClassifySlow, 0);
    autosaveMinutes_ =
        std::clamp(ReadInt(kAutosaveMinutes, kDefaultAutosaveMinutes), 0, kMaxAutosaveMinutes);
    undoMemoryMb_ = std::clamp(ReadInt(kUndoMemory, kDefaultUndoMemoryMb), 0, kMaxUndoMemoryMb);
    standardEditingKeys_ = ReadInt(kStandardEditingKeys, 0);
    sliceLayout_ = ReadInt(kSliceLayout, 1);
    ReadColours();
    // Cut to kHelpURLMaxLength (255) characters, the same limit SetHelpUrl applies.
    helpUrl_ = TruncateUtf8Chars(profile_.GetString(kSettingsSection, kHelpURL, kHelpURLDefault),
                                 kHelpURLMaxLength);
    // kNoOpenProject stands for "no project was open".
    openProject_ = profile_.GetString(kSettingsSection, kOpenProject, kNoOpenProject);
    grayLayers_ = ReadInt(kNGrayLayers, 3);
    zoom_ = {ReadInt(kZoomx, 3), ReadInt(kZoomy, 3), ReadInt(kZoomz, 3)};
    RebuildColourTable();
    ReadGrey();
    // What the drawing keeps is what overlayOpacity() returns later.
    drawing_.SetOverlayOpacity(ReadInt(kOverlayOpacity, kDefaultOverlayOpacity));
    drawing_.SetCsfInsideVoi(ReadInt(kCsfInsideVoi, 0) == 1);
}

// Every value lives in kSettingsSection; `fallback` is what comes back when the value is missing.
int AppSettings::ReadInt(const char* name, int fallback) const {
    return profile_.GetInt(kSettingsSection, name, fallback);
}

void AppSettings::WriteInt(const char* name, int value) {
    profile_.SetInt(kSettingsSection, name, value);
}

void AppSettings::ReadColours() {
    for (int c = 0; c < kPreferenceColourCount; ++c) {
        const ColourValues& v = kColourValues[c];
        // A component outside 0..255 (an edited profile) falls back to its default.
        auto component = [&](const char* name, uint8_t fallback) {
            // The uint8_t fallback widens to int as the default. A stored 300 gives the fallback,
            // and a stored 128 gives 128.
            const int value = ReadInt(name, fallback);
            return value >= 0 && value <= 255 ? uint8_t(value) : fallback;
        };
        colours_[c] = {component(v.red, v.fallback.r), component(v.green, v.fallback.g),
                       component(v.blue, v.fallback.b)};
    }
}

// The default-constructed GreyRegistryValues supplies the fallback for each of the three values.
// The stored triple is then turned into drawing parameters.
void AppSettings::ReadGrey() {
    const GreyRegistryValues defaults;
    const GreyRegistryValues stored{ReadInt(kBrightness, defaults.brightness),
                                    ReadInt(kContrast, defaults.contrast),
                                    ReadInt(kGamma, defaults.gamma)};
    drawing_.SetGrey(GreyParametersFromRegistry(stored));
}

// Only SetColour calls this, after it has checked the index.
void AppSettings::WriteColour(int which) {
    const ColourValues& v = kColourValues[which];
    WriteInt(v.red, colours_[which].r);
    WriteInt(v.green, colours_[which].g);
    WriteInt(v.blue, colours_[which].b);
}

// Each edge falls back on its own. A profile holding only WinLeft gives the stored left edge plus
// the top, right and bottom of `initial`.
Rect AppSettings::ReadRect(const Rect& initial) const {
    return {ReadInt(kWinLeft, initial.left), ReadInt(kWinTop, initial.top),
            ReadInt(kWinRight, initial.right), ReadInt(kWinBottom, initial.bottom)};
}

void AppSettings::WriteRect(const Rect& rect) {
    WriteInt(kWinLeft, rect.left);
    WriteInt(kWinRight, rect.right);
    WriteInt(kWinTop, rect.top);
    WriteInt(kWinBottom, rect.bottom);
}

// Shared by the integer setters. The field is set first and then written, so the getter and the
// profile hold the same value.
void AppSettings::Store(int& field, const char* name, int value) {
    field = value;
    WriteInt(name, value);
}

void AppSettings::SetAutoSync(int value) {
    Store(autoSync_, kAutoSync, value);
}
void AppSettings::SetGrabSingly(int value) {
    Store(grabSingly_, kGrabSingly, value);
}
void AppSettings::SetXyzLock(int value) {
    Store(xyzLock_, kXYZLock, value);
}
void AppSettings::SetClassifySlow(int value) {
    Store(classifySlow_, kClassifySlow, value);
}

// The clamped value is both kept and written. For example, 200 is stored as 120.
void AppSettings::SetAutosaveMinutes(int minutes) {
    Store(autosaveMinutes_, kAutosaveMinutes, std::clamp(minutes, 0, kMaxAutosaveMinutes));
}

void AppSettings::SetUndoMemoryMb(int megabytes) {
    Store(undoMemoryMb_, kUndoMemory, std::clamp(megabytes, 0, kMaxUndoMemoryMb));
}

// Stored as 1 or 0; the getter tests for == 1.
void AppSettings::SetStandardEditingKeys(bool on) {
    Store(standardEditingKeys_, kStandardEditingKeys, on ? 1 : 0);
}

void AppSettings::SetThreeViewLayout(bool on) {
    Store(sliceLayout_, kSliceLayout, on ? 1 : 0);
}

// An index outside 0..5 returns a zero Rgb.
Rgb AppSettings::colour(int which) const {
    return IsColourIndex(which) ? colours_[which] : Rgb{};
}

// The slice colour table is not rebuilt here; a caller that wants the views to change must call
// RebuildColourTable.
void AppSettings::SetColour(int which, Rgb colour) {
    if (!IsColourIndex(which)) return;
    colours_[which] = colour;
    WriteColour(which);
}

// Writes eighteen component values and still leaves the colour table to RebuildColourTable.
void AppSettings::RestoreDefaultColours() {
    for (int c = 0; c < kPreferenceColourCount; ++c) SetColour(c, DefaultColour(c));
}

// The truncated text is the one kept and the one written.
void AppSettings::SetHelpUrl(const std::string& url) {
    helpUrl_ = TruncateUtf8Chars(url, kHelpURLMaxLength);
    profile_.SetString(kSettingsSection, kHelpURL, helpUrl_);
}

// An empty path is kept and written as kNoOpenProject.
void AppSettings::SetOpenProject(const std::string& path) {
    openProject_ = path.empty() ? kNoOpenProject : path;
    profile_.SetString(kSettingsSection, kOpenProject, openProject_);
}

void AppSettings::SetGrayLayers(int layers) {
    Store(grayLayers_, kNGrayLayers, layers);
}

// The zoom factors reach the profile only here; SetZoom and SetNewViewZoom change memory only.
void AppSettings::WriteZoom() {
    WriteInt(kZoomx, zoom_[0]);
    WriteInt(kZoomy, zoom_[1]);
    WriteInt(kZoomz, zoom_[2]);
}

// Starts from the default display colours and overrides the five tissue entries. The 3D background
// colour (index 5) has no slot in this table.
void AppSettings::RebuildColourTable() {
    ColourTableRgb rgb = DefaultDisplayColoursRgb();
    rgb[kColourWhiteMatter] = PackRgb(colours_[kColourWhite]);
    rgb[kColourSelectedWhite] = PackRgb(colours_[kColourWhiteSelected]);
    rgb[kColourGrayMatter] = PackRgb(colours_[kColourGray]);
    rgb[kColourSelectedGray] = PackRgb(colours_[kColourGraySelected]);
    rgb[kColourCsfMatter] = PackRgb(colours_[kColourCsf]);
    drawing_.SetColours(rgb);
}

// Changes only the drawing; the format is not written to the profile.
void AppSettings::SetDisplayFormat(DisplayFormat format) {
    drawing_.SetFormat(format);
}

void AppSettings::SetOverlayOpacity(int percent) {
    drawing_.SetOverlayOpacity(percent);
    // Writes the drawing's value rather than `percent`, so what gets stored is what the drawing
    // kept after its own range handling.
    WriteInt(kOverlayOpacity, drawing_.overlayOpacity());
}

void AppSettings::SetCsfInsideVoi(bool on) {
    drawing_.SetCsfInsideVoi(on);
    WriteInt(kCsfInsideVoi, on ? 1 : 0);
}

// Writes the three values and then applies them to the drawing, so the profile and the greyscale
// shown agree.
void AppSettings::WriteGrey(const GreyRegistryValues& values) {
    WriteInt(kBrightness, values.brightness);
    WriteInt(kContrast, values.contrast);
    WriteInt(kGamma, values.gamma);
    drawing_.SetGrey(GreyParametersFromRegistry(values));
}

// When `store` is false, only the drawing changes and the profile keeps its earlier values.
void AppSettings::SetGrey(const GreyRegistryValues& values, bool store) {
    if (store)
        WriteGrey(values);
    else
        drawing_.SetGrey(GreyParametersFromRegistry(values));
}

// A project with scan geometry gets a greyscale fitted to its anatomy voxels, in memory only. Any
// other project re-reads the stored values, which undoes a fit left by an earlier project.
void AppSettings::StartProjectGrey(const CSulcanDoc& doc) {
    if (doc.scanGeometry())
        drawing_.SetGrey(GreyParametersFromRegistry(
            FitGreyToAnatomy(doc.anatomy().data(), doc.anatomy().size())));
    else
        ReadGrey();
}

// Defaults when missing: 3D classification off, CSF overlay off, white overlay on. Any nonzero
// stored value reads as true.
ClassifyDialogOptions AppSettings::ReadClassifyOptions() const {
    return {ReadInt(k3DClassify, 0) != 0, ReadInt(kOverlayCSF, 0) != 0,
            ReadInt(kOverlayWhite, 1) != 0};
}

// All nine values are written; ReadClassifyOptions reads back only the last three.
void AppSettings::WriteClassification(const ClassificationRegistryValues& v) {
    const std::pair<const char*, int> values[] = {
        {kCSFMean, v.csfMean},       {kGrayMean, v.grayMean},     {kWhiteMean, v.whiteMean},
        {kNoiseStdev, v.noiseStdev}, {kConfidence, v.confidence}, {kSmoothness, v.smoothness},
        {k3DClassify, v.classify3D}, {kOverlayCSF, v.overlayCsf}, {kOverlayWhite, v.overlayWhite}};
    for (const auto& [name, value] : values) WriteInt(name, value);
}

ThresholdRegistryValues AppSettings::ReadThreshold() const {
    return {ReadInt(kThreshold, kThresholdDefault), ReadInt(kFill, kFillDefault),
            ReadInt(kDoThres, kDoThresDefault), ReadInt(kDoFill, kDoFillDefault)};
}

void AppSettings::WriteThreshold(const ThresholdRegistryValues& v) {
    WriteInt(kThreshold, v.threshold);
    WriteInt(kFill, v.fill);
    WriteInt(kDoThres, v.doThres);
    WriteInt(kDoFill, v.doFill);
}

}  // namespace sulcan
