#pragma once
// The slice view widget: paints the view model's picture stretched by the zooms, with scroll
// bars over the zoomed picture, and forwards mouse, focus and timer events to the model.
#include <QAbstractScrollArea>
#include <QTimer>
#include <functional>

#include "slices/SliceViewModel.h"

class QPainter;

namespace sulcan {

class CSulcanView : public QAbstractScrollArea, public SliceViewHost {
  public:
    CSulcanView(CSulcanDoc& doc, Ui& ui, SliceDrawing& drawing, SliceViewPreferences& preferences,
                QWidget* parent = nullptr);

    SliceViewModel& model() { return model_; }
    const SliceViewModel& model() const { return model_; }
    // Called whenever the view's state changed (tool panel, menu check marks).
    std::function<void()> onStateChanged;
    // The size of the frame around this view that shows `client` with the scroll bars it
    // needs when the zoomed picture is `maximum`.
    QSize FrameSizeFor(Size client, Size maximum) const;
    // The frame size that shows the whole zoomed picture.
    QSize FullFrameSize() const;
    // Fitted: the picture fills the view at any scale with the voxels' aspect kept, without
    // scroll bars; the window around it is placed by its layout, never by the view.
    void SetFitted(bool fitted);
    bool fitted() const { return fitted_; }
    // Where the whole picture is drawn in the viewport (fitted or zoomed and scrolled).
    QRectF PictureRect() const;

    // SliceViewHost
    void Repaint() override;
    void RefreshToolPanel() override;
    void CaptureMouse(bool) override {}  // the implicit grab of a pressed button suffices
    bool HasFocus() const override { return hasFocus(); }
    Size ClientSize() const override;
    void FitClient(Size client, Size maximum) override;
    ScrollPosition Scroll() const override;
    void SetScroll(ScrollPosition position) override;
    void SetBlinkTimer(bool running) override;
    void ScheduleAnimation() override;

  protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    static constexpr int kLetterPixels = 14;  // height of the direction letters
    // A viewport position in the model's client pixels (the zoomed, scrolled picture's).
    QPoint ModelPoint(const QPointF& widget) const;
    QSize Decoration() const;
    void PaintDirectionLetters(QPainter& painter);
    // Viewport pixels per model client pixel, along the picture's two axes.
    QPointF ModelToWidgetScale() const;
    void UpdateScrollRanges();

    SliceDrawing& drawing_;
    SliceViewModel model_;
    QTimer blink_;
    int wheelAngle_ = 0;  // eighths of a degree short of a whole notch
    bool fitted_ = false;
};

}  // namespace sulcan
