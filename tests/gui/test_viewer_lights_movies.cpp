// The 3D viewer's lights, snapshots and movies on a real OpenGL context (Mesa under the virtual
// display): lit pictures read back, markers drawn and picked, the light dialogs, "Save as TIFF",
// movies through their dialog and through sulcan-tool, with the frames read back by libtiff.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <GL/gl.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "app/AppSettings.h"
#include "app/qt/CMainFrame.h"
#include "mesh/build_job.h"
#include "mesh/mesh_files.h"
#include "platform/MemoryProfile.h"
#include "platform/qt/CInfoDialog.h"
#include "platform/testing/ScriptedUi.h"
#include "slices/image_export.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/viewer_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tool_run.h"
#include "viewer3d/light_dialogs.h"
#include "viewer3d/movie_dialog.h"
#include "viewer3d/qt/C3DFrame.h"
#include "viewer3d/qt/C3DView.h"
#include "viewer3d/qt/CLightDialog.h"
#include "viewer3d/qt/CMovieDialog.h"
#include "volume/CSulcanDoc.h"
#include "volume/anatomy_file.h"
#include "volume/phantom.h"
#include "worker/WorkerTask.h"
#include "worker/qt/CWorkerThreadDialog.h"

namespace sulcan {
namespace {

using P3 = std::array<float, 3>;
using testing::NeedsDisplay;
using testing::PhantomWhiteMatter;
using testing::Text;
// Colour of the viewer's empty background; the movie tests count a pixel as drawn when it differs
// from this.
const Rgb kBackground = testing::kViewerBackground;

// A square [0, 40]² at z = 0 facing the unturned view, in one colour.
std::unique_ptr<SurfaceMesh> Square(Rgb colour) {
    // Builds six separate vertices, three per triangle, all with the normal +z and the same
    // colour.
    auto m = std::make_unique<SurfaceMesh>();
    // The two triangles are (0,0)-(40,0)-(40,40) and (0,0)-(40,40)-(0,40), both counter-clockwise
    // seen from +z, so together they cover the whole square.
    const P3 corners[6] = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 0, 0}, {40, 40, 0}, {0, 40, 0}};
    for (const P3& p : corners) {
        MeshVertex v;
        v.x = p[0], v.y = p[1], v.z = p[2];
        v.nx = 0, v.ny = 0, v.nz = 1;
        v.red = colour.r, v.green = colour.g, v.blue = colour.b;
        m->vertices.push_back(v);
    }
    // Set by hand and must match the vertex list: six vertices, three per triangle, give 2.
    m->triangleCount = 2;
    // Per-axis minimum and maximum; the z range is zero because the square is flat.
    m->bounds = {0, 40, 0, 40, 0, 0};
    return m;
}

// Reads one pixel as Rgb and drops alpha; pixelColor converts from whatever format the image has.
Rgb At(const QImage& image, QPoint p) {
    const QColor c = image.pixelColor(p);
    return {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
}

// Sum of the three channels, from 0 to 765; for example, the ambient-only grey 26,26,26 gives 78.
int Brightness(Rgb c) {
    return c.r + c.g + c.b;
}

// Reads the file one scanline at a time into a packed buffer of three bytes per pixel, top row
// first. On an unopenable file it returns an empty vector with w and h left at 0.
std::vector<uint8_t> ReadTiffPixels(const std::string& path, uint32_t& w, uint32_t& h) {
    std::vector<uint8_t> pixels;
    // Reset first so a failed open reports 0×0 rather than the caller's old values.
    w = h = 0;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t) return pixels;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    pixels.resize(size_t(w) * h * 3);
    for (uint32_t row = 0; row < h; ++row) TIFFReadScanline(t, &pixels[size_t(row) * w * 3], row);
    TIFFClose(t);
    return pixels;
}

// True when stat succeeds, for files and directories alike.
bool Exists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

// A TIFF read back as an image, so that frames can be compared and looked at.
QImage ReadTiff(const std::string& path) {
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = ReadTiffPixels(path, w, h);
    if (pixels.empty()) return {};
    // The QImage built here only wraps the vector's buffer, so copy() detaches it before `pixels`
    // is destroyed; the stride w×3 matches the packed rows.
    return QImage(pixels.data(), int(w), int(h), int(w) * 3, QImage::Format_RGB888).copy();
}

