/*
 * Paints the viewer model's scene on a compatibility-profile OpenGL widget and turns Qt mouse,
 * wheel and focus events into model calls. Each live paint runs between the model's BeginPaint and
 * EndPaint, and the time spent in PaintViewerScene is passed to EndPaint. While picture_ holds a
 * movie frame, paintGL draws that picture and leaves the model alone. Picking, light picking and
 * offscreen rendering each make the widget's context current, do one pass and release it. These GL
 * passes scale logical positions by devicePixelRatioF and flip y, because GL rows count up from
 * the bottom.
 */
#include "viewer3d/qt/C3DView.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <GL/gl.h>

#include <chrono>

namespace sulcan {

namespace {

// Only the left and right buttons map to viewer buttons; presses and releases of any other button
// are ignored.
std::optional<ViewerButton> ButtonOf(const QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) return ViewerButton::Left;
    if (e->button() == Qt::RightButton) return ViewerButton::Right;
    return std::nullopt;
}

}  // namespace

// A steady clock cannot jump with wall-clock changes; its epoch is arbitrary, so only differences
// between readings mean anything.
int64_t ViewerClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

C3DView::C3DView(Viewer3DModel& model, QWidget* parent) : QOpenGLWidget(parent), model_(model) {
    // Fixed-function OpenGL needs a compatibility context; no multisampling, so that pictures
    // read back are the pixels drawn.
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setSamples(0);
    setFormat(format);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(32, 32);
    // The model asks the view for the light under a point through this hook, which runs the light
    // selection pass.
    model_.lightAt = [this](int x, int y) { return PickLightAt(x, y); };
}

void C3DView::initializeGL() {
    SetUpViewerContext();
    if (contextMade) contextMade(ReadGlInfo());
}

void C3DView::resizeGL(int w, int h) {
    model_.Resize(w, h);
}

void C3DView::paintGL() {
    // A stored movie frame is drawn at the framebuffer's device-pixel size, and the model's paint
    // timing is not touched.
    if (picture_) {
        const qreal ratio = devicePixelRatioF();
        DrawPicture(*picture_, int(width() * ratio), int(height() * ratio));
        return;
    }
    const bool wait = model_.PaintShowsWaitCursor();
    if (wait) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int64_t start = ViewerClockMs();
    // Without a background callback, the paint gets a default-constructed Rgb.
    PaintViewerScene(model_.BeginPaint(background ? background() : Rgb{}));
    const int64_t end = ViewerClockMs();
    if (wait) QGuiApplication::restoreOverrideCursor();
    model_.EndPaint(start, end);
}

// Example with ratio 2 and a 400×300 widget: w=800 and h=600, and a click at (10,20) is picked at
// GL (20, 600-40=560).
uint32_t C3DView::PickAt(int x, int y) {
    if (!model_.mesh()) return 0;
    makeCurrent();
    const qreal ratio = devicePixelRatioF();
    const int w = int(width() * ratio), h = int(height() * ratio);
    // The scene is built afresh with a default background, since a selection pass reads only
    // names.
    const PaintScene scene = MakePaintScene(model_.mesh(), model_.camera(), model_.state(), Rgb{});
    const uint32_t name = PickTriangleName(scene, int(x * ratio), h - int(y * ratio), w, h);
    doneCurrent();
    return name;
}

int C3DView::PickLightAt(int x, int y) {
    // Without a context, which exists only once initializeGL has run, makeCurrent cannot work, so
    // 0 is returned.
    if (!model_.mesh() || !context()) return 0;
    makeCurrent();
    const qreal ratio = devicePixelRatioF();
    const int w = int(width() * ratio), h = int(height() * ratio);
    PaintScene scene = MakePaintScene(model_.mesh(), model_.camera(), model_.state(), Rgb{});
    // Picked whether or not lighting shows them.
    scene.markers = LightMarkers(model_.state(), model_.camera().radius());
    const int light = PickLightName(scene, int(x * ratio), h - int(y * ratio), w, h);
    doneCurrent();
    return light;
}

std::optional<RgbImage> C3DView::Capture() {
    if (!context()) return std::nullopt;
    // Converting to RGB32 makes every scan line an array of 32-bit QRgb, which the loop splits
    // into three bytes per pixel in R, G, B order.
    const QImage picture = grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    std::optional<RgbImage> image = MakeRgbImage(picture.width(), picture.height());
    if (!image || picture.isNull()) return std::nullopt;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        uint8_t* out = image->Pixel(0, y);
        for (int x = 0; x < picture.width(); ++x, out += 3)
            out[0] = uint8_t(qRed(row[x])), out[1] = uint8_t(qGreen(row[x])),
            out[2] = uint8_t(qBlue(row[x]));
    }
    return image;
}

