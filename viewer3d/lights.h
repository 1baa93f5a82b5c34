#pragma once
// The viewer's lights: the lighting the paint sets up in eye coordinates (the state's eight
// lights with their positions in units of the mesh radius, the global ambient light and the
// material's gloss), the markers that show and pick them, the mouse drags that move them, and
// the commands that add and remove them.
#include <array>
#include <vector>

#include "platform/rect.h"
#include "project/ViewerState.h"
#include "viewer3d/camera.h"

namespace sulcan {

struct LightParameters {
    bool on = false;
    std::array<float, 4> ambient{}, diffuse{}, specular{};
    std::array<float, 4> position{};  // x R, y R, z R, w
    float cutoff = 180, exponent = 0;
    std::array<float, 3> direction{};
};

struct LightSetup {
    std::array<LightParameters, ViewerState::kLights> lights{};
    std::array<float, 4> globalAmbient{};
    int shininess = 0;  // trunc(gloss × 128.01)
};

LightSetup MakeLightSetup(const ViewerState& state, float radius);

// How a light shows to the user: w = 0 is a wall of light (directional), otherwise a cut-off
// of 180 is a point source and any other a spotlight.
enum class LightType { Spotlight, PointSource, WallOfLight };
LightType LightTypeOf(const float position[6]);

// The marker of a light that is on, in eye coordinates: a sphere in the light's diffuse colour
// and, for spotlights and walls of light, a grey cone whose axis points along the light's
// direction. Markers nearer the viewer are larger.
struct LightMarker {
    int name = 0;                     // selection name: the light's number, 1..8
    std::array<float, 3> position{};  // x R, y R, z R
    float azimuth = 0;                // degrees about z
    float tilt = 0;                   // then degrees about y: polar angle − 180
    bool cone = false;
    float coneRadius = 0, coneHeight = 0, sphereRadius = 0;
    std::array<float, 4> colour{};  // diffuse
};
inline constexpr int kMarkerConeSlices = 15, kMarkerConeStacks = 10;
inline constexpr int kMarkerSphereSlices = 16, kMarkerSphereStacks = 16;
inline constexpr unsigned char kMarkerConeGrey = 192;

std::vector<LightMarker> LightMarkers(const ViewerState& state, float radius);

// Moves light `light` (1..8) by a mouse movement of (dx, dy) pixels with the buttons of
// `mouseState` held: left turns its direction about x and y, right about z and moves it in
// depth, both move it in the picture plane with the mouse. Positions stay within −9..9.
void DragLight(ViewerState& state, int light, int mouseState, int dx, int dy, Size client,
               const Camera& camera);

// "&Add light": the lowest light that is off, switched on as a white spotlight above, right
// of and in front of the mesh, pointing back at it; its number 1..8, or 0 when all are on.
int AddLight(ViewerState& state);
// "&Delete all lights".
void DeleteAllLights(ViewerState& state);

}  // namespace sulcan
