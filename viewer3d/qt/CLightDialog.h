#pragma once
// "Edit light settings" and "Set ambient light and material gloss": the widgets over
// LightDialogModel and GlossDialogModel.
#include <QDialog>
#include <QRect>
#include <array>
#include <vector>

#include "viewer3d/light_dialogs.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace sulcan {

class CLightDialog : public QDialog {
  public:
    // Opens with its bottom-right corner on that of `anchor` (the main window's client area,
    // global coordinates).
    CLightDialog(QWidget* parent, LightDialogModel& model, const QRect& anchor);

    QLineEdit* field(int f) const { return edits_[size_t(f)]; }
    QRadioButton* typeButton(LightType type) const { return types_[size_t(type)]; }
    QPushButton* colourButton(int slot) const { return colourButtons_[size_t(slot)]; }
    QFrame* swatch(int slot) const { return swatches_[size_t(slot)]; }
    QCheckBox* autoApply() const { return autoApply_; }
    QPushButton* button(const char* caption) const;
    QGroupBox* spotGroup() const { return spotGroup_; }

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void PushTexts();
    void ShowModel();
    void Refused(int field);

    LightDialogModel& model_;
    QRect anchor_;
    std::array<QLineEdit*, LightDialogModel::kFieldCount> edits_{};
    std::array<QRadioButton*, 3> types_{};
    std::array<QPushButton*, 3> colourButtons_{};
    std::array<QFrame*, 3> swatches_{};
    QCheckBox* autoApply_;
    QGroupBox* spotGroup_;
    std::vector<QLabel*> spotLabels_;
    QPushButton* apply_;
};

class CGlossDialog : public QDialog {
  public:
    CGlossDialog(QWidget* parent, GlossDialogModel& model);
    QLineEdit* gloss() const { return gloss_; }
    QFrame* swatch() const { return swatch_; }
    QPushButton* button(const char* caption) const;

  private:
    GlossDialogModel& model_;
    QLineEdit* gloss_;
    QFrame* swatch_;
};

// Fills a swatch with a colour.
void ShowSwatch(QFrame* swatch, Rgb colour);

}  // namespace sulcan
