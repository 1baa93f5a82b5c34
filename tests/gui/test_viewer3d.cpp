// The 3D viewer on a real OpenGL context (Mesa under the virtual display): pictures of known
// meshes read back pixel by pixel, picking, highlights, the project round trip, the dialogs,
// the command line's renderer, and screenshots of a phantom's white matter.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/AppSettings.h"
#include "app/project_messages.h"
#include "app/qt/CMainFrame.h"
#include "app/tool/tool_commands.h"
#include "mesh/build_job.h"
#include "mesh/mesh_commands.h"
#include "mesh/mesh_files.h"
#include "mesh/surface_formats.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "slices/qt/CChildFrame.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/viewer_support.h"
#include "tests/support/temp_dir.h"
#include "viewer3d/messages.h"
#include "viewer3d/picking.h"
#include "viewer3d/projection_dialog.h"
#include "viewer3d/qt/C3DFrame.h"
#include "viewer3d/qt/C3DView.h"
#include "viewer3d/qt/CProjectionDialog.h"
#include "volume/CSulcanDoc.h"
#include "volume/anatomy_file.h"
#include "volume/phantom.h"
#include "worker/WorkerTask.h"

namespace sulcan {
namespace {

using P3 = std::array<float, 3>;
using testing::NeedsDisplay;
using testing::PhantomWhiteMatter;
using testing::Text;
const Rgb kBackground = testing::kViewerBackground;
const Rgb kFront{200, 40, 40};

void AddTriangle(SurfaceMesh& m, const P3& a, const P3& b, const P3& c, Rgb colour) {
    const P3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    P3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& c : n) c /= length;
    for (const P3* p : {&a, &b, &c}) {
        MeshVertex x;
        x.x = (*p)[0], x.y = (*p)[1], x.z = (*p)[2];
        x.nx = n[0], x.ny = n[1], x.nz = n[2];
        x.red = colour.r, x.green = colour.g, x.blue = colour.b;
        m.vertices.push_back(x);
    }
    ++m.triangleCount;
}

// Corners counter-clockwise seen from the side the quad faces.
void AddQuad(SurfaceMesh& m, const P3& a, const P3& b, const P3& c, const P3& d, Rgb colour) {
    AddTriangle(m, a, b, c, colour);
    AddTriangle(m, a, c, d, colour);
}

std::unique_ptr<SurfaceMesh> WithBounds(SurfaceMesh m) {
    auto out = std::make_unique<SurfaceMesh>(std::move(m));
    if (out->bounds == std::array<float, 6>{}) {
        out->bounds = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};
        for (const MeshVertex& v : out->vertices) {
            const float p[3] = {v.x, v.y, v.z};
            for (int a = 0; a < 3; ++a) {
                out->bounds[size_t(2 * a)] = std::min(out->bounds[size_t(2 * a)], p[a]);
                out->bounds[size_t(2 * a + 1)] = std::max(out->bounds[size_t(2 * a + 1)], p[a]);
            }
        }
    }
    return out;
}

// The cube [lo, hi]³ with a colour per face; +z (toward the unturned view) in kFront.
std::unique_ptr<SurfaceMesh> Cube(float lo, float hi, bool withFront = true) {
    SurfaceMesh m;
    const auto c = [&](int x, int y, int z) { return P3{x ? hi : lo, y ? hi : lo, z ? hi : lo}; };
    if (withFront) AddQuad(m, c(0, 0, 1), c(1, 0, 1), c(1, 1, 1), c(0, 1, 1), kFront);
    AddQuad(m, c(0, 0, 0), c(0, 1, 0), c(1, 1, 0), c(1, 0, 0), {40, 200, 40});   // -z
    AddQuad(m, c(0, 0, 0), c(0, 0, 1), c(0, 1, 1), c(0, 1, 0), {40, 40, 200});   // -x
    AddQuad(m, c(1, 0, 0), c(1, 1, 0), c(1, 1, 1), c(1, 0, 1), {200, 200, 40});  // +x
    AddQuad(m, c(0, 0, 0), c(1, 0, 0), c(1, 0, 1), c(0, 0, 1), {200, 40, 200});  // -y
    AddQuad(m, c(0, 1, 0), c(0, 1, 1), c(1, 1, 1), c(1, 1, 0), {40, 200, 200});  // +y
    return WithBounds(std::move(m));
}

