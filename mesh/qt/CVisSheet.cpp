/*
 * Builds a Qt tabbed dialog over a VisSheetModel. Every control passes its change to the model and
 * then calls Refresh, which rewrites all controls from the model with refreshing_ set and signals
 * blocked, so nothing loops back. Number edits are stored in edits_ by page and edit number and
 * pass each keystroke to the model's Type. CCommitEdit fields ask the model to accept their value.
 * Page switches and Begin need the model's consent; when it refuses, the tab returns to the
 * model's active page and FocusRefused moves the focus to the refused edit. Run shows the dialog
 * modally and reports Begin or Close.
 */
#include "mesh/qt/CVisSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "mesh/qt/CCommitEdit.h"
#include "platform/qt/CInfoDialog.h"

namespace sulcan {

namespace {

namespace m = msg::vis;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Setting the same text again would move the cursor of the edit being typed in.
void SetText(QLineEdit* edit, const std::string& text) {
    // Only a change is shown, so that the cursor of the edit being typed in stays put.
    if (edit->text() != Q(text)) edit->setText(Q(text));
}

// A read-only edit looks like one: on the window's colour, as the platform's dialogs show it.
void SetReadOnly(QLineEdit* edit, bool readOnly, const QPalette& sheet) {
    edit->setReadOnly(readOnly);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, sheet.color(readOnly ? QPalette::Window : QPalette::Base));
    edit->setPalette(p);
}

void SetChecked(QAbstractButton* button, bool on) {
    // toggled is emitted even on a programmatic change; blocking it keeps a value shown from the
    // model from being sent back to the model.
    const QSignalBlocker block(button);
    button->setChecked(on);
}

QLabel* WrappedLabel(const char* text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(const char* caption) {
    auto* b = new QPushButton(caption);
    // No button becomes the default, so Enter presses none of them; the event filter then swallows
    // the key itself.
    b->setAutoDefault(false);
    return b;
}

// Maximum width in pixels; some edits narrow it further after they are created.
constexpr int kNumberEditWidth = 80;

}  // namespace

CVisSheet::CVisSheet(VisSheetModel& model, std::function<void()> overlayFiles, QWidget* parent)
    : QDialog(parent), model_(model), overlayFiles_(std::move(overlayFiles)) {
    setWindowTitle(m::kTitle);
    tabs_ = new QTabWidget;
    // Tab indices are compared directly with model_.activePage(), so the pages must be added in
    // the model's page order.
    tabs_->addTab(StructurePage(), m::kStructural);
    tabs_->addTab(OverlaysPage(), m::kOverlays);
    tabs_->addTab(SmoothingPage(model_.smoothing1()), m::kSmoothing1);
    tabs_->addTab(DecimationPage(), m::kDecimation);
    tabs_->addTab(SmoothingPage(model_.smoothing2()), m::kSmoothing2);
    tabs_->addTab(OutputPage(), m::kOutput);
    tabs_->setObjectName("VisSheetTabs");

    // No "Apply": "Begin" and "Close" stand where the last two buttons of a sheet stand.
    begin_ = Button(m::kBegin);
    close_ = Button(m::kClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(begin_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);
    connect(begin_, &QPushButton::clicked, this, [this] { PressBegin(); });
    connect(close_, &QPushButton::clicked, this, [this] { reject(); });

    // Set before the currentChanged connection below, so the initial page does not go through
    // TrySwitch.
    tabs_->setCurrentIndex(model_.activePage());
    // A page is left only when the model lets it go: mouse presses on the tabs are checked
    // before the tab bar sees them, any other way of switching is undone when refused.
    tabs_->tabBar()->installEventFilter(this);
    // Reached by keyboard or programmatic switches. After a switch the tab-bar filter allowed,
    // index already equals the active page, so the switch returns here without asking again.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == model_.activePage()) return;
        if (!TrySwitch(index)) {
            const QSignalBlocker block(tabs_);
            tabs_->setCurrentIndex(model_.activePage());
            FocusRefused();
        }
    });
    // Enter never reaches a button: it would start the build.
    installEventFilter(this);
    // Only widgets that exist at this point get the filter; a widget created later would let Enter
    // through.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    Refresh();
}

