/*
 * Backs the visualisation settings sheet with page models that need no window. Each page holds
 * copies of its settings and binds NumberEdits to those copies. A NumberEdit keeps its shown text
 * apart from its field: Show copies the field into the text, and Commit checks the text against
 * its range and, if valid, writes the field. VisSheetModel owns one model per page, lets the
 * active page refuse to be left while an edit is invalid, records which edit refused, and writes
 * every page back into the project settings when Store is called.
 */
#include "mesh/vis_sheet.h"

#include <algorithm>

#include "platform/Ui.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace sulcan {

namespace {

// Indexed by page number, so the order must match the page indexes that VisSheetModel::page
// switches on.
constexpr const char* kPageCaptions[kVisPageCount] = {
    msg::vis::kStructural, msg::vis::kOverlays,   msg::vis::kSmoothing1,
    msg::vis::kDecimation, msg::vis::kSmoothing2, msg::vis::kOutput,
};
// Upper bound of the layer count for both the edit and SetLayers.
constexpr int kMaxGrayLayers = 50;

}  // namespace

const char* VisPageCaption(int page) {
    return page >= 0 && page < kVisPageCount ? kPageCaptions[page] : "";
}

int32_t OutputFormatOfIndex(int index) {
    return index == 1 ? kFormatVrml : kFormatQxm;
}

// Any format but VRML maps to index 0, so an unknown stored format reads back as the binary one.
int OutputFormatIndex(int32_t format) {
    return format == kFormatVrml ? 1 : 0;
}

std::string WithFormatExtension(const std::string& name, int32_t format) {
    // An empty name stays empty rather than becoming a bare extension.
    if (name.empty()) return name;
    std::string stem;
    // A .qxm or .wrl ending in any case is replaced, a name whose FileNameOf part has no dot gets
    // the ending appended, and any other ending is left alone. Examples: brain.qxm to binary
    // becomes brain.QxM, brain to VRML becomes brain.wrl, brain.stl stays brain.stl.
    if (EndsWithNoCase(name, ".qxm") || EndsWithNoCase(name, ".wrl"))
        stem = name.substr(0, name.size() - 4);
    else if (FileNameOf(name).find('.') == std::string::npos)
        stem = name;
    else
        return name;
    return stem + (format == kFormatVrml ? ".wrl" : ".QxM");
}

// ---------------------------------------------------------------- number edits

NumberEdit NumberEdit::Integer(const char* caption, int32_t& field, int32_t lo, int32_t hi) {
    // Each factory binds the edit to the caller's field by pointer, so the field must outlive the
    // edit, and it shows the field's value at once.
    NumberEdit e(caption, RangedField::Integer(lo, hi));
    e.integerField_ = &field;
    e.Show();
    return e;
}

NumberEdit NumberEdit::Number(const char* caption, float& field, float lo, float hi) {
    NumberEdit e(caption, RangedField::Real(lo, hi));
    e.numberField_ = &field;
    e.Show();
    return e;
}

NumberEdit NumberEdit::Unchecked(const char* caption, float& field) {
    NumberEdit e(caption, RangedField::AnyReal());
    e.numberField_ = &field;
    e.Show();
    return e;
}

void NumberEdit::Show() {
    // Rebuilds the text from the field, discarding whatever was typed.
    text_ = integer() ? Format("%d", *integerField_) : RealText(*numberField_);
}

std::optional<double> NumberEdit::Value() const {
    // Parses the current text without touching the field; empty when the text is not valid for the
    // range.
    return range_.Read(text_).value;
}

bool NumberEdit::Commit(Ui* ui) {
    // Invalid text leaves the field unchanged and the text as typed; the prompt appears only when
    // a Ui is given.
    const FieldInput in = range_.Read(text_);
    if (!in.value) {
        if (ui) ui->Message(in.prompt, {}, Buttons::Ok, Icon::Exclamation);
        return false;
    }
    if (integer())
        *integerField_ = int32_t(*in.value);
    else
        *numberField_ = float(*in.value);
    // Showing again gives the text the stored value's own formatting.
    Show();
    return true;
}

// ---------------------------------------------------------------- pages

