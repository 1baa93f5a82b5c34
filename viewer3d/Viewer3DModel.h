#pragma once
// The 3D viewer without its window: the mesh it owns, the persistent state and the live camera,
// the restore at the first paint after a mesh is set, the repaint timer, the mouse gestures,
// the spin, picking and the enabling of its commands. The window (viewer3d/qt) draws the scene
// it gives and forwards input to it.
#include <cstdint>
#include <functional>
#include <memory>

#include "mesh/SurfaceMesh.h"
#include "mesh/mesh_commands.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "platform/rect.h"
#include "project/ViewerState.h"
#include "viewer3d/camera.h"
#include "viewer3d/paint_scene.h"
#include "viewer3d/viewer_commands.h"
#include "viewer3d/viewer_rules.h"
#include "viewer3d/viewer_settings.h"
#include "volume/DocumentObserver.h"

namespace sulcan {

class CSulcanDoc;

// What the viewer needs of its window.
class ViewerWindow {
  public:
    virtual ~ViewerWindow() = default;
    virtual Size ClientSize() const = 0;
    virtual void Invalidate() = 0;
    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouse() = 0;
    // Replaces the running repaint timer by one of this interval.
    virtual void StartRepaintTimer(int intervalMs) = 0;
    virtual WindowPlacement Placement() const = 0;
    // The stored settings were taken over (at the first paint after a mesh arrived): what
    // shows the state, such as check marks, is out of date.
    virtual void StateRestored() {}
};

struct ViewerEnvironment {
    Profile* profile = nullptr;
    // The open segmentation document, or null.
    std::function<CSulcanDoc*()> document;
};

inline constexpr float kWheelZoomStep = 1.25f;

// A view of the document: its cursor moves redraw the highlights.
class Viewer3DModel : public DocumentObserver {
  public:
    explicit Viewer3DModel(ViewerEnvironment environment);
    ~Viewer3DModel() override;
    Viewer3DModel(const Viewer3DModel&) = delete;
    Viewer3DModel& operator=(const Viewer3DModel&) = delete;

    // The window exists from here on (null: it is gone).
    void AttachWindow(ViewerWindow* window);
    bool hasWindow() const { return window_ != nullptr; }
    // The client area changed: the aspect factors follow, the view window keeps zoom and pan.
    void Resize(int width, int height);

    // ---- mesh and state
    // Stores the settings and frees the mesh shown, then takes the new one (none: the window
    // shows the background only), in the build's millimetres unless the slot is told
    // otherwise; the first paint restores the settings in `mode`.
    void SetMesh(std::unique_ptr<SurfaceMesh> mesh, RestoreMode mode);
    const SurfaceMesh* mesh() const { return slot_.mesh.get(); }
    // The mesh as "Save 3&D mesh" takes it.
    ViewerMesh& meshSlot() { return slot_; }
    bool restorePending() const { return restorePending_; }
    ViewerState& state() { return state_; }
    const ViewerState& state() const { return state_; }
    Camera& camera() { return camera_; }
    const Camera& camera() const { return camera_; }
    // The state with the placement and camera fields taken from the live window and camera.
    ViewerState CurrentState();
    // Refreshes the state and writes it to the registry.
    void StoreSettings();
    // The window goes: the settings are stored when a mesh is shown, and the mesh is freed.
    void Close();

    // ---- painting
    // Restores the settings when pending and gives the scene to draw.
    PaintScene BeginPaint(Rgb background);
    // The scene of a paint into a picture of width × height pixels (a movie frame): the
    // window's scene with the projection of that size.
    PaintScene SceneAt(Rgb background, int width, int height);
    // Records the paint's end and adapts the repaint timer to its duration.
    void EndPaint(int64_t startMs, int64_t endMs);
    int timerInterval() const { return timerInterval_; }
    bool PaintShowsWaitCursor() const { return sulcan::PaintShowsWaitCursor(timerInterval_); }
    // Spin, on every tick of the repaint timer.
    void OnTimerTick(int64_t nowMs);

    // ---- mouse and focus
    void ButtonDown(ViewerButton button, int x, int y);
    void ButtonUp(ViewerButton button, int x, int y);
    void MouseMove(int x, int y);
    // Whole notches, positive away from the user: zooms in by kWheelZoomStep each.
    void Wheel(int notches);
    // Switches a light under the mouse off, or resets zoom, pan, rotation and the spin.
    void RightDoubleClick(int x, int y);
    // A left double-click picks when a document is open and a mesh shown.
    bool CanPick() const;
    // The triangle of the nearest hit's name moves the document's cursor to the voxel under
    // its centroid and every slice view with it; false when nothing changes.
    bool ApplyPick(uint32_t name);
    int mouseState() const { return mouseState_; }
    int selectedLight() const { return selectedLight_; }
    // Gaining the keyboard focus; losing it also ends any drag.
    void SetActive(bool active);
    bool active() const { return active_; }

    // The light whose marker is under a client position, 1..8, or 0; it becomes the selected
    // light. Only while the lights are shown.
    int LightAt(int x, int y);
    // Answers LightAt through the markers' selection pass.
    std::function<int(int x, int y)> lightAt;

    // ---- commands
    CommandState State(int id) const;
    // Enable lighting, Show lights, Current slice, Current point, Points only, Smooth shaded:
    // flips the flag and redraws.
    void Toggle(int id);
    // "&Add light" and "&Delete all lights", with a redraw.
    void AddLight();
    void DeleteAllLights();
    // The document's cursor moved: a redraw when the point or slice is highlighted.
    void CursorChanged();
    // Follows this document's changes from now on (null: none); the window's owner calls it
    // when a project opens and before its document goes.
    void ObserveDocument(CSulcanDoc* doc);
    void OnDocumentChanged(int changeCode) override;
    void OnGoToPoint(int32_t, int32_t, int32_t) override { CursorChanged(); }
    void Invalidate();

  private:
    void Restore();
    // The projection for the mesh and the client area.
    void SetUpProjection();
    void RefreshCameraFields();

    ViewerEnvironment env_;
    CSulcanDoc* observed_ = nullptr;
    ViewerWindow* window_ = nullptr;
    ViewerMesh slot_;  // the mesh shown
    ViewerState state_;
    Camera camera_;
    bool restorePending_ = false;
    RestoreMode restoreMode_ = RestoreMode::Normal;
    int timerInterval_ = 0;
    int64_t lastPaintEnd_ = 0;
    bool active_ = false;
    int mouseState_ = kMouseNone;
    int lastX_ = 0, lastY_ = 0;
    int selectedLight_ = 0;
};

// Zoom, then pans, then rotations of the state applied to a camera that shows the whole mesh.
void ApplyStateToCamera(const ViewerState& state, Camera& camera);

// The mesh file a project names, in the format its name asks for (SurfaceFormatOfName): VRML
// when the name's last four characters are ".wrl" in any case, GIFTI, FreeSurfer, STL, OBJ or
// PLY by their endings, else a binary mesh file. `readVrml` runs the VRML reader (behind a
// progress dialog in the program). When a file of another tool's format cannot be read,
// `error` says why; for .QxM and VRML it stays empty (their callers say what they always said).
std::unique_ptr<SurfaceMesh> ReadProjectMesh(
    const std::string& path,
    const std::function<std::unique_ptr<SurfaceMesh>(const std::string&)>& readVrml,
    std::string* error = nullptr);

}  // namespace sulcan
