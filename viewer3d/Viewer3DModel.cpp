/*
 * Drives the 3D viewer from outside its window. The model owns the shown mesh in slot_, the
 * persistent ViewerState and the live Camera. SetMesh stores the old mesh's settings and marks a
 * restore as pending. The first BeginPaint or state query then loads the stored settings into the
 * state and camera. Each paint's scene comes from the mesh, camera and state, plus highlight boxes
 * at the document's cursor. EndPaint retunes the repaint timer, whose ticks drive the spin. Mouse
 * input steps through a press/release state machine, and drags move either the selected light or
 * the camera.
 */
#include "viewer3d/Viewer3DModel.h"

#include <algorithm>
#include <cmath>

#include "mesh/mesh_files.h"
#include "mesh/surface_formats.h"
#include "platform/text.h"
#include "viewer3d/picking.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

PaintScene MakePaintScene(const SurfaceMesh* mesh, const Camera& camera, const ViewerState& state,
                          Rgb background) {
    PaintScene scene;
    // Converts 0..255 channels to 0..1 floats: 255 gives 1.0 and 128 about 0.502.
    scene.background = {background.r / 255.0f, background.g / 255.0f, background.b / 255.0f};
    scene.mesh = mesh;
    // Without a mesh the scene carries only the background and a null mesh.
    if (!mesh) return scene;
    scene.projection = camera.Projection();
    scene.model = camera.model();
    scene.centre = camera.centre();
    scene.lighting = state.useLighting != 0;
    if (scene.lighting) scene.lights = MakeLightSetup(state, camera.radius());
    // Light markers need both lighting and showLights; the lights themselves need only lighting.
    if (scene.lighting && state.showLights) scene.markers = LightMarkers(state, camera.radius());
    scene.smooth = state.smoothShading != 0;
    scene.points = state.pointsOnly != 0;
    return scene;
}

Viewer3DModel::Viewer3DModel(ViewerEnvironment environment) : env_(std::move(environment)) {}

// Unregisters from the document so it keeps no pointer to a destroyed model.
Viewer3DModel::~Viewer3DModel() { ObserveDocument(nullptr); }

void Viewer3DModel::ObserveDocument(CSulcanDoc* doc) {
    // Observing the same document again does nothing, so it is never registered twice; the old one
    // is dropped first.
    if (doc == observed_) return;
    if (observed_) observed_->RemoveObserver(this);
    observed_ = doc;
    if (observed_) observed_->AddObserver(this);
}

void Viewer3DModel::OnDocumentChanged(int changeCode) {
    if (changeCode == kChangeCursor) CursorChanged();
}

void Viewer3DModel::AttachWindow(ViewerWindow* window) {
    window_ = window;
    // The projection is set only with a mesh, because SetUpProjection reads slot_.mesh.
    if (window_ && slot_.mesh) SetUpProjection();
}

void Viewer3DModel::Resize(int width, int height) {
    camera_.SetClientSize(width, height);
}

void Viewer3DModel::SetUpProjection() {
    // Requires slot_.mesh. Without a window, the client size stays as the last Resize set it.
    camera_.SetMeshBounds(slot_.mesh->bounds);
    if (window_) {
        const Size client = window_->ClientSize();
        camera_.SetClientSize(client.width, client.height);
    }
}

void Viewer3DModel::Invalidate() {
    if (window_) window_->Invalidate();
}

void Viewer3DModel::SetMesh(std::unique_ptr<SurfaceMesh> mesh, RestoreMode mode) {
    if (slot_.mesh) {
        // The old mesh's settings are stored before it goes, while RefreshCameraFields can still
        // read the camera fields.
        StoreSettings();
        slot_.mesh.reset();
    }
    // A null mesh only redraws the background; restorePending_ is left as it was.
    if (!mesh) {
        Invalidate();
        return;
    }
    slot_.mesh = std::move(mesh);
    slot_.buildMillimetres = true;
    SetUpProjection();
    Invalidate();
    // The restore waits for the first paint or state query, so it runs in the mode given here.
    restorePending_ = true;
    restoreMode_ = mode;
}

