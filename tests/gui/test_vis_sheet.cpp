// "Build Visualisation" on a phantom project: the sheet's six pages walked through their tabs
// (a refused page, the layer arrows, a commit on Enter, the format list, an "Information"
// dialog), then "Begin" builds the mesh behind the progress dialog and saves it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "app/AppSettings.h"
#include "app/qt/CMainFrame.h"
#include "app/vis_command.h"
#include "viewer3d/qt/C3DFrame.h"
#include "mesh/messages.h"
#include "mesh/qt/CVisSheet.h"
#include "platform/MemoryProfile.h"
#include "platform/qt/CInfoDialog.h"
#include "platform/testing/ScriptedUi.h"
#include "tests/gui/gui_support.h"
#include "tests/support/temp_dir.h"
#include "volume/anatomy_file.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

namespace m = msg::vis;

// Runs `act` on the modal window whose title starts with `title` once it is shown.
void WhenModalTitled(const QString& title, const std::function<void(QWidget*)>& act,
                     int timeoutMs = 10000) {
    // Polls every 20 ms on a parentless heap timer; it works while a modal dialog runs its own
    // event loop, which is why callers register it before opening the dialog.
    auto* timer = new QTimer;
    // Held in a shared_ptr so the count survives between timeouts, because the lambda captures a
    // copy by value.
    auto elapsed = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        *elapsed += 20;
        QWidget* modal = QApplication::activeModalWidget();
        const bool found = modal && modal->windowTitle().startsWith(title);
        // On success or timeout the timer stops and is freed before act runs, so act may block in
        // a modal loop or register another watcher without a second firing.
        if (found || *elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (found)
                act(modal);
            else
                ADD_FAILURE() << "no window " << title.toStdString();
        }
    });
    timer->start(20);
}

