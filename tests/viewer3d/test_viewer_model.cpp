/*
 * Drives the 3-D viewer model through a fake window, an in-memory settings profile and a real
 * document with one recording observer. The fixture starts a 40×40×40 project and attaches the
 * window. Its environment hands out the document only while `withDoc` is true, so a test can take
 * the document away halfway. The tests check that a new mesh stores the old camera and restores at
 * the next paint, and that paint timing picks the repaint interval. They also cover spin, mouse,
 * wheel, picking, highlights, command states and the projection dialog, plus the choice of mesh
 * reader by file name.
 */
#include "viewer3d/Viewer3DModel.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mesh/surface_formats.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "tests/mesh/mesh_file_fixtures.h"
#include "tests/support/temp_dir.h"
#include "viewer3d/projection_dialog.h"
#include "viewer3d/viewer_setting_names.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {
namespace {

// Counts each call the model makes on the window and records every repaint interval it starts, in
// order.
struct FakeWindow : ViewerWindow {
    Size client{400, 200};
    int invalidated = 0, captured = 0, released = 0;
    std::vector<int> timers;
    Size ClientSize() const override { return client; }
    void Invalidate() override { ++invalidated; }
    void CaptureMouse() override { ++captured; }
    void ReleaseMouse() override { ++released; }
    void StartRepaintTimer(int ms) override { timers.push_back(ms); }
    WindowPlacement Placement() const override {
        // A fixed placement, so stored settings can be matched against it: 405 reads back as the
        // placement's right edge, and 5 as its left.
        return {44, 0, 1, -1, -1, -1, -1, 5, 6, 405, 306};
    }
};

// One triangle spanning (0..20, 0..10, 0..4).
std::unique_ptr<SurfaceMesh> SmallMesh() {
    // Vertex 0 stays at the origin, so the bounds set below match the three vertices.
    auto m = std::make_unique<SurfaceMesh>();
    m->triangleCount = 1;
    m->vertices.resize(3);
    m->vertices[1].x = 20, m->vertices[2].y = 10, m->vertices[2].z = 4;
    m->bounds = {0, 20, 0, 10, 0, 4};
    return m;
}

// A slice view as the document sees it: counts the points it is sent to.
struct GoToRecorder : DocumentObserver {
    int visits = 0;
    void OnDocumentChanged(int) override {}
    void OnGoToPoint(int32_t, int32_t, int32_t) override { ++visits; }
};

class ViewerModelTest : public ::testing::Test {
  protected:
    ViewerModelTest() {
        // The 40-voxel extent decides whether a pick lands inside the volume in the picking test.
        doc.StartNewProject({}, {40, 40, 40});
        doc.AddObserver(&view);
        model.AttachWindow(&window);
    }
    ~ViewerModelTest() override { doc.RemoveObserver(&view); }
    // The lambda reads `withDoc` on each call, not once, so flipping it later changes what the
    // model sees.
    ViewerEnvironment Environment() {
        ViewerEnvironment e;
        e.profile = &profile;
        e.document = [this] { return withDoc ? &doc : nullptr; };
        return e;
    }
    // A paint applies any pending restore, which is why tests paint before changing the state they
    // check.
    void Paint() { model.BeginPaint({}); }

    MemoryProfile profile;
    CSulcanDoc doc;
    bool withDoc = true;
    GoToRecorder view;
    FakeWindow window;
    // Declared last: members are built in declaration order, so `profile` and `doc` already exist
    // when `Environment()` runs here.
    Viewer3DModel model{Environment()};
};

TEST_F(ViewerModelTest, ASecondMeshStoresTheFirstOnesCameraAndStartsFresh) {
    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    // SetMesh only marks the restore; the paint below carries it out.
    EXPECT_TRUE(model.restorePending());
    Paint();
    model.camera().SetRotation(10, 20, 30);
    model.camera().SetZoom(4);
    model.state().spinRpm = 30;
    model.state().showCurrentPoint = 1;
    model.state().useLighting = 1;

    // Loading the next mesh stores the current state first. Zoom 4 goes in as 40000
    // ten-thousandths, and the window's right edge as 405.
    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kZoom, 0), 40000);
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kPlacementRight, 0), 405);
    Paint();
    EXPECT_FALSE(model.restorePending());
    // A Normal restore resets camera and lighting but keeps spin speed and highlights.
    EXPECT_FLOAT_EQ(model.camera().GetZoom(), 1);
    EXPECT_EQ(model.camera().model(), IdentityMatrix());
    EXPECT_EQ(model.state().useLighting, 0);
    EXPECT_EQ(model.state().spinRpm, 30);
    EXPECT_EQ(model.state().showCurrentPoint, 1);

    // A project reopens with the camera as stored.
    model.SetMesh(SmallMesh(), RestoreMode::Project);
    Paint();
    const Angles r = model.camera().GetRotation();
    EXPECT_NEAR(r.x, 0, 1e-3);  // stored as the fresh view of the mesh before
    model.SetMesh(SmallMesh(), RestoreMode::Project);
    // Values written after SetMesh and before the paint still count. 450000 is 45 degrees, 20000
    // is zoom 2 and 5000 is pan 0.5.
    profile.SetInt(kSettingsSection, setting::kXRotation, 450000);
    profile.SetInt(kSettingsSection, setting::kZoom, 20000);
    profile.SetInt(kSettingsSection, setting::kXPan, 5000);
    Paint();  // the values are read here
    EXPECT_NEAR(model.camera().GetRotation().x, 45, 1e-3);
    EXPECT_FLOAT_EQ(model.camera().GetZoom(), 2);
    EXPECT_FLOAT_EQ(model.camera().GetPanX(), 0.5f);
}

