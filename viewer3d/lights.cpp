/*
 * Turns the viewer state's per-light arrays into lighting parameters and on-screen markers, and
 * changes them through mouse drags and adding or clearing lights. Each light's position array
 * holds x, y and z as fractions of the mesh radius, then w, the cut-off and the exponent.
 * MakeLightSetup and LightMarkers scale x, y and z by the radius. DragLight edits the stored
 * fractions and direction.
 */
#include "viewer3d/lights.h"

#include <algorithm>
#include <cmath>

#include "viewer3d/viewer_rules.h"

namespace sulcan {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180 / kPi;
// Same range as the dialog's position fields.
constexpr float kPositionLimit = 9;

float KeepPosition(double v) {
    return float(std::clamp(v, double(-kPositionLimit), double(kPositionLimit)));
}

// Counter-clockwise turns of a vector about the x, y and z axes.
void TurnX(float* v, double a) {
    const double y = v[1], z = v[2], c = std::cos(a), s = std::sin(a);
    v[1] = float(y * c - z * s), v[2] = float(y * s + z * c);
}
void TurnY(float* v, double a) {
    const double x = v[0], z = v[2], c = std::cos(a), s = std::sin(a);
    v[0] = float(x * c + z * s), v[2] = float(-x * s + z * c);
}
void TurnZ(float* v, double a) {
    const double x = v[0], y = v[1], c = std::cos(a), s = std::sin(a);
    v[0] = float(x * c - y * s), v[1] = float(x * s + y * c);
}

}  // namespace

LightSetup MakeLightSetup(const ViewerState& s, float radius) {
    LightSetup setup;
    for (int i = 0; i < ViewerState::kLights; ++i) {
        LightParameters& l = setup.lights[size_t(i)];
        l.on = s.lightOn[i] != 0;
        std::copy_n(s.lightAmbient[i], 4, l.ambient.begin());
        std::copy_n(s.lightDiffuse[i], 4, l.diffuse.begin());
        std::copy_n(s.lightSpecular[i], 4, l.specular.begin());
        const float* p = s.lightPosition[i];
        // Only x, y and z are scaled; w passes through, so a wall of light keeps w = 0.
        l.position = {p[0] * radius, p[1] * radius, p[2] * radius, p[3]};
        l.cutoff = p[4];
        l.exponent = p[5];
        std::copy_n(s.lightDirection[i], 3, l.direction.begin());
    }
    std::copy_n(s.globalAmbient, 4, setup.globalAmbient.begin());
    // Gloss 0..1 maps to shininess 0..128: 0.5 gives 64, and 128.01 keeps gloss 1 from falling to
    // 127.
    setup.shininess = int(s.gloss * 128.01f);
    return setup;
}

LightType LightTypeOf(const float position[6]) {
    // w is tested first, so a wall of light ignores its cut-off; only an exact 180 means a point
    // source.
    if (position[3] == 0) return LightType::WallOfLight;
    return position[4] == 180 ? LightType::PointSource : LightType::Spotlight;
}

std::vector<LightMarker> LightMarkers(const ViewerState& s, float radius) {
    std::vector<LightMarker> markers;
    for (int i = 0; i < ViewerState::kLights; ++i) {
        if (!s.lightOn[i]) continue;
        const float* p = s.lightPosition[i];
        const float* d = s.lightDirection[i];
        LightMarker m;
        m.name = i + 1;
        m.position = {p[0] * radius, p[1] * radius, p[2] * radius};
        double length = std::sqrt(double(d[0]) * d[0] + double(d[1]) * d[1] + double(d[2]) * d[2]);
        // A zero direction gives length 1, so d[2] / 1 = 0 and tilt = 90 - 180 = -90.
        if (length < 1e-6) length = 1;
        m.azimuth = float(std::atan2(double(d[1]), double(d[0])) * kDegrees);
        // Straight down the z axis gives 0: for (0, 0, -1), acos(-1) is 180 and 180 - 180 = 0. The
        // default (-1, -1, -1) gives azimuth -135 and tilt about -54.7.
        m.tilt = float(std::acos(std::clamp(d[2] / length, -1.0, 1.0)) * kDegrees - 180);
        // The marker grows with z: z = -9 gives 0.48, z = 0.75 gives 1.26 and z = 9 gives 1.92.
        const float size = ((p[2] + 10) * 0.05f * 0.8f + 0.2f) * 2;
        m.cone = LightTypeOf(p) != LightType::PointSource;
        m.coneRadius = size * radius * 0.05f;
        m.coneHeight = size * radius * 0.1f;
        m.sphereRadius = size * radius * 0.025f;
        std::copy_n(s.lightDiffuse[i], 4, m.colour.begin());
        markers.push_back(m);
    }
    return markers;
}

// Other light numbers are ignored; a zero client side counts as 1.
void DragLight(ViewerState& s, int light, int mouseState, int dx, int dy, Size client,
               const Camera& camera) {
    if (light < 1 || light > ViewerState::kLights) return;
    float* position = s.lightPosition[light - 1];
    float* direction = s.lightDirection[light - 1];
    const double w = std::max(1, client.width), h = std::max(1, client.height);
    switch (mouseState) {
        case kMouseLeft:
            // A drag across the whole client turns the direction a full circle: dy about x first,
            // then dx about y.
            TurnX(direction, 2 * kPi * dy / h);
            TurnY(direction, 2 * kPi * dx / w);
            break;
        case kMouseRight:
            TurnZ(direction, 2 * kPi * dx / w);
            // A drag up the whole client height (dy = -h) raises z by 4, then z is kept to -9..9.
            position[2] = KeepPosition(position[2] - 4 * dy / h);
            break;
        case kMouseBoth: {
            const ViewWindow& v = camera.window();
            const double r = camera.radius();
            // The drag's share of the visible window, times the aspect factor and divided by the
            // radius, keeps the light under the pointer. dy is subtracted because screen y grows
            // downward.
            position[0] =
                KeepPosition(position[0] + dx / w * (v.right - v.left) * camera.aspectX() / r);
            position[1] =
                KeepPosition(position[1] - dy / h * (v.top - v.bottom) * camera.aspectY() / r);
            break;
        }
        default:
            break;
    }
}

// The first free slot gets a default spotlight. Returns its number from 1, or 0 when all kLights
// are on.
int AddLight(ViewerState& s) {
    for (int i = 0; i < ViewerState::kLights; ++i) {
        if (s.lightOn[i]) continue;
        s.lightOn[i] = 1;
        const float ambient[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
        const float position[6] = {0.75f, 0.75f, 0.75f, 1, 30, 5};
        std::copy_n(ambient, 4, s.lightAmbient[i]);
        std::copy_n(white, 4, s.lightDiffuse[i]);
        std::copy_n(white, 4, s.lightSpecular[i]);
        std::copy_n(position, 6, s.lightPosition[i]);
        // From the default position (0.75, 0.75, 0.75), this direction points back toward the
        // origin.
        std::fill_n(s.lightDirection[i], 3, -1.0f);
        return i + 1;
    }
    return 0;
}

void DeleteAllLights(ViewerState& s) {
    // Only the on flags change; AddLight rewrites a slot's values when it reuses it.
    std::fill_n(s.lightOn, ViewerState::kLights, 0);
}

}  // namespace sulcan
