/*
 * Builds a modal preferences dialog over a PreferencesModel, seeding every control from the model
 * as it is made. Colour edits go to the model at once through EditColour and are shown by
 * repainting the swatches. The other controls reach the model only in accept, which writes each
 * one and then calls Ok before closing. The cancel button, Escape and the close box all run
 * reject, which loads the defaults and leaves the dialog open.
 */
#include "app/qt/CPreferencesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sulcan {

// Each two-way choice keeps only its first radio button in a member; accept reads that button
// alone, so picking the second choice writes false to the model.
CPreferencesDialog::CPreferencesDialog(PreferencesModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setWindowTitle(msg::prefs::kCaption);
    auto* choices = new QVBoxLayout;
    choices->addWidget(MakeChoiceGroup(msg::prefs::kCrossbarsGroup, msg::prefs::kSingly,
                                       msg::prefs::kPaired, model.singly(), &singly_));
    choices->addWidget(MakeChoiceGroup(msg::prefs::kSharedGroup, msg::prefs::kYes, msg::prefs::kNo,
                                       model.positionShared(), &shared_));
    // The first choice here is the three-view layout, so threeViews_ checked means that layout and
    // "Classic" means false.
    choices->addWidget(MakeChoiceGroup(msg::prefs::kLayoutGroup, msg::prefs::kThreeViews,
                                       msg::prefs::kClassic, model.threeViewLayout(),
                                       &threeViews_));
    choices->addWidget(MakeChoiceGroup(msg::prefs::kAlgorithmGroup, msg::prefs::kSlowAlgorithm,
                                       msg::prefs::kFastAlgorithm, model.slowClassification(),
                                       &slow_));
    auto* autosave = new QGroupBox(msg::prefs::kAutosaveGroup);
    auto* autosaveRow = new QHBoxLayout(autosave);
    autosave_ = new QSpinBox;
    // QSpinBox clamps setValue to its range, so a stored value above the maximum shows as the
    // maximum and accept writes that clamped value back.
    autosave_->setRange(0, setting::kMaxAutosaveMinutes);
    autosave_->setValue(model.autosaveMinutes());
    autosaveRow->addWidget(new QLabel(msg::prefs::kAutosaveMinutes));
    autosaveRow->addWidget(autosave_);
    choices->addWidget(autosave);
    auto* undo = new QGroupBox(msg::prefs::kUndoGroup);
    auto* undoRows = new QVBoxLayout(undo);
    auto* undoMemoryRow = new QHBoxLayout;
    undoMemory_ = new QSpinBox;
    undoMemory_->setRange(0, setting::kMaxUndoMemoryMb);
    undoMemory_->setValue(model.undoMemoryMb());
    undoMemoryRow->addWidget(new QLabel(msg::prefs::kUndoMemory));
    undoMemoryRow->addWidget(undoMemory_);
    undoRows->addLayout(undoMemoryRow);
    standardKeys_ = new QCheckBox(msg::prefs::kStandardEditingKeys);
    standardKeys_->setChecked(model.standardEditingKeys());
    undoRows->addWidget(standardKeys_);
    choices->addWidget(undo);
    choices->addStretch(1);
    auto* overlays = new QGroupBox(msg::prefs::kOverlaysGroup);
    auto* overlayRows = new QVBoxLayout(overlays);
    auto* opacityRow = new QHBoxLayout;
    overlayOpacity_ = new QSpinBox;
    // The opacity is a whole percentage, 0 to 100.
    overlayOpacity_->setRange(0, 100);
    overlayOpacity_->setSuffix(" %");
    overlayOpacity_->setValue(model.overlayOpacity());
    auto* opacityLabel = new QLabel(msg::prefs::kOverlayOpacity);
    // With the buddy set, the label's mnemonic moves focus to the spin box.
    opacityLabel->setBuddy(overlayOpacity_);
    opacityRow->addWidget(opacityLabel);
    opacityRow->addWidget(overlayOpacity_);
    overlayRows->addLayout(opacityRow);
    csfInsideVoi_ = new QCheckBox(msg::prefs::kCsfInsideVoi);
    csfInsideVoi_->setChecked(model.csfInsideVoi());
    overlayRows->addWidget(csfInsideVoi_);
    auto* colours = new QVBoxLayout;
    colours->addWidget(MakeColourGroup());
    colours->addWidget(overlays);
    colours->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(colours);
    top->addLayout(choices);

    auto* help = new QGroupBox(msg::prefs::kHelpGroup);
    helpEdit_ = new QLineEdit(QString::fromStdString(model.helpUrl()));
    // QLineEdit truncates text longer than the maximum length, so an overlong stored address is
    // cut when the dialog opens and saved cut on OK.
    helpEdit_->setMaxLength(setting::kHelpURLMaxLength);
    (new QVBoxLayout(help))->addWidget(helpEdit_);

    // "Load defaults" is the cancel command.
    auto* buttons = new QDialogButtonBox;
    // As the default button, OK is pressed by Enter.
    buttons->addButton(msg::prefs::kOk, QDialogButtonBox::AcceptRole)->setDefault(true);
    // The reject role routes the button, Escape and the close box to reject.
    buttons->addButton(msg::prefs::kLoadDefaults, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(help);
    layout->addWidget(buttons);
    // This must come after MakeColourGroup, which fills swatches_.
    PaintSwatches();
}

void CPreferencesDialog::Run(PreferencesModel& model, QWidget* parent) {
    CPreferencesDialog dialog(model, parent);
    dialog.exec();
}

QWidget* CPreferencesDialog::MakeColourGroup() {
    auto* group = new QGroupBox(msg::prefs::kColourGroup);
    auto* grid = new QGridLayout(group);
    // Row is shared by the label table, the swatch array and the model's colour index, so row 2
    // shows label 2 and edits model colour 2.
    for (int row = 0; row < kPreferenceColourCount; ++row) {
        auto* swatch = new QFrame;
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(48, 20);
        // Without auto-fill the frame would not paint its palette's Window colour, and the swatch
        // would stay blank.
        swatch->setAutoFillBackground(true);
        swatches_[row] = swatch;
        auto* edit = new QPushButton(msg::prefs::kEdit);
        // Turning off auto-default stops Enter from pressing an Edit button that has focus, so
        // Enter reaches OK.
        edit->setAutoDefault(false);
        // Row is captured by value, so each button edits its own colour even after the loop moves
        // on.
        connect(edit, &QPushButton::clicked, this, [this, row] { EditColour(row); });
        grid->addWidget(new QLabel(msg::prefs::kColourLabels[row]), row, 0);
        grid->addWidget(swatch, row, 1);
        grid->addWidget(edit, row, 2);
    }
    return group;
}

// The second button is not returned; checking one of the pair unchecks the other, because they
// share a parent group.
QWidget* CPreferencesDialog::MakeChoiceGroup(const char* title, const char* first,
                                             const char* second, bool firstChecked,
                                             QRadioButton** firstButton) {
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    *firstButton = new QRadioButton(first);
    auto* other = new QRadioButton(second);
    (firstChecked ? *firstButton : other)->setChecked(true);
    layout->addWidget(*firstButton);
    layout->addWidget(other);
    return group;
}

void CPreferencesDialog::EditColour(int row) {
    // The swatches are repainted only when the model reports that the colour changed.
    if (model_.EditColour(row)) PaintSwatches();
}

void CPreferencesDialog::PaintSwatches() {
    for (int row = 0; row < kPreferenceColourCount; ++row) {
        const Rgb c = model_.colour(row);
        QPalette palette = swatches_[row]->palette();
        // The swatch shows the colour through the palette's Window role, which auto-fill paints.
        palette.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
        swatches_[row]->setPalette(palette);
    }
}

void CPreferencesDialog::accept() {
    model_.SetSingly(singly_->isChecked());
    model_.SetPositionShared(shared_->isChecked());
    model_.SetSlowClassification(slow_->isChecked());
    model_.SetAutosaveMinutes(autosave_->value());
    model_.SetUndoMemoryMb(undoMemory_->value());
    model_.SetOverlayOpacity(overlayOpacity_->value());
    model_.SetCsfInsideVoi(csfInsideVoi_->isChecked());
    model_.SetStandardEditingKeys(standardKeys_->isChecked());
    model_.SetThreeViewLayout(threeViews_->isChecked());
    model_.SetHelpUrl(helpEdit_->text().toStdString());
    // Ok comes only after every setter, so it acts on the full set of new values.
    model_.Ok();
    // The base accept closes the dialog and ends exec in Run.
    QDialog::accept();
}

// The cancel command loads the defaults; the dialog stays open, so the close box does too.
void CPreferencesDialog::reject() {
    model_.LoadDefaults();
    // Repainting shows the default colours that LoadDefaults put in the model.
    PaintSwatches();
}

}  // namespace sulcan