// The same triangles with the strips given as separate triangles, in the names' vertex order.
std::unique_ptr<SurfaceMesh> AsSeparateTriangles(const SurfaceMesh& in) {
    auto out = std::make_unique<SurfaceMesh>();
    out->attributes = in.attributes;
    out->bounds = in.bounds;
    ForEachTriangle(in, [&](int64_t, int64_t a, int64_t b, int64_t c) {
        for (int64_t v : {a, b, c}) out->vertices.push_back(in.vertices[size_t(v)]);
        ++out->triangleCount;
    });
    return out;
}

std::unique_ptr<SurfaceMesh> Copy(const SurfaceMesh& m) {
    return std::make_unique<SurfaceMesh>(m);
}

Rgb At(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
}

class ViewerTest : public ::testing::Test {
  protected:
    // The preferences before the application reads them.
    struct Seeded {
        testing::ClassicProfile profile;
        Seeded() {
            testing::SeedViewerBackground(profile);
            profile.SetInt(kSettingsSection, setting::kXYZLock, 0);
        }
    };

    ViewerTest() : app({}, seeded.profile), frame(app, &ui) {
        PhantomOptions o;
        o.size = 64;
        Phantom p = MakePhantom(o);
        WriteAnatomyFile(dir / "brain.dat", p.anatomy.data(), p.dims, VoiBox::Whole(p.dims));
        frame.resize(1100, 860);
        frame.show();
        ui.ChooseFileAs(dir / "brain.qxp").ChooseFileAs(dir / "brain.dat");
        Trigger("&New project");
        doc().settings().SetVoxelSize(1, 1, 1);
    }
    ~ViewerTest() override {
        if (!frame.session().project()) return;
        doc().settings().SetModified(false);  // saved as it is, without the question
        frame.session().CloseProject(false);
    }
    void SetUp() override {
        if (NeedsDisplay()) GTEST_SKIP() << "the 3D view needs an X display (xvfb-run)";
    }
    CSulcanDoc& doc() { return *frame.session().project(); }
    void Trigger(const QString& text) { testing::TriggerAction(frame, text); }
    C3DFrame& Open(std::unique_ptr<SurfaceMesh> mesh) {
        return testing::OpenViewer(frame, std::move(mesh));
    }
    QImage Picture() { return frame.viewer()->view()->grabFramebuffer(); }
    // Where a mesh point shows in the picture of the unturned, unzoomed view.
    QPoint Screen(float x, float y) {
        C3DFrame& v = *frame.viewer();
        const Camera& c = v.model().camera();
        const int w = v.view()->width(), h = v.view()->height();
        const float s = float(std::min(w, h)) / (2 * c.radius());
        return QPoint(int(w / 2.0f + (x - c.centre()[0]) * s),
                      int(h / 2.0f - (y - c.centre()[1]) * s));
    }
    std::vector<CChildFrame*> SliceFrames() {
        std::vector<CChildFrame*> out;
        for (QMdiSubWindow* w : frame.findChild<QMdiArea*>()->subWindowList())
            if (auto* f = dynamic_cast<CChildFrame*>(w)) out.push_back(f);
        return out;
    }

    testing::TempDir dir;
    Seeded seeded;
    CSulcanApp app;
    testing::ScriptedUi ui;
    CMainFrame frame;
};

