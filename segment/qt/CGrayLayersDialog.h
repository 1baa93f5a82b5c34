#pragma once
// The "Gray matter layers" dialog: the layer count's spin box and the two contention switches,
// thin over GrayLayersDialogModel.
#include <QDialog>

#include "segment/GrayLayersDialogModel.h"

class QCheckBox;
class QSpinBox;

namespace sulcan {

class CGrayLayersDialog : public QDialog {
  public:
    CGrayLayersDialog(GrayLayersDialogModel& model, QWidget* parent = nullptr);

    // Shows the dialog modally. OK hands the values to the model, which keeps them; Cancel
    // leaves everything as it was.
    static void Run(GrayLayersDialogModel& model, QWidget* parent);

    void accept() override;

  private:
    GrayLayersDialogModel& model_;
    QSpinBox* layers_ = nullptr;
    QCheckBox* white_ = nullptr;
    QCheckBox* gray_ = nullptr;
};

}  // namespace sulcan
