/*
 * Lays out the movie dialog's four edits and two browse buttons over MovieDialogModel. Each browse
 * button and OK first copy every edit's text into the model. Browse then rewrites all edits from
 * the model. OK closes the dialog when the model's Ok returns a negative value. Otherwise focus
 * goes to the field index it returns, with its text selected.
 */
#include "viewer3d/qt/CMovieDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/qt/CInfoDialog.h"

namespace sulcan {

namespace {
namespace m = msg::movie_dialog;
using M = MovieDialogModel;
// Ids are listed in field index order. An initialiser list longer than kFieldCount fails to
// compile, and a shorter one leaves zeros.
constexpr int kIds[M::kFieldCount] = {1225, 1226, 1228, 1006};
}  // namespace

CMovieDialog::CMovieDialog(QWidget* parent, MovieDialogModel& model)
    : QDialog(parent),
      model_(model),
      browseScript_(new QPushButton(m::kBrowse)),
      browseBase_(new QPushButton(m::kBrowse)) {
    setWindowTitle(m::kTitle);
    for (int f = 0; f < M::kFieldCount; ++f) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::number(kIds[f]));
        if (f == M::kScript || f == M::kBase) {
            // setMaxLength cuts both typed text and text set by ShowModel at the model's
            // kNameChars.
            edit->setMaxLength(int(M::kNameChars));
            edit->setMinimumWidth(360);
        } else {
            edit->setFixedWidth(70);
        }
        edits_[size_t(f)] = edit;
    }
    browseScript_->setObjectName("1223");
    browseBase_->setObjectName("1224");
    connect(browseScript_, &QPushButton::clicked, this, [this] {
        PushTexts();
        model_.BrowseScript();
        ShowModel();
    });
    connect(browseBase_, &QPushButton::clicked, this, [this] {
        PushTexts();
        model_.BrowseBase();
        ShowModel();
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(m::kScriptLabel), 0, 0);
    grid->addWidget(edits_[M::kScript], 0, 1, 1, 3);
    grid->addWidget(browseScript_, 0, 4);
    grid->addWidget(new QLabel(m::kBaseLabel), 1, 0);
    grid->addWidget(edits_[M::kBase], 1, 1, 1, 3);
    grid->addWidget(browseBase_, 1, 4);
    grid->addWidget(new QLabel(m::kWidthLabel), 2, 0);
    grid->addWidget(edits_[M::kWidth], 2, 1);
    grid->addWidget(new QLabel(m::kHeightLabel), 2, 2, Qt::AlignRight);
    grid->addWidget(edits_[M::kHeight], 2, 3, Qt::AlignLeft);

    auto* note = new QLabel(m::kNote);
    note->setWordWrap(true);

    auto* format = new QPushButton(m::kScriptFormat);
    auto* ok = new QPushButton(m::kOk);
    auto* cancel = new QPushButton(m::kCancel);
    ok->setDefault(true);
    for (QPushButton* b : {browseScript_, browseBase_, format, cancel}) b->setAutoDefault(false);
    connect(format, &QPushButton::clicked, this,
            [this] { CInfoDialog(this, m::kFormatCaption, MovieScriptFormatText()).exec(); });
    connect(ok, &QPushButton::clicked, this, [this] {
        PushTexts();
        const int refused = model_.Ok();
        if (refused < 0) {
            accept();
            return;
        }
        edits_[size_t(refused)]->setFocus();
        edits_[size_t(refused)]->selectAll();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(format);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addLayout(buttons);
    ShowModel();
}

QPushButton* CMovieDialog::button(const char* caption) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

void CMovieDialog::PushTexts() {
    for (int f = 0; f < M::kFieldCount; ++f)
        model_.SetText(f, edits_[size_t(f)]->text().toStdString());
}

void CMovieDialog::ShowModel() {
    // Every edit is rewritten, which moves its cursor to the end; this runs only at construction
    // and after a browse.
    for (int f = 0; f < M::kFieldCount; ++f)
        edits_[size_t(f)]->setText(QString::fromStdString(model_.text(f)));
}

}  // namespace sulcan
