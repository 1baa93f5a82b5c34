/*
 * Builds a dialog in which every control forwards one call to the model and then redraws
 * everything from model_.State() through Show. AddButton wraps each command so that a redraw
 * follows every press. The list's double-click does the same with GoToLine. The model is the only
 * state: value labels, enabled buttons and list lines are rebuilt from one snapshot each time, so
 * the widgets cannot drift from it. Show runs last in the constructor because it dereferences
 * every widget pointer that the group builders fill in.
 */
#include "segment/qt/CTopologyDialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace sulcan {

namespace m = msg::topology;

namespace {
// The list is wide enough for three four-digit coordinates and tall enough for a few handles.
constexpr const char* kListSample = "x = 1023    y = 1023    z = 1023";
// The list's minimum height is this many text lines plus 8 pixels; its minimum width is the sample
// text plus 40.
constexpr int kListRows = 6;
}  // namespace

CTopologyDialog::CTopologyDialog(QWidget* parent, TopologyDialogModel& model)
    : QDialog(parent), model_(model) {
    setWindowTitle(m::kTitle);
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(AnalysisGroup());
    left->addWidget(ToolsGroup());
    left->addStretch();
    columns->addLayout(left);
    columns->addWidget(LocationsGroup(), 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    // OK is the default and AddButton clears autoDefault on every other button, so Enter always
    // closes instead of repeating the last command.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(InformationGroup());
    layout->addLayout(columns);
    layout->addWidget(buttons);
    Show();
}

QPushButton* CTopologyDialog::AddButton(const char* text, std::function<void()> press) {
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);  // Enter is OK's
    connect(button, &QPushButton::clicked, this, [this, press = std::move(press)] {
        press();
        Show();
    });
    return button;
}

QWidget* CTopologyDialog::InformationGroup() {
    auto* group = new QGroupBox(m::kInformationGroup);
    auto* layout = new QVBoxLayout(group);
    for (const char* text : {m::kInformation, m::kSatellites}) {
        auto* label = new QLabel(text);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    return group;
}

QWidget* CTopologyDialog::AnalysisGroup() {
    auto* group = new QGroupBox(m::kAnalysisGroup);
    auto* grid = new QGridLayout(group);
    const char* captions[kTopologyValueCount] = {m::kEuler, m::kHandles, m::kCavities, m::kVolumes};
    // The column is fixed at the width of a sample number plus 8 pixels, so the grid does not
    // resize each time Show puts in new text.
    const int valueWidth = QFontMetrics(font()).horizontalAdvance("-99999.999") + 8;
    for (int v = 0; v < kTopologyValueCount; ++v) {
        values_[v] = new QLabel;
        values_[v]->setObjectName(captions[v]);
        values_[v]->setMinimumWidth(valueWidth);
        grid->addWidget(new QLabel(captions[v]), v, 0);
        grid->addWidget(values_[v], v, 1);
    }
    update_ = AddButton(m::kUpdate, [this] { model_.Update(); });
    grid->addWidget(update_, kTopologyValueCount, 0, 1, 2);
    return group;
}

QWidget* CTopologyDialog::LocationsGroup() {
    auto* group = new QGroupBox(m::kLocationsGroup);
    auto* layout = new QVBoxLayout(group);
    auto* methods = new QHBoxLayout;
    methods->addWidget(AddButton(m::kUpdateMethod1, [this] { model_.Locate(1); }));
    methods->addWidget(AddButton(m::kUpdateMethod2, [this] { model_.Locate(2); }));
    layout->addLayout(methods);
    list_ = new QListWidget;
    const QFontMetrics metrics(list_->font());
    list_->setMinimumSize(metrics.horizontalAdvance(kListSample) + 40,
                          metrics.lineSpacing() * kListRows + 8);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The clicked row index goes to the model as a line number; it matches because Show
        // appends state.lines in order.
        model_.GoToLine(list_->row(item));
        Show();
    });
    layout->addWidget(list_, 1);
    layout->addWidget(new QLabel(m::kDoubleClick));
    auto* steps = new QHBoxLayout;
    steps->addWidget(AddButton(m::kNextHandle, [this] { model_.NextHandle(); }));
    steps->addWidget(AddButton(m::kPreviousHandle, [this] { model_.PreviousHandle(); }));
    layout->addLayout(steps);
    auto* hidden = new QLabel(m::kEvenIfHidden);
    hidden->setAlignment(Qt::AlignHCenter);
    layout->addWidget(hidden);
    return group;
}

QWidget* CTopologyDialog::ToolsGroup() {
    auto* group = new QGroupBox(m::kToolsGroup);
    auto* layout = new QVBoxLayout(group);
    fill_ = AddButton(m::kFillCavities, [this] { model_.FillCavities(); });
    delete_ = AddButton(m::kDeleteSatellites, [this] { model_.DeleteSatellites(); });
    layout->addWidget(fill_);
    layout->addWidget(delete_);
    return group;
}

void CTopologyDialog::Show() {
    const TopologyDialogState state = model_.State();
    for (int v = 0; v < kTopologyValueCount; ++v) {
        values_[v]->setText(QString::fromStdString(state.values[v]));
        values_[v]->setEnabled(state.valuesEnabled);
    }
    update_->setEnabled(state.updateEnabled);
    fill_->setEnabled(state.fillEnabled);
    delete_->setEnabled(state.deleteEnabled);
    // The blocker stops the list from emitting signals during the programmatic clear and
    // setCurrentRow. It is released when Show returns.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const std::string& line : state.lines) {
        auto* item = new QListWidgetItem(QString::fromStdString(line), list_);
        // Lines that are not handles get only ItemIsEnabled, so they cannot become selected.
        if (!state.linesAreHandles) item->setFlags(Qt::ItemIsEnabled);  // not selectable
    }
    // A negative currentLine leaves no row current. Otherwise the row is made current and scrolled
    // into view.
    if (state.currentLine >= 0) {
        list_->setCurrentRow(state.currentLine);
        list_->scrollToItem(list_->currentItem());
    }
}

// The dialog lives on the stack, so its widgets are destroyed when exec returns; only the model
// keeps state between runs.
void RunTopologyDialog(QWidget* parent, TopologyDialogModel& model) {
    CTopologyDialog dialog(parent, model);
    dialog.exec();
}

}  // namespace sulcan
