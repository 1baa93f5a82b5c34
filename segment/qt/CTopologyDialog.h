#pragma once
// The "White matter topology" dialog: analysis values, the handle list with its stepping, and
// the two repairs, thin over TopologyDialogModel.
#include <QDialog>
#include <array>
#include <functional>

#include "segment/TopologyDialogModel.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace sulcan {

class CTopologyDialog : public QDialog {
  public:
    CTopologyDialog(QWidget* parent, TopologyDialogModel& model);

    // Shows the model's state again.
    void Show();

  private:
    QWidget* InformationGroup();
    QWidget* AnalysisGroup();
    QWidget* LocationsGroup();
    QWidget* ToolsGroup();
    // A button that runs `press` on the model and then shows the result.
    QPushButton* AddButton(const char* text, std::function<void()> press);

    TopologyDialogModel& model_;
    std::array<QLabel*, kTopologyValueCount> values_{};
    QPushButton* update_ = nullptr;
    QPushButton* fill_ = nullptr;
    QPushButton* delete_ = nullptr;
    QListWidget* list_ = nullptr;
};

// Runs the dialog modally until OK (or Escape).
void RunTopologyDialog(QWidget* parent, TopologyDialogModel& model);

}  // namespace sulcan
