/*
 * Exercises the lighting of the 3D viewer at three levels. The first is the pure functions that
 * turn ViewerState's light arrays into a light set-up, marker geometry and drag updates. The
 * second is Viewer3DModel's mouse handling while light markers are shown, and the third is the
 * dialog models for one light and for gloss and ambient light. A light is named from 1, and its
 * arrays sit at index name − 1; its six position values hold x, y, z, w, the cut-off angle and the
 * exponent. The fixture replaces the selection pass with a lambda and counts window invalidations,
 * so tests can check both stored values and the repaints they cause.
 */
#include "viewer3d/lights.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/light_dialogs.h"
#include "viewer3d/viewer_rules.h"
#include "viewer3d/viewer_setting_names.h"

namespace sulcan {
namespace {

using V3 = std::array<float, 3>;

// Applies the upper-left 3 × 3 of a column-major 4 × 4 matrix, where row r of column c sits at
// index 4c + r; the translation part is ignored.
V3 Turned(const Matrix4& m, V3 v) {
    V3 out{};
    for (int r = 0; r < 3; ++r)
        out[size_t(r)] = m[size_t(r)] * v[0] + m[size_t(4 + r)] * v[1] + m[size_t(8 + r)] * v[2];
    return out;
}

void ExpectNear(V3 a, V3 b, const std::string& what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[size_t(i)], b[size_t(i)], 1e-4) << what << " [" << i << "]";
}

TEST(Lights, TheSetUpScalesPositionsByTheRadiusAndGlossToShininess) {
    ViewerState s;
    s.lightOn[1] = 1;
    s.lightPosition[1][0] = 0.5f, s.lightPosition[1][2] = -2, s.lightPosition[1][3] = 0;
    // Shininess is gloss × 128 cut down to an integer, so 0.999 gives 127.872, which is stored as
    // 127.
    for (const auto& [gloss, shininess] :
         {std::pair{0.0f, 0}, {1.0f, 128}, {0.5f, 64}, {0.999f, 127}}) {
        s.gloss = gloss;
        const LightSetup setup = MakeLightSetup(s, 40);
        EXPECT_EQ(setup.shininess, shininess) << gloss;
        EXPECT_TRUE(setup.lights[1].on);
        EXPECT_FALSE(setup.lights[0].on);
        // x, y and z are multiplied by the radius 40 while w stays 0, so (0.5, 0, −2) becomes (20,
        // 0, −80).
        EXPECT_EQ(setup.lights[1].position, (std::array<float, 4>{20, 0, -80, 0}));
    }
}

TEST(Lights, MarkersShowEveryLightThatIsOnPointingAlongItsDirection) {
    ViewerState s;
    const float radius = 10;
    EXPECT_TRUE(LightMarkers(s, radius).empty());
    // Light 2 a spotlight, 4 a point source, 7 a wall of light.
    for (int i : {1, 3, 6}) s.lightOn[i] = 1;
    // Cut-off 180 with w kept makes light 4 a point source; light 7 also gets w 0, which makes it
    // a wall of light, and it still draws a cone.
    s.lightPosition[3][4] = 180;
    s.lightPosition[6][3] = 0, s.lightPosition[6][4] = 180;
    s.lightPosition[1][2] = 5;  // nearer the viewer than the others (z 0)
    s.lightDiffuse[3][0] = 0.25f;
    const V3 directions[] = {{0, 0, -1}, {3, 0, 0}, {0, -2, 0}};
    for (int d = 0; d < 3; ++d)
        std::copy_n(directions[d].data(), 3, s.lightDirection[std::array{1, 3, 6}[size_t(d)]]);
    // An x of 0.5, scaled by the radius 10, puts light 4's marker at (5, 0, 0).
    s.lightPosition[3][0] = 0.5f;

    const std::vector<LightMarker> m = LightMarkers(s, radius);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ((std::array{m[0].name, m[1].name, m[2].name}), (std::array{2, 4, 7}));
    EXPECT_EQ((std::array{m[0].cone, m[1].cone, m[2].cone}), (std::array{true, false, true}));
    EXPECT_EQ(m[1].position, (V3{5, 0, 0}));
    EXPECT_EQ(m[1].colour[0], 0.25f);
    // Size ((z + 10) × 0.04 + 0.2) × 2: 1.2 at z 0, 1.6 at z 5.
    EXPECT_NEAR(m[1].sphereRadius, 1.2f * radius * 0.025f, 1e-5);
    // Light 2 sits at z 5, so its factor is 1.6; its cone radius is 1.6 × 10 × 0.05 = 0.8, and its
    // height is 1.6.
    EXPECT_NEAR(m[0].coneRadius, 1.6f * radius * 0.05f, 1e-5);
    EXPECT_NEAR(m[0].coneHeight, 1.6f * radius * 0.1f, 1e-5);
    // The cone's apex (its +z) turns against the direction, so that its open base faces along it.
    for (size_t k = 0; k < 3; ++k) {
        // Tilting +z about y and then turning it by the azimuth about z must give the negated unit
        // direction; for example, direction (3, 0, 0) must take +z to (−1, 0, 0).
        const Matrix4 turn =
            Multiply(Rotation(m[k].azimuth, 0, 0, 1), Rotation(m[k].tilt, 0, 1, 0));
        V3 d = directions[k];
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (float& c : d) c = -c / length;
        ExpectNear(Turned(turn, {0, 0, 1}), d, "marker " + std::to_string(k));
    }
    // A zero direction counts as length 1: no NaN.
    std::fill_n(s.lightDirection[1], 3, 0.0f);
    EXPECT_FALSE(std::isnan(LightMarkers(s, radius)[0].tilt));
}

TEST(Lights, DragsTurnAndMoveTheLight) {
    Camera camera;
    camera.SetMeshBounds({0, 20, 0, 20, 0, 20});
    camera.SetClientSize(400, 200);  // ax 2
    const Size client{400, 200};
    struct Case {
        const char* name;
        int state, dx, dy;
        V3 direction, position;  // after, from direction (0, 1, 0) and position (1, 1, 1)
    } cases[] = {
        {"left, up/down: about x", kMouseLeft, 0, 50, {0, 0, 1}, {1, 1, 1}},
        {"left, sideways: about y", kMouseLeft, 100, 0, {0, 1, 0}, {1, 1, 1}},
        {"right, sideways: about z", kMouseRight, 100, 0, {-1, 0, 0}, {1, 1, 1}},
        {"right, down: away in depth", kMouseRight, 0, 50, {0, 1, 0}, {1, 1, 0}},
        {"both: with the mouse", kMouseBoth, 100, 50, {0, 1, 0}, {2, 0.5f, 1}},
    };
    // In a 400 × 200 client, 50 pixels down or 100 sideways is a quarter of the extent and gives a
    // quarter turn. So a left drag of 50 takes (0, 1, 0) to (0, 0, 1), while a turn about y leaves
    // (0, 1, 0) in place.
    for (const Case& c : cases) {
        ViewerState s;
        s.lightDirection[2][0] = 0, s.lightDirection[2][1] = 1, s.lightDirection[2][2] = 0;
        std::fill_n(s.lightPosition[2], 3, 1.0f);
        // Name 3 edits the arrays at index 2. A right drag down 50 moves z from 1 to 0, and a
        // two-button drag of (100, 50) moves x by +1 and y by −0.5.
        DragLight(s, 3, c.state, c.dx, c.dy, client, camera);
        ExpectNear({s.lightDirection[2][0], s.lightDirection[2][1], s.lightDirection[2][2]},
                   c.direction, c.name);
        ExpectNear({s.lightPosition[2][0], s.lightPosition[2][1], s.lightPosition[2][2]},
                   c.position, c.name);
    }
    // A sideways left drag turns (0, 0, 1) about y toward +x.
    ViewerState s;
    s.lightDirection[0][0] = 0, s.lightDirection[0][1] = 0, s.lightDirection[0][2] = 1;
    DragLight(s, 1, kMouseLeft, 100, 0, client, camera);
    ExpectNear({s.lightDirection[0][0], s.lightDirection[0][1], s.lightDirection[0][2]}, {1, 0, 0},
               "about y");
    // Positions stop at ±9, also at twice the zoom.
    camera.SetZoom(0.5f);
    // Both drags would move far past the limit, so each coordinate stops at 9 or −9.
    DragLight(s, 1, kMouseRight, 0, -10000, client, camera);
    DragLight(s, 1, kMouseBoth, 100000, 100000, client, camera);
    EXPECT_EQ((V3{s.lightPosition[0][0], s.lightPosition[0][1], s.lightPosition[0][2]}),
              (V3{9, -9, 9}));
}

TEST(Lights, AddTakesTheLowestFreeLightAndDeleteAllSwitchesThemOff) {
    ViewerState s;
    s.lightOn[0] = 1;
    // Light 1 is on, so the lowest free index is 1, and the returned name is 2.
    EXPECT_EQ(AddLight(s), 2);
    EXPECT_EQ(s.lightOn[1], 1);
    EXPECT_EQ((std::array<float, 4>{s.lightAmbient[1][0], s.lightAmbient[1][1],
                                    s.lightAmbient[1][2], s.lightAmbient[1][3]}),
              (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(s.lightDiffuse[1][1], 1);
    EXPECT_EQ(s.lightSpecular[1][2], 1);
    EXPECT_EQ(
        (std::array<float, 6>{s.lightPosition[1][0], s.lightPosition[1][1], s.lightPosition[1][2],
                              s.lightPosition[1][3], s.lightPosition[1][4], s.lightPosition[1][5]}),
        (std::array<float, 6>{0.75f, 0.75f, 0.75f, 1, 30, 5}));
    EXPECT_EQ(s.lightDirection[1][2], -1);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(AddLight(s), i + 1);
    // With all eight lights on, no index is free, and 0 is returned.
    EXPECT_EQ(AddLight(s), 0);
    DeleteAllLights(s);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.lightOn[i], 0);
}

// ---------------------------------------------------------------- the viewer and the dialogs

struct Window : ViewerWindow {
    // Counts Invalidate calls so that tests can check how many repaints a command asks for.
    int invalidated = 0;
    Size ClientSize() const override { return {400, 200}; }
    void Invalidate() override { ++invalidated; }
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    void StartRepaintTimer(int) override {}
    WindowPlacement Placement() const override { return {}; }
};

class LightViewerTest : public ::testing::Test {
  protected:
    LightViewerTest() {
        ViewerEnvironment e;
        e.profile = &profile;
        model = std::make_unique<Viewer3DModel>(e);
        model->AttachWindow(&window);
        auto mesh = std::make_unique<SurfaceMesh>();
        mesh->bounds = {0, 20, 0, 20, 0, 20};
        model->SetMesh(std::move(mesh), RestoreMode::Normal);
        model->BeginPaint({});
        // The selection pass: light 3's marker at (100, 100).
        model->lightAt = [this](int x, int y) {
            ++picks;
            return x == 100 && y == 100 ? 3 : 0;
        };
        // Light 3 is switched on so that its marker can be found and drawn.
        model->state().lightOn[2] = 1;
    }
    ViewerState& state() { return model->state(); }

    MemoryProfile profile;
    testing::ScriptedUi ui;
    Window window;
    std::unique_ptr<Viewer3DModel> model;
    int picks = 0;
};

TEST_F(LightViewerTest, APressOnAShownLightDragsItInsteadOfTheMesh) {
    // Lights hidden: the mouse is the mesh's.
    model->ButtonDown(ViewerButton::Right, 100, 100);
    // With showLights off, the press never runs the selection pass, so picks stays 0.
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(model->selectedLight(), 0);
    model->ButtonUp(ViewerButton::Right, 100, 100);
    // Shown but unlit: no markers are drawn, yet the press still finds the light.
    state().showLights = 1;
    EXPECT_TRUE(model->BeginPaint({}).markers.empty());
    const Matrix4 mesh = model->camera().model();
    model->ButtonDown(ViewerButton::Right, 100, 100);
    EXPECT_EQ(model->selectedLight(), 3);
    model->MouseMove(100, 150);  // down a quarter of the height: one unit away
    EXPECT_FLOAT_EQ(state().lightPosition[2][2], -1);
    // The drag moves only the light; the mesh's model matrix is untouched.
    EXPECT_EQ(model->camera().model(), mesh);
    model->ButtonUp(ViewerButton::Right, 100, 150);
    EXPECT_EQ(model->selectedLight(), 0);
    state().useLighting = 1;
    // Markers are drawn only when useLighting is on as well as showLights.
    EXPECT_EQ(model->BeginPaint({}).markers.size(), 1u);

    // A right double-click on the light switches it off; elsewhere it resets the camera.
    model->camera().SetRotation(10, 0, 0);
    model->RightDoubleClick(100, 100);
    EXPECT_EQ(state().lightOn[2], 0);
    // Switching the light off leaves the camera rotated.
    EXPECT_NE(model->camera().model(), IdentityMatrix());
    model->RightDoubleClick(5, 5);
    EXPECT_EQ(model->camera().model(), IdentityMatrix());

    const int before = window.invalidated;
    model->AddLight();
    EXPECT_EQ(state().lightOn[0], 1);
    model->DeleteAllLights();
    EXPECT_EQ(state().lightOn[0], 0);
    // AddLight and DeleteAllLights on the model each ask for exactly one repaint.
    EXPECT_EQ(window.invalidated, before + 2);
}

TEST_F(LightViewerTest, TheLightDialogOpensOnTheLightsValues) {
    float* p = state().lightPosition[2];
    p[0] = 0.12345f, p[1] = -12, p[2] = 0.7f, p[3] = 0.5f, p[4] = 45.6789f, p[5] = 200;
    state().lightDirection[2][0] = -5000;
    state().lightAmbient[2][3] = 0.5f;
    state().lightDiffuse[2][0] = 1, state().lightDiffuse[2][1] = 0.5f,
    state().lightDiffuse[2][2] = 0;
    profile.SetInt(kSettingsSection, setting::k3DLightAutoApply, 1);
    {
        LightDialogModel d(*model, 3, ui, profile);
        EXPECT_TRUE(d.autoApply());
        // Apply starts disabled until a field changes.
        EXPECT_FALSE(d.applyEnabled());
        EXPECT_EQ(d.type(), LightType::Spotlight);
        EXPECT_TRUE(d.spotControlsEnabled());
        using L = LightDialogModel;
        // Fields show at most three decimals, cut rather than rounded, so 45.6789 shows as 45.678.
        // Values are also clamped: a y of −12 shows as −9, a direction of −5000 as −1000, and an
        // exponent of 200 as 128.
        EXPECT_EQ(d.text(L::kPositionX), "0.123");
        EXPECT_EQ(d.text(L::kPositionY), "-9");
        EXPECT_EQ(d.text(L::kPositionZ), "0.7");
        EXPECT_EQ(d.text(L::kDirectionX), "-1000");
        EXPECT_EQ(d.text(L::kCutoff), "45.678");
        EXPECT_EQ(d.text(L::kExponent), "128");
        // Colour channels are scaled by 255 and cut, so 0.5 becomes 127.
        EXPECT_EQ(d.colour(L::kDiffuse), (Rgb{255, 127, 0}));
        // Cancelled: w and the alphas stay as the dialog set them.
    }
    // Opening the dialog set w and the ambient alpha from 0.5 to 1, and closing it without
    // applying left them there; the cut-off keeps its stored value.
    EXPECT_EQ(p[3], 1);
    EXPECT_EQ(state().lightAmbient[2][3], 1);
    EXPECT_EQ(p[4], 45.6789f);

    p[4] = 180;
    // The type follows the stored values: cut-off 180 with w nonzero gives a point source, and w 0
    // gives a wall of light.
    EXPECT_EQ(LightDialogModel(*model, 3, ui, profile).type(), LightType::PointSource);
    p[3] = 0;
    LightDialogModel wall(*model, 3, ui, profile);
    EXPECT_EQ(wall.type(), LightType::WallOfLight);
    EXPECT_FALSE(wall.spotControlsEnabled());
}

TEST_F(LightViewerTest, TheLightDialogAppliesByType) {
    using L = LightDialogModel;
    float* p = state().lightPosition[2];
    L d(*model, 3, ui, profile);  // a spotlight, cut-off 30, Auto apply off
    d.SetText(L::kPositionX, "2.5");
    d.SetText(L::kCutoff, "45");
    d.SetText(L::kExponent, "7");
    d.SetText(L::kDirectionZ, "-3");
    ui.ChooseColourAs({255, 0, 51});
    // The chosen colour is scaled into 0–1, so (255, 0, 51) becomes (1, 0, 0.2).
    EXPECT_TRUE(d.ChooseColour(L::kSpecular));
    EXPECT_TRUE(d.applyEnabled());
    EXPECT_EQ(state().lightSpecular[2][1], 1);  // not applied without Auto apply
    const int before = window.invalidated;
    // Apply returns −1 on success, and otherwise the id of the field it refused.
    EXPECT_EQ(d.Apply(), -1);
    EXPECT_EQ(window.invalidated, before + 1);
    EXPECT_EQ((std::array{p[0], p[3], p[4], p[5], state().lightDirection[2][2]}),
              (std::array{2.5f, 1.0f, 45.0f, 7.0f, -3.0f}));
    EXPECT_EQ((std::array{state().lightSpecular[2][0], state().lightSpecular[2][1],
                          state().lightSpecular[2][2]}),
              (std::array{1.0f, 0.0f, 0.2f}));
    // Apply also writes the Auto apply setting, here off, to the profile.
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::k3DLightAutoApply, -1), 0);