bool C3DView::BeginOffscreen(int width, int height) {
    // An earlier framebuffer and picture are dropped first, so a second Begin replaces them.
    EndOffscreen();
    if (!context()) return false;
    makeCurrent();
    offscreen_ =
        std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::Depth);
    if (!offscreen_->isValid()) offscreen_.reset();
    doneCurrent();
    return offscreen_ != nullptr;
}

bool C3DView::RenderOffscreen(const PaintScene& scene, RgbImage& image) {
    // A size mismatch is refused so that ReadPicture never writes past the image's buffer.
    if (!offscreen_ || image.width != offscreen_->width() || image.height != offscreen_->height())
        return false;
    makeCurrent();
    const bool bound = offscreen_->bind();
    if (bound) {
        // The viewport must be set to the frame size, because the widget's viewport matches the
        // window, not the framebuffer.
        glViewport(0, 0, image.width, image.height);
        PaintViewerScene(scene);
        ReadPicture(image);
        offscreen_->release();
    }
    doneCurrent();
    // A failed bind returns false and leaves the image untouched.
    return bound;
}

void C3DView::ShowPicture(const RgbImage& image) {
    picture_ = image;
    // repaint paints at once, unlike update, so each frame is on screen before the next one is
    // rendered.
    repaint();
}

void C3DView::EndOffscreen() {
    // The picture is cleared even when no framebuffer exists, so the view goes back to the live
    // scene.
    picture_.reset();
    if (!offscreen_) return;
    // The framebuffer's GL objects belong to this context, so it is made current before they are
    // deleted.
    makeCurrent();
    offscreen_.reset();
    doneCurrent();
}

void C3DView::Pick(int x, int y) {
    if (!model_.CanPick()) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const uint32_t name = PickAt(x, y);
    QGuiApplication::restoreOverrideCursor();
    // ApplyPick gets 0 when no triangle lies under the point.
    model_.ApplyPick(name);
}

void C3DView::mousePressEvent(QMouseEvent* e) {
    if (const auto b = ButtonOf(e))
        model_.ButtonDown(*b, int(e->position().x()), int(e->position().y()));
}

void C3DView::mouseReleaseEvent(QMouseEvent* e) {
    if (const auto b = ButtonOf(e))
        model_.ButtonUp(*b, int(e->position().x()), int(e->position().y()));
}

void C3DView::mouseMoveEvent(QMouseEvent* e) {
    model_.MouseMove(int(e->position().x()), int(e->position().y()));
}

void C3DView::mouseDoubleClickEvent(QMouseEvent* e) {
    const int x = int(e->position().x()), y = int(e->position().y());
    if (e->button() == Qt::RightButton) {
        model_.RightDoubleClick(x, y);
    } else if (e->button() == Qt::LeftButton) {
        // LightAt reaches PickLightAt through the lightAt hook. A hit with no editLight callback
        // does nothing: there is no pick either.
        if (const int light = model_.LightAt(x, y)) {
            if (editLight) editLight(light);
        } else {
            Pick(x, y);
        }
    }
}

void C3DView::wheelEvent(QWheelEvent* e) {
    constexpr int kNotch = 120;
    e->accept();
    // angleDelta is in eighths of a degree, 120 to a notch. Deltas of 60 then 90 give 150: one
    // notch, with 30 kept. With -150, division truncates toward zero, giving -1 notch and -30
    // kept. Deltas smaller than a notch call Wheel(0).
    wheelAngle_ += e->angleDelta().y();
    const int notches = wheelAngle_ / kNotch;
    wheelAngle_ -= notches * kNotch;
    model_.Wheel(notches);
}

void C3DView::focusInEvent(QFocusEvent* e) {
    QOpenGLWidget::focusInEvent(e);
    model_.SetActive(true);
}

void C3DView::focusOutEvent(QFocusEvent* e) {
    QOpenGLWidget::focusOutEvent(e);
    // An open menu leaves the keyboard with the view as far as the spin is concerned.
    if (e->reason() != Qt::PopupFocusReason) model_.SetActive(false);
}

}  // namespace sulcan