TEST_F(ViewerModelTest, StateBeforeTheFirstPaintIsTheRestoredOne) {
    profile.SetInt(kSettingsSection, setting::kZoom, 30000);
    profile.SetInt(kSettingsSection, setting::kSpinRPM, 20000);
    model.SetMesh(SmallMesh(), RestoreMode::Project);
    // CurrentState carries out the pending Project restore at once: 30000 gives zoom 3, 20000
    // gives 2 rpm, and the placement comes from the window.
    const ViewerState s = model.CurrentState();
    EXPECT_FLOAT_EQ(s.zoom, 3);
    EXPECT_EQ(s.spinRpm, 2);
    EXPECT_EQ(s.placement.left, 5);
    EXPECT_FALSE(model.restorePending());
}

TEST_F(ViewerModelTest, WithoutAMeshThePaintIsTheBackgroundAndTheFileNameGoes) {
    model.state().SetMeshFileName("/m/a.QxM");
    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    model.SetMesh(nullptr, RestoreMode::Normal);
    const PaintScene scene = model.BeginPaint({255, 0, 51});
    EXPECT_EQ(scene.mesh, nullptr);
    // Each byte of the background is divided by 255: 51 gives 0.2.
    EXPECT_EQ(scene.background, (std::array<float, 3>{1, 0, 0.2f}));
    EXPECT_EQ(model.state().MeshFileName(), "/m/a.QxM");  // no restore was pending
}

TEST_F(ViewerModelTest, RepaintTimerFollowsThePaintTime) {
    // The first paint always starts the timer; 10 ms gives 110.
    model.EndPaint(1000, 1010);
    model.EndPaint(2000, 2000);  // 55: four times is below three times 110
    model.EndPaint(3000, 3060);  // 165: slower
    model.EndPaint(4000, 4100);  // 165 again: kept
    model.EndPaint(5000, 5090);  // 165 still
    EXPECT_EQ(window.timers, (std::vector<int>{110, 55, 165}));
    EXPECT_EQ(model.timerInterval(), 165);
    EXPECT_FALSE(model.PaintShowsWaitCursor());
    // 1200 ms is above the 1045 ms that the rules test marks as enough for the wait cursor.
    model.EndPaint(0, 1200);
    EXPECT_TRUE(model.PaintShowsWaitCursor());
}

