#pragma once
// The lighting the paint sets up in eye coordinates: the state's eight lights with their
// positions in units of the mesh radius, the global ambient light and the material's gloss.
#include <array>

#include "project/ViewerState.h"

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

}  // namespace sulcan
