// The topology road on a phantom project: analyse and locate its handles in the "White matter
// topology" dialog, step to them with Alt+N from the dialog and from the main window, and
// delete a satellite from the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "app/qt/CMainFrame.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "segment/TopologyDialogModel.h"
#include "segment/messages.h"
#include "slices/qt/CChildFrame.h"
#include "slices/qt/CSulcanView.h"
#include "tests/gui/gui_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/topology_count.h"
#include "volume/anatomy_file.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

namespace m = msg::topology;
using namespace PackedVoxel;

// Phantom edge length used by both tests, given to PhantomOptions::size before Open.
constexpr int kSize = 64;
// At zoom 12 a 64-voxel slice is 64 × 12 = 768 pixels wide, more than twice the 320-pixel child
// window that Open sets, so the handle tests can check scrolling and centring.
constexpr int kZoom = 12;  // the view shows a part of the picture: it scrolls

// A main frame with a phantom project open (its true labels installed), one view at zoom 12
// showing the white matter (and, as always at first, the position crossbars).
class TopologyGui : public ::testing::Test {
  protected:
    // Members are built in declaration order (dir, profile, app, ui, frame), and app needs profile
    // while frame needs app and ui, so that order has to stay.
    TopologyGui() : app({}, profile), frame(app, &ui) {}
    void Open(const PhantomOptions& options) {
        const Phantom phantom = MakePhantom(options);
        // The anatomy file has to exist before "New project", because the scripted file dialog
        // answers with this path.
        WriteAnatomyFile(dir / "brain.dat", phantom.anatomy.data(), phantom.dims,
                         VoiBox::Whole(phantom.dims));
        frame.resize(1200, 900);
        frame.show();
        // The queued answers are used in order: the first file dialog gets the project path and
        // the second the anatomy path. They must match the order in which "New project" asks.
        ui.ChooseFileAs(dir / "brain.qxp").ChooseFileAs(dir / "brain.dat");
        Trigger("&New project");
        // The phantom's true labels replace whatever the new project classified, and the views are
        // then told the volumes changed so they redraw from them.
        doc().InstallClassification(phantom.labels);
        doc().UpdateAllViews(kChangeVolumesReplaced);
        View().model().SetZoom(kZoom, kZoom, kZoom);
        // Only slice child frames are resized. Any other MDI child keeps its size.
        for (QMdiSubWindow* w : frame.findChild<QMdiArea*>()->subWindowList())
            if (dynamic_cast<CChildFrame*>(w)) w->resize(320, 320);
        Trigger("&White\tCtrl+W");
    }
    CSulcanDoc& doc() { return *frame.session().project(); }
    // A failed ASSERT here returns only from this helper; the test goes on with the failure
    // recorded. processEvents lets the command's queued work finish before the caller checks
    // results.
    void Trigger(const char* text) {
        QAction* a = frame.Action(text);
        ASSERT_NE(a, nullptr) << text;
        ASSERT_TRUE(a->isEnabled()) << text;
        a->trigger();
        QApplication::processEvents();
    }
    // Returns the view of the first slice child frame found, and throws when there is none.
    CSulcanView& View() {
        for (QMdiSubWindow* w : frame.findChild<QMdiArea*>()->subWindowList())
            if (auto* f = dynamic_cast<CChildFrame*>(w)) return *f->view();
        throw std::runtime_error("no slice view");
    }
    // The match is against the exact button text, mnemonic ampersand included. When nothing
    // matches, a non-fatal failure is added and nullptr comes back.
    static QPushButton* Button(QWidget* dialog, const char* text) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }
    static QPushButton* Ok(QWidget* dialog) {
        return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    }
    // The value texts in the dialog's order, with whether they are enabled.
    static std::vector<std::string> Values(QWidget* dialog, bool& enabled) {
        std::vector<std::string> texts;
        enabled = true;
        // Each value label is found by an object name equal to its caption constant. enabled ends
        // true only when all four labels are enabled.
        for (const char* caption : {m::kEuler, m::kHandles, m::kCavities, m::kVolumes}) {
            auto* label = dialog->findChild<QLabel*>(caption);
            texts.push_back(label->text().toStdString());
            enabled = enabled && label->isEnabled();
        }
        return texts;
    }
    std::array<int32_t, 3> CurrentHandle() {
        // currentHandle() indexes the located handles. Each entry is a packed voxel that X, Y and
        // Z unpack.
        const uint32_t p = doc().settings().handles()[size_t(doc().settings().currentHandle())];
        return {X(p), Y(p), Z(p)};
    }
    std::array<int32_t, 3> ViewPoint() { return View().model().point(); }

    testing::TempDir dir;
    testing::ClassicProfile profile;
    CSulcanApp app;
    testing::ScriptedUi ui;
    CMainFrame frame;
};

