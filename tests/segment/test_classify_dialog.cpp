// The classification dialog model: scroll bar ranges and texts, centre and orientation, the
// preview volume, 2D and 3D previews against ClassifyBlock, Auto Update, the preview pictures,
// the region average question and the values handed back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/testing/ScriptedUi.h"
#include "segment/ClassifyDialogModel.h"
#include "slices/SliceViewModel.h"
#include "tests/support/slice_view_fakes.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

// A 32^3 phantom document with one view at zoom 2 on its centre (16, 16, 16).
struct ClassifyDialogTest : ::testing::Test {
    CSulcanDoc doc;
    testing::ScriptedUi ui;
    SliceDrawing drawing;
    testing::ViewPreferences prefs{{2, 2, 2}};
    testing::RecordingViewHost host;
    Phantom phantom;
    std::unique_ptr<SliceViewModel> view;

    ClassifyDialogTest() {
        PhantomOptions o;
        o.size = 32;
        phantom = MakePhantom(o);
        doc.StartNewProject(phantom.anatomy, phantom.dims);
        view = std::make_unique<SliceViewModel>(doc, ui, drawing, prefs, host);
        view->Initialise(nullptr, nullptr);
    }
    // Each call builds a fresh model from the fixture's current view, drawing and UI. A test can
    // therefore change the view or the document first, and the model starts from that state.
    ClassifyDialogModel Model(ClassifyDialogOptions stored = {}) {
        return ClassifyDialogModel(*view, drawing, ui, stored, false);
    }
    // The anatomy byte x + 2 y (mod 256) everywhere, for averages that are easy to follow.
    void UseRampAnatomy() {
        // The values peak at 31 + 2 * 31 = 93, so the byte cast never wraps on this 32^3 volume.
        // For example, voxel (5, 9, z) holds 23 on every slice.
        std::vector<uint8_t> anatomy(doc.dims().voxels());
        for (int z = 0; z < 32; ++z)
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    anatomy[doc.dims().index(x, y, z)] = uint8_t(x + 2 * y);
        // Replaces only the voxel values and keeps the same dimensions, so the view and the
        // preview volume do not move.
        doc.InstallAnatomy(std::move(anatomy), doc.dims());
    }
    // ClassifyBlock run straight on the document for an axial box of the volume.
    std::vector<uint8_t> DirectLabels(const ClassifyDialogModel& m, const PreviewVolume& v,
                                      int firstZ, int slices) {
        const VolumeDims& d = doc.dims();
        // Voxels the block does not write stay 0. The box read back below therefore holds zeros on
        // every slice outside the classified run, which is how a 2D preview's labels look.
        std::vector<uint8_t> out(d.voxels(), 0);
        // The offset of the box's first voxel on slice firstZ. The same offset into `out` makes
        // each label land at its own voxel's position.
        const size_t at = d.index(v.start[0], v.start[1], firstZ);
        // Rows advance by d.x and slices by the plane stride. Only size[0] x size[1] x `slices`
        // voxels are read and labelled.
        ClassifyBlock(doc.anatomy().data() + at, v.size[0], v.size[1], slices, d.x,
                      ptrdiff_t(d.planeStride()), out.data() + at, m.BlockParameters());
        // Gathered over all size[2] slices of the preview volume in z, y, x order, whatever
        // `slices` was, so the result can be compared whole with previewLabels().
        std::vector<uint8_t> box;
        for (int z = v.start[2]; z < v.start[2] + v.size[2]; ++z)
            for (int y = v.start[1]; y < v.start[1] + v.size[1]; ++y)
                for (int x = v.start[0]; x < v.start[0] + v.size[0]; ++x)
                    box.push_back(out[d.index(x, y, z)]);
        return box;
    }
};

// ---------------------------------------------------------------- scroll bars

struct SliderCase {
    // A slider id, its expected caption and range, and one value with the text it should show.
    int slider;
    const char* caption;
    int minimum, maximum, value;
    const char* text;
};