void VisPageModel::ShowEdits() {
    for (NumberEdit& e : edits_) e.Show();
}

void VisPageModel::ShowFields() {
    ShowEdits();
}

std::optional<int> VisPageModel::Leave(Ui& ui) {
    // Edits are committed in order and the first refusal stops the loop, returning its index for
    // focus; edits before it stay committed.
    for (size_t i = 0; i < edits_.size(); ++i)
        if (!edits_[i].Commit(&ui)) return int(i);
    return std::nullopt;
}

void VisPageModel::KeepValidTexts() {
    // Without a Ui, invalid edits fail silently and keep their fields while valid ones are
    // written.
    for (NumberEdit& e : edits_) e.Commit(nullptr);
}

// layersReadOnly_ is true exactly when there are no layers, the state ChooseWhiteGray selects.
StructurePageModel::StructurePageModel(ProjectSettings& settings, FileLocations& locations, Ui& ui)
    : settings_(settings),
      locations_(locations),
      ui_(ui),
      grayFile_(TruncateUtf8Chars(settings.FileName(ProjectFile::GrayGraph, false), kVisPathLimit)),
      layers_(settings.SetGrayLayers(-1)),
      layersReadOnly_(layers_ == 0),
      curvature_(settings.flag(ProjectSettings::Flag::CurvatureBrightness)),
      voxel_{settings.voxelSize()[0], settings.voxelSize()[1], settings.voxelSize()[2]},
      isosurfacer_(settings.SetIsosurfacer(-1)) {
    namespace m = msg::vis;
    // The layers edit has no caption and comes first; edit(kLayers) depends on this order.
    edits_.push_back(NumberEdit::Integer("", layers_, 0, kMaxGrayLayers));
    edits_.push_back(NumberEdit::Number(m::kVoxelX, voxel_[0], 0.1f, 10.0f));
    edits_.push_back(NumberEdit::Number(m::kVoxelY, voxel_[1], 0.1f, 10.0f));
    edits_.push_back(NumberEdit::Number(m::kVoxelZ, voxel_[2], 0.1f, 10.0f));
}

void StructurePageModel::TypeGrayFile(const std::string& text) {
    grayFile_ = TruncateUtf8Chars(text, kVisPathLimit);
}

void StructurePageModel::BrowseGrayFile() {
    FileRequest request;
    request.mode = FileRequest::Mode::Open;
    request.filter = msg::vis::kGrayFilter;
    request.initialPath = settings_.MakeAbsolute(grayFile_);
    request.fileMustExist = true;
    const std::optional<FileChoice> choice = ui_.ChooseFile(request);
    if (!choice) return;
    locations_.RecordLastLocation(kLocationGray, choice->path);
    // The chosen path goes into the settings and is read back, so the page shows the settings'
    // form of it, truncated.
    settings_.SetFileName(ProjectFile::GrayGraph, choice->path);
    grayFile_ = TruncateUtf8Chars(settings_.FileName(ProjectFile::GrayGraph, false), kVisPathLimit);
}

std::string StructurePageModel::nextLayerText() const {
    // Example: 3 layers give the caption for layer 4.
    return Format(msg::vis::kAndNextLayer, layers_ + 1);
}

void StructurePageModel::SetLayers(int32_t n) {
    // Counts outside 0..50 are clamped, and the text is redrawn, dropping any typed text.
    layers_ = std::clamp(n, 0, kMaxGrayLayers);
    layersReadOnly_ = layers_ == 0;
    edit(kLayers).Show();
}

void StructurePageModel::ChooseWhiteGray() {
    SetLayers(0);
}

void StructurePageModel::ChooseBetweenLayers() {
    // Choosing the mode already chosen keeps the number of layers.
    if (!betweenLayers()) SetLayers(1);
}

void StructurePageModel::StepLayers(int delta) {
    // Steps from the typed value when it parses, otherwise from the stored count: typed 7 with +1
    // gives 8; the result is then clamped.
    const std::optional<double> typed = edit(kLayers).Value();
    SetLayers((typed ? int32_t(*typed) : layers_) + delta);
}