// Counts every pixel whose colour differs from `background`, pixel by pixel through At().
int DrawnPixels(const QImage& image, Rgb background) {
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) drawn += At(image, QPoint(x, y)) != background;
    return drawn;
}

class LightsTest : public ::testing::Test {
  protected:
    // Holds the profile and seeds its background. It is declared before `app`, so the seeded
    // profile exists before CSulcanApp is built from it.
    struct Seeded {
        testing::ClassicProfile profile;
        Seeded() {
            testing::SeedViewerBackground(profile);
        }
    };

    // Relies on member declaration order: dir, seeded and app are built before ui, and ui is built
    // before the frame that is given its address.
    LightsTest() : app({}, seeded.profile), frame(app, &ui) {
        frame.resize(1100, 860);
        frame.show();
    }
    void SetUp() override {
        if (NeedsDisplay()) GTEST_SKIP() << "the 3D view needs an X display (xvfb-run)";
    }
    void Trigger(const QString& text) { testing::TriggerAction(frame, text); }
    C3DFrame& Open(std::unique_ptr<SurfaceMesh> mesh) {
        return testing::OpenViewer(frame, std::move(mesh));
    }
    // Dereferences the frame's viewer, so it is valid only after Open().
    C3DFrame& viewer() { return *frame.viewer(); }
    ViewerState& state() { return viewer().model().state(); }
    // Renders the view and reads back its OpenGL framebuffer.
    QImage Picture() { return viewer().view()->grabFramebuffer(); }
    // Where a point of eye space (units of the radius, as lights are placed) shows in the
    // unzoomed, unpanned view.
    QPoint Screen(float x, float y) {
        C3DView& view = *viewer().view();
        // The scale s is half the shorter side, so ±1 R reaches the edge of the shorter axis.
        // Screen y grows downward, hence the minus. For example, on a 600×400 view s = 200, and
        // (0.5, 0.5) maps to (400, 100).
        const int w = view.width(), h = view.height();
        const float s = float(std::min(w, h)) / 2;
        return QPoint(int(std::lround(w / 2.0f + x * s)), int(std::lround(h / 2.0f - y * s)));
    }
    void SetLight(int i, P3 position, float w, float cutoff, P3 direction, Rgb diffuse) {
        // Writes straight into the viewer state, bypassing the dialogs. Slot i is zero-based,
        // while LightAt reports i + 1.
        ViewerState& s = state();
        s.lightOn[i] = 1;
        // The six slots are x, y, z, w, cutoff and then 5. In these tests, w = 1 with cutoff 180
        // is a point source, a smaller cutoff makes a spotlight, and w = 0 is a wall of light.
        const float p[6] = {position[0], position[1], position[2], w, cutoff, 5};
        std::copy_n(p, 6, s.lightPosition[i]);
        std::copy_n(direction.data(), 3, s.lightDirection[i]);
        // Converts 0–255 to 0–1 with alpha 1. Ambient and specular are zeroed so that only the
        // diffuse term changes the picture.
        const float d[4] = {diffuse.r / 255.0f, diffuse.g / 255.0f, diffuse.b / 255.0f, 1};
        std::copy_n(d, 4, s.lightDiffuse[i]);
        std::fill_n(s.lightAmbient[i], 3, 0.0f);
        std::fill_n(s.lightSpecular[i], 3, 0.0f);
    }

    // Declared first so it is destroyed last, after the frame and the app have let go of its
    // files.
    testing::TempDir dir;
    Seeded seeded;
    CSulcanApp app;
    testing::ScriptedUi ui;
    CMainFrame frame;
};

