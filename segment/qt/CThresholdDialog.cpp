/*
 * Shows the threshold options in a form. Both buttons first call TakeOver, which copies the
 * widgets into the model and passes the model's registry values to the optional store callback.
 * Apply then runs the model on the document and keeps the dialog open for more passes; Close
 * accepts and ends exec. Escape goes to the base reject, which skips TakeOver, so nothing is
 * copied or stored.
 */
#include "segment/qt/CThresholdDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <utility>

#include "platform/Ui.h"

namespace sulcan {

namespace m = msg::threshold;

CThresholdDialog::CThresholdDialog(ThresholdDialogModel& model, CSulcanDoc& doc, Ui& ui,
                                   Store store, QWidget* parent)
    : QDialog(parent), model_(model), doc_(doc), ui_(ui), store_(std::move(store)) {
    setWindowTitle(m::kTitle);
    auto* form = new QFormLayout(this);
    // The spin boxes hold the model's ranges, so an edit can never be refused.
    level_ = new QSpinBox(this);
    level_->setRange(0, kMaxThresholdLevel);
    level_->setValue(model.options().level);
    radius_ = new QSpinBox(this);
    radius_->setRange(0, kMaxBlurRadius);
    radius_->setValue(model.options().radius);
    doThreshold_ = new QCheckBox(m::kDoThreshold, this);
    doThreshold_->setChecked(model.options().doThreshold);
    doBlur_ = new QCheckBox(m::kDoBlur, this);
    doBlur_->setChecked(model.options().doBlur);
    form->addRow(m::kLevel, level_);
    form->addRow(m::kBlurRadius, radius_);
    form->addRow(doThreshold_);
    form->addRow(doBlur_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* apply = buttons->addButton(m::kApply, QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(m::kClose, QDialogButtonBox::RejectRole);
    // Apply is the default button, so Enter runs another pass instead of closing.
    apply->setDefault(true);
    form->addRow(buttons);
    connect(apply, &QPushButton::clicked, this, [this] {
        TakeOver();
        // The WaitCursor object lives until the lambda returns, so it spans only model_.Apply on
        // doc_.
        WaitCursor wait(ui_);
        model_.Apply(doc_);
    });
    connect(close, &QPushButton::clicked, this, [this] {
        TakeOver();
        QDialog::accept();
    });
}

void CThresholdDialog::TakeOver() {
    model_.SetLevel(level_->value());
    model_.SetRadius(radius_->value());
    model_.SetDoThreshold(doThreshold_->isChecked());
    model_.SetDoBlur(doBlur_->isChecked());
    // The setters above always run, so the model holds the edits either way. model_.TakeOver() is
    // called only when a store callback was given.
    if (store_) store_(model_.TakeOver());
}

void CThresholdDialog::Run(ThresholdDialogModel& model, CSulcanDoc& doc, Ui& ui, Store store,
                           QWidget* parent) {
    CThresholdDialog(model, doc, ui, std::move(store), parent).exec();
}

}  // namespace sulcan
