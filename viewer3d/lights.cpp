#include "viewer3d/lights.h"

#include <algorithm>

namespace sulcan {

LightSetup MakeLightSetup(const ViewerState& s, float radius) {
    LightSetup setup;
    for (int i = 0; i < ViewerState::kLights; ++i) {
        LightParameters& l = setup.lights[size_t(i)];
        l.on = s.lightOn[i] != 0;
        std::copy_n(s.lightAmbient[i], 4, l.ambient.begin());
        std::copy_n(s.lightDiffuse[i], 4, l.diffuse.begin());
        std::copy_n(s.lightSpecular[i], 4, l.specular.begin());
        const float* p = s.lightPosition[i];
        l.position = {p[0] * radius, p[1] * radius, p[2] * radius, p[3]};
        l.cutoff = p[4];
        l.exponent = p[5];
        std::copy_n(s.lightDirection[i], 3, l.direction.begin());
    }
    std::copy_n(s.globalAmbient, 4, setup.globalAmbient.begin());
    setup.shininess = int(s.gloss * 128.01f);
    return setup;
}

}  // namespace sulcan
