#pragma once
// "Information": a modal dialog with the caller's caption, a long read-only text and "OK".
#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace sulcan {

class CInfoDialog : public QDialog {
  public:
    // The text may end its lines with "\r\n" or "\n".
    CInfoDialog(QWidget* parent, const std::string& caption, const std::string& text);
    QPlainTextEdit* textEdit() const { return text_; }

  private:
    QPlainTextEdit* text_;
};

}  // namespace sulcan
