/*
 * Tests the preferences and file locations dialogs built on their models, with a scripted UI
 * standing in for colour, folder and file pickers. Each test finds widgets by their text or
 * through the dialog's accessors, drives them with clicks or synthetic key presses, and then
 * checks what the settings or profile hold. Esc and the close box in preferences reset to defaults
 * instead of closing. Only OK stores choices.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "app/qt/CFileLocationsDialog.h"
#include "app/qt/CPreferencesDialog.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "tests/gui/gui_support.h"

namespace sulcan {
namespace {

// Sends only a key press, with no release, to the dialog's focus widget, or to the dialog when
// nothing has focus. It then lets queued events run so the effect is visible to the next check.
void PressKey(QWidget* dialog, int key) {
    QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
}

// Returns the index-th push button whose text matches exactly, in findChildren order, or nullptr
// when there are fewer. Tests pass a colour or location constant as the index, which assumes rows
// create their buttons in that order.
QPushButton* ButtonNamed(QWidget* dialog, const char* text, int index = 0) {
    int seen = 0;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text && seen++ == index) return b;
    return nullptr;
}

// Reads the swatch's Window palette role, which is where a shown colour is expected to live.
Rgb SwatchColour(QFrame* swatch) {
    const QColor c = swatch->palette().color(QPalette::Window);
    return {uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())};
}

TEST(SettingsDialogs, PreferencesEscLoadsTheDefaultsAndStaysOpen) {
    testing::ClassicProfile profile;
    testing::ScriptedUi ui;
    AppSettings settings(profile);
    // Every colour starts non-default, so the reset after Esc is visible on each one.
    for (int c = 0; c < kPreferenceColourCount; ++c) settings.SetColour(c, {40, 80, 120});
    PreferencesModel model(settings, ui);
    CPreferencesDialog dialog(model);
    dialog.show();
    EXPECT_EQ(SwatchColour(dialog.swatch(kColourGray)), (Rgb{40, 80, 120}));

    PressKey(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    for (int c = 0; c < kPreferenceColourCount; ++c) {
        EXPECT_EQ(settings.colour(c), DefaultColour(c)) << c;
        EXPECT_EQ(SwatchColour(dialog.swatch(c)), DefaultColour(c)) << c;
    }
    testing::SaveScreenshot(&dialog, "preferences_dialog");
    // The close box is refused, just as Esc was, and the dialog stays visible.
    EXPECT_FALSE(dialog.close());  // the close box does the same
    EXPECT_TRUE(dialog.isVisible());

    ButtonNamed(&dialog, msg::prefs::kOk)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(SettingsDialogs, PreferencesEditRepaintsItsSwatchAndOkTakesTheChoices) {
    testing::ClassicProfile profile;
    testing::ScriptedUi ui;
    // The scripted colour picker answers the next Edit with {1, 2, 3}.
    ui.ChooseColourAs({1, 2, 3});
    AppSettings settings(profile);
    PreferencesModel model(settings, ui);
    CPreferencesDialog dialog(model);
    dialog.show();
    ButtonNamed(&dialog, msg::prefs::kEdit, kColourCsf)->click();
    EXPECT_EQ(SwatchColour(dialog.swatch(kColourCsf)), (Rgb{1, 2, 3}));

    EXPECT_EQ(dialog.helpEdit()->maxLength(), 255);
    dialog.helpEdit()->setText("http://help.example/");
    for (QRadioButton* r : dialog.findChildren<QRadioButton*>())
        if (r->text() == msg::prefs::kPaired || r->text() == msg::prefs::kSlowAlgorithm)
            r->setChecked(true);
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == msg::prefs::kOverlayOpacity)
            qobject_cast<QSpinBox*>(label->buddy())->setValue(70);
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text() == msg::prefs::kCsfInsideVoi) box->setChecked(true);
    ButtonNamed(&dialog, msg::prefs::kOk)->click();
    EXPECT_EQ(settings.overlayOpacity(), 70);
    EXPECT_TRUE(settings.csfInsideVoi());
    EXPECT_EQ(settings.grabSingly(), 0);
    EXPECT_EQ(settings.xyzLock(), 1);
    EXPECT_EQ(settings.classifySlow(), 1);
    EXPECT_EQ(settings.helpUrl(), "http://help.example/");
    // Entry 6 of the colour table holds the Csf edit packed as 0xRRGGBB: 1, 2, 3 give 0x010203.
    EXPECT_EQ(settings.colourTable()[6], 0x010203u);
}

TEST(SettingsDialogs, FileLocationsRowsBrowseEnterAndOk) {
    testing::ClassicProfile profile;
    testing::ScriptedUi ui;
    FileLocations locations(profile);
    locations.SetProjectFolder("/p/x");
    FileLocationsModel model(locations, ui);
    CFileLocationsDialog dialog(model);
    testing::SaveScreenshot(&dialog, "file_locations_dialog");

    QStringList labels;
    for (QLabel* l : dialog.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(msg::locations::kAutoUpdateHeader));
    EXPECT_TRUE(labels.contains(msg::locations::kRelativeNote));
    EXPECT_TRUE(labels.contains("2D Image files"));
    EXPECT_EQ(dialog.edit(kLocation2D)->text(), "TIFFs");
    EXPECT_EQ(dialog.edit(kLocation2D)->maxLength(), 254);
    EXPECT_TRUE(dialog.autoUpdateBox(kLocationProject)->isChecked());

    // Enter in an edit commits it and leaves the dialog open.
    dialog.edit(kLocationCut)->setFocus();
    dialog.edit(kLocationCut)->setText("cuts/");
    PressKey(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());

    ui.ChooseFolderAs("/chosen/gray");
    // The folder prompt starts at the project folder, which is "/p/x" here, and its answer fills
    // the Gray row's edit.
    ButtonNamed(&dialog, msg::locations::kBrowse, kLocationGray)->click();
    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].text, "/p/x");
    EXPECT_EQ(dialog.edit(kLocationGray)->text(), "/chosen/gray");

    dialog.autoUpdateBox(kLocationGray)->setChecked(true);
    ButtonNamed(&dialog, msg::locations::kOk)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(locations.GetLocation(kLocationCut, false), "cuts");
    EXPECT_EQ(locations.GetLocation(kLocationGray, false), "/chosen/gray");
    EXPECT_EQ(locations.autoUpdate(kLocationGray), 1);
}

TEST(SettingsDialogs, FileLocationsCancelStoresNothing) {
    testing::ClassicProfile profile;
    testing::ScriptedUi ui;
    FileLocations locations(profile);
    // The profile's write count before the dialog opens; after Cancel it must be unchanged.
    const int writes = profile.writes();
    FileLocationsModel model(locations, ui);
    CFileLocationsDialog dialog(model);
    dialog.show();
    dialog.edit(kLocationAnatomy)->setText("/x");
    dialog.autoUpdateBox(kLocationAnatomy)->setChecked(true);
    ButtonNamed(&dialog, msg::locations::kCancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(profile.writes(), writes);
}

}  // namespace
}  // namespace sulcan