TEST_F(LightsTest, ALightOnTheViewersAxisBrightensTheSideFacingIt) {
    Open(Square({128, 128, 128}));
    Trigger("&Enable lighting");
    const QPoint centre = Screen(0, 0);
    const int ambientOnly = Brightness(At(Picture(), centre));
    // With lighting on and no light, only the 0.2 ambient remains: 128 × 0.2 = 25.6 rounds to 26,
    // so ambientOnly is 78.
    EXPECT_EQ(Text(At(Picture(), centre)), "26,26,26");  // 0.2 of the grey
    // In front of the square, shining at it: the side facing it lights up.
    SetLight(4, {0, 0, 2}, 1, 180, {0, 0, -1}, {255, 255, 255});
    const int lit = Brightness(At(Picture(), centre));
    EXPECT_GT(lit, ambientOnly + 200);
    // Behind it: the facing side stays dark.
    state().lightPosition[4][2] = -2;
    EXPECT_EQ(Brightness(At(Picture(), centre)), ambientOnly);
    // A wall of light from the front lights it evenly.
    state().lightPosition[4][2] = 1, state().lightPosition[4][3] = 0;
    EXPECT_EQ(At(Picture(), centre), At(Picture(), Screen(0.6f, -0.6f)));
    EXPECT_GT(Brightness(At(Picture(), centre)), ambientOnly + 200);

    // The gloss reaches the material as shininess trunc(gloss × 128.01).
    for (const auto& [gloss, shininess] : {std::pair{0.0f, 0.0f}, {1.0f, 128.0f}}) {
        state().gloss = gloss;
        // Painting applies the material; the view's context must then be made current to read GL
        // state, and it is released afterwards.
        Picture();
        viewer().view()->makeCurrent();
        GLfloat value = -1;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &value);
        viewer().view()->doneCurrent();
        EXPECT_EQ(value, shininess) << gloss;
    }
}

TEST_F(LightsTest, EveryLightThatIsOnHasAMarkerThatPicksIt) {
    C3DFrame& v = Open(Square({128, 128, 128}));
    // Lights 0, 3 and 6 are picked back as 1, 4 and 7.
    SetLight(0, {-0.5f, 0.5f, 1}, 1, 180, {0, 0, -1}, {255, 0, 0});  // point source: sphere
    SetLight(3, {0.5f, 0.5f, 1}, 1, 30, {1, 0, 0}, {0, 255, 0});     // spotlight: cone too
    SetLight(6, {0, -0.5f, 1}, 0, 180, {1, 0, 0}, {0, 0, 255});      // wall of light: cone too
    state().showLights = 1;
    // Unlit, the markers are not drawn, but a press on one still selects its light.
    EXPECT_EQ(Text(At(Picture(), Screen(-0.5f, 0.5f))), "128,128,128");
    EXPECT_EQ(v.model().LightAt(Screen(-0.5f, 0.5f).x(), Screen(-0.5f, 0.5f).y()), 1);
    Trigger("&Enable lighting");
    const QImage picture = Picture();
    // The point source's sphere is drawn in its diffuse colour at the light's own position.
    EXPECT_EQ(Text(At(picture, Screen(-0.5f, 0.5f))), "255,0,0");
    // The cones lie along -x of their lights (the open end faces along the direction).
    const float halfCone = 0.05f * 1.28f;  // half the height at z = 1, in units of R
    EXPECT_EQ(Text(At(picture, Screen(0.5f - halfCone, 0.5f))), "192,192,192");
    EXPECT_EQ(Text(At(picture, Screen(-halfCone, -0.5f))), "192,192,192");
    EXPECT_NE(Text(At(picture, Screen(0.5f + halfCone, 0.5f))), "192,192,192");
    // Expected pick values are light index + 1, and 0 at the centre, where only the square is.
    // Cone lights (expected value above 1) are sampled on their cone rather than at their
    // position.
    const std::pair<P3, int> picks[] = {
        {{-0.5f, 0.5f, 0}, 1}, {{0.5f, 0.5f, 0}, 4}, {{0, -0.5f, 0}, 7}, {{0, 0, 0}, 0}};
    for (const auto& [p, light] : picks) {
        const QPoint s = Screen(p[0] - (light > 1 ? halfCone : 0), p[1]);
        EXPECT_EQ(v.model().LightAt(s.x(), s.y()), light) << light;
    }
    // Hidden lights are not there for the mouse.
    Trigger("&Show lights");
    EXPECT_EQ(v.model().LightAt(Screen(-0.5f, 0.5f).x(), Screen(-0.5f, 0.5f).y()), 0);
    Trigger("&Show lights");

    // A right drag on the light moves it away from the viewer; the mesh stays.
    const Matrix4 mesh = v.model().camera().model();
    const QPoint at = Screen(-0.5f, 0.5f);
    // The press alone selects light 1. Dragging down by an eighth of the view height takes its z
    // from 1 to about 0.5.
    QTest::mousePress(v.view(), Qt::RightButton, {}, at);
    EXPECT_EQ(v.model().selectedLight(), 1);
    QTest::mouseMove(v.view(), at + QPoint(0, v.view()->height() / 8));
    QTest::mouseRelease(v.view(), Qt::RightButton, {}, at + QPoint(0, v.view()->height() / 8));
    EXPECT_NEAR(state().lightPosition[0][2], 0.5f, 0.02f);
    EXPECT_EQ(v.model().camera().model(), mesh);

    // A right double-click on a light switches it off.
    QTest::mouseDClick(v.view(), Qt::RightButton, {}, Screen(-halfCone, -0.5f));
    EXPECT_EQ(state().lightOn[6], 0);
    EXPECT_EQ(state().lightOn[3], 1);
}

