/*
 * Builds the MR Classify dialog's preview from the document's anatomy and computes the parameters
 * it returns. Slider values, options, orientation and centre live here, and any effective change
 * calls Changed, which reruns Preview only while Auto Update is on. Preview copies a small window
 * of the anatomy around the centre into picture order (column, row, slice), but only when a
 * rebuild is pending or the buffer is empty. It then classifies either every slice or just the
 * centre slice. Both pictures and the region average read only the centre slice of those buffers,
 * using the orientation recorded at extraction rather than the current one.
 */
#include "segment/ClassifyDialogModel.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/Ui.h"
#include "platform/format.h"
#include "slices/SliceViewModel.h"

namespace sulcan {

namespace {

// Indexed by the ClassifySlider values, so this order must match that enum and the start array in
// the constructor.
constexpr std::array<ClassifySliderSpec, kClassifySliderCount> kSliders = {{
    {"CSF Mean", {0, 255}},
    {"Gray Mean", {0, 255}},
    {"White Mean", {0, 255}},
    {"Noise Stdev", {1, 25}},
    {"Confidence", {0, 100}},
    {"Smoothness", {0, 10}},
}};

// The mean each button of the region average question assigns to, in button order.
constexpr std::array<int, 3> kRegionTargets = {kSliderCsfMean, kSliderGrayMean, kSliderWhiteMean};
// Returned by RegionAverage when there is no preview to average.
constexpr int kNoPreviewAverage = 127;

int ClampedTo(int value, SliderRange range) {
    return std::clamp(value, range.minimum, range.maximum);
}

// A window of n voxels centred on c, shifted to stay inside 0..size-1.
int32_t WindowStart(int32_t c, int32_t n, int32_t size) {
    // Example: c=98, n=10, size=100 gives 93, clamped to 90, so the window is 90..99. When size is
    // below n the upper bound is 0, so the window starts at 0.
    return std::clamp(c - n / 2, 0, std::max(size - n, 0));
}

// Two pixel positions of the square as an inclusive range of picture pixels.
std::pair<int, int> PictureSpan(int a, int b, int zoom, int extent) {
    const auto toPicture = [&](int p) {
        // A screen pixel is clamped into the square, divided by the zoom and capped at the last
        // picture pixel. With zoom 2 and extent 30, pixel 79 gives 39 and then 29; minmax then
        // orders the two corners.
        return std::min(std::clamp(p, 0, kClassifyPreviewSide - 1) / zoom, extent - 1);
    };
    return std::minmax(toPicture(a), toPicture(b));
}

}  // namespace

const ClassifySliderSpec& ClassifySliderOf(int slider) {
    return kSliders[size_t(slider)];
}

std::string ClassifySliderText(int slider, int value) {
    // Confidence is stored times 100, so 75 shows "0.75" and 150 shows "1.50".
    if (slider == kSliderConfidence) return Format("%d.%02d", value / 100, value % 100);
    return Format("%d", value);
}

PreviewVolume PreviewVolumeOf(const VolumeDims& dims, int orientation,
                              const std::array<int32_t, 3>& centre,
                              const std::array<int, 3>& zoom) {
    const std::array<int32_t, 3> sizes = {dims.x, dims.y, dims.z};
    std::array<int32_t, 3> wanted{};
    // Along the slice axis the window is a fixed depth; across it, the square is divided by that
    // axis's zoom, so a zoom of 4 gives 20 voxels and a zoom below 1 counts as 1.
    wanted[SliceAxisOf(orientation)] = kClassifyPreviewDepth;
    for (int axis : {HorizontalAxisOf(orientation), VerticalAxisOf(orientation)})
        wanted[axis] = kClassifyPreviewSide / std::max(zoom[axis], 1);
    PreviewVolume v;
    for (int axis = 0; axis < 3; ++axis) {
        // An axis shorter than the wanted window is taken whole, which WindowStart then places at
        // 0.
        v.size[axis] = std::min(wanted[axis], sizes[axis]);
        v.start[axis] = WindowStart(centre[axis], v.size[axis], sizes[axis]);
    }
    return v;
}

ClassifyDialogModel::ClassifyDialogModel(SliceViewModel& view, const SliceDrawing& drawing, Ui& ui,
                                         const ClassifyDialogOptions& stored, bool classifySlow)
    : view_(view),
      drawing_(drawing),
      ui_(ui),
      classifySlow_(classifySlow),
      options_(stored),
      orientation_(view.orientation()),
      centre_(view.point()) {
    // Stored values may lie outside the slider ranges, so each start value is clamped before use.
    const ClassificationRegistryValues r =
        RegistryValuesOf(view.doc().settings().classification(), stored);
    const std::array<int, kClassifySliderCount> start = {r.csfMean,    r.grayMean,   r.whiteMean,
                                                         r.noiseStdev, r.confidence, r.smoothness};
    for (int s = 0; s < kClassifySliderCount; ++s)
        values_[s] = ClampedTo(start[s], kSliders[s].range);
}

void ClassifyDialogModel::SetValue(int slider, int value) {
    value = ClampedTo(value, kSliders[slider].range);
    // An unchanged value does not trigger a preview run.
    if (value == values_[slider]) return;
    values_[slider] = value;
    Changed();
}

void ClassifyDialogModel::SetOrientation(int orientation) {
    // Invalid or unchanged orientations are ignored; a new one changes which axes form the
    // picture, so the buffers must be extracted again.
    if (orientation < 0 || orientation > 2 || orientation == orientation_) return;
    orientation_ = orientation;
    rebuild_ = true;
    Changed();
}

int32_t ClassifyDialogModel::SetCentre(int axis, int64_t typed) {
    const VolumeDims& d = view_.doc().dims();
    const int32_t size = axis == 0 ? d.x : axis == 1 ? d.y : d.z;
    // An empty axis clamps to 0; the clamped value is returned so the edit can show what was kept.
    const auto value = int32_t(std::clamp<int64_t>(typed, 0, std::max(size - 1, 0)));
    if (value != centre_[axis]) {
        centre_[axis] = value;
        rebuild_ = true;
        Changed();
    }
    return value;
}

PreviewVolume ClassifyDialogModel::previewVolume() const {
    return PreviewVolumeOf(view_.doc().dims(), orientation_, centre_, view_.zoom());
}

void ClassifyDialogModel::Changed() {
    if (autoUpdate_) Preview();
}

// Copies the preview volume's anatomy in picture order.
bool ClassifyDialogModel::Extract() {
    CSulcanDoc& doc = view_.doc();
    const VolumeDims& dims = doc.dims();
    anatomy_.clear();
    labels_.clear();
    // Anatomy whose size disagrees with the dimensions leaves both buffers empty, so there is no
    // preview.
    if (!dims.valid() || doc.anatomy().size() != dims.voxels()) return false;
    const int h = HorizontalAxisOf(orientation_), v = VerticalAxisOf(orientation_),
              s = SliceAxisOf(orientation_);
    volume_ = previewVolume();
    pictureOrientation_ = orientation_;
    width_ = volume_.size[h], height_ = volume_.size[v], depth_ = volume_.size[s];
    // Position of the centre slice inside the window, used to find the displayed plane.
    centreSlice_ = centre_[s] - volume_.start[s];
    anatomy_.resize(size_t(width_) * height_ * depth_);
    size_t at = 0;
    std::array<int32_t, 3> p{};
    // The innermost loop walks the horizontal axis, so buffer index = column + width * (row +
    // height * slice).
    for (int k = 0; k < depth_; ++k)
        for (int j = 0; j < height_; ++j)
            for (int i = 0; i < width_; ++i) {
                p[s] = volume_.start[s] + k, p[v] = volume_.start[v] + j,
                p[h] = volume_.start[h] + i;
                anatomy_[at++] = doc.anatomy()[dims.index(p[0], p[1], p[2])];
            }
    // The pending flag is cleared only after a successful copy.
    rebuild_ = false;
    return true;
}

ClassifyBlockParameters ClassifyDialogModel::BlockParameters() const {
    return BlockParametersFor(Values(), classifySlow_);
}

bool ClassifyDialogModel::Preview() {
    try {
        // Extraction runs only when a rebuild is pending or the buffer is empty; slider changes
        // reuse the copied anatomy.
        if ((rebuild_ || anatomy_.empty()) && !Extract()) return false;
        std::vector<uint8_t> labels(anatomy_.size(), Unknown);
        const ptrdiff_t plane = ptrdiff_t(width_) * height_;
        // In 2D mode, both data pointers are offset to the centre slice and one slice is
        // classified; every other label stays Unknown.
        const ptrdiff_t first = options_.classify3D ? 0 : centreSlice_ * plane;
        const int slices = options_.classify3D ? depth_ : 1;
        const int ok = ClassifyBlock(anatomy_.data() + first, width_, height_, slices, width_,
                                     plane, labels.data() + first, BlockParameters());
        // A failed classification leaves no labels, so hasPreview becomes false.
        labels_ = ok ? std::move(labels) : std::vector<uint8_t>{};
    } catch (const std::bad_alloc&) {
        labels_.clear();
    }
    return hasPreview();
}

int ClassifyDialogModel::horizontalZoom() const {
    // Uses the orientation of the buffers, not the current one, so the zoom matches the picture
    // actually shown.
    return std::max(view_.zoom()[HorizontalAxisOf(pictureOrientation_)], 1);
}
int ClassifyDialogModel::verticalZoom() const {
    return std::max(view_.zoom()[VerticalAxisOf(pictureOrientation_)], 1);
}

std::optional<SlicePicture> ClassifyDialogModel::UpperPicture() const {
    return PictureOf(true);
}
std::optional<SlicePicture> ClassifyDialogModel::LowerPicture() const {
    return PictureOf(false);
}

std::optional<SlicePicture> ClassifyDialogModel::PictureOf(bool withAnatomy) const {
    if (!hasPreview()) return std::nullopt;
    const DisplayColours& colours = drawing_.colours();
    const GreyTable& grey = drawing_.greyTable();
    OverlaySwitches on;
    on.white = options_.overlayWhite;
    on.csf = options_.overlayCsf;
    SlicePicture p;
    p.format = drawing_.format();
    p.width = width_, p.height = height_;
    p.rowBytes = PictureRowBytes(width_, p.format);
    p.pixels.assign(p.rowBytes * size_t(height_), 0);
    const size_t plane = size_t(width_) * height_, first = size_t(centreSlice_) * plane;
    // Only the centre slice of the window goes into the picture.
    p.anatomy.assign(anatomy_.begin() + first, anatomy_.begin() + first + plane);
    p.labels.assign(labels_.begin() + first, labels_.begin() + first + plane);
    for (int r = 0; r < height_; ++r)
        for (int c = 0; c < width_; ++c) {
            const size_t at = size_t(r) * width_ + c;
            // A negative overlay colour means the label is not drawn: the upper picture shows the
            // anatomy grey, the lower shows black.
            const int k = OverlayColourOf(p.labels[at], on);
            const uint32_t rest = withAnatomy ? grey[p.anatomy[at]] : colours.pixel[kColourBlack];
            p.SetPixel(c, r, k < 0 ? rest : colours.pixel[k]);
        }
    return p;
}

int ClassifyDialogModel::RegionAverage(int x0, int y0, int x1, int y1) const {
    if (!hasPreview()) return kNoPreviewAverage;
    // Corners may come in any order; both spans are inclusive, so at least one pixel is always
    // averaged.
    const auto [c0, c1] = PictureSpan(x0, x1, horizontalZoom(), width_);
    const auto [r0, r1] = PictureSpan(y0, y1, verticalZoom(), height_);
    const uint8_t* slice = anatomy_.data() + size_t(centreSlice_) * width_ * height_;
    int64_t sum = 0;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) sum += slice[size_t(r) * width_ + c];
    // Integer division truncates: two pixels of 10 and 11 average to 10.
    return int(sum / (int64_t(c1 - c0 + 1) * (r1 - r0 + 1)));
}

