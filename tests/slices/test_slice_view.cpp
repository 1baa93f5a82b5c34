// The slice view model: creation, edit modes and their overlays, painting, selecting,
// grabbing crossbars and VOI edges, stepping, zoom, orientation changes, change codes and
// animation, driven through plain calls with a recording window.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/testing/ScriptedUi.h"
#include "segment/editing.h"
#include "slices/SliceViewModel.h"
#include "tests/support/slice_view_fakes.h"

namespace sulcan {
namespace {

// A document of 16 x 12 x 8 voxels with zoom 1, so client pixels are picture pixels.
struct ViewFixture : ::testing::Test {
    CSulcanDoc doc;
    testing::ScriptedUi ui;
    SliceDrawing drawing;
    testing::ViewPreferences prefs;
    std::vector<std::unique_ptr<testing::RecordingViewHost>> hosts;
    std::vector<std::unique_ptr<SliceViewModel>> views;

    explicit ViewFixture(VolumeDims dims = {16, 12, 8}) {
        std::vector<uint8_t> anatomy(dims.voxels());
        for (size_t i = 0; i < anatomy.size(); ++i) anatomy[i] = uint8_t(i);
        doc.StartNewProject(std::move(anatomy), dims);
    }
    SliceViewModel& AddView(const SliceViewRecord* record = nullptr,
                            const SliceViewModel* active = nullptr) {
        hosts.push_back(std::make_unique<testing::RecordingViewHost>());
        views.push_back(std::make_unique<SliceViewModel>(doc, ui, drawing, prefs, *hosts.back()));
        views.back()->Initialise(record, active);
        return *views.back();
    }
    testing::RecordingViewHost& host(size_t i = 0) { return *hosts[i]; }
    uint8_t& label(int x, int y, int z) {
        return doc.classificationData()[doc.dims().index(x, y, z)];
    }
    int CountLabel(uint8_t value) {
        int n = 0;
        for (uint8_t l : doc.classification()) n += l == value;
        return n;
    }
    static void Paint(SliceViewModel& v) {
        v.Paint([](const SlicePicture&) {});
    }
};

// ---------------------------------------------------------------- creation

TEST_F(ViewFixture, NewViewIsCentredWithTheApplicationZoomAndOnlyPositionCrossbars) {
    prefs.zoom = {2, 3, 40};
    prefs.xyzLock = false;
    SliceViewModel& v = AddView();
    EXPECT_EQ(v.point(), (std::array<int32_t, 3>{8, 6, 4}));
    EXPECT_EQ(v.zoom(), (std::array<int, 3>{2, 3, 25}));
    EXPECT_EQ(v.orientation(), 0);
    EXPECT_EQ(v.editMode(), kEditModeNone);
    EXPECT_EQ(v.editSize(), 1);
    EXPECT_EQ(v.switches(), OverlaySwitches{});
    EXPECT_EQ(v.voi(), doc.GetVoi());
}

TEST_F(ViewFixture, SavedRecordIsCheckedWordByWord) {
    SliceViewRecord r;
    auto& w = r.words;
    w[SliceViewRecord::kEditMode] = 2;      // gray is no edit mode of a view
    w[SliceViewRecord::kOrientation] = 5;   // kept at 0
    w[SliceViewRecord::kEditSize] = 6;      // kept at 1
    w[SliceViewRecord::kZoomX] = 0;
    w[SliceViewRecord::kZoomY] = 7;
    w[SliceViewRecord::kZoomZ] = 99;
    w[SliceViewRecord::kPositionX] = 500;
    w[SliceViewRecord::kPositionY] = -3;
    w[SliceViewRecord::kPositionZ] = 5;
    w[SliceViewRecord::kShowGray] = 1;
    prefs.xyzLock = false;
    SliceViewModel& v = AddView(&r);
    EXPECT_EQ(v.editMode(), kEditModeNone);
    EXPECT_EQ(v.orientation(), 0);
    EXPECT_EQ(v.editSize(), 1);
    EXPECT_EQ(v.zoom(), (std::array<int, 3>{1, 7, 25}));
    EXPECT_EQ(v.point(), (std::array<int32_t, 3>{15, 0, 5}));
    EXPECT_TRUE(v.switches().gray);
    EXPECT_FALSE(v.switches().positionCrossbars);

    // A file overlay that is on ends the saved edit mode.
    w[SliceViewRecord::kEditMode] = kEditCsf;
    EXPECT_EQ(AddView(&r).editMode(), kEditCsf);
    w[SliceViewRecord::kShowCut] = 1;
    EXPECT_EQ(AddView(&r).editMode(), kEditModeNone);
}

TEST_F(ViewFixture, RecordRoundTripsAndANewViewCopiesTheActiveOne) {
    SliceViewModel& a = AddView();
    a.SetEditMode(kEditCsf);
    a.SetEditSize(9);
    a.ToggleSwitch(ViewSwitch::VoiCrossbars);
    a.SetOrientation(Coronal);
    a.SetZoom(2, 3, 4);
    SliceViewRecord r;
    a.StoreRecord(r);
    SliceViewModel& restored = AddView(&r);
    SliceViewModel& copied = AddView(nullptr, &a);
    for (SliceViewModel* v : {&restored, &copied}) {
        EXPECT_EQ(v->PanelState(), a.PanelState());
        EXPECT_EQ(v->zoom(), a.zoom());
    }
    SliceViewRecord again;
    restored.StoreRecord(again);
    for (int word = SliceViewRecord::kZoomX; word < SliceViewRecord::kWords; ++word)
        EXPECT_EQ(again.words[word], r.words[word]) << "word " << word;
}

TEST_F(ViewFixture, SharedPointComesFromTheDocument) {
    doc.SetCursor(3, 4, 5, 0, false);
    EXPECT_EQ(AddView().point(), (std::array<int32_t, 3>{3, 4, 5}));
    prefs.xyzLock = false;
    EXPECT_EQ(AddView().point(), (std::array<int32_t, 3>{8, 6, 4}));
}

// ---------------------------------------------------------------- edit modes

TEST_F(ViewFixture, EditModesForceTheirOverlayAndPutTheFileOverlaysAside) {
    SliceViewModel& v = AddView();
    v.ToggleSwitch(ViewSwitch::Functional);
    v.ToggleSwitch(ViewSwitch::Cuts);
    v.SetEditMode(kEditWhite);
    EXPECT_TRUE(v.switches().white);
    EXPECT_FALSE(v.switches().functional || v.switches().cuts || v.switches().rois);
    v.SetEditMode(kEditCsf);  // white back to off, CSF forced
    EXPECT_FALSE(v.switches().white);
    EXPECT_TRUE(v.switches().csf);
    v.ToggleEditMode();  // CSF -> none: everything as it was
    EXPECT_EQ(v.editMode(), kEditModeNone);
    EXPECT_FALSE(v.switches().csf);
    EXPECT_TRUE(v.switches().functional && v.switches().cuts);
    v.ToggleEditMode();
    EXPECT_EQ(v.editMode(), kEditWhite);
}

TEST_F(ViewFixture, TogglingTheForcedOverlayChangesWhatItReturnsTo) {
    SliceViewModel& v = AddView();
    v.SetEditMode(kEditWhite);
    v.ToggleSwitch(ViewSwitch::White);  // off while painting white
    v.ToggleSwitch(ViewSwitch::White);  // and on again: the saved state is now on
    v.SetEditMode(kEditModeNone);
    EXPECT_TRUE(v.switches().white);
    // Switching the ROIs on leaves the edit mode without the overlay steps.
    v.SetEditMode(kEditCsf);
    v.ToggleSwitch(ViewSwitch::Rois);
    EXPECT_EQ(v.editMode(), kEditModeNone);
    EXPECT_TRUE(v.switches().csf);
}

// ---------------------------------------------------------------- painting

TEST_F(ViewFixture, BrushSizesAtTheCornerPaintOnlyInsideTheSlice) {
    struct Case {
        int size, column, row, painted;
    };
    // size 2 reaches one column left of the mouse, 4 two left and one right
    for (const Case& c : {Case{1, 0, 0, 1}, Case{2, 0, 0, 1}, Case{2, 1, 1, 4}, Case{4, 0, 0, 4},
                          Case{4, 15, 11, 9}, Case{15, 0, 0, 64}, Case{15, 15, 11, 64}}) {
        doc.ClearClassification();
        SliceViewModel& v = AddView();
        v.SetEditMode(kEditWhite);
        v.SetEditSize(c.size);
        v.ButtonPress(MouseButton::Left, c.column, c.row, false, false);
        v.ButtonRelease(MouseButton::Left, c.column, c.row);
        EXPECT_EQ(CountLabel(White), c.painted) << "size " << c.size << " at " << c.column;
        EXPECT_EQ(label(c.column, c.row, v.slice()), White);
        // the picture's label copy follows the document
        for (int r = 0; r < 12; ++r)
            for (int col = 0; col < 16; ++col)
                ASSERT_EQ(v.picture()->labels[size_t(r) * 16 + col], label(col, r, v.slice()));
    }
}

TEST_F(ViewFixture, PaintingRespectsTheTissueOfTheMode) {
    SliceViewModel& v = AddView();
    const int z = v.slice();
    label(1, 1, z) = Csf;
    label(2, 1, z) = SelectedWhite;
    label(3, 1, z) = Gray;
    v.SetEditMode(kEditWhite);
    for (int x = 1; x <= 4; ++x) {
        v.ButtonPress(MouseButton::Left, x, 1, false, false);
        v.ButtonRelease(MouseButton::Left, x, 1);
    }
    EXPECT_EQ(label(1, 1, z), Csf);    // white over CSF: unchanged
    EXPECT_EQ(label(2, 1, z), White);  // over selected white: plain white
    EXPECT_EQ(label(3, 1, z), Gray);
    EXPECT_EQ(label(4, 1, z), White);

    // Erasing in CSF mode removes CSF only.
    v.SetEditMode(kEditCsf);
    for (int x = 1; x <= 4; ++x) {
        v.ButtonPress(MouseButton::Right, x, 1, false, false);
        v.ButtonRelease(MouseButton::Right, x, 1);
    }
    EXPECT_EQ(label(1, 1, z), Unknown);
    EXPECT_EQ(label(2, 1, z), White);
    EXPECT_EQ(label(4, 1, z), White);
    EXPECT_EQ(v.dragState(), kDragIdle);
}

TEST_F(ViewFixture, DraggingPaintsAlongTheWayAndIsClampedToThePicture) {
    SliceViewModel& v = AddView();
    v.SetEditMode(kEditWhite);
    v.ButtonPress(MouseButton::Left, 2, 3, false, false);
    EXPECT_EQ(v.dragState(), kDragPaint);
    EXPECT_TRUE(host().captured);
    v.MouseMove(3, 3, true, false);
    v.MouseMove(500, -40, true, false);  // far outside: the top-right voxel
    v.ButtonRelease(MouseButton::Left, 500, -40);
    EXPECT_FALSE(host().captured);
    EXPECT_EQ(CountLabel(White), 3);
    EXPECT_EQ(label(15, 0, v.slice()), White);
}

TEST_F(ViewFixture, OtherViewsShowAPaintedVoxelWhenTheyShowItsSlice) {
    SliceViewModel& a = AddView();
    SliceViewModel& b = AddView();
    b.SetOrientation(Axial);
    b.ToggleSwitch(ViewSwitch::White);
    Paint(b);
    a.SetEditMode(kEditWhite);
    const int before = host(1).repaints;
    // (5, b's slice, a's slice) lies in both slices
    a.ButtonPress(MouseButton::Left, 5, b.slice(), false, false);
    a.ButtonRelease(MouseButton::Left, 5, b.slice());
    const PicturePoint at = PicturePointOf(Axial, 5, b.slice(), a.slice());
    EXPECT_EQ(b.picture()->labels[size_t(at.row) * b.picture()->width + at.column], White);
    EXPECT_EQ(b.picture()->PixelAt(at.column, at.row),
              drawing.colours().pixel[kColourWhiteMatter]);
    EXPECT_GT(host(1).repaints, before);
}

// ---------------------------------------------------------------- selecting

TEST_F(ViewFixture, CtrlClickSelectsTheConnectedWhiteInsideTheVoiOnly) {
    SliceViewModel& v = AddView();
    const int z = v.slice();
    for (int x = 2; x <= 5; ++x) label(x, 2, z) = White;
    label(9, 9, z) = White;
    VoiBox voi = doc.GetVoi();
    voi.xmax = 8;
    doc.SetVoi(voi);
    v.OnDocumentChanged(kChangeVoi);

    v.ButtonPress(MouseButton::Left, 9, 9, true, false);  // outside the VOI: nothing
    v.ButtonRelease(MouseButton::Left, 9, 9);
    EXPECT_EQ(label(9, 9, z), White);
    EXPECT_FALSE(v.switches().white);

    v.ButtonPress(MouseButton::Left, 3, 2, true, false);
    v.ButtonRelease(MouseButton::Left, 3, 2);
    for (int x = 2; x <= 5; ++x) EXPECT_EQ(label(x, 2, z), SelectedWhite);
    EXPECT_EQ(label(9, 9, z), White);
    EXPECT_TRUE(v.switches().white);  // switched on to show the selection

    v.ButtonPress(MouseButton::Right, 4, 2, true, false);
    v.ButtonRelease(MouseButton::Right, 4, 2);
    EXPECT_EQ(label(2, 2, z), White);
}

// ---------------------------------------------------------------- grabbing

TEST_F(ViewFixture, GrabbingSinglyTakesTheNearestLineAndTiesGoToTheHorizontalOne) {
    SliceViewModel& v = AddView();  // point (8, 6, 4), sagittal: lines at column 8, row 6
    v.ButtonPress(MouseButton::Right, 10, 8, false, false);  // 2 from each line
    EXPECT_EQ(v.dragState(), kDragPoint);
    EXPECT_EQ(v.point()[1], 8);  // the horizontal line jumped to the row
    EXPECT_EQ(v.point()[0], 8);
    v.MouseMove(12, 9, true, false);
    v.ButtonRelease(MouseButton::Right, 12, 9);
    EXPECT_EQ(v.point(), (std::array<int32_t, 3>{8, 9, 4}));
    EXPECT_EQ(doc.cursor().y, 9);

    v.ButtonPress(MouseButton::Right, 9, 2, false, false);  // nearer the vertical line
    v.ButtonRelease(MouseButton::Right, 9, 2);
    EXPECT_EQ(v.point(), (std::array<int32_t, 3>{9, 9, 4}));
}

TEST_F(ViewFixture, AVoiEdgeDraggedPastItsOppositeIsPutInOrderOnRelease) {
    SliceViewModel& v = AddView();
    SliceViewModel& other = AddView();
    v.ToggleSwitch(ViewSwitch::PositionCrossbars);  // off: only the VOI can be grabbed
    v.ToggleSwitch(ViewSwitch::VoiCrossbars);
    v.ButtonPress(MouseButton::Right, 1, 6, false, false);  // nearest: xmin at column 0
    EXPECT_EQ(v.dragState(), kDragVoiMin);
    EXPECT_EQ(doc.GetVoi().xmin, 1);
    v.MouseMove(40, 6, true, false);  // clamped to column 15, past xmax = 15? equal
    v.MouseMove(14, 6, true, false);
    EXPECT_EQ(other.voi().xmin, 14);  // the other view follows during the drag
    // drag the maximum below the minimum
    v.ButtonRelease(MouseButton::Right, 14, 6);
    v.ButtonPress(MouseButton::Right, 15, 5, false, false);
    EXPECT_EQ(v.dragState(), kDragVoiMax);
    v.MouseMove(3, 5, true, false);
    EXPECT_EQ(doc.GetVoi().xmax, 3);
    v.ButtonRelease(MouseButton::Right, 3, 5);
    EXPECT_EQ(doc.GetVoi().xmin, 3);
    EXPECT_EQ(doc.GetVoi().xmax, 14);
    EXPECT_EQ(v.dragState(), kDragIdle);
}

TEST_F(ViewFixture, PairedGrabbingMovesCornersAndSwapsAnEdgeForTheOffCorners) {
    prefs.grabSingly = false;
    SliceViewModel& v = AddView();
    v.ToggleSwitch(ViewSwitch::VoiCrossbars);
    v.ButtonPress(MouseButton::Right, 9, 7, false, false);  // the point is nearest
    EXPECT_EQ(v.dragState(), kDragPoint);
    EXPECT_EQ(v.point()[0], 9);
    EXPECT_EQ(v.point()[1], 7);
    v.ButtonRelease(MouseButton::Right, 9, 7);
    // near the corner (xmax, ymin) = (15, 0): x edges swap, the minimum corner moves
    v.ButtonPress(MouseButton::Right, 14, 1, false, false);
    EXPECT_EQ(v.dragState(), kDragVoiMin);
    v.ButtonRelease(MouseButton::Right, 14, 1);
    const VoiBox b = doc.GetVoi();
    EXPECT_EQ(b.xmin, 0);
    EXPECT_EQ(b.xmax, 14);
    EXPECT_EQ(b.ymin, 1);
    EXPECT_EQ(b.ymax, 11);
}

TEST_F(ViewFixture, LosingTheFocusOrTheMouseEndsADrag) {
    SliceViewModel& v = AddView();
    v.ButtonPress(MouseButton::Right, 8, 3, false, false);
    v.FocusOut();
    EXPECT_EQ(v.dragState(), kDragIdle);
    EXPECT_FALSE(host().captured);
    v.ButtonPress(MouseButton::Right, 9, 2, false, false);  // the vertical line jumps to 9
    const int repaints = host().repaints;
    v.CancelMode();  // with the release steps, without a repaint
    EXPECT_EQ(v.dragState(), kDragIdle);
    EXPECT_FALSE(host().captured);
    EXPECT_EQ(doc.cursor().x, 9);
    EXPECT_EQ(host().repaints, repaints);
}

// ---------------------------------------------------------------- brush preview

TEST_F(ViewFixture, BrushFollowsTheMouseAndBlinksOnlyInAnEditMode) {
    SliceViewModel& v = AddView();
    v.MouseMove(3, 4, false, false);
    EXPECT_FALSE(v.brushShown());
    v.SetEditMode(kEditWhite);
    v.MouseMove(0, 4, false, false);
    EXPECT_TRUE(v.brushShown());
    // drawn at the left edge, clipped at column 0, and gone again after the paint
    v.SetEditSize(3);
    std::vector<uint32_t> shown;
    v.Paint([&](const SlicePicture& p) { shown = {p.PixelAt(0, 4), p.PixelAt(1, 4), p.PixelAt(2, 4)}; });
    const uint32_t brush = drawing.colours().pixel[kColourBrush];
    EXPECT_EQ(shown, (std::vector<uint32_t>{brush, brush, v.picture()->PixelAt(2, 4)}));
    EXPECT_NE(v.picture()->PixelAt(0, 4), brush);
    v.BlinkTick();
    EXPECT_FALSE(v.brushShown());
    v.MouseMove(3, 4, false, true);  // Ctrl hides it
    EXPECT_FALSE(v.brushShown());
}

// ---------------------------------------------------------------- stepping, zoom, orientation

TEST_F(ViewFixture, SteppingStopsAtTheEndsOfTheVolume) {
    SliceViewModel& v = AddView();
    v.TypeCoordinate(2, 7);
    v.NextSlice();
    EXPECT_EQ(v.slice(), 7);
    v.TypeCoordinate(2, 0);
    v.PreviousSlice();
    EXPECT_EQ(v.slice(), 0);
    v.NextSlice();
    EXPECT_EQ(v.slice(), 1);
    EXPECT_EQ(doc.cursor().z, 1);
    v.SpinSlice(-5);
    EXPECT_EQ(v.slice(), 1);
}

TEST_F(ViewFixture, ZoomAppliesEachValidFactorAndFitsTheFrameToThePicture) {
    SliceViewModel& v = AddView();
    EXPECT_FALSE(v.SetZoom(0, 26, -1));
    EXPECT_TRUE(v.SetZoom(3, 0, 2));
    EXPECT_EQ(v.zoom(), (std::array<int, 3>{3, 1, 2}));
    EXPECT_EQ(prefs.zoom, v.zoom());
    // sagittal: three pixels wide and one high per voxel
    EXPECT_EQ(v.ZoomedSize(), (Size{48, 12}));
    EXPECT_EQ(host().maximum, (Size{48, 12}));
    EXPECT_EQ(host().client, (Size{48, 12}));
    // mouse positions are divided by the zoom
    v.ButtonPress(MouseButton::Right, 47, 3, false, false);
    v.ButtonRelease(MouseButton::Right, 47, 3);
    EXPECT_EQ(v.point()[1], 3);
}

TEST_F(ViewFixture, OrientationChangesRememberClientSizeAndScroll) {
    SliceViewModel& v = AddView();
    v.SetZoom(20, 20, 20);  // 320 x 240 picture in a 200 x 160 client
    EXPECT_EQ(host().client, (Size{200, 160}));
    host().scroll = {30, 40};
    v.OnScrolled();
    host().client = {150, 100};
    v.SetOrientation(Axial);  // picture 160 x 320
    EXPECT_EQ(host().maximum, (Size{160, 320}));
    EXPECT_EQ(host().client, (Size{150, 100}));
    EXPECT_EQ(doc.cursor().orientation, Axial);
    v.SetOrientation(Sagittal);
    EXPECT_EQ(host().client, (Size{150, 100}));  // the size sagittal had at the change
    EXPECT_EQ(host().scroll, (ScrollPosition{30, 40}));
    EXPECT_EQ(v.slice(), v.point()[2]);
}

TEST_F(ViewFixture, TypedCoordinatesAreClampedIntoTheVolume) {
    SliceViewModel& v = AddView();
    EXPECT_EQ(v.TypeCoordinate(0, 5000), 15);
    EXPECT_EQ(v.TypeCoordinate(1, -7), 0);
    v.SpinCoordinate(0, 3);
    EXPECT_EQ(v.point()[0], 15);
}

// ---------------------------------------------------------------- wheel, pan, click, greyscale

TEST_F(ViewFixture, WheelStepsTheSliceAndStopsAtTheEnds) {
    SliceViewModel& v = AddView();  // sagittal, slice 4 of 0..7
    const struct {
        int notches, slice;
    } cases[] = {{1, 5}, {-2, 3}, {0, 3}, {10, 7}, {-20, 0}, {1, 1}};
    for (const auto& c : cases) {
        v.Wheel(c.notches, 5, 5, false);
        EXPECT_EQ(v.slice(), c.slice) << c.notches;
        EXPECT_EQ(doc.cursor().z, c.slice);
    }
    EXPECT_EQ(v.zoom(), (std::array<int, 3>{1, 1, 1}));
}

// Ctrl+wheel steps all three factors and scrolls so that the voxel under the mouse stays
// there, unless the scroll must stay inside a picture that got too small for it.
TEST_F(ViewFixture, CtrlWheelZoomsAboutTheVoxelUnderTheMouse) {
    const struct {
        const char* what;
        std::array<int, 3> zoom;
        ScrollPosition scroll;
        int x, y, notches;
        std::array<int, 3> zoomAfter;
        bool voxelKept;
    } cases[] = {
        {"in, scrolled", {20, 20, 20}, {30, 40}, 100, 80, 1, {21, 21, 21}, true},
        {"in, top left", {20, 20, 20}, {0, 0}, 5, 5, 3, {23, 23, 23}, true},
        {"out, bottom right", {20, 20, 20}, {120, 80}, 199, 159, -2, {18, 18, 18}, true},
        {"factors of their own", {20, 10, 15}, {7, 0}, 150, 50, 1, {21, 11, 16}, true},
        {"to the limits", {24, 2, 3}, {10, 0}, 60, 10, 2, {25, 4, 5}, true},
        {"at the top", {25, 25, 25}, {10, 10}, 60, 40, 1, {25, 25, 25}, true},
        {"out until it fits", {15, 15, 15}, {30, 15}, 150, 100, -4, {11, 11, 11}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SliceViewModel& v = AddView();
        testing::RecordingViewHost& h = *hosts.back();
        v.SetZoom(c.zoom[0], c.zoom[1], c.zoom[2]);
        h.scroll = c.scroll;
        const int column = (c.x + c.scroll.x) / v.horizontalZoom();
        const int row = (c.y + c.scroll.y) / v.verticalZoom();
        v.Wheel(c.notches, c.x, c.y, true);
        EXPECT_EQ(v.zoom(), c.zoomAfter);
        EXPECT_EQ(v.slice(), 4);
        const Size zoomed = v.ZoomedSize();
        EXPECT_GE(h.scroll.x, 0);
        EXPECT_GE(h.scroll.y, 0);
        EXPECT_LE(h.scroll.x, std::max(0, zoomed.width - h.client.width));
        EXPECT_LE(h.scroll.y, std::max(0, zoomed.height - h.client.height));
        if (c.voxelKept) {
            EXPECT_EQ((c.x + h.scroll.x) / v.horizontalZoom(), column);
            EXPECT_EQ((c.y + h.scroll.y) / v.verticalZoom(), row);
        }
    }
}

TEST_F(ViewFixture, MiddleDragPansInsideThePictureInAnyMode) {
    SliceViewModel& v = AddView();
    v.SetZoom(20, 20, 20);  // 320 x 240 in 200 x 160
    v.SetEditMode(kEditWhite);
    host().scroll = {30, 40};
    v.ButtonPress(MouseButton::Middle, 100, 100, true, false);  // Ctrl makes no difference
    EXPECT_EQ(v.dragState(), kDragPan);
    EXPECT_TRUE(host().captured);
    const struct {
        int x, y;
        ScrollPosition scroll;
    } moves[] = {{90, 95, {40, 45}}, {-500, -500, {120, 80}}, {600, 600, {0, 0}},
                 {100, 100, {30, 40}}, {85, 110, {45, 30}}};
    for (const auto& m : moves) {
        v.MouseMove(m.x, m.y, true, false);
        EXPECT_EQ(host().scroll, m.scroll) << m.x << "," << m.y;
    }
    v.ButtonRelease(MouseButton::Right, 85, 110);  // not the button that pans
    EXPECT_EQ(v.dragState(), kDragPan);
    v.ButtonRelease(MouseButton::Middle, 85, 110);
    EXPECT_EQ(v.dragState(), kDragIdle);
    EXPECT_FALSE(host().captured);
    EXPECT_EQ(CountLabel(White), 0);
    EXPECT_EQ(CountLabel(SelectedWhite), 0);
    // The scroll is remembered for the orientation, as the scroll bars' is.
    v.SetOrientation(Axial);
    v.SetOrientation(Sagittal);
    EXPECT_EQ(host().scroll, (ScrollPosition{45, 30}));
}

// In edit mode None a left click (moving at most two pixels) takes the point to the voxel
// clicked on its slice, and views sharing the point follow; a drag, a click off the picture
// or in an edit mode leaves the point.
TEST_F(ViewFixture, LeftClickInModeNoneMovesThePoint) {
    const struct {
        const char* what;
        int mode, pressX, pressY, releaseX, releaseY;
        std::array<int32_t, 3> point;
    } cases[] = {
        {"click", kEditModeNone, 3, 7, 3, 7, {3, 7, 4}},
        {"shaky click", kEditModeNone, 3, 7, 5, 5, {3, 7, 4}},
        {"drag", kEditModeNone, 3, 7, 6, 7, {8, 6, 4}},
        {"off the picture", kEditModeNone, 16, 2, 16, 2, {8, 6, 4}},
        {"painting", kEditWhite, 3, 7, 3, 7, {8, 6, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc.SetCursor(8, 6, 4, Sagittal, false);
        SliceViewModel& a = AddView();
        SliceViewModel& b = AddView();
        b.SetOrientation(Axial);
        a.SetEditMode(c.mode);
        a.ButtonPress(MouseButton::Left, c.pressX, c.pressY, false, false);
        a.MouseMove(c.releaseX, c.releaseY, true, false);
        a.ButtonRelease(MouseButton::Left, c.releaseX, c.releaseY);
        EXPECT_EQ(a.point(), c.point);
        EXPECT_EQ(b.point(), c.point);
        EXPECT_EQ(b.slice(), c.point[1]);
        EXPECT_FALSE(hosts[hosts.size() - 2]->captured);
        EXPECT_EQ(a.dragState(), kDragIdle);
    }
}

// Shift+left drag: right widens the window, down raises the level, live in every view and
// stored on release; the press alone changes nothing. Shift+double-click fits the greyscale
// to the anatomy, as the dialog's "Auto" does.
TEST_F(ViewFixture, ShiftDragSetsWindowAndLevelAndShiftDoubleClickFitsTheGreyscale) {
    prefs.drawing = &drawing;
    const struct {
        int mode, dx, dy, widthChange, levelChange;
    } cases[] = {
        {kEditModeNone, 0, 0, 0, 0},      {kEditModeNone, 40, 0, 40, 0},
        {kEditWhite, -30, 0, -30, 0},     {kEditCsf, 0, 30, 0, 30},
        {kEditModeNone, 0, -20, 0, -20},  {kEditModeNone, 60, 40, 60, 40},
    };
    SliceViewModel& v = AddView();
    SliceViewModel& other = AddView();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        drawing.SetGrey(GreyParameters{});
        prefs.storedGrey.reset();
        v.SetEditMode(c.mode);
        const GreyWindow before = WindowOfGrey(drawing.greyParameters());
        Paint(other);
        v.ButtonPress(MouseButton::Left, 50, 50, false, false, true);
        EXPECT_EQ(v.dragState(), kDragGrey);
        v.MouseMove(50 + c.dx, 50 + c.dy, true, false);
        const GreyWindow after = WindowOfGrey(drawing.greyParameters());
        EXPECT_EQ(other.picture() == nullptr, c.dx || c.dy);  // rebuilt with the new greys
        v.ButtonRelease(MouseButton::Left, 50 + c.dx, 50 + c.dy);
        EXPECT_EQ(v.dragState(), kDragIdle);
        EXPECT_NEAR(after.high - after.low, before.high - before.low + c.widthChange, 6);
        EXPECT_NEAR(after.high + after.low, before.high + before.low + 2 * c.levelChange, 12);
        if (c.dx || c.dy) {
            ASSERT_TRUE(prefs.storedGrey);
            EXPECT_EQ(*prefs.storedGrey, GreyRegistryValuesOf(drawing.greyParameters()));
        } else {
            EXPECT_FALSE(prefs.storedGrey);
            EXPECT_EQ(drawing.greyParameters(), GreyParameters{});
        }
        EXPECT_EQ(CountLabel(White) + CountLabel(Csf), 0);
    }

    EXPECT_FALSE(v.DoubleClick(MouseButton::Left, 5, 5, false));
    EXPECT_FALSE(v.DoubleClick(MouseButton::Right, 5, 5, true));
    const GreyRegistryValues fitted = FitGreyToAnatomy(doc.anatomy().data(), doc.anatomy().size());
    ASSERT_NE(GreyRegistryValuesOf(drawing.greyParameters()), fitted);
    Paint(other);
    EXPECT_TRUE(v.DoubleClick(MouseButton::Left, 5, 5, true));
    EXPECT_EQ(GreyRegistryValuesOf(drawing.greyParameters()), fitted);
    EXPECT_EQ(prefs.storedGrey, fitted);
    EXPECT_EQ(other.picture(), nullptr);
}

// The values under the mouse go to the status bar as it moves with no button down, with the
// hint on the first move after it came in; leaving clears them.
TEST_F(ViewFixture, StatusBarShowsTheVoxelUnderTheMouse) {
    testing::StatusBarHost bar;
    doc.SetHost(&bar);
    SliceViewModel& v = AddView();  // sagittal, slice 4; anatomy value = index mod 256
    v.SetZoom(20, 20, 20);
    host().scroll = {4, 2};
    v.MouseMove(60, 100, false, false);  // voxel (3, 5, 4): index 851
    EXPECT_EQ(bar.mouse, "Mouse (3, 5, 4): 83, unknown");
    EXPECT_EQ(bar.message, msg::view::kMouseHint);
    bar.message.clear();
    v.MouseMove(75, 117, false, false);  // the same voxel: no new text
    EXPECT_EQ(bar.mouseUpdates, 1);
    v.Wheel(1, 75, 117, false);
    EXPECT_EQ(bar.mouse, "Mouse (3, 5, 5): 19, unknown");  // index 1043
    label(3, 5, 5) = White;
    v.MouseMove(60, 117, false, false);
    EXPECT_EQ(bar.mouse, "Mouse (3, 5, 5): 19, white");
    v.MouseMove(100, 100, true, false);  // a button down: unchanged
    EXPECT_EQ(bar.mouse, "Mouse (3, 5, 5): 19, white");
    v.MouseMove(330, 100, false, false);  // past the picture's right edge
    EXPECT_EQ(bar.mouse, "");
    EXPECT_EQ(bar.message, "");  // the hint once per visit
    v.MouseMove(0, 0, false, false);
    v.MouseLeave();
    EXPECT_EQ(bar.mouse, "");
    v.MouseMove(0, 0, false, false);
    EXPECT_EQ(bar.message, msg::view::kMouseHint);
    doc.SetHost(nullptr);
}

// ---------------------------------------------------------------- change codes

TEST_F(ViewFixture, ChangeCodesUpdatePointVoiAndPicture) {
    SliceViewModel& a = AddView();
    SliceViewModel& b = AddView();
    a.SetPointAlongAxis(0, 2);  // published: b follows
    EXPECT_EQ(b.point()[0], 2);
    prefs.xyzLock = false;
    a.SetPointAlongAxis(0, 3);
    EXPECT_EQ(b.point()[0], 2);

    Paint(b);
    b.OnDocumentChanged(kChangeOverlays);  // no file overlay shown: the picture stays
    EXPECT_NE(b.picture(), nullptr);
    b.ToggleSwitch(ViewSwitch::Cuts);
    Paint(b);
    b.OnDocumentChanged(kChangeOverlays);
    EXPECT_EQ(b.picture(), nullptr);

    VoiBox voi = doc.GetVoi();
    voi.ymin = 4;
    doc.SetVoi(voi);
    b.OnDocumentChanged(kChangeVoi);
    EXPECT_EQ(b.voi().ymin, 4);
}

TEST_F(ViewFixture, CsfKeptInsideTheVoiIsRedrawnAsTheVoiMoves) {
    drawing.SetCsfInsideVoi(true);
    label(3, 4, 4) = Csf;  // sagittal slice 4 of both views: column 3, row 4
    const uint32_t csf = drawing.colours().pixel[kColourCsfMatter];
    const uint32_t grey = drawing.greyTable()[uint8_t(doc.dims().index(3, 4, 4))];
    SliceViewModel& v = AddView();
    SliceViewModel& other = AddView();
    for (SliceViewModel* view : {&v, &other}) {
        view->ToggleSwitch(ViewSwitch::Csf);
        Paint(*view);
        ASSERT_NE(view->picture(), nullptr);
        EXPECT_EQ(view->picture()->PixelAt(3, 4), csf);
    }
    // this view drags xmin past column 3; the other one shows no VOI lines
    v.ToggleSwitch(ViewSwitch::PositionCrossbars);
    v.ToggleSwitch(ViewSwitch::VoiCrossbars);
    const int repaints = host(1).repaints;
    v.ButtonPress(MouseButton::Right, 1, 6, false, false);
    v.MouseMove(5, 6, true, false);
    EXPECT_GT(host(1).repaints, repaints);
    for (SliceViewModel* view : {&v, &other}) {
        Paint(*view);
        EXPECT_EQ(view->picture()->PixelAt(3, 4), grey);
    }
    v.ButtonRelease(MouseButton::Right, 5, 6);
    // back out, by the document
    doc.SetVoi(VoiBox::Whole(doc.dims()));
    doc.UpdateAllViews(kChangeVoi);
    Paint(other);
    EXPECT_EQ(other.picture()->PixelAt(3, 4), csf);
}

TEST_F(ViewFixture, NewDimensionsBringThePointBackIntoTheVolume) {
    SliceViewModel& v = AddView();
    v.TypeCoordinate(0, 15);
    v.SetOrientation(Coronal);
    doc.StartNewProject({}, {10, 12, 8});
    v.OnDimensionsChanged();
    EXPECT_EQ(v.point()[0], 9);
    EXPECT_EQ(v.orientation(), Coronal);
    EXPECT_EQ(v.PictureSize(), (Size{8, 12}));
    EXPECT_EQ(v.voi(), VoiBox::Whole(doc.dims()));
}

// ---------------------------------------------------------------- animation and capture

TEST_F(ViewFixture, TwoViewsAnimateAlternately) {
    SliceViewModel& a = AddView();
    SliceViewModel& b = AddView();
    a.SetAnimating(true);
    b.SetAnimating(true);
    EXPECT_FALSE(host(0).blinking);
    const int sa = a.slice(), sb = b.slice();
    Paint(a);
    EXPECT_EQ(host(0).scheduled, 1);
    a.AdvanceAnimation();  // steps b
    EXPECT_EQ(a.slice(), sa);
    EXPECT_EQ(b.slice(), sb + 1);
    Paint(b);
    b.AdvanceAnimation();  // steps a
    EXPECT_EQ(a.slice(), sa + 1);
    EXPECT_EQ(b.slice(), sb + 1);
    // the last slice wraps to 0; stopping returns to the slice of the start
    for (int i = 0; i < 8; ++i) b.AdvanceAnimation();
    EXPECT_EQ(a.slice(), (sa + 9) % 8);
    a.SetAnimating(false);
    EXPECT_EQ(a.slice(), sa);
    EXPECT_TRUE(host(0).blinking);
}

TEST_F(ViewFixture, CaptureShowsCrossbarsOnlyWhenSwitchedOn) {
    SliceViewModel& v = AddView();  // crossbars at column 8, row 6
    std::optional<RgbImage> with = v.Capture();
    ASSERT_TRUE(with);
    EXPECT_EQ(with->width, 16);
    EXPECT_EQ(with->height, 12);
    const uint8_t* crossing = with->Pixel(8, 0);
    EXPECT_EQ(crossing[2], 255);  // the x line is blue
    v.ToggleSwitch(ViewSwitch::PositionCrossbars);
    std::optional<RgbImage> without = v.Capture();
    ASSERT_TRUE(without);
    const uint32_t grey = drawing.greyTable()[doc.anatomy()[doc.dims().index(8, 0, 4)]];
    EXPECT_EQ(without->Pixel(8, 0)[2], uint8_t(grey));
    // the picture itself never keeps the crossbars
    EXPECT_EQ(v.picture()->PixelAt(8, 0), grey);
}

// ---------------------------------------------------------------- direction letters

// The document's anatomy as an import with a sidecar, its orientation known or not.
void Import(CSulcanDoc& doc, bool orientationKnown) {
    ScanGeometry g;
    g.orientationFrom = orientationKnown ? "sform" : "none";
    g.anatomyDims = {doc.dims().x, doc.dims().y, doc.dims().z};
    doc.InstallAnatomy(doc.anatomy(), doc.dims(), g);
}

std::string Letters(const std::vector<DirectionLetterPlace>& places) {
    std::string letters;
    for (const DirectionLetterPlace& p : places) letters += p.letter;
    return letters;
}

constexpr Size kLetterBox{10, 14};

TEST_F(ViewFixture, DirectionLettersOnlyWhereTheHeadsOrientationIsKnown) {
    SliceViewModel& v = AddView();
    v.SetZoom(8, 8, 8);
    EXPECT_FALSE(v.DirectionLettersShown());
    EXPECT_TRUE(v.DirectionLetters(kLetterBox).empty());
    Import(doc, false);
    EXPECT_FALSE(v.DirectionLettersShown());
    EXPECT_TRUE(v.DirectionLetters(kLetterBox).empty());
    Import(doc, true);
    // left, right, top, bottom
    const struct {
        int orientation;
        const char* letters;
    } cases[] = {{Axial, "RLAP"}, {Coronal, "RLSI"}, {Sagittal, "APSI"}};
    for (const auto& c : cases) {
        v.SetOrientation(c.orientation);
        ASSERT_TRUE(v.DirectionLettersShown()) << c.letters;
        EXPECT_EQ(Letters(v.DirectionLetters(kLetterBox)), c.letters);
    }
}

// Each letter sits at the middle of its edge of the part of the picture on screen, and moves
// off any crossbar or VOI line it would cover.
TEST_F(ViewFixture, DirectionLettersSitAtTheEdgesOffTheLines) {
    Import(doc, true);
    SliceViewModel& v = AddView();  // point (8, 6, 4), VOI the whole volume
    const struct {
        const char* what;
        int orientation, zoom;
        Size client;
        ScrollPosition scroll;
        bool position, voi;
    } cases[] = {
        {"no lines", Coronal, 8, {200, 160}, {0, 0}, false, false},  // 64 x 96 picture
        {"crossbars through the middles", Sagittal, 8, {200, 160}, {0, 0}, true, false},
        {"VOI lines along the edges", Axial, 8, {200, 160}, {0, 0}, true, true},
        {"scrolled, crossbars near the far edges", Sagittal, 20, {150, 100}, {30, 40}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v.SetOrientation(c.orientation);
        v.SetZoom(c.zoom, c.zoom, c.zoom);
        host().client = c.client;
        host().scroll = c.scroll;
        if (v.Switch(ViewSwitch::PositionCrossbars) != c.position)
            v.ToggleSwitch(ViewSwitch::PositionCrossbars);
        if (v.Switch(ViewSwitch::VoiCrossbars) != c.voi) v.ToggleSwitch(ViewSwitch::VoiCrossbars);

        const Size zoomed = v.ZoomedSize();
        const Rect shown{0, 0, std::min(c.client.width, zoomed.width - c.scroll.x),
                         std::min(c.client.height, zoomed.height - c.scroll.y)};
        // Client pixels of the lines shown: [from, to) across each.
        std::vector<std::pair<int, int>> columns, rows;
        const auto& p = v.point();
        const PicturePoint at = PicturePointOf(c.orientation, p[0], p[1], p[2]);
        const PictureBox voi = PictureBoxOf(c.orientation, v.voi());
        auto column = [&](int i) {
            columns.emplace_back(i * c.zoom - c.scroll.x, (i + 1) * c.zoom - c.scroll.x);
        };
        auto row = [&](int i) {
            rows.emplace_back(i * c.zoom - c.scroll.y, (i + 1) * c.zoom - c.scroll.y);
        };
        if (c.position) column(at.column), row(at.row);
        if (c.voi) column(voi.columnMin), column(voi.columnMax), row(voi.rowMin), row(voi.rowMax);

        const std::vector<DirectionLetterPlace> places = v.DirectionLetters(kLetterBox);
        ASSERT_EQ(places.size(), 4u);
        for (const DirectionLetterPlace& place : places) {
            SCOPED_TRACE(place.letter);
            const Rect& b = place.box;
            EXPECT_EQ(b.width(), kLetterBox.width);
            EXPECT_EQ(b.height(), kLetterBox.height);
            EXPECT_TRUE(b.left >= shown.left && b.right <= shown.right && b.top >= shown.top &&
                        b.bottom <= shown.bottom);
            for (const auto& [from, to] : columns) EXPECT_FALSE(b.left < to && from < b.right);
            for (const auto& [from, to] : rows) EXPECT_FALSE(b.top < to && from < b.bottom);
        }
        // Near their edges: within a quarter of the picture of it, and of its middle.
        const Rect &left = places[0].box, &right = places[1].box, &top = places[2].box,
                   &bottom = places[3].box;
        EXPECT_LE(left.left - shown.left, shown.width() / 4 + 4);
        EXPECT_LE(shown.right - right.right, shown.width() / 4 + 4);
        EXPECT_LE(top.top - shown.top, shown.height() / 4 + 4);
        EXPECT_LE(shown.bottom - bottom.bottom, shown.height() / 4 + 4);
        EXPECT_NEAR(left.top + left.bottom, shown.height(), shown.height() / 2);
        EXPECT_NEAR(top.left + top.right, shown.width(), shown.width() / 2);
        if (!c.position && !c.voi) {
            // exactly centred, 4 pixels in from the edge
            EXPECT_EQ(left, (Rect{4, 41, 14, 55}));
            EXPECT_EQ(right, (Rect{50, 41, 60, 55}));
            EXPECT_EQ(top, (Rect{27, 4, 37, 18}));
            EXPECT_EQ(bottom, (Rect{27, 78, 37, 92}));
        }
    }
    // No room for them in a small window.
    host().client = {30, 40};
    EXPECT_TRUE(v.DirectionLetters(kLetterBox).empty());
}

}  // namespace
}  // namespace sulcan
