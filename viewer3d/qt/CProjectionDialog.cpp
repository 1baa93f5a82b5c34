/*
 * Builds the orientation, zoom and pan, and spin dialog over ProjectionDialogModel, with one edit
 * per entry in the model's field table. Apply copies every text and the enable box into the model,
 * then either focuses the refused field or redraws from the model. Apply and Close closes only
 * when nothing is refused, Defaults resets the model and redraws, and Close rejects without
 * applying anything. Like the light dialog, it opens with its bottom-right corner on the anchor's.
 */
#include "viewer3d/qt/CProjectionDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sulcan {

namespace {
namespace m = msg::projection;
using P = ProjectionDialogModel;
}  // namespace

CProjectionDialog::CProjectionDialog(QWidget* parent, ProjectionDialogModel& model,
                                     const QRect& anchor)
    : QDialog(parent), model_(model), anchor_(anchor), enable_(new QCheckBox(m::kEnable)) {
    setWindowTitle(m::kTitle);
    for (int f = 0; f < P::kFieldCount; ++f) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::number(P::Info(f).id));
        edit->setFixedWidth(70);
        edits_[size_t(f)] = edit;
    }
    // Each group is a form of caption and edit pairs, taking edits that were already built so that
    // indexing by field number still holds.
    const auto form = [this](const char* title, std::initializer_list<int> fields) {
        auto* group = new QGroupBox(title);
        auto* layout = new QFormLayout(group);
        for (int f : fields) layout->addRow(P::Info(f).caption, edits_[size_t(f)]);
        return group;
    };
    auto* spin = new QGroupBox(m::kSpinGroup);
    auto* spinLayout = new QFormLayout(spin);
    spinLayout->addRow(enable_);
    spinLayout->addRow(P::Info(P::kSpeed).caption, edits_[P::kSpeed]);
    auto* axis = new QHBoxLayout;
    for (int f : {P::kAxisX, P::kAxisY, P::kAxisZ}) {
        axis->addWidget(new QLabel(P::Info(f).caption));
        axis->addWidget(edits_[size_t(f)]);
    }
    spinLayout->addRow(m::kAxisVector, axis);

    auto* groups = new QHBoxLayout;
    groups->addWidget(form(m::kOrientationGroup, {P::kXRotate, P::kYRotate, P::kZRotate}));
    groups->addWidget(form(m::kZoomPanGroup, {P::kZoom, P::kPanX, P::kPanY}));
    groups->addWidget(spin);

    auto* apply = new QPushButton(m::kApply);
    auto* applyClose = new QPushButton(m::kApplyAndClose);
    auto* defaults = new QPushButton(m::kDefaults);
    auto* close = new QPushButton(m::kClose);
    // Apply is the only auto-default button, so Return in an edit applies without closing the
    // dialog.
    apply->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {apply, applyClose, defaults, close}) {
        b->setAutoDefault(b == apply);
        buttons->addWidget(b);
    }
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(applyClose, &QPushButton::clicked, this, [this] {
        if (Apply()) accept();
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        model_.Defaults();
        ShowModel();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    ShowModel();
}

QPushButton* CProjectionDialog::button(const char* caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

void CProjectionDialog::ShowModel() {
    for (int f = 0; f < P::kFieldCount; ++f)
        edits_[size_t(f)]->setText(QString::fromStdString(model_.text(f)));
    enable_->setChecked(model_.enable());
}

bool CProjectionDialog::Apply() {
    for (int f = 0; f < P::kFieldCount; ++f)
        model_.Type(f, edits_[size_t(f)]->text().toStdString());
    model_.SetEnable(enable_->isChecked());
    const int refused = model_.Apply();
    // On refusal the dialog is not redrawn, which keeps the user's typing in place for correction.
    if (refused >= 0) {
        edits_[size_t(refused)]->setFocus();
        edits_[size_t(refused)]->selectAll();
        return false;
    }
    ShowModel();
    return true;
}

void CProjectionDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (anchor_.isValid()) {
        const QRect frame = frameGeometry();
        // QRect's right() and bottom() are inclusive, so adding 1 puts the frame's last pixel
        // exactly on the anchor's last pixel.
        move(anchor_.right() + 1 - frame.width(), anchor_.bottom() + 1 - frame.height());
    }
}

}  // namespace sulcan
