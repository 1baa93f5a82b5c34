/*
 * Builds the light dialog from LightDialogModel's field table and keeps its widgets in step with
 * the model; a smaller gloss and ambient dialog over GlossDialogModel follows. Typing only
 * notifies the model and enables Apply. Other handlers first copy every edit's text into the model
 * (PushTexts), then call one model action, then redraw from the model (ShowModel). This way the
 * model always acts on the latest typing, and the texts it normalises come back into the edits.
 * Apply and OK take a refused field index from the model, where a negative value means accepted,
 * and move focus to that field.
 */
#include "viewer3d/qt/CLightDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sulcan {

namespace {

namespace m = msg::light_dialog;
using L = LightDialogModel;

// Each widget's object name is its number written as text; index c is colour slot c, in the same
// order as the captions.
constexpr int kSwatchIds[3] = {1198, 1199, 1200};
constexpr int kColourButtonIds[3] = {1201, 1202, 1203};
constexpr const char* kColourCaptions[3] = {m::kAmbient, m::kDiffuse, m::kSpecular};
constexpr const char* kColourLabels[3] = {m::kAmbientLabel, m::kDiffuseLabel, m::kSpecularLabel};
// In the order of LightType.
constexpr const char* kTypeCaptions[3] = {m::kSpotlight, m::kPointSource, m::kWallOfLight};
// Radio button t gets kTypeIds[t], so the ids follow LightType order just as the captions do.
constexpr int kTypeIds[3] = {1205, 1204, 1206};

QFrame* MakeSwatch(int id) {
    auto* swatch = new QFrame;
    swatch->setObjectName(QString::number(id));
    swatch->setFrameShape(QFrame::Box);
    swatch->setFixedSize(48, 24);
    // Without background auto-fill, the Window colour that ShowSwatch sets would never be painted.
    swatch->setAutoFillBackground(true);
    return swatch;
}

// Matches the exact text, including any '&' mnemonic marker, over all descendants, and returns the
// first match; it returns null when none matches.
QPushButton* FindButton(const QWidget* w, const char* caption) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

}  // namespace

void ShowSwatch(QFrame* swatch, Rgb c) {
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
    swatch->setPalette(p);
}

