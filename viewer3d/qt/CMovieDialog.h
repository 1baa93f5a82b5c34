/*
 * Declares the movie dialog; its accessors hand out edits by MovieDialogModel field index, and
 * button() finds a push button by exact caption.
 */
#pragma once
// "Make movie": the widgets over MovieDialogModel.
#include <QDialog>
#include <array>

#include "viewer3d/movie_dialog.h"

class QLineEdit;
class QPushButton;

namespace sulcan {

class CMovieDialog : public QDialog {
  public:
    CMovieDialog(QWidget* parent, MovieDialogModel& model);

    QLineEdit* field(int f) const { return edits_[size_t(f)]; }
    // Any field other than kScript yields the base-name browse button.
    QPushButton* browse(int f) const {
        return f == MovieDialogModel::kScript ? browseScript_ : browseBase_;
    }
    QPushButton* button(const char* caption) const;

  private:
    void PushTexts();
    void ShowModel();

    MovieDialogModel& model_;
    std::array<QLineEdit*, MovieDialogModel::kFieldCount> edits_{};
    QPushButton* browseScript_;
    QPushButton* browseBase_;
};

}  // namespace sulcan
