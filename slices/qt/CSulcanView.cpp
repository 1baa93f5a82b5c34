/*
 * Qt scroll area that hosts a slice view's model_: it turns mouse, wheel, focus and grab events
 * into model calls in the model's client pixels, paints the picture the model hands back, and
 * serves the model's host calls for repainting, the tool panel, blinking and animation. Scrolled,
 * the picture is drawn at its zoomed size and shifted by the scroll bars; fitted, the bars are off
 * and the picture is scaled into the viewport, centred, keeping its proportions in millimetres.
 * PictureRect, ModelToWidgetScale and ModelPoint convert between the two spaces for both painting
 * and input.
 */
#include "slices/qt/CSulcanView.h"

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QRegion>
#include <cmath>
#include <optional>

#include "slices/qt/picture_image.h"

namespace sulcan {

namespace {
constexpr int kBlinkMs = 500;
constexpr int kAnimationStepMs = 10;

// Other buttons reach the model through no call: press and release return early.
std::optional<MouseButton> ButtonOf(Qt::MouseButton button) {
    if (button == Qt::LeftButton) return MouseButton::Left;
    if (button == Qt::RightButton) return MouseButton::Right;
    if (button == Qt::MiddleButton) return MouseButton::Middle;
    return std::nullopt;
}

constexpr Qt::MouseButtons kViewButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
constexpr int kNotch = 120;  // angle delta of one wheel notch

bool Ctrl(const QInputEvent* e) {
    return e->modifiers() & Qt::ControlModifier;
}
bool Shift(const QInputEvent* e) {
    return e->modifiers() & Qt::ShiftModifier;
}
}  // namespace

// The blink timer runs from construction and ticks the model every 500 ms. paintEvent covers every
// viewport pixel, hence the opaque-paint attributes; mouse tracking lets MouseMove reach the model
// with no button held.
CSulcanView::CSulcanView(CSulcanDoc& doc, Ui& ui, SliceDrawing& drawing,
                         SliceViewPreferences& preferences, QWidget* parent)
    : QAbstractScrollArea(parent), drawing_(drawing), model_(doc, ui, drawing, preferences, *this) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::CrossCursor);
    blink_.setInterval(kBlinkMs);
    connect(&blink_, &QTimer::timeout, this, [this] { model_.BlinkTick(); });
    blink_.start();
}

// ---------------------------------------------------------------- geometry

QSize CSulcanView::Decoration() const {
    // Zero without a parent widget, so the frame sizes below are then the viewport's own.
    const QWidget* frame = parentWidget();
    if (!frame) return {0, 0};
    const QMargins m = frame->contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

// A bar appears along an axis whose client extent is below the maximum; a vertical bar widens the
// frame, a horizontal one heightens it. Example: client 200 x 300 of a 256 x 300 picture with
// 16-pixel bars gives 200 x 316 plus the decoration.
QSize CSulcanView::FrameSizeFor(Size client, Size maximum) const {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool horizontalBar = client.width < maximum.width;
    const bool verticalBar = client.height < maximum.height;
    return QSize(client.width + (verticalBar ? bar : 0),
                 client.height + (horizontalBar ? bar : 0)) +
           Decoration();
}

QSize CSulcanView::FullFrameSize() const {
    const Size zoomed = model_.ZoomedSize();
    return FrameSizeFor(zoomed, zoomed);
}

Size CSulcanView::ClientSize() const {
    // fitted, the model sees its whole zoomed picture shown
    if (fitted_) return model_.ZoomedSize();
    return {viewport()->width(), viewport()->height()};
}

// Fitting zeroes both bars and SetScroll is ignored while fitted, so leaving fitted mode starts at
// the top-left corner.
void CSulcanView::SetFitted(bool fitted) {
    fitted_ = fitted;
    const Qt::ScrollBarPolicy bars = fitted ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(bars);
    setVerticalScrollBarPolicy(bars);
    if (fitted) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    viewport()->update();
}

// Fitted example: a 256 x 128 picture with voxels 1 mm across and 2 mm down is 256 x 256 mm; in a
// 400 x 300 viewport k = min(1.56, 1.17) = 1.17, giving about 300 x 300 at (50, 0). No extent
// gives an empty rect.
QRectF CSulcanView::PictureRect() const {
    const Size zoomed = model_.ZoomedSize();
    if (!fitted_)
        return QRectF(-horizontalScrollBar()->value(), -verticalScrollBar()->value(), zoomed.width,
                      zoomed.height);
    // millimetres across and down, scaled to fit, centred
    const Size picture = model_.PictureSize();
    const float* mm = model_.doc().settings().voxelSize();
    const double across = picture.width * double(mm[model_.HorizontalAxis()]);
    const double down = picture.height * double(mm[model_.VerticalAxis()]);
    if (across <= 0 || down <= 0) return {};
    const double k = std::min(viewport()->width() / across, viewport()->height() / down);
    const QSizeF size(across * k, down * k);
    return QRectF(QPointF((viewport()->width() - size.width()) / 2,
                          (viewport()->height() - size.height()) / 2),
                  size);
}

// Widget pixels per model pixel on each axis; unfitted, PictureRect has the zoomed size, so this
// is 1 by 1.
QPointF CSulcanView::ModelToWidgetScale() const {
    const Size zoomed = model_.ZoomedSize();
    const QRectF r = PictureRect();
    if (zoomed.width <= 0 || zoomed.height <= 0) return {1, 1};
    return {r.width() / zoomed.width, r.height() / zoomed.height};
}

// The frame may grow at most to the whole picture with no bars; a minimised frame keeps its size
// but still gets the new limit.
void CSulcanView::FitClient(Size client, Size maximum) {
    QWidget* frame = parentWidget();
    if (!frame || fitted_) return;
    frame->setMaximumSize(FrameSizeFor(maximum, maximum));
    if (!frame->isMinimized()) frame->resize(FrameSizeFor(client, maximum));
    UpdateScrollRanges();
}

// Each range ends where the picture's far edge meets the viewport's, and is 0 when the picture
// fits.
void CSulcanView::UpdateScrollRanges() {
    const Size zoomed = model_.ZoomedSize();
    const QSize client = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, zoomed.width - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, zoomed.height - client.height()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    horizontalScrollBar()->setSingleStep(model_.horizontalZoom());
    verticalScrollBar()->setSingleStep(model_.verticalZoom());
}

void CSulcanView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRanges();
}