bool StructurePageModel::CommitEdit(int e) {
    if (!edit(e).Commit(&ui_)) return false;
    // Re-applies the committed count so the read-only state and text follow it.
    if (e == kLayers) SetLayers(layers_);
    return true;
}

void StructurePageModel::ShowFields() {
    ShowEdits();
    layersReadOnly_ = layers_ == 0;
}

std::optional<int> StructurePageModel::Leave(Ui& ui) {
    const std::optional<int> refused = VisPageModel::Leave(ui);
    // The mode follows the number checked in; a refused number stays as typed.
    if (refused != kLayers) layersReadOnly_ = layers_ == 0;
    return refused;
}

void StructurePageModel::Store(ProjectSettings& settings) const {
    settings.SetFileName(ProjectFile::GrayGraph, grayFile_);
    settings.SetGrayLayers(layers_);
    settings.SetFlag(ProjectSettings::Flag::CurvatureBrightness, curvature_);
    settings.SetVoxelSize(voxel_[0], voxel_[1], voxel_[2]);
    settings.SetIsosurfacer(isosurfacer_);
}

OverlaysPageModel::OverlaysPageModel(const ProjectSettings& settings)
    : rois_(settings.flag(ProjectSettings::Flag::OverlayRois)),
      functional_(settings.flag(ProjectSettings::Flag::OverlayFunctional)),
      cuts_(settings.flag(ProjectSettings::Flag::OverlayCuts)),
      clip_(settings.flag(ProjectSettings::Flag::ClipFunctionalToRois)),
      modulation_(settings.modulationDepth()),
      migration_(settings.migrationMode()),
      grow_(settings.growVoxels()) {
    edits_.push_back(NumberEdit::Number(msg::vis::kModulationDepth, modulation_, 0.0f, 1.0f));
    edits_.push_back(NumberEdit::Integer(msg::vis::kGrowBy, grow_, 0, 50));
}

void OverlaysPageModel::SetMigrationMode(int mode) {
    // Modes outside 0..3 are ignored and the current mode kept.
    if (mode >= 0 && mode <= 3) migration_ = mode;
}

void OverlaysPageModel::Store(ProjectSettings& settings) const {
    using F = ProjectSettings::Flag;
    settings.SetFlag(F::OverlayRois, rois_);
    settings.SetFlag(F::OverlayFunctional, functional_);
    settings.SetFlag(F::OverlayCuts, cuts_);
    settings.SetFlag(F::ClipFunctionalToRois, clip_);
    settings.SetModulationDepth(modulation_);
    settings.SetMigrationMode(migration_);
    settings.SetGrowVoxels(grow_);
}

SmoothingPageModel::SmoothingPageModel(int page, const SmoothingParameters& block)
    : page_(page), block_(block) {
    namespace m = msg::vis;
    edits_.push_back(NumberEdit::Number(m::kConvergence, block_.convergence, 0.0f, 1.0f));
    edits_.push_back(NumberEdit::Integer(m::kMaxIterations, block_.maxIterations, 0, INT32_MAX));
    // Relaxation is the only smoothing edit accepted without range limits.
    edits_.push_back(NumberEdit::Unchecked(m::kRelaxation, block_.relaxation));
    edits_.push_back(NumberEdit::Number(m::kFeatureAngle, block_.featureAngle, 0.0f, 180.0f));
    edits_.push_back(NumberEdit::Number(m::kEdgeAngle, block_.edgeAngle, 0.0f, 180.0f));
}

const char* SmoothingPageModel::line() const {
    // Any page but the second smoothing page uses the first smoothing line.
    return page_ == kVisSmoothing2 ? msg::vis::kSmoothing2Line : msg::vis::kSmoothing1Line;
}

void SmoothingPageModel::Defaults() {
    // The edits point into block_, so assigning the defaults keeps them bound; ShowEdits then
    // redraws them.
    block_ = SmoothingParameters{};
    ShowEdits();
}