    // Out of the spotlight nothing is applied without Auto apply; a point source takes cut-off
    // 180, a wall of light w 0 as well.
    d.ChooseType(LightType::PointSource);
    EXPECT_FALSE(d.spotControlsEnabled());
    // Without Auto apply, changing the type stores nothing, so the cut-off is still 45.
    EXPECT_EQ(p[4], 45);
    EXPECT_EQ(d.Apply(), -1);
    EXPECT_EQ((std::array{p[3], p[4]}), (std::array{1.0f, 180.0f}));
    d.ChooseType(LightType::WallOfLight);
    EXPECT_EQ(d.Apply(), -1);
    EXPECT_EQ((std::array{p[3], p[4]}), (std::array{0.0f, 180.0f}));
    // Back to a spotlight: the cut-off field becomes 30; with Auto apply it is applied at once.
    d.SetAutoApply(true);
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::k3DLightAutoApply, -1), 1);
    d.ChooseType(LightType::Spotlight);
    EXPECT_EQ(d.text(L::kCutoff), "30");
    EXPECT_EQ((std::array{p[3], p[4]}), (std::array{1.0f, 30.0f}));
    d.SetText(L::kPositionZ, "-4");
    // With Auto apply on, a finished edit stores its field at once.
    d.EditFinished();
    EXPECT_EQ(p[2], -4);

    // A value out of range is refused with the platform's message; nothing is stored.
    d.SetText(L::kExponent, "129");
    ui.Expect("Please enter a number between 0 and 128.");
    EXPECT_EQ(d.Apply(), L::kExponent);
    d.SetText(L::kExponent, "x");
    d.SetText(L::kPositionX, "1");
    ui.Expect("Please enter a number.");
    EXPECT_FALSE(d.Ok());
    // One bad field makes Ok refuse the whole dialog, so even the valid x of 1 is not stored.
    EXPECT_EQ(p[0], 2.5f);

    d.Delete();
    EXPECT_EQ(state().lightOn[2], 0);
}