TEST(ClassifySliders, RangesCaptionsAndTexts) {
    // Confidence is shown as value / 100 with two decimals: 70 gives "0.70", 5 gives "0.05" and
    // 100 gives "1.00". The other sliders show the plain integer.
    const SliderCase cases[] = {
        {kSliderCsfMean, "CSF Mean", 0, 255, 35, "35"},
        {kSliderGrayMean, "Gray Mean", 0, 255, 255, "255"},
        {kSliderWhiteMean, "White Mean", 0, 255, 0, "0"},
        {kSliderNoiseStdev, "Noise Stdev", 1, 25, 4, "4"},
        {kSliderConfidence, "Confidence", 0, 100, 70, "0.70"},
        {kSliderConfidence, "Confidence", 0, 100, 5, "0.05"},
        {kSliderConfidence, "Confidence", 0, 100, 100, "1.00"},
        {kSliderSmoothness, "Smoothness", 0, 10, 10, "10"},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.caption);
        const ClassifySliderSpec& spec = ClassifySliderOf(c.slider);
        EXPECT_STREQ(spec.caption, c.caption);
        EXPECT_EQ(spec.range.minimum, c.minimum);
        EXPECT_EQ(spec.range.maximum, c.maximum);
        EXPECT_EQ(ClassifySliderText(c.slider, c.value), c.text);
    }
}

// The slider values come from the document's settings, the checkboxes from the stored options, and
// the orientation and centre from the view. Auto Update starts off whatever is stored.
TEST_F(ClassifyDialogTest, StartsFromTheDocumentTheStoredOptionsAndTheView) {
    doc.settings().SetCsfMean(40.9f);
    doc.settings().SetConfidence(0.55f);
    doc.settings().SetSmoothness(7);
    view->SetOrientation(1);
    ClassifyDialogOptions stored;
    stored.classify3D = true;
    stored.overlayCsf = true;
    stored.overlayWhite = false;
    ClassifyDialogModel m = Model(stored);
    // A CSF mean of 40.9 becomes 40, so it is truncated, not rounded. A confidence of 0.55 becomes
    // 55. Gray 50, white 60 and stdev 4 are the settings left unchanged.
    const std::array<int, kClassifySliderCount> expected = {40, 50, 60, 4, 55, 7};
    for (int s = 0; s < kClassifySliderCount; ++s) EXPECT_EQ(m.value(s), expected[s]) << s;
    EXPECT_EQ(m.valueText(kSliderConfidence), "0.55");
    EXPECT_FALSE(m.autoUpdate());
    EXPECT_TRUE(m.classify3D());
    EXPECT_TRUE(m.overlayCsf());
    EXPECT_FALSE(m.overlayWhite());
    EXPECT_EQ(m.orientation(), 1);
    EXPECT_EQ(m.centre(), view->point());
    EXPECT_FALSE(m.hasPreview());
}

TEST_F(ClassifyDialogTest, ValuesAreClampedAndHandedBackAsFloats) {
    ClassifyDialogModel m = Model();
    // 0 is below the noise slider's minimum of 1, so it is raised to 1. Likewise smoothness 11
    // drops to 10 and a CSF mean of 300 drops to 255.
    m.SetValue(kSliderNoiseStdev, 0);
    EXPECT_EQ(m.value(kSliderNoiseStdev), 1);
    m.SetValue(kSliderSmoothness, 11);
    EXPECT_EQ(m.value(kSliderSmoothness), 10);
    m.SetValue(kSliderCsfMean, 300);
    m.SetValue(kSliderConfidence, 55);
    m.SetOverlayCsf(true);
    m.SetOverlayWhite(false);
    // Values() turns the slider integers into floats, dividing confidence by 100: 55 gives 0.55.
    const ClassificationParameters p = m.Values();
    EXPECT_FLOAT_EQ(p.csfMean, 255.0f);
    EXPECT_FLOAT_EQ(p.grayMean, 50.0f);
    EXPECT_FLOAT_EQ(p.whiteMean, 60.0f);
    EXPECT_FLOAT_EQ(p.noiseStdev, 1.0f);
    EXPECT_FLOAT_EQ(p.confidence, 0.55f);
    EXPECT_EQ(p.smoothness, 10);
    const ClassifyDialogOptions o = m.Options();
    EXPECT_FALSE(o.classify3D);
    EXPECT_TRUE(o.overlayCsf);
    EXPECT_FALSE(o.overlayWhite);
    // The block parameters carry the same confidence, and the smoothness slider becomes the
    // iteration count.
    EXPECT_FLOAT_EQ(m.BlockParameters().confidence, 0.55f);
    EXPECT_EQ(m.BlockParameters().iterations, 10);
}

// ---------------------------------------------------------------- centre and volume

