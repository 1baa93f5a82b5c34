#pragma once
// The "Visualisation Parameters" sheet without its window: six pages that copy the project's
// visualisation parameters when the sheet opens, edit them with the ranges, enabling rules and
// prompts of each control, and hand them back to the project when the sheet closes.
//
// Edits hold the text the user typed; a page checks the texts into its fields when it is left
// (or, for the Structural page's commit edits, when one loses focus). A refused text shows the
// standard range prompt and the caller puts the focus back on that edit.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mesh/mesh_commands.h"
#include "platform/ranged_field.h"
#include "project/ProjectSettings.h"
#include "project/file_locations.h"

namespace sulcan {

class Ui;

namespace msg::vis {
inline constexpr const char* kTitle = "Visualisation Parameters";
inline constexpr const char* kBegin = "Begin";
inline constexpr const char* kClose = "Close";
inline constexpr const char* kInformation = "Information";
inline constexpr const char* kBrowse = "Browse";
inline constexpr const char* kDefaults = "Defaults";
inline constexpr const char* kSkip = "Skip this step";

// Structural
inline constexpr const char* kStructural = "Structural";
inline constexpr const char* kGrayGroup = "Gray matter graph file";
inline constexpr const char* kInterfaceGroup = "Interface to render";
inline constexpr const char* kWhiteGray = "White/gray boundary";
inline constexpr const char* kBetweenLayers = "Between gray layers";
inline constexpr const char* kAndNextLayer = "and %d";
inline constexpr const char* kAndNextLayerResource = "and n+1";
inline constexpr const char* kColourGroup = "Color encoding";
inline constexpr const char* kCurvature =
    "Set surface brightness to represent local surface curvature";
inline constexpr const char* kVoxelGroup = "Voxel dimensions (millimeters)";
inline constexpr const char* kVoxelX = "X:";
inline constexpr const char* kVoxelY = "Y:";
inline constexpr const char* kVoxelZ = "Z:";
inline constexpr const char* kIsosurfacerGroup = "Isosurfacer";
inline constexpr const char* kMarchingCubes = "Visualisation Toolkit Marching Cubes";
inline constexpr const char* kCubeFaces = "Cube faces";
inline constexpr const char* kGrayFilter =
    "Gray Matter Connectivity Files (*.gray, *.*)|*.gray;*.*||";

// Overlays
inline constexpr const char* kOverlays = "Overlays";
inline constexpr const char* kOverlayRois = "Overlay regions of interest (ROIs)";
inline constexpr const char* kOverlayFunctional = "Overlay functional data";
inline constexpr const char* kOverlayCuts = "Overlay cuts";
inline constexpr const char* kClipFunctional = "Clip functional data to ROIs";
inline constexpr const char* kModulationDepth = "Brightness modulation depth";
inline constexpr const char* kOverlayFiles = "Overlay Files";
inline constexpr const char* kModulationNote =
    "The brightness modulation depth only applies if the curvature of the mesh is encoded (see "
    "\"Structural\").  The brightness of each overlaid point is scaled by (1-d*B) where d is the "
    "depth entered above, and B is the brightness of the underlying mesh.";
inline constexpr const char* kMigrationGroup = "Overlay migration mode";
inline constexpr const char* kMigrationModes[4] = {
    "Use only voxels in gray layer 1",
    "Use layer 1 voxels and migrate to all other layers",
    "Use all voxels in overlay files",
    "Use all voxels and migrate from layer 1 to fill gaps",
};
inline constexpr const char* kBlurGroup = "Blurring (applied after migration)";
inline constexpr const char* kGrowBy = "Grow overlays by";
inline constexpr const char* kGrowUnit = "voxels.  (Only empty voxels will be grown into.)";

// Smoothing 1 and 2
inline constexpr const char* kSmoothing1 = "Smoothing 1";
inline constexpr const char* kSmoothing2 = "Smoothing 2";
inline constexpr const char* kSmoothingGroup = "Visualisation Toolkit Mesh Smoothing";
inline constexpr const char* kSmoothing1Line =
    "This smoothing step is applied to the isosurface prior to decimation";
inline constexpr const char* kSmoothing2Line =
    "This smoothing step is applied to the isosurface after decimation";
inline constexpr const char* kConvergence =
    "Convergence criterion, expressed as a fraction of the volume's bounding box.\nSet to zero "
    "to let the specified number of iterations run.";
inline constexpr const char* kMaxIterations = "Maximum number of iterations";
inline constexpr const char* kRelaxation = "Relaxation factor";
inline constexpr const char* kFeatureAngle = "Feature angle";
inline constexpr const char* kEdgeAngle = "Edge angle";
inline constexpr const char* kFeatureEdgeSmoothing = "Feature edge smoothing";
inline constexpr const char* kBoundarySmoothing = "Boundary smoothing";

// Decimation
inline constexpr const char* kDecimation = "Decimation";
inline constexpr const char* kDecimationGroup = "Visualisation Toolkit Mesh Decimation";
inline constexpr const char* kDecimationLine =
    "This step simplifies the mesh, allowing for faster rendering";
inline constexpr const char* kInitialFeatureAngle = "Initial feature angle";
inline constexpr const char* kFeatureAngleIncrement = "Feature angle increment";
inline constexpr const char* kMaxFeatureAngle = "Maximum feature angle";
inline constexpr const char* kInitialError = "Initial error";
inline constexpr const char* kErrorIncrement = "Error increment";
inline constexpr const char* kMaxError = "Maximum error";
inline constexpr const char* kPreserveEdges = "Preserve edges";
inline constexpr const char* kBoundaryVertexDeletion = "Boundary vertex deletion";
inline constexpr const char* kMaxSubIterations = "Maximum number of sub-iterations";
inline constexpr const char* kAspectRatio = "Aspect ratio";
inline constexpr const char* kDegree = "Degree";
inline constexpr const char* kTargetTriangles = "Target number of triangles";
inline constexpr const char* kPreserveTopology = "Preserve topology";

// Output ("Ouput options" is the group's caption as the program has always shown it)
inline constexpr const char* kOutput = "Output";
inline constexpr const char* kOutputOptionsGroup = "Ouput options";
inline constexpr const char* kSaveOutput = "Save output mesh to file";
inline constexpr const char* kStartViewer = "Start viewer on completion";
inline constexpr const char* kOutputFileGroup = "Output file";
inline constexpr const char* kFormat = "Format";
inline constexpr const char* kFormatQxm = "Sulcan format (.QxM)";
inline constexpr const char* kFormatVrml = "VRML (.wrl)";
inline constexpr const char* kQxmNote =
    "The QxM format is most compact and can be loaded most rapidly by Sulcan.";
// The entries of the viewer's "Load &mesh" and "Save 3&D mesh", at the same indexes.
inline constexpr const char* kOutputFilter = msg::mesh_files::kFilter;
// Under the format list: the build writes the formats of other tools by the file's name.
inline constexpr const char* kOtherFormatsNote =
    "With \"Sulcan format (.QxM)\" chosen, a name ending in .surf.gii or .gii (GIFTI), .white, "
    ".pial, .inflated, .sphere, .orig or .smoothwm (FreeSurfer), .stl, .obj or .ply is written "
    "in that format, in the scan's world coordinates when the anatomy was imported.";
inline constexpr const char* kNoOutputChosen =
    "You must select one or both of\nthe view/save output checkboxes";
}  // namespace msg::vis

enum VisPageIndex {
    kVisStructural = 0,
    kVisOverlays = 1,
    kVisSmoothing1 = 2,
    kVisDecimation = 3,
    kVisSmoothing2 = 4,
    kVisOutput = 5,
};
inline constexpr int kVisPageCount = 6;
const char* VisPageCaption(int page);

// The most characters the two path edits take.
inline constexpr size_t kVisPathLimit = 254;

// outputFormat values and their places in the "Format" list.
inline constexpr int32_t kFormatQxm = 0, kFormatVrml = 2;
int32_t OutputFormatOfIndex(int index);
// 0 for the binary format; VRML 1. A stored 1 (which the list cannot show) reads as binary.
int OutputFormatIndex(int32_t format);
// The name with its extension made that of the format: a name ending in ".qxm" or ".wrl" (any
// case), or whose file name has no dot, gets ".QxM" or ".wrl"; other extensions and an empty
// name are left as they are.
std::string WithFormatExtension(const std::string& name, int32_t format);

// One number edit: the text the user typed and the field it is checked into.
class NumberEdit {
  public:
    static NumberEdit Integer(const char* caption, int32_t& field, int32_t lo, int32_t hi);
    static NumberEdit Number(const char* caption, float& field, float lo, float hi);
    // Any number is taken.
    static NumberEdit Unchecked(const char* caption, float& field);

