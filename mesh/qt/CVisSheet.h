#pragma once
// "Visualisation Parameters": the six pages of VisSheetModel as tabs, with "Begin" and
// "Close". The widget shows the model and forwards input; every rule is in the model.
#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "mesh/filter_help.h"
#include "mesh/vis_sheet.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace sulcan {

class CCommitEdit;

class CVisSheet : public QDialog {
  public:
    // `overlayFiles` runs the overlay file list sheet (and reloads the overlays after it).
    CVisSheet(VisSheetModel& model, std::function<void()> overlayFiles, QWidget* parent = nullptr);

    // Shows the sheet modally; how it ended. The model has every page's fields, ready for
    // VisSheetModel::Store.
    VisSheetEnd Run();

    QTabWidget* tabs() const { return tabs_; }
    QPushButton* beginButton() const { return begin_; }
    QPushButton* closeButton() const { return close_; }
    // The edit of a number of a page, in the model's order.
    QLineEdit* numberEdit(int page, int edit) const { return edits_[size_t(page)][size_t(edit)]; }

    // Escape and the close box act as "Close".
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* StructurePage();
    QWidget* OverlaysPage();
    QWidget* SmoothingPage(SmoothingPageModel& page);
    QWidget* DecimationPage();
    QWidget* OutputPage();
    QLineEdit* AddNumberEdit(int page, int edit, bool commit = false);
    QCheckBox* AddCheck(const char* caption, std::function<void(bool)> set);
    QPushButton* AddInfoButton(FilterTopic topic);
    bool TrySwitch(int index);
    void PressBegin();
    void FocusRefused();
    void Refresh();
    void ShowButtons();

    VisSheetModel& model_;
    std::function<void()> overlayFiles_;
    VisSheetEnd end_ = VisSheetEnd::Close;
    QTabWidget* tabs_ = nullptr;
    QPushButton* begin_ = nullptr;
    QPushButton* close_ = nullptr;
    std::array<std::vector<QLineEdit*>, kVisPageCount> edits_;
    bool refreshing_ = false;

    // Structural
    CCommitEdit* grayFile_ = nullptr;
    QRadioButton* whiteGray_ = nullptr;
    QRadioButton* between_ = nullptr;
    QLabel* nextLayer_ = nullptr;
    QCheckBox* curvature_ = nullptr;
    std::array<QRadioButton*, 2> isosurfacer_{};
    // Overlays
    std::array<QCheckBox*, 4> overlayChecks_{};  // ROIs, functional, cuts, clip
    std::array<QRadioButton*, 4> migration_{};
    // Smoothing 1, Decimation, Smoothing 2: skip, the other check boxes, "Defaults"
    struct StepControls {
        QCheckBox* skip = nullptr;
        std::vector<QCheckBox*> checks;
        QPushButton* defaults = nullptr;
    };
    std::array<StepControls, kVisPageCount> steps_;
    // Output
    QCheckBox* save_ = nullptr;
    QCheckBox* view_ = nullptr;
    QLineEdit* outputFile_ = nullptr;
    QPushButton* outputBrowse_ = nullptr;
    QComboBox* format_ = nullptr;
};

// Runs the sheet on the model.
VisSheetEnd RunVisSheet(QWidget* parent, VisSheetModel& model,
                        const std::function<void()>& overlayFiles);

}  // namespace sulcan
