// The threshold and gray layers dialogs opened from the main window on a phantom project: what
// each button leaves in the document and in the settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>

#include "app/AppSettings.h"
#include "app/main_commands.h"
#include "app/qt/CMainFrame.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "segment/GrayLayersDialogModel.h"
#include "segment/ThresholdDialogModel.h"
#include "tests/gui/gui_support.h"
#include "tests/support/temp_dir.h"
#include "volume/anatomy_file.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

// Runs with a minimum-size phantom project whose true labels are installed, so the threshold
// dialog has white voxels to change.
class SegmentDialogsGui : public ::testing::Test {
  protected:
    SegmentDialogsGui() : app({}, profile), frame(app, &ui) {
        PhantomOptions o;
        o.size = kMinPhantomSize;
        const Phantom phantom = MakePhantom(o);
        WriteAnatomyFile(dir / "brain.dat", phantom.anatomy.data(), phantom.dims,
                         VoiBox::Whole(phantom.dims));
        frame.show();
        ui.ChooseFileAs(dir / "brain.qxp").ChooseFileAs(dir / "brain.dat");
        Trigger(kMainNewProject);
        doc().InstallClassification(phantom.labels);
    }
    // The project is closed here, before the frame member is destroyed.
    ~SegmentDialogsGui() override {
        doc().SetClassificationChanged(false);  // closed as it is, without the questions
        doc().settings().SetModified(false);
        frame.session().CloseProject(false);
    }

    CSulcanDoc& doc() { return *frame.session().project(); }
    // Triggers by command id and, unlike the slice-view helper, without checking that the action
    // is enabled.
    void Trigger(int id) {
        QAction* a = frame.Action(id);
        ASSERT_NE(a, nullptr) << id;
        a->trigger();
        QApplication::processEvents();
    }
    // -1 means the setting was never stored.
    int Setting(const char* name) { return profile.GetInt(kSettingsSection, name, -1); }
    int WhiteVoxels() {
        int n = 0;
        for (uint8_t l : doc().classification()) n += TissueOf(l) == White;
        return n;
    }
    // Records a non-fatal failure and returns null when no button has that text.
    static QPushButton* Button(QWidget* dialog, const char* text) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    testing::TempDir dir;
    testing::ClassicProfile profile;
    CSulcanApp app;
    testing::ScriptedUi ui;
    CMainFrame frame;
};

TEST_F(SegmentDialogsGui, ThresholdApplyRunsAndStaysOpenCloseStoresEscapeDoesNot) {
    namespace m = msg::threshold;
    ASSERT_GT(WhiteVoxels(), 0);
    testing::WhenModalShown([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), m::kTitle);
        const QList<QSpinBox*> spins = dialog->findChildren<QSpinBox*>();
        ASSERT_EQ(spins.size(), 2);
        for (QSpinBox* spin : spins) spin->setValue(1000);  // the spins stop at the model's limits
        EXPECT_EQ(spins[0]->value(), kMaxThresholdLevel);
        EXPECT_EQ(spins[1]->value(), kMaxBlurRadius);
        // Blur radius 0; Apply then thresholds at the top level.
        spins[1]->setValue(0);
        // Apply runs the threshold at once, stores the level and leaves the dialog open.
        Button(dialog, m::kApply)->click();
        EXPECT_EQ(WhiteVoxels(), 0);  // nothing is brighter than the top level
        EXPECT_EQ(Setting(setting::kThreshold), kMaxThresholdLevel);
        EXPECT_TRUE(dialog->isVisible());
        testing::SaveScreenshot(dialog, "threshold_dialog");
        // Close stores the new level 40 without applying it, so the white count stays 0.
        spins[0]->setValue(40);
        Button(dialog, m::kClose)->click();
    });
    Trigger(kMainThreshold);
    EXPECT_EQ(Setting(setting::kThreshold), 40);
    EXPECT_EQ(WhiteVoxels(), 0);  // Close takes the values over without applying them

    // The reopened dialog shows the stored 40; Escape drops the typed 90, and the setting stays
    // 40.
    testing::WhenModalShown([&](QWidget* dialog) {
        EXPECT_EQ(dialog->findChildren<QSpinBox*>()[0]->value(), 40);
        dialog->findChildren<QSpinBox*>()[0]->setValue(90);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog, &escape);
    });
    Trigger(kMainThreshold);
    EXPECT_EQ(Setting(setting::kThreshold), 40);
}

TEST_F(SegmentDialogsGui, GrayLayersOkKeepsTheCountAndSwitchesCancelKeepsNothing) {
    namespace m = msg::gray_layers;
    // Returns the layer count the dialog showed on opening, before it is changed.
    const auto run = [&](int layers, bool grayContention, QDialogButtonBox::StandardButton end) {
        int shown = -1;
        testing::WhenModalShown([&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), m::kTitle);
            auto* spin = dialog->findChild<QSpinBox*>();
            shown = spin->value();
            spin->setValue(layers);
            for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
                if (box->text() == m::kGrayContention) box->setChecked(grayContention);
            dialog->findChild<QDialogButtonBox*>()->button(end)->click();
        });
        Trigger(kMainGrayLayers);
        return shown;
    };
    // The dialog first shows 3; Ok stores 7 in the profile and in the app settings, and sets the
    // contention switches on the document.
    EXPECT_EQ(run(7, false, QDialogButtonBox::Ok), 3);
    EXPECT_EQ(Setting(setting::kNGrayLayers), 7);
    EXPECT_EQ(app.settings().grayLayers(), 7);
    EXPECT_TRUE(doc().whiteContention);
    EXPECT_FALSE(doc().grayContention);

    // The dialog reopens showing 7; Cancel stores neither the 9 nor the gray contention switch.
    EXPECT_EQ(run(9, true, QDialogButtonBox::Cancel), 7);
    EXPECT_EQ(Setting(setting::kNGrayLayers), 7);
    EXPECT_FALSE(doc().grayContention);
}

}  // namespace
}  // namespace sulcan