    const char* caption() const { return caption_; }
    bool integer() const { return integerField_ != nullptr; }
    const std::string& text() const { return text_; }
    void Type(std::string text) { text_ = std::move(text); }
    // The field's value as the edit shows it ("%d", or "%g" with six digits).
    void Show();
    // The text as a value in range, or nothing.
    std::optional<double> Value() const;
    // Checks the text into the field; when refused, shows the field's prompt (ui given) and
    // leaves the field as it was.
    bool Commit(Ui* ui);

  private:
    NumberEdit(const char* caption, RangedField range) : caption_(caption), range_(range) {}
    const char* caption_;
    RangedField range_;
    int32_t* integerField_ = nullptr;
    float* numberField_ = nullptr;
    std::string text_;
};

// What every page does: its number edits in the order they are checked, their texts shown
// from the fields, checked on leaving, kept when the sheet closes.
class VisPageModel {
  public:
    virtual ~VisPageModel() = default;
    VisPageModel(const VisPageModel&) = delete;
    VisPageModel& operator=(const VisPageModel&) = delete;

    std::vector<NumberEdit>& edits() { return edits_; }
    const std::vector<NumberEdit>& edits() const { return edits_; }
    NumberEdit& edit(int i) { return edits_[size_t(i)]; }
    const NumberEdit& edit(int i) const { return edits_[size_t(i)]; }