VisSheetEnd CVisSheet::Run() {
    // Only an accepted PressBegin changes end_, so Escape, the window's close box and Close all
    // report Close.
    end_ = VisSheetEnd::Close;
    exec();
    return end_;
}

void CVisSheet::reject() {
    // Every way of dismissing the dialog without Begin passes through here, so the model learns of
    // each one.
    model_.Close();
    end_ = VisSheetEnd::Close;
    QDialog::reject();
}

void CVisSheet::PressBegin() {
    // When Begin is refused, the tab follows whatever page the model now names as active. Signals
    // are blocked so the change does not re-enter TrySwitch.
    if (!model_.Begin()) {
        const QSignalBlocker block(tabs_);
        tabs_->setCurrentIndex(model_.activePage());
        Refresh();
        FocusRefused();
        return;
    }
    end_ = VisSheetEnd::Begin;
    accept();
}

bool CVisSheet::TrySwitch(int index) {
    if (!model_.SwitchTo(index)) return false;
    Refresh();
    return true;
}

void CVisSheet::FocusRefused() {
    const std::optional<int> refused = model_.refusedEdit();
    if (!refused) return;
    QLineEdit* edit = numberEdit(model_.activePage(), *refused);
    // The focus is deferred until the current event is done. With the edit as the timer's context,
    // the call is dropped if the edit is destroyed first.
    QTimer::singleShot(0, edit, [edit] {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    });
}