void Viewer3DModel::Restore() {
    RestoreViewerSettings(state_, *env_.profile, restoreMode_);
    // Without a mesh the stored mesh file name is zeroed.
    if (!slot_.mesh) state_.meshFile.fill(0);
    restorePending_ = false;
    ApplyStateToCamera(state_, camera_);
    if (window_) window_->StateRestored();
}

void Viewer3DModel::RefreshCameraFields() {
    // Before the first paint the camera has not taken the stored values yet.
    if (restorePending_) Restore();
    // The placement is taken even without a mesh; the camera fields are not, and they keep their
    // restored values.
    if (window_) state_.placement = window_->Placement();
    if (!slot_.mesh) return;
    const Angles r = camera_.GetRotation();
    // Comma operators: the three assignments run in order.
    state_.rotation[0] = r.x, state_.rotation[1] = r.y, state_.rotation[2] = r.z;
    state_.pan[0] = camera_.GetPanX(), state_.pan[1] = camera_.GetPanY();
    state_.zoom = camera_.GetZoom();
}

ViewerState Viewer3DModel::CurrentState() {
    RefreshCameraFields();
    return state_;
}

void Viewer3DModel::StoreSettings() {
    RefreshCameraFields();
    state_.reserved = 0;
    StoreViewerSettings(state_, *env_.profile);
}

void Viewer3DModel::Close() {
    if (slot_.mesh) {
        StoreSettings();
        slot_.mesh.reset();
    }
    window_ = nullptr;
}

// ---------------------------------------------------------------- painting

PaintScene Viewer3DModel::BeginPaint(Rgb background) {
    if (restorePending_) Restore();
    PaintScene scene = MakePaintScene(slot_.mesh.get(), camera_, state_, background);
    // The document accessor may be empty or may return null; both count as no document.
    CSulcanDoc* doc = env_.document ? env_.document() : nullptr;
    // Highlights need a mesh, a document, one of the two flags and a cursor that GetCursor
    // reports.
    if (slot_.mesh && doc && (state_.showCurrentPoint || state_.showCurrentSlice)) {
        HighlightRequest h;
        if (doc->GetCursor(h.x, h.y, h.z, h.orientation)) {
            h.point = state_.showCurrentPoint != 0;
            h.slice = state_.showCurrentSlice != 0;
            const float* size = doc->settings().voxelSize();
            h.voxelSize = {size[0], size[1], size[2]};
            h.bounds = slot_.mesh->bounds;
            scene.highlights = HighlightBoxes(h);
        }
    }
    return scene;
}

PaintScene Viewer3DModel::SceneAt(Rgb background, int width, int height) {
    PaintScene scene = BeginPaint(background);
    if (!slot_.mesh) return scene;
    // A copy, so the window's camera keeps its own client size; only the projection changes, and
    // the model and centre stay the window's.
    Camera sized = camera_;
    sized.SetClientSize(width, height);
    scene.projection = sized.Projection();
    return scene;
}

void Viewer3DModel::EndPaint(int64_t startMs, int64_t endMs) {
    lastPaintEnd_ = endMs;
    // The interval comes from the paint's duration. The timer and timerInterval_ change only when
    // RestartRepaintTimer agrees and a window exists.
    const int next = RepaintInterval(endMs - startMs);
    if (window_ && RestartRepaintTimer(timerInterval_, next)) {
        window_->StartRepaintTimer(next);
        timerInterval_ = next;
    }
}

void Viewer3DModel::OnTimerTick(int64_t nowMs) {
    // Spin needs a window, focus, a mesh, spin switched on and a positive rate; `!(spinRpm > 0)`
    // also rejects NaN.
    if (!window_ || !active_ || !slot_.mesh || !state_.spinActive || !(state_.spinRpm > 0)) return;
    // The angle grows with the time since the last paint ended, not since the last tick.
    camera_.Spin(SpinAngle(nowMs - lastPaintEnd_, state_.spinRpm), state_.spinAxis);
    Invalidate();
}