    // The page becomes active again: the controls show the fields.
    virtual void ShowFields();
    // Checks every edit in order; the index of the first refused one (after its prompt).
    virtual std::optional<int> Leave(Ui& ui);
    // The sheet closes without leaving the page: texts that read as valid values are kept,
    // the others are dropped without a prompt.
    void KeepValidTexts();

  protected:
    VisPageModel() = default;
    void ShowEdits();
    std::vector<NumberEdit> edits_;
};

class StructurePageModel : public VisPageModel {
  public:
    enum Edit { kLayers = 0, kVoxelX, kVoxelY, kVoxelZ };
    StructurePageModel(ProjectSettings& settings, FileLocations& locations, Ui& ui);

    // ---- gray matter graph file
    const std::string& grayFile() const { return grayFile_; }
    void TypeGrayFile(const std::string& text);
    // File-open dialog on the file made absolute; on OK the project takes the file and the
    // edit shows the project's form of it.
    void BrowseGrayFile();

    // ---- interface to render: n = grayLayers
    int32_t layers() const { return layers_; }
    bool betweenLayers() const { return layers_ > 0; }
    bool layersReadOnly() const { return layersReadOnly_; }
    std::string nextLayerText() const;  // "and %d" with n+1
    void ChooseWhiteGray();
    void ChooseBetweenLayers();
    // The up/down control: from the edit's number when it reads as one, else from n.
    void StepLayers(int delta);
    void LayersFocusIn() { layersReadOnly_ = false; }
    // The commit edits lose focus: check that edit into its field (with the prompt).
    bool CommitEdit(int edit);

