/*
 * GUI tests that open a real main frame on a generated phantom and drive its slice views the way a
 * user would, then check the document's labels, the view model, the stored settings and the pixels
 * drawn. Each fixture writes the phantom's anatomy into a temporary directory and queues the
 * project and anatomy file choices with the scripted UI before triggering "&New project", which
 * asks for them in that order. Dialogs are answered by callbacks registered with WhenModalShown
 * before the action that opens them. SliceViewsTest uses a classic profile with the true labels
 * installed and one view at zoom 3. ThreeViewsTest uses a fresh memory profile and its default
 * three-pane layout.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <QDockWidget>
#include <QStackedWidget>
#include <filesystem>

#include "app/project_messages.h"
#include "app/qt/CMainFrame.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "slices/grey_fit.h"
#include "slices/image_export.h"
#include "slices/qt/CChildFrame.h"
#include "slices/qt/CSulcanView.h"
#include "slices/qt/CToolFrame.h"
#include "slices/qt/CToolPanel.h"
#include "tests/gui/gui_support.h"
#include "tests/support/temp_dir.h"
#include "volume/anatomy_file.h"
#include "volume/phantom.h"
#include "volume/scan_sidecar.h"

namespace sulcan {
namespace {

// Side of the cubic phantom in voxels, and the screen pixels per voxel; At uses both to turn voxel
// coordinates into viewport points.
constexpr int kSize = 64;
constexpr int kZoom = 3;

// A main frame with a phantom project open: its true labels installed, one view at zoom 3.
// An imported phantom fills the whole range of values, as an import does, and has a sidecar
// with 1 mm voxels whose centre voxel lies at the world's origin.
class SliceViewsTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so the profile exists before the app, and the app
    // and the scripted UI exist before the frame that is given them.
    explicit SliceViewsTest(bool imported = false) : app({}, profile), frame(app, &ui) {
        PhantomOptions o;
        o.size = kSize;
        // The comma expression sets all four intensities only when imported; otherwise the phantom
        // keeps its default values.
        if (imported) o.background = 4, o.csf = 80, o.gray = 150, o.white = 200;
        phantom = MakePhantom(o);
        // The anatomy file must exist before "&New project" runs, because project creation reads
        // the file the scripted UI names.
        WriteAnatomyFile(dir / "brain.dat", phantom.anatomy.data(), phantom.dims,
                         VoiBox::Whole(phantom.dims));
        if (imported) {
            ScanGeometry g;
            g.orientationFrom = "sform";
            g.anatomyDims = g.source.dims = {kSize, kSize, kSize};
            // anatomy x posterior, y inferior, z left
            double (&m)[4][4] = g.anatomyToWorld.m;
            m[0][0] = 0, m[0][2] = -1, m[0][3] = kSize / 2;  // R
            m[1][1] = 0, m[1][0] = -1, m[1][3] = kSize / 2;  // A
            m[2][2] = 0, m[2][1] = -1, m[2][3] = kSize / 2;  // S
            EXPECT_TRUE(WriteScanSidecar(dir / "brain.dat", g));
        }
        // The frame is shown before the project opens, so the view gets a real viewport to lay out
        // in.
        frame.resize(1200, 900);
        frame.show();
        // Queued answers are used in order: the project file first, then the anatomy to import.
        ui.ChooseFileAs(dir / "brain.qxp").ChooseFileAs(dir / "brain.dat");
        Trigger("&New project");
        // The phantom's true labels replace the classification, and the replaced-volumes notice
        // makes every view redraw from them.
        doc().InstallClassification(phantom.labels);
        doc().UpdateAllViews(kChangeVolumesReplaced);
        View().model().SetZoom(kZoom, kZoom, kZoom);
        // Lets the pending layout and painting run, so the tests start from a drawn view.
        QApplication::processEvents();
    }
    CSulcanDoc& doc() { return *frame.session().project(); }
    // ASSERT inside a helper ends only this helper, not the calling test; the test carries on, but
    // the failure is still reported.
    void Trigger(QAction* a, const QString& what) {
        ASSERT_NE(a, nullptr) << what.toStdString();
        ASSERT_TRUE(a->isEnabled()) << what.toStdString();
        a->trigger();
        QApplication::processEvents();
    }
    // Actions are looked up by their full menu text, including the "&" mnemonic and any
    // tab-separated shortcut.
    void Trigger(const QString& text) { Trigger(frame.Action(text), text); }
    void Trigger(const QString& menu, const QString& text) {
        Trigger(frame.Action(menu, text), text);
    }
    // Rebuilt on every call from the MDI area in creation order and filtered to slice frames, so
    // index 0 is always the oldest view still open, even after others close.
    std::vector<CChildFrame*> Frames() {
        std::vector<CChildFrame*> frames;
        for (QMdiSubWindow* w :
             frame.findChild<QMdiArea*>()->subWindowList(QMdiArea::CreationOrder))
            if (auto* f = dynamic_cast<CChildFrame*>(w)) frames.push_back(f);
        return frames;
    }
    // at() throws if fewer than i + 1 frames are open, which fails the test instead of reading
    // past the end.
    CSulcanView& View(size_t i = 0) { return *Frames().at(i)->view(); }
    // Viewport position of the middle of picture pixel (column, row) of the first view.
    QPoint At(int column, int row) {
        // Offsets the point by the current scroll and adds kZoom / 2 to reach the middle of the
        // voxel's block; with no scroll, column 3 gives x = 3 * 3 + 1 = 10.
        const ScrollPosition s = View().Scroll();
        return {column * kZoom - s.x + kZoom / 2, row * kZoom - s.y + kZoom / 2};
    }
    // down is the set of buttons held after the event, so a release must pass NoButton.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons down,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* viewport = View().viewport();
        QMouseEvent e(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, down,
                      modifiers);
        // Sent synchronously, so the view has handled the event by the time this returns.
        QApplication::sendEvent(viewport, &e);
    }
    void Click(QPoint at, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, at, button, button, modifiers);
        Mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }
    // Reads the document's label directly, not the drawn picture.
    uint8_t Label(int x, int y, int z) {
        return doc().classification()[doc().dims().index(x, y, z)];
    }

    testing::TempDir dir;
    testing::ClassicProfile profile;
    CSulcanApp app;
    testing::ScriptedUi ui;
    CMainFrame frame;
    Phantom phantom;
};

class ImportedSliceViewsTest : public SliceViewsTest {
  protected:
    ImportedSliceViewsTest() : SliceViewsTest(true) {}
};

// A new project on an imported anatomy starts with the greyscale fitted to it, each view writes
// the directions at its edges, the status bar shows the point in the scanner's world, and the
// greyscale dialog's "Auto" fits again after the sliders moved.
TEST_F(ImportedSliceViewsTest, DirectionsWorldPositionAndFittedGreys) {
    // The sidecar written in the fixture gives the project a scan geometry.
    ASSERT_TRUE(doc().scanGeometry());
    // The expected greys come from fitting the same anatomy independently, then are compared with
    // what the new project left in the drawing settings.
    const GreyRegistryValues fitted =
        FitGreyToAnatomy(phantom.anatomy.data(), phantom.anatomy.size());
    EXPECT_EQ(app.settings().drawing().greyParameters(), GreyParametersFromRegistry(fitted));

    auto* world = frame.findChild<QLabel*>("worldPane");
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->isVisible());
    EXPECT_EQ(world->text(), "RAS (mm) = (0.0, 0.0, 0.0)");  // the centre voxel
    // Per the matrix in the fixture, voxel (40, 20, 30) lies at R = 2, A = -8, S = 12.
    doc().SetCursor(40, 20, 30, -1, false);
    EXPECT_EQ(world->text(), "RAS (mm) = (2.0, -8.0, 12.0)");

    // One view of each orientation, side by side.
    Trigger("Ne&w Slice View");
    Trigger("Ne&w Slice View");
    ASSERT_EQ(Frames().size(), 3u);
    const int orientations[] = {Sagittal, Axial, Coronal};
    for (int i = 0; i < 3; ++i) {
        View(i).model().SetOrientation(orientations[i]);
        View(i).model().SetZoom(kZoom, kZoom, kZoom);
        EXPECT_TRUE(View(i).model().DirectionLettersShown());
        // Frames are spaced one picture width plus 20 px apart, with each tool window placed under
        // its picture; for i = 1, the frame sits at x = 212 and its tool at y = 232.
        Frames()[i]->move(i * (kSize * kZoom + 20), 0);
        Frames()[i]->toolFrame()->move(i * (kSize * kZoom + 20), kSize * kZoom + 40);
    }
    QApplication::processEvents();
    testing::SaveScreenshot(&frame, "imported_anatomy_views");

    // The sliders are moved away first, so "Auto" has to set all three back to the fitted values.
    testing::WhenModalShown([&](QWidget* w) {
        auto* brightness = w->findChild<QSlider*>("Brightness");
        brightness->setValue(90);
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == "Auto") b->click();
        EXPECT_EQ(brightness->value(), fitted.brightness);
        EXPECT_EQ(w->findChild<QSlider*>("Contrast")->value(), fitted.contrast);
        EXPECT_EQ(w->findChild<QSlider*>("Gamma")->value(), fitted.gamma);
        testing::SaveScreenshot(w, "greyscale_dialog_auto");
        qobject_cast<QDialog*>(w)->accept();
    });
    Trigger("Set &Greyscale");
    // Accepting the dialog stores its brightness in the profile.
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kBrightness, 0), fitted.brightness);
}

TEST_F(SliceViewsTest, OrientationCommandsSwitchTheViewAndShowTheirChecks) {
    // The three tissue display switches are toggled before the screenshots; the check after the
    // loop shows Gray ends up checked.
    Trigger("Show", "&White\tCtrl+W");
    Trigger("Show", "&Gray\tCtrl+G");
    Trigger("Show", "&CSF\tCtrl+C");
    const struct {
        const char* command;
        int orientation;
        const char* screenshot;
    } cases[] = {{"&Green (Axial)", 1, "slice_view_axial"},
                 {"&Blue (Coronal)", 2, "slice_view_coronal"},
                 {"&Red (Sagittal)", 0, "slice_view_sagittal"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Trigger("Orientation", c.command);
        EXPECT_EQ(View().model().orientation(), c.orientation);
        EXPECT_TRUE(frame.Action("Orientation", c.command)->isChecked());
        // The whole picture is shown and the frame cannot grow beyond it.
        EXPECT_EQ(View().viewport()->size(), QSize(kSize * kZoom, kSize * kZoom));
        EXPECT_EQ(Frames()[0]->maximumSize(), View().FullFrameSize());
        testing::SaveScreenshot(&frame, c.screenshot);
    }
    EXPECT_TRUE(frame.Action("Show", "&Gray\tCtrl+G")->isChecked());
    // The loop ends on sagittal (0); Toggle moves the view to orientation 1.
    Trigger("Orientation", "&Toggle\tCtrl+O");
    EXPECT_EQ(View().model().orientation(), 1);
    const int slice = View().model().slice();
    Trigger("Next\t+");
    EXPECT_EQ(View().model().slice(), slice + 1);
    // "Next" answers two key sequences.
    EXPECT_EQ(frame.Action("Next\t+")->shortcuts().size(), 2);
}

TEST_F(SliceViewsTest, PaintingAndSelectingWithTheMouse) {
    Trigger("Edit Mode", "&White");
    // A 3-pixel square brush covers the voxel under the mouse and one voxel on each side.
    Trigger("Edit size", "&3 pixels square\tCtrl+3");
    const int z = View().model().slice();
    ASSERT_EQ(Label(3, 3, z), Unknown);
    // A drag from (3, 3) to (6, 3) paints a 3-row band of white over the background.
    Mouse(QEvent::MouseButtonPress, At(3, 3), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(6, 3), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(6, 3), Qt::LeftButton, Qt::NoButton);
    for (int x = 2; x <= 7; ++x)
        for (int y = 2; y <= 4; ++y) EXPECT_EQ(Label(x, y, z), White) << x << "," << y;
    EXPECT_EQ(Label(8, 3, z), Unknown);
    EXPECT_EQ(Label(3, 5, z), Unknown);
    EXPECT_EQ(View().model().dragState(), kDragIdle);

    // Ctrl+left on the phantom's white matter selects it.
    const int c = kSize / 2;
    ASSERT_EQ(Label(c, c, z), White);
    Click(At(c, c), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Label(c, c, z), SelectedWhite);
    EXPECT_EQ(Label(3, 3, z), White);  // not connected to it
    Trigger("De&select", "&White");
    EXPECT_EQ(Label(c, c, z), White);
}

// A stroke is one step: the menu's Undo names it and takes it back, Ctrl+Y brings it again,
// Alt+Backspace takes it back once more; every time the view's picture follows, while Ctrl+Z
// still opens the zoom dialog.
TEST_F(SliceViewsTest, UndoAndRedoAStrokeWithTheMenuAndTheKeys) {
    Trigger("Edit Mode", "&White");
    Trigger("Edit size", "&3 pixels square\tCtrl+3");
    const int z = View().model().slice();
    // Grabs the viewport's colour at (3, 3) before painting, so undo can be checked against the
    // drawn picture and not only the labels.
    const QRgb background = View().viewport()->grab().toImage().pixel(At(3, 3));
    Mouse(QEvent::MouseButtonPress, At(3, 3), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(6, 3), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(6, 3), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    const auto shown = [&] { return View().viewport()->grab().toImage().pixel(At(3, 3)); };
    // The picture's labels are row-major with kSize per row; (3, 3) is index 3 * 64 + 3 = 195.
    const auto pictureLabel = [&] { return View().model().picture()->labels[size_t(3) * kSize + 3]; };
    ASSERT_EQ(Label(3, 3, z), White);
    ASSERT_NE(shown(), background);
    testing::SaveScreenshot(&frame, "undo_stroke_painted");
    // Opens the Edit menu only to screenshot how Undo names the stroke, then closes it.
    for (QMenu* m : frame.menuBar()->findChildren<QMenu*>())
        if (m->title() == "&Edit") {
            m->popup(frame.mapToGlobal(QPoint(40, 20)));
            QApplication::processEvents();
            testing::SaveScreenshot(m, "edit_menu_undo");
            m->close();
        }

    // Undo's text carries the step name, so finding "&Undo Paint" shows that the stroke is the
    // recorded step.
    Trigger("&Edit", "&Undo Paint\tAlt+Backspace");
    EXPECT_EQ(Label(3, 3, z), Unknown);
    EXPECT_EQ(pictureLabel(), Unknown);
    EXPECT_EQ(shown(), background);
    // With the single step undone, the Undo item has no step name and is disabled.
    EXPECT_FALSE(frame.Action("&Undo\tAlt+Backspace")->isEnabled());

    QApplication::setActiveWindow(&frame);  // shortcuts reach the active window only
    // The viewport takes focus, so the key clicks below reach the window's shortcuts.
    View().viewport()->setFocus();
    QTest::keyClick(View().viewport(), Qt::Key_Y, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Label(3, 3, z), White);
    EXPECT_EQ(pictureLabel(), White);
    EXPECT_NE(shown(), background);
    QTest::keyClick(View().viewport(), Qt::Key_Backspace, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(Label(3, 3, z), Unknown);
    EXPECT_EQ(shown(), background);
    // After the second undo, Redo again names the stroke.
    EXPECT_NE(frame.Action("&Redo Paint\tCtrl+Y"), nullptr);
    EXPECT_NE(frame.Action("&Zoom\tCtrl+Z"), nullptr);  // the zoom dialog keeps its key
}

TEST_F(SliceViewsTest, RightDragMovesTheVoiEdgeInEditModeNone) {
    Trigger("Show", "&VOI crossbars\tCtrl+V");
    ASSERT_EQ(View().model().editMode(), 3);
    ASSERT_EQ(doc().GetVoi().xmin, 0);
    // Pressing at column 1, next to the VOI's left edge at 0, and releasing at column 10 moves
    // xmin to 10; xmax stays at 63, and the view's copy of the VOI follows the document.
    Mouse(QEvent::MouseButtonPress, At(1, 20), Qt::RightButton, Qt::RightButton);
    Mouse(QEvent::MouseMove, At(10, 20), Qt::NoButton, Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, At(10, 20), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(doc().GetVoi().xmin, 10);
    EXPECT_EQ(doc().GetVoi().xmax, kSize - 1);
    EXPECT_EQ(View().model().voi().xmin, 10);
}

// The wheel steps the slice (half notches add up), Ctrl+wheel zooms keeping the voxel under
// the mouse there, and the status bar names the voxel under the mouse until it leaves.
TEST_F(SliceViewsTest, WheelSlicesAndZoomsAndTheStatusBarNamesTheVoxelUnderTheMouse) {
    // angleDelta counts eighths of a degree; 120 is one standard notch.
    const auto wheel = [&](QPoint at, int angle, Qt::KeyboardModifiers modifiers) {
        QWidget* viewport = View().viewport();
        QWheelEvent e(QPointF(at), viewport->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
        QApplication::processEvents();
    };
    auto* pane = frame.findChild<QLabel*>("mousePane");
    ASSERT_NE(pane, nullptr);
    const int slice = View().model().slice();
    const QPoint at = At(40, 20);
    // One notch up gives +1, two down give -2 and a net -1, a half notch changes nothing, and a
    // second half completes a notch and gives +1.
    wheel(at, 120, Qt::NoModifier);
    EXPECT_EQ(View().model().slice(), slice + 1);
    wheel(at, -240, Qt::NoModifier);
    EXPECT_EQ(View().model().slice(), slice - 1);
    wheel(at, 60, Qt::NoModifier);
    EXPECT_EQ(View().model().slice(), slice - 1);
    wheel(at, 60, Qt::NoModifier);
    EXPECT_EQ(View().model().slice(), slice);

    // Moves to another point first, so the move to p is a change of position and the pane's text
    // is written for it.
    const auto under = [&](QPoint p) {
        Mouse(QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        return pane->text().toStdString();
    };
    // The pane must start with the voxel's coordinates and its anatomy value; rfind(text, 0) == 0
    // tests only that prefix.
    const std::string text = "Mouse (40, 20, " + std::to_string(slice) + "): " +
                             std::to_string(phantom.anatomy[doc().dims().index(40, 20, slice)]) +
                             ", ";
    EXPECT_EQ(under(at).rfind(text, 0), 0u) << under(at);
    EXPECT_EQ(frame.statusBar()->currentMessage().toStdString(), msg::view::kMouseHint);

    // Two notches with Ctrl raise every zoom factor by 2. The picture grows, so the view scrolls
    // to keep voxel (40, 20) under the same point, and the prefix check confirms it.
    wheel(at, 240, Qt::ControlModifier);
    EXPECT_EQ(View().model().zoom(), (std::array<int, 3>{kZoom + 2, kZoom + 2, kZoom + 2}));
    EXPECT_GT(View().Scroll().x, 0);
    EXPECT_EQ(under(at).rfind(text, 0), 0u) << under(at);
    // Leaving the viewport empties the mouse pane.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(View().viewport(), &leave);
    EXPECT_EQ(pane->text(), "");
}

TEST_F(SliceViewsTest, SecondViewPairAndClosingThroughTheToolWindow) {
    Trigger("Ne&w Slice View");
    ASSERT_EQ(Frames().size(), 2u);
    CToolFrame* second = Frames()[1]->toolFrame();
    ASSERT_NE(second, nullptr);
    // A second tool window's title carries its number, and the new view copies the first view's
    // zoom.
    EXPECT_EQ(second->windowTitle(), "Tools:2");
    EXPECT_EQ(View(1).model().zoom(), View(0).model().zoom());
    testing::SaveScreenshot(&frame, "slice_views_two_pairs");

    second->close();
    // Events are processed twice, so work queued during the first round also runs before the
    // frames are counted.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(Frames().size(), 1u);
    // With one pair left, the title loses its number.
    EXPECT_EQ(Frames()[0]->toolFrame()->windowTitle(), "Tools");

    // The only tool window asks to close the project, as its frame does.
    ui.Expect(msg::kSaveProjectSettings, Answer::Cancel);
    Frames()[0]->toolFrame()->close();
    QApplication::processEvents();
    ASSERT_EQ(Frames().size(), 1u);
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    Frames()[0]->toolFrame()->close();
    QApplication::processEvents();
    EXPECT_EQ(frame.session().project(), nullptr);
    EXPECT_TRUE(Frames().empty());
}

TEST_F(SliceViewsTest, FrameAndToolWindowBehaveAsAPair) {
    CChildFrame* f = Frames()[0];
    CToolFrame* tool = f->toolFrame();
    // The frame is first shrunk below full size, so the maximize request has something to change.
    f->resize(f->size() - QSize(60, 60));
    f->showMaximized();
    QApplication::processEvents();
    QApplication::processEvents();
    // Maximizing is turned into growing to the full picture size, not a real maximized state.
    EXPECT_FALSE(f->isMaximized());
    EXPECT_EQ(f->size(), View().FullFrameSize());

    // Minimizing and restoring the frame does the same to its tool window.
    f->showMinimized();
    QApplication::processEvents();
    EXPECT_TRUE(tool->isMinimized());
    f->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(tool->isMinimized());

    // The record stores both placements and the zoom; the stored tool rectangle matches the tool
    // window's width.
    const SliceViewRecord r = f->Record();
    EXPECT_EQ(r.words[SliceViewRecord::kFramePlacement], 44);
    EXPECT_EQ(r.words[SliceViewRecord::kToolPlacement], 44);
    EXPECT_EQ(PlacementRect(&r.words[SliceViewRecord::kToolPlacement])->width(), tool->width());
    EXPECT_EQ(r.words[SliceViewRecord::kZoomY], kZoom);
}

TEST_F(SliceViewsTest, DialogsAndTiffExportActOnTheActiveView) {
    // "Lock" starts ticked for equal factors, so one box sets all three.
    testing::WhenModalShown([](QWidget* w) {
        testing::SaveScreenshot(w, "zoom_dialog");
        w->findChildren<QSpinBox*>().front()->setValue(5);
        qobject_cast<QDialog*>(w)->accept();
    });
    Trigger("&Zoom\tCtrl+Z");
    EXPECT_EQ(View().model().zoom(), (std::array<int, 3>{5, 5, 5}));
    // The accepted zoom is also stored in the profile.
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kZoomz, 0), 5);

    testing::WhenModalShown([](QWidget* w) {
        w->findChild<QSlider*>("Brightness")->setValue(80);
        testing::SaveScreenshot(w, "greyscale_dialog");
        qobject_cast<QDialog*>(w)->accept();
    });
    Trigger("Set &Greyscale");
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kBrightness, 0), 80);

    // The TIFF export writes the file named by the queued choice.
    ui.ChooseFileAs(dir / "slice.tif");
    Trigger(msg::tiff::kCommand);
    EXPECT_TRUE(std::filesystem::exists(dir / "slice.tif"));
}

TEST_F(SliceViewsTest, SavedProjectRestoresTheViewPair) {
    Trigger("Orientation", "&Blue (Coronal)");
    Trigger("Show", "&VOI crossbars\tCtrl+V");
    Frames()[0]->toolFrame()->move(40, 30);
    // Save must report completion through the scripted UI, and the project is closed without
    // questions.
    ui.Expect(msg::kSaveComplete);
    Trigger("&Save project");
    frame.session().CloseProject(false);
    ASSERT_EQ(frame.session().project(), nullptr);

    // Reopens through the first entry of the recent-files menu, whose text is "&1 " followed by
    // the project path.
    Trigger(("&1 " + dir / "brain.qxp").c_str());
    ASSERT_EQ(Frames().size(), 1u);
    EXPECT_EQ(View().model().orientation(), 2);
    EXPECT_TRUE(View().model().Switch(ViewSwitch::VoiCrossbars));
    EXPECT_EQ(View().model().zoom()[0], kZoom);
    EXPECT_EQ(Frames()[0]->toolFrame()->pos(), QPoint(40, 30));
}

TEST_F(SliceViewsTest, AnimationStepsTheSlicesUntilStopped) {
    const int slice = View().model().slice();
    Trigger("&Animate\tCtrl+A");
    EXPECT_TRUE(frame.Action("&Animate\tCtrl+A")->isChecked());
    QElapsedTimer clock;
    clock.start();
    // Polls in 20 ms slices for up to 2 s until the timer has moved the slice.
    while (View().model().slice() == slice && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_NE(View().model().slice(), slice);
    // Stopping the animation puts the view back on the slice it started from.
    Trigger("&Animate\tCtrl+A");
    EXPECT_FALSE(View().model().animating());
    EXPECT_EQ(View().model().slice(), slice);
}

TEST_F(SliceViewsTest, TypedCoordinateIsClampedIntoTheVolume) {
    CToolPanel* panel = Frames()[0]->toolFrame()->panel();
    StepSpinBox* x = panel->CoordinateBox(0);
    x->setFocus();
    x->findChild<QLineEdit*>()->setText("5000");
    // Return is sent straight to the spin box to commit the typed 5000; it is clamped to 63, the
    // last index, and stepping by -2 then gives 61.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(x, &enter);
    QApplication::processEvents();
    EXPECT_EQ(View().model().point()[0], kSize - 1);
    EXPECT_EQ(x->value(), kSize - 1);
    EXPECT_EQ(x->text(), QString::number(kSize - 1));
    x->stepBy(-2);
    EXPECT_EQ(View().model().point()[0], kSize - 3);
    EXPECT_EQ(x->value(), kSize - 3);
    testing::SaveScreenshot(Frames()[0]->toolFrame(), "slice_tool_window");
}

// The gray matter road: grow layers from the phantom's white matter in the worker dialog,
// Ctrl+click one sheet, save it as a gray graph file.
TEST_F(SliceViewsTest, GrowGrayMatterThenSelectASheetAndSaveIt) {
    Trigger("&Delete", "All &Gray");  // the phantom's own gray ribbon out of the way
    Trigger("Show", "&Gray\tCtrl+G");
    // The growth runs while the dialog is open, so the callback polls for up to 10 s for an
    // enabled Close; the ASSERT there ends only the callback.
    testing::WhenModalShown([](QWidget* dialog) {
        QElapsedTimer clock;
        clock.start();
        QPushButton* close = nullptr;
        while (clock.elapsed() < 10000) {  // the growth dialog stays open until closed
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == "Close" && b->isEnabled()) close = b;
            if (close) break;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        ASSERT_NE(close, nullptr);
        testing::SaveScreenshot(dialog, "grow_gray_dialog");
        close->click();
    });
    // Growing must leave a gray graph and at least one gray voxel.
    Trigger("&Slices", "&Grow Gray Matter");
    ASSERT_NE(doc().grayGraph(), nullptr);
    int gray = 0;
    for (uint8_t l : doc().classification()) gray += TissueOf(l) == Gray;
    EXPECT_GT(gray, 0);
    testing::SaveScreenshot(&frame, "gray_layers_grown");

    // Ctrl+click the first gray voxel along the view's middle row.
    const int y = View().model().point()[1], z = View().model().slice();
    int x = 0;
    while (x < kSize && TissueOf(Label(x, y, z)) != Gray) ++x;
    ASSERT_LT(x, kSize);
    Click(At(x, y), Qt::LeftButton, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(Label(x, y, z), SelectedGray);
    EXPECT_TRUE(doc().anySelectedGray());
    testing::SaveScreenshot(&frame, "gray_sheet_selected");

    const std::string file = dir / "sheet.gray";
    // Queues the file name and the Ok for the notice that follows the save.
    ui.ChooseFileAs(file).Reply(Answer::Ok);  // the "... nodes saved to" notice
    testing::WhenModalShown([](QWidget*) {}, 10000);  // the save dialog closes by itself
    for (QMenu* m : frame.menuBar()->findChildren<QMenu*>())
        if (m->title() == "&File") emit m->aboutToShow();  // enabling follows the selection
    Trigger("Save selected &gray");
    EXPECT_TRUE(std::filesystem::exists(file));
    // The saved path is recorded as the project's gray graph file.
    EXPECT_EQ(doc().settings().FileName(ProjectFile::GrayGraph, true), file);
}

// "&Classify White && CSF" on the phantom: the dialog previews, "Apply + Exit" classifies the
// VOI behind the progress dialog and the view shows the result.
TEST_F(SliceViewsTest, ClassifyingFromTheViewAppliesAndShowsTheResult) {
    // Cleared first, so any white voxel counted afterwards comes from the classification run.
    doc().ClearClassification();
    Trigger("Show", "&White\tCtrl+W");
    testing::WhenModalShown([](QWidget* dialog) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Preview") b->click();
        QApplication::processEvents();
        testing::SaveScreenshot(dialog, "classify_dialog_from_view");
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Apply + Exit") b->click();
    }, 10000);
    Trigger("&Slices", "&Classify White && CSF");
    int white = 0;
    for (uint8_t l : doc().classification()) white += TissueOf(l) == White;
    EXPECT_GT(white, 0);
    // The dialog's confidence is left untouched and is stored as 70.
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kConfidence, -1), 70);
    testing::SaveScreenshot(&frame, "classified_view");
}

}  // namespace
}  // namespace sulcan

namespace sulcan {
namespace {

// A new user's main frame: the "Three views" layout of a fresh profile, at 1600 x 1200.
class ThreeViewsTest : public ::testing::Test {
  protected:
    // A fresh MemoryProfile has no stored layout, so the project opens in the three-view layout.
    ThreeViewsTest() : app({}, profile), frame(app, &ui) {
        PhantomOptions o;
        o.size = kSize;
        const Phantom phantom = MakePhantom(o);
        WriteAnatomyFile(dir / "brain.dat", phantom.anatomy.data(), phantom.dims,
                         VoiBox::Whole(phantom.dims));
        frame.resize(1600, 1200);
        frame.show();
        ui.ChooseFileAs(dir / "brain.qxp").ChooseFileAs(dir / "brain.dat");
        // Triggered directly, without the enabled check the other fixture's helper makes.
        frame.Action("&New project")->trigger();
        QApplication::processEvents();
    }
    // Frames in creation order, rebuilt on each call, as in SliceViewsTest.
    std::vector<CChildFrame*> Frames() {
        std::vector<CChildFrame*> frames;
        for (QMdiSubWindow* w :
             frame.findChild<QMdiArea*>()->subWindowList(QMdiArea::CreationOrder))
            if (auto* f = dynamic_cast<CChildFrame*>(w)) frames.push_back(f);
        return frames;
    }

    testing::TempDir dir;
    MemoryProfile profile;
    CSulcanApp app;
    testing::ScriptedUi ui;
    CMainFrame frame;
};

// Opening a project shows sagittal, axial and coronal side by side, each picture scaled to fill
// its pane, without window frames or tool windows; the one docked panel follows the active view.
TEST_F(ThreeViewsTest, AProjectOpensInThreeFittedPanes) {
    const std::vector<CChildFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 3u);
    const QRect area = frame.findChild<QMdiArea*>()->viewport()->rect();
    for (int i = 0; i < 3; ++i) {
        CChildFrame& f = *frames[size_t(i)];
        // Pane i holds orientation i: sagittal, axial, coronal from left to right.
        EXPECT_EQ(f.view()->model().orientation(), i);
        EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(f.toolFrame(), nullptr);  // its panel is in the dock
        // Each pane fills the area's height and a third of its width, allowing 1 px for rounding.
        EXPECT_EQ(f.geometry().height(), area.height());
        EXPECT_NEAR(f.geometry().width(), area.width() / 3, 1);
        // the 64-voxel picture is scaled up to the pane's width
        const QRectF picture = f.view()->PictureRect();
        // More than 5 pixels per voxel shows the picture was scaled to the pane's width, not left
        // at zoom 3.
        EXPECT_GT(picture.width(), 5 * kSize);
        EXPECT_NEAR(picture.width(), f.view()->viewport()->width(), 1);
    }
    auto* dock = frame.findChild<QDockWidget*>();
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->isVisible());
    auto* stack = dock->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->count(), 3);
    // Activating the third view switches the dock's stack to that view's panel, which shows its x
    // coordinate.
    frame.findChild<QMdiArea*>()->setActiveSubWindow(frames[2]);
    QApplication::processEvents();
    auto* panel = dynamic_cast<CToolPanel*>(stack->currentWidget());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->CoordinateBox(0)->value(), frames[2]->view()->model().point()[0]);
    EXPECT_EQ(stack->currentIndex(), 2);
    // the picture's centre voxel shows in the middle of the pane
    const QImage shot = frames[1]->view()->viewport()->grab().toImage();
    // The centre pixel of the axial pane is not black, so the picture is centred on the phantom.
    EXPECT_NE(shot.pixel(shot.width() / 2, shot.height() / 2), qRgb(0, 0, 0));
    testing::SaveScreenshot(&frame, "three_views_layout");

    // a resize re-arranges them
    frame.resize(1200, 900);
    QApplication::processEvents();
    const QRect smaller = frame.findChild<QMdiArea*>()->viewport()->rect();
    // After the resize, the third pane's right edge meets the smaller area's right edge.
    EXPECT_EQ(frames[2]->geometry().right(), smaller.right());
    // The project is closed with the save question answered No, so nothing is written.
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    frame.session().CloseProject(false);
}

}  // namespace
}  // namespace sulcan