CLightDialog::CLightDialog(QWidget* parent, LightDialogModel& model, const QRect& anchor)
    : QDialog(parent),
      model_(model),
      anchor_(anchor),
      autoApply_(new QCheckBox(m::kAutoApply)),
      spotGroup_(new QGroupBox(m::kSpotGroup)),
      apply_(new QPushButton(m::kApply)) {
    setWindowTitle(m::kTitle);
    autoApply_->setObjectName("1197");
    // Edits are created in the model's field order and indexed by field number; the group layouts
    // below take the same pointers and reparent them.
    for (int f = 0; f < L::kFieldCount; ++f) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::number(L::Info(f).id));
        edit->setFixedWidth(70);
        edits_[size_t(f)] = edit;
        // textEdited fires only for user typing, never for setText, so ShowModel's writes do not
        // loop back here.
        connect(edit, &QLineEdit::textEdited, this, [this] {
            model_.Notify();
            apply_->setEnabled(true);
        });
        // editingFinished fires on Return or when focus leaves, so the model normalises each field
        // once the user is done with it.
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            PushTexts();
            model_.EditFinished();
            ShowModel();
        });
    }

    auto* typeRow = new QHBoxLayout;
    for (int t = 0; t < 3; ++t) {
        auto* radio = new QRadioButton(kTypeCaptions[t]);
        radio->setObjectName(QString::number(kTypeIds[t]));
        types_[size_t(t)] = radio;
        typeRow->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this, t] {
            PushTexts();
            model_.ChooseType(LightType(t));
            ShowModel();
        });
    }

    auto* colours = new QGridLayout;
    for (int c = 0; c < 3; ++c) {
        swatches_[size_t(c)] = MakeSwatch(kSwatchIds[c]);
        auto* button = new QPushButton(kColourCaptions[c]);
        button->setObjectName(QString::number(kColourButtonIds[c]));
        // Only OK is a default button, so Return in an edit presses OK rather than a colour
        // button.
        button->setAutoDefault(false);
        colourButtons_[size_t(c)] = button;
        colours->addWidget(new QLabel(kColourLabels[c]), 0, c, Qt::AlignCenter);
        colours->addWidget(swatches_[size_t(c)], 1, c, Qt::AlignCenter);
        colours->addWidget(button, 2, c, Qt::AlignCenter);
        // The model handles the choice for slot c, and the swatches are then redrawn from the
        // model's colours.
        connect(button, &QPushButton::clicked, this, [this, c] {
            PushTexts();
            model_.ChooseColour(c);
            ShowModel();
        });
    }

    auto* location = new QGroupBox(m::kLocationGroup);
    auto* locationRow = new QHBoxLayout(location);
    for (int f : {L::kPositionX, L::kPositionY, L::kPositionZ}) {
        locationRow->addWidget(new QLabel(L::Info(f).caption));
        locationRow->addWidget(edits_[size_t(f)]);
    }

    auto* spot = new QGridLayout(spotGroup_);
    // Every spot label is recorded so that ShowModel can grey them all out together.
    const auto label = [this](const char* text) {
        auto* l = new QLabel(text);
        spotLabels_.push_back(l);
        return l;
    };
    spot->addWidget(label(m::kDirectionVector), 0, 0);
    int column = 1;
    for (int f : {L::kDirectionX, L::kDirectionY, L::kDirectionZ}) {
        spot->addWidget(label(L::Info(f).caption), 0, column++, Qt::AlignRight);
        spot->addWidget(edits_[size_t(f)], 0, column++);
    }
    spot->addWidget(label(L::Info(L::kCutoff).caption), 1, 0);
    spot->addWidget(edits_[L::kCutoff], 1, 1, 1, 2);
    spot->addWidget(label(L::Info(L::kExponent).caption), 2, 0);
    spot->addWidget(edits_[L::kExponent], 2, 1, 1, 2);

    // clicked fires only on user clicks, so the setChecked during construction does not reach the
    // model.
    connect(autoApply_, &QCheckBox::clicked, this, [this](bool on) {
        PushTexts();
        model_.SetAutoApply(on);
        ShowModel();
    });

    auto* ok = new QPushButton(m::kOk);
    auto* cancel = new QPushButton(m::kCancel);
    auto* del = new QPushButton(m::kDelete);
    apply_->setObjectName("3");
    ok->setDefault(true);
    for (QPushButton* b : {apply_, cancel, del}) b->setAutoDefault(false);
    // Refused redraws even when the returned index is negative, so the model's normalised texts
    // and Apply state show either way.
    connect(apply_, &QPushButton::clicked, this, [this] {
        PushTexts();
        Refused(model_.Apply());
    });
    // OK notifies the model as typing does, then applies. The dialog closes only when nothing is
    // refused.
    connect(ok, &QPushButton::clicked, this, [this] {
        PushTexts();
        model_.Notify();
        const int refused = model_.Apply();
        if (refused < 0)
            accept();
        else
            Refused(refused);
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(del, &QPushButton::clicked, this, [this] {
        // Delete closes without pushing texts, so edits not yet applied are not passed to the
        // model.
        model_.Delete();
        accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(autoApply_);
    buttons->addStretch();
    for (QPushButton* b : {apply_, ok, cancel, del}) buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(typeRow);
    layout->addLayout(colours);
    layout->addWidget(location);
    layout->addWidget(spotGroup_);
    layout->addLayout(buttons);

    // The initial texts are set directly; setText does not emit textEdited, so the model is not
    // told of a change.
    for (int f = 0; f < L::kFieldCount; ++f)
        edits_[size_t(f)]->setText(QString::fromStdString(model_.text(f)));
    autoApply_->setChecked(model_.autoApply());
    ShowModel();
}

QPushButton* CLightDialog::button(const char* caption) const {
    return FindButton(this, caption);
}

void CLightDialog::PushTexts() {
    for (int f = 0; f < L::kFieldCount; ++f)
        model_.SetText(f, edits_[size_t(f)]->text().toStdString());
}

void CLightDialog::ShowModel() {
    for (int f = 0; f < L::kFieldCount; ++f) {
        const QString text = QString::fromStdString(model_.text(f));
        // Only edits whose text differs are rewritten, so an unchanged edit keeps its cursor and
        // selection while the user works in it.
        if (edits_[size_t(f)]->text() != text) edits_[size_t(f)]->setText(text);
    }
    for (int t = 0; t < 3; ++t) types_[size_t(t)]->setChecked(model_.type() == LightType(t));
    for (int c = 0; c < 3; ++c) ShowSwatch(swatches_[size_t(c)], model_.colour(c));
    const bool spot = model_.spotControlsEnabled();
    // The group's title and labels grey out; its edits stay readable but cannot be changed.
    QPalette title = palette();
    if (!spot)
        title.setColor(QPalette::WindowText, title.color(QPalette::Disabled, QPalette::WindowText));
    spotGroup_->setPalette(title);
    for (QLabel* l : spotLabels_) l->setEnabled(spot);
    for (int f = 0; f < L::kFieldCount; ++f) {
        if (!L::Info(f).spot) continue;
        QLineEdit* edit = edits_[size_t(f)];
        edit->setReadOnly(!spot);
        // Read-only edits look it, on the dialog's background.
        QPalette p = palette();
        if (!spot) p.setColor(QPalette::Base, p.color(QPalette::Window));
        edit->setPalette(p);
    }
    apply_->setEnabled(model_.applyEnabled());
}

void CLightDialog::Refused(int field) {
    ShowModel();
    // A negative field means nothing was refused, so only the redraw happens.
    if (field < 0) return;
    edits_[size_t(field)]->setFocus();
    edits_[size_t(field)]->selectAll();
}

void CLightDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (anchor_.isValid()) {
        const QRect frame = frameGeometry();
        // QRect's right() and bottom() are inclusive, hence the +1. Example: for anchor (0,0)
        // 800×600, right 799 and bottom 599, a 300×200 frame is moved to (500,400) and ends at
        // (799,599).
        move(anchor_.right() + 1 - frame.width(), anchor_.bottom() + 1 - frame.height());
    }
}

// ---------------------------------------------------------------- gloss and ambient light

CGlossDialog::CGlossDialog(QWidget* parent, GlossDialogModel& model)
    : QDialog(parent), model_(model), gloss_(new QLineEdit), swatch_(MakeSwatch(1198)) {
    namespace g = msg::gloss_dialog;
    setWindowTitle(g::kTitle);
    gloss_->setObjectName("1221");
    gloss_->setFixedWidth(70);
    gloss_->setText(QString::fromStdString(model_.glossText()));
    ShowSwatch(swatch_, model_.ambient());
    auto* edit = new QPushButton(g::kEdit);
    edit->setObjectName("1222");
    edit->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, [this] {
        // The swatch is redrawn only when the model reports that the edit took effect.
        if (model_.Edit()) ShowSwatch(swatch_, model_.ambient());
    });
    auto* ok = new QPushButton(g::kOk);
    auto* cancel = new QPushButton(g::kCancel);
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        model_.SetGlossText(gloss_->text().toStdString());
        // A refused gloss keeps the dialog open and selects the gloss text for retyping.
        if (model_.Ok()) {
            accept();
        } else {
            gloss_->setFocus();
            gloss_->selectAll();
        }
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(g::kGloss), 0, 0);
    fields->addWidget(gloss_, 0, 1);
    fields->addWidget(new QLabel(g::kAmbient), 1, 0);
    fields->addWidget(swatch_, 1, 1);
    fields->addWidget(edit, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

QPushButton* CGlossDialog::button(const char* caption) const {
    return FindButton(this, caption);
}

}  // namespace sulcan
