/*
 * Turns one slice of the document's volumes into a picture in the display format.
 * BuildSlicePicture checks the source and then gathers the slice's anatomy and label bytes into
 * contiguous copies. It works out where CSF may show, colours every pixel through a shade table
 * and a label table, and finally paints the overlay point lists. RecolourPixel later redraws
 * single pixels from those copies. The mark functions map voxel coordinates onto picture axes
 * through one per-orientation axis table. MarkedPicture draws marks into the pixels and puts the
 * saved pixels back when it is destroyed.
 */
#include "slices/slice_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "volume/CSulcanDoc.h"

namespace sulcan {

namespace {

// Volume axis (0 x, 1 y, 2 z) of the slice index and of the picture's horizontal and vertical
// axes, per orientation.
struct OrientationAxes {
    // Each field is a volume axis: 0 for x, 1 for y, 2 for z.
    int slice, horizontal, vertical;
};
// Indexed by orientation. Entry 0 takes the slice index from z, picture columns from x and rows
// from y.
constexpr OrientationAxes kAxes[3] = {{2, 0, 1}, {1, 2, 0}, {0, 2, 1}};
// Indexed by volume axis, giving the DisplayColours index of the line that marks that axis.
constexpr int kAxisColour[3] = {kColourXLine, kColourYLine, kColourZLine};

// Any orientation other than Axial or Coronal reads as Sagittal.
const OrientationAxes& AxesOf(int orientation) {
    return kAxes[orientation == Axial || orientation == Coronal ? orientation : Sagittal];
}

// Columns gathered together from a strided slice: each is a stream through memory, and the
// picture row receives them as one contiguous run. Streams a plane stride apart fall into the
// same cache set (a 256^3 plane is 64 KiB), so no more of them than the cache has ways.
constexpr int kGatherStrip = 8;

// Copies a width by height slice into `out` as tightly packed rows. When a row is contiguous in
// the volume, each row is one memcpy. Otherwise columns are copied in strips of up to
// kGatherStrip. For example, width 20 gives strips at columns 0, 8 and 16 holding 8, 8 and 4
// columns.
void GatherSlice(const uint8_t* base, const SliceGeometry& g, uint8_t* out) {
    const size_t w = size_t(g.width);
    if (g.horizontalStride == 1) {
        for (int r = 0; r < g.height; ++r) std::memcpy(out + r * w, base + r * g.verticalStride, w);
        return;
    }
    for (int c0 = 0; c0 < g.width; c0 += kGatherStrip) {
        const int n = std::min(kGatherStrip, g.width - c0);
        const uint8_t* column = base + size_t(c0) * g.horizontalStride;
        for (int r = 0; r < g.height; ++r, column += g.verticalStride) {
            uint8_t* dst = out + r * w + c0;
            for (int k = 0; k < n; ++k) dst[k] = column[size_t(k) * g.horizontalStride];
        }
    }
}

// Writes the low N bytes of each value, least significant first. With N 3, the value 0x00AABBCC is
// stored as CC, BB, AA.
template <int N>
void StoreRow(uint8_t* dst, const uint32_t* values, int n) {
    for (int c = 0; c < n; ++c, dst += N)
        for (int i = 0; i < N; ++i) dst[i] = uint8_t(values[c] >> (8 * i));
}

// Any byte size other than 1, 2 or 3 is stored as 4 bytes.
void StoreRow(uint8_t* dst, const uint32_t* values, int n, DisplayFormat format) {
    switch (BytesPerPixel(format)) {
        case 1:
            return StoreRow<1>(dst, values, n);
        case 2:
            return StoreRow<2>(dst, values, n);
        case 3:
            return StoreRow<3>(dst, values, n);
        default:
            return StoreRow<4>(dst, values, n);
    }
}

// The pixel of tissue colour k over the grey of anatomy value `value`. Fully opaque colours
// keep their own pixel, which in the indexed format is their exact palette entry; blends take
// the nearest entry there.
uint32_t OverlayPixel(int k, uint8_t value, const SliceTables& t) {
    // Below 100 percent, the grey level is copied into all three channels (level 0x40 gives
    // 0x404040). It is then blended with the tissue's RGB at that opacity and converted to the
    // display format.
    if (t.overlayOpacity >= 100) return t.colours.pixel[k];
    const uint32_t level = t.grey.level(value);
    return ToDisplayPixel(BlendRgb(level << 16 | level << 8 | level, t.colours.rgb[k],
                                   t.overlayOpacity),
                          t.format);
}

// Bounds are inclusive, so a box such as {0, 0, -1, -1} contains nothing.
bool Contains(const PictureBox& b, int column, int row) {
    return column >= b.columnMin && column <= b.columnMax && row >= b.rowMin && row <= b.rowMax;
}

// Pixels per anatomy value: shade 0 the grey, shade 1 + (k - kColourWhiteMatter) tissue colour
// k over it, for the five tissue colours.
constexpr int kShades = 2 + kColourCsfMatter - kColourWhiteMatter;
using ShadeTable = std::array<uint32_t, kShades * 256>;

// Block 0 holds the plain grey of each anatomy value, and block 1 + k - kColourWhiteMatter holds
// colour k over that grey. For example, value 37 in block 2 sits at index 2 * 256 + 37 = 549.
ShadeTable ShadeTableOf(const SliceTables& t) {
    ShadeTable shades;
    for (int v = 0; v < 256; ++v) {
        shades[size_t(v)] = t.grey[uint8_t(v)];
        for (int k = kColourWhiteMatter; k <= kColourCsfMatter; ++k)
            shades[size_t(1 + k - kColourWhiteMatter) * 256 + size_t(v)] =
                OverlayPixel(k, uint8_t(v), t);
    }
    return shades;
}

// Per label byte: the label as drawn (illegal bytes read as unknown), and where its shade
// starts in the shade table, inside the CSF area and outside it; the colour pass then has no
// branch.
struct LabelTable {
    // `legal` maps a byte to the label as drawn. `inside` and `outside` hold the starting offset
    // of its shade block.
    std::array<uint8_t, 256> legal;
    std::array<uint32_t, 256> inside, outside;
};

// Labels without a colour start at block 0, the plain grey. The `outside` table sends CSF to grey
// as well, which is what hides CSF outside the CSF area. White matter, for example, starts at 256
// in both tables.
LabelTable LabelTableOf(const OverlaySwitches& on) {
    LabelTable t{};
    for (int l = 0; l < 256; ++l) {
        t.legal[l] = IsLegalLabel(uint8_t(l)) ? uint8_t(l) : Unknown;
        const int k = OverlayColourOf(uint8_t(l), on);  // illegal bytes show grey, like unknown
        t.inside[l] = k < 0 ? 0 : uint32_t(1 + k - kColourWhiteMatter) * 256;
        t.outside[l] = k == kColourCsfMatter ? 0 : t.inside[l];
    }
    return t;
}

// Illegal label bytes are copied as unknown, as the document reads them.
void SanitiseLabels(std::vector<uint8_t>& labels, const LabelTable& table) {
    // Each illegal byte is replaced by Unknown, so later reads of the copy, as in RecolourPixel,
    // see the label as drawn.
    for (uint8_t& l : labels) l = table.legal[l];
}

// Covers columns from `from` up to but not including `to`. Each pixel is the shade at its label's
// block offset plus its anatomy value.
void ColourRun(uint32_t* out, const uint8_t* labels, const uint8_t* anatomy, int from, int to,
               const std::array<uint32_t, 256>& start, const ShadeTable& shades) {
    for (int c = from; c < to; ++c) out[c] = shades[start[labels[c]] + anatomy[c]];
}

// Turns the anatomy and label copies into pixels, row by row; the CSF area splits a row into
// three runs. Indexing the tables by the raw byte keeps the loop free of stores into the
// copies, which would alias the tables.
void ColourPicture(SlicePicture& p, const LabelTable& table, const SliceTables& tables) {
    // One row of pixel values, reused for every row and then narrowed into the picture's bytes by
    // StoreRow.
    std::vector<uint32_t> row(size_t(p.width));
    const ShadeTable shades = ShadeTableOf(tables);
    const PictureBox all{0, 0, p.width - 1, p.height - 1};
    // With no CSF area, the whole picture counts as inside, so CSF shows on every pixel.
    const PictureBox& area = p.csfArea ? *p.csfArea : all;
    // The area's columns are clamped into the picture, and `to` is never below `from`, so no run
    // is negative. Columns 5..300 on a 256-wide picture give runs 0..5, 5..256 and an empty third
    // run.
    const int from = std::clamp(area.columnMin, 0, p.width);
    const int to = std::clamp(area.columnMax + 1, from, p.width);
    for (int r = 0; r < p.height; ++r) {
        const size_t at = size_t(r) * size_t(p.width);
        const uint8_t* labels = p.labels.data() + at;
        const uint8_t* anatomy = p.anatomy.data() + at;
        uint32_t* out = row.data();
        // Rows outside the area use the outside table across the full row. The empty box {0, 0,
        // -1, -1} sends every row here.
        if (r < area.rowMin || r > area.rowMax) {
            ColourRun(out, labels, anatomy, 0, p.width, table.outside, shades);
        } else {
            ColourRun(out, labels, anatomy, 0, from, table.outside, shades);
            ColourRun(out, labels, anatomy, from, to, table.inside, shades);
            ColourRun(out, labels, anatomy, to, p.width, table.outside, shades);
        }
        StoreRow(p.pixels.data() + size_t(r) * p.rowBytes, out, p.width, p.format);
    }
    // Done only after the colour pass, which reads the raw bytes, so that the stored labels match
    // what was drawn.
    SanitiseLabels(p.labels, table);
}

// The coordinate of voxel v along the orientation's slice axis.
int SliceIndexOf(int orientation, const std::array<int32_t, 3>& v) {
    return v[AxesOf(orientation).slice];
}

// A null set paints nothing. Only as many points as both lists hold are used, and points outside
// the volume or on another slice are skipped. Colours are written as they are, as display pixels.
void PaintOverlay(SlicePicture& p, const OverlaySet* set, int orientation, int slice,
                  const VolumeDims& dims) {
    if (!set) return;
    const size_t n = std::min(set->positions.size(), set->colours.size());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t pos = set->positions[i];
        const std::array<int32_t, 3> v = {PackedVoxel::X(pos), PackedVoxel::Y(pos),
                                          PackedVoxel::Z(pos)};
        if (!dims.contains(v[0], v[1], v[2]) || SliceIndexOf(orientation, v) != slice) continue;
        const PicturePoint at = PicturePointOf(orientation, v[0], v[1], v[2]);
        p.SetPixel(at.column, at.row, set->colours[i]);
    }
}

// Painting order is ROIs, then functional, then cuts, so a later set covers an earlier one at the
// same pixel. clipFunctionals switches to the functional list restricted to the ROI.
void PaintOverlays(SlicePicture& p, const SliceSource& s, int orientation, int slice,
                   const OverlaySwitches& on) {
    if (on.rois) PaintOverlay(p, s.roi, orientation, slice, s.dims);
    if (on.functional)
        PaintOverlay(p, on.clipFunctionals ? s.functionalInRoi : s.functional, orientation, slice,
                     s.dims);
    if (on.cuts) PaintOverlay(p, s.cut, orientation, slice, s.dims);
}

// Pixel rows are rowBytes long and start zeroed, while the anatomy and label copies are packed at
// width bytes per row. Running out of memory gives none instead of throwing.
std::optional<SlicePicture> AllocatePicture(const SliceGeometry& g, DisplayFormat format) {
    try {
        SlicePicture p;
        p.format = format;
        p.width = g.width;
        p.height = g.height;
        p.rowBytes = PictureRowBytes(g.width, format);
        p.pixels.assign(p.rowBytes * size_t(g.height), 0);
        p.anatomy.resize(size_t(g.width) * size_t(g.height));
        p.labels.resize(p.anatomy.size());
        return p;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace

SliceSource SliceSourceOf(CSulcanDoc& doc) {
    SliceSource s;
    // A volume of the wrong size (a half-installed project) gives no picture rather than a
    // read beyond it.
    const size_t voxels = doc.dims().voxels();
    if (doc.anatomy().size() == voxels) s.anatomy = doc.anatomy().data();
    if (doc.classification().size() == voxels) s.labels = doc.classification().data();
    s.dims = doc.dims();
    // These hold the addresses of the document's own overlay sets and VOI, not copies of them.
    s.roi = &doc.overlay(kOverlayRoi);
    s.functional = &doc.overlay(kOverlayFunctional);
    s.functionalInRoi = &doc.overlay(kOverlayFunctionalInRoi);
    s.cut = &doc.overlay(kOverlayCut);
    s.voi = &doc.GetVoi();
    return s;
}

// Addresses the pixel the same way PixelAddress does, but reads through a const picture.
uint32_t SlicePicture::PixelAt(int column, int row) const {
    return LoadPixel(
        pixels.data() + size_t(row) * rowBytes + size_t(column) * BytesPerPixel(format), format);
}

void SlicePicture::SetPixel(int column, int row, uint32_t value) {
    StorePixel(PixelAddress(column, row), value, format);
}

// The selected bit picks the selected colour for white and grey matter. CSF has a single colour,
// and any other tissue shows grey.
int OverlayColourOf(uint8_t label, const OverlaySwitches& on) {
    if (!IsLegalLabel(label)) return -1;
    const bool selected = (label & SelectedBit) != 0;
    switch (TissueOf(label)) {
        case White:
            if (on.white) return selected ? kColourSelectedWhite : kColourWhiteMatter;
            return -1;
        case Gray:
            if (on.gray) return selected ? kColourSelectedGray : kColourGrayMatter;
            return -1;
        case Csf:
            return on.csf ? kColourCsfMatter : -1;
        default:
            return -1;
    }
}

// Gives none when there is no VOI, the CSF overlay is off, or CSF is not limited; the caller then
// shows CSF everywhere. The VOI bounds are ordered first, so z 40..10 is treated as 10..40, and an
// axial slice at 50 then gets the empty box.
std::optional<PictureBox> CsfAreaOf(int orientation, int slice, const VoiBox* voi,
                                    const OverlaySwitches& on, const SliceTables& tables) {
    if (!voi || !on.csf || !tables.csfInsideVoi) return std::nullopt;
    const VoiBox v = *voi;
    const VoiBox ordered{std::min(v.xmin, v.xmax), std::min(v.ymin, v.ymax),
                         std::min(v.zmin, v.zmax), std::max(v.xmin, v.xmax),
                         std::max(v.ymin, v.ymax), std::max(v.zmin, v.zmax)};
    const std::array<int32_t, 3> lo = {ordered.xmin, ordered.ymin, ordered.zmin};
    const std::array<int32_t, 3> hi = {ordered.xmax, ordered.ymax, ordered.zmax};
    const int axis = SliceAxisOf(orientation);
    if (slice < lo[axis] || slice > hi[axis]) return PictureBox{0, 0, -1, -1};
    return PictureBoxOf(orientation, ordered);
}

std::optional<SlicePicture> BuildSlicePicture(const SliceSource& source, int orientation, int slice,
                                              const OverlaySwitches& on,
                                              const SliceTables& tables) {
    // A volume dropped by SliceSourceOf for not matching the dimensions ends here with none.
    if (!source.anatomy || !source.labels || !source.dims.valid()) return std::nullopt;
    const SliceGeometry g = SliceGeometryOf(orientation, source.dims);
    if (slice < 0 || slice >= g.depth) return std::nullopt;
    std::optional<SlicePicture> p = AllocatePicture(g, tables.format);
    if (!p) return p;
    // The slice's first byte. GatherSlice walks the rest through the geometry's strides.
    const size_t start = size_t(slice) * g.sliceStride;
    GatherSlice(source.anatomy + start, g, p->anatomy.data());
    GatherSlice(source.labels + start, g, p->labels.data());
    // Must be set before ColourPicture, which reads csfArea to split the rows.
    p->csfArea = CsfAreaOf(orientation, slice, source.voi, on, tables);
    ColourPicture(*p, LabelTableOf(on), tables);
    // Overlays come after colouring, so they cover the tissue colours.
    PaintOverlays(*p, source, orientation, slice, on);
    return p;
}

// Follows ColourPicture's rules for one pixel, using the sanitised labels, so CSF outside the area
// falls back to grey. Any overlay point painted at this pixel is replaced.
void RecolourPixel(SlicePicture& p, int column, int row, const OverlaySwitches& on,
                   const SliceTables& tables) {
    const size_t at = size_t(row) * size_t(p.width) + size_t(column);
    int k = OverlayColourOf(p.labels[at], on);
    if (k == kColourCsfMatter && p.csfArea && !Contains(*p.csfArea, column, row)) k = -1;
    const uint8_t value = p.anatomy[at];
    p.SetPixel(column, row, k < 0 ? tables.grey[value] : OverlayPixel(k, value, tables));
}

// ---- marks

int SliceAxisOf(int orientation) { return AxesOf(orientation).slice; }
int HorizontalAxisOf(int orientation) { return AxesOf(orientation).horizontal; }
int VerticalAxisOf(int orientation) { return AxesOf(orientation).vertical; }

// The slice coordinate is dropped. With axes {1, 2, 0}, voxel (10, 20, 30) maps to column 30 and
// row 10.
PicturePoint PicturePointOf(int orientation, int32_t x, int32_t y, int32_t z) {
    const std::array<int32_t, 3> v = {x, y, z};
    const OrientationAxes& a = AxesOf(orientation);
    return {v[a.horizontal], v[a.vertical]};
}

// Corners are mapped one at a time, so the VOI's bounds keep the order they were given in.
PictureBox PictureBoxOf(int orientation, const VoiBox& voi) {
    const PicturePoint lo = PicturePointOf(orientation, voi.xmin, voi.ymin, voi.zmin);
    const PicturePoint hi = PicturePointOf(orientation, voi.xmax, voi.ymax, voi.zmax);
    return {lo.column, lo.row, hi.column, hi.row};
}

// Indexed through the horizontal axis's volume axis into kAxisColour.
int HorizontalAxisColour(int orientation) {
    return kAxisColour[AxesOf(orientation).horizontal];
}
int VerticalAxisColour(int orientation) {
    return kAxisColour[AxesOf(orientation).vertical];
}

// Always leaves `brush` false; the caller sets the brush fields itself.
SliceMarks MarksOf(int orientation, int32_t x, int32_t y, int32_t z, const VoiBox& voi,
                   const OverlaySwitches& on) {
    SliceMarks m;
    m.orientation = orientation;
    m.positionCrossbars = on.positionCrossbars;
    m.point = PicturePointOf(orientation, x, y, z);
    m.voiCrossbars = on.voiCrossbars;
    m.voi = PictureBoxOf(orientation, voi);
    return m;
}

// For size 4 at column 10: before is 2 and after is 1, giving columns 8..11, four in all. Size 1
// covers just the position. Both ends are clipped to the picture.
PictureBox BrushSquare(PicturePoint at, int size, int width, int height) {
    const int before = size / 2, after = size - before - 1;
    return {std::max(at.column - before, 0), std::max(at.row - before, 0),
            std::min(at.column + after, width - 1), std::min(at.row + after, height - 1)};
}

namespace {

// A column outside the picture draws nothing. A step of 2 gives the dotted line, with a pixel on
// every other row.
void VerticalLine(SlicePicture& p, int column, int step, uint32_t value) {
    if (column < 0 || column >= p.width) return;
    for (int r = 0; r < p.height; r += step) p.SetPixel(column, r, value);
}

void HorizontalLine(SlicePicture& p, int row, int step, uint32_t value) {
    if (row < 0 || row >= p.height) return;
    for (int c = 0; c < p.width; c += step) p.SetPixel(c, row, value);
}

// Bounds are inclusive, and there is no clipping here; BrushSquare clips the box it passes.
void FillBox(SlicePicture& p, const PictureBox& box, uint32_t value) {
    for (int r = box.rowMin; r <= box.rowMax; ++r)
        for (int c = box.columnMin; c <= box.columnMax; ++c) p.SetPixel(c, r, value);
}

}  // namespace

// A vertical line marks a position along the horizontal axis, so it takes that axis's colour, and
// the reverse holds for horizontal lines. The crossbars are drawn after the brush and the VOI
// lines last, so later marks cover earlier ones.
void DrawMarks(SlicePicture& p, const SliceMarks& m, const DisplayColours& colours) {
    const uint32_t horizontal = colours.pixel[HorizontalAxisColour(m.orientation)];
    const uint32_t vertical = colours.pixel[VerticalAxisColour(m.orientation)];
    if (m.brush)
        FillBox(p, BrushSquare(m.brushAt, m.brushSize, p.width, p.height),
                colours.pixel[kColourBrush]);
    if (m.positionCrossbars) {
        VerticalLine(p, m.point.column, 1, horizontal);
        HorizontalLine(p, m.point.row, 1, vertical);
    }
    if (m.voiCrossbars) {
        VerticalLine(p, m.voi.columnMin, 2, horizontal);
        VerticalLine(p, m.voi.columnMax, 2, horizontal);
        HorizontalLine(p, m.voi.rowMin, 2, vertical);
        HorizontalLine(p, m.voi.rowMax, 2, vertical);
    }
}

// The pixels are copied before anything is drawn. If the copy fails, the picture is left unmarked
// and marked() reports false.
MarkedPicture::MarkedPicture(SlicePicture& picture, const SliceMarks& marks,
                             const DisplayColours& colours)
    : picture_(picture) {
    try {
        saved_ = picture.pixels;
    } catch (const std::bad_alloc&) {
        return;
    }
    DrawMarks(picture, marks, colours);
}

// Swapping the copy back removes every mark. With nothing saved, there is nothing to restore.
MarkedPicture::~MarkedPicture() {
    if (!saved_.empty()) picture_.pixels.swap(saved_);
}

}  // namespace sulcan
