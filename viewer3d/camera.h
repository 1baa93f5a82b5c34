#pragma once
// The 3D viewer's camera: the mesh's rotation M (4 x 4, OpenGL column order) and the
// orthographic view window that gives zoom and pan, with the summary values the dialog, the
// registry and the project keep. Plain maths: only the drawing needs OpenGL.
#include <array>

namespace sulcan {

// Column order as OpenGL takes it: m[column * 4 + row].
using Matrix4 = std::array<float, 16>;

Matrix4 IdentityMatrix();
// a · b
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
// A rotation by `degrees` about the axis (x, y, z), counter-clockwise when looking down the
// axis toward the origin, as glRotatef builds it; a zero axis gives the identity.
Matrix4 Rotation(float degrees, float x, float y, float z);

struct Angles {
    float x = 0, y = 0, z = 0;
};

// The view window in mesh units, before the aspect factors.
struct ViewWindow {
    float left = -1, right = 1, bottom = -1, top = 1, nearZ = -10, farZ = 10;
};

inline constexpr float kViewerMinZoom = 0.01f, kViewerMaxZoom = 100;
inline constexpr float kViewerMaxPan = 50;

class Camera {
  public:
    // The mesh's bounds (xmin, xmax, ymin, ymax, zmin, zmax): centre, radius and the view
    // window of the whole mesh.
    void SetMeshBounds(const std::array<float, 6>& bounds);
    // Aspect factors of a client area (0 is taken as 1): the larger side over the smaller for
    // that axis, 1 for the other. The view window keeps its zoom and pan.
    void SetClientSize(int width, int height);

    // M := Rz(z) · Ry(y) · Rx(x).
    void SetRotation(float x, float y, float z);
    // Clamped to 0.01..100; the window is scaled about the view's origin.
    void SetZoom(float zoom);
    // Clamped to -50..50: the window's midpoints become px R / 2 and py R / 2.
    void SetPan(float px, float py);
    // Euler angles with M = Rz(z) · Ry(y) · Rx(x), each in 0..360.
    Angles GetRotation() const;
    float GetPanX() const;
    float GetPanY() const;
    float GetZoom() const;

    // Mouse drags, with fx, fy the movement over the client width and height.
    void RotateDrag(float fx, float fy);    // left button
    void ZoomTurnDrag(float fx, float fy);  // right button
    void PanDrag(float fx, float fy);       // both buttons
    // M := M · R(degrees, axis): a turn about an axis of the mesh.
    void Spin(float degrees, const float axis[3]);

    const Matrix4& model() const { return m_; }
    void SetModel(const Matrix4& m) { m_ = m; }
    const ViewWindow& window() const { return window_; }
    void SetWindow(const ViewWindow& w) { window_ = w; }
    float radius() const { return radius_; }
    const std::array<float, 3>& centre() const { return centre_; }
    float aspectX() const { return ax_; }
    float aspectY() const { return ay_; }
    // The orthographic projection: the window times the aspect factors, then near and far.
    std::array<float, 6> Projection() const;

  private:
    Matrix4 m_ = IdentityMatrix();
    ViewWindow window_;
    float radius_ = 1;
    std::array<float, 3> centre_{};
    float ax_ = 1, ay_ = 1;
};

}  // namespace sulcan