TEST_F(ViewerModelTest, SpinTurnsByTheTimeSinceTheLastPaintOnlyWhenEverythingAllows) {
    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    Paint();
    // The paint ending at 1000 is what later ticks measure from.
    model.EndPaint(0, 1000);
    ViewerState& s = model.state();
    s.spinActive = 1, s.spinRpm = 60;
    s.spinAxis[0] = 0, s.spinAxis[1] = 0, s.spinAxis[2] = 1;
    const Matrix4 start = model.camera().model();

    // Inactive window, zero speed and spin switched off each block the turn by themselves. The
    // blocked ticks leave the reference time at 1000.
    model.OnTimerTick(1250);  // not active
    s.spinRpm = 0;
    model.SetActive(true);
    model.OnTimerTick(1250);  // no speed
    s.spinRpm = 60, s.spinActive = 0;
    model.OnTimerTick(1250);  // switched off
    EXPECT_EQ(model.camera().model(), start);

    s.spinActive = 1;
    // 250 ms at 60 rpm is a quarter turn: 90 degrees about z.
    model.OnTimerTick(1250);  // a quarter second at a turn per second
    const Matrix4 quarter = Rotation(90, 0, 0, 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(model.camera().model()[i], quarter[i], 1e-5);
}

TEST_F(ViewerModelTest, MouseDragsAndFocus) {
    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    Paint();
    model.ButtonDown(ViewerButton::Left, 100, 100);
    EXPECT_EQ(window.captured, 1);
    model.MouseMove(200, 100);  // a quarter of 400: 90 degrees about y
    EXPECT_NEAR(model.camera().GetRotation().y, 90, 1e-3);
    // Pressing right while left is held moves to the both-buttons state.
    model.ButtonDown(ViewerButton::Right, 200, 100);
    EXPECT_EQ(model.mouseState(), kMouseBoth);
    model.MouseMove(200, 150);  // both: pan by a quarter of the height
    EXPECT_FLOAT_EQ(model.camera().GetPanY(), 1);
    // Releasing one of two buttons keeps the other and does not release the capture.
    model.ButtonUp(ViewerButton::Left, 200, 150);
    EXPECT_EQ(model.mouseState(), kMouseRight);
    EXPECT_EQ(window.released, 0);
    model.SetActive(false);  // losing the focus ends the drag
    EXPECT_EQ(model.mouseState(), kMouseNone);
    EXPECT_EQ(window.released, 1);
    const Matrix4 before = model.camera().model();
    // After the drag ends, movement turns nothing.
    model.MouseMove(300, 300);
    EXPECT_EQ(model.camera().model(), before);

    model.state().spinActive = 1;
    model.RightDoubleClick(10, 10);  // resets everything to the unturned view
    EXPECT_EQ(model.camera().model(), IdentityMatrix());
    EXPECT_FLOAT_EQ(model.camera().GetZoom(), 1);
    EXPECT_NEAR(model.camera().GetPanY(), 0, 1e-6);
    EXPECT_EQ(model.state().spinActive, 0);
}

TEST_F(ViewerModelTest, WheelZoomsAStepPerNotchWithinTheLimits) {
    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    Paint();
    model.camera().SetZoom(1);
    const struct {
        int notches;
        float zoom;
    } cases[] = {{1, 1.25f},   {2, 1.953125f}, {-3, 1},  {0, 1},
                 {-40, kViewerMinZoom},        {100, kViewerMaxZoom}, {-1, 80}};
    for (const auto& c : cases) {
        const int invalidated = window.invalidated;
        model.Wheel(c.notches);
        EXPECT_NEAR(model.camera().GetZoom(), c.zoom, c.zoom * 1e-4) << c.notches;
        // The window is repainted once for any nonzero wheel turn, clamped or not, and never for
        // zero notches.
        EXPECT_EQ(window.invalidated, invalidated + (c.notches != 0));
    }
    EXPECT_EQ(model.camera().model(), IdentityMatrix());  // no turn
}

TEST_F(ViewerModelTest, PickingMovesTheCursorOfEveryViewOrNothing) {
    doc.settings().SetVoxelSize(1, 1, 1);
    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    doc.SetCursor(1, 2, 3, 2, false);
    EXPECT_TRUE(model.CanPick());
    // Triangle 1's centroid (20/3, 10/3, 4/3) at unit voxels gives cursor (7, 3, 1). The fourth
    // cursor value set earlier, 2, stays, and the observer is sent there once.
    EXPECT_TRUE(model.ApplyPick(1));  // centroid (6.67, 3.33, 1.33)
    int32_t x, y, z, o;
    ASSERT_TRUE(doc.GetCursor(x, y, z, o));
    EXPECT_EQ((std::array<int32_t, 4>{x, y, z, o}), (std::array<int32_t, 4>{7, 3, 1, 2}));
    EXPECT_EQ(view.visits, 1);

    // The mesh has one triangle, so index 2 picks nothing and moves no cursor.
    EXPECT_FALSE(model.ApplyPick(2));         // no such triangle
    doc.settings().SetVoxelSize(0.1f, 1, 1);  // centroid at x voxel 67, outside
    // At 0.1 per x voxel the centroid is x 67, past the 40-voxel volume, so nothing moves and no
    // view is visited.
    EXPECT_FALSE(model.ApplyPick(1));
    doc.GetCursor(x, y, z, o);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(view.visits, 1);
    withDoc = false;
    EXPECT_FALSE(model.CanPick());
    EXPECT_FALSE(model.ApplyPick(1));
}

TEST_F(ViewerModelTest, HighlightsNeedADocumentWithACursor) {
    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    Paint();
    // Set after the first paint, because that paint's restore would otherwise replace the flag.
    model.state().showCurrentPoint = 1;
    EXPECT_EQ(model.BeginPaint({}).highlights.size(), 3u);
    withDoc = false;
    EXPECT_TRUE(model.BeginPaint({}).highlights.empty());
    withDoc = true;
    CSulcanDoc fresh;  // a cursor that was never set
    ViewerEnvironment e = Environment();
    e.document = [&fresh] { return &fresh; };
    Viewer3DModel other(e);
    other.SetMesh(SmallMesh(), RestoreMode::Normal);
    // Paints first for the same reason; this document's cursor was never set, so nothing is
    // highlighted.
    other.BeginPaint({});
    other.state().showCurrentPoint = 1;
    EXPECT_TRUE(other.BeginPaint({}).highlights.empty());
}

TEST_F(ViewerModelTest, CommandsEnableWithMeshDocumentAndLighting) {
    const auto enabled = [&](int id) { return model.State(id).enabled; };
    // Without a mesh only loading and the current-point toggle are enabled; lighting commands also
    // need lighting on.
    EXPECT_TRUE(enabled(kCmdLoadMesh));
    for (int id : {kCmdSaveMesh, kCmdSaveTiff, kCmdMakeMovie, kCmdOrientationSpin})
        EXPECT_FALSE(enabled(id)) << id;
    for (int id : {kCmdAddLight, kCmdDeleteAllLights, kCmdShowLights, kCmdGlossAmbient})
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(kCmdCurrentPoint));

    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    Paint();
    for (int id : {kCmdSaveMesh, kCmdSaveTiff, kCmdMakeMovie, kCmdOrientationSpin})
        EXPECT_TRUE(enabled(id)) << id;
    model.Toggle(kCmdEnableLighting);
    EXPECT_TRUE(model.State(kCmdEnableLighting).checked);
    EXPECT_TRUE(enabled(kCmdAddLight));
    EXPECT_FALSE(enabled(kCmdDeleteAllLights));  // no light is on
    // Every light on leaves no slot for a new one, while deleting becomes possible.
    for (int& on : model.state().lightOn) on = 1;
    EXPECT_FALSE(enabled(kCmdAddLight));  // none is free
    EXPECT_TRUE(enabled(kCmdDeleteAllLights));

    const int before = window.invalidated;
    for (int id : {kCmdShowLights, kCmdCurrentSlice, kCmdPointsOnly}) {
        EXPECT_FALSE(model.State(id).checked);
        model.Toggle(id);
        EXPECT_TRUE(model.State(id).checked);
    }
    model.Toggle(kCmdSmoothShaded);
    EXPECT_FALSE(model.State(kCmdSmoothShaded).checked);
    // Each of the four toggles repaints once.
    EXPECT_EQ(window.invalidated, before + 4);
    withDoc = false;
    EXPECT_FALSE(enabled(kCmdCurrentSlice));
}

