#pragma once
// "3D Projection" (command "&Orientation and spin"): the camera and the spin by number. The
// fields start from the live camera; nothing reaches the viewer before "Apply".
#include <array>
#include <string>

#include "platform/Ui.h"

namespace sulcan {

class Viewer3DModel;

namespace msg::projection {
inline constexpr const char* kTitle = "3D Projection";
inline constexpr const char* kOrientationGroup = "Orientation (degrees)";
inline constexpr const char* kZoomPanGroup = "Zoom and Pan";
inline constexpr const char* kSpinGroup = "Spin";
inline constexpr const char* kEnable = "Enable";
inline constexpr const char* kAxisVector = "Axis vector";
inline constexpr const char* kApply = "Apply";
inline constexpr const char* kApplyAndClose = "Apply and close";
inline constexpr const char* kDefaults = "Defaults";
inline constexpr const char* kClose = "Close (no apply)";
}  // namespace msg::projection

class ProjectionDialogModel {
  public:
    enum Field {
        kXRotate,
        kYRotate,
        kZRotate,
        kZoom,
        kPanX,
        kPanY,
        kSpeed,
        kAxisX,
        kAxisY,
        kAxisZ
    };
    static constexpr int kFieldCount = 10;
    struct FieldInfo {
        const char* caption;
        int id;  // the control's number
        float lo, hi;
    };
    static const FieldInfo& Info(int field);

    ProjectionDialogModel(Viewer3DModel& viewer, Ui& ui);

    const std::string& text(int field) const { return texts_[size_t(field)]; }
    void Type(int field, std::string text) { texts_[size_t(field)] = std::move(text); }
    bool enable() const { return enable_; }
    void SetEnable(bool on) { enable_ = on; }

    // Checks every field in order; the first one refused shows its prompt and is returned, and
    // nothing is applied. Otherwise -1: an axis of (0, 0, 0) becomes (1, 0, 0) and is shown
    // so, the camera takes rotation, zoom and pan, the spin its switch, axis and speed, and
    // the viewer counts as active so that it spins while the dialog stays open.
    int Apply();
    // The fields of a fresh view turned over about x (X Rotate 180); nothing is applied.
    void Defaults();

  private:
    void Show(int field, double value);

    Viewer3DModel& viewer_;
    Ui& ui_;
    std::array<std::string, kFieldCount> texts_;
    bool enable_ = false;
};

}  // namespace sulcan