TEST_F(ClassifyDialogTest, CentreIsClampedAndMovesMarkTheVolumeForRebuilding) {
    ClassifyDialogModel m = Model();
    // A fresh Preview() clears the pending rebuild, so each later check starts from false.
    ASSERT_TRUE(m.Preview());
    EXPECT_FALSE(m.rebuildPending());
    // SetCentre returns the clamped coordinate: -5 becomes 0, and 1000 becomes 31, the last index
    // of the 32-voxel axis.
    EXPECT_EQ(m.SetCentre(0, -5), 0);
    EXPECT_EQ(m.SetCentre(2, 1000), 31);
    EXPECT_EQ(m.SetCentre(1, 20), 20);
    EXPECT_EQ(m.centre(), (std::array<int32_t, 3>{0, 20, 31}));
    EXPECT_TRUE(m.rebuildPending());
    ASSERT_TRUE(m.Preview());
    // Setting a coordinate to the value it already has does not mark the volume, and neither does
    // an orientation outside 0..2.
    m.SetCentre(1, 20);   // no change
    m.SetOrientation(7);  // no orientation
    EXPECT_FALSE(m.rebuildPending());
    m.SetOrientation(2);
    EXPECT_TRUE(m.rebuildPending());
}

struct VolumeCase {
    VolumeDims dims;
    int orientation;
    std::array<int32_t, 3> centre;
    std::array<int, 3> zoom;
    PreviewVolume expected;
};

TEST(ClassifyPreviewVolume, SizedFromTheZoomCentredAndShiftedInside) {
    // The in-plane axes get 80 / zoom[axis] voxels and the axis along the view gets 10, each
    // capped at the volume's length. The window starts at centre - size / 2 and is then shifted to
    // lie inside. In the second case, x: 0 - 13 = -13 moves to 0; y: 63 - 13 = 50 would end at 76,
    // so it moves to 64 - 26 = 38; z: 2 - 5 = -3 moves to 0.
    const VolumeCase cases[] = {
        // red: x, y across, z along; 80 / 3 = 26 voxels
        {{64, 64, 64}, 0, {32, 32, 32}, {3, 3, 3}, {{19, 19, 27}, {26, 26, 10}}},
        // at the volume's edges the window shifts inside
        {{64, 64, 64}, 0, {0, 63, 2}, {3, 3, 3}, {{0, 38, 0}, {26, 26, 10}}},
        // green: z across, x down, y along
        {{64, 64, 64}, 1, {32, 32, 32}, {4, 1, 2}, {{22, 27, 12}, {20, 10, 40}}},
        // blue: z across, y down, x along
        {{64, 64, 64}, 2, {63, 10, 40}, {1, 8, 5}, {{54, 5, 32}, {10, 10, 16}}},
        // axes shorter than the window are taken whole
        {{16, 64, 5}, 0, {8, 60, 2}, {1, 1, 1}, {{0, 0, 0}, {16, 64, 5}}},
    };
    for (const VolumeCase& c : cases) {
        const PreviewVolume v = PreviewVolumeOf(c.dims, c.orientation, c.centre, c.zoom);
        EXPECT_EQ(v.start, c.expected.start) << "orientation " << c.orientation;
        EXPECT_EQ(v.size, c.expected.size) << "orientation " << c.orientation;
    }
}

TEST_F(ClassifyDialogTest, PreviewVolumeFollowsTheViewsZoom) {
    // The model was built before SetZoom, so each previewVolume() call reads the view's zoom
    // afresh.
    ClassifyDialogModel m = Model();
    EXPECT_EQ(m.previewVolume().size, (std::array<int32_t, 3>{32, 32, 10}));  // 40 > 32
    // 80 / 4 = 20 across x and 80 / 5 = 16 down y. The starts are 16 - 10 = 6, 16 - 8 = 8 and,
    // with 10 slices along z, 16 - 5 = 11.
    view->SetZoom(4, 5, 4);
    EXPECT_EQ(m.previewVolume().size, (std::array<int32_t, 3>{20, 16, 10}));
    EXPECT_EQ(m.previewVolume().start, (std::array<int32_t, 3>{6, 8, 11}));
}

// ---------------------------------------------------------------- preview

