/*
 * Holds the ten text fields of the 3D Projection dialog. The constructor fills them from the
 * viewer's camera and spin state, and Type edits them. Apply reads each field against its range in
 * kFields before anything is written to the camera or the ViewerState. Defaults only rewrites the
 * texts. kFields is indexed by the Field enum, so its rows must stay in that order.
 */
#include "viewer3d/projection_dialog.h"

#include <cmath>
#include <optional>

#include "platform/ranged_field.h"
#include "viewer3d/Viewer3DModel.h"

namespace sulcan {

namespace {

// Info and Apply index these rows by field number. Each row gives the caption, the control's
// number, then the lowest and highest accepted value.
constexpr ProjectionDialogModel::FieldInfo kFields[] = {
    {"X Rotate", 1192, -360, 360},
    {"Y Rotate", 1193, -360, 360},
    {"Z Rotate", 1195, -360, 360},
    {"Zoom", 1194, 0.01f, 100},
    {"Pan X", 1005, -50, 50},
    {"Pan Y", 1006, -50, 50},
    {"Revs per minute", 1011, 0, 240},
    {"X", 1008, -99, 99},
    {"Y", 1009, -99, 99},
    {"Z", 1010, -99, 99},
};

// Truncated to 1 / scale, after the float noise of the camera maths is rounded away (a turn
// of 30 degrees read back as 29.99998 shows as 30, not 29.9).
double Truncated(double v, double scale) {
    // For example, 29.99998 at scale 10 gives 299999.8, which rounds to 300000, is divided back to
    // 300 and ends as 30. And 12.37 gives 123.7, which is truncated to 123 and ends as 12.3.
    return std::trunc(std::round(v * scale * 1000) / 1000) / scale;
}

}  // namespace

const ProjectionDialogModel::FieldInfo& ProjectionDialogModel::Info(int field) {
    return kFields[field];
}

ProjectionDialogModel::ProjectionDialogModel(Viewer3DModel& viewer, Ui& ui)
    : viewer_(viewer), ui_(ui) {
    const Camera& c = viewer.camera();
    const Angles r = c.GetRotation();
    // Rotations and the spin values show tenths, while zoom and pan show hundredths.
    Show(kXRotate, Truncated(r.x, 10));
    Show(kYRotate, Truncated(r.y, 10));
    Show(kZRotate, Truncated(r.z, 10));
    Show(kZoom, Truncated(c.GetZoom(), 100));
    Show(kPanX, Truncated(c.GetPanX(), 100));
    Show(kPanY, Truncated(c.GetPanY(), 100));
    const ViewerState& s = viewer.state();
    Show(kSpeed, Truncated(s.spinRpm, 10));
    for (int a = 0; a < 3; ++a) Show(kAxisX + a, Truncated(s.spinAxis[a], 10));
    // spinActive is an integer; any non-zero value counts as enabled.
    enable_ = s.spinActive != 0;
}

void ProjectionDialogModel::Show(int field, double value) {
    texts_[size_t(field)] = RealText(value);
}

int ProjectionDialogModel::Apply() {
    // Every value is read before any is used, so a refused later field leaves the camera and the
    // state untouched.
    float v[kFieldCount];
    for (int f = 0; f < kFieldCount; ++f) {
        const std::optional<double> n =
            RangedField::Real(kFields[f].lo, kFields[f].hi).Read(texts_[size_t(f)], ui_);
        // RangedField has already shown its prompt; the index tells the caller which field was
        // refused.
        if (!n) return f;
        v[f] = float(*n);
    }
    float axis[3] = {v[kAxisX], v[kAxisY], v[kAxisZ]};
    FixSpinAxis(axis);
    // The axis after FixSpinAxis is written back, so the fields show what was applied.
    for (int a = 0; a < 3; ++a) Show(kAxisX + a, axis[a]);

    Camera& c = viewer_.camera();
    c.SetRotation(v[kXRotate], v[kYRotate], v[kZRotate]);
    c.SetZoom(v[kZoom]);
    c.SetPan(v[kPanX], v[kPanY]);
    ViewerState& s = viewer_.state();
    s.spinActive = enable_ ? 1 : 0;
    for (int a = 0; a < 3; ++a) s.spinAxis[a] = axis[a];
    s.spinRpm = v[kSpeed];
    viewer_.SetActive(true);
    viewer_.Invalidate();
    return -1;
}

void ProjectionDialogModel::Defaults() {
    // In field order: X Rotate 180, Y and Z 0, zoom 1, both pans 0, speed 0, and the axis (0, 0,
    // 1).
    const double values[kFieldCount] = {180, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    for (int f = 0; f < kFieldCount; ++f) Show(f, values[f]);
    enable_ = false;
}

}  // namespace sulcan