// Returns the first visible push button with exactly this text. Otherwise it records a failure and
// returns null.
QPushButton* Button(QWidget* parent, const QString& text) {
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// Same search for any control with text(), visible or not.
template <typename T>
T* Captioned(QWidget* parent, const QString& text) {
    for (T* w : parent->findChildren<T*>())
        if (w->text() == text) return w;
    ADD_FAILURE() << "no control " << text.toStdString();
    return nullptr;
}

// A main frame with a 48^3 phantom project open, its true labels installed.
class VisSheetGui : public ::testing::Test {
  protected:
    VisSheetGui() : app({}, profile), frame(app, &ui) {}
    // Writes a 48³ phantom volume and answers New project's two file prompts. It then installs the
    // phantom's true labels and sets the output file name that the Output page shows.
    void Open() {
        PhantomOptions o;
        o.size = 48;
        const Phantom phantom = MakePhantom(o);
        WriteAnatomyFile(dir / "brain.dat", phantom.anatomy.data(), phantom.dims,
                         VoiBox::Whole(phantom.dims));
        frame.resize(1000, 800);
        frame.show();
        ui.ChooseFileAs(dir / "brain.qxp").ChooseFileAs(dir / "brain.dat");
        frame.Action("&New project")->trigger();
        QApplication::processEvents();
        doc().InstallClassification(phantom.labels);
        doc().settings().SetFileName(ProjectFile::Output, dir / "brain.QxM");
    }
    CSulcanDoc& doc() { return *frame.session().project(); }
    // Clicks the tab bar itself rather than calling setCurrentIndex, so the sheet's check of the
    // page being left runs as it would for a user.
    static void ClickTab(QTabWidget* tabs, int index) {
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QApplication::processEvents();
    }
    static void TypeInto(QLineEdit* edit, const QString& text) {
        // Focus and select all first, so the typed keys replace the old text.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    testing::TempDir dir;
    testing::ClassicProfile profile;
    CSulcanApp app;
    testing::ScriptedUi ui;
    CMainFrame frame;
};

TEST_F(VisSheetGui, WalkThePagesThenBuildAndSaveTheMesh) {
    Open();
    bool sheetShown = false, logShown = false;
    // Registered before the command at the end of the test, because the sheet runs modally.
    WhenModalTitled(m::kTitle, [&](QWidget* dialog) {
        sheetShown = true;
        auto* sheet = dynamic_cast<CVisSheet*>(dialog);
        ASSERT_NE(sheet, nullptr);
        // The sheet must be the active window for the key clicks to reach its edits.
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        QTabWidget* tabs = sheet->tabs();
        ASSERT_EQ(tabs->count(), kVisPageCount);
        for (int page = 0; page < kVisPageCount; ++page)
            EXPECT_EQ(tabs->tabText(page), VisPageCaption(page));
        EXPECT_EQ(tabs->currentIndex(), kVisStructural);
        EXPECT_EQ(sheet->beginButton()->text(), m::kBegin);
        EXPECT_EQ(sheet->closeButton()->text(), m::kClose);

        // Structural: the arrows and the mode; a refused voxel size committed with Enter.
        auto* next = sheet->findChild<QLabel*>("NextLayer");
        // The up arrow raises the layer count from 2 to 3; White/Gray mode sets it to 1 and makes
        // the field read-only.
        EXPECT_EQ(next->text(), "and 2");
        sheet->findChild<QToolButton*>("LayersUp")->click();
        EXPECT_EQ(next->text(), "and 3");
        Captioned<QRadioButton>(sheet, m::kWhiteGray)->click();
        EXPECT_EQ(next->text(), "and 1");
        EXPECT_TRUE(sheet->numberEdit(kVisStructural, StructurePageModel::kLayers)->isReadOnly());
        QLineEdit* x = sheet->numberEdit(kVisStructural, StructurePageModel::kVoxelX);
        TypeInto(x, "0.05");
        // 0.05 is below the 0.1 minimum. Expect queues the message the scripted UI must see, and
        // Return commits the value without closing the sheet.
        ui.Expect("Please enter a number between 0.1 and 10.");
        QTest::keyClick(x, Qt::Key_Return);
        QTest::qWait(50);
        EXPECT_TRUE(ui.allAnswered());
        EXPECT_TRUE(sheet->isVisible()) << "Enter never closes the sheet";
        EXPECT_TRUE(x->hasFocus());
        TypeInto(x, "1");
        QTest::keyClick(x, Qt::Key_Return);
        EXPECT_EQ(x->text(), "1");
        testing::SaveScreenshot(sheet, "vis_sheet_0_structural");

        // Every page in turn, by its tab.
        ClickTab(tabs, kVisOverlays);
        EXPECT_EQ(tabs->currentIndex(), kVisOverlays);
        testing::SaveScreenshot(sheet, "vis_sheet_1_overlays");
        ClickTab(tabs, kVisSmoothing1);
        testing::SaveScreenshot(sheet, "vis_sheet_2_smoothing1");

        // "Information": the help file read from the current folder.
        const QString before = QDir::currentPath();
        QDir::setCurrent(SULCAN_HELP_DIR);
        bool infoShown = false;
        WhenModalTitled(m::kSmoothingGroup, [&](QWidget* info) {
            infoShown = true;
            auto* text = info->findChild<QPlainTextEdit*>();
            EXPECT_TRUE(text->toPlainText().startsWith("Reading from file \"smoothing.txt\":\n"));
            EXPECT_TRUE(text->isReadOnly());
            testing::SaveScreenshot(info, "vis_sheet_information_smoothing");
            Button(info, "OK")->click();
        });
        Button(tabs->currentWidget(), m::kInformation)->click();
        QDir::setCurrent(before);
        EXPECT_TRUE(infoShown);
        sheet->activateWindow();  // no window manager gives it back
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));

        // Decimation: a degree out of range keeps the page.
        ClickTab(tabs, kVisDecimation);
        QLineEdit* degree = sheet->numberEdit(kVisDecimation, DecimationPageModel::kDegree);
        TypeInto(degree, "600");
        // 600 is above 512, so the tab click is refused and the Decimation page keeps focus.
        ui.Expect("Please enter an integer between 25 and 512.");
        ClickTab(tabs, kVisSmoothing2);
        EXPECT_EQ(tabs->currentIndex(), kVisDecimation);
        QTest::qWait(50);
        EXPECT_TRUE(degree->hasFocus());
        TypeInto(degree, "25");
        Captioned<QCheckBox>(tabs->currentWidget(), m::kSkip)->click();
        EXPECT_TRUE(degree->isReadOnly());
        testing::SaveScreenshot(sheet, "vis_sheet_3_decimation");
        ClickTab(tabs, kVisSmoothing2);
        EXPECT_EQ(tabs->currentIndex(), kVisSmoothing2);
        testing::SaveScreenshot(sheet, "vis_sheet_4_smoothing2");

        // Output: the format list rewrites the extension, and back.
        ClickTab(tabs, kVisOutput);
        auto* file = sheet->findChild<QLineEdit*>("OutputFile");
        auto* format = sheet->findChild<QComboBox*>();
        EXPECT_EQ(file->text(), "brain.QxM");
        // setCurrentIndex alone does not emit activated, so the signal is sent by hand to run the
        // extension rewrite.
        format->setCurrentIndex(1);
        emit format->activated(1);
        EXPECT_EQ(file->text(), "brain.wrl");
        format->setCurrentIndex(0);
        emit format->activated(0);
        EXPECT_EQ(file->text(), "brain.QxM");
        testing::SaveScreenshot(sheet, "vis_sheet_5_output");

        // Allows 20 s for the progress window to appear, then polls up to 120 s for its Close
        // button to become enabled, which marks the end of the build.
        WhenModalTitled(
            msg::kBuildTitle,
            [&](QWidget* progress) {
                logShown = true;
                QPushButton* close = nullptr;
                for (int waited = 0; waited < 120000 && !close; waited += 100) {
                    QTest::qWait(100);
                    for (QPushButton* b : progress->findChildren<QPushButton*>())
                        if (b->text() == "Close" && b->isEnabled()) close = b;
                }
                ASSERT_NE(close, nullptr) << "the build did not finish";
                auto* log = progress->findChild<QPlainTextEdit*>();
                EXPECT_TRUE(log->toPlainText().contains("Finished..."));
                testing::SaveScreenshot(progress, "vis_sheet_build_log");
                close->click();
            },
            20000);
        sheet->beginButton()->click();
    });
    frame.Action(m::kBuildCommand)->trigger();
    EXPECT_TRUE(sheetShown);
    EXPECT_TRUE(logShown);

    // These values were committed from the pages: the structural mode and voxel size, the skip
    // flag and decimation degree 25.
    const ProjectSettings& s = doc().settings();
    EXPECT_EQ(s.grayLayers(), 0);
    EXPECT_EQ(s.voxelSize()[0], 1.0f);
    EXPECT_EQ(s.decimation().skip, 1);
    EXPECT_EQ(s.decimation().degree, 25);
    // The sheet remembers the page it was closed on.
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kVisSheetPage, -1), kVisOutput);
    EXPECT_GT(std::filesystem::file_size(dir / "brain.QxM"), 1000u);
    // "Start viewer on completion": the viewer shows the new mesh.
    ASSERT_NE(frame.viewer(), nullptr);
    ASSERT_NE(frame.viewer()->model().mesh(), nullptr);
    EXPECT_GT(frame.viewer()->model().mesh()->TotalTriangles(), 100);
}

}  // namespace
}  // namespace sulcan
