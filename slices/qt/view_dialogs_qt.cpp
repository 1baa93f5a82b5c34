/*
 * Builds the greyscale and zoom dialogs as thin controls over their dialog models. Each slider,
 * preset button or spin box writes into the model and then calls Show. Show reads the model's
 * values back into every control with their signals blocked, and in the greyscale dialog it also
 * rebuilds the preview picture through the supplied callback. The buttons from OkCancel only
 * accept or reject the dialog; the dialogs themselves keep no values of their own.
 */
#include "slices/qt/view_dialogs_qt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "slices/SliceViewModel.h"
#include "slices/qt/picture_image.h"

namespace sulcan {

namespace {
// The caller adds the returned box to a layout, which then takes ownership of it.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
}  // namespace

// ---------------------------------------------------------------- greyscale

CGreyscaleDialog::CGreyscaleDialog(QWidget* parent, GreyscaleDialogModel& model,
                                   const Palette& palette, BuildPreview preview)
    : QDialog(parent),
      model_(model),
      palette_(palette),
      preview_(std::move(preview)),
      previewBox_(new QLabel) {
    // Layout: the slider grid with the preset row under it on the left, the fixed square preview
    // on the right aligned to the top, and OK and Cancel below both.
    setWindowTitle(msg::view::kGreyscaleTitle);
    previewBox_->setFixedSize(kPreviewSide, kPreviewSide);
    previewBox_->setStyleSheet("background: black");
    sliders_ = new QGridLayout;
    auto* layout = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addLayout(sliders_);
    layout->addLayout(left);
    layout->addWidget(previewBox_, 0, Qt::AlignTop);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(layout);
    // The order of these calls fixes the row indexes (brightness 0, contrast 1, gamma 2). Show
    // relies on that order in its values array, so reordering here would show the wrong numbers on
    // the sliders.
    AddSlider("Brightness", kBrightnessRange, [this](int v) { model_.SetBrightness(v); });
    AddSlider("Contrast", kContrastRange, [this](int v) { model_.SetContrast(v); });
    AddSlider("Gamma", kGammaRange, [this](int v) { model_.SetGamma(v); });
    auto* presets = new QHBoxLayout;
    auto* linear = new QPushButton("Linear");
    auto* flat = new QPushButton("Flat");
    auto* fit = new QPushButton(msg::view::kAutoGreyscale);
    presets->addWidget(linear);
    presets->addWidget(flat);
    presets->addWidget(fit);
    presets->addStretch();
    left->addLayout(presets);
    // A preset can change several values in the model at once, so Show refreshes every slider and
    // the preview, not just one control.
    connect(linear, &QPushButton::clicked, this, [this] {
        model_.Linear();
        Show();
    });
    connect(flat, &QPushButton::clicked, this, [this] {
        model_.Flat();
        Show();
    });
    connect(fit, &QPushButton::clicked, this, [this] {
        model_.Auto();
        Show();
    });
    outer->addWidget(OkCancel(this));
    // Fills the sliders and value labels from the model's starting values and draws the first
    // preview.
    Show();
}

void CGreyscaleDialog::AddSlider(const char* caption, SliderRange range,
                                 std::function<void(int)> set) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(caption);
    slider->setRange(range.minimum, range.maximum);
    slider->setPageStep(SliderPageStep(range));
    slider->setMinimumWidth(200);
    auto* value = new QLabel;
    value->setMinimumWidth(40);
    sliders_->addWidget(new QLabel(caption), rowCount_, 0);
    sliders_->addWidget(slider, rowCount_, 1);
    sliders_->addWidget(value, rowCount_, 2);
    // rowCount_ is both the grid row and the index into rows_, and Show walks rows_ up to it.
    rows_[rowCount_++] = {slider, value};
    connect(slider, &QSlider::valueChanged, this, [this, set = std::move(set)](int v) {
        set(v);
        Show();
    });
}

void CGreyscaleDialog::Show() {
    const GreyRegistryValues& v = model_.values();
    const int values[3] = {v.brightness, v.contrast, v.gamma};
    for (int i = 0; i < rowCount_; ++i) {
        // Without the blocker, setValue would emit valueChanged, run the setter and call Show
        // again from inside Show.
        const QSignalBlocker block(rows_[i].slider);
        rows_[i].slider->setValue(values[i]);
        // Rows 0 and 1 (brightness, contrast) show hundredths, and row 2 (gamma) shows tenths.
        rows_[i].value->setText(
            QString::fromStdString(i < 2 ? HundredthsText(values[i]) : TenthsText(values[i])));
    }
    // When the callback gives no picture, the label is cleared rather than left showing a stale
    // preview. copy() makes an image that owns its pixels, independent of `picture`, which is
    // destroyed when Show returns.
    const std::optional<SlicePicture> picture = preview_();
    if (picture)
        previewBox_->setPixmap(QPixmap::fromImage(ImageOfPicture(*picture, palette_).copy()));
    else
        previewBox_->clear();
}

// ---------------------------------------------------------------- zoom

CZoomDialog::CZoomDialog(QWidget* parent, ZoomDialogModel& model)
    : QDialog(parent), model_(model), lock_(new QCheckBox("Lock")) {
    setWindowTitle(msg::view::kZoomTitle);
    auto* form = new QFormLayout;
    const char* labels[3] = {"X (blue)", "Y (green)", "Z (red)"};
    // The box index is the model's axis: 0 for X, 1 for Y and 2 for Z.
    for (int axis = 0; axis < 3; ++axis) {
        auto* box = factors_[axis] = new QSpinBox;
        box->setRange(kMinZoom, kMaxZoom);
        form->addRow(labels[axis], box);
        // Show reloads all three boxes from the model, so any factor the model changes together
        // with this one is displayed.
        connect(box, &QSpinBox::valueChanged, this, [this, axis](int v) {
            model_.SetFactor(axis, v);
            Show();
        });
    }
    form->addRow(lock_);
    // Toggling the lock only informs the model; it changes no factor and does not call Show.
    connect(lock_, &QCheckBox::toggled, this, [this](bool on) { model_.SetLocked(on); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
    Show();
}

void CZoomDialog::Show() {
    for (int axis = 0; axis < 3; ++axis) {
        // The blockers keep these setValue and setChecked calls from re-entering the model
        // setters.
        const QSignalBlocker block(factors_[axis]);
        factors_[axis]->setValue(model_.zoom()[axis]);
    }
    const QSignalBlocker block(lock_);
    lock_->setChecked(model_.locked());
}

}  // namespace sulcan
