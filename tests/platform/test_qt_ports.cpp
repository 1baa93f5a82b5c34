/*
 * Exercises the Qt implementations of the profile and UI ports. QtProfile must keep values in an
 * ini file between instances, QtUi::QtFilters turns a bar-separated filter string into Qt filter
 * entries, and QtUi's message box and list dialog must show the given texts and report the choice.
 * The dialogs run on the offscreen platform and are answered by single-shot timers that find the
 * open modal widget.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include "platform/qt/QtProfile.h"
#include "platform/qt/QtUi.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

TEST(QtProfile, StoresIntegersAndStringsInAnIniFile) {
    testing::TempDir dir;
    const QString ini = QString::fromStdString(dir / "Sulcan.conf");
    {
        // This profile is destroyed before the second one opens, so the second can only see these
        // values through the file.
        QtProfile p(ini);
        EXPECT_EQ(p.GetInt("Settings", "NGrayLayers", 5), 5);
        p.SetInt("Settings", "NGrayLayers", 3);
        p.SetString("Settings", "AnatomyPath", "/data/anat dir/");
        p.SetString("Recent File List", "File1", "/p/x.qxp");
    }
    QtProfile again(ini);
    EXPECT_EQ(again.GetInt("Settings", "NGrayLayers", 5), 3);
    EXPECT_EQ(again.GetString("Settings", "AnatomyPath", ""), "/data/anat dir/");
    EXPECT_EQ(again.GetString("Recent File List", "File1", ""), "/p/x.qxp");
    // A stored string that is not a number makes GetInt return the default.
    EXPECT_EQ(again.GetInt("Settings", "AnatomyPath", -4), -4);  // not a number
}

TEST(QtUi, FiltersKeepOnlyThePatternsInParentheses) {
    // Only the description survives, with the comma between the patterns in its parentheses turned
    // into a space; the pattern list after the bar and the trailing "||" add no entries.
    QStringList f = QtUi::QtFilters("Volume Anatomy Files (*.dat, *.*)|*.dat;*.*||");
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].toStdString(), "Volume Anatomy Files (*.dat *.*)");
    // Two description and pattern pairs give two filters, in order.
    f = QtUi::QtFilters("Sulcan project files (*.qxp)|*.qxp|All files (*.*)|*.*||");
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[1].toStdString(), "All files (*.*)");
}

TEST(QtUi, DialogsShowTheTextAndReturnTheChoice) {
    // Message boxes need no OpenGL: the offscreen platform runs them without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    // The application object must exist before QtUi opens any widget.
    QApplication app(argc, argv);
    QtUi ui;
    QString seenText, seenTitle;
    // Message runs a modal loop, and this timer fires inside it, finds the box among the top-level
    // widgets, records its texts and presses No.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seenText = box->text();
                seenTitle = box->windowTitle();
                box->button(QMessageBox::No)->click();
            }
    });
    Answer a = ui.Message("Save changes to current classification / VOI definition?", "",
                          Buttons::YesNoCancel, Icon::Question);
    EXPECT_EQ(a, Answer::No);
    EXPECT_EQ(seenText.toStdString(), "Save changes to current classification / VOI definition?");
    // An empty caption shows the application name as the window title.
    EXPECT_EQ(seenTitle.toStdString(), QApplication::applicationName().toStdString());

    // A list: the second item chosen, then the list closed.
    for (const bool accept : {true, false}) {
        QStringList seenItems;
        // The dialog is answered by setting its text to the second item, then accepting or
        // rejecting it.
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QInputDialog*>(w)) {
                    seenTitle = dialog->windowTitle();
                    seenItems = dialog->comboBoxItems();
                    dialog->setTextValue(seenItems.value(1));
                    accept ? dialog->accept() : dialog->reject();
                }
        });
        const std::optional<int> chosen =
            ui.ChooseItem("Choose a DICOM series", "Which one?", {"2: T1", "3: T2"});
        EXPECT_EQ(seenTitle.toStdString(), "Choose a DICOM series");
        EXPECT_EQ(seenItems, (QStringList{"2: T1", "3: T2"}));
        // Accepting returns the index of the chosen text; rejecting returns nothing.
        EXPECT_EQ(chosen, accept ? std::optional<int>(1) : std::nullopt);
    }
}

}  // namespace
}  // namespace sulcan
