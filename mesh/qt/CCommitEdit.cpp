/*
 * Turns the loss of focus into a commit through onCommit_, makes Enter force a focus round trip
 * that reaches the same commit, and, when the value is refused, returns the focus to the edit with
 * its text selected.
 */
#include "mesh/qt/CCommitEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace sulcan {

void CCommitEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return;
    if (!hasFocus()) return;
    clearFocus();
    setFocus(Qt::OtherFocusReason);
}

void CCommitEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (onFocusIn_) onFocusIn_();
}

void CCommitEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Another window (the prompt itself, a menu) taking the keyboard is no commit.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    // committing_ blocks a nested focus-out raised while the callback runs, so at most one commit
    // is in progress at a time.
    if (!onCommit_ || committing_) return;
    committing_ = true;
    const bool accepted = onCommit_();
    committing_ = false;
    if (accepted) return;
    // Deferred through a zero timer so that the focus comes back after Qt has finished the current
    // focus change.
    QTimer::singleShot(0, this, [this] {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

}  // namespace sulcan