void ClassifyDialogModel::AssignRegionAverage(int x0, int y0, int x1, int y1) {
    const int average = RegionAverage(x0, y0, x1, y1);
    Question q;
    q.caption = msg::classify::kRegionTitle;
    q.lines = {Format(msg::classify::kRegionAverage, average), msg::classify::kWhichSlider};
    q.buttons = {"CSF", "Gray", "White", "Cancel"};
    q.cancelButton = 3;
    const int chosen = ui_.Ask(q);
    // Cancel (index 3), or any answer outside the three targets, changes nothing; SetValue clamps
    // and may rerun the preview.
    if (chosen >= 0 && chosen < int(kRegionTargets.size()))
        SetValue(kRegionTargets[size_t(chosen)], average);
}

ClassificationParameters ClassifyDialogModel::Values() const {
    ClassificationParameters p;
    p.csfMean = float(values_[kSliderCsfMean]);
    p.grayMean = float(values_[kSliderGrayMean]);
    p.whiteMean = float(values_[kSliderWhiteMean]);
    p.noiseStdev = float(values_[kSliderNoiseStdev]);
    // The slider holds confidence times 100, so 75 becomes 0.75.
    p.confidence = float(values_[kSliderConfidence]) / 100.0f;
    p.smoothness = values_[kSliderSmoothness];
    return p;
}

}  // namespace sulcan