TEST_F(LightsTest, LightingCommandsAndTheLightDialog) {
    C3DFrame& v = Open(Square({128, 128, 128}));
    // Add light stays disabled until lighting is enabled.
    EXPECT_FALSE(v.action(kCmdAddLight)->isEnabled());
    Trigger("&Enable lighting");
    // Delete all lights stays disabled while no light is on.
    EXPECT_FALSE(v.action(kCmdDeleteAllLights)->isEnabled());
    Trigger("&Add light");
    EXPECT_EQ(state().lightOn[0], 1);
    EXPECT_TRUE(v.action(kCmdDeleteAllLights)->isEnabled());
    Trigger("&Show lights");
    // Light 1 at (0.75, 0.75, 0.75) R; a left double-click on it opens its dialog.
    const QPoint marker = Screen(0.75f, 0.75f);
    // ASSERT rather than EXPECT: without a marker there, the double-click would open no dialog.
    ASSERT_EQ(v.model().LightAt(marker.x(), marker.y()), 1);
    bool shown = false;
    // The handler must be registered before the double-click, because the dialog runs modally and
    // blocks the test until it closes.
    testing::WhenModalShown([&](QWidget* w) {
        shown = true;
        auto* d = dynamic_cast<CLightDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), msg::light_dialog::kTitle);
        // A freshly added light is a spotlight, and Apply stays disabled until something is
        // changed.
        EXPECT_TRUE(d->typeButton(LightType::Spotlight)->isChecked());
        EXPECT_FALSE(d->button(msg::light_dialog::kApply)->isEnabled());
        EXPECT_EQ(d->field(LightDialogModel::kPositionX)->text(), "0.75");
        EXPECT_EQ(d->field(LightDialogModel::kExponent)->text(), "5");
        EXPECT_EQ(d->swatch(LightDialogModel::kDiffuse)->palette().color(QPalette::Window),
                  QColor(255, 255, 255));
        // Bottom-right on the main window's client area.
        const QMdiArea* area = frame.findChild<QMdiArea*>();
        // The MDI area's rectangle in global coordinates, for comparison with the dialog's frame;
        // 2 pixels of slack are allowed.
        const QRect client(area->mapToGlobal(QPoint(0, 0)), area->size());
        EXPECT_LE(std::abs(d->frameGeometry().bottom() - client.bottom()), 2);
        testing::SaveScreenshot(d, "viewer_light_dialog");
        // A point source: the spotlight's edits are read-only.
        d->typeButton(LightType::PointSource)->click();
        EXPECT_TRUE(d->field(LightDialogModel::kCutoff)->isReadOnly());
        EXPECT_FALSE(d->field(LightDialogModel::kPositionX)->isReadOnly());
        EXPECT_TRUE(d->button(msg::light_dialog::kApply)->isEnabled());
        testing::SaveScreenshot(d, "viewer_light_dialog_point_source");
        d->field(LightDialogModel::kPositionZ)->setText("2");
        d->button(msg::light_dialog::kOk)->click();
    });
    QTest::mouseDClick(v.view(), Qt::LeftButton, {}, marker);
    EXPECT_TRUE(shown);
    EXPECT_EQ(state().lightPosition[0][2], 2);
    // After the switch to point source, OK stores cutoff 180 along with the new z of 2.
    EXPECT_EQ(state().lightPosition[0][4], 180);

    // "&Gloss / Ambient light".
    testing::WhenModalShown([&](QWidget* w) {
        auto* d = dynamic_cast<CGlossDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->gloss()->text(), "1");
        // Queues the colour that the Edit button's colour chooser will return: 153/255 = 0.6
        // becomes the blue ambient component checked below.
        ui.ChooseColourAs({51, 102, 153});
        d->button(msg::gloss_dialog::kEdit)->click();
        d->gloss()->setText("0.5");
        testing::SaveScreenshot(d, "viewer_gloss_dialog");
        d->button(msg::gloss_dialog::kOk)->click();
    });
    Trigger("&Gloss / Ambient light");
    EXPECT_EQ(state().gloss, 0.5f);
    EXPECT_FLOAT_EQ(state().globalAmbient[2], 0.6f);

    Trigger("&Delete all lights");
    EXPECT_EQ(state().lightOn[0], 0);
    EXPECT_FALSE(v.action(kCmdDeleteAllLights)->isEnabled());
}