TEST_F(ViewerTest, ACubeShowsItsFrontFaceOnTheBackgroundAndNoBackFaces) {
    C3DFrame& v = Open(Cube(10, 30));
    EXPECT_EQ(v.windowTitle(), msg::viewer::kTitle);
    QImage image = Picture();
    const int w = image.width(), h = image.height();
    EXPECT_EQ(Text(At(image, w / 2, h / 2)), Text(kFront));
    EXPECT_EQ(Text(At(image, 2, 2)), Text(kBackground));
    EXPECT_EQ(Text(At(image, w - 3, h - 3)), Text(kBackground));

    // Turned a quarter about y, the -x face looks at the viewer.
    v.model().camera().SetRotation(0, 90, 0);
    EXPECT_EQ(Text(At(Picture(), w / 2, h / 2)), "40,40,200");

    // Without its front face the cube's inside is the back of the other faces: culled.
    Open(Cube(10, 30, false));
    image = Picture();
    EXPECT_EQ(Text(At(image, w / 2, h / 2)), Text(kBackground));
    // Points only: nothing between the corners.
    frame.viewer()->action(kCmdPointsOnly)->trigger();
    Open(Cube(10, 30));  // a new mesh keeps "points only" off
    EXPECT_EQ(frame.viewer()->model().state().pointsOnly, 0);
    frame.viewer()->action(kCmdPointsOnly)->trigger();
    EXPECT_EQ(Text(At(Picture(), w / 2, h / 2)), Text(kBackground));
}

TEST_F(ViewerTest, StripsAndSeparateTrianglesDrawTheSamePicture) {
    const SurfaceMesh& wm = PhantomWhiteMatter();
    ASSERT_GT(wm.strips.size(), 10u);
    for (const bool flat : {false, true}) {
        C3DFrame& strips = Open(Copy(wm));
        strips.model().camera().SetRotation(-60, 10, 30);
        if (flat) strips.action(kCmdSmoothShaded)->trigger();
        const QImage a = Picture();
        C3DFrame& triangles = Open(AsSeparateTriangles(wm));
        triangles.model().camera().SetRotation(-60, 10, 30);
        if (flat) triangles.action(kCmdSmoothShaded)->trigger();
        const QImage b = Picture();
        int drawn = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) drawn += a.pixel(x, y) != a.pixel(0, 0);
        EXPECT_GT(drawn, a.width() * a.height() / 10);
        EXPECT_TRUE(a == b) << (flat ? "flat" : "smooth");
    }
}

TEST_F(ViewerTest, LightsStayWithTheViewerWhileTheMeshTurns) {
    C3DFrame& v = Open(Cube(10, 30));
    Trigger("&Enable lighting");
    ViewerState& s = v.model().state();
    const int w = Picture().width() / 2, h = Picture().height() / 2;
    // No light on: the global ambient (0.2) times the vertex colours.
    EXPECT_EQ(Text(At(Picture(), w, h)), "40,8,8");
    // A wall of light from +z in eye coordinates (no spot: cut-off 180), without highlights:
    // the light's ambient (0.2) and diffuse (0.5) are added.
    s.lightOn[2] = 1;
    s.lightPosition[2][0] = s.lightPosition[2][1] = 0;
    s.lightPosition[2][2] = 1, s.lightPosition[2][3] = 0, s.lightPosition[2][4] = 180;
    for (int c = 0; c < 3; ++c) s.lightDiffuse[2][c] = 0.5f, s.lightSpecular[2][c] = 0;
    EXPECT_EQ(Text(At(Picture(), w, h)), "180,36,36");
    // Turned, the face now in front takes the same light: the light did not turn.
    v.model().camera().SetRotation(0, 90, 0);
    EXPECT_EQ(Text(At(Picture(), w, h)), "36,36,180");
}