// ---------------------------------------------------------------- mouse and focus

int Viewer3DModel::LightAt(int x, int y) {
    // Reset on every call, so a miss deselects the light.
    selectedLight_ = 0;
    if (state_.showLights && lightAt) {
        const int light = lightAt(x, y);
        // An answer outside 1..kLights counts as no light.
        if (light >= 1 && light <= ViewerState::kLights) selectedLight_ = light;
    }
    return selectedLight_;
}

void Viewer3DModel::ButtonDown(ViewerButton button, int x, int y) {
    // A light is picked only on the first button of a gesture, so a second button keeps the
    // dragged light.
    if (mouseState_ == kMouseNone) LightAt(x, y);
    const MouseTransition t = MousePress(mouseState_, button);
    // A press that leaves the state unchanged is ignored: no new anchor and no capture.
    if (t.state == mouseState_) return;
    mouseState_ = t.state;
    lastX_ = x, lastY_ = y;
    if (t.capture && window_) window_->CaptureMouse();
}

void Viewer3DModel::ButtonUp(ViewerButton button, int, int) {
    const MouseTransition t = MouseRelease(mouseState_, button);
    mouseState_ = t.state;
    if (t.clearLight) selectedLight_ = 0;
    if (t.release && window_) window_->ReleaseMouse();
}

void Viewer3DModel::MouseMove(int x, int y) {
    if (mouseState_ == kMouseNone) return;
    const int dx = x - lastX_, dy = y - lastY_;
    // Without a window the client area counts as 1 x 1.
    const Size client = window_ ? window_->ClientSize() : Size{1, 1};
    if (selectedLight_) {
        DragLight(state_, selectedLight_, mouseState_, dx, dy, client, camera_);
    } else {
        // The drag is a fraction of the client size, so 50 px on a 500 px width gives 0.1; max
        // avoids a division by zero.
        const float fx = float(dx) / float(std::max(1, client.width));
        const float fy = float(dy) / float(std::max(1, client.height));
        switch (mouseState_) {
            case kMouseLeft:
                camera_.RotateDrag(fx, fy);
                break;
            case kMouseRight:
                camera_.ZoomTurnDrag(fx, fy);
                break;
            default:
                camera_.PanDrag(fx, fy);
                break;
        }
    }
    lastX_ = x, lastY_ = y;
    Invalidate();
}

void Viewer3DModel::Wheel(int notches) {
    if (notches == 0) return;
    // Each notch multiplies by 1.25: two notches give ×1.5625, and -1 gives ×0.8.
    camera_.SetZoom(camera_.GetZoom() * std::pow(kWheelZoomStep, float(notches)));
    Invalidate();
}

void Viewer3DModel::RightDoubleClick(int x, int y) {
    if (LightAt(x, y)) {
        // selectedLight_ is 1-based, while lightOn is indexed from 0.
        state_.lightOn[selectedLight_ - 1] = 0;
    } else {
        camera_.SetZoom(1);
        camera_.SetPan(0, 0);
        camera_.SetRotation(0, 0, 0);
        state_.spinActive = 0;
    }
    Invalidate();
}

bool Viewer3DModel::CanPick() const {
    return slot_.mesh && env_.document && env_.document();
}

bool Viewer3DModel::ApplyPick(uint32_t name) {
    CSulcanDoc* doc = env_.document ? env_.document() : nullptr;
    if (!doc || !slot_.mesh) return false;
    // The name gives a triangle, and its centroid gives a voxel; if either fails, the cursor
    // stays.
    const auto triangle = TriangleOfName(*slot_.mesh, name);
    if (!triangle) return false;
    const auto voxel =
        CentroidVoxel(*slot_.mesh, *triangle, doc->settings().voxelSize(), doc->dims());
    if (!voxel) return false;
    doc->GoToPoint((*voxel)[0], (*voxel)[1], (*voxel)[2]);
    return true;
}

void Viewer3DModel::SetActive(bool active) {
    active_ = active;
    if (active) return;
    // The mouse is released only when a drag was in progress.
    if (mouseState_ != kMouseNone && window_) window_->ReleaseMouse();
    mouseState_ = kMouseNone;
    selectedLight_ = 0;
}