TEST_F(LightsTest, ScreenshotOfALitMeshWithItsMarkers) {
    C3DFrame& v = Open(std::make_unique<SurfaceMesh>(PhantomWhiteMatter()));
    // A fixed size makes the screenshots repeatable; processing events applies the resize before
    // the first render.
    v.setGeometry(10, 10, 620, 560);
    QApplication::processEvents();
    v.model().camera().SetRotation(-70, 0, 200);
    Trigger("&Enable lighting");
    Trigger("&Add light");  // the spotlight up and to the right, pointing back at the mesh
    // Light 1 is a warm point source; light 2, with w = 0, is a bluish wall of light pointing in
    // toward the mesh.
    SetLight(1, {-0.8f, -0.4f, 1.5f}, 1, 180, {0, 0, -1}, {255, 220, 160});
    SetLight(2, {-0.7f, 0.7f, 2}, 0, 180, {0.7f, -0.7f, -1}, {120, 160, 255});
    Trigger("&Show lights");
    const QImage image = Picture();
    image.save(QString(SULCAN_SCREENSHOT_DIR) + "/viewer_lit_with_markers.png");
    testing::SaveScreenshot(&frame, "viewer_lit_window");
    // Light 1's sphere marker is drawn in its diffuse colour at its screen position.
    EXPECT_EQ(Text(At(image, Screen(-0.8f, -0.4f))), "255,220,160");
}

TEST_F(LightsTest, SaveAsTiffWritesThePictureOfTheView) {
    PhantomOptions o;
    o.size = 32;
    const Phantom p = MakePhantom(o);
    // Saving records the TIFF name in a project, so a 32³ phantom project is created first.
    WriteAnatomyFile(dir / "brain.dat", p.anatomy.data(), p.dims, VoiBox::Whole(p.dims));
    // Queued answers to the two file prompts of New project, in the order they are asked.
    ui.ChooseFileAs(dir / "brain.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    C3DFrame& v = Open(Square({200, 40, 40}));
    const QImage shown = Picture();
    ui.ChooseFileAs(dir / "snap.tif");
    Trigger("Save as &TIFF");
    ASSERT_EQ(ui.prompts().back().file.title, msg::tiff::kSaveTitle);
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = ReadTiffPixels(dir / "snap.tif", w, h);
    ASSERT_EQ(w, uint32_t(v.view()->width()));
    ASSERT_EQ(h, uint32_t(v.view()->height()));
    // Pixel for pixel what the window shows, rows from the top.
    int differ = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* q = &pixels[(size_t(y) * w + x) * 3];
            differ += Rgb{q[0], q[1], q[2]} != At(shown, QPoint(int(x), int(y)));
        }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(frame.session().project()->settings().FileName(ProjectFile::Image, true),
              dir / "snap.tif");
    // Clearing the modified flag lets the project close without a save prompt.
    frame.session().project()->settings().SetModified(false);
    frame.session().CloseProject(false);
}

// ---------------------------------------------------------------- movies

// A turn about y in three frames.
const char* const kSpin =
    "% a third of a turn a frame\nSulcanMovie\n-70 0 0\n-70 120 0\n-70 240 0\n";

class MovieTest : public LightsTest {
  protected:
    // Each test gets its own three-frame script in the fresh temporary directory.
    MovieTest() { testing::WriteWholeFile(dir / "spin.script", kSpin); }
    // "Make mo&vie" with the dialog filled in; `during` runs after each frame is shown.
    void MakeMovie(const std::string& base, int width, int height) {
        // Fills in the script, base name and size, then presses OK. The frames are on disk once
        // Trigger returns, as the tests read them straight after.
        testing::WhenModalShown([&](QWidget* w) {
            auto* d = dynamic_cast<CMovieDialog*>(w);
            ASSERT_NE(d, nullptr);
            d->field(MovieDialogModel::kScript)
                ->setText(QString::fromStdString(dir / "spin.script"));
            d->field(MovieDialogModel::kBase)->setText(QString::fromStdString(base));
            d->field(MovieDialogModel::kWidth)->setText(QString::number(width));
            d->field(MovieDialogModel::kHeight)->setText(QString::number(height));
            d->button(msg::movie_dialog::kOk)->click();
        });
        Trigger("Make mo&vie");
    }
};

