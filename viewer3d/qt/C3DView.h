#pragma once
// The drawing surface of the 3D viewer: a QOpenGLWidget with a compatibility-profile context
// that paints the model's scene and forwards the mouse, the focus and double-clicks to it.
#include <QOpenGLWidget>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Ui.h"
#include "slices/tiff_writer.h"
#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/qt/gl_painter.h"

class QOpenGLFramebufferObject;

namespace sulcan {

class C3DView : public QOpenGLWidget {
  public:
    C3DView(Viewer3DModel& model, QWidget* parent = nullptr);

    // The background of every paint (the preferences' 3D background colour).
    std::function<Rgb()> background;
    // Called once the context exists, with the driver's identification strings.
    std::function<void(const GlInfo&)> contextMade;
    // A left double-click on a light's marker.
    std::function<void(int light)> editLight;

    // The selection pass at a client position: the nearest triangle's name, 0 for none.
    uint32_t PickAt(int x, int y);
    // The selection pass of the light markers at a client position (drawn or not): the light's
    // number 1..8, 0 for none.
    int PickLightAt(int x, int y);
    // The picture as the window shows it, painted afresh and read from the widget's
    // framebuffer, rows from the top; none without a context or memory.
    std::optional<RgbImage> Capture();

    // Movie frames: a framebuffer of width × height on the view's own context, scenes painted
    // into it and read back, and the picture of the last frame shown in the view meanwhile.
    bool BeginOffscreen(int width, int height);
    bool RenderOffscreen(const PaintScene& scene, RgbImage& image);
    void ShowPicture(const RgbImage& image);
    void EndOffscreen();
    // A left double-click away from the lights: the pick, the cursor and every slice view.
    void Pick(int x, int y);

  protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

  private:
    Viewer3DModel& model_;
    std::unique_ptr<QOpenGLFramebufferObject> offscreen_;
    std::optional<RgbImage> picture_;  // shown instead of the scene while a movie runs
    int wheelAngle_ = 0;  // eighths of a degree short of a whole notch
};

// Milliseconds of a steady clock, for paint times and the spin.
int64_t ViewerClockMs();

}  // namespace sulcan
