#pragma once
// The "Set VOI classify threshold" dialog: level, blur radius and the two switches, thin over
// ThresholdDialogModel. Apply and Close first take the edits over and write them to the
// registry; Apply then runs on the document's VOI and leaves the dialog open.
#include <QDialog>
#include <functional>

#include "segment/ThresholdDialogModel.h"

class QCheckBox;
class QSpinBox;

namespace sulcan {

class Ui;

class CThresholdDialog : public QDialog {
  public:
    using Store = std::function<void(const ThresholdRegistryValues&)>;
    CThresholdDialog(ThresholdDialogModel& model, CSulcanDoc& doc, Ui& ui, Store store,
                     QWidget* parent = nullptr);

    // Shows the dialog modally until Close (or Escape, which writes nothing).
    static void Run(ThresholdDialogModel& model, CSulcanDoc& doc, Ui& ui, Store store,
                    QWidget* parent);

  private:
    void TakeOver();

    ThresholdDialogModel& model_;
    CSulcanDoc& doc_;
    Ui& ui_;
    Store store_;
    QSpinBox* level_ = nullptr;
    QSpinBox* radius_ = nullptr;
    QCheckBox* doThreshold_ = nullptr;
    QCheckBox* doBlur_ = nullptr;
};

}  // namespace sulcan
