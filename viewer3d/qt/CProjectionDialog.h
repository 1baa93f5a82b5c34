#pragma once
// "3D Projection": the widgets over ProjectionDialogModel.
#include <QDialog>
#include <QRect>
#include <array>

#include "viewer3d/projection_dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace sulcan {

class CProjectionDialog : public QDialog {
  public:
    // Opens with its bottom-right corner on that of `anchor` (the main window's client area,
    // global coordinates).
    CProjectionDialog(QWidget* parent, ProjectionDialogModel& model, const QRect& anchor);

    QLineEdit* field(int f) const { return edits_[size_t(f)]; }
    QCheckBox* enable() const { return enable_; }
    QPushButton* button(const char* caption) const;

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    bool Apply();
    void ShowModel();

    ProjectionDialogModel& model_;
    QRect anchor_;
    std::array<QLineEdit*, ProjectionDialogModel::kFieldCount> edits_{};
    QCheckBox* enable_;
};

}  // namespace sulcan
