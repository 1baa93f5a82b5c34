#include "platform/qt/CInfoDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sulcan {

namespace {
// The text box, in dialog units (a quarter of the average character width, an eighth of the
// character height).
constexpr int kTextWidthDu = 387, kTextHeightDu = 184;
}  // namespace

CInfoDialog::CInfoDialog(QWidget* parent, const std::string& caption, const std::string& text)
    : QDialog(parent), text_(new QPlainTextEdit(this)) {
    setWindowTitle(QString::fromStdString(caption));
    QString shown = QString::fromStdString(text);
    shown.replace("\r\n", "\n");
    text_->setReadOnly(true);
    // The help texts line up their paragraphs with spaces.
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setPlainText(shown);
    const QFontMetrics dialogFont(font());
    text_->setMinimumSize(kTextWidthDu * dialogFont.averageCharWidth() / 4,
                          kTextHeightDu * dialogFont.height() / 8);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setFocus();
}

}  // namespace sulcan
