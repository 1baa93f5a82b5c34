#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include "app/project_messages.h"
#include "app/qt/CMainFrame.h"
#include "app/scan_messages.h"
#include "platform/MemoryProfile.h"
#include "platform/qt/QtUi.h"
#include "platform/testing/ScriptedUi.h"
#include "project/project_file.h"
#include "scan/scan_export.h"
#include "slices/qt/CChildFrame.h"
#include "slices/qt/CToolFrame.h"
#include "tests/gui/gui_support.h"
#include "tests/support/temp_dir.h"
#include "volume/anatomy_file.h"
#include "volume/messages.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest() : app({}, profile), frame(app, &ui) {
        PhantomOptions o;
        o.size = 64;
        Phantom p = MakePhantom(o);
        WriteAnatomyFile(dir / "brain.dat", p.anatomy.data(), p.dims, VoiBox::Whole(p.dims));
        frame.show();
    }
    void Trigger(const char* text) {
        QAction* a = frame.Action(text);
        ASSERT_NE(a, nullptr) << text;
        ASSERT_TRUE(a->isEnabled()) << text;
        a->trigger();
        QApplication::processEvents();
    }
    // Screenshot and close the modal dialog the next action opens.
    void CloseNextDialog(const std::string& screenshot) {
        testing::WhenModalShown([screenshot](QWidget* w) {
            testing::SaveScreenshot(w, screenshot);
            if (auto* d = qobject_cast<QDialog*>(w)) d->accept();
        });
    }
    int SliceWindows() {
        int frames = 0;
        for (QMdiSubWindow* w : frame.findChild<QMdiArea*>()->subWindowList())
            frames += dynamic_cast<CChildFrame*>(w) != nullptr;
        return frames;
    }

    testing::TempDir dir;
    testing::ClassicProfile profile;
    CSulcanApp app;
    testing::ScriptedUi ui;
    CMainFrame frame;
};

