#pragma once
// An edit that checks its value in when it loses focus; releasing Enter in it takes the focus
// away and gives it back, so Enter commits without leaving the field. A refused value keeps
// the focus in the edit.
#include <QLineEdit>
#include <functional>

namespace sulcan {

class CCommitEdit : public QLineEdit {
  public:
    explicit CCommitEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    // Called when the edit gains focus.
    void SetOnFocusIn(std::function<void()> f) { onFocusIn_ = std::move(f); }
    // Called when the edit loses focus; false when the value was refused.
    void SetOnCommit(std::function<bool()> f) { onCommit_ = std::move(f); }

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    std::function<void()> onFocusIn_;
    std::function<bool()> onCommit_;
    bool committing_ = false;
};

}  // namespace sulcan