ScrollPosition CSulcanView::Scroll() const {
    if (fitted_) return {};
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CSulcanView::SetScroll(ScrollPosition position) {
    if (fitted_) return;
    UpdateScrollRanges();
    horizontalScrollBar()->setValue(position.x);
    verticalScrollBar()->setValue(position.y);
}

// The deltas are ignored: PictureRect reads the bar values itself, so the whole viewport is
// repainted at the new offset.
void CSulcanView::scrollContentsBy(int, int) {
    model_.OnScrolled();
    viewport()->update();
}

// ---------------------------------------------------------------- host

void CSulcanView::Repaint() {
    // Ranges come first because the zoomed size may have changed.
    UpdateScrollRanges();
    viewport()->update();
}

void CSulcanView::RefreshToolPanel() {
    if (onStateChanged) onStateChanged();
}

void CSulcanView::SetBlinkTimer(bool running) {
    if (running)
        blink_.start();
    else
        blink_.stop();
}

void CSulcanView::ScheduleAnimation() {
    // One step per call, 10 ms later.
    QTimer::singleShot(kAnimationStepMs, this, [this] { model_.AdvanceAnimation(); });
}

// ---------------------------------------------------------------- painting

void CSulcanView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    // nearest neighbour at any scale: large voxels stay crisp
    const QRect target = PictureRect().toRect();
    bool drawn = false;
    // The model may not call back at all; then the viewport is painted black and no letters are
    // drawn.
    model_.Paint([&](const SlicePicture& picture) {
        painter.drawImage(target, ImageOfPicture(picture, drawing_.palette()));
        drawn = true;
    });
    if (!drawn) {
        painter.fillRect(area, Qt::black);
        return;
    }
    // black around the picture
    QRegion around(area);
    around -= target;
    for (const QRect& r : around) painter.fillRect(r, Qt::black);
    // Letters come last so they lie over the picture and the black border.
    PaintDirectionLetters(painter);
}