// ---------------------------------------------------------------- commands

CommandState Viewer3DModel::State(int id) const {
    const bool mesh = slot_.mesh != nullptr;
    const bool doc = env_.document && env_.document();
    const bool lighting = state_.useLighting != 0;
    const int32_t* on = state_.lightOn;
    // anyOn and anyOff look only at the first kLights entries.
    const bool anyOn = std::any_of(on, on + ViewerState::kLights, [](int32_t v) { return v; });
    const bool anyOff = std::any_of(on, on + ViewerState::kLights, [](int32_t v) { return !v; });
    switch (id) {
        case kCmdSaveMesh:
        case kCmdSaveTiff:
        case kCmdOrientationSpin:
            return {mesh, false};
        case kCmdMakeMovie:
            return {window_ && mesh, false};
        case kCmdEnableLighting:
            return {true, lighting};
        case kCmdAddLight:
            // Add light needs lighting and a light that is off, and Delete all lights needs one
            // that is on; unlisted ids get {true, false}.
            return {lighting && anyOff, false};
        case kCmdDeleteAllLights:
            return {lighting && anyOn, false};
        case kCmdShowLights:
            return {lighting, state_.showLights != 0};
        case kCmdGlossAmbient:
            return {lighting, false};
        case kCmdCurrentSlice:
            return {doc, state_.showCurrentSlice != 0};
        case kCmdCurrentPoint:
            return {doc, state_.showCurrentPoint != 0};
        case kCmdPointsOnly:
            return {true, state_.pointsOnly != 0};
        case kCmdSmoothShaded:
            return {true, state_.smoothShading != 0};
        default:
            return {true, false};
    }
}

void Viewer3DModel::Toggle(int id) {
    int32_t* flag = nullptr;
    switch (id) {
        case kCmdEnableLighting:
            flag = &state_.useLighting;
            break;
        case kCmdShowLights:
            flag = &state_.showLights;
            break;
        case kCmdCurrentSlice:
            flag = &state_.showCurrentSlice;
            break;
        case kCmdCurrentPoint:
            flag = &state_.showCurrentPoint;
            break;
        case kCmdPointsOnly:
            flag = &state_.pointsOnly;
            break;
        case kCmdSmoothShaded:
            flag = &state_.smoothShading;
            break;
        default:
            return;
    }
    *flag = *flag ? 0 : 1;
    Invalidate();
}

void Viewer3DModel::AddLight() {
    sulcan::AddLight(state_);
    Invalidate();
}

void Viewer3DModel::DeleteAllLights() {
    sulcan::DeleteAllLights(state_);
    Invalidate();
}

void Viewer3DModel::CursorChanged() {
    // The cursor matters only when it is highlighted.
    if (state_.showCurrentPoint || state_.showCurrentSlice) Invalidate();
}

void ApplyStateToCamera(const ViewerState& state, Camera& camera) {
    // Zoom first, then pan, then rotation.
    camera.SetZoom(state.zoom);
    camera.SetPan(state.pan[0], state.pan[1]);
    camera.SetRotation(state.rotation[0], state.rotation[1], state.rotation[2]);
}

std::unique_ptr<SurfaceMesh> ReadProjectMesh(
    const std::string& path,
    const std::function<std::unique_ptr<SurfaceMesh>(const std::string&)>& readVrml,
    std::string* error) {
    // The format follows the name: VRML goes through the callback and QxM through ReadQxmFile, and
    // neither touches `error`.
    const SurfaceFormat format = SurfaceFormatOfName(path);
    if (format == SurfaceFormat::Vrml) return readVrml(path);
    if (format == SurfaceFormat::Qxm) return ReadQxmFile(path);
    std::string why;
    std::unique_ptr<SurfaceMesh> mesh = ReadSurfaceFile(path, format, why);
    // For the other formats `error` is written even when the read succeeds.
    if (error) *error = why;
    return mesh;
}

}  // namespace sulcan