TEST_F(MainFrameTest, NewProjectOpensAViewAndTheProjectMenus) {
    EXPECT_EQ(frame.Action("&Save project"), nullptr);  // no project: menu without it
    testing::SaveScreenshot(&frame, "main_window_no_project");
    ui.ChooseFileAs(dir / "brain.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    ASSERT_NE(frame.session().project(), nullptr);
    EXPECT_EQ(SliceWindows(), 1);
    EXPECT_NE(frame.Action("&Save project"), nullptr);
    EXPECT_NE(frame.Action("Loa&d"), nullptr);
    EXPECT_EQ(frame.Action("E&xit\tAlt+X")->shortcut(), QKeySequence("Alt+X"));
    QApplication::processEvents();
    testing::SaveScreenshot(&frame, "main_window_project");

    CloseNextDialog("project_files_dialog");
    Trigger("List pro&ject files");
    CloseNextDialog("about_dialog");
    Trigger("&About Sulcan...");

    ui.Expect(msg::kSaveProjectSettings, Answer::Yes);
    Trigger("&Close project");
    EXPECT_EQ(frame.session().project(), nullptr);
    EXPECT_EQ(SliceWindows(), 0);

    // The recent entry brings it back.
    Trigger(("&1 " + dir / "brain.qxp").c_str());
    ASSERT_NE(frame.session().project(), nullptr);
    EXPECT_EQ(SliceWindows(), 1);
    frame.session().CloseProject(false);
}

TEST_F(MainFrameTest, ClosingTheLastViewClosesTheProjectWhenTheUserAgrees) {
    ui.ChooseFileAs(dir / "b2.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    ASSERT_EQ(SliceWindows(), 1);
    ui.Expect(msg::kSaveProjectSettings, Answer::Cancel);
    frame.findChild<QMdiArea*>()->subWindowList().front()->close();
    QApplication::processEvents();
    EXPECT_EQ(SliceWindows(), 1);
    EXPECT_NE(frame.session().project(), nullptr);
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    frame.findChild<QMdiArea*>()->subWindowList().front()->close();
    QApplication::processEvents();
    EXPECT_EQ(frame.session().project(), nullptr);
}

// The sequences that crashed once the project was closed: the menus' actions may outlive it,
// but they reach nothing through the menus or their keys.
TEST_F(MainFrameTest, AClosedProjectsMenusAndKeysReachNothing) {
    // The toolbar and the status bar show as checked from the start.
    EXPECT_TRUE(frame.Action(kMainToolBar)->isChecked());
    EXPECT_TRUE(frame.Action(kMainStatusBar)->isChecked());
    ui.ChooseFileAs(dir / "b3.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    ASSERT_TRUE(frame.Action(kMainTopologyAnalysis)->isVisible());
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    Trigger("&Close project");
    ASSERT_EQ(frame.session().project(), nullptr);
    QApplication::processEvents();
    for (int id : {kMainTopologyAnalysis, kMainThreshold, kMainEditDeleteAllCsf,
                   kMainEditDeselectWhite}) {
        EXPECT_FALSE(frame.Action(id)->isVisible()) << frame.Action(id)->text().toStdString();
        frame.Action(id)->trigger();  // as a stale shortcut would
    }
    QTest::keyClick(&frame, Qt::Key_T, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(frame.session().project(), nullptr);
    EXPECT_EQ(ui.prompts().size(), 3u);  // the two file dialogs and the save question
    // The project menus are gone from the menu bar.
    QStringList titles;
    for (QAction* a : frame.menuBar()->actions())
        if (a->isVisible()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Help"}));
}

// A view closed a moment before the last one still waits for its deletion in the event queue
// when the project goes: it must go first, not after the document.
TEST_F(MainFrameTest, ClosingTheLastViewRightAfterAnotherClosesCleanly) {
    ui.ChooseFileAs(dir / "b6.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    Trigger("Ne&w Slice View");
    ASSERT_EQ(SliceWindows(), 2);
    std::vector<QMdiSubWindow*> frames;
    for (QMdiSubWindow* w : frame.findChild<QMdiArea*>()->subWindowList())
        if (dynamic_cast<CChildFrame*>(w)) frames.push_back(w);
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    frames[0]->close();  // its deletion is posted, not done
    frames[1]->close();  // the last view: the project closes
    EXPECT_EQ(frame.session().project(), nullptr);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SliceWindows(), 0);
}

// The same for the main window itself: a view whose deletion is pending goes with it.
TEST_F(MainFrameTest, TheMainWindowGoesWithAViewClosedAMomentAgo) {
    MemoryProfile ownProfile;
    CSulcanApp ownApp({}, ownProfile);
    testing::ScriptedUi ownUi;
    auto main = std::make_unique<CMainFrame>(ownApp, &ownUi);
    main->show();
    ownUi.ChooseFileAs(dir / "b7.qxp").ChooseFileAs(dir / "brain.dat");
    main->Action(kMainNewProject)->trigger();
    main->Action(kMainNewSliceView)->trigger();
    QApplication::processEvents();
    for (QMdiSubWindow* w : main->findChild<QMdiArea*>()->subWindowList())
        if (dynamic_cast<CChildFrame*>(w)) {
            w->close();
            break;
        }
    main.reset();
}

// A frame just closed may stay the current window until its deletion runs: no command may
// reach its view.
TEST_F(MainFrameTest, AClosedViewIsNotTheActiveOne) {
    ui.ChooseFileAs(dir / "b8.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    Trigger("Ne&w Slice View");
    ASSERT_NE(frame.ActiveView(), nullptr);
    CSulcanView* closed = frame.ActiveView();
    for (QMdiSubWindow* w : frame.findChild<QMdiArea*>()->subWindowList())
        if (auto* f = dynamic_cast<CChildFrame*>(w); f && f->view() == closed) f->close();
    EXPECT_NE(frame.ActiveView(), closed);
    QApplication::processEvents();
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    frame.session().CloseProject(false);
}

TEST_F(MainFrameTest, CascadeAndTileMinimiseTheToolWindowsAndKeepTheMainWindow) {
    frame.resize(900, 700);
    ui.ChooseFileAs(dir / "b4.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    Trigger("Ne&w Slice View");
    Trigger("Ne&w Slice View");
    QApplication::processEvents();
    const QSize before = frame.size();
    for (int id : {kMainTile, kMainCascade}) {
        Trigger(frame.Action(id)->data().toString().toStdString().c_str());
        QApplication::processEvents();
        for (QMdiSubWindow* w : frame.findChild<QMdiArea*>()->subWindowList()) {
            if (dynamic_cast<CToolFrame*>(w)) {
                EXPECT_TRUE(w->isMinimized());
            }
        }
        EXPECT_EQ(frame.size(), before);
        EXPECT_TRUE(QApplication::primaryScreen()->availableGeometry().contains(
            frame.frameGeometry()));
        EXPECT_NE(frame.ActiveView(), nullptr);
        testing::SaveScreenshot(&frame, id == kMainTile ? "main_window_tiled" : "main_window_cascaded");
    }
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    frame.session().CloseProject(false);
}

// Two view pairs in a main window too low for the tiles' minimum height, which Qt would grow
// (and take out of its maximised state): Tile and Cascade leave place, size and state alone.
// A fresh main window per case: once Qt has given the area scroll bars it grows nothing.
class ArrangeWindowsTest : public MainFrameTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ArrangeWindowsTest, TileAndCascadeKeepTheMainWindowsPlaceSizeAndState) {
    const bool maximised = GetParam();
    frame.resize(900, 160);
    if (maximised) frame.showMaximized();
    ui.ChooseFileAs(dir / "b7.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    Trigger("Ne&w Slice View");
    ASSERT_EQ(SliceWindows(), 2);
    const QRect geometry = frame.geometry();
    const Qt::WindowStates state = frame.windowState();
    EXPECT_EQ(state.testFlag(Qt::WindowMaximized), maximised);
    for (int id : {kMainTile, kMainCascade, kMainTile}) {
        Trigger(frame.Action(id)->data().toString().toStdString().c_str());
        QTest::qWait(100);  // a change of state comes back from the window system
        EXPECT_EQ(frame.geometry(), geometry) << id;
        EXPECT_EQ(frame.windowState(), state) << id;
    }
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    frame.session().CloseProject(false);
}

INSTANTIATE_TEST_SUITE_P(NormalAndMaximised, ArrangeWindowsTest, ::testing::Bool());

TEST_F(MainFrameTest, CtrlTabInASliceViewDoesNothing) {
    ui.ChooseFileAs(dir / "b5.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    Trigger("Ne&w Slice View");
    QApplication::processEvents();
    QMdiArea* mdi = frame.findChild<QMdiArea*>();
    QMdiSubWindow* active = mdi->activeSubWindow();
    ASSERT_NE(frame.ActiveView(), nullptr);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : frame.ActiveView();
    // The area switches windows as Ctrl is let go, after Tab.
    using KeyPress = std::pair<Qt::Key, Qt::KeyboardModifiers>;
    for (const auto& [key, modifiers] :
         {KeyPress{Qt::Key_Tab, Qt::ControlModifier},
          KeyPress{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}}) {
        QTest::keyPress(focus, Qt::Key_Control);
        QTest::keyClick(focus, key, modifiers);
        QTest::keyRelease(focus, Qt::Key_Control, Qt::ControlModifier);
        QTest::qWait(50);
        EXPECT_EQ(mdi->activeSubWindow(), active);
    }
    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    frame.session().CloseProject(false);
}

// "sulcan --screenshot": the program opens the project, draws its window at the asked size,
// writes the picture and ends; a project it cannot open gives 1, the reason and no picture.
TEST_F(MainFrameTest, ScreenshotOfAProjectFromTheCommandLine) {
    ProjectSettings s;
    s.SetProjectPath(dir / "shot.qxp");
    s.SetVolumeSize(64, 64, 64);
    s.SetFileName(ProjectFile::Anatomy, dir / "brain.dat");
    ASSERT_EQ(SaveProjectFile(s, "", ProjectWindows{}), 1);
    const auto run = [](const QStringList& args) {
        QProcess sulcan;
        sulcan.start(SULCAN_APP_PATH, args);
        EXPECT_TRUE(sulcan.waitForFinished(60000));
        return std::pair{sulcan.exitCode(), sulcan.readAllStandardError().toStdString()};
    };
    const QString png = QString::fromStdString(dir / "shot.png");
    auto [code, err] = run({"--screenshot", png, "--size", "640x480",
                            QString::fromStdString(dir / "shot.qxp")});
    EXPECT_EQ(code, 0) << err;
    const QImage picture(png);
    EXPECT_EQ(picture.size(), QSize(640, 480));
    const QString missing = QString::fromStdString(dir / "none.png");
    std::tie(code, err) = run({"--screenshot", missing, QString::fromStdString(dir / "gone.qxp")});
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("could not open"), std::string::npos) << err;
    EXPECT_FALSE(QFile::exists(missing));
}

// A scan of another tool through File > "Anatomy..." > "Import NIfTI/DICOM..." into the open
// project, and the labels back out through File > "Export".
TEST_F(MainFrameTest, ImportAScanIntoTheProjectAndExportItsLabels) {
    ui.ChooseFileAs(dir / "scan.qxp").ChooseFileAs(dir / "brain.dat");
    Trigger("&New project");
    ASSERT_NE(frame.session().project(), nullptr);
    // A smaller phantom, as a scanner stores it: left to right, posterior to anterior, inferior
    // to superior.
    PhantomOptions o;
    o.size = 48;
    o.seed = 7;
    const Phantom p = MakePhantom(o);
    ScanGeometry ras;
    ASSERT_TRUE(GeometryForOrientation("RAS", p.dims, {1, 1, 1}, ras));
    const std::string scan = dir / "sub-01_T1w.nii.gz";
    ASSERT_TRUE(ExportToNifti(scan, p.anatomy, p.dims, {&ras, {}, "", false}));
    // Gray layers need grown gray matter.
    EXPECT_FALSE(frame.Action(msg::scan::kExportGrayLayersCommand)->isEnabled());

    ui.ChooseFileAs(scan)
        .ChooseFileAs(dir / "sub-01_T1w.dat")
        .Press(msg::kResizeClassification)
        .Reply(Answer::Ok);
    Trigger(msg::scan::kImportCommand);
    const CSulcanDoc& doc = *frame.session().project();
    EXPECT_EQ(doc.dims(), p.dims);
    // The axes are the anatomy's again: each phantom value became one windowed value.
    std::map<uint8_t, uint8_t> windowed;
    for (size_t i = 0; i < p.anatomy.size(); ++i)
        ASSERT_EQ(windowed.emplace(p.anatomy[i], doc.anatomy()[i]).first->second, doc.anatomy()[i])
            << "voxel " << i;
    ASSERT_TRUE(doc.scanGeometry());
    QApplication::processEvents();
    testing::SaveScreenshot(&frame, "main_window_imported_scan");
    // The closing box as the user sees it, with the import's notes.
    const testing::Prompt box = ui.prompts().back();
    EXPECT_EQ(box.caption, msg::scan::kImportCaption);
    CloseNextDialog("import_scan_message");
    QtUi(&frame).Message(box.text, box.caption, box.buttons, box.icon);

    ui.ChooseFileAs(dir / "labels").Reply(Answer::Ok);
    Trigger(msg::scan::kExportClassificationCommand);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir / "labels.nii.gz")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(dir / "labels.lut")));

    ui.Expect(msg::kSaveProjectSettings, Answer::No);
    frame.session().CloseProject(false);
}

}  // namespace
}  // namespace sulcan
