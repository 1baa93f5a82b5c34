#include "viewer3d/camera.h"

#include <algorithm>
#include <cmath>

namespace sulcan {

namespace {

constexpr double kDegrees = 57.29578;
constexpr double kPi = 3.14159265358979323846;

float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}

}  // namespace

Matrix4 IdentityMatrix() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += double(a[k * 4 + row]) * b[col * 4 + k];
            r[col * 4 + row] = float(sum);
        }
    return r;
}

Matrix4 Rotation(float degrees, float x, float y, float z) {
    const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (length == 0) return IdentityMatrix();
    const double ux = x / length, uy = y / length, uz = z / length;
    const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
    Matrix4 m = IdentityMatrix();
    m[0] = float(ux * ux * t + c);
    m[1] = float(uy * ux * t + uz * s);
    m[2] = float(ux * uz * t - uy * s);
    m[4] = float(ux * uy * t - uz * s);
    m[5] = float(uy * uy * t + c);
    m[6] = float(uy * uz * t + ux * s);
    m[8] = float(ux * uz * t + uy * s);
    m[9] = float(uy * uz * t - ux * s);
    m[10] = float(uz * uz * t + c);
    return m;
}

void Camera::SetMeshBounds(const std::array<float, 6>& b) {
    double largest = 0;
    for (int axis = 0; axis < 3; ++axis) centre_[axis] = (b[2 * axis] + b[2 * axis + 1]) / 2;
    for (int corner = 0; corner < 8; ++corner) {
        double d = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const double v = b[2 * axis + ((corner >> axis) & 1)] - centre_[axis];
            d += v * v;
        }
        largest = std::max(largest, d);
    }
    // A mesh shrunk to one point still gets a window that OpenGL accepts.
    radius_ = largest > 0 ? float(1.01 * std::sqrt(largest)) : 1.0f;
    const float r = radius_;
    window_ = {-r, r, -r, r, -10 * r, 10 * r};
}

void Camera::SetClientSize(int width, int height) {
    const float w = float(width > 0 ? width : 1), h = float(height > 0 ? height : 1);
    if (h < w) {
        ax_ = w / h, ay_ = 1;
    } else {
        ax_ = 1, ay_ = h / w;
    }
}

void Camera::SetRotation(float x, float y, float z) {
    m_ = Multiply(Rotation(z, 0, 0, 1), Multiply(Rotation(y, 0, 1, 0), Rotation(x, 1, 0, 0)));
}

void Camera::SetZoom(float zoom) {
    zoom = Clamp(zoom, kViewerMinZoom, kViewerMaxZoom);
    float w = std::min(window_.right - window_.left, window_.top - window_.bottom);
    if (!(w > 0)) w = 1;
    const float scale = (2 * radius_ / zoom) / w;
    window_.left *= scale, window_.right *= scale, window_.top *= scale, window_.bottom *= scale;
}

void Camera::SetPan(float px, float py) {
    px = Clamp(px, -kViewerMaxPan, kViewerMaxPan), py = Clamp(py, -kViewerMaxPan, kViewerMaxPan);
    const float dx = px * radius_ / 2 - (window_.left + window_.right) / 2;
    const float dy = py * radius_ / 2 - (window_.top + window_.bottom) / 2;
    window_.left += dx, window_.right += dx, window_.top += dy, window_.bottom += dy;
}

Angles Camera::GetRotation() const {
    const double m00 = m_[0], m10 = m_[1], m11 = m_[5], m21 = m_[6], m12 = m_[9], m22 = m_[10];
    double m20 = m_[2];
    // Turns built up in floats overshoot 1 by a few units in the last place at y = +-90; only
    // a matrix that is no rotation at all reads as no turn.
    if (std::fabs(m20) > 1 + 1e-5) return {};
    m20 = std::clamp(m20, -1.0, 1.0);
    double x, z;
    const double y = std::asin(-m20);
    if (std::fabs(std::cos(y)) > 1e-6) {
        x = std::atan2(m21, m22);
        z = std::atan2(m10, m00);
    } else {
        // Gimbal lock: only x - z (y = 90) or x + z (y = -90) is known, so the whole turn goes
        // into x, with its sign from M12 (the cosine M11 alone would lose it).
        x = std::atan2(-m12, m11);
        z = 0;
    }
    const auto degrees = [](double radians) {
        double d = radians * kDegrees;
        if (d < 0) d += 360;
        return float(d);
    };
    return {degrees(x), degrees(y), degrees(z)};
}

float Camera::GetPanX() const {
    return (window_.left + window_.right) / radius_;
}

float Camera::GetPanY() const {
    return (window_.top + window_.bottom) / radius_;
}

float Camera::GetZoom() const {
    float w = std::min(window_.right - window_.left, window_.top - window_.bottom);
    if (!(w > 0)) w = 1;
    return 2 * radius_ / w;
}

void Camera::RotateDrag(float fx, float fy) {
    m_ = Multiply(Rotation(360 * fy, 1, 0, 0), Multiply(Rotation(360 * fx, 0, 1, 0), m_));
}

void Camera::ZoomTurnDrag(float fx, float fy) {
    m_ = Multiply(Rotation(360 * fx, 0, 0, 1), m_);
    const float scale = 1 + fy;
    // An upward jump of a whole window height or more in one event would turn the window
    // inside out: that is as far in as the zoom goes.
    if (!(scale > 0)) {
        SetZoom(kViewerMaxZoom);
        return;
    }
    window_.left *= scale, window_.right *= scale, window_.top *= scale, window_.bottom *= scale;
    SetZoom(GetZoom());
}

void Camera::PanDrag(float fx, float fy) {
    const float dy = (window_.top - window_.bottom) * fy;
    const float dx = (window_.left - window_.right) * fx;
    window_.top += dy, window_.bottom += dy, window_.left += dx, window_.right += dx;
    SetPan(GetPanX(), GetPanY());
}

void Camera::Spin(float degrees, const float axis[3]) {
    m_ = Multiply(m_, Rotation(degrees, axis[0], axis[1], axis[2]));
}

std::array<float, 6> Camera::Projection() const {
    return {window_.left * ax_, window_.right * ax_, window_.bottom * ay_,
            window_.top * ay_,  window_.nearZ,       window_.farZ};
}

}  // namespace sulcan
