/*
 * Holds the window-free logic of a slice view's greyscale and zoom dialogs, plus the slider
 * helpers they share. The greyscale model keeps the registry-style values the sliders show and,
 * after every change, rebuilds the drawing's grey parameters from them through Apply, so every
 * view repaints at once. It keeps the parameters it started from, so Cancel can restore both the
 * drawing and the values. BuildGreyPreview renders a square of one slice through the shared grey
 * table, padding with black where the square runs off the volume. The zoom model clamps factors
 * and, while locked, moves all three axes together.
 */
#include "slices/view_dialogs.h"

#include <algorithm>
#include <new>

#include "platform/format.h"
#include "slices/SliceViewModel.h"
#include "slices/grey_fit.h"
#include "volume/volume_types.h"

namespace sulcan {

namespace {

// Zoom factors share the clamping used by the greyscale sliders through this range built from
// kMinZoom and kMaxZoom.
constexpr SliderRange kZoomRange{kMinZoom, kMaxZoom};

// std::clamp needs minimum not above maximum; the brightness, contrast and gamma ranges all meet
// that.
int Clamped(int value, SliderRange range) {
    return std::clamp(value, range.minimum, range.maximum);
}

// value / divisor as text: `belowOne` formats the value alone, `fromOne` the whole part and
// the remainder.
std::string FixedPointText(int value, int divisor, const char* belowOne, const char* fromOne) {
    // Example: HundredthsText(7) takes this branch with "0.%02d" and gives "0.07"; TenthsText(7)
    // gives "0.7".
    if (value < divisor) return Format(belowOne, value);
    // Example: HundredthsText(125) splits into 125 / 100 = 1 and 125 % 100 = 25, giving "1.25";
    // TenthsText(12) gives "1.2".
    return Format(fromOne, value / divisor, value % divisor);
}

}  // namespace

int SliderPageStep(SliderRange range) {
    // Integer division over the span: brightness 0..100 gives 100 / 50 = 2, while gamma 5..30
    // gives 25 / 50 = 0, which is lifted to 1 so a page step always moves the slider.
    return std::max((range.maximum - range.minimum) / 50, 1);
}

std::string HundredthsText(int value) {
    return FixedPointText(value, 100, "0.%02d", "%d.%02d");
}

std::string TenthsText(int value) {
    return FixedPointText(value, 10, "0.%d", "%d.%d");
}

// ---- greyscale dialog

GreyscaleDialogModel::GreyscaleDialogModel(SliceDrawing& drawing, std::span<const uint8_t> anatomy)
    : drawing_(drawing),
      anatomy_(anatomy),
      before_(drawing.greyParameters()),
      values_(GreyRegistryValuesOf(before_)) {}

// Every setter and preset ends here, so the drawing's table follows values_ at once rather than
// waiting for Accept.
void GreyscaleDialogModel::Apply() {
    drawing_.SetGrey(GreyParametersFromRegistry(values_));
}

void GreyscaleDialogModel::SetBrightness(int value) {
    // Out-of-range input is pinned rather than refused: 150 becomes 100, so the stored value
    // always matches a slider position.
    values_.brightness = Clamped(value, kBrightnessRange);
    Apply();
}

void GreyscaleDialogModel::SetContrast(int value) {
    values_.contrast = Clamped(value, kContrastRange);
    Apply();
}

void GreyscaleDialogModel::SetGamma(int value) {
    values_.gamma = Clamped(value, kGammaRange);
    Apply();
}

void GreyscaleDialogModel::Linear() {
    // Presets are assigned directly, without Clamped, and then rebuild the table like a slider
    // move.
    values_ = {64, 43, 12};
    Apply();
}

void GreyscaleDialogModel::Flat() {
    values_ = {27, 13, 10};
    Apply();
}

void GreyscaleDialogModel::Auto() {
    // The fitted values are stored as returned, without clamping to the slider ranges, and applied
    // at once.
    values_ = FitGreyToAnatomy(anatomy_.data(), anatomy_.size());
    Apply();
}

GreyRegistryValues GreyscaleDialogModel::Accept() {
    // Nothing is rebuilt here: Apply already ran after the last change, so the table matches these
    // values.
    return values_;
}

void GreyscaleDialogModel::Cancel() {
    // Restores the exact parameters captured at construction rather than rebuilding them from
    // values, then resets the values so values() matches what is drawn.
    drawing_.SetGrey(before_);
    values_ = GreyRegistryValuesOf(before_);
}

// ---- greyscale preview

namespace {

// Half-open test, 0 <= value < size; serves both the preview pixels and the requested slice index.
bool Inside(int value, int size) {
    return value >= 0 && value < size;
}

// The grey of every preview pixel, black where the picture of the slice has no pixel.
void FillPreview(SlicePicture& p, const uint8_t* slice, const SliceGeometry& g, PicturePoint origin,
                 const SliceTables& tables) {
    // Black is converted once into the table's display format, outside the loops.
    const uint32_t black = ToDisplayPixel(0, tables.format);
    for (int j = 0; j < p.height; ++j) {
        // Preview pixel (i, j) shows slice pixel (origin.column + i, origin.row + j).
        const int row = origin.row + j;
        for (int i = 0; i < p.width; ++i) {
            const int column = origin.column + i;
            // Both coordinates must be inside before the slice is indexed; the lookup below runs
            // only in that case, so negative positions left of or above the volume never read
            // memory.
            const bool inside = Inside(column, g.width) && Inside(row, g.height);
            // The address uses the geometry's strides, so one loop serves every orientation; the
            // voxel's byte is looked up in tables.grey.
            p.SetPixel(i, j,
                       inside ? tables.grey[slice[size_t(column) * g.horizontalStride +
                                                  size_t(row) * g.verticalStride]]
                              : black);
        }
    }
}

}  // namespace

std::optional<SlicePicture> BuildGreyPreview(const SliceSource& source, int orientation,
                                             int32_t slice, PicturePoint centre, int side,
                                             const SliceTables& tables) {
    // A missing anatomy, invalid dimensions or a side of zero or less are refused before anything
    // is allocated.
    if (!source.anatomy || !source.dims.valid() || side <= 0) return std::nullopt;
    const SliceGeometry g = SliceGeometryOf(orientation, source.dims);
    // The slice is checked against this orientation's depth, so the base pointer computed below
    // stays within the anatomy.
    if (!Inside(slice, g.depth)) return std::nullopt;
    SlicePicture p;
    p.format = tables.format;
    p.width = p.height = side;
    p.rowBytes = PictureRowBytes(side, tables.format);
    try {
        // A failed allocation becomes an empty result instead of an exception reaching the dialog.
        p.pixels.assign(p.rowBytes * size_t(side), 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    // Integer halving centres the box: with side 64 around column 10 the origin is column -22, so
    // columns -22..41 are covered and the first 22 stay black; an even side reaches one pixel
    // further left and up than right and down.
    const PicturePoint origin{centre.column - side / 2, centre.row - side / 2};
    // The slice's first voxel lies slice * sliceStride bytes into the anatomy; FillPreview adds
    // the in-plane strides.
    FillPreview(p, source.anatomy + size_t(slice) * g.sliceStride, g, origin, tables);
    return p;
}

// ---- zoom dialog

ZoomDialogModel::ZoomDialogModel(const std::array<int, 3>& zoom)
    : zoom_(zoom), locked_(zoom[0] == zoom[1] && zoom[1] == zoom[2]) {}

void ZoomDialogModel::SetFactor(int axis, int value) {
    // Only axes 0, 1 and 2 are accepted; any other index leaves the factors unchanged.
    if (axis < 0 || axis >= 3) return;
    const int factor = Clamped(value, kZoomRange);
    // While locked, the clamped value goes to all three axes whichever one was moved, so they stay
    // equal after unlocking until each is set again.
    if (locked_)
        zoom_.fill(factor);
    else
        zoom_[axis] = factor;
}

}  // namespace sulcan
