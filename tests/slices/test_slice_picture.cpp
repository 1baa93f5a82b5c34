// Slice pictures: geometry per orientation, tissue colours and their opacity, CSF kept inside
// the VOI, overlay lists and the marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "slices/slice_picture.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {
namespace {

// A volume whose anatomy value names its voxel, with the tables of the default settings.
struct Fixture {
    VolumeDims dims;
    std::vector<uint8_t> anatomy, labels;
    OverlaySet roi, functional, functionalInRoi, cut;
    GreyTable grey;
    DisplayColours colours;
    DisplayFormat format;
    // Full overlay opacity by default.
    int opacity = 100;
    bool csfInsideVoi = false;
    // When unset, source() passes a null VOI.
    std::optional<VoiBox> voi;

    explicit Fixture(VolumeDims d, DisplayFormat f = DisplayFormat::Rgb32)
        : dims(d), anatomy(d.voxels()), labels(d.voxels(), 0), format(f) {
        // Since 7 and 256 share no factor, any 256 consecutive voxels get distinct values. Larger
        // volumes repeat values, so checks always compare against the voxel looked up at its own
        // index.
        for (size_t i = 0; i < anatomy.size(); ++i) anatomy[i] = uint8_t(i * 7 + 3);
        grey.Build(GreyParameters{}, f);
        colours = BuildDisplayColours(DefaultDisplayColoursRgb(), f);
    }
    SliceSource source() const {
        return {anatomy.data(), labels.data(), dims,         &roi,
                &functional,    &functionalInRoi, &cut, voi ? &*voi : nullptr};
    }
    SliceTables tables() const { return {grey, colours, format, opacity, csfInsideVoi}; }
    // On failure the expectation records it and an empty picture is returned, so loops over cases
    // go on.
    SlicePicture Build(int orientation, int slice, const OverlaySwitches& on = {}) const {
        std::optional<SlicePicture> p =
            BuildSlicePicture(source(), orientation, slice, on, tables());
        EXPECT_TRUE(p.has_value());
        return p ? *p : SlicePicture{};
    }
    uint8_t& label(int x, int y, int z) { return labels[dims.index(x, y, z)]; }
    // The pixel a voxel shows when no overlay covers it.
    uint32_t greyOf(int x, int y, int z) const { return grey[anatomy[dims.index(x, y, z)]]; }
};

// The voxel shown at picture (c, r) of a slice.
std::array<int, 3> VoxelAt(int orientation, int slice, int c, int r) {
    // Sagittal pictures show columns x and rows y at z = slice. Axial pictures show columns z and
    // rows x at y = slice. Coronal pictures show columns z and rows y at x = slice.
    switch (orientation) {
        case Axial:
            return {r, slice, c};
        case Coronal:
            return {slice, r, c};
        default:
            return {c, r, slice};
    }
}

TEST(SlicePicture, EveryPixelShowsItsVoxelInEveryOrientation) {
    // wider than one gather strip on every axis, odd sizes for the row padding
    Fixture f({37, 21, 19}, DisplayFormat::Rgb24);
    struct Case {
        int orientation, width, height;
    };
    for (const Case& c : {Case{Sagittal, 37, 21}, Case{Axial, 19, 37}, Case{Coronal, 19, 21}}) {
        // Slices run along z for sagittal (19), y for axial (21) and x for coronal (37).
        const int depth = c.orientation == Sagittal ? 19 : c.orientation == Axial ? 21 : 37;
        // First, middle and last slice of each orientation.
        for (int slice : {0, depth / 2, depth - 1}) {
            const SlicePicture p = f.Build(c.orientation, slice);
            ASSERT_EQ(p.width, c.width);
            ASSERT_EQ(p.height, c.height);
            EXPECT_EQ(p.rowBytes, PictureRowBytes(c.width, DisplayFormat::Rgb24));
            for (int r = 0; r < p.height; ++r)
                for (int col = 0; col < p.width; ++col) {
                    const auto v = VoxelAt(c.orientation, slice, col, r);
                    // The anatomy copy is stored row by row with no padding, unlike the pixels.
                    ASSERT_EQ(p.anatomy[r * p.width + col],
                              f.anatomy[f.dims.index(v[0], v[1], v[2])]);
                    ASSERT_EQ(p.PixelAt(col, r), f.greyOf(v[0], v[1], v[2]));
                }
        }
    }
}

TEST(SlicePicture, SliceOutsideTheVolumeGivesNoPicture) {
    const Fixture f({4, 3, 2});
    const SliceTables t = f.tables();
    // The valid slice range is 0..size-1 on the slice axis: z 0..1 here, y 0..2 for axial and x
    // 0..3 for coronal.
    for (int slice : {-1, 2}) EXPECT_FALSE(BuildSlicePicture(f.source(), Sagittal, slice, {}, t));
    EXPECT_FALSE(BuildSlicePicture(f.source(), Axial, 3, {}, t));
    EXPECT_FALSE(BuildSlicePicture(f.source(), Coronal, 4, {}, t));
    EXPECT_TRUE(BuildSlicePicture(f.source(), Coronal, 3, {}, t));
}

TEST(SlicePicture, TissueColoursReplaceGreyOnlyWhileTheirOverlayIsOn) {
    OverlaySwitches none, white, gray, csf, all;
    // Each of these three switches turns on a single tissue, so a wrong tissue-to-switch pairing
    // shows up as grey.
    white.white = gray.gray = csf.csf = true;
    all.white = all.gray = all.csf = true;
    struct Case {
        uint8_t label;
        OverlaySwitches on;
        int colour;
    };
    // A colour of -1 means the voxel keeps its grey.
    const Case cases[] = {
        {SelectedWhite, white, kColourSelectedWhite},
        {SelectedWhite, none, -1},
        {SelectedWhite, gray, -1},
        {White, white, kColourWhiteMatter},
        {Gray, gray, kColourGrayMatter},
        {SelectedGray, gray, kColourSelectedGray},
        {SelectedGray, white, -1},
        {Csf, csf, kColourCsfMatter},
        {Csf, white, -1},
        {GrayCandidate, all, -1},
        {Unknown, all, -1},
        {0x11, all, -1},
        {0xB0, all, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OverlayColourOf(c.label, c.on), c.colour) << int(c.label);
        Fixture f({3, 3, 1});
        f.label(1, 2, 0) = c.label;
        const SlicePicture p = f.Build(Sagittal, 0, c.on);
        // The rendered pixel must agree with OverlayColourOf: grey for -1, otherwise the table
        // entry.
        const uint32_t expected = c.colour < 0 ? f.greyOf(1, 2, 0) : f.colours.pixel[c.colour];
        EXPECT_EQ(p.PixelAt(1, 2), expected) << int(c.label);
        // an illegal byte is drawn and copied as unknown
        EXPECT_EQ(p.labels[2 * 3 + 1], IsLegalLabel(c.label) ? c.label : Unknown);
    }
}

TEST(SlicePicture, TissueColoursBlendOverTheGreyAtTheOverlayOpacity) {
    struct Case {
        uint8_t label;
        double brightness;  // with contrast 0 every voxel is black (0) or white (1)
        int opacity;
        uint32_t rgb;
    };
    // Opacity 0 leaves the grey, 100 gives the tissue colour, and gray candidate and unknown stay
    // grey at any opacity.
    const Case cases[] = {
        {White, 0, 0, 0x000000},        {White, 0, 50, 0x695A78},
        {White, 0, 100, 0xD2B4F0},      {SelectedWhite, 0, 60, 0x990000},
        {Gray, 0, 50, 0x008000},        {SelectedGray, 1, 50, 0x8080FF},
        {Csf, 1, 0, 0xFFFFFF},          {Csf, 1, 50, 0xFFFF80},
        {Csf, 1, 100, 0xFFFF00},        {Unknown, 1, 50, 0xFFFFFF},
        {GrayCandidate, 0, 50, 0x000000},
    };
    OverlaySwitches on;
    on.white = on.gray = on.csf = true;
    for (const Case& c : cases)
        for (DisplayFormat format : {DisplayFormat::Rgb32, DisplayFormat::Rgb24,
                                     DisplayFormat::Rgb565, DisplayFormat::Rgb555}) {
            Fixture f({3, 3, 1}, format);
            // Brightness 0 or 1 with contrast 0 makes the grey black or white, as the case field
            // states.
            ASSERT_TRUE(f.grey.Build({c.brightness, 0, 1}, format));
            f.opacity = c.opacity;
            f.label(1, 2, 0) = c.label;
            SlicePicture p = f.Build(Sagittal, 0, on);
            const uint32_t expected = ToDisplayPixel(c.rgb, format);
            EXPECT_EQ(p.PixelAt(1, 2), expected) << int(c.label) << " at " << c.opacity;
            // painting recolours single pixels the same way
            p.SetPixel(1, 2, 0x1234);
            // The garbage pixel set just before must be replaced by the same blended value.
            RecolourPixel(p, 1, 2, on, f.tables());
            EXPECT_EQ(p.PixelAt(1, 2), expected) << int(c.label) << " at " << c.opacity;
        }
}

TEST(SlicePicture, IndexedPicturesKeepTheTissueEntryAtFullOpacity) {
    const Palette palette = BuildPalette(DefaultDisplayColoursRgb());
    struct Case {
        int opacity;
        uint8_t index;
    };
    // CSF (255, 255, 0) over black: its own entry, the grey entry, the cube entry of the blend
    // (128, 128, 0)
    const Case cases[] = {{100, kPaletteColourBase + kColourCsfMatter}, {0, 0}, {50, 144}};
    OverlaySwitches on;
    on.csf = true;
    for (const Case& c : cases) {
        Fixture f({2, 2, 1}, DisplayFormat::Palette8);
        ASSERT_TRUE(f.grey.Build({0, 0, 1}, DisplayFormat::Palette8));
        f.opacity = c.opacity;
        f.label(0, 1, 0) = Csf;
        SlicePicture p = f.Build(Sagittal, 0, on);
        EXPECT_EQ(p.PixelAt(0, 1), c.index) << c.opacity;
        EXPECT_EQ(p.PixelAt(1, 1), 0u);  // unlabelled: the grey entry
        p.SetPixel(0, 1, 7);
        RecolourPixel(p, 0, 1, on, f.tables());
        EXPECT_EQ(p.PixelAt(0, 1), c.index) << c.opacity;
    }
    // Ties entry 144 to the palette built from the default colours.
    EXPECT_EQ(palette[144], (Rgb{170, 146, 0}));
}

TEST(SlicePicture, CsfKeptInsideTheVoiShowsOnlyThere) {
    // CSF everywhere, one white voxel at (0, 0, 1); the VOI is x 1..3, y 1..2, z 1..2.
    const VoiBox voi{1, 1, 1, 3, 2, 2};
    struct Case {
        int orientation, slice;
        std::optional<PictureBox> area;
    };
    // An empty box: the maxima lie below the minima.
    const PictureBox none{0, 0, -1, -1};
    const Case cases[] = {
        {Sagittal, 1, PictureBox{1, 1, 3, 2}},  // columns x, rows y
        {Sagittal, 0, none},                    // z 0 misses the VOI
        {Axial, 2, PictureBox{1, 1, 2, 3}},     // columns z, rows x
        {Axial, 3, none},
        {Coronal, 3, PictureBox{1, 1, 2, 2}},   // columns z, rows y
        {Coronal, 4, none},
    };
    // The same VOI with its corners swapped must give the same area.
    const VoiBox reversed{voi.xmax, voi.ymax, voi.zmax, voi.xmin, voi.ymin, voi.zmin};
    OverlaySwitches on;
    on.white = on.csf = true;
    for (const VoiBox& box : {voi, reversed})
        for (const Case& c : cases) {
            Fixture f({6, 5, 4});
            std::fill(f.labels.begin(), f.labels.end(), Csf);
            // White lies outside the VOI's x range and must stay white wherever CSF is limited.
            f.label(0, 0, 1) = White;
            f.voi = box;
            f.csfInsideVoi = true;
            SlicePicture p = f.Build(c.orientation, c.slice, on);
            ASSERT_EQ(p.csfArea, c.area) << c.orientation << " " << c.slice;
            // Every case holds an area, the empty box included, so the dereference is always
            // valid.
            const PictureBox& a = *c.area;
            for (int r = 0; r < p.height; ++r)
                for (int col = 0; col < p.width; ++col) {
                    const auto v = VoxelAt(c.orientation, c.slice, col, r);
                    const uint8_t label = f.labels[f.dims.index(v[0], v[1], v[2])];
                    const bool inside = col >= a.columnMin && col <= a.columnMax &&
                                        r >= a.rowMin && r <= a.rowMax;
                    // White wins first; CSF shows only inside the area, and elsewhere the grey
                    // shows.
                    const uint32_t expected = label == White ? f.colours.pixel[kColourWhiteMatter]
                                              : inside ? f.colours.pixel[kColourCsfMatter]
                                                       : f.greyOf(v[0], v[1], v[2]);
                    ASSERT_EQ(p.PixelAt(col, r), expected)
                        << c.orientation << " " << c.slice << " (" << col << ", " << r << ")";
                    p.SetPixel(col, r, 0);
                    // Recolouring each pixel alone must honour the same CSF area as the whole
                    // build.
                    RecolourPixel(p, col, r, on, f.tables());
                    ASSERT_EQ(p.PixelAt(col, r), expected);
                }
        }
}

TEST(SlicePicture, CsfShowsEverywhereUnlessKeptInsideAKnownVoi) {
    struct Case {
        bool insideVoi, voiKnown, csfOn;
        bool limited;
    };
    // Only the last case, with the option on, a VOI known and CSF shown, limits CSF to the VOI.
    const Case cases[] = {{false, true, true, false},
                          {true, false, true, false},
                          {true, true, false, false},
                          {true, true, true, true}};
    for (const Case& c : cases) {
        Fixture f({4, 4, 1});
        std::fill(f.labels.begin(), f.labels.end(), Csf);
        f.csfInsideVoi = c.insideVoi;
        // A VOI of x 1..2, y 1..2 in the only slice.
        if (c.voiKnown) f.voi = VoiBox{1, 1, 0, 2, 2, 0};
        OverlaySwitches on;
        on.csf = c.csfOn;
        const SlicePicture p = f.Build(Sagittal, 0, on);
        EXPECT_EQ(p.csfArea.has_value(), c.limited);
        const uint32_t csf = f.colours.pixel[kColourCsfMatter];
        EXPECT_EQ(p.PixelAt(1, 1) == csf, c.csfOn);
        // Pixel (3, 0) lies outside the VOI, so it shows CSF only when CSF is not limited.
        EXPECT_EQ(p.PixelAt(3, 0) == csf, c.csfOn && !c.limited);
    }
}

TEST(SlicePicture, OverlayListsInOrderOverwriteTissueAndEachOther) {
    Fixture f({6, 5, 4});
    f.label(2, 3, 1) = White;
    // Voxel (2, 3, 1) lies in sagittal slice 1 at column 2, row 3.
    const uint32_t inSlice = PackedVoxel::Pack(2, 3, 1);
    f.roi = {{inSlice, PackedVoxel::Pack(4, 0, 1)}, {0x111111, 0x222222}};
    f.functional = {{inSlice, PackedVoxel::Pack(1, 1, 1)}, {0x333333, 0x444444}};
    f.functionalInRoi = {{inSlice}, {0x555555}};
    // Two cut voxels miss this picture: (0, 0, 2) lies in another slice, and x = 9 is beyond the
    // 6-voxel width.
    f.cut = {{PackedVoxel::Pack(4, 0, 1), PackedVoxel::Pack(0, 0, 2), PackedVoxel::Pack(9, 0, 1)},
             {0x666666, 0x777777, 0x888888}};
    OverlaySwitches on;
    on.white = on.rois = on.functional = on.cuts = true;
    SlicePicture p = f.Build(Sagittal, 1, on);
    EXPECT_EQ(p.PixelAt(2, 3), 0x333333u);  // functional over ROI over white
    EXPECT_EQ(p.PixelAt(1, 1), 0x444444u);
    EXPECT_EQ(p.PixelAt(4, 0), 0x666666u);          // cut over ROI
    EXPECT_EQ(p.PixelAt(0, 0), f.greyOf(0, 0, 1));  // other slice, outside the volume
    EXPECT_EQ(p.labels[3 * 6 + 2], White);          // the copies keep the volume's values

    // With clipping on, the in-ROI functional list replaces the full one, so (1, 1), which only
    // the full list holds, falls back to grey.
    on.clipFunctionals = true;
    p = f.Build(Sagittal, 1, on);
    EXPECT_EQ(p.PixelAt(2, 3), 0x555555u);
    EXPECT_EQ(p.PixelAt(1, 1), f.greyOf(1, 1, 1));

    on.functional = false;
    p = f.Build(Sagittal, 1, on);
    EXPECT_EQ(p.PixelAt(2, 3), 0x111111u);
    // the same list in another orientation: voxel (2, 3, 1) lies in axial slice 3
    on.rois = false;
    on.functional = true;
    on.clipFunctionals = false;
    // Axial slice 3 is y 3; voxel (2, 3, 1) shows at column z = 1, row x = 2.
    p = f.Build(Axial, 3, on);
    EXPECT_EQ(p.PixelAt(1, 2), 0x333333u);
}

TEST(SlicePicture, TheDocumentIsTheSource) {
    CSulcanDoc doc;
    std::vector<uint8_t> anatomy(4 * 3 * 2, 200);
    doc.InstallAnatomy(anatomy, {4, 3, 2});
    std::vector<uint8_t> labels(anatomy.size(), 0);
    // The flat index of (1, 2, 1) in a 4 x 3 x 2 volume, which sagittal slice 1 shows at (1, 2).
    labels[1 + 2 * 4 + 1 * 12] = Csf;
    doc.InstallClassification(labels);
    doc.overlay(kOverlayCut) = {{PackedVoxel::Pack(3, 0, 1)}, {0xABCDEF}};
    // Used only for its tables; its own volume is not the source.
    Fixture f({4, 3, 2});
    OverlaySwitches on;
    on.csf = on.cuts = true;
    const std::optional<SlicePicture> p =
        BuildSlicePicture(SliceSourceOf(doc), Sagittal, 1, on, f.tables());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PixelAt(1, 2), f.colours.pixel[kColourCsfMatter]);
    EXPECT_EQ(p->PixelAt(3, 0), 0xABCDEFu);
    EXPECT_EQ(p->PixelAt(0, 0), f.grey[200]);