    bool curvature() const { return curvature_ != 0; }
    void SetCurvature(bool on) { curvature_ = on; }
    // Radio 0: marching cubes (isosurfacer 1); radio 1: cube faces (isosurfacer 0).
    int isosurfacerRadio() const { return isosurfacer_ == 1 ? 0 : 1; }
    void SetIsosurfacerRadio(int radio) { isosurfacer_ = radio == 0 ? 1 : 0; }

    void ShowFields() override;
    std::optional<int> Leave(Ui& ui) override;
    void Store(ProjectSettings& settings) const;

  private:
    void SetLayers(int32_t n);
    ProjectSettings& settings_;
    FileLocations& locations_;
    Ui& ui_;
    std::string grayFile_;
    int32_t layers_;
    bool layersReadOnly_;
    int32_t curvature_;
    float voxel_[3];
    int32_t isosurfacer_;
};

class OverlaysPageModel : public VisPageModel {
  public:
    enum Edit { kModulation = 0, kGrowVoxels };
    explicit OverlaysPageModel(const ProjectSettings& settings);

    bool rois() const { return rois_ != 0; }
    bool functional() const { return functional_ != 0; }
    bool cuts() const { return cuts_ != 0; }
    bool clip() const { return clip_ != 0; }
    void SetRois(bool on) { rois_ = on; }
    void SetFunctional(bool on) { functional_ = on; }
    void SetCuts(bool on) { cuts_ = on; }
    void SetClip(bool on) { clip_ = on; }
    int32_t migrationMode() const { return migration_; }
    void SetMigrationMode(int mode);

    void Store(ProjectSettings& settings) const;

  private:
    int32_t rois_, functional_, cuts_, clip_;
    float modulation_;
    int32_t migration_, grow_;
};

// "Smoothing 1" or "Smoothing 2".
class SmoothingPageModel : public VisPageModel {
  public:
    enum Edit { kConvergence = 0, kIterations, kRelaxation, kFeatureAngle, kEdgeAngle };
    SmoothingPageModel(int page, const SmoothingParameters& block);

    int page() const { return page_; }
    const char* line() const;
    const SmoothingParameters& block() const { return block_; }
    bool skipped() const { return block_.skip != 0; }
    void SetSkip(bool on) { block_.skip = on; }
    // While skipped the edits are read-only and the check boxes and "Defaults" disabled.
    bool editsReadOnly() const { return skipped(); }
    bool controlsEnabled() const { return !skipped(); }
    bool featureEdgeSmoothing() const { return block_.featureEdgeSmoothing != 0; }
    bool boundarySmoothing() const { return block_.boundarySmoothing != 0; }
    void SetFeatureEdgeSmoothing(bool on) { block_.featureEdgeSmoothing = on; }
    void SetBoundarySmoothing(bool on) { block_.boundarySmoothing = on; }
    // The page from the defaults; the other pages stay as they are.
    void Defaults();

  private:
    int page_;
    SmoothingParameters block_;
};

class DecimationPageModel : public VisPageModel {
  public:
    // Left column, then right column.
    enum Edit {
        kInitialFeatureAngle = 0,
        kFeatureAngleIncrement,
        kMaxFeatureAngle,
        kInitialError,
        kErrorIncrement,
        kMaxError,
        kMaxIterations,
        kMaxSubIterations,
        kAspectRatio,
        kDegree,
        kTargetTriangles,
    };
    explicit DecimationPageModel(const DecimationParameters& block);

    const DecimationParameters& block() const { return block_; }
    bool skipped() const { return block_.skip != 0; }
    void SetSkip(bool on) { block_.skip = on; }
    bool editsReadOnly() const { return skipped(); }
    bool controlsEnabled() const { return !skipped(); }
    bool preserveEdges() const { return block_.preserveEdges != 0; }
    bool boundaryVertexDeletion() const { return block_.boundaryVertexDeletion != 0; }
    bool preserveTopology() const { return block_.preserveTopology != 0; }
    void SetPreserveEdges(bool on) { block_.preserveEdges = on; }
    void SetBoundaryVertexDeletion(bool on) { block_.boundaryVertexDeletion = on; }
    void SetPreserveTopology(bool on) { block_.preserveTopology = on; }
    void Defaults();