DecimationPageModel::DecimationPageModel(const DecimationParameters& block) : block_(block) {
    namespace m = msg::vis;
    DecimationParameters& d = block_;
    edits_.push_back(NumberEdit::Number(m::kInitialFeatureAngle, d.initialFeatureAngle, 0, 180));
    edits_.push_back(
        NumberEdit::Number(m::kFeatureAngleIncrement, d.featureAngleIncrement, 0, 180));
    edits_.push_back(NumberEdit::Number(m::kMaxFeatureAngle, d.maxFeatureAngle, 0, 180));
    edits_.push_back(NumberEdit::Number(m::kInitialError, d.initialError, 0, 1));
    edits_.push_back(NumberEdit::Number(m::kErrorIncrement, d.errorIncrement, 0, 1));
    edits_.push_back(NumberEdit::Number(m::kMaxError, d.maxError, 0, 1));
    edits_.push_back(NumberEdit::Integer(m::kMaxIterations, d.maxIterations, 0, INT32_MAX));
    edits_.push_back(NumberEdit::Integer(m::kMaxSubIterations, d.maxSubIterations, 0, INT32_MAX));
    edits_.push_back(NumberEdit::Number(m::kAspectRatio, d.aspectRatio, 1, 1000));
    edits_.push_back(NumberEdit::Integer(m::kDegree, d.degree, 25, 512));
    // A target of 0 triangles asks the filter for the full reduction.
    edits_.push_back(NumberEdit::Integer(m::kTargetTriangles, d.targetTriangles, 0, INT32_MAX));
}

void DecimationPageModel::Defaults() {
    block_ = DecimationParameters{};
    ShowEdits();
}

OutputPageModel::OutputPageModel(ProjectSettings& settings, FileLocations& locations, Ui& ui)
    : settings_(settings),
      locations_(locations),
      ui_(ui),
      save_(settings.flag(ProjectSettings::Flag::SaveOutput)),
      view_(settings.flag(ProjectSettings::Flag::StartViewer)),
      file_(TruncateUtf8Chars(settings.FileName(ProjectFile::Output, false), kVisPathLimit)),
      format_(OutputFormatOfIndex(OutputFormatIndex(settings.outputFormat()))) {}

void OutputPageModel::TypeOutputFile(const std::string& text) {
    file_ = TruncateUtf8Chars(text, kVisPathLimit);
}

void OutputPageModel::ChooseFormatIndex(int index) {
    const int32_t format = OutputFormatOfIndex(index);
    // Choosing the current format again leaves the name alone; otherwise its ending follows the
    // new format as far as WithFormatExtension allows.
    if (format == format_) return;
    format_ = format;
    file_ = TruncateUtf8Chars(WithFormatExtension(file_, format_), kVisPathLimit);
}

void OutputPageModel::BrowseOutputFile() {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filter = msg::vis::kOutputFilter;
    request.initialPath = settings_.MakeAbsolute(file_);
    // A name of another tool's format (kept with the binary format) starts on its filter.
    const SurfaceFormat named = SurfaceFormatOfName(file_);
    // With the binary format chosen and a name of a format that does not hold the build's
    // millimetres, the dialog opens on that format's filter; otherwise it opens on the page's own
    // format filter.
    request.filterIndex = format_ == kFormatQxm && !HoldsBuildMillimetres(named)
                              ? MeshFilterOf(named)
                              : formatIndex();
    request.pathMustExist = true;
    request.askBeforeOverwrite = true;
    const std::optional<FileChoice> choice = ui_.ChooseFile(request);
    if (!choice) return;
    std::string path = choice->path;
    const std::optional<SurfaceFormat> filtered = MeshFilterFormat(choice->filterIndex);
    // The binary or VRML filter sets the format directly. Another mesh filter lets SavedMeshFormat
    // pick the format and gives the path its ending. Otherwise the path's ending decides, and a
    // format that does not hold build millimetres falls back to binary.
    if (choice->filterIndex == kMeshFilterBinary || choice->filterIndex == kMeshFilterVrml) {
        format_ = OutputFormatOfIndex(choice->filterIndex);
    } else if (filtered) {
        // The name's own ending wins, as in "Save 3&D mesh".
        const SurfaceFormat format = SavedMeshFormat(path, choice->filterIndex);
        format_ = format == SurfaceFormat::Vrml ? kFormatVrml : kFormatQxm;
        path = WithMeshEnding(path, format);
    } else {
        if (EndsWithNoCase(path, ".qxm")) format_ = kFormatQxm;
        if (EndsWithNoCase(path, ".wrl")) format_ = kFormatVrml;
        if (!HoldsBuildMillimetres(SurfaceFormatOfName(path))) format_ = kFormatQxm;
    }
    locations_.RecordLastLocation(kLocation3D, path);
    settings_.SetFileName(ProjectFile::Output, path);
    file_ = TruncateUtf8Chars(settings_.FileName(ProjectFile::Output, false), kVisPathLimit);
}