TEST_F(ClassifyDialogTest, TwoDimensionalPreviewClassifiesTheCentreSliceAlone) {
    // Zoom 4 gives a 20 x 20 x 10 volume starting at (6, 6, 11), so the centre slice index is 16 -
    // 11 = 5.
    view->SetZoom(4, 4, 4);
    ClassifyDialogModel m = Model();
    ASSERT_TRUE(m.Preview());
    const PreviewVolume v = m.previewVolume();
    ASSERT_EQ(m.previewCentreSlice(), 16 - v.start[2]);
    const std::vector<uint8_t> expected = DirectLabels(m, v, 16, 1);
    // A 2D preview runs ClassifyBlock on slice 16 alone. Every other slice of the preview labels
    // stays 0.
    EXPECT_EQ(m.previewLabels(), expected);
    // the phantom's centre slice has white matter and CSF
    const auto count = [&](uint8_t label) {
        return std::count(expected.begin(), expected.end(), label);
    };
    EXPECT_GT(count(White), 0);
    EXPECT_GT(count(Csf), 0);
}

TEST_F(ClassifyDialogTest, ThreeDimensionalPreviewDiffusesAcrossAllTenSlices) {
    view->SetZoom(4, 4, 4);
    ClassifyDialogModel m = Model();
    m.SetClassify3D(true);
    ASSERT_TRUE(m.Preview());
    const PreviewVolume v = m.previewVolume();
    // In 3D the block covers all 10 slices from the volume's first z in a single run.
    EXPECT_EQ(m.previewLabels(), DirectLabels(m, v, v.start[2], 10));
    // the 3D run differs from the 2D one somewhere on the centre slice
    const std::vector<uint8_t> threeD = m.previewLabels();
    m.SetClassify3D(false);
    ASSERT_TRUE(m.Preview());
    // With a 20 x 20 plane and centre slice 5, the centre plane spans labels 2000 to 2399.
    const size_t plane = size_t(v.size[0]) * v.size[1], first = m.previewCentreSlice() * plane;
    EXPECT_FALSE(std::equal(threeD.begin() + first, threeD.begin() + first + plane,
                            m.previewLabels().begin() + first));
}

TEST_F(ClassifyDialogTest, PreviewOfAnotherOrientationReadsItsOwnAxes) {
    UseRampAnatomy();
    // In the blue view z runs across at zoom 2, so 80 / 2 = 40 is capped at 32. y runs down at
    // zoom 4, giving 80 / 4 = 20 rows starting at y = 16 - 10 = 6.
    view->SetZoom(8, 4, 2);  // blue: z across (40 voxels, taken as 32), y down (20)
    ClassifyDialogModel m = Model();
    m.SetOrientation(2);
    ASSERT_TRUE(m.Preview());
    const std::optional<SlicePicture> p = m.UpperPicture();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 32);
    EXPECT_EQ(p->height, 20);
    EXPECT_EQ(m.horizontalZoom(), 2);
    EXPECT_EQ(m.verticalZoom(), 4);
    // row r is y = 6 + r on the slice x = 16
    EXPECT_EQ(p->anatomy[size_t(3) * 32 + 5], uint8_t(16 + 2 * 9));
}

TEST_F(ClassifyDialogTest, AutoUpdateRunsThePreviewOnEveryChange) {
    ClassifyDialogModel m = Model();
    m.SetValue(kSliderSmoothness, 2);
    m.SetCentre(0, 10);
    // With Auto Update off, value and centre changes only update state and never run the preview.
    EXPECT_FALSE(m.hasPreview());

    m.SetAutoUpdate(true);
    m.SetValue(kSliderConfidence, 100);
    ASSERT_TRUE(m.hasPreview());
    const std::vector<uint8_t> labels = m.previewLabels();
    // Running the preview again by hand gives the same labels. This shows the automatic run had
    // already used confidence 100.
    ASSERT_TRUE(m.Preview());
    EXPECT_EQ(m.previewLabels(), labels);  // it ran with the new value

    // With Auto Update on, a centre or orientation change rebuilds at once, so no rebuild stays
    // pending.
    m.SetCentre(2, 5);
    EXPECT_FALSE(m.rebuildPending());
    m.SetOrientation(1);
    EXPECT_FALSE(m.rebuildPending());
    // Green shows z across, so the upper picture's width follows the volume's z size.
    EXPECT_EQ(m.UpperPicture()->width, m.previewVolume().size[2]);
}