    // A classification of 5 bytes does not match the 24 voxels, and no picture is built.
    doc.InstallClassification(std::vector<uint8_t>(5, 0));
    EXPECT_FALSE(BuildSlicePicture(SliceSourceOf(doc), Sagittal, 1, on, f.tables()));
}

TEST(SlicePicture, RecolouringAPixelFollowsItsCopies) {
    Fixture f({3, 3, 1});
    OverlaySwitches on;
    on.white = true;
    SlicePicture p = f.Build(Sagittal, 0, on);
    // Index 4 is row 1, column 1 of the 3-wide copy. RecolourPixel reads this copy, not the
    // volume.
    p.labels[4] = SelectedWhite;
    RecolourPixel(p, 1, 1, on, f.tables());
    EXPECT_EQ(p.PixelAt(1, 1), f.colours.pixel[kColourSelectedWhite]);
    p.labels[4] = Unknown;
    RecolourPixel(p, 1, 1, on, f.tables());
    EXPECT_EQ(p.PixelAt(1, 1), f.greyOf(1, 1, 0));
}

TEST(SliceMarks, AxesAndTheirColours) {
    struct Case {
        int orientation;
        PicturePoint point;
        int horizontal, vertical;
    };
    // point (1, 2, 3)
    const Case cases[] = {{Sagittal, {1, 2}, kColourXLine, kColourYLine},
                          {Axial, {3, 1}, kColourZLine, kColourXLine},
                          {Coronal, {3, 2}, kColourZLine, kColourYLine}};
    for (const Case& c : cases) {
        // For (1, 2, 3): sagittal gives (x, y) = (1, 2), axial gives (z, x) = (3, 1), coronal
        // gives (z, y) = (3, 2).
        const PicturePoint p = PicturePointOf(c.orientation, 1, 2, 3);
        EXPECT_EQ(p.column, c.point.column);
        EXPECT_EQ(p.row, c.point.row);
        EXPECT_EQ(HorizontalAxisColour(c.orientation), c.horizontal);
        EXPECT_EQ(VerticalAxisColour(c.orientation), c.vertical);
    }
    // Axial columns are z 3..6 and rows are x 1..4.
    const PictureBox box = PictureBoxOf(Axial, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(box.columnMin, 3);
    EXPECT_EQ(box.rowMin, 1);
    EXPECT_EQ(box.columnMax, 6);
    EXPECT_EQ(box.rowMax, 4);
}

TEST(SliceMarks, BrushSquareCoversThePaintedVoxelsClippedToThePicture) {
    struct Case {
        PicturePoint at;
        int size;
        PictureBox square;
    };
    // The square starts at point - size / 2 and spans size voxels, so even sizes extend up and
    // left. Size 4 at 5 gives 3..6. It is then clipped, for example -7..7 becomes 0..7.
    const Case cases[] = {
        {{5, 5}, 1, {5, 5, 5, 5}},  {{5, 5}, 2, {4, 4, 5, 5}}, {{5, 5}, 4, {3, 3, 6, 6}},
        {{5, 5}, 5, {3, 3, 7, 7}},  {{0, 1}, 5, {0, 0, 2, 3}}, {{9, 9}, 15, {2, 2, 9, 9}},
        {{0, 0}, 15, {0, 0, 7, 7}},
    };
    for (const Case& c : cases) {
        const PictureBox b = BrushSquare(c.at, c.size, 10, 10);
        EXPECT_EQ(b.columnMin, c.square.columnMin) << c.size;
        EXPECT_EQ(b.rowMin, c.square.rowMin);
        EXPECT_EQ(b.columnMax, c.square.columnMax);
        EXPECT_EQ(b.rowMax, c.square.rowMax);
    }
}

TEST(SliceMarks, DrawnForOnePaintAndRemovedAfterwards) {
    Fixture f({8, 6, 1}, DisplayFormat::Rgb565);
    SlicePicture p = f.Build(Sagittal, 0);
    const std::vector<uint8_t> clean = p.pixels;
    OverlaySwitches on;
    on.voiCrossbars = true;
    // Position crossbars at column 2 and row 4, and a VOI of x 5..7, y 1..3.
    SliceMarks marks = MarksOf(Sagittal, 2, 4, 0, {5, 1, 0, 7, 3, 0}, on);
    marks.brush = true;
    marks.brushAt = {0, 0};
    marks.brushSize = 3;
    const auto& px = f.colours.pixel;
    {
        // The marks stay only while this object lives; leaving the block restores the pixels
        // checked after it.
        MarkedPicture marked(p, marks, f.colours);
        ASSERT_TRUE(marked.marked());
        EXPECT_EQ(p.PixelAt(0, 0), px[kColourBrush]);  // clipped at the corner
        EXPECT_EQ(p.PixelAt(1, 1), px[kColourBrush]);
        EXPECT_EQ(p.PixelAt(2, 0), px[kColourXLine]);  // crossbars over the brush
        for (int r : {0, 2, 5}) EXPECT_EQ(p.PixelAt(2, r), px[kColourXLine]);
        // Column 5 is left out because the dotted VOI line drawn over the crossbar gives (5, 4)
        // the x-line colour.
        for (int c : {0, 1, 2, 3, 4, 6}) EXPECT_EQ(p.PixelAt(c, 4), px[kColourYLine]);
        // dotted VOI lines: every second pixel from 0, over the crossbars
        EXPECT_EQ(p.PixelAt(5, 0), px[kColourXLine]);
        EXPECT_EQ(p.PixelAt(5, 1), f.greyOf(5, 1, 0));
        EXPECT_EQ(p.PixelAt(5, 4), px[kColourXLine]);
        EXPECT_EQ(p.PixelAt(6, 3), px[kColourYLine]);
        EXPECT_EQ(p.PixelAt(7, 3), f.greyOf(7, 3, 0));
        EXPECT_EQ(p.PixelAt(4, 1), px[kColourYLine]);
    }
    EXPECT_EQ(p.pixels, clean);
}

TEST(SliceMarks, SwitchedOffOrOutsideThePictureDrawNothing) {
    Fixture f({5, 4, 1});
    SlicePicture p = f.Build(Sagittal, 0);
    const std::vector<uint8_t> clean = p.pixels;
    OverlaySwitches off;
    off.positionCrossbars = false;
    DrawMarks(p, MarksOf(Sagittal, 1, 1, 0, {0, 0, 0, 4, 3, 0}, off), f.colours);
    EXPECT_EQ(p.pixels, clean);
    OverlaySwitches on;
    on.voiCrossbars = true;
    // The position and every VOI edge lie outside the 5 x 4 picture.
    DrawMarks(p, MarksOf(Sagittal, -1, 7, 0, {-3, 9, 0, 5, 4, 0}, on), f.colours);
    EXPECT_EQ(p.pixels, clean);
}

TEST(SlicePicture, EveryFormatShowsTheSameColours) {
    const Palette palette = BuildPalette(DefaultDisplayColoursRgb());
    std::vector<uint8_t> reference;
    for (DisplayFormat format : {DisplayFormat::Rgb32, DisplayFormat::Rgb24}) {
        Fixture f({5, 3, 2}, format);
        f.label(1, 1, 1) = SelectedWhite;
        OverlaySwitches on;
        on.white = true;
        const SlicePicture p = f.Build(Sagittal, 1, on);
        const std::vector<uint8_t> rgb =
            PictureToRgb(p.pixels.data(), p.width, p.height, p.rowBytes, format, &palette);
        // The red channel of pixel (1, 1), which is selected white in slice 1.
        EXPECT_EQ(rgb[(1 * 5 + 1) * 3], 255);
        if (reference.empty()) reference = rgb;
        // 32-bit and 24-bit pictures must convert to identical RGB.
        EXPECT_EQ(rgb, reference);
    }
    for (DisplayFormat format :
         {DisplayFormat::Rgb565, DisplayFormat::Rgb555, DisplayFormat::Palette8}) {
        Fixture f({5, 3, 2}, format);
        // Coronal slice 4 is x 4; the picture is z wide (2) and y high (3), so (1, 2) shows voxel
        // (4, 2, 1).
        const SlicePicture p = f.Build(Coronal, 4);
        EXPECT_EQ(p.rowBytes, PictureRowBytes(2, format));
        EXPECT_EQ(p.PixelAt(1, 2), f.greyOf(4, 2, 1));
    }
}

}  // namespace
}  // namespace sulcan