std::optional<int> OutputPageModel::Leave(Ui& ui) {
    // Refused before any edit is committed when neither saving nor viewing is on.
    if (!save_ && !view_) {
        ui.Message(msg::vis::kNoOutputChosen, {}, Buttons::Ok, Icon::Exclamation);
        return -1;  // no edit to focus
    }
    return VisPageModel::Leave(ui);
}

void OutputPageModel::Store(ProjectSettings& settings) const {
    settings.SetFlag(ProjectSettings::Flag::SaveOutput, save_);
    settings.SetFlag(ProjectSettings::Flag::StartViewer, view_);
    settings.SetFileName(ProjectFile::Output, file_);
    settings.SetOutputFormat(format_);
}

// ---------------------------------------------------------------- sheet

VisSheetModel::VisSheetModel(ProjectSettings& settings, FileLocations& locations, Ui& ui,
                             int startPage)
    : settings_(settings),
      ui_(ui),
      structure_(settings, locations, ui),
      overlays_(settings),
      smoothing1_(kVisSmoothing1, settings.smoothing1()),
      decimation_(settings.decimation()),
      smoothing2_(kVisSmoothing2, settings.smoothing2()),
      output_(settings, locations, ui),
      active_(startPage >= 0 && startPage < kVisPageCount ? startPage : 0) {}

// Any index not listed, the first page's included, gives the structure page.
VisPageModel& VisSheetModel::page(int index) {
    switch (index) {
        case kVisOverlays:
            return overlays_;
        case kVisSmoothing1:
            return smoothing1_;
        case kVisDecimation:
            return decimation_;
        case kVisSmoothing2:
            return smoothing2_;
        case kVisOutput:
            return output_;
        default:
            return structure_;
    }
}

bool VisSheetModel::SwitchTo(int index) {
    refused_.reset();
    // Out-of-range targets and the active page itself succeed without any check.
    if (index < 0 || index >= kVisPageCount || index == active_) return true;
    if (const std::optional<int> refused = page(active_).Leave(ui_)) {
        // A negative refusal has no edit to focus, so refused_ stays empty.
        if (*refused >= 0) refused_ = refused;
        return false;
    }
    active_ = index;
    page(active_).ShowFields();
    return true;
}

bool VisSheetModel::Begin() {
    refused_.reset();
    // The active page is checked as if left, so its typed values are committed before the build
    // starts.
    if (const std::optional<int> refused = page(active_).Leave(ui_)) {
        if (*refused >= 0) refused_ = refused;
        return false;
    }
    // The Output page only checks its boxes when it is left; a project may hold both off
    // without the page ever having been shown.
    if (!output_.saveOutput() && !output_.startViewer()) {
        ui_.Message(msg::vis::kNoOutputChosen, {}, Buttons::Ok, Icon::Exclamation);
        active_ = kVisOutput;
        output_.ShowFields();
        return false;
    }
    return true;
}

void VisSheetModel::Close() {
    // Closing commits every valid text silently; invalid ones leave their fields as they were.
    page(active_).KeepValidTexts();
}

void VisSheetModel::Store() {
    structure_.Store(settings_);
    overlays_.Store(settings_);
    settings_.SetSmoothing1(smoothing1_.block());
    settings_.SetDecimation(decimation_.block());
    settings_.SetSmoothing2(smoothing2_.block());
    output_.Store(settings_);
}

void VisSheetModel::RunOverlayFiles(const std::function<void()>& overlaySheet) {
    // The buttons stay disabled while the overlay sheet runs; an empty function only toggles the
    // flag.
    buttonsEnabled_ = false;
    if (overlaySheet) overlaySheet();
    buttonsEnabled_ = true;
}

}  // namespace sulcan