TEST_F(ClassifyDialogTest, PicturesShowOverlaysOnGreysAndLabelsAlone) {
    ClassifyDialogModel m = Model();
    // No picture exists until a preview has run.
    EXPECT_FALSE(m.UpperPicture());
    ASSERT_TRUE(m.Preview());
    const DisplayColours& colours = drawing.colours();
    const auto check = [&](bool white, bool csf) {
        m.SetOverlayWhite(white);
        m.SetOverlayCsf(csf);
        // Where a shown label sits, the upper picture takes the overlay colour over the grey of
        // the anatomy byte, and the lower picture takes it over black. All other pixels keep the
        // grey or the black.
        const SlicePicture upper = *m.UpperPicture(), lower = *m.LowerPicture();
        EXPECT_EQ(upper.format, drawing.format());
        for (int r = 0; r < upper.height; ++r)
            for (int c = 0; c < upper.width; ++c) {
                const size_t at = size_t(r) * upper.width + c;
                const uint8_t l = upper.labels[at];
                const bool shown = (l == White && white) || (l == Csf && csf);
                const uint32_t colour =
                    colours.pixel[l == White ? kColourWhiteMatter : kColourCsfMatter];
                EXPECT_EQ(upper.PixelAt(c, r),
                          shown ? colour : drawing.greyTable()[upper.anatomy[at]]);
                EXPECT_EQ(lower.PixelAt(c, r), shown ? colour : colours.pixel[kColourBlack]);
            }
    };
    check(true, false);
    check(false, true);
}

// ---------------------------------------------------------------- region average

TEST_F(ClassifyDialogTest, RegionAverageIsTheMeanOfTheCentreSliceInsideTheRectangle) {
    UseRampAnatomy();
    ClassifyDialogModel m = Model();  // zoom 2: 32 x 32 voxels from (0, 0)
    EXPECT_EQ(m.RegionAverage(0, 0, 10, 10), 127);
    ASSERT_TRUE(m.Preview());
    // columns 0..2, rows 0..1: x + 2 y sums to 3 * 2 + 2 * 3 = 12 over 6 voxels
    EXPECT_EQ(m.RegionAverage(5, 3, 0, 0), 2);
    // columns 1..2, row 1: (3 + 4) / 2 = 3 by integer division
    EXPECT_EQ(m.RegionAverage(2, 2, 5, 3), 3);
    // clamped to the square: columns 30..31 (pixel 79 / 2 = 39 beyond the picture), row 0
    EXPECT_EQ(m.RegionAverage(60, -7, 200, 1), 30);
}

TEST_F(ClassifyDialogTest, AssignRegionAverageAsksAndMovesTheChosenSlider) {
    UseRampAnatomy();
    ClassifyDialogModel m = Model();
    // Each Press queues one button reply, and the replies are taken by the following questions in
    // order.
    ui.Press("Gray");
    m.AssignRegionAverage(0, 0, 5, 3);
    // Before any preview, the region average is the 127 seen above, and the chosen Gray slider
    // takes it.
    EXPECT_EQ(m.value(kSliderGrayMean), 127);  // no preview yet
    ASSERT_EQ(ui.prompts().size(), 1u);
    const testing::Prompt& p = ui.prompts().back();
    EXPECT_EQ(p.kind, testing::Prompt::Kind::Question);
    EXPECT_EQ(p.caption, "Assign Region Average");
    EXPECT_EQ(p.text, "Region average is 127\nAssign to which slider?");
    EXPECT_EQ(p.question.buttons, (std::vector<std::string>{"CSF", "Gray", "White", "Cancel"}));

    m.SetAutoUpdate(true);
    ASSERT_TRUE(m.Preview());
    // Three replies for the three assignments below. The last, Cancel, leaves every slider as it
    // was.
    ui.Press("White").Press("CSF").Press("Cancel");
    m.AssignRegionAverage(0, 0, 5, 3);
    EXPECT_EQ(ui.prompts().back().text, "Region average is 2\nAssign to which slider?");
    EXPECT_EQ(m.value(kSliderWhiteMean), 2);
    m.AssignRegionAverage(62, 62, 63, 63);  // columns and row 31: 31 + 62 = 93
    EXPECT_EQ(m.value(kSliderCsfMean), 93);
    // The Auto Update runs after each assignment keep the 2D preview's shape of 32 x 32 voxels by
    // 10 slices.
    EXPECT_EQ(m.previewLabels().size(), size_t(32 * 32 * 10));
    const ClassificationParameters before = m.Values();
    m.AssignRegionAverage(0, 0, 1, 1);
    EXPECT_EQ(m.Values().csfMean, before.csfMean);
    EXPECT_EQ(m.Values().whiteMean, before.whiteMean);
    EXPECT_EQ(m.Values().grayMean, before.grayMean);
}

}  // namespace
}  // namespace sulcan