bool CVisSheet::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are swallowed. The release still reaches CCommitEdit::keyReleaseEvent, so
    // Enter commits an edit without pressing a button.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && widget && widget->window() == this)
            return true;
    }
    if (watched == tabs_->tabBar() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int index = tabs_->tabBar()->tabAt(mouse->position().toPoint());
        // A press on another tab asks the model first. A refusal eats the press so the tab bar
        // never moves; on consent the press passes on and the tab changes.
        if (index >= 0 && index != model_.activePage() && !TrySwitch(index)) {
            FocusRefused();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- building the pages

QLineEdit* CVisSheet::AddNumberEdit(int page, int edit, bool commit) {
    // Only the commit-checked fields are CCommitEdits; plain edits rely on the model's Type alone.
    // The object name page/edit identifies the field.
    QLineEdit* e = commit ? new CCommitEdit : new QLineEdit;
    e->setMaximumWidth(kNumberEditWidth);
    e->setObjectName(QString("%1/%2").arg(page).arg(edit));
    // textEdited fires only on user input, unlike textChanged, so Refresh's setText does not echo
    // into the model.
    connect(e, &QLineEdit::textEdited, this, [this, page, edit](const QString& text) {
        model_.page(page).edit(edit).Type(text.toStdString());
    });
    auto& list = edits_[size_t(page)];
    // The list grows to the largest edit number seen; Refresh walks every slot of it.
    if (list.size() <= size_t(edit)) list.resize(size_t(edit) + 1);
    list[size_t(edit)] = e;
    return e;
}

QCheckBox* CVisSheet::AddCheck(const char* caption, std::function<void(bool)> set) {
    auto* box = new QCheckBox(caption);
    connect(box, &QCheckBox::toggled, this, [this, set = std::move(set)](bool on) {
        // Ignores toggles caused by Refresh itself, so the model's setter and a nested Refresh run
        // only for user clicks.
        if (refreshing_) return;
        set(on);
        Refresh();
    });
    return box;
}

QPushButton* CVisSheet::AddInfoButton(FilterTopic topic) {
    QPushButton* info = Button(m::kInformation);
    connect(info, &QPushButton::clicked, this, [this, topic] {
        // A modal dialog with the filter's help caption and text for the topic.
        CInfoDialog(this, FilterHelpCaption(topic), FilterHelpText(topic, FilterHelpFolders()))
            .exec();
    });
    return info;
}

QWidget* CVisSheet::StructurePage() {
    StructurePageModel& s = model_.structure();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);

    auto* grayGroup = new QGroupBox(m::kGrayGroup);
    auto* grayRow = new QHBoxLayout(grayGroup);
    grayFile_ = new CCommitEdit;
    grayFile_->setObjectName("GrayFile");
    grayFile_->setMaxLength(int(kVisPathLimit));
    connect(grayFile_, &QLineEdit::textEdited, this,
            [&s](const QString& text) { s.TypeGrayFile(text.toStdString()); });
    // Every gray-file value is accepted. The text reaches the model keystroke by keystroke, and
    // the browse button refreshes it.
    grayFile_->SetOnCommit([] { return true; });  // the text is the field
    QPushButton* browse = Button(m::kBrowse);
    connect(browse, &QPushButton::clicked, this, [this, &s] {
        s.BrowseGrayFile();
        Refresh();
    });
    grayRow->addWidget(grayFile_, 1);
    grayRow->addWidget(browse);
    layout->addWidget(grayGroup);

    auto* interfaceGroup = new QGroupBox(m::kInterfaceGroup);
    auto* interfaceRow = new QHBoxLayout(interfaceGroup);
    whiteGray_ = new QRadioButton(m::kWhiteGray);
    between_ = new QRadioButton(m::kBetweenLayers);
    auto* group = new QButtonGroup(interfaceGroup);
    group->addButton(whiteGray_);
    group->addButton(between_);
    connect(whiteGray_, &QRadioButton::clicked, this, [this, &s] {
        s.ChooseWhiteGray();
        Refresh();
    });
    connect(between_, &QRadioButton::clicked, this, [this, &s] {
        s.ChooseBetweenLayers();
        Refresh();
    });
    auto* layers =
        static_cast<CCommitEdit*>(AddNumberEdit(kVisStructural, StructurePageModel::kLayers, true));
    layers->setMaximumWidth(48);
    // On focus-in the model decides whether the layer count may be typed, and the edit's look
    // follows at once rather than at the next Refresh.
    layers->SetOnFocusIn([this, &s, layers] {
        s.LayersFocusIn();
        SetReadOnly(layers, s.layersReadOnly(), palette());
    });
    // The model's verdict is returned to CCommitEdit; false keeps the focus in the field with its
    // text selected.
    layers->SetOnCommit([this, &s] {
        const bool ok = s.CommitEdit(StructurePageModel::kLayers);
        Refresh();
        return ok;
    });
    // The up/down control beside the number.
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    for (const auto& [arrow, delta] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
        auto* b = new QToolButton;
        b->setArrowType(arrow);
        // A held arrow repeats clicked, and each click steps the model once and refreshes.
        b->setAutoRepeat(true);
        b->setFixedSize(18, 12);
        b->setObjectName(delta > 0 ? "LayersUp" : "LayersDown");
        connect(b, &QToolButton::clicked, this, [this, &s, d = delta] {
            s.StepLayers(d);
            Refresh();
        });
        arrows->addWidget(b);
    }
    nextLayer_ = new QLabel(m::kAndNextLayerResource);
    nextLayer_->setObjectName("NextLayer");
    interfaceRow->addWidget(whiteGray_);
    interfaceRow->addSpacing(16);
    interfaceRow->addWidget(between_);
    interfaceRow->addWidget(layers);
    interfaceRow->addLayout(arrows);
    interfaceRow->addWidget(nextLayer_);
    interfaceRow->addStretch();
    layout->addWidget(interfaceGroup);

    auto* colourGroup = new QGroupBox(m::kColourGroup);
    curvature_ = AddCheck(m::kCurvature, [&s](bool on) { s.SetCurvature(on); });
    (new QVBoxLayout(colourGroup))->addWidget(curvature_);
    layout->addWidget(colourGroup);

    auto* bottom = new QHBoxLayout;
    auto* voxelGroup = new QGroupBox(m::kVoxelGroup);
    auto* voxelRow = new QHBoxLayout(voxelGroup);
    const int axes[3] = {StructurePageModel::kVoxelX, StructurePageModel::kVoxelY,
                         StructurePageModel::kVoxelZ};
    for (int edit : axes) {
        auto* e = static_cast<CCommitEdit*>(AddNumberEdit(kVisStructural, edit, true));
        e->setMaximumWidth(64);
        // Each voxel-size axis commits on its own, so a refused axis holds the focus while the
        // others stay as they are.
        e->SetOnCommit([this, &s, edit] {
            const bool ok = s.CommitEdit(edit);
            Refresh();
            return ok;
        });
        voxelRow->addWidget(new QLabel(s.edit(edit).caption()));
        voxelRow->addWidget(e);
    }
    bottom->addWidget(voxelGroup);

    auto* isoGroup = new QGroupBox(m::kIsosurfacerGroup);
    auto* isoLayout = new QVBoxLayout(isoGroup);
    auto* isoButtons = new QButtonGroup(isoGroup);
    const char* isoCaptions[2] = {m::kMarchingCubes, m::kCubeFaces};
    for (int radio = 0; radio < 2; ++radio) {
        isosurfacer_[radio] = new QRadioButton(isoCaptions[radio]);
        isoButtons->addButton(isosurfacer_[radio]);
        isoLayout->addWidget(isosurfacer_[radio]);
        // The radio index, 0 for marching cubes and 1 for cube faces, is the value the model
        // receives and compares in Refresh.
        connect(isosurfacer_[radio], &QRadioButton::clicked, this, [this, &s, radio] {
            s.SetIsosurfacerRadio(radio);
            Refresh();
        });
    }
    auto* infoRow = new QHBoxLayout;
    infoRow->addStretch();
    infoRow->addWidget(AddInfoButton(FilterTopic::MarchingCubes));
    isoLayout->addLayout(infoRow);
    bottom->addWidget(isoGroup);
    layout->addLayout(bottom);
    layout->addStretch();
    return page;
}

QWidget* CVisSheet::OverlaysPage() {
    OverlaysPageModel& o = model_.overlays();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // Refresh sets these by position from {rois, functional, cuts, clip}, so the order must match
    // there.
    overlayChecks_ = {
        AddCheck(m::kOverlayRois, [&o](bool on) { o.SetRois(on); }),
        AddCheck(m::kOverlayFunctional, [&o](bool on) { o.SetFunctional(on); }),
        AddCheck(m::kOverlayCuts, [&o](bool on) { o.SetCuts(on); }),
        AddCheck(m::kClipFunctional, [&o](bool on) { o.SetClip(on); }),
    };
    auto* top = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    for (QCheckBox* box : overlayChecks_) checks->addWidget(box);
    top->addLayout(checks);
    top->addStretch();
    QPushButton* files = Button(m::kOverlayFiles);
    connect(files, &QPushButton::clicked, this, [this] {
        // Buttons are re-evaluated right after the call and again in the callback, so Begin and
        // Close follow buttonsEnabled at both points.
        model_.RunOverlayFiles([this] {
            ShowButtons();
            if (overlayFiles_) overlayFiles_();
        });
        ShowButtons();
    });
    top->addWidget(files, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto* depthRow = new QHBoxLayout;
    // Plain edits without commit checks; their text reaches the model on every keystroke.
    depthRow->addWidget(AddNumberEdit(kVisOverlays, OverlaysPageModel::kModulation));
    depthRow->addWidget(new QLabel(m::kModulationDepth));
    depthRow->addStretch();
    layout->addLayout(depthRow);
    layout->addWidget(WrappedLabel(m::kModulationNote));

    auto* migrationGroup = new QGroupBox(m::kMigrationGroup);
    auto* migrationLayout = new QVBoxLayout(migrationGroup);
    auto* migrationButtons = new QButtonGroup(migrationGroup);
    for (int mode = 0; mode < 4; ++mode) {
        migration_[mode] = new QRadioButton(m::kMigrationModes[mode]);
        migrationButtons->addButton(migration_[mode]);
        migrationLayout->addWidget(migration_[mode]);
        connect(migration_[mode], &QRadioButton::clicked, this, [this, &o, mode] {
            o.SetMigrationMode(mode);
            Refresh();
        });
    }
    layout->addWidget(migrationGroup);

    auto* blurGroup = new QGroupBox(m::kBlurGroup);
    auto* blurRow = new QHBoxLayout(blurGroup);
    blurRow->addWidget(new QLabel(m::kGrowBy));
    QLineEdit* grow = AddNumberEdit(kVisOverlays, OverlaysPageModel::kGrowVoxels);
    grow->setMaximumWidth(48);
    blurRow->addWidget(grow);
    blurRow->addWidget(new QLabel(m::kGrowUnit));
    blurRow->addStretch();
    layout->addWidget(blurGroup);
    layout->addStretch();
    return page;
}

QWidget* CVisSheet::SmoothingPage(SmoothingPageModel& p) {
    // Called for both smoothing steps. steps_ and edits_ are indexed by the model's page number,
    // so each instance keeps its controls apart.
    const int index = p.page();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(m::kSmoothingGroup);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(new QLabel(p.line()));
    StepControls& c = steps_[size_t(index)];
    c.skip = AddCheck(m::kSkip, [&p](bool on) { p.SetSkip(on); });
    inner->addWidget(c.skip);
    auto* grid = new QGridLayout;
    // The edit number is also the grid row, and the captions come from the model.
    for (int e = 0; e < int(p.edits().size()); ++e) {
        grid->addWidget(AddNumberEdit(index, e), e, 0);
        grid->addWidget(new QLabel(p.edit(e).caption()), e, 1);
    }
    grid->setColumnStretch(1, 1);
    inner->addLayout(grid);
    // Refresh passes the flags in the same order, feature edges then boundary, and sets each box
    // by position.
    c.checks = {
        AddCheck(m::kFeatureEdgeSmoothing, [&p](bool on) { p.SetFeatureEdgeSmoothing(on); }),
        AddCheck(m::kBoundarySmoothing, [&p](bool on) { p.SetBoundarySmoothing(on); }),
    };
    for (QCheckBox* box : c.checks) inner->addWidget(box);
    c.defaults = Button(m::kDefaults);
    connect(c.defaults, &QPushButton::clicked, this, [this, &p] {
        p.Defaults();
        Refresh();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(c.defaults);
    buttons->addWidget(AddInfoButton(FilterTopic::Smoothing));
    inner->addLayout(buttons);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* CVisSheet::DecimationPage() {
    using D = DecimationPageModel;
    DecimationPageModel& d = model_.decimation();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(m::kDecimationGroup);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(new QLabel(m::kDecimationLine));
    StepControls& c = steps_[kVisDecimation];
    c.skip = AddCheck(m::kSkip, [&d](bool on) { d.SetSkip(on); });
    inner->addWidget(c.skip);
    QCheckBox* preserveEdges =
        AddCheck(m::kPreserveEdges, [&d](bool on) { d.SetPreserveEdges(on); });
    QCheckBox* boundary =
        AddCheck(m::kBoundaryVertexDeletion, [&d](bool on) { d.SetBoundaryVertexDeletion(on); });
    QCheckBox* topology =
        AddCheck(m::kPreserveTopology, [&d](bool on) { d.SetPreserveTopology(on); });
    // The order must match the flag list Refresh gives showStep: preserve edges, boundary
    // deletion, topology.
    c.checks = {preserveEdges, boundary, topology};

    auto* columns = new QGridLayout;
    // Each edit goes in the given column with its caption in the next one.
    const auto addEdit = [&](int e, int row, int column) {
        columns->addWidget(AddNumberEdit(kVisDecimation, e), row, column);
        columns->addWidget(new QLabel(d.edit(e).caption()), row, column + 1);
    };
    const int left[] = {D::kInitialFeatureAngle, D::kFeatureAngleIncrement, D::kMaxFeatureAngle,
                        D::kInitialError,        D::kErrorIncrement,        D::kMaxError};
    // The left column takes rows 0 to 5 and the preserve-edges box spans row 6. On the right,
    // boundary deletion sits in row 0 above its five edits in rows 1 to 5, and topology takes row
    // 6.
    for (int row = 0; row < 6; ++row) addEdit(left[row], row, 0);
    columns->addWidget(preserveEdges, 6, 0, 1, 2);
    columns->addWidget(boundary, 0, 2, 1, 2);
    const int right[] = {D::kMaxIterations, D::kMaxSubIterations, D::kAspectRatio, D::kDegree,
                         D::kTargetTriangles};
    for (int row = 0; row < 5; ++row) addEdit(right[row], row + 1, 2);
    columns->addWidget(topology, 6, 2, 1, 2);
    columns->setColumnMinimumWidth(1, 160);
    columns->setColumnStretch(3, 1);
    inner->addLayout(columns);

    c.defaults = Button(m::kDefaults);
    connect(c.defaults, &QPushButton::clicked, this, [this, &d] {
        d.Defaults();
        Refresh();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(c.defaults);
    buttons->addWidget(AddInfoButton(FilterTopic::Decimation));
    inner->addLayout(buttons);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* CVisSheet::OutputPage() {
    OutputPageModel& o = model_.output();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* options = new QGroupBox(m::kOutputOptionsGroup);
    auto* optionsLayout = new QVBoxLayout(options);
    save_ = AddCheck(m::kSaveOutput, [&o](bool on) { o.SetSaveOutput(on); });
    view_ = AddCheck(m::kStartViewer, [&o](bool on) { o.SetStartViewer(on); });
    optionsLayout->addWidget(save_);
    optionsLayout->addWidget(view_);
    layout->addWidget(options);

    auto* fileGroup = new QGroupBox(m::kOutputFileGroup);
    auto* fileLayout = new QGridLayout(fileGroup);
    // A plain edit: the path is not checked on focus loss but reaches the model on every
    // keystroke.
    outputFile_ = new QLineEdit;
    outputFile_->setObjectName("OutputFile");
    outputFile_->setMaxLength(int(kVisPathLimit));
    connect(outputFile_, &QLineEdit::textEdited, this,
            [&o](const QString& text) { o.TypeOutputFile(text.toStdString()); });
    outputBrowse_ = Button(m::kBrowse);
    connect(outputBrowse_, &QPushButton::clicked, this, [this, &o] {
        o.BrowseOutputFile();
        Refresh();
    });
    format_ = new QComboBox;
    format_->addItems({m::kFormatQxm, m::kFormatVrml});
    // activated fires only for the user's choice, so the index Refresh sets does not feed back.
    connect(format_, &QComboBox::activated, this, [this, &o](int index) {
        o.ChooseFormatIndex(index);
        Refresh();
    });
    fileLayout->addWidget(outputFile_, 0, 0, 1, 3);
    fileLayout->addWidget(outputBrowse_, 0, 3);
    fileLayout->addWidget(new QLabel(m::kFormat), 1, 0);
    fileLayout->addWidget(format_, 1, 1);
    fileLayout->setColumnStretch(2, 1);
    layout->addWidget(fileGroup);
    layout->addWidget(WrappedLabel(m::kQxmNote));
    layout->addWidget(WrappedLabel(m::kOtherFormatsNote));
    layout->addStretch();
    return page;
}

// ---------------------------------------------------------------- showing the model

void CVisSheet::ShowButtons() {
    // Both buttons follow the same model flag.
    begin_->setEnabled(model_.buttonsEnabled());
    close_->setEnabled(model_.buttonsEnabled());
}

void CVisSheet::Refresh() {
    // Held for the whole rewrite so that no check-box handler acts on the values being shown.
    refreshing_ = true;
    for (int page = 0; page < kVisPageCount; ++page) {
        const auto& edits = edits_[size_t(page)];
        for (size_t e = 0; e < edits.size(); ++e)
            SetText(edits[e], model_.page(page).edit(int(e)).text());
    }

    StructurePageModel& s = model_.structure();
    SetText(grayFile_, s.grayFile());
    SetChecked(whiteGray_, !s.betweenLayers());
    SetChecked(between_, s.betweenLayers());
    // Whether the layer count can be typed depends on the model's state, and a read-only edit
    // takes the window's colour.
    SetReadOnly(numberEdit(kVisStructural, StructurePageModel::kLayers), s.layersReadOnly(),
                palette());
    nextLayer_->setText(Q(s.nextLayerText()));
    SetChecked(curvature_, s.curvature());
    for (int radio = 0; radio < 2; ++radio)
        SetChecked(isosurfacer_[radio], s.isosurfacerRadio() == radio);

    OverlaysPageModel& o = model_.overlays();
    const bool overlayFlags[4] = {o.rois(), o.functional(), o.cuts(), o.clip()};
    for (int k = 0; k < 4; ++k) SetChecked(overlayChecks_[k], overlayFlags[k]);
    for (int mode = 0; mode < 4; ++mode) SetChecked(migration_[mode], o.migrationMode() == mode);

    // A skipped step makes its edits read-only and disables its checks and Defaults. checks must
    // have one flag for each box in c.checks.
    const auto showStep = [this](int page, bool skipped, const std::vector<bool>& checks) {
        StepControls& c = steps_[size_t(page)];
        SetChecked(c.skip, skipped);
        for (QLineEdit* e : edits_[size_t(page)]) SetReadOnly(e, skipped, palette());
        for (size_t k = 0; k < c.checks.size(); ++k) {
            SetChecked(c.checks[k], checks[k]);
            c.checks[k]->setEnabled(!skipped);
        }
        c.defaults->setEnabled(!skipped);
    };
    for (SmoothingPageModel* p : {&model_.smoothing1(), &model_.smoothing2()})
        showStep(p->page(), p->editsReadOnly(),
                 {p->featureEdgeSmoothing(), p->boundarySmoothing()});
    DecimationPageModel& d = model_.decimation();
    showStep(kVisDecimation, d.editsReadOnly(),
             {d.preserveEdges(), d.boundaryVertexDeletion(), d.preserveTopology()});

    OutputPageModel& out = model_.output();
    SetChecked(save_, out.saveOutput());
    SetChecked(view_, out.startViewer());
    SetText(outputFile_, out.outputFile());
    // Path, browse button and format list are enabled or disabled together.
    SetReadOnly(outputFile_, !out.fileControlsEnabled(), palette());
    outputBrowse_->setEnabled(out.fileControlsEnabled());
    format_->setEnabled(out.fileControlsEnabled());
    {
        // Keeps currentIndexChanged quiet while the model's format is shown.
        const QSignalBlocker block(format_);
        format_->setCurrentIndex(out.formatIndex());
    }
    ShowButtons();
    refreshing_ = false;
}

VisSheetEnd RunVisSheet(QWidget* parent, VisSheetModel& model,
                        const std::function<void()>& overlayFiles) {
    // The sheet lives on the stack for the modal run, and its result is read before it is
    // destroyed.
    CVisSheet sheet(model, overlayFiles, parent);
    return sheet.Run();
}

}  // namespace sulcan