TEST_F(LightViewerTest, GlossAndAmbientLight) {
    state().gloss = 1.5f;
    state().globalAmbient[1] = 0.5f;
    GlossDialogModel d(*model, ui);
    // Gloss 1.5 shows clamped to 1, and the stored value stays until Ok.
    EXPECT_EQ(d.glossText(), "1");
    // The ambient green of 0.5 shows as 127, and opening the dialog also sets the ambient alpha to
    // 1.
    EXPECT_EQ(d.ambient(), (Rgb{51, 127, 51}));
    EXPECT_EQ(state().globalAmbient[3], 1);
    ui.CancelColour();
    // Edit returns false when the colour chooser is cancelled.
    EXPECT_FALSE(d.Edit());
    ui.ChooseColourAs({0, 255, 102});
    EXPECT_TRUE(d.Edit());
    d.SetGlossText("1.01");
    ui.Expect("Please enter a number between 0 and 1.");
    EXPECT_FALSE(d.Ok());
    EXPECT_EQ(state().gloss, 1.5f);
    d.SetGlossText("0.25");
    EXPECT_TRUE(d.Ok());
    EXPECT_EQ(state().gloss, 0.25f);
    // Ok stores the chosen colour scaled into 0–1, so (0, 255, 102) becomes (0, 1, 0.4).
    EXPECT_EQ(
        (std::array{state().globalAmbient[0], state().globalAmbient[1], state().globalAmbient[2]}),
        (std::array{0.0f, 1.0f, 0.4f}));
}

}  // namespace
}  // namespace sulcan