TEST_F(MovieTest, ThreeFramesAreWrittenAtTheirSizeAndTheViewerComesBack) {
    C3DFrame& v = Open(std::make_unique<SurfaceMesh>(PhantomWhiteMatter()));
    // Both the camera and showCurrentPoint are changed from their defaults, so the restore checks
    // below cover them.
    v.model().camera().SetRotation(0, 0, 30);
    state().showCurrentPoint = 1;
    const QRect geometry = v.geometry();
    const ViewerState before = v.model().CurrentState();
    const Matrix4 camera = v.model().camera().model();

    // The dialog as it opens without a project.
    testing::WhenModalShown([&](QWidget* w) {
        auto* d = dynamic_cast<CMovieDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Make movie");
        // Without a project the script field defaults to untitled.script in some folder, and the
        // width to 320.
        EXPECT_TRUE(d->field(MovieDialogModel::kScript)->text().endsWith("/untitled.script"));
        EXPECT_EQ(d->field(MovieDialogModel::kWidth)->text(), "320");
        testing::SaveScreenshot(d, "viewer_movie_dialog");
        bool explained = false;
        // Registered before the Script format button is clicked, since the information dialog is
        // modal inside the movie dialog.
        testing::WhenModalShown([&](QWidget* info) {
            auto* i = dynamic_cast<CInfoDialog*>(info);
            ASSERT_NE(i, nullptr);
            explained = true;
            EXPECT_EQ(i->windowTitle(), msg::movie_dialog::kFormatCaption);
            EXPECT_TRUE(i->textEdit()->toPlainText().contains("interpolate N"));
            testing::SaveScreenshot(i, "viewer_movie_script_format");
            i->accept();
        });
        d->button(msg::movie_dialog::kScriptFormat)->click();
        EXPECT_TRUE(explained);
        d->button(msg::movie_dialog::kCancel)->click();
    });
    Trigger("Make mo&vie");

    std::vector<QSize> shownAt;
    QImage shownFirst;
    // Called with a zero-based frame index after each frame is shown. It records the view size and
    // grabs frame 0 for comparison with the file.
    v.movieFrameShown = [&](int k) {
        shownAt.push_back(v.view()->size());
        if (k == 0) shownFirst = v.view()->grabFramebuffer();
    };
    MakeMovie(dir / "clip.TIFF", 200, 150);
    v.movieFrameShown = nullptr;
    EXPECT_EQ(shownAt, std::vector<QSize>(3, QSize(200, 150)));

    QImage frames[3];
    for (int k = 0; k < 3; ++k) {
        // Base clip.TIFF yields clip0001.TIFF to clip0003.TIFF: a four-digit number from 1 goes
        // before the extension, which keeps its case.
        const std::string name = dir / ("clip000" + std::to_string(k + 1) + ".TIFF");
        frames[k] = ReadTiff(name);
        ASSERT_EQ(frames[k].size(), QSize(200, 150)) << name;
        // At least a tenth of the frame must be drawn: more than 3000 of the 30000 pixels.
        EXPECT_GT(DrawnPixels(frames[k], kBackground), 200 * 150 / 10) << name;
        frames[k].save(QString(SULCAN_SCREENSHOT_DIR) + "/viewer_movie_frame" +
                       QString::number(k + 1) + ".png");
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    EXPECT_NE(frames[0], frames[2]);
    // The window showed the frame as it was written.
    EXPECT_EQ(shownFirst.convertToFormat(QImage::Format_RGB888), frames[0]);
    // Three script lines give exactly three frames.
    EXPECT_FALSE(Exists(dir / "clip0004.TIFF"));

    // The viewer has its size, camera and state back.
    EXPECT_EQ(v.geometry(), geometry);
    EXPECT_EQ(v.model().camera().model(), camera);
    EXPECT_TRUE(v.model().CurrentState() == before);
    EXPECT_EQ(DrawnPixels(Picture(), kBackground) > 0, true);
}

TEST_F(MovieTest, CancellingDuringTheThirdFrameDeletesTheFramesWritten) {
    C3DFrame& v = Open(std::make_unique<SurfaceMesh>(PhantomWhiteMatter()));
    const QRect geometry = v.geometry();
    bool cancelled = false;
    // k == 2 is the third frame.
    v.movieFrameShown = [&](int k) {
        if (k != 2) return;
        // Frames 1 and 2 are written by now, beside their names until the movie ends.
        EXPECT_TRUE(Exists(dir / "c0002.tif.part"));
        EXPECT_FALSE(Exists(dir / "c0001.tif"));
        // While a frame is shown, the active modal window is the movie's progress dialog.
        auto* progress = dynamic_cast<CWorkerThreadDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(progress->windowTitle().startsWith(msg::movie::kTaskTitle));
        progress->reject();  // as its Cancel button does
        cancelled = true;
    };
    MakeMovie(dir / "c", 160, 120);
    v.movieFrameShown = nullptr;
    EXPECT_TRUE(cancelled);
    // After the cancel, no finished or partial frame remains.
    for (const char* name : {"c0001.tif", "c0002.tif", "c0003.tif", "c0002.tif.part"})
        EXPECT_FALSE(Exists(dir / name)) << name;
    EXPECT_EQ(v.geometry(), geometry);
}

// ---------------------------------------------------------------- sulcan-tool movie

TEST(MovieTool, WritesTheFramesHeadlessAndCtrlCDeletesThem) {
    if (NeedsDisplay()) GTEST_SKIP() << "needs an X display (xvfb-run)";
    testing::TempDir dir;
    ASSERT_TRUE(WriteQxmFile(PhantomWhiteMatter(), nullptr, dir / "wm.QxM"));
    testing::WriteWholeFile(dir / "spin.script", kSpin);
    testing::ToolRun r = testing::Tool(
        {"movie", dir / "wm.QxM", dir / "spin.script", dir / "f", "--size", "120x90"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "wrote 3 frames, " + dir / "f0001.tif" + " to " + dir / "f0003.tif" + " (120x90)\n");
    EXPECT_NE(r.err.find(msg::movie::kTaskTitle), std::string::npos);
    QImage frames[3];
    for (int k = 0; k < 3; ++k) {
        frames[k] = ReadTiff(dir / ("f000" + std::to_string(k + 1) + ".tif"));
        ASSERT_EQ(frames[k].size(), QSize(120, 90));
        // Headless frames are counted against black, not the viewer's seeded background.
        EXPECT_GT(DrawnPixels(frames[k], {0, 0, 0}), 120 * 90 / 10);
    }
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);

    // A script that cannot be opened exits with 1, while missing arguments and a size without a
    // height exit with 2.
    r = testing::Tool({"movie", dir / "wm.QxM", dir / "missing.script", dir / "f"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Error - Unable to open script file!"), std::string::npos);
    EXPECT_EQ(testing::Tool({"movie", dir / "wm.QxM", dir / "spin.script"}).code, 2);
    EXPECT_EQ(testing::Tool({"movie", "a", "b", "c", "--size", "10"}).code, 2);

    // Ctrl+C in the middle of a long movie: it stops and deletes every frame it wrote.
    std::string longScript = "sulcanmovie\n";
    for (int k = 0; k < 5000; ++k) longScript += std::to_string(k % 360) + "\n";
    testing::WriteWholeFile(dir / "long.script", longScript);
    // Set before the fork so the child inherits it; the killed child's run is not checked for
    // leaks.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::vector<std::string> args = {
        SULCAN_TOOL_PATH, "movie",  dir / "wm.QxM", dir / "long.script",
        dir / "l",        "--size", "64x48"};
    // The child replaces itself with the tool. If execv fails, _exit(127) ends it without running
    // the test runner's teardown.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    bool started = false;
    // Polls up to 600 × 50 ms = 30 s for the third frame's .part file, proof that the movie is
    // under way before it is interrupted.
    for (int i = 0; i < 600 && !started; ++i) {
        started = Exists(dir / "l0003.tif.part");
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // SIGINT stands in for Ctrl+C; the tool is expected to exit normally with 3 and remove every
    // frame it wrote.
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(started);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);  // cancelled
    for (const char* name : {"l0001.tif", "l0002.tif", "l0003.tif", "l0003.tif.part"})
        EXPECT_FALSE(Exists(dir / name)) << name;
    EXPECT_FALSE(Exists(dir / "l5000.tif"));
}

}  // namespace
}  // namespace sulcan
