/*
 * Builds the dialog from the model's current values. Only OK writes the spin box and both check
 * boxes back to the model and then calls its Accept. Cancel and Escape go through the base reject
 * and leave the model untouched. Run builds the dialog on the stack and blocks in exec until it
 * closes.
 */
#include "segment/qt/CGrayLayersDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sulcan {

namespace m = msg::gray_layers;

CGrayLayersDialog::CGrayLayersDialog(GrayLayersDialogModel& model, QWidget* parent)
    : QDialog(parent), model_(model) {
    setWindowTitle(m::kTitle);
    auto* layout = new QVBoxLayout(this);
    auto* layersGroup = new QGroupBox(m::kLayersGroup, this);
    layers_ = new QSpinBox(layersGroup);
    // The spin box takes the model's layer bounds, so accept can only pass SetLayers a count
    // within kMinGrayLayers..kMaxGrayLayers.
    layers_->setRange(kMinGrayLayers, kMaxGrayLayers);
    layers_->setValue(model.layers());
    (new QVBoxLayout(layersGroup))->addWidget(layers_);
    auto* contention = new QGroupBox(m::kContentionGroup, this);
    auto* contentionLayout = new QVBoxLayout(contention);
    contentionLayout->addWidget(new QLabel(m::kCheckFor, contention));
    white_ = new QCheckBox(m::kWhiteContention, contention);
    gray_ = new QCheckBox(m::kGrayContention, contention);
    white_->setChecked(model.whiteContention());
    gray_->setChecked(model.grayContention());
    contentionLayout->addWidget(white_);
    contentionLayout->addWidget(gray_);
    auto* note = new QLabel(m::kNote, this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(layersGroup);
    layout->addWidget(contention);
    layout->addWidget(note);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The three setters run before model_.Accept(), so Accept sees the edited values; QDialog::accept
// comes last and ends exec in Run.
void CGrayLayersDialog::accept() {
    model_.SetLayers(layers_->value());
    model_.SetWhiteContention(white_->isChecked());
    model_.SetGrayContention(gray_->isChecked());
    model_.Accept();
    QDialog::accept();
}

void CGrayLayersDialog::Run(GrayLayersDialogModel& model, QWidget* parent) {
    CGrayLayersDialog(model, parent).exec();
}

}  // namespace sulcan