TEST_F(ViewerModelTest, ProjectionDialogStartsFromTheCameraAndAppliesOnlyOnApply) {
    testing::ScriptedUi ui;
    model.SetMesh(SmallMesh(), RestoreMode::Normal);
    Paint();
    model.camera().SetRotation(30, 0, 45.67f);
    model.camera().SetZoom(2.3456f);
    model.camera().SetPan(-1.234f, 0);
    model.state().spinRpm = 7.77f;
    ProjectionDialogModel d(model, ui);
    using P = ProjectionDialogModel;
    // Numbers are shown cut, not rounded, to three significant digits: 45.67 shows as "45.6",
    // 2.3456 as "2.34" and 7.77 as "7.7".
    EXPECT_EQ(d.text(P::kXRotate), "30");
    EXPECT_EQ(d.text(P::kZRotate), "45.6");
    EXPECT_EQ(d.text(P::kZoom), "2.34");
    EXPECT_EQ(d.text(P::kPanX), "-1.23");
    EXPECT_EQ(d.text(P::kSpeed), "7.7");
    EXPECT_EQ(d.text(P::kAxisZ), "1");
    EXPECT_FALSE(d.enable());

    // Defaults, then closing without "Apply": the camera is as it was.
    const Matrix4 before = model.camera().model();
    // Defaults only fill the fields; the camera changes only on Apply.
    d.Defaults();
    EXPECT_EQ(d.text(P::kXRotate), "180");
    EXPECT_EQ(d.text(P::kZoom), "1");
    EXPECT_EQ(model.camera().model(), before);

    d.Type(P::kAxisZ, "0");
    d.SetEnable(true);
    d.Type(P::kSpeed, "12");
    // -1 means every field was accepted and applied. The zero axis is replaced by (1, 0, 0) and
    // shown that way.
    EXPECT_EQ(d.Apply(), -1);
    EXPECT_EQ(d.text(P::kAxisX), "1");  // (0, 0, 0) is shown as (1, 0, 0)
    const Angles r = model.camera().GetRotation();
    EXPECT_NEAR(r.x, 180, 1e-3);
    EXPECT_NEAR(r.z, 0, 1e-3);
    EXPECT_FLOAT_EQ(model.camera().GetZoom(), 1);
    EXPECT_EQ(model.state().spinActive, 1);
    EXPECT_EQ(model.state().spinRpm, 12);
    EXPECT_EQ(model.state().spinAxis[0], 1);
    EXPECT_TRUE(model.active());  // spins while the dialog is open

    // A refused field stops everything with its prompt.
    d.Type(P::kZoom, "0.001");
    d.Type(P::kSpeed, "5");
    ui.Expect("Please enter a number between 0.01 and 100.");
    // Apply returns the refused field and applies nothing, so the speed typed as 5 is not taken.
    EXPECT_EQ(d.Apply(), P::kZoom);
    EXPECT_EQ(model.state().spinRpm, 12);
    d.Type(P::kZoom, "0.01");
    d.Type(P::kXRotate, "abc");
    ui.Expect("Please enter a number.");
    EXPECT_EQ(d.Apply(), P::kXRotate);
    d.Type(P::kXRotate, "-360");
    // -360 is accepted, and the zoom of 0.01 typed earlier now applies too.
    EXPECT_EQ(d.Apply(), -1);
    EXPECT_FLOAT_EQ(model.camera().GetZoom(), 0.01f);
}