  private:
    DecimationParameters block_;
};

class OutputPageModel : public VisPageModel {
  public:
    OutputPageModel(ProjectSettings& settings, FileLocations& locations, Ui& ui);

    bool saveOutput() const { return save_ != 0; }
    bool startViewer() const { return view_ != 0; }
    // The format list, the path edit (else read-only) and "Browse" follow saveOutput.
    void SetSaveOutput(bool on) { save_ = on; }
    void SetStartViewer(bool on) { view_ = on; }
    bool fileControlsEnabled() const { return saveOutput(); }

    const std::string& outputFile() const { return file_; }
    void TypeOutputFile(const std::string& text);
    int formatIndex() const { return OutputFormatIndex(format_); }
    int32_t format() const { return format_; }
    // Choosing a format in the list rewrites the file name's extension.
    void ChooseFormatIndex(int index);
    // File-save dialog; the format follows the chosen filter, or for "All files" the name's
    // ending; the project takes the file and the edit shows the project's form of it. A filter
    // of another tool's format (its ending added to a name without one) or such a name under
    // "All files" sets the binary format: the build then writes by the name.
    void BrowseOutputFile();

    // Neither check box set: the message, and the page stays.
    std::optional<int> Leave(Ui& ui) override;
    void Store(ProjectSettings& settings) const;

  private:
    ProjectSettings& settings_;
    FileLocations& locations_;
    Ui& ui_;
    int32_t save_, view_;
    std::string file_;
    int32_t format_;
};

// How the sheet ended.
enum class VisSheetEnd { Close, Begin };

class VisSheetModel {
  public:
    // The pages copy their fields from the project; the sheet starts on `startPage` (the
    // stored "VisSheetPage"; anything outside 0..5 starts on the first page).
    VisSheetModel(ProjectSettings& settings, FileLocations& locations, Ui& ui, int startPage);

    StructurePageModel& structure() { return structure_; }
    OverlaysPageModel& overlays() { return overlays_; }
    SmoothingPageModel& smoothing1() { return smoothing1_; }
    DecimationPageModel& decimation() { return decimation_; }
    SmoothingPageModel& smoothing2() { return smoothing2_; }
    OutputPageModel& output() { return output_; }
    VisPageModel& page(int index);

    int activePage() const { return active_; }
    // Another page is chosen: the active page is checked first. False (the page stays) when
    // it refuses; then refusedEdit() names the edit to take the focus, if any.
    bool SwitchTo(int page);
    std::optional<int> refusedEdit() const { return refused_; }

    // "Begin": the active page is checked as on leaving, and at least one of the output check
    // boxes must be set (else the message, and the sheet shows the Output page). True when
    // the sheet may close to build.
    bool Begin();
    // "Close", Escape or the close box: the active page keeps what it can without prompts.
    void Close();
    // Both endings: every page's fields back into the project through its setters.
    void Store();

    // "Overlay Files" runs the overlay list sheet; "Begin" and "Close" are disabled meanwhile.
    void RunOverlayFiles(const std::function<void()>& overlaySheet);
    bool buttonsEnabled() const { return buttonsEnabled_; }

  private:
    ProjectSettings& settings_;
    Ui& ui_;
    StructurePageModel structure_;
    OverlaysPageModel overlays_;
    SmoothingPageModel smoothing1_;
    DecimationPageModel decimation_;
    SmoothingPageModel smoothing2_;
    OutputPageModel output_;
    int active_ = 0;
    std::optional<int> refused_;
    bool buttonsEnabled_ = true;
};

}  // namespace sulcan
