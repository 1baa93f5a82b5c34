#pragma once
// Everything one paint of the 3D view draws, decided before any OpenGL call: the painter of the
// window and the off-screen renderer draw the same scene the same way.
#include <array>
#include <vector>

#include "mesh/SurfaceMesh.h"
#include "platform/Ui.h"
#include "project/ViewerState.h"
#include "viewer3d/camera.h"
#include "viewer3d/highlights.h"
#include "viewer3d/lights.h"

namespace sulcan {

struct PaintScene {
    std::array<float, 3> background{};  // 0..1
    const SurfaceMesh* mesh = nullptr;  // none: the background only
    std::array<float, 6> projection{};  // left, right, bottom, top, near, far
    Matrix4 model = IdentityMatrix();
    std::array<float, 3> centre{};
    bool lighting = false;
    LightSetup lights;
    // Drawn when the lights are shown (lighting on too).
    std::vector<LightMarker> markers;
    bool smooth = true;
    bool points = false;
    std::vector<HighlightBox> highlights;
};

// The scene of a mesh seen through `camera` with the display flags and lights of `state`.
PaintScene MakePaintScene(const SurfaceMesh* mesh, const Camera& camera, const ViewerState& state,
                          Rgb background);

}  // namespace sulcan