TEST_F(TopologyGui, AnalyseLocateAndStepThroughTheHandles) {
    PhantomOptions o;
    o.size = kSize;
    o.handles = 2;
    Open(o);
    EXPECT_FALSE(frame.Action(m::kNextHandleCommand)->isEnabled());  // nothing located yet
    EXPECT_EQ(frame.Action(m::kNextHandleCommand)->shortcut(), QKeySequence("Alt+N"));
    EXPECT_EQ(frame.Action(m::kAnalysisCommand)->shortcut(), QKeySequence("Ctrl+T"));

    // The callback is registered before the command that opens the modal dialog. It runs while the
    // dialog is shown, with 10000 as its time limit.
    testing::WhenModalShown(
        [&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), m::kTitle);
            bool enabled = true;
            // Before any analysis, all four values read "unknown" and are disabled, and the list
            // holds one "Unknown" line.
            EXPECT_EQ(Values(dialog, enabled), std::vector<std::string>(4, "unknown"));
            EXPECT_FALSE(enabled);
            auto* list = dialog->findChild<QListWidget*>();
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(list->item(0)->text(), "Unknown");
            testing::SaveScreenshot(dialog, "topology_dialog_unknown");

            Button(dialog, m::kUpdate)->click();  // runs behind the progress dialog
            // With two handles, one volume and no cavities, the Euler number is 1 − 2 + 0 = −1.
            // Update, fill and delete are then disabled because there is nothing to redo or
            // repair.
            EXPECT_EQ(Values(dialog, enabled), (std::vector<std::string>{"-1.000", "2", "0", "1"}));
            EXPECT_TRUE(enabled);
            EXPECT_FALSE(Button(dialog, m::kUpdate)->isEnabled());
            EXPECT_FALSE(Button(dialog, m::kFillCavities)->isEnabled());
            EXPECT_FALSE(Button(dialog, m::kDeleteSatellites)->isEnabled());

            // Locating adds one line per located handle after the first line, so the count goes
            // from 1 to 2.
            Button(dialog, m::kUpdateMethod1)->click();
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(doc().settings().topology().handlesLocated, 1);
            EXPECT_TRUE(list->item(1)->text().startsWith("x = "));

            // Alt+N is the step button's mnemonic while the dialog has the keyboard
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
            QTest::qWait(300);  // a mnemonic clicks the button after its press animation
            // The step moves the current handle to index 1, and the list selection and the view's
            // point follow it.
            EXPECT_EQ(doc().settings().currentHandle(), 1);
            EXPECT_EQ(list->currentRow(), 1);
            EXPECT_EQ(ViewPoint(), CurrentHandle());
            testing::SaveScreenshot(dialog, "topology_dialog_located");

            // double-clicking the first line goes back to it
            const QRect first = list->visualItemRect(list->item(0));
            // The four events copy the order in which a real double click arrives. Only the
            // release events report no button held.
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                      QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                const Qt::MouseButtons held =
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
                const QPointF at = first.center();
                // The global position is mapped from the viewport, the widget that gets the
                // events.
                QMouseEvent e(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, held,
                              Qt::NoModifier);
                QApplication::sendEvent(list->viewport(), &e);
            }
            EXPECT_EQ(doc().settings().currentHandle(), 0);
            EXPECT_EQ(ViewPoint(), CurrentHandle());
            Ok(dialog)->click();
        },
        10000);
    // Opens the dialog; this returns only once the callback has clicked OK.
    Trigger(m::kAnalysisCommand);

    // With the dialog closed Alt+N still steps (the command was enabled when it closed), and
    // the view, scrolled to its corner, centres on the handle.
    View().SetScroll({0, 0});
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_N, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(doc().settings().currentHandle(), 1);
    const std::array<int32_t, 3> handle = CurrentHandle();
    EXPECT_EQ(ViewPoint(), handle);
    EXPECT_EQ(doc().cursor().x, handle[0]);
    EXPECT_EQ(doc().cursor().y, handle[1]);
    EXPECT_EQ(doc().cursor().z, handle[2]);
    const PicturePoint at =
        PicturePointOf(View().model().orientation(), handle[0], handle[1], handle[2]);
    const ScrollPosition scroll = View().Scroll();
    const QSize client = View().viewport()->size();
    EXPECT_NEAR(at.column * kZoom - scroll.x, client.width() / 2, kZoom);
    EXPECT_NEAR(at.row * kZoom - scroll.y, client.height() / 2, kZoom);
    testing::SaveScreenshot(&frame, "topology_view_on_handle");
    // Alt+P steps back, from handle 1 to handle 0.
    QTest::keyClick(&frame, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(doc().settings().currentHandle(), 0);
}

TEST_F(TopologyGui, MenuRepairDeletesTheSatelliteWithoutAnalysingAgain) {
    PhantomOptions o;
    o.size = kSize;
    o.satellite = true;
    Open(o);
    // The satellite is a second white-matter volume, so after Update the delete-satellites button
    // is enabled.
    testing::WhenModalShown(
        [&](QWidget* dialog) {
            Button(dialog, m::kUpdate)->click();
            EXPECT_TRUE(Button(dialog, m::kDeleteSatellites)->isEnabled());
            Ok(dialog)->click();
        },
        10000);
    Trigger(m::kAnalysisCommand);
    // The main volume plus the satellite give a count of 2. With no cavities, fill stays disabled.
    ASSERT_EQ(doc().settings().topology().volumeCount, 2);
    EXPECT_FALSE(frame.Action(m::kFillCavitiesCommand)->isEnabled());
    QAction* remove = frame.Action(m::kDeleteSatellitesCommand);
    EXPECT_EQ(remove->statusTip(), msg::kDeleteSatellitesStatus);
    EXPECT_EQ(frame.Action(m::kFillCavitiesCommand)->statusTip(), msg::kFillCavitiesStatus);

    Trigger(m::kDeleteSatellitesCommand);  // the progress dialog closes by itself
    // The components are counted straight from the classification, apart from the document's
    // stored analysis.
    const auto count = testing::CountTopology(doc().classification(), doc().dims(),
                                              [](uint8_t l) { return TissueOf(l) == White; });
    EXPECT_EQ(count.components, 1);
    // After the repair the stored analysis is marked invalid instead of being run again.
    EXPECT_EQ(doc().settings().topology().valid, 0);
    EXPECT_TRUE(frame.Action(m::kFillCavitiesCommand)->isEnabled());  // not analysed
}

}  // namespace
}  // namespace sulcan
