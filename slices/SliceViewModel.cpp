/*
 * Holds one slice view's state apart from its window. That state is the 3-D point, the per-axis
 * zoom, a copy of the VOI, the edit mode and size, the overlay switches and a lazily built
 * picture; a SliceViewHost is driven for scrolling, repaints and mouse capture. The view registers
 * as a document observer for its whole life. OnDocumentChanged, OnLabelsChanged and
 * OnDimensionsChanged pull the shared cursor, VOI and labels in, while drags and clicks push the
 * point and VOI back through SetCursor and SetVoi. Refresh with a level above 0 drops the picture,
 * and EnsurePicture rebuilds it on the next paint. Mouse handling runs from ButtonPress, which
 * picks a drag or arms a click or selection, through MouseMove to ButtonRelease and EndDrag, which
 * commit; brush strokes are bracketed as one document action by BeginStroke and EndStroke.
 */
#include "slices/SliceViewModel.h"

#include <algorithm>
#include <cstdlib>

#include "segment/editing.h"
#include "segment/select_connected.h"
#include "slices/image_export.h"
#include "slices/mouse_status.h"

namespace sulcan {

namespace {

// Only sizes listed in kEditSizes are accepted, whether they come from a record or from
// SetEditSize.
bool IsEditSize(int size) {
    return std::find(kEditSizes.begin(), kEditSizes.end(), size) != kEditSizes.end();
}
bool Edits(int mode) { return mode == kEditWhite || mode == kEditCsf; }

// Axis 0 is x, 1 is y, and any other value is z.
int32_t Extent(const VolumeDims& d, int axis) { return axis == 0 ? d.x : axis == 1 ? d.y : d.z; }

int32_t& VoiBound(VoiBox& v, int axis, bool maximum) {
    if (axis == 0) return maximum ? v.xmax : v.xmin;
    if (axis == 1) return maximum ? v.ymax : v.ymin;
    return maximum ? v.zmax : v.zmin;
}

// Floor division, so that positions left of or above the picture stay negative.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Example: pixel -1, scroll 0 and zoom 3 give FloorDiv(-1, 3) = -((1 + 2) / 3) = -1, whereas plain
// division would give 0, a position on the first column.
int PictureCoordinate(int pixel, int scroll, int zoom) { return FloorDiv(pixel + scroll, zoom); }

// How far the mouse may move between press and release of a click.
constexpr int kClickSlop = 2;

// Returns the address of the chosen flag; a value outside the nine cases falls back to the white
// switch.
bool* SwitchField(OverlaySwitches& on, ViewSwitch which) {
    switch (which) {
        case ViewSwitch::White: return &on.white;
        case ViewSwitch::Csf: return &on.csf;
        case ViewSwitch::Gray: return &on.gray;
        case ViewSwitch::Rois: return &on.rois;
        case ViewSwitch::Functional: return &on.functional;
        case ViewSwitch::ClipFunctionals: return &on.clipFunctionals;
        case ViewSwitch::Cuts: return &on.cuts;
        case ViewSwitch::PositionCrossbars: return &on.positionCrossbars;
        case ViewSwitch::VoiCrossbars: return &on.voiCrossbars;
    }
    return &on.white;
}

// The crossbars are drawn as marks over the picture, so SetSwitch only repaints (Refresh(0)) for
// these two and rebuilds for the rest.
bool OnlyRepaints(ViewSwitch which) {
    return which == ViewSwitch::PositionCrossbars || which == ViewSwitch::VoiCrossbars;
}

// The record words of the nine switches, in ViewSwitch order.
constexpr int kSwitchWords[kViewSwitchCount] = {
    SliceViewRecord::kShowWhite,      SliceViewRecord::kShowCsf,
    SliceViewRecord::kShowGray,       SliceViewRecord::kShowRoi,
    SliceViewRecord::kShowFunctional, SliceViewRecord::kClipFunctional,
    SliceViewRecord::kShowCut,        SliceViewRecord::kShowCrossbars,
    SliceViewRecord::kShowVoi,
};

}  // namespace

// The view is an observer from construction to destruction; the destructor removes it.
SliceViewModel::SliceViewModel(CSulcanDoc& doc, Ui& ui, const SliceDrawing& drawing,
                               SliceViewPreferences& preferences, SliceViewHost& host)
    : doc_(doc), ui_(ui), drawing_(drawing), prefs_(preferences), host_(host) {
    doc_.AddObserver(this);
}

// An open brush stroke is closed first, so its document action is ended before the view stops
// observing.
SliceViewModel::~SliceViewModel() {
    EndStroke();
    doc_.RemoveObserver(this);
}

// ---------------------------------------------------------------- creation and record

void SliceViewModel::Initialise(const SliceViewRecord* record, const SliceViewModel* active) {
    // The point is taken from a record, else from the active view, else the volume's centre; after
    // that, an XYZ lock replaces it with a valid document cursor.
    const VolumeDims& d = doc_.dims();
    const std::array<int, 3> zoom = prefs_.NewViewZoom();
    for (int a = 0; a < 3; ++a) zoom_[a] = std::clamp(zoom[a], kMinZoom, kMaxZoom);
    voi_ = doc_.GetVoi();
    if (record) {
        const auto& w = record->words;
        // Only modes 0 and 1 are taken from a record, and out-of-range orientation or edit size
        // words are ignored. Zoom and position are clamped instead, so a stored x of 300 in a
        // volume 256 wide becomes 255.
        if (w[SliceViewRecord::kEditMode] == 0 || w[SliceViewRecord::kEditMode] == 1)
            editMode_ = w[SliceViewRecord::kEditMode];
        if (w[SliceViewRecord::kOrientation] >= 0 && w[SliceViewRecord::kOrientation] <= 2)
            orientation_ = w[SliceViewRecord::kOrientation];
        if (IsEditSize(w[SliceViewRecord::kEditSize])) editSize_ = w[SliceViewRecord::kEditSize];
        for (int a = 0; a < 3; ++a) {
            zoom_[a] = std::clamp(w[SliceViewRecord::kZoomX + a], kMinZoom, kMaxZoom);
            point_[a] = std::clamp(w[SliceViewRecord::kPositionX + a], 0, Extent(d, a) - 1);
        }
        for (int s = 0; s < kViewSwitchCount; ++s)
            *SwitchField(on_, ViewSwitch(s)) = w[kSwitchWords[s]] != 0;
        for (int i = 0; i < 4; ++i) saved_[i] = w[SliceViewRecord::kSavedOverlayStates + i];
        // Editing is never restored with regions, functionals or cuts on, matching SetEditMode,
        // which hides those three while editing.
        if (on_.functional || on_.cuts || on_.rois) editMode_ = kEditModeNone;
        // Only the record's own orientation gets a scroll; RestoreScroll applies it later,
        // clamped.
        remembered_[orientation_].scroll = {w[SliceViewRecord::kScrollX],
                                            w[SliceViewRecord::kScrollY]};
    } else if (active) {
        point_ = active->point_;
        zoom_ = active->zoom_;
        voi_ = active->voi_;
        editMode_ = active->editMode_;
        editSize_ = active->editSize_;
        orientation_ = active->orientation_;
        on_ = active->on_;
        saved_ = active->saved_;
    } else {
        point_ = {d.x / 2, d.y / 2, d.z / 2};
    }
    if (prefs_.XyzLock()) {
        const CursorPoint& c = doc_.cursor();
        if (c.valid && d.contains(c.x, c.y, c.z)) point_ = {c.x, c.y, c.z};
    }
    // The picture is built on the first paint, after the host has its size.
    picture_.reset();
}

void SliceViewModel::StoreRecord(SliceViewRecord& record) const {
    auto& w = record.words;
    // The record stores the host's present scroll, not the remembered one.
    const ScrollPosition scroll = host_.Scroll();
    w[SliceViewRecord::kScrollX] = scroll.x;
    w[SliceViewRecord::kScrollY] = scroll.y;
    for (int a = 0; a < 3; ++a) {
        w[SliceViewRecord::kZoomX + a] = zoom_[a];
        w[SliceViewRecord::kPositionX + a] = point_[a];
    }
    w[SliceViewRecord::kEditMode] = editMode_;
    w[SliceViewRecord::kOrientation] = orientation_;
    for (int s = 0; s < kViewSwitchCount; ++s) w[kSwitchWords[s]] = Switch(ViewSwitch(s)) ? 1 : 0;
    for (int i = 0; i < 4; ++i) w[SliceViewRecord::kSavedOverlayStates + i] = saved_[i];
    w[SliceViewRecord::kEditSize] = editSize_;
}

// ---------------------------------------------------------------- state

bool SliceViewModel::Switch(ViewSwitch which) const {
    // SwitchField needs a non-const reference, so the const accessor reads through a copy.
    OverlaySwitches copy = on_;
    return *SwitchField(copy, which);
}

int SliceViewModel::SliceAxis() const { return SliceAxisOf(orientation_); }
int SliceViewModel::HorizontalAxis() const { return HorizontalAxisOf(orientation_); }
int SliceViewModel::VerticalAxis() const { return VerticalAxisOf(orientation_); }

Size SliceViewModel::PictureSize() const {
    const VolumeDims& d = doc_.dims();
    return {Extent(d, HorizontalAxis()), Extent(d, VerticalAxis())};
}

Size SliceViewModel::ZoomedSize() const {
    const Size p = PictureSize();
    // For example, a 256 x 180 picture with horizontal zoom 2 and vertical zoom 3 is 512 x 540
    // client pixels.
    return {p.width * horizontalZoom(), p.height * verticalZoom()};
}

ToolPanelState SliceViewModel::PanelState() const {
    return {orientation_, point_, editMode_, editSize_, on_};
}

// ---------------------------------------------------------------- drawing

void SliceViewModel::Refresh(int level) {
    // Level 0 only repaints; 1 and 2 both drop the picture here.
    if (level > 0) picture_.reset();
    host_.Repaint();
}

bool SliceViewModel::EnsurePicture() {
    const SliceTables tables = drawing_.tables();
    // CSF kept inside the VOI: a VOI moved since the build redraws the picture.
    if (picture_ && picture_->csfArea != CsfAreaOf(orientation_, slice(), &voi_, on_, tables))
        picture_.reset();
    // The source reads this view's VOI copy rather than the document's, so the picture follows a
    // VOI drag before it is committed.
    if (!picture_) {
        SliceSource source = SliceSourceOf(doc_);
        source.voi = &voi_;
        picture_ = BuildSlicePicture(source, orientation_, slice(), on_, tables);
    }
    // An empty build leaves Paint and Capture doing nothing.
    return picture_.has_value();
}

SliceMarks SliceViewModel::Marks(bool withBrush) const {
    SliceMarks marks = MarksOf(orientation_, point_[0], point_[1], point_[2], voi_, on_);
    // The brush is drawn only when asked for, with focus, blinked on, at a known position
    // (FocusOut sets column -1) and not during animation.
    if (withBrush && host_.HasFocus() && brushShown_ && brushAt_.column >= 0 && !animating_) {
        marks.brush = true;
        marks.brushAt = brushAt_;
        marks.brushSize = editSize_;
    }
    return marks;
}

void SliceViewModel::Paint(const std::function<void(const SlicePicture&)>& blit) {
    if (!EnsurePicture()) return;
    {
        // The marked object exists only across the blit, ending before the animation frame is
        // scheduled.
        MarkedPicture marked(*picture_, Marks(true), drawing_.colours());
        blit(*picture_);
    }
    // While animating, each paint asks the host for the next frame.
    if (animating_) host_.ScheduleAnimation();
}

std::optional<RgbImage> SliceViewModel::Capture() {
    if (!EnsurePicture()) return std::nullopt;
    // Captures carry the crossbars and VOI marks but never the brush.
    MarkedPicture marked(*picture_, Marks(false), drawing_.colours());
    const SlicePicture& p = *picture_;
    const PictureRef ref{p.pixels.data(), p.width,  p.height,
                         p.rowBytes,      p.format, &drawing_.palette()};
    return CaptureSlicePicture(ref, {});
}

std::optional<EdgeLetters> SliceViewModel::DirectionLettersShown() const {
    const std::optional<ScanGeometry>& scan = doc_.scanGeometry();
    // Letters appear only when the document has scan geometry with a known orientation.
    if (!scan || !scan->orientationKnown()) return std::nullopt;
    return EdgeLettersOf(orientation_);
}

std::vector<DirectionLetterPlace> SliceViewModel::DirectionLetters(Size letter) const {
    constexpr int kMargin = 4;  // pixels between a letter and the picture's edge
    const std::optional<EdgeLetters> letters = DirectionLettersShown();
    if (!letters) return {};
    const ScrollPosition s = host_.Scroll();
    const Size client = host_.ClientSize(), zoomed = ZoomedSize();
    // The visible part of the picture in client coordinates. For example, scroll 100, client 400
    // and zoomed width 450 give x from 0 to min(400, 350) = 350.
    const Rect shown{std::max(0, -s.x), std::max(0, -s.y),
                     std::min(client.width, zoomed.width - s.x),
                     std::min(client.height, zoomed.height - s.y)};
    // The client pixels a picture column or row covers.
    const auto column = [&](int c) {
        return LineBand{c * horizontalZoom() - s.x, (c + 1) * horizontalZoom() - s.x};
    };
    const auto row = [&](int r) {
        return LineBand{r * verticalZoom() - s.y, (r + 1) * verticalZoom() - s.y};
    };
    const SliceMarks marks = Marks(false);
    std::vector<LineBand> columns, rows;
    // The crossbar bands on screen are handed to PlaceDirectionLetters together with the visible
    // rectangle.
    if (marks.positionCrossbars) {
        columns.push_back(column(marks.point.column));
        rows.push_back(row(marks.point.row));
    }
    if (marks.voiCrossbars) {
        columns.insert(columns.end(), {column(marks.voi.columnMin), column(marks.voi.columnMax)});
        rows.insert(rows.end(), {row(marks.voi.rowMin), row(marks.voi.rowMax)});
    }
    return PlaceDirectionLetters(*letters, shown, letter, kMargin, columns, rows);
}

// ---------------------------------------------------------------- commands

void SliceViewModel::SetEditMode(int mode) {
    // saved_[0] holds the white or CSF switch as it was before editing forced it on. saved_[1..3]
    // hold regions, functionals and cuts while they are hidden during editing.
    if (mode != kEditWhite && mode != kEditCsf && mode != kEditModeNone) return;
    const OverlaySwitches before = on_;
    const int old = editMode_;
    if (mode != old) {
        // Leaving an edit mode restores that tissue's switch. For example, with white off,
        // entering white editing saves 0 and shows white; moving to CSF editing turns white off
        // again and saves the CSF switch.
        if (old == kEditWhite) on_.white = saved_[0] != 0;
        if (old == kEditCsf) on_.csf = saved_[0] != 0;
        // Between the two edit modes the three hidden overlays stay hidden; they are saved only
        // when leaving no-edit and restored only when returning to it.
        if (old == kEditModeNone) {
            saved_[1] = on_.rois, saved_[2] = on_.functional, saved_[3] = on_.cuts;
            on_.rois = on_.functional = on_.cuts = false;
        } else if (mode == kEditModeNone) {
            on_.rois = saved_[1] != 0, on_.functional = saved_[2] != 0, on_.cuts = saved_[3] != 0;
        }
        bool* forced = mode == kEditWhite ? &on_.white : mode == kEditCsf ? &on_.csf : nullptr;
        if (forced) {
            saved_[0] = *forced;
            *forced = true;
        }
        editMode_ = mode;
    }
    // The brush is hidden whenever the final mode does not edit.
    if (!Edits(editMode_)) brushShown_ = false;
    // The picture is rebuilt only if some switch changed, but the tool panel is refreshed every
    // time.
    if (!(on_ == before)) Refresh(1);
    host_.RefreshToolPanel();
}

void SliceViewModel::ToggleEditMode() {
    // Cycles white, CSF, none, white.
    SetEditMode(editMode_ == kEditWhite ? kEditCsf : editMode_ == kEditCsf ? kEditModeNone
                                                                            : kEditWhite);
}

void SliceViewModel::SetEditSize(int size) {
    if (!IsEditSize(size)) return;
    editSize_ = size;
    host_.RefreshToolPanel();
    host_.Repaint();
}

void SliceViewModel::SetSwitch(ViewSwitch which, bool on) {
    *SwitchField(on_, which) = on;
    // Changing the shown tissue while editing it also updates saved_[0], so leaving edit mode
    // keeps the user's choice.
    if ((which == ViewSwitch::White && editMode_ == kEditWhite) ||
        (which == ViewSwitch::Csf && editMode_ == kEditCsf))
        saved_[0] = on;
    // Turning regions on ends editing directly, without SetEditMode's saving and restoring.
    if (which == ViewSwitch::Rois && on) editMode_ = kEditModeNone;
    Refresh(OnlyRepaints(which) ? 0 : 1);
    host_.RefreshToolPanel();
}

void SliceViewModel::ToggleSwitch(ViewSwitch which) { SetSwitch(which, !Switch(which)); }

void SliceViewModel::ChangeOrientation(int orientation) {
    // Only orientations 0..2 that differ from the present one are accepted.
    if (orientation == orientation_ || orientation < 0 || orientation > 2) return;
    picture_.reset();
    // The client size of the orientation being left is remembered, so returning to it restores
    // that frame.
    remembered_[orientation_].client = host_.ClientSize();
    remembered_[orientation_].sizeValid = true;
    orientation_ = orientation;
    const Remembered& now = remembered_[orientation_];
    // The frame is fitted before the scroll is set, so the scroll is clamped against the new
    // zoomed size.
    FitFrame(now.sizeValid ? now.client : host_.ClientSize());
    SetScrollClamped(now.scroll);
    host_.Repaint();
}

void SliceViewModel::SetOrientation(int orientation) {
    if (orientation == orientation_) return;
    ChangeOrientation(orientation);
    // ChangeOrientation alone does not publish; here the cursor goes out with the new orientation.
    doc_.SetCursor(point_[0], point_[1], point_[2], orientation_, true);
    host_.RefreshToolPanel();
}

void SliceViewModel::ToggleOrientation() { SetOrientation((orientation_ + 1) % 3); }

// A step past either end is ignored by SetPointAlongAxis.
void SliceViewModel::NextSlice() { SetPointAlongAxis(SliceAxis(), slice() + 1); }
void SliceViewModel::PreviousSlice() { SetPointAlongAxis(SliceAxis(), slice() - 1); }

bool SliceViewModel::SetZoom(int x, int y, int z) {
    const int wanted[3] = {x, y, z};
    bool any = false;
    // Each axis is checked on its own: an out-of-range value leaves that axis unchanged, and the
    // call fails only when no value is in range.
    for (int a = 0; a < 3; ++a)
        if (wanted[a] >= kMinZoom && wanted[a] <= kMaxZoom) {
            zoom_[a] = wanted[a];
            any = true;
        }
    if (!any) return false;
    picture_.reset();
    FitFrame(host_.ClientSize());
    // Remembered sizes and scrolls no longer fit the new zoom, so every orientation starts afresh.
    remembered_ = {};
    ScrollToPoint();
    // The zoom becomes the preference for views opened later.
    prefs_.SetNewViewZoom(zoom_);
    host_.Repaint();
    return true;
}

void SliceViewModel::FitFrame(Size client) {
    const Size zoomed = ZoomedSize();
    // Each dimension asks for the smaller of the zoomed picture and the given client size.
    host_.FitClient({std::min(zoomed.width, client.width), std::min(zoomed.height, client.height)},
                    zoomed);
}

void SliceViewModel::SetScrollClamped(ScrollPosition position) {
    const Size zoomed = ZoomedSize(), client = host_.ClientSize();
    // For example, zoomed width 512 and client 400 allow 0..112; when the picture is narrower than
    // the client, max(0, ...) pins the scroll at 0.
    position.x = std::clamp(position.x, 0, std::max(0, zoomed.width - client.width));
    position.y = std::clamp(position.y, 0, std::max(0, zoomed.height - client.height));
    host_.SetScroll(position);
    remembered_[orientation_].scroll = position;
}

void SliceViewModel::OnScrolled() { remembered_[orientation_].scroll = host_.Scroll(); }

void SliceViewModel::RestoreScroll() { SetScrollClamped(remembered_[orientation_].scroll); }

void SliceViewModel::ScrollToPoint() {
    const Size client = host_.ClientSize();
    ScrollPosition s = host_.Scroll();
    const int px = point_[HorizontalAxis()] * horizontalZoom();
    const int py = point_[VerticalAxis()] * verticalZoom();
    // Only an axis on which the point is out of sight is recentred. For example, px 600 with
    // scroll 0 and client 400 gives 400, which is then clamped.
    if (px < s.x || px >= s.x + client.width) s.x = px - client.width / 2;
    if (py < s.y || py >= s.y + client.height) s.y = py - client.height / 2;
    SetScrollClamped(s);
}

void SliceViewModel::SetPointAlongAxis(int axis, int32_t value) {
    // A bad axis or an out-of-volume value changes nothing.
    if (axis < 0 || axis > 2 || value < 0 || value >= Extent(doc_.dims(), axis)) return;
    const bool newSlice = axis == SliceAxis() && value != point_[axis];
    point_[axis] = value;
    // A new slice rebuilds the picture; an in-plane move only repaints, and only when the position
    // crossbars are shown.
    if (newSlice)
        Refresh(1);
    else if (on_.positionCrossbars)
        host_.Repaint();
    // The cursor is published even when the value did not change.
    PublishPoint();
    host_.RefreshToolPanel();
}

// Unlike SetPointAlongAxis, this does not publish the cursor, and it always rebuilds and scrolls
// the point into sight.
void SliceViewModel::GoToPoint(int32_t x, int32_t y, int32_t z) {
    const VolumeDims& d = doc_.dims();
    if (!d.contains(x, y, z)) return;
    point_ = {x, y, z};
    picture_.reset();
    ScrollToPoint();
    host_.RefreshToolPanel();
    host_.Repaint();
}

void SliceViewModel::PublishPoint() {
    doc_.SetCursor(point_[0], point_[1], point_[2], orientation_, true);
}

// ---------------------------------------------------------------- animation

void SliceViewModel::SetAnimating(bool on) {
    // The brush blink stops during animation, and stopping the animation returns to the slice
    // where it started.
    if (on == animating_) return;
    animating_ = on;
    if (on) {
        host_.SetBlinkTimer(false);
        animationStartSlice_ = slice();
        host_.Repaint();
    } else {
        point_[SliceAxis()] = animationStartSlice_;
        Refresh(1);
        host_.SetBlinkTimer(true);
    }
}

void SliceViewModel::AdvanceAnimation() {
    if (!animating_) return;
    std::vector<SliceViewModel*> views;
    // The next slice view in the document's observer order takes the step, wrapping to the first.
    // With a single view, that view steps itself.
    for (DocumentObserver* o : doc_.observers())
        if (auto* view = dynamic_cast<SliceViewModel*>(o)) views.push_back(view);
    const auto me = std::find(views.begin(), views.end(), this);
    if (me == views.end()) return;
    SliceViewModel* next = std::next(me) == views.end() ? views.front() : *std::next(me);
    next->StepSliceWrapping();
}

void SliceViewModel::StepSliceWrapping() {
    if (!animating_) return;
    const int axis = SliceAxis();
    // Past the last slice it wraps to 0.
    point_[axis] = slice() + 1 < Extent(doc_.dims(), axis) ? slice() + 1 : 0;
    Refresh(1);
}

// ---------------------------------------------------------------- tool panel

int32_t SliceViewModel::TypeCoordinate(int axis, int64_t typed) {
    if (axis < 0 || axis > 2) return 0;
    // The clamp is done in 64 bits, so any typed value maps into the axis: -5 gives 0. The
    // resulting coordinate is returned for the panel.
    const int32_t value = int32_t(std::clamp<int64_t>(typed, 0, Extent(doc_.dims(), axis) - 1));
    SetPointAlongAxis(axis, value);
    return point_[axis];
}

void SliceViewModel::SpinCoordinate(int axis, int step) {
    if (axis < 0 || axis > 2) return;
    // Spinning goes through TypeCoordinate, so a step past the end lands on the last voxel,
    // whereas SpinSlice ignores it.
    TypeCoordinate(axis, int64_t(point_[axis]) + step);
}

void SliceViewModel::SpinSlice(int step) { SetPointAlongAxis(SliceAxis(), slice() + step); }

// ---------------------------------------------------------------- mouse and focus

PicturePoint SliceViewModel::PictureAt(int x, int y) const {
    // The result may be negative or beyond the picture; callers either clamp it or test it.
    const ScrollPosition s = host_.Scroll();
    return {PictureCoordinate(x, s.x, horizontalZoom()), PictureCoordinate(y, s.y, verticalZoom())};
}

PicturePoint SliceViewModel::ClampedToPicture(PicturePoint p) const {
    const Size size = PictureSize();
    // max(0, size - 1) keeps the clamp range valid for a picture of zero size.
    return {std::clamp(p.column, 0, std::max(0, size.width - 1)),
            std::clamp(p.row, 0, std::max(0, size.height - 1))};
}

void SliceViewModel::ButtonPress(MouseButton button, int x, int y, bool ctrl,
                                 bool otherButtonDown, bool shift) {
    // A press while another button is held is ignored.
    if (otherButtonDown) return;
    pressX_ = x, pressY_ = y;
    if (button == MouseButton::Middle) {
        drag_ = kDragPan;
        panFrom_ = host_.Scroll();
        host_.CaptureMouse(true);
        return;
    }
    const bool left = button == MouseButton::Left;
    if (left && shift && !ctrl) {
        drag_ = kDragGrey;
        // The exact registry values are kept, so dragging back to the start restores them rather
        // than a refitted window.
        greyFromValues_ = GreyRegistryValuesOf(drawing_.greyParameters());
        greyFrom_ = greyNow_ = WindowOfGrey(drawing_.greyParameters());
        host_.CaptureMouse(true);
        return;
    }
    // Ctrl arms a select on the left or a deselect on the right, and each is refused while the
    // other is pending; both resolve on release.
    if (ctrl) {
        if (left && !pendingDeselect_) pendingSelect_ = true;
        if (!left && !pendingSelect_) pendingDeselect_ = true;
        return;
    }
    // In edit modes, left paints and right erases, each as one stroke that starts with a dab at
    // the press.
    if (Edits(editMode_)) {
        drag_ = left ? kDragPaint : kDragErase;
        BeginStroke(!left);
        PaintAt(PictureAt(x, y), !left);
        host_.CaptureMouse(true);
    } else if (left) {
        pendingClick_ = true;
        host_.CaptureMouse(true);
    } else {
        // Without an edit mode, right grabs the nearest crossbar or VOI edge and captures the
        // mouse only if something was grabbed.
        Grab(ClampedToPicture(PictureAt(x, y)));
        if (drag_ != kDragIdle) host_.CaptureMouse(true);
    }
}

void SliceViewModel::ButtonRelease(MouseButton button, int x, int y) {
    if (button == MouseButton::Middle) {
        if (drag_ == kDragPan) EndDrag(false);
        return;
    }
    const bool left = button == MouseButton::Left;
    // A pan ends only with the middle button, and a grey drag only with the left.
    if (drag_ == kDragPan || (drag_ == kDragGrey && !left)) return;  // not this button's drag
    if (drag_ == kDragGrey) {
        EndDrag(false);
        return;
    }
    if (left && pendingClick_) {
        pendingClick_ = false;
        host_.CaptureMouse(false);
        // A click moves the point to where it was pressed; MouseMove has already disarmed the
        // click if the mouse strayed more than the slop.
        MovePointTo(PictureAt(pressX_, pressY_));
        return;
    }
    // A pending select or deselect acts at the release position and with the same button that
    // armed it.
    bool& pending = left ? pendingSelect_ : pendingDeselect_;
    if (pending) {
        pending = false;
        host_.CaptureMouse(false);
        SelectAt(PictureAt(x, y), left);
        return;
    }
    // A left release ends only a paint drag; otherwise it just releases the capture.
    if (left && drag_ != kDragPaint) {
        host_.CaptureMouse(false);
        return;
    }
    // A right release ends erase, point and VOI drags; idle and paint belong to the left button.
    if (!left && (drag_ == kDragIdle || drag_ == kDragPaint)) return;
    EndDrag(true);
}

void SliceViewModel::EndDrag(bool repaint) {
    // Any stroke is closed first, and then the drag's result is committed: the VOI in order, the
    // cursor, or the grey window if it moved.
    EndStroke();
    if (drag_ == kDragVoiMin || drag_ == kDragVoiMax) {
        PutVoiInOrder();
        doc_.SetVoi(voi_);
    } else if (drag_ == kDragPoint) {
        doc_.SetCursor(point_[0], point_[1], point_[2], orientation_, true);
    } else if (drag_ == kDragGrey && greyNow_ != greyFrom_) {
        // The grey preference is written with true only here, when a drag actually changed the
        // window.
        prefs_.SetGrey(GreyRegistryValuesOf(drawing_.greyParameters()), true);
    }
    drag_ = kDragIdle;
    host_.RefreshToolPanel();
    if (repaint) host_.Repaint();
    host_.CaptureMouse(false);
}

void SliceViewModel::PutVoiInOrder() {
    // A drag can push a minimum past its maximum, so each axis is swapped back: xmin 40 and xmax
    // 30 become 30 and 40.
    for (int a = 0; a < 3; ++a) {
        int32_t& lo = VoiBound(voi_, a, false);
        int32_t& hi = VoiBound(voi_, a, true);
        if (lo > hi) std::swap(lo, hi);
    }
}

bool SliceViewModel::DragHidesBrush() const {
    // The brush stays hidden during these drags, but not while painting or erasing.
    return drag_ == kDragPoint || drag_ == kDragVoiMin || drag_ == kDragVoiMax ||
           drag_ == kDragPan || drag_ == kDragGrey;
}

void SliceViewModel::MouseMove(int x, int y, bool buttonDown, bool ctrl) {
    // The status line is updated only while no button is held.
    if (!buttonDown) ShowMouseStatus(x, y);
    // A move of more than 2 pixels on either axis turns a pending click into nothing.
    if (pendingClick_ &&
        (std::abs(x - pressX_) > kClickSlop || std::abs(y - pressY_) > kClickSlop))
        pendingClick_ = false;
    if (buttonDown && drag_ == kDragPan) {
        // The scroll moves against the mouse: dragging 10 pixels right scrolls 10 pixels left of
        // where the pan began.
        SetScrollClamped({panFrom_.x - (x - pressX_), panFrom_.y - (y - pressY_)});
        host_.Repaint();
        return;
    }
    if (buttonDown && drag_ == kDragGrey) {
        MoveGreyWindow(x - pressX_, y - pressY_);
        return;
    }
    const bool wasShown = brushShown_;
    const PicturePoint wasAt = brushAt_;
    // The brush follows the mouse in edit modes unless a hiding drag is active or ctrl (selection)
    // is held.
    if (host_.HasFocus() && Edits(editMode_) && !DragHidesBrush() && !ctrl) {
        brushAt_ = PictureAt(x, y);
        brushShown_ = true;
    } else {
        brushShown_ = false;
    }
    // A drag is fed a clamped position, so crossbars and VOI edges cannot leave the picture.
    if (buttonDown && drag_ != kDragIdle) {
        MoveDrag(ClampedToPicture(PictureAt(x, y)));
    } else if (brushShown_ != wasShown || brushAt_.column != wasAt.column ||
               brushAt_.row != wasAt.row) {
        host_.Repaint();
    }
}

void SliceViewModel::MoveDrag(PicturePoint at) {
    const int h = HorizontalAxis(), v = VerticalAxis();
    switch (drag_) {
        case kDragPoint:
            // The crossbar axes chosen by the grab are the ones that move, and the cursor is
            // published at every step.
            if (dragHorizontal_) point_[h] = at.column;
            if (dragVertical_) point_[v] = at.row;
            PublishPoint();
            host_.RefreshToolPanel();
            break;
        case kDragVoiMin:
        case kDragVoiMax:
            if (dragHorizontal_) VoiBound(voi_, h, drag_ == kDragVoiMax) = at.column;
            if (dragVertical_) VoiBound(voi_, v, drag_ == kDragVoiMax) = at.row;
            // Every move stores the VOI in the document and tells all views, so they follow the
            // drag live.
            SetVoiAndTell();
            break;
        case kDragPaint:
        case kDragErase:
            PaintAt(at, drag_ == kDragErase);
            // PaintBrush makes the document notify every view, so no repaint follows here.
            return;  // painting repaints itself
        default:
            return;
    }
    host_.Repaint();
}

void SliceViewModel::SetVoiAndTell() {
    doc_.SetVoi(voi_);
    doc_.UpdateAllViews(kChangeVoi);
}

void SliceViewModel::Grab(PicturePoint at) {
    // drag_ is reset first, so it stays idle when no crossbar or VOI edge is shown.
    drag_ = kDragIdle;
    if (prefs_.GrabSingly())
        GrabSingly(at);
    else
        GrabPaired(at);
    // The grabbed line or corner jumps to the mouse at once.
    if (drag_ != kDragIdle) MoveDrag(at);
}

void SliceViewModel::GrabSingly(PicturePoint at) {
    // Picks the single nearest line. For a point at (12, 20) and a grab at (10, 50), dc is 2 and
    // dr is 30, so the vertical bar's column moves with distance 2.
    const PicturePoint p = PicturePointOf(orientation_, point_[0], point_[1], point_[2]);
    const PictureBox b = PictureBoxOf(orientation_, voi_);
    // 1 << 30 exceeds any distance, so the first candidate always wins.
    int best = 1 << 30;
    if (on_.positionCrossbars) {
        drag_ = kDragPoint;
        const int dc = std::abs(at.column - p.column), dr = std::abs(at.row - p.row);
        dragHorizontal_ = dc < dr;
        dragVertical_ = !dragHorizontal_;
        best = std::min(dc, dr);
    }
    if (!on_.voiCrossbars) return;
    // The VOI edges win only when strictly nearer, so ties keep the position crossbar, then the
    // earlier edge in this list.
    const struct {
        int distance, state;
        bool horizontal;
    } edges[] = {{std::abs(at.column - b.columnMin), kDragVoiMin, true},
                 {std::abs(at.column - b.columnMax), kDragVoiMax, true},
                 {std::abs(at.row - b.rowMin), kDragVoiMin, false},
                 {std::abs(at.row - b.rowMax), kDragVoiMax, false}};
    for (const auto& e : edges)
        if (e.distance < best) {
            best = e.distance;
            drag_ = e.state;
            dragHorizontal_ = e.horizontal;
            dragVertical_ = !e.horizontal;
        }
}

void SliceViewModel::GrabPaired(PicturePoint at) {
    // Corners are compared by squared distance, and both axes move together.
    const auto squared = [&](int column, int row) {
        const int dc = at.column - column, dr = at.row - row;
        return dc * dc + dr * dr;
    };
    const PicturePoint p = PicturePointOf(orientation_, point_[0], point_[1], point_[2]);
    const PictureBox b = PictureBoxOf(orientation_, voi_);
    // Both axes follow the mouse in a paired grab.
    dragHorizontal_ = dragVertical_ = true;
    int best = 1 << 30;
    if (on_.positionCrossbars) {
        drag_ = kDragPoint;
        best = squared(p.column, p.row);
    }
    if (!on_.voiCrossbars) return;
    if (const int d = squared(b.columnMin, b.rowMin); d < best) best = d, drag_ = kDragVoiMin;
    if (const int d = squared(b.columnMax, b.rowMax); d < best) best = d, drag_ = kDragVoiMax;
    const int maxMin = squared(b.columnMax, b.rowMin), minMax = squared(b.columnMin, b.rowMax);
    const int h = HorizontalAxis(), v = VerticalAxis();
    // An off-diagonal corner becomes the minimum corner by swapping one axis's bounds. For columns
    // 10..50, rows 20..60 and a grab at (48, 22), the (50, 20) corner is 8 away, so the column
    // bounds swap and the minimum corner is dragged. On a tie, this corner is preferred over the
    // other off-diagonal one.
    if (maxMin < best && maxMin <= minMax) {
        best = maxMin;
        std::swap(VoiBound(voi_, h, false), VoiBound(voi_, h, true));
        doc_.SetVoi(voi_);
        drag_ = kDragVoiMin;
    }
    // The reversed bounds are sent to the document right away; PutVoiInOrder straightens them in
    // EndDrag.
    if (minMax < best) {
        std::swap(VoiBound(voi_, v, false), VoiBound(voi_, v, true));
        doc_.SetVoi(voi_);
        drag_ = kDragVoiMin;
    }
}

void SliceViewModel::FocusIn() {
    // The brush comes back only if a position is known, and the focused view's point becomes the
    // document cursor.
    if (brushAt_.column >= 0) brushShown_ = true;
    PublishPoint();
    host_.Repaint();
}

void SliceViewModel::FocusOut() {
    // The brush position is forgotten, so it reappears only after the mouse moves again.
    brushShown_ = false;
    brushAt_ = {-1, -1};
    EndStroke();
    if (drag_ == kDragGrey) {
        EndDrag(false);  // the greyscale shown is kept
    } else if (drag_ != kDragIdle) {
        drag_ = kDragIdle;
        host_.CaptureMouse(false);
    }
    pendingSelect_ = pendingDeselect_ = pendingClick_ = false;
    host_.Repaint();
}

void SliceViewModel::CancelMode() {
    // Pending clicks are dropped, but a running drag is committed without a repaint.
    pendingSelect_ = pendingDeselect_ = pendingClick_ = false;
    if (drag_ != kDragIdle) EndDrag(false);
}

void SliceViewModel::BlinkTick() {
    // The brush blinks only where it could be shown; otherwise it is hidden once and the tick then
    // does nothing.
    if (host_.HasFocus() && Edits(editMode_) && !DragHidesBrush()) {
        brushShown_ = !brushShown_;
        host_.Repaint();
    } else if (brushShown_) {
        brushShown_ = false;
        host_.Repaint();
    }
}

bool SliceViewModel::DoubleClick(MouseButton button, int, int, bool shift) {
    // Only a shift double-click with the left button is handled; it fits the grey window to the
    // whole anatomy.
    if (button != MouseButton::Left || !shift) return false;
    prefs_.SetGrey(FitGreyToAnatomy(doc_.anatomy().data(), doc_.anatomy().size()), true);
    doc_.UpdateAllViews(kChangeGreySettings);
    return true;
}

void SliceViewModel::Wheel(int notches, int x, int y, bool ctrl) {
    if (notches == 0) return;
    // Ctrl with the wheel zooms about the mouse; otherwise each notch steps one slice, stopping at
    // the ends.
    if (ctrl) {
        ZoomAbout(notches, x, y);
        return;
    }
    const int axis = SliceAxis();
    // The sum is formed in 64 bits before clamping into the slice range.
    const int64_t wanted = int64_t(slice()) + notches;
    const int32_t to = int32_t(std::clamp<int64_t>(wanted, 0, Extent(doc_.dims(), axis) - 1));
    if (to == slice()) return;
    SetPointAlongAxis(axis, to);
    ShowMouseStatus(x, y);  // the voxel under the mouse is on the new slice
}

// The client pixel under the mouse covers the same part of its voxel before and after, unless
// the scroll has to stay inside the picture.
void SliceViewModel::ZoomAbout(int steps, int x, int y) {
    std::array<int, 3> zoom = zoom_;
    // All three axes step together, each clamped; the call ends if none of them changed.
    for (int& z : zoom) z = std::clamp(z + steps, kMinZoom, kMaxZoom);
    if (zoom == zoom_) return;
    const ScrollPosition s = host_.Scroll();
    const int h = horizontalZoom(), v = verticalZoom();
    SetZoom(zoom[0], zoom[1], zoom[2]);
    // Example: zoom 2 to 3, x 10, scroll 20. Client pixel 30 is voxel 15, the new scroll is
    // FloorDiv(30 * 3, 2) - 10 = 35, and (10 + 35) / 3 = 15 again.
    SetScrollClamped({FloorDiv((x + s.x) * horizontalZoom(), h) - x,
                      FloorDiv((y + s.y) * verticalZoom(), v) - y});
}

void SliceViewModel::MovePointTo(PicturePoint at) {
    const Size size = PictureSize();
    // Positions outside the picture leave the point unchanged.
    if (at.column < 0 || at.row < 0 || at.column >= size.width || at.row >= size.height) return;
    point_[HorizontalAxis()] = at.column;
    point_[VerticalAxis()] = at.row;
    PublishPoint();
    host_.RefreshToolPanel();
    host_.Repaint();
}

// Right widens the window, down raises the level (darker), one anatomy value per pixel.
void SliceViewModel::MoveGreyWindow(int dx, int dy) {
    const int width = std::max(1, greyFrom_.high - greyFrom_.low + dx);
    const int centre2 = greyFrom_.low + greyFrom_.high + 2 * dy;  // twice the level
    // Example: starting at 50..150, dx 10 and dy 5 give width 110 and centre2 210, so low =
    // FloorDiv(100, 2) = 50 and high = 160.
    GreyWindow w{FloorDiv(centre2 - width, 2), 0};
    w.high = w.low + width;
    // low stays in 0..254 and high in low+1..255, so the window is never empty.
    w.low = std::clamp(w.low, 0, 254);
    w.high = std::clamp(w.high, w.low + 1, 255);
    if (w == greyNow_) return;
    greyNow_ = w;
    // Back at the start, the saved values are restored exactly; elsewhere the window is refitted.
    // Each change is shown to every view at once.
    prefs_.SetGrey(w == greyFrom_ ? greyFromValues_ : FitGreyToWindow(w), false);
    doc_.UpdateAllViews(kChangeGreySettings);
}

void SliceViewModel::ShowMouseStatus(int x, int y) {
    DocumentHost* host = doc_.host();
    if (!host) return;
    // The hint is shown once per visit of the mouse; MouseLeave re-arms it.
    if (!hinted_) {
        hinted_ = true;
        host->ShowStatusMessage(msg::view::kMouseHint);
    }
    const PicturePoint at = PictureAt(x, y);
    // The slice coordinate comes from the point and the two in-plane ones from the mouse, so
    // outside the picture the text is empty.
    std::array<int32_t, 3> v = point_;
    v[HorizontalAxis()] = at.column;
    v[VerticalAxis()] = at.row;
    const Size size = PictureSize();
    const bool inside = at.column >= 0 && at.row >= 0 && at.column < size.width &&
                        at.row < size.height;
    std::string text = inside ? MouseStatusText(doc_, v[0], v[1], v[2]) : std::string();
    // The host is told only when the text differs.
    if (text == mouseStatus_) return;
    mouseStatus_ = std::move(text);
    host->ShowMouseStatus(mouseStatus_);
}

void SliceViewModel::MouseLeave() {
    hinted_ = false;
    if (mouseStatus_.empty()) return;
    mouseStatus_.clear();
    if (DocumentHost* host = doc_.host()) host->ShowMouseStatus({});
}

// ---------------------------------------------------------------- editing

void SliceViewModel::PaintAt(PicturePoint at, bool erase) {
    // Painting needs an editing mode and a built picture; the dab's slice coordinate is the
    // present slice.
    if (!Edits(editMode_) || !EnsurePicture()) return;
    BrushDab dab{orientation_, {point_[0], point_[1], point_[2]}, editSize_, editMode_, erase};
    dab.centre[HorizontalAxis()] = at.column;
    dab.centre[VerticalAxis()] = at.row;
    PaintBrush(doc_, dab);  // the document tells every view, this one too
}

void SliceViewModel::BeginStroke(bool erase) {
    // Any open stroke is closed first, so brush actions never nest.
    EndStroke();
    doc_.BeginAction(BrushActionName(erase));
    strokeOpen_ = true;
}

void SliceViewModel::EndStroke() {
    // Safe to call repeatedly: only an open stroke ends the document action.
    if (!strokeOpen_) return;
    strokeOpen_ = false;
    doc_.EndAction();
}

void SliceViewModel::OnLabelsChanged(const LabelChange& change) {
    // Without a picture the next build reads the new labels anyway; during animation the change is
    // not applied to the picture.
    if (animating_ || !picture_) return;
    const int axis = SliceAxis();
    const std::array<int32_t, 2> range = {axis == 0   ? change.box.xmin
                                          : axis == 1 ? change.box.ymin
                                                      : change.box.zmin,
                                          axis == 0   ? change.box.xmax
                                          : axis == 1 ? change.box.ymax
                                                      : change.box.zmax};
    // Only a change whose box spans this view's slice matters.
    if (slice() < range[0] || slice() > range[1]) return;
    // A change without a voxel list rebuilds the whole picture.
    if (change.voxels.empty()) {
        Refresh(2);
        return;
    }
    // With no tissue overlay shown, the pixels are not patched.
    if (!(on_.white || on_.csf || on_.gray)) return;
    const VolumeDims& d = doc_.dims();
    for (uint32_t v : change.voxels) {
        const int32_t x = PackedVoxel::X(v), y = PackedVoxel::Y(v), z = PackedVoxel::Z(v);
        const std::array<int32_t, 3> at3 = {x, y, z};
        if (at3[size_t(axis)] != slice()) continue;
        const PicturePoint at = PicturePointOf(orientation_, x, y, z);
        if (at.column < 0 || at.row < 0 || at.column >= picture_->width ||
            at.row >= picture_->height)
            continue;
        // The pixel's stored label is refreshed from the document before it is recoloured, so the
        // picture stays in step without a rebuild.
        picture_->labels[size_t(at.row) * picture_->width + at.column] =
            doc_.classification()[d.index(x, y, z)];
        RecolourPixel(*picture_, at.column, at.row, on_, drawing_.tables());
    }
    host_.Repaint();
}

void SliceViewModel::SelectAt(PicturePoint at, bool select) {
    std::array<int32_t, 3> v = point_;
    v[HorizontalAxis()] = at.column;
    v[VerticalAxis()] = at.row;
    if (!doc_.dims().contains(v[0], v[1], v[2])) return;
    const bool inVoi = v[0] >= voi_.xmin && v[0] <= voi_.xmax && v[1] >= voi_.ymin &&
                       v[1] <= voi_.ymax && v[2] >= voi_.zmin && v[2] <= voi_.zmax;
    // The tissue is read before SelectConnected changes the labels.
    const uint8_t tissue = TissueOf(doc_.GetVoxel(v[0], v[1], v[2]));
    SelectConnected(doc_, ui_, v[0], v[1], v[2], voi_, select);
    // The document told every view (this one included) to rebuild; show what was selected.
    if (!inVoi) return;
    // Only a selection inside the VOI switches on the overlay it needs, and gray only when a gray
    // graph exists.
    if (tissue == White && !on_.white) SetSwitch(ViewSwitch::White, true);
    if (tissue == Gray && doc_.grayGraph() && !on_.gray) SetSwitch(ViewSwitch::Gray, true);
}

// ---------------------------------------------------------------- document changes

void SliceViewModel::TakeDocumentPoint(bool repaint) {
    // The document cursor is followed only with the XYZ lock on, and only when it is valid and
    // inside the volume.
    if (!prefs_.XyzLock()) return;
    const CursorPoint& c = doc_.cursor();
    if (!c.valid || !doc_.dims().contains(c.x, c.y, c.z)) return;
    const std::array<int32_t, 3> p = {c.x, c.y, c.z};
    if (p == point_) return;
    const bool newSlice = p[SliceAxis()] != slice();
    point_ = p;
    // Without a repaint the point is still taken; the caller refreshes afterwards, or nothing is
    // drawn during animation.
    if (!repaint) return;
    if (newSlice)
        Refresh(1);
    else if (on_.positionCrossbars)
        host_.Repaint();
    host_.RefreshToolPanel();
}

void SliceViewModel::TakeDocumentVoi(bool repaint) {
    const VoiBox& v = doc_.GetVoi();
    if (v == voi_) return;
    voi_ = v;
    // A repaint is needed when the VOI crossbars are shown, or when the picture keeps CSF inside
    // the VOI, which EnsurePicture then rebuilds.
    if (repaint && (on_.voiCrossbars || (picture_ && picture_->csfArea))) host_.Repaint();
}

void SliceViewModel::OnDocumentChanged(int changeCode) {
    // While animating, point and VOI are taken silently: a VOI change does not move the point, and
    // a cursor change does not alter the VOI.
    if (animating_) {
        if (changeCode != kChangeVoi) TakeDocumentPoint(false);
        if (changeCode != kChangeCursor) TakeDocumentVoi(false);
        return;
    }
    switch (changeCode) {
        case kChangeClassEdited: Refresh(2); break;
        case kChangeCursor: TakeDocumentPoint(true); break;
        case kChangeVoi: TakeDocumentVoi(true); break;
        case kChangeRepaint: Refresh(0); break;
        case kChangeOverlays:
            // An overlay change matters only when one of these three overlays is shown.
            if (on_.rois || on_.functional || on_.cuts) Refresh(1);
            break;
        // Any other change takes the point and VOI and rebuilds everything.
        default:
            TakeDocumentPoint(false);
            TakeDocumentVoi(false);
            Refresh(1);
            host_.RefreshToolPanel();
    }
}

void SliceViewModel::OnDimensionsChanged() {
    // The VOI is reloaded, and each coordinate past the new extent is moved to the last voxel and
    // published.
    const VolumeDims& d = doc_.dims();
    voi_ = doc_.GetVoi();
    for (int a = 0; a < 3; ++a)
        if (point_[a] >= Extent(d, a)) SetPointAlongAxis(a, Extent(d, a) - 1);
    host_.RefreshToolPanel();
    // Turning away and back refits the frame and rebuilds the picture at the new size.
    for (Remembered& r : remembered_) r.sizeValid = false;
    const int orientation = orientation_;
    ChangeOrientation((orientation + 1) % 3);
    ChangeOrientation(orientation);
    // Cleared again because the round trip marked the sizes it passed through as valid.
    for (Remembered& r : remembered_) r.sizeValid = false;
}

}  // namespace sulcan