TEST(ProjectMesh, TheNameDecidesTheReader) {
    int vrml = 0;
    const auto readVrml = [&vrml](const std::string&) {
        ++vrml;
        return std::unique_ptr<SurfaceMesh>();
    };
    std::string error;
    // Only a name ending in ".wrl" in any case goes to the VRML reader. ".wrl.QxM" and the
    // too-short "rl" do not, and the counter stays 1.
    EXPECT_FALSE(ReadProjectMesh("/no/such/a.WRL", readVrml, &error));
    EXPECT_EQ(vrml, 1);
    EXPECT_FALSE(ReadProjectMesh("/no/such/a.wrl.QxM", readVrml, &error));
    EXPECT_FALSE(ReadProjectMesh("rl", readVrml));
    EXPECT_EQ(vrml, 1);
    // .QxM and VRML callers say what they always said.
    EXPECT_EQ(error, "");

    // The formats of other tools by their names, with the reader's reason when they fail.
    testing::TempDir dir;
    const SurfaceMesh tetrahedron = testing::Tetrahedron();
    const struct {
        const char* name;
        SurfaceFormat format;
    } files[] = {
        {"lh.white", SurfaceFormat::FreeSurfer}, {"t.surf.gii", SurfaceFormat::Gifti},
        {"t.STL", SurfaceFormat::Stl},           {"t.obj", SurfaceFormat::Obj},
        {"t.ply", SurfaceFormat::Ply},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // Each format's file is written by the library's writer and must read back with the same
        // corners and no error.
        ASSERT_TRUE(WriteSurfaceFile(dir / f.name, tetrahedron, {f.format}));
        error.clear();
        const auto mesh = ReadProjectMesh(dir / f.name, readVrml, &error);
        ASSERT_TRUE(mesh) << error;
        EXPECT_EQ(testing::CornersOf(*mesh), testing::CornersOf(tetrahedron));
        EXPECT_EQ(error, "");
        // A file of another format under the name: the name's reader refuses it.
        testing::WriteWholeFile(dir / "wrong", testing::ReadWholeFile(dir / f.name));
        // The content is renamed under another format's extension, so the reader chosen by name
        // must refuse it and name the file in its error.
        const std::string misnamed = dir / (f.format == SurfaceFormat::Ply ? "m.gii" : "m.ply");
        std::filesystem::rename(dir / "wrong", misnamed);
        EXPECT_FALSE(ReadProjectMesh(misnamed, readVrml, &error));
        EXPECT_NE(error.find(misnamed), std::string::npos) << error;
    }
    EXPECT_EQ(vrml, 1);
}

}  // namespace
}  // namespace sulcan
