/*
 * Builds the About and project-files dialogs directly from Qt widgets, and opens every other
 * dialog of the main frame by making its model on the stack from the frame's application settings,
 * session and user interface, then passing it to the dialog class's Run or exec. Each model and
 * the lambdas it holds capture the frame or the settings by reference, so they live only for the
 * call that shows the dialog. After the overlay sheet closes, the document's overlays are reloaded
 * for the current display format.
 */
#include "app/qt/app_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "app/FileLocationsModel.h"
#include "app/PreferencesModel.h"
#include "app/project_messages.h"
#include "app/qt/CFileLocationsDialog.h"
#include "app/qt/CMainFrame.h"
#include "app/qt/CPreferencesDialog.h"
#include "platform/format.h"
#include "project/OverlaySheetModel.h"
#include "project/qt/COverlaySheet.h"
#include "segment/GrayLayersDialogModel.h"
#include "segment/ThresholdDialogModel.h"
#include "segment/qt/CGrayLayersDialog.h"
#include "segment/qt/CThresholdDialog.h"
#include "volume/overlay_loading.h"
#include "volume/qt/CImportSlicesDialog.h"
#include "volume/slice_import.h"

namespace sulcan {

namespace {
// Converts with QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }
constexpr int kNameFieldWidth = 420;  // pixels of a project file name field
}  // namespace

// With planes 1, "%s" stays empty ("1 color plane"); with 2 it reads "2 color planes". An empty
// vendor means no OpenGL information yet: the renderer and version are then ignored and the text
// asks for the 3D viewer instead.
std::string DisplayCharacteristics(int bitsPerPixel, int planes, const std::string& glVendor,
                                   const std::string& glRenderer, const std::string& glVersion) {
    std::string text = Format("%d bits per pixel, %d color plane%s\n\n", bitsPerPixel, planes,
                              planes == 1 ? "" : "s");
    if (glVendor.empty()) return text + "Open 3D Viewer and then return\nto see Open GL information";
    return text + "Open GL Vendor: " + glVendor + "\nRenderer: " + glRenderer +
           "\nVersion: " + glVersion;
}

void ShowAboutDialog(QWidget* parent, const std::string& glVendor, const std::string& glRenderer,
                     const std::string& glVersion) {
    // The dialog lives on the stack; the layouts and widgets made with new belong to it and go
    // with it when exec returns.
    QDialog dialog(parent);
    dialog.setWindowTitle("About Sulcan");
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("<b>Sulcan</b>"));
    layout->addWidget(new QLabel("Version 4.3"));
    layout->addWidget(new QLabel("Segmentation, topology analysis and 3D visualisation"));
    auto* group = new QGroupBox("Display characteristics");
    auto* groupLayout = new QVBoxLayout(group);
    // Without a parent or a screen the depth is taken as 24; the plane count is always 1.
    const int depth = parent && parent->screen() ? parent->screen()->depth() : 24;
    groupLayout->addWidget(
        new QLabel(Q(DisplayCharacteristics(depth, 1, glVendor, glRenderer, glVersion))));
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

void ShowProjectFilesDialog(QWidget* parent, const std::vector<ProjectFileLine>& lines) {
    QDialog dialog(parent);
    dialog.setWindowTitle(msg::kProjectFilesCaption);
    auto* form = new QFormLayout(&dialog);
    for (const ProjectFileLine& line : lines) {
        auto* field = new QLineEdit;
        field->setReadOnly(true);
        field->setFixedWidth(kNameFieldWidth);
        // The predicate judges each candidate by its drawn width in the field's own font, so the
        // shortening matches what the field shows: with the width of 420, text up to 408 pixels
        // wide is kept.
        const QFontMetrics metrics(field->font());
        const int room = kNameFieldWidth - 12;
        field->setText(Q(ShortenFromLeft(line.value, [&](const std::string& s) {
            return metrics.horizontalAdvance(Q(s)) <= room;
        })));
        // setText leaves the cursor at the end of the text; moving it to 0 keeps the start in
        // view.
        field->setCursorPosition(0);
        form->addRow(Q(line.caption), field);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    form->addRow(buttons);
    dialog.exec();
}

// The import itself happens in MakeAnatomyFromIFiles; the lambda only shows the dialog on the
// model it is given and returns the dialog's result.
void RunImportSlices(CMainFrame& frame) {
    MakeAnatomyFromIFiles(frame.ui(), frame.app().profile(), frame.app().settings().locations(),
                          [&frame](ImportSlicesDialogModel& model) {
                              return CImportSlicesDialog::Run(model, &frame);
                          });
}

}  // namespace sulcan

namespace sulcan {

void RunPreferences(CMainFrame& frame) {
    // The first callback tells every view the volumes were replaced and the third reapplies the
    // undo preferences; the second is left empty.
    PreferencesModel model(frame.app().settings(), frame.ui(),
                           {[&frame] { frame.NotifyAllViews(kChangeVolumesReplaced); }, {},
                            [&frame] { frame.ApplyUndoPreferences(); }});
    CPreferencesDialog::Run(model, &frame);
}

void RunFileLocations(CMainFrame& frame) {
    FileLocationsModel model(frame.app().settings().locations(), frame.ui());
    CFileLocationsDialog::Run(model, &frame);
}

void RunOverlaySheet(CMainFrame& frame) {
    // Without an open project the command does nothing.
    CSulcanDoc* doc = frame.session().project();
    if (!doc) return;
    OverlaySheetModel model(doc->settings(), frame.app().settings().locations(), frame.ui());
    // The result of exec is ignored: the overlays are reloaded however the sheet was closed.
    COverlaySheet(model, &frame).exec();
    // The format is read after the sheet closes and captured by value, so each colour the reload
    // hands to the lambda goes through ToDisplayPixel with the display format in force now.
    const DisplayFormat format = frame.app().settings().drawing().format();
    ReloadOverlaysAfterSheet(*doc, frame.ui(), model,
                             [format](uint32_t rgb) { return ToDisplayPixel(rgb, format); });
}

void RunGrayLayersDialog(CMainFrame& frame, CSulcanDoc& doc) {
    AppSettings& settings = frame.app().settings();
    // The model starts from the stored layer count; the callback writes the chosen count back into
    // the settings.
    GrayLayersDialogModel model(doc, settings.grayLayers(),
                                [&settings](int layers) { settings.SetGrayLayers(layers); });
    CGrayLayersDialog::Run(model, &frame);
}

void RunThresholdDialog(CMainFrame& frame, CSulcanDoc& doc) {
    AppSettings& settings = frame.app().settings();
    // The model starts from the threshold read from the settings, and the callback writes the
    // dialog's values back through WriteThreshold.
    ThresholdDialogModel model(settings.ReadThreshold());
    CThresholdDialog::Run(
        model, doc, frame.ui(),
        [&settings](const ThresholdRegistryValues& v) { settings.WriteThreshold(v); }, &frame);
}

}  // namespace sulcan
