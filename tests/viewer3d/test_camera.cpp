/*
 * Tests Camera, which derives a centre, a radius and an orthographic window from mesh bounds, and
 * keeps a model rotation, a zoom and a pan. These can be changed by setters or by drags measured
 * as fractions of the view. The helpers compare matrices element by element and compare angles
 * modulo 360. Matrices are 16-float column-major arrays, which is how Apply reads them.
 */
#include "viewer3d/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sulcan {
namespace {

// The eye coordinates of a mesh point p: M · p.
std::array<float, 3> Apply(const Matrix4& m, float x, float y, float z) {
    // Row r, column c sits at m[c * 4 + r]; the translation elements 12 to 14 are left out.
    return {m[0] * x + m[4] * y + m[8] * z, m[1] * x + m[5] * y + m[9] * z,
            m[2] * x + m[6] * y + m[10] * z};
}

void ExpectNear(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

void ExpectAngle(float actual, float expected) {
    // For 359.9995 against 0, d is 359.9995 and min(d, 360 - d) gives 0.0005, which passes.
    const float d = std::fmod(std::fabs(actual - expected), 360.0f);
    EXPECT_LT(std::min(d, 360 - d), 1e-3f) << actual << " vs " << expected;
}

Camera CameraOf(float radius) {
    Camera c;
    // A half-width of radius / 1.01 along x, together with the camera's 1.01 margin, makes the
    // radius come out exactly as radius.
    c.SetMeshBounds({-radius / 1.01f, radius / 1.01f, 0, 0, 0, 0});
    return c;
}

TEST(Camera, RotationsTurnCounterClockwiseInColumnOrder) {
    const Matrix4 rz = Rotation(90, 0, 0, 1);
    const auto p = Apply(rz, 1, 0, 0);  // x goes to y
    EXPECT_NEAR(p[0], 0, 1e-6);
    EXPECT_NEAR(p[1], 1, 1e-6);
    // Column order: the translation-free 4th row and column stay unit.
    EXPECT_EQ(rz[15], 1);
    EXPECT_EQ(rz[3], 0);
    ExpectNear(Rotation(37, 0, 0, 5), Rotation(37, 0, 0, 1));  // the axis is normalised
    // A zero axis gives the identity instead of an undefined rotation.
    ExpectNear(Rotation(37, 0, 0, 0), IdentityMatrix());
}

TEST(Camera, RotationRoundTripsThroughTheEulerAngles) {
    const Angles cases[] = {{0, 0, 0},    {30, 0, 0},   {0, 45, 0},      {0, 0, 300},
                            {10, 20, 30}, {350, 80, 5}, {200, 300, 100}, {-30, -45, -60}};
    for (const Angles& a : cases) {
        Camera c;
        c.SetRotation(a.x, a.y, a.z);
        const Angles r = c.GetRotation();
        for (float v : {r.x, r.y, r.z}) {
            // GetRotation folds angles into [0, 360), so -30 reads back as 330.
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360);
        }
        Camera back;
        back.SetRotation(r.x, r.y, r.z);
        ExpectNear(back.model(), c.model());
    }
    Camera c;
    c.SetRotation(-30, -45, -60);
    const Angles r = c.GetRotation();
    ExpectAngle(r.x, 330);
    ExpectAngle(r.y, 315);
    ExpectAngle(r.z, 300);
}

TEST(Camera, AtYNinetyTheWholeTurnGoesIntoX) {
    const struct {
        Angles set;
        float x;  // expected x with z = 0
    } cases[] = {
        {{30, 90, 0}, 30},   {{-40, 90, 0}, 320}, {{30, 90, 20}, 10},
        {{30, -90, 20}, 50}, {{200, 90, 0}, 200},
    };
    for (const auto& k : cases) {
        Camera c;
        c.SetRotation(k.set.x, k.set.y, k.set.z);
        const Angles r = c.GetRotation();
        ExpectAngle(r.x, k.x);
        ExpectAngle(r.y, k.set.y < 0 ? 270 : 90);
        EXPECT_EQ(r.z, 0);
        Camera back;
        back.SetRotation(r.x, r.y, r.z);
        ExpectNear(back.model(), c.model(), 1e-3f);
    }
}

TEST(Camera, MeshBoundsGiveCentreRadiusAndTheWholeView) {
    Camera c;
    c.SetMeshBounds({0, 6, -2, 2, 10, 12});
    EXPECT_EQ(c.centre(), (std::array<float, 3>{3, 0, 11}));
    // The half-extents are 3, 2 and 1, so the radius is 1.01 · √14, about 3.78.
    EXPECT_NEAR(c.radius(), 1.01 * std::sqrt(9 + 4 + 1), 1e-5);
    const float r = c.radius();
    EXPECT_EQ(c.window().left, -r);
    EXPECT_EQ(c.window().top, r);
    // The depth range spans ten radii on each side of the centre.
    EXPECT_EQ(c.window().nearZ, -10 * r);
    EXPECT_EQ(c.window().farZ, 10 * r);
    EXPECT_FLOAT_EQ(c.GetZoom(), 1);
    c.SetMeshBounds({5, 5, 5, 5, 5, 5});  // one point still gets a usable window
    // Zero extents would give a zero radius, so a single point falls back to a radius of 1.
    EXPECT_EQ(c.radius(), 1);
}

TEST(Camera, AspectFactorsStretchTheLongerSide) {
    Camera c = CameraOf(2);
    const struct {
        int w, h;
        float ax, ay;
    } cases[] = {
        {200, 100, 2, 1}, {100, 400, 1, 4}, {300, 300, 1, 1}, {0, 0, 1, 1}, {50, 0, 50, 1}};
    for (const auto& k : cases) {
        c.SetClientSize(k.w, k.h);
        EXPECT_FLOAT_EQ(c.aspectX(), k.ax) << k.w << "x" << k.h;
        EXPECT_FLOAT_EQ(c.aspectY(), k.ay) << k.w << "x" << k.h;
    }
    c.SetClientSize(200, 100);
    c.SetZoom(2);
    const auto p = c.Projection();
    EXPECT_FLOAT_EQ(p[0], -2);  // -R / zoom × ax
    EXPECT_FLOAT_EQ(p[3], 1);
    EXPECT_FLOAT_EQ(c.GetZoom(), 2);  // resizing keeps the zoom
}

TEST(Camera, ZoomAndPanAreClampedAndPanScalesWithZoom) {
    Camera c = CameraOf(4);
    c.SetPan(1, -2);
    EXPECT_FLOAT_EQ(c.GetPanX(), 1);
    EXPECT_FLOAT_EQ(c.GetPanY(), -2);
    c.SetZoom(2);  // about the view's origin: the pan offset shrinks with the window
    EXPECT_FLOAT_EQ(c.GetZoom(), 2);
    // The pan of 1 divided by the zoom of 2 gives 0.5.
    EXPECT_FLOAT_EQ(c.GetPanX(), 0.5f);
    c.SetZoom(1000);
    // Zoom is held to [0.01, 100], and the pan below is held to ±50.
    EXPECT_FLOAT_EQ(c.GetZoom(), 100);
    c.SetZoom(0);
    EXPECT_FLOAT_EQ(c.GetZoom(), 0.01f);
    c.SetPan(60, -70);
    EXPECT_FLOAT_EQ(c.GetPanX(), 50);
    EXPECT_FLOAT_EQ(c.GetPanY(), -50);
}

TEST(Camera, DragsStopAtTheZoomAndPanLimits) {
    Camera c = CameraOf(1);
    // Forty upward half-height drags are enough to reach the upper zoom limit.
    for (int i = 0; i < 40; ++i) c.ZoomTurnDrag(0, -0.5f);  // up: in
    EXPECT_FLOAT_EQ(c.GetZoom(), 100);
    for (int i = 0; i < 80; ++i) c.ZoomTurnDrag(0, 0.9f);  // down: out
    EXPECT_FLOAT_EQ(c.GetZoom(), 0.01f);
    c.SetZoom(1);
    // One overlarge drag clamps at the limit instead of overshooting it.
    c.ZoomTurnDrag(0, -1.5f);  // a jump past the window's top
    EXPECT_FLOAT_EQ(c.GetZoom(), 100);

    Camera p = CameraOf(1);
    for (int i = 0; i < 100; ++i) p.PanDrag(0.5f, 0.5f);  // right and down
    // Dragging right moves the pan toward -x and dragging down moves it toward +y, each stopping
    // at 50.
    EXPECT_FLOAT_EQ(p.GetPanX(), -50);
    EXPECT_FLOAT_EQ(p.GetPanY(), 50);
    EXPECT_FLOAT_EQ(p.GetZoom(), 1);
}

TEST(Camera, DragsTurnInEyeCoordinatesAndTheSpinAboutTheMeshAxis) {
    Camera c;
    c.RotateDrag(0.25f, 0);  // a quarter width to the right: 90 degrees about the screen's y
    auto p = Apply(c.model(), 1, 0, 0);
    // The mesh's x axis ends up along -z, which is a 90 degree turn about y.
    EXPECT_NEAR(p[2], -1, 1e-6);
    c.RotateDrag(0, 0.25f);  // then down: about the screen's x, after the first turn
    // The second turn multiplies on the left, so it acts in eye coordinates after the first.
    ExpectNear(c.model(), Multiply(Rotation(90, 1, 0, 0), Rotation(90, 0, 1, 0)));

    Camera z;
    z.ZoomTurnDrag(0.25f, 0);
    // A horizontal zoom-turn drag turns about the view's z axis and leaves the zoom alone.
    ExpectNear(z.model(), Rotation(90, 0, 0, 1));
    EXPECT_FLOAT_EQ(z.GetZoom(), 1);

    Camera s;
    s.SetRotation(90, 0, 0);
    const float axis[3] = {0, 0, 2};
    // The axis {0, 0, 2} is normalised, and the spin multiplies on the right, so it turns about
    // the mesh's own z axis before the earlier x turn.
    s.Spin(90, axis);
    ExpectNear(s.model(), Multiply(Rotation(90, 1, 0, 0), Rotation(90, 0, 0, 1)));
}

}  // namespace
}  // namespace sulcan