// Light letters with a dark outline read on any grey and on the overlay colours.
void CSulcanView::PaintDirectionLetters(QPainter& painter) {
    if (!model_.DirectionLettersShown()) return;
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(kLetterPixels);
    const QFontMetrics metrics(font);
    // The ink of the widest capital and its outline.
    const QRect widest = metrics.tightBoundingRect("M");
    // the model places the letters in its client pixels; fitted, they are scaled to the view
    const QPointF scale = ModelToWidgetScale();
    const QPointF origin = fitted_ ? PictureRect().topLeft() : QPointF();
    // The ink plus 4 pixels of outline room, divided by the scale so that once scaled the box
    // still covers the ink.
    const Size box{int(std::ceil((widest.width() + 4) / scale.x())),
                   int(std::ceil((widest.height() + 4) / scale.y()))};
    std::vector<DirectionLetterPlace> places = model_.DirectionLetters(box);
    // Fitted, each box's corner is mapped into the widget and the box gets back its unscaled
    // widget size.
    if (fitted_)
        for (DirectionLetterPlace& p : places) {
            const QPointF at = origin + QPointF(p.box.left * scale.x(), p.box.top * scale.y());
            p.box = {int(at.x()), int(at.y()), int(at.x()) + widest.width() + 4,
                     int(at.y()) + widest.height() + 4};
        }
    if (places.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const DirectionLetterPlace& place : places) {
        const QString letter(QChar::fromLatin1(place.letter));
        // The ink centred in the box (the ink's rectangle is relative to the baseline).
        const QRectF ink = metrics.tightBoundingRect(letter);
        const QRectF r(place.box.left, place.box.top, place.box.width(), place.box.height());
        const QPointF origin = r.center() - ink.center();
        QPainterPath path;
        path.addText(origin, font, letter);
        // The 3-pixel stroke is centred on the outline and the fill then covers its inner half,
        // leaving a dark rim about 1.5 pixels wide.
        painter.strokePath(
            path, QPen(QColor(0, 0, 0, 220), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, QColor(255, 255, 255));
    }
    painter.restore();
}

// ---------------------------------------------------------------- input

QPoint CSulcanView::ModelPoint(const QPointF& widget) const {
    if (!fitted_) return widget.toPoint();
    const QPointF scale = ModelToWidgetScale();
    const QPointF p = (widget - PictureRect().topLeft());
    return {int(std::floor(p.x() / scale.x())), int(std::floor(p.y() / scale.y()))};
}

void CSulcanView::mousePressEvent(QMouseEvent* e) {
    const std::optional<MouseButton> button = ButtonOf(e->button());
    if (!button) return;
    // The last flag but one tells the model whether another of the three buttons is already down.
    const Qt::MouseButtons others = kViewButtons & ~Qt::MouseButtons(e->button());
    const QPoint p = ModelPoint(e->position());
    model_.ButtonPress(*button, p.x(), p.y(), Ctrl(e), (e->buttons() & others) != 0, Shift(e));
}

void CSulcanView::mouseReleaseEvent(QMouseEvent* e) {
    const std::optional<MouseButton> button = ButtonOf(e->button());
    if (!button) return;
    const QPoint p = ModelPoint(e->position());
    model_.ButtonRelease(*button, p.x(), p.y());
}

void CSulcanView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = ModelPoint(e->position());
    const bool buttonDown = (e->buttons() & kViewButtons) != 0;
    model_.MouseMove(p.x(), p.y(), buttonDown, Ctrl(e));
}

void CSulcanView::mouseDoubleClickEvent(QMouseEvent* e) {
    const std::optional<MouseButton> button = ButtonOf(e->button());
    const QPoint p = ModelPoint(e->position());
    // Unknown buttons, and double clicks the model does not take, go to the base class.
    if (!button || !model_.DoubleClick(*button, p.x(), p.y(), Shift(e)))
        QAbstractScrollArea::mouseDoubleClickEvent(e);
}

// Whole notches go to the model, a high-resolution wheel's parts add up to them.
void CSulcanView::wheelEvent(QWheelEvent* e) {
    e->accept();
    // Example: three 40-unit steps make 120, one notch; -130 gives -1 notch (integer division
    // truncates) and keeps -10 for the next event.
    wheelAngle_ += e->angleDelta().y();
    const int notches = wheelAngle_ / kNotch;
    if (notches == 0) return;
    wheelAngle_ -= notches * kNotch;
    const QPoint p = ModelPoint(e->position());
    model_.Wheel(notches, p.x(), p.y(), Ctrl(e));
}

void CSulcanView::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    model_.FocusIn();
}

void CSulcanView::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    model_.FocusOut();
}

bool CSulcanView::viewportEvent(QEvent* e) {
    // The window system took the mouse away during a drag (a popup or another window).
    if (e->type() == QEvent::UngrabMouse) model_.CancelMode();
    if (e->type() == QEvent::Leave) model_.MouseLeave();
    return QAbstractScrollArea::viewportEvent(e);
}

}  // namespace sulcan