TEST_F(ViewerTest, DoubleClickingAFacePicksItsTrianglesVoxelForEverySliceView) {
    C3DFrame& v = Open(Cube(10, 30));
    doc().SetCursor(5, 6, 7, 1, false);
    // Inside the front face's first triangle, (10,10) (30,10) (30,30): centroid (23.3, 16.7, 30).
    QTest::mouseDClick(v.view(), Qt::LeftButton, {}, Screen(25, 15));
    QApplication::processEvents();
    int32_t x, y, z, o;
    ASSERT_TRUE(doc().GetCursor(x, y, z, o));
    EXPECT_EQ((std::array<int32_t, 4>{x, y, z, o}), (std::array<int32_t, 4>{23, 17, 30, 1}));
    // The slice view follows although "XYZLock" is off.
    ASSERT_EQ(SliceFrames().size(), 1u);
    EXPECT_EQ(SliceFrames()[0]->view()->model().point(), (std::array<int32_t, 3>{23, 17, 30}));
    EXPECT_EQ(app.settings().xyzLock(), 0);

    // The other triangle of the face, then empty space: nothing changes there.
    QTest::mouseDClick(v.view(), Qt::LeftButton, {}, Screen(15, 25));
    ASSERT_TRUE(doc().GetCursor(x, y, z, o));
    EXPECT_EQ((std::array<int32_t, 3>{x, y, z}), (std::array<int32_t, 3>{17, 23, 30}));
    QTest::mouseDClick(v.view(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(doc().GetCursor(x, y, z, o));
    EXPECT_EQ((std::array<int32_t, 3>{x, y, z}), (std::array<int32_t, 3>{17, 23, 30}));
}

TEST_F(ViewerTest, TheCurrentSliceAndPointShowInTheirColours) {
    // A square at z = 0 whose bounds reach 10 in front of it, so that the slab stands out.
    SurfaceMesh m;
    AddQuad(m, {0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}, {128, 128, 128});
    m.bounds = {0, 40, 0, 40, -10, 10};
    C3DFrame& v = Open(WithBounds(std::move(m)));
    doc().SetCursor(10, 20, 0, 2, false);  // coronal: the plane x = 10, blue
    const auto pixel = [&](float x, float y) {
        const QPoint p = Screen(x, y);
        return Text(At(Picture(), p.x(), p.y()));
    };
    EXPECT_EQ(pixel(10.5f, 5), "128,128,128");
    Trigger("Current &slice\tCtrl+S");
    EXPECT_EQ(v.model().state().showCurrentSlice, 1);
    EXPECT_EQ(pixel(10.5f, 5), "0,0,255");
    // Opaque on the screen too, whatever alpha the boxes are drawn with.
    EXPECT_EQ(Picture().pixelColor(Screen(10.5f, 5)).alpha(), 255);
    EXPECT_EQ(pixel(30, 5), "128,128,128");
    EXPECT_EQ(pixel(30, 20.5f), "128,128,128");
    // With the point: a bar across the slab in its colour, the strip at y = 20 in green.
    Trigger("Current &point\tCtrl+P");
    EXPECT_EQ(pixel(30, 20.5f), "0,0,255");
    EXPECT_EQ(pixel(10.5f, 20.5f), "0,255,0");
    // Moving the cursor moves the marks.
    doc().SetCursor(30, 20, 0, 2, true);
    EXPECT_EQ(pixel(10.5f, 5), "128,128,128");
    EXPECT_EQ(pixel(30.5f, 5), "0,0,255");
}

TEST_F(ViewerTest, MenuToolbarAndCommands) {
    C3DFrame& v = Open(Cube(10, 30));
    // The viewer's menu while it is active, with the main window's commands in it.
    QStringList titles;
    for (QAction* a : frame.menuBar()->actions())
        if (a->isVisible()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Lighting", "&View", "&Window", "&Help"}));
    for (const char* text : {"Project...", "Close &3D Viewer", "E&xit Sulcan", "File Lo&cations",
                             "&Gloss / Ambient light", "How to use &lights", "&About Sulcan..."}) {
        bool found = false;
        for (QMenu* m : frame.menuBar()->findChildren<QMenu*>())
            for (QAction* a : m->actions()) found = found || a->text() == text;
        EXPECT_TRUE(found) << text;
    }
    EXPECT_EQ(v.toolBar()->actions().size(), 22);
    EXPECT_EQ(v.action(kCmdCurrentSlice)->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_FALSE(v.action(kCmdAddLight)->isEnabled());
    Trigger("&Enable lighting");
    EXPECT_TRUE(v.action(kCmdAddLight)->isEnabled());
    EXPECT_TRUE(v.action(kCmdEnableLighting)->isChecked());

    ui.Expect(msg::viewer::kHowToInteract);
    Trigger("How to &interact with the 3D view");
    ui.Expect(msg::viewer::kHowToUseLights);
    Trigger("How to use &lights");

    // Ctrl+P reaches the viewer's item while the viewer has the focus.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    v.view()->setFocus();
    QTest::keyClick(v.view(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(v.model().state().showCurrentPoint, 1);
    testing::SaveScreenshot(&frame, "viewer_main_window");

    // The slice view's menu offers to close it; the viewer's own item does so too.
    frame.findChild<QMdiArea*>()->setActiveSubWindow(SliceFrames()[0]);
    QApplication::processEvents();
    EXPECT_NE(frame.Action("&3D", msg::viewer::kCloseCommand), nullptr);
    frame.findChild<QMdiArea*>()->setActiveSubWindow(&v);
    QApplication::processEvents();
    // Maximising fills the client area with an ordinary window.
    v.showMaximized();
    QTest::qWait(20);
    EXPECT_FALSE(v.isMaximized());
    EXPECT_EQ(v.geometry(), frame.findChild<QMdiArea*>()->viewport()->rect());
    v.setGeometry(30, 40, 400, 300);
    Trigger(msg::viewer::kCloseMenuItem);
    EXPECT_EQ(frame.viewer(), nullptr);
    QApplication::processEvents();
    EXPECT_NE(frame.Action("&3D", msg::viewer::kOpenCommand), nullptr);

    // "Open 3D Viewer" asks for a mesh at once; cancelled, the viewer stays without one.
    ui.CancelFile();
    Trigger(msg::viewer::kOpenCommand);
    ASSERT_NE(frame.viewer(), nullptr);
    EXPECT_EQ(frame.viewer()->geometry(), QRect(30, 40, 400, 300));  // where it was closed
    EXPECT_EQ(frame.viewer()->model().mesh(), nullptr);
    EXPECT_FALSE(frame.viewer()->action(kCmdSaveMesh)->isEnabled());
    EXPECT_EQ(Text(At(Picture(), 5, 5)), Text(kBackground));
}

TEST_F(ViewerTest, TheProjectionDialogAppliesOnlyOnApply) {
    C3DFrame& v = Open(Cube(10, 30));
    v.model().camera().SetRotation(10, 20, 30);
    const Matrix4 before = v.model().camera().model();
    bool shown = false;
    testing::WhenModalShown([&](QWidget* w) {
        shown = true;
        auto* d = dynamic_cast<CProjectionDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->field(ProjectionDialogModel::kZRotate)->text(), "30");
        // Opened in the bottom-right corner of the main window's client area.
        const QRect area(frame.findChild<QMdiArea*>()->mapToGlobal(QPoint(0, 0)),
                         frame.findChild<QMdiArea*>()->size());
        EXPECT_LE(std::abs(d->frameGeometry().bottomRight().x() - area.bottomRight().x()), 2);
        d->button(msg::projection::kDefaults)->click();
        EXPECT_EQ(d->field(ProjectionDialogModel::kXRotate)->text(), "180");
        testing::SaveScreenshot(d, "viewer_projection_dialog");
        d->button(msg::projection::kClose)->click();
    });
    Trigger("&Orientation and spin");
    EXPECT_TRUE(shown);
    EXPECT_EQ(v.model().camera().model(), before);

    testing::WhenModalShown([&](QWidget* w) {
        auto* d = dynamic_cast<CProjectionDialog*>(w);
        d->button(msg::projection::kDefaults)->click();
        d->field(ProjectionDialogModel::kSpeed)->setText("30");
        d->enable()->setChecked(true);
        d->button(msg::projection::kApplyAndClose)->click();
    });
    Trigger("&Orientation and spin");
    EXPECT_NEAR(v.model().camera().GetRotation().x, 180, 1e-3);
    EXPECT_EQ(v.model().state().spinActive, 1);
    // The spin turns the mesh on the repaint timer while the view has the focus.
    v.view()->setFocus();
    const Matrix4 start = v.model().camera().model();
    for (int i = 0; i < 20 && v.model().camera().model() == start; ++i) QTest::qWait(50);
    EXPECT_NE(v.model().camera().model(), start);
    EXPECT_GT(v.model().timerInterval(), 0);
}

TEST_F(ViewerTest, AProjectReopensTheViewerOnItsMeshWithItsCamera) {
    ASSERT_TRUE(WriteQxmFile(*Cube(10, 30), nullptr, dir / "cube.QxM"));
    ui.ChooseFileAs(dir / "cube.QxM");
    Trigger(msg::viewer::kOpenCommand);
    C3DFrame* v = frame.viewer();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->model().mesh(), nullptr);
    EXPECT_EQ(v->model().state().MeshFileName(), dir / "cube.QxM");
    // Saved under another name, the viewer's mesh is that file from now on.
    ui.ChooseFileAs(dir / "copy").Reply(Answer::Ok);
    Trigger("Save 3&D mesh");
    // The same mesh; the trailer now holds the project's settings.
    const size_t meshBytes = qxm::kHeaderBytes + 36 * qxm::kRecordBytes;
    EXPECT_EQ(testing::ReadWholeFile(dir / "copy.QxM").substr(0, meshBytes),
              testing::ReadWholeFile(dir / "cube.QxM").substr(0, meshBytes));
    EXPECT_EQ(v->model().state().MeshFileName(), dir / "copy.QxM");
    Picture();
    v->model().camera().SetRotation(0, 0, 40);
    v->model().camera().SetZoom(2);
    v->model().state().showCurrentPoint = 1;
    v->model().state().useLighting = 1;

    ui.Expect(msg::kSaveProjectSettings, Answer::Yes);
    Trigger("&Close project");
    EXPECT_EQ(frame.viewer(), nullptr);
    // Whatever the registry says meanwhile, the project's own state comes back with it.
    seeded.profile.SetInt(kSettingsSection, setting::kZoom, 50000);
    seeded.profile.SetInt(kSettingsSection, setting::kUseLighting, 0);
    Trigger(("&1 " + dir / "brain.qxp").c_str());
    ASSERT_NE(frame.session().project(), nullptr);
    v = frame.viewer();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->model().mesh(), nullptr);
    Picture();
    EXPECT_NEAR(v->model().camera().GetRotation().z, 40, 1e-2);
    EXPECT_NEAR(v->model().camera().GetZoom(), 2, 1e-3);
    EXPECT_EQ(v->model().state().useLighting, 1);
    // The toolbar shows the restored state at once, before any menu opened.
    EXPECT_TRUE(v->action(kCmdEnableLighting)->isChecked());
    EXPECT_TRUE(v->action(kCmdCurrentPoint)->isChecked());
    EXPECT_EQ(v->model().state().showCurrentPoint, 1);
    EXPECT_EQ(v->model().state().MeshFileName(), dir / "copy.QxM");

    // The About dialog names the driver once a viewer has run.
    bool named = false;
    testing::WhenModalShown([&](QWidget* w) {
        for (QLabel* l : w->findChildren<QLabel*>())
            named = named || l->text().contains("Open GL Vendor: ");
        if (auto* d = qobject_cast<QDialog*>(w)) d->accept();
    });
    Trigger("&About Sulcan...");
    EXPECT_TRUE(named);
}

TEST_F(ViewerTest, ScreenshotsOfAPhantomsWhiteMatter) {
    C3DFrame& v = Open(Copy(PhantomWhiteMatter()));
    v.setGeometry(10, 10, 620, 560);
    QApplication::processEvents();
    const auto shot = [&](const char* name) {
        const QImage image = Picture();
        image.save(QString(SULCAN_SCREENSHOT_DIR) + "/" + name + ".png");
        int drawn = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4) drawn += At(image, x, y) != kBackground;
        return drawn;
    };
    v.model().camera().SetRotation(-70, 0, 200);
    testing::SaveScreenshot(&frame, "viewer_phantom_window");
    const int plain = shot("viewer_plain");
    v.action(kCmdSmoothShaded)->trigger();
    const int flat = shot("viewer_flat");
    v.action(kCmdSmoothShaded)->trigger();
    v.action(kCmdPointsOnly)->trigger();
    const int points = shot("viewer_points");
    v.action(kCmdPointsOnly)->trigger();
    doc().SetCursor(30, 32, 34, 0, false);
    doc().settings().SetVoxelSize(0.9375f, 0.9375f, 1.2f);
    v.action(kCmdCurrentSlice)->trigger();
    v.action(kCmdCurrentPoint)->trigger();
    const int highlighted = shot("viewer_highlighted");
    // Lit by a spot light above and to the right of the viewer, as "Add light" places one.
    v.action(kCmdCurrentSlice)->trigger();
    v.action(kCmdCurrentPoint)->trigger();
    Trigger("&Enable lighting");
    ViewerState& s = v.model().state();
    s.lightOn[0] = 1;
    const float position[6] = {0.75f, 0.75f, 0.75f, 1, 30, 5};
    std::copy_n(position, 6, s.lightPosition[0]);
    for (int c = 0; c < 3; ++c) s.lightAmbient[0][c] = 0, s.lightDirection[0][c] = -1;
    shot("viewer_lit");
    EXPECT_GT(plain, 1000);
    EXPECT_EQ(flat, plain);
    EXPECT_LT(points, plain);
    EXPECT_GT(highlighted, plain);
}

TEST_F(ViewerTest, LoadMeshShowsAGiftiSurfaceAsTheBuildsMeshIsShown) {
    const SurfaceMesh& wm = PhantomWhiteMatter();
    const std::string gifti = dir / "lh.wm.surf.gii";
    ASSERT_TRUE(WriteSurfaceFile(gifti, wm, {SurfaceFormat::Gifti, SurfaceFrame::Millimetre}));
    C3DFrame& v = Open(Copy(wm));
    v.setGeometry(10, 10, 620, 560);
    QApplication::processEvents();
    const QImage built = Picture();

    // Through the real command, the name choosing the reader under "All files".
    ui.ChooseFileAs(gifti, kMeshFilterAll);
    v.action(kCmdLoadMesh)->trigger();
    ASSERT_NE(v.model().mesh(), nullptr);
    EXPECT_EQ(v.model().state().MeshFileName(), gifti);
    EXPECT_FALSE(v.model().meshSlot().buildMillimetres);
    EXPECT_TRUE(ui.allAnswered());
    const QImage loaded = Picture();
    // The same picture: the points come back where they were and the colours (the curvature's
    // greys) from the companion .rgba.gii; only edge pixels may fall differently.
    EXPECT_TRUE(std::filesystem::exists(dir / "lh.wm.rgba.gii"));
    int covered = 0, differ = 0;
    for (int y = 0; y < loaded.height(); ++y)
        for (int x = 0; x < loaded.width(); ++x) {
            const Rgb a = At(built, x, y), b = At(loaded, x, y);
            covered += a != kBackground;
            differ += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6;
        }
    EXPECT_GT(covered, 10000);
    EXPECT_LT(differ, covered / 100) << differ << " of " << covered;

    v.model().camera().SetRotation(-70, 0, 200);
    Picture().save(QString(SULCAN_SCREENSHOT_DIR) + "/viewer_gifti_loaded.png");
    testing::SaveScreenshot(&frame, "viewer_gifti_window");
}

// ---------------------------------------------------------------- sulcan-tool render

struct ToolRun {
    int code;
    std::string out, err;
};
ToolRun Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = tool::RunTool(args, {out, err});
    return {code, out.str(), err.str()};
}

std::vector<uint8_t> ReadTiffPixels(const std::string& path, uint32_t& w, uint32_t& h) {
    std::vector<uint8_t> pixels;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return pixels;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    pixels.resize(size_t(w) * h * 3);
    for (uint32_t row = 0; row < h; ++row) TIFFReadScanline(t, &pixels[size_t(row) * w * 3], row);
    TIFFClose(t);
    return pixels;
}

TEST(RenderTool, DrawsTheMeshAsTheViewerDoesIntoATiff) {
    if (NeedsDisplay()) GTEST_SKIP() << "needs an X display (xvfb-run)";
    testing::TempDir dir;
    ASSERT_TRUE(WriteQxmFile(*Cube(10, 30), nullptr, dir / "cube.QxM"));
    ToolRun r = Tool({"render", dir / "cube.QxM", dir / "cube.tif", "--size", "120x90",
                      "--background", "10,20,30"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wrote " + dir / "cube.tif" + " (120x90, 12 triangles)\n");
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> p = ReadTiffPixels(dir / "cube.tif", w, h);
    ASSERT_EQ(w, 120u);
    ASSERT_EQ(h, 90u);
    const auto at = [&](uint32_t x, uint32_t y) {
        const uint8_t* q = &p[(size_t(y) * w + x) * 3];
        return Text({q[0], q[1], q[2]});
    };
    EXPECT_EQ(at(60, 45), Text(kFront));
    EXPECT_EQ(at(1, 1), "10,20,30");
    // Turned, zoomed into a corner of the face, as points.
    r = Tool({"render", dir / "cube.QxM", dir / "turned.tif", "--size", "120x90", "--rotate",
              "0,-90,0"});
    ASSERT_EQ(r.code, 0) << r.err;
    p = ReadTiffPixels(dir / "turned.tif", w, h);
    EXPECT_EQ(at(60, 45), "200,200,40");  // +x
    r = Tool({"render", dir / "cube.QxM", dir / "points.tif", "--size", "120x90", "--points"});
    ASSERT_EQ(r.code, 0) << r.err;
    p = ReadTiffPixels(dir / "points.tif", w, h);
    EXPECT_EQ(at(60, 45), "0,0,0");

    r = Tool({"render", dir / "missing.QxM", dir / "x.tif"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(msg::mesh_files::kReadError), std::string::npos);
    // The formats of other tools by their names; their reader says what is wrong.
    ASSERT_TRUE(WriteSurfaceFile(dir / "cube.ply", *Cube(10, 30), {SurfaceFormat::Ply}));
    r = Tool({"render", dir / "cube.ply", dir / "ply.tif", "--size", "120x90", "--background",
              "10,20,30"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wrote " + dir / "ply.tif" + " (120x90, 12 triangles)\n");
    p = ReadTiffPixels(dir / "ply.tif", w, h);
    EXPECT_NE(at(60, 45), "10,20,30");
    testing::WriteWholeFile(dir / "bad.ply", "ply\n");
    std::string reason;
    ASSERT_FALSE(ReadSurfaceFile(dir / "bad.ply", SurfaceFormat::Ply, reason));
    r = Tool({"render", dir / "bad.ply", dir / "x.tif"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "sulcan-tool: " + reason + "\n");
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"render", "a.QxM"},
          {"render", "a.QxM", "b.tif", "--size", "0x10"},
          {"render", "a.QxM", "b.tif", "--rotate", "1,2"},
          {"render", "a.QxM", "b.tif", "--background", "1,2,300"}}) {
        r = Tool(bad);
        EXPECT_EQ(r.code, 2) << bad.back();
    }
}

}  // namespace
}  // namespace sulcan
