/*
 * Implements the Qt main window: it holds the slice view frames, their tool windows and the 3D
 * viewer in an MDI area, and it is the window side that the session and the model call back into.
 * Actions, menus and toolbar buttons are built from the command table. Each one runs through
 * RunCommand into the model, after which UpdateActions reads State, Text and Keys again for every
 * action and hides menus left empty. The main or viewer menu set is shown depending on whether the
 * viewer is the current subwindow. In the three-view layout the first three slice frames are
 * fitted into computed panes and their tool panels move into one shared dock; otherwise each frame
 * gets a floating tool window. closingProject_ is set while frames are torn down with the project,
 * so their destruction skips captioning, update scheduling and the close-last-view question.
 */
#include "app/qt/CMainFrame.h"

#include <chrono>
#include <cstdlib>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDockWidget>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

#include "app/qt/app_dialogs.h"
#include "app/vis_command.h"
#include "app/window_placement.h"
#include "mesh/build_job.h"
#include "mesh/mesh_commands.h"
#include "mesh/qt/CVisSheet.h"
#include "segment/flood_fill.h"
#include "segment/ClassifyDialogModel.h"
#include "segment/TopologyDialogModel.h"
#include "segment/qt/CClassifyDialog.h"
#include "segment/qt/CTopologyDialog.h"
#include "segment/segment_commands.h"
#include "slices/qt/CChildFrame.h"
#include "slices/qt/CToolFrame.h"
#include "slices/qt/CToolPanel.h"
#include "slices/qt/view_dialogs_qt.h"
#include "slices/mouse_status.h"
#include "slices/view_frames.h"
#include "slices/world_status.h"
#include "viewer3d/messages.h"
#include "viewer3d/qt/C3DFrame.h"
#include "viewer3d/qt/C3DView.h"
#include "worker/qt/CWorkerThreadDialog.h"

namespace sulcan {

namespace {
// Each sample is wider than the text the pane normally shows; the pane is given its measured width
// as a minimum so it does not resize as the numbers change.
constexpr const char* kCursorPaneSample = "XYZ(RGB)=(999,999,999)";
constexpr const char* kVoiPaneSample = "VOI: (999,999,999)-(999,999,999)";
// These value names under kSettingsSection are written in closeEvent and read when the bars are
// built, with 1 (shown) as the default.
constexpr const char* kToolBarValue = "ToolBarShown";
constexpr const char* kStatusBarValue = "StatusBarShown";
// Used when no stored placement is read. PlaceWindow turns it into a Rect with exclusive right and
// bottom edges: {100, 80, 1124, 848}.
const QRect kInitialRect(100, 80, 1024, 768);
// A 30 s tick; each tick passes the current time to the model, which decides whether anything is
// saved.
constexpr int kAutosaveTickMs = 30000;

// The main window whose project is kept when memory runs out for good.
CMainFrame* g_frame = nullptr;

// Installed as the out-of-memory handler. It lets the model of the current main frame deal with
// its project, then ends the process with status 1 whatever the model did. While g_frame is null
// it only exits.
void EndAfterOutOfMemory(const char* message) {
    if (g_frame) g_frame->model().EndAfterOutOfMemory(message);
    std::exit(1);
}

// Ctrl+Tab and Ctrl+Shift+Tab, as the key press or the shortcut check before it.
bool IsCtrlTab(const QEvent* event) {
    // Both event types are caught because a shortcut may claim the key at ShortcutOverride before
    // any KeyPress arrives. Qt reports Shift+Tab as Key_Backtab, which is how Ctrl+Shift+Tab also
    // matches.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    // Both accepted event types are delivered as QKeyEvent, which is why the static cast holds.
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
           (key->modifiers() & Qt::ControlModifier);
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
// QRect's right() and bottom() are inclusive (left + width - 1), while Rect takes exclusive edges.
// For example, QRect(100, 80, 1024, 768) becomes {100, 80, 1124, 848}.
Rect RectOf(const QRect& r) {
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}
// The reverse conversion, through Rect's width and height, so a round trip gives back the same
// QRect.
QRect QRectOf(const Rect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}
Size SizeOf(const QSize& s) {
    return {s.width(), s.height()};
}

}  // namespace

namespace {
constexpr const char* kToolsDockTitle = "Tools";
}  // namespace

// With a null ui, the frame's own qtUi_ serves as ui_ for the session, the model and every dialog
// opened here. Otherwise the given Ui is used in its place.
CMainFrame::CMainFrame(CSulcanApp& app, Ui* ui)
    : app_(app),
      qtUi_(this),
      ui_(ui ? *ui : qtUi_),
      session_(app.StartSession(ui_, *this)),
      model_(app, session_, ui_, *this),
      mdi_(new QMdiArea(this)) {
    setWindowTitle("SULCAN");
    // The session hands a loaded project's viewer state to this callback, which writes it into the
    // profile.
    session_.storeViewerSettings = [this](const ViewerState& state) {
        StoreViewerSettings(state, app_.profile());
    };
    setCentralWidget(mdi_);
    mdi_->setBackground(palette().dark());
    // Actions come first: the menus and the toolbar look them up by id, and BuildToolBar
    // dereferences Action(id) without a check.
    BuildActions();
    BuildMenus(MainMenuBar(), mainMenus_, nullptr);
    BuildToolBar();
    BuildStatusBar();
    // PlaceWindow sets placed_. Until then, moves and resizes made during construction are not
    // stored as the window's rectangle.
    PlaceWindow();
    // The first refresh hides the commands that need a project before the window is ever shown.
    UpdateActions();
    // On a switch of subwindow, the dock shows the newly current frame's panel, and the menu bar
    // switches between the main and viewer menus.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        ShowActivePanel();
        UpdateActions();
    });
    // Resizes of the area's viewport reach eventFilter, which calls ArrangePanes.
    mdi_->viewport()->installEventFilter(this);  // its resizes re-arrange the panes
    // Ctrl+Tab belongs to no window (the slice views give it no meaning): the area's own
    // window switching is kept from it.
    qApp->installEventFilter(this);
    // The steady clock does not jump when the wall clock is changed; its epoch is unspecified, so
    // only differences between its values mean anything.
    connect(&autosaveTimer_, &QTimer::timeout, this, [this] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        model_.AutosaveTick(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    });
    autosaveTimer_.start(kAutosaveTickMs);
    // Registered last, after the frame is fully built. The previous handler is kept so that the
    // destructor can put it back.
    g_frame = this;
    previousOutOfMemory_ = SetOutOfMemoryHandler(&EndAfterOutOfMemory);
}

CMainFrame::~CMainFrame() {
    // The handler and g_frame are undone first, so an out-of-memory end during teardown no longer
    // calls into this frame.
    SetOutOfMemoryHandler(previousOutOfMemory_);
    g_frame = nullptr;
    qApp->removeEventFilter(this);
    // The windows go while this is still a main frame: their signals reach it.
    closingProject_ = true;
    // Without this, deleting subwindows would emit subWindowActivated into ShowActivePanel and
    // UpdateActions on a frame that is being destroyed.
    disconnect(mdi_, nullptr, this, nullptr);
    delete viewer_;
    DeleteSliceFrames();
}

// ---------------------------------------------------------------- commands

namespace {
// The command's keys as the model gives them; + and - on the keypad too.
void SetKeys(QAction& a, const std::vector<std::string>& keys) {
    // Each key text from the model becomes one sequence. "+" and "-" also get a keypad form,
    // because a key press on the keypad carries KeypadModifier and would not match the plain key.
    // So {"+"} gives "+" and Keypad "+".
    QList<QKeySequence> sequences;
    for (const std::string& k : keys) {
        const QString key = Q(k);
        sequences << QKeySequence(key);
        if (key == "+" || key == "-")
            sequences << QKeySequence(Qt::KeypadModifier | key[0].unicode());
    }
    // Shortcuts are only reset when they differ, since UpdateActions calls this each time a
    // command's text changes.
    if (sequences != a.shortcuts()) a.setShortcuts(sequences);
}
}  // namespace

// Makes one QAction per table row, kept in actions_ by id. The menu shows the text before "\t",
// while data() keeps the whole text, for example "E&xit\tAlt+X" shows "E&xit". UpdateActions
// compares data() against model_.Text to spot changes, and the text lookups match it too. The real
// shortcuts come from model_.Keys, not from the part after the tab.
void CMainFrame::BuildActions() {
    for (const MainCommandInfo& c : kMainCommands) {
        const QString text(c.text);
        auto* a = new QAction(text.section('\t', 0, 0), this);
        a->setData(text);
        a->setCheckable(c.checkable);
        a->setStatusTip(c.status);
        SetKeys(*a, model_.Keys(c.id));
        connect(a, &QAction::triggered, this, [this, id = c.id] { RunCommand(id); });
        actions_[c.id] = a;
    }
}

// Each top-level node becomes a menu on the one menu bar and is recorded in tops. The main and
// viewer menus share the bar, and UpdateActions shows one set at a time.
void CMainFrame::BuildMenus(const std::vector<MenuNode>& layout, std::vector<QMenu*>& tops,
                            const C3DFrame* viewer) {
    for (const MenuNode& node : layout) {
        QMenu* menu = menuBar()->addMenu(node.title);
        FillMenu(menu, node.items, viewer);
        tops.push_back(menu);
    }
}

void CMainFrame::FillMenu(QMenu* menu, const std::vector<MenuNode>& items,
                          const C3DFrame* viewer) {
    // Every menu and submenu refreshes all action states just before it opens, so what it shows is
    // current even if nothing else called UpdateActions.
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    for (const MenuNode& item : items) {
        if (item.title)
            FillMenu(menu->addMenu(item.title), item.items, viewer);
        else if (item.id == 0)
            menu->addSeparator();
        else if (QAction* a = FindMainCommand(item.id) ? Action(item.id)
                              : viewer                  ? viewer->action(item.id)
                                                        : nullptr)
            menu->addAction(a);
    }
}

// Each new viewer gets fresh menus, because its items point at that viewer's own actions. Deleting
// a QMenu removes it from the menu bar.
void CMainFrame::BuildViewerMenus(const C3DFrame& viewer) {
    for (QMenu* menu : viewerMenus_) delete menu;
    viewerMenus_.clear();
    BuildMenus(ViewerMenuBar(), viewerMenus_, &viewer);
}

// Gives null for an id that has no action built for it.
QAction* CMainFrame::Action(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Matches the whole text, key part included, across every QAction the frame owns. Only a visible
// action can match, so a hidden action with the same text is passed over and the first visible one
// wins.
QAction* CMainFrame::Action(const QString& text) const {
    for (QAction* a : findChildren<QAction*>())
        if (a->data().toString() == text && a->isVisible()) return a;
    return nullptr;
}

// The menu title must match exactly, '&' included. Only a menu whose own action is visible is
// searched, so the hidden bar's menus are skipped.
QAction* CMainFrame::Action(const QString& menu, const QString& text) const {
    for (QMenu* m : menuBar()->findChildren<QMenu*>())
        if (m->title() == menu && m->menuAction()->isVisible())
            for (QAction* a : m->actions())
                if (a->data().toString() == text) return a;
    return nullptr;
}

void CMainFrame::RunCommand(int id) {
    model_.Run(id);
    UpdateActions();
}

// A zero-delay single shot runs once control is back in the event loop. Any requests made before
// then collapse into one UpdateActions; for example, it runs after a frame's pending deletion has
// been processed.
void CMainFrame::ScheduleUpdate() {
    if (updateScheduled_) return;
    updateScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        updateScheduled_ = false;
        UpdateActions();
    });
}

namespace {
// A menu shows while any of its items does.
bool ShowMenusWithItems(QMenu* menu) {
    // Works bottom-up: a submenu's action is hidden when none of its items shows. Separators do
    // not count, so a menu holding only separators is hidden as well.
    bool any = false;
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) a->setVisible(ShowMenusWithItems(sub));
        any = any || (a->isVisible() && !a->isSeparator());
    }
    return any;
}
}  // namespace

// Present, enabled and checked come from the model's State for every action, hidden or not, so the
// menus, the shortcuts and the text lookups all agree.
void CMainFrame::UpdateActions() {
    for (const auto& [id, a] : actions_) {
        const MainCommandState s = model_.State(id);
        a->setVisible(s.present);
        a->setEnabled(s.enabled);
        if (a->isCheckable()) a->setChecked(s.checked);
        // Only a few commands change their text (and Undo and Zoom their keys).
        if (const QString text = Q(model_.Text(id)); text != a->data().toString()) {
            a->setText(text.section('\t', 0, 0));
            a->setData(text);
            SetKeys(*a, model_.Keys(id));
        }
    }
    // Toolbar buttons are separate actions; only their enabled state follows the model, and they
    // stay visible even when the command is absent from the menus.
    for (const auto& [a, id] : toolBarActions_) a->setEnabled(model_.State(id).enabled);
    // When the viewer is current, only the viewer's menus show; otherwise only the main menus
    // show. In both cases a menu left with no visible items is hidden.
    const bool viewerBar = ViewerActive();
    for (QMenu* menu : mainMenus_) menu->menuAction()->setVisible(!viewerBar && ShowMenusWithItems(menu));
    for (QMenu* menu : viewerMenus_) menu->menuAction()->setVisible(viewerBar && ShowMenusWithItems(menu));
    if (viewer_) viewer_->UpdateActions();
}

// A button's label is the command's menu text with '&' removed. Action(id) must already exist, so
// BuildActions has to run first.
void CMainFrame::BuildToolBar() {
    toolBar_ = addToolBar("Standard");
    toolBar_->setObjectName("toolbar128");
    const auto button = [this](QStyle::StandardPixmap picture, int id) {
        QAction* a = toolBar_->addAction(style()->standardIcon(picture),
                                         Action(id)->text().remove('&'));
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
        toolBarActions_.emplace_back(a, id);
    };
    button(QStyle::SP_FileIcon, kMainNewProject);
    button(QStyle::SP_DialogOpenButton, kMainLoadProject);
    button(QStyle::SP_DialogSaveButton, kMainSaveProject);
    toolBar_->addSeparator();
    button(QStyle::SP_MessageBoxQuestion, kMainAbout);
    // The toolbar shows unless the profile holds 0; the default is 1 (shown).
    toolBar_->setVisible(app_.profile().GetInt(kSettingsSection, kToolBarValue, 1) != 0);
}

// Permanent widgets line up left to right in the order they are added: mouse, cursor, world, VOI.
// Each pane's minimum width is its sample's width plus 8 pixels of padding.
void CMainFrame::BuildStatusBar() {
    cursorPane_ = new QLabel(this);
    voiPane_ = new QLabel(this);
    worldPane_ = new QLabel(this);
    worldPane_->setObjectName("worldPane");
    mousePane_ = new QLabel(this);
    mousePane_->setObjectName("mousePane");
    const QFontMetrics m(statusBar()->font());
    mousePane_->setMinimumWidth(m.horizontalAdvance(msg::status::kMousePaneSample) + 8);
    statusBar()->addPermanentWidget(mousePane_);
    cursorPane_->setMinimumWidth(m.horizontalAdvance(kCursorPaneSample) + 8);
    voiPane_->setMinimumWidth(m.horizontalAdvance(kVoiPaneSample) + 8);
    worldPane_->setMinimumWidth(m.horizontalAdvance(msg::status::kWorldPaneSample) + 8);
    statusBar()->addPermanentWidget(cursorPane_);
    statusBar()->addPermanentWidget(worldPane_);
    statusBar()->addPermanentWidget(voiPane_);
    // The world pane starts hidden; ShowCursorStatus shows it only while there is world text.
    worldPane_->hide();
    statusBar()->showMessage("Ready");
    statusBar()->setVisible(app_.profile().GetInt(kSettingsSection, kStatusBarValue, 1) != 0);
}

// ---------------------------------------------------------------- window

void CMainFrame::PlaceWindow() {
    // The stored rectangle falls back to kInitialRect. PlaceMainWindow then fits it to the primary
    // screen's available area, which is first converted to exclusive edges.
    const QRect desktop = QApplication::primaryScreen()->availableGeometry();
    const Rect initial{kInitialRect.left(), kInitialRect.top(), kInitialRect.right() + 1,
                       kInitialRect.bottom() + 1};
    const Rect stored = app_.settings().ReadRect(initial);
    const Rect placed =
        PlaceMainWindow({stored.left, stored.top, stored.right, stored.bottom},
                        {desktop.left(), desktop.top(), desktop.right() + 1, desktop.bottom() + 1});
    setGeometry(placed.left, placed.top, placed.width(), placed.height());
    placed_ = true;
}

void CMainFrame::RememberRect() {
    // Only a visible window in the normal state is stored, so a maximised or minimised geometry
    // never overwrites the restored rectangle.
    if (!placed_ || windowState() != Qt::WindowNoState || !isVisible()) return;
    const QRect g = geometry();
    app_.settings().WriteRect({g.left(), g.top(), g.right() + 1, g.bottom() + 1});
}

void CMainFrame::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    RememberRect();
}

void CMainFrame::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    RememberRect();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The bar visibility is saved before the session is asked, so it is kept even when the user
    // refuses to close.
    app_.profile().SetInt(kSettingsSection, kToolBarValue, toolBar_->isVisible());
    app_.profile().SetInt(kSettingsSection, kStatusBarValue, statusBar()->isVisible());
    // Whether the window closes depends only on session_.Exit, which may ask about unsaved work.
    if (session_.Exit())
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------- the model's window

CSulcanView* CMainFrame::ActiveView() const {
    // A current tool window counts as its slice frame, so view commands still work while its panel
    // has focus.
    QMdiSubWindow* current = mdi_->currentSubWindow();
    CChildFrame* frame = dynamic_cast<CChildFrame*>(current);
    if (auto* tool = dynamic_cast<CToolFrame*>(current)) frame = tool->frame();
    // A frame closed a moment ago stays current until its deletion runs: it is gone already.
    return frame && !frame->isHidden() ? frame->view() : nullptr;
}

SliceViewModel* CMainFrame::ActiveSliceView() const {
    CSulcanView* view = ActiveView();
    return view ? &view->model() : nullptr;
}

// True only when the current subwindow is a tool window, not a slice frame or the viewer.
bool CMainFrame::ToolWindowActive() const {
    return dynamic_cast<CToolFrame*>(mdi_->currentSubWindow()) != nullptr;
}

std::vector<SliceViewModel*> CMainFrame::SliceViews() const {
    std::vector<SliceViewModel*> views;
    // Views come in creation order, the same order used for captions and panes.
    for (CChildFrame* f : ChildFrames()) views.push_back(&f->view()->model());
    return views;
}

bool CMainFrame::ViewerActive() const {
    return viewer_ && mdi_->currentSubWindow() == viewer_;
}

// isHidden, not isVisible: before the window is first shown nothing is visible yet.
bool CMainFrame::ToolBarShown() const {
    return !toolBar_->isHidden();
}

bool CMainFrame::StatusBarShown() const {
    return !statusBar()->isHidden();
}

void CMainFrame::SetToolBarShown(bool on) {
    toolBar_->setVisible(on);
}

void CMainFrame::SetStatusBarShown(bool on) {
    statusBar()->setVisible(on);
}

void CMainFrame::MinimiseToolWindows() {
    // The active window is remembered because minimising a window in the area can make it active.
    QMdiSubWindow* active = mdi_->activeSubWindow();
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (dynamic_cast<CToolFrame*>(w) && !w->isMinimized()) w->showMinimized();
    // Minimising must not activate a tool window.
    if (active && !dynamic_cast<CToolFrame*>(active)) mdi_->setActiveSubWindow(active);
}

namespace {

// Cascade and Tile lay the windows out in the area as it is. Tiles smaller than the windows'
// minimum sizes make Qt grow a main window whose area has no scroll bars, past the screen and
// out of its maximised state; with scroll bars allowed meanwhile it lays them out past the
// area's edge instead. Whatever else moves the main window is undone.
void ArrangeKeepingWindow(QWidget& window, QMdiArea& area, void (QMdiArea::*arrange)()) {
    // Before arranging, the geometry, the window state and both scroll bar policies are saved. The
    // arrangement runs with scroll bars as needed, then the policies are put back.
    const QRect geometry = window.geometry();
    const Qt::WindowStates state = window.windowState();
    const Qt::ScrollBarPolicy horizontal = area.horizontalScrollBarPolicy();
    const Qt::ScrollBarPolicy vertical = area.verticalScrollBarPolicy();
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    (area.*arrange)();
    area.setHorizontalScrollBarPolicy(horizontal);
    area.setVerticalScrollBarPolicy(vertical);
    // The state is restored first. The geometry is only set back for a normal window, since
    // setting it on a maximised or full-screen window would take it out of that state.
    if (window.windowState() != state) window.setWindowState(state);
    if (!(state & (Qt::WindowMaximized | Qt::WindowFullScreen)) && window.geometry() != geometry)
        window.setGeometry(geometry);
}

}  // namespace

void CMainFrame::CascadeWindows() {
    ArrangeKeepingWindow(*this, *mdi_, &QMdiArea::cascadeSubWindows);
}

void CMainFrame::TileWindows() {
    // In three-view layout with slice frames open, tiling only fits the panes again.
    if (threeViews_ && !ChildFrames().empty()) {
        ArrangePanes();  // the panes are the tiling
        return;
    }
    ArrangeKeepingWindow(*this, *mdi_, &QMdiArea::tileSubWindows);
}

void CMainFrame::OpenAddress(const std::string& url) {
    QDesktopServices::openUrl(QUrl(Q(url)));
}

void CMainFrame::AddSliceView(SliceViewModel& like) {
    AddViewPair(like.doc(), nullptr, &like);
}

void CMainFrame::OpenViewerAskingForMesh() {
    if (C3DFrame* v = CreateViewer(nullptr)) v->LoadMesh();
}

void CMainFrame::ImportSlicesDialog() {
    RunImportSlices(*this);
}

void CMainFrame::PreferencesDialog() {
    RunPreferences(*this);
}

void CMainFrame::FileLocationsDialog() {
    RunFileLocations(*this);
}

void CMainFrame::OverlaySheet() {
    RunOverlaySheet(*this);
}

void CMainFrame::GrayLayersDialog(CSulcanDoc& doc) {
    RunGrayLayersDialog(*this, doc);
}

void CMainFrame::ThresholdDialog(CSulcanDoc& doc) {
    RunThresholdDialog(*this, doc);
}

void CMainFrame::TopologyDialog(CSulcanDoc& doc) {
    // The model lives on the stack for the dialog's run, and its work runs through the worker
    // dialog.
    TopologyDialogModel model(doc, ui_, WorkerDialogRunner());
    RunTopologyDialog(this, model);
}

// The runner shows the worker dialog over the current modal widget, or over this frame when there
// is none. workers_ counts runs in progress, and the actions are refreshed as the count rises and
// again as it falls.
WorkerRunner CMainFrame::WorkerDialogRunner() {
    return [this](WorkerTask& task) {
        QWidget* modal = QApplication::activeModalWidget();
        ++workers_;
        UpdateActions();
        const WorkerResult result = CWorkerThreadDialog(task, modal ? modal : this).Run();
        --workers_;
        UpdateActions();
        return result;
    };
}

void CMainFrame::ClassifyDialog(SliceViewModel& view) {
    AppSettings& settings = app_.settings();
    ClassifyDialogModel model(view, settings.drawing(), ui_, settings.ReadClassifyOptions(),
                              settings.classifySlow() != 0);
    // The apply callback reads the values and options from the dialog model at the moment it is
    // run, and writes the used classification values back through the settings.
    RunClassifyDialog(this, model, [&] {
        return ApplyClassification(
            view.doc(), ui_, view.voi(), model.Values(), model.Options(),
            settings.classifySlow() != 0, WorkerDialogRunner(),
            [&settings](const ClassificationRegistryValues& v) { settings.WriteClassification(v); });
    });
}

void CMainFrame::VisualisationSheet(CSulcanDoc& doc) {
    VisCommandResult r = BuildVisualisationCommand(
        doc, ui_, app_.profile(), app_.settings().locations(),
        [this](VisSheetModel& sheet) {
            return RunVisSheet(this, sheet, [this] { RunOverlaySheet(*this); });
        },
        WorkerDialogRunner(),
        [](WorkerTask& task, CSulcanDoc& d, Ui& ui, std::unique_ptr<SurfaceMesh>& mesh) {
            MakeBuildVisualisationTask(task, d, ui, mesh);
        });
    // A built mesh opens the viewer only when the project's StartViewer flag is set. Otherwise the
    // mesh is freed when r goes out of scope.
    if (r.mesh && doc.settings().flag(ProjectSettings::Flag::StartViewer))
        OpenViewerWithMesh(std::move(r.mesh));
}

void CMainFrame::GreyscaleDialog(SliceViewModel& view) {
    SliceDrawing& drawing = app_.settings().drawing();
    GreyscaleDialogModel model(drawing, view.doc().anatomy());
    // The preview callback renders at the view's current orientation, slice and point, on a square
    // of kPreviewSide pixels.
    CGreyscaleDialog dialog(this, model, drawing.palette(), [&view, &drawing] {
        const auto& p = view.point();
        return BuildGreyPreview(SliceSourceOf(view.doc()), view.orientation(), view.slice(),
                                PicturePointOf(view.orientation(), p[0], p[1], p[2]),
                                CGreyscaleDialog::kPreviewSide, drawing.tables());
    });
    // Accept writes the greyscale and tells every view that the grey settings changed. Cancel
    // calls the model's Cancel and only repaints the views.
    if (dialog.exec() == QDialog::Accepted) {
        app_.settings().WriteGrey(model.Accept());
        view.Refresh(2);
        view.doc().UpdateAllViews(kChangeGreySettings);
    } else {
        model.Cancel();
        view.doc().UpdateAllViews(kChangeRepaint);
    }
}

void CMainFrame::ZoomDialog(SliceViewModel& view) {
    ZoomDialogModel model(view.zoom());
    CZoomDialog dialog(this, model);
    // A cancelled dialog changes nothing. Once accepted, the zoom goes to the view and becomes the
    // stored default.
    if (dialog.exec() != QDialog::Accepted) return;
    const std::array<int, 3> zoom = model.zoom();
    view.SetZoom(zoom[0], zoom[1], zoom[2]);
    app_.settings().SetZoom(zoom[0], zoom[1], zoom[2]);
    app_.settings().WriteZoom();
}

// ---------------------------------------------------------------- project windows

std::vector<CChildFrame*> CMainFrame::ChildFrames() const {
    std::vector<CChildFrame*> frames;
    // Tool frames and the viewer are skipped; the order is creation order.
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (auto* f = dynamic_cast<CChildFrame*>(w)) frames.push_back(f);
    return frames;
}

// The document reports to this frame and takes its undo memory limit from the settings. An open
// viewer starts observing it. It always returns true.
bool CMainFrame::CreateProjectWindow(CSulcanDoc& doc) {
    doc.SetHost(this);
    doc.SetUndoMemory(app_.settings().undoMemoryBytes());
    if (viewer_) viewer_->model().ObserveDocument(&doc);
    return true;
}

// Every slice frame, also those closed a moment ago whose deletion is still pending in the
// event queue: they hold the document, so they go before it does.
void CMainFrame::DeleteSliceFrames() {
    // The frames are first gathered as QPointers, found through findChildren so that frames
    // already removed from the area's list are included. A QPointer turns null if its frame is
    // deleted during the loop, and deleting null does nothing.
    std::vector<QPointer<CChildFrame>> frames;
    for (QMdiSubWindow* w : mdi_->findChildren<QMdiSubWindow*>())
        if (auto* f = dynamic_cast<CChildFrame*>(w)) frames.emplace_back(f);
    for (const QPointer<CChildFrame>& f : frames) delete f.data();
}

void CMainFrame::DestroyProjectWindow() {
    // The viewer stops observing the document before the frames that hold it go.
    if (viewer_) viewer_->model().ObserveDocument(nullptr);
    // While set, the frames' destroyed handlers skip captioning and updates, and eventFilter does
    // not treat a close as closing the last view.
    closingProject_ = true;
    DeleteSliceFrames();
    closingProject_ = false;
    // The document goes after this returns.
    ScheduleUpdate();
}

void CMainFrame::ShowProject(CSulcanDoc& doc, int views) {
    // In three-view layout at least three views open, and the first three get orientations 0, 1
    // and 2.
    threeViews_ = app_.settings().threeViewLayout();
    // three views at once: sagittal, axial and coronal
    if (threeViews_) views = std::max(views, 3);
    for (int v = 0; v < views; ++v) {
        SliceViewRecord record;
        // Each view takes the next stored record in turn. Once the records run out, a new view is
        // based on the active view's model.
        const bool saved = doc.settings().TakeFirstViewRecord(record);
        const CSulcanView* active = ActiveView();
        AddViewPair(doc, saved ? &record : nullptr, active ? &active->model() : nullptr);
        // The frame just added is the last one in creation order.
        if (threeViews_ && v < 3) ChildFrames().back()->view()->model().SetOrientation(v);
    }
    if (threeViews_) {
        ArrangePanes();
        if (const std::vector<CChildFrame*> frames = ChildFrames(); !frames.empty())
            mdi_->setActiveSubWindow(frames.front());
    }
    UpdateActions();
}

void CMainFrame::AdoptIntoPanes(CChildFrame& frame, CToolFrame& tool) {
    // The dock is built on first use, holding a scroll area around a stack of panels, one panel
    // per fitted frame.
    if (!toolDock_) {
        toolDock_ = new QDockWidget(kToolsDockTitle, this);
        toolDock_->setObjectName("tools");
        toolDock_->setFeatures(QDockWidget::DockWidgetMovable);
        // scrolled, so that the panel never holds the main window taller than the screen
        auto* scroll = new QScrollArea(toolDock_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        toolStack_ = new QStackedWidget(scroll);
        scroll->setWidget(toolStack_);
        toolDock_->setWidget(scroll);
        addDockWidget(Qt::RightDockWidgetArea, toolDock_);
    }
    toolDock_->show();
    // The frame becomes frameless and fitted, with no size limit, so the geometry of its pane
    // always applies.
    frame.setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    frame.view()->SetFitted(true);
    frame.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // the panel leaves its tool window for the dock and goes with its view; the window goes
    QPointer<CToolPanel> panel = tool.panel();
    toolStack_->addWidget(panel);
    // as wide as the panel: only its height scrolls
    QWidget* scroll = toolDock_->widget();
    // The width only grows: it takes the widest panel so far plus one scroll bar's width.
    scroll->setMinimumWidth(std::max(scroll->minimumWidth(),
                                     panel->sizeHint().width() +
                                         style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    panels_[&frame] = panel;
    frame.SetToolFrame(nullptr);
    // The tool window leaves the area now and is deleted later. The panel is already in the stack,
    // which is why it survives.
    mdi_->removeSubWindow(&tool);
    tool.hide();
    tool.deleteLater();
    // The frame is being destroyed here, so only its address is used as the key. The panel is held
    // by QPointer, so if it was deleted elsewhere the delete does nothing.
    connect(&frame, &QObject::destroyed, this, [this, key = &frame, panel] {
        panels_.erase(key);
        delete panel.data();
    });
    frame.show();
}

void CMainFrame::ArrangePanes() {
    if (!threeViews_) return;
    const std::vector<CChildFrame*> frames = ChildFrames();
    const bool withViewer = viewer_ != nullptr;
    // The first three frames fill panes 0 to 2, and only those still fitted are moved. Pane 3 goes
    // to the viewer when one is open.
    const std::vector<Rect> panes = ThreeViewPanes(RectOf(mdi_->viewport()->rect()), withViewer);
    for (size_t i = 0; i < frames.size() && i < 3; ++i)
        if (frames[i]->view()->fitted()) frames[i]->setGeometry(QRectOf(panes[i]));
    if (withViewer) viewer_->setGeometry(QRectOf(panes[3]));
}

void CMainFrame::ShowActivePanel() {
    // When the current subwindow is not a slice frame, nothing is found and the dock keeps the
    // panel it shows.
    const auto it = panels_.find(dynamic_cast<CChildFrame*>(mdi_->currentSubWindow()));
    if (it != panels_.end() && it->second) toolStack_->setCurrentWidget(it->second);
}

void CMainFrame::AddViewPair(CSulcanDoc& doc, const SliceViewRecord* record,
                             const SliceViewModel* active) {
    AppSettings& settings = app_.settings();
    auto* frame = new CChildFrame(doc, ui_, settings.drawing(), settings, record, active);
    mdi_->addSubWindow(frame);
    auto* tool = new CToolFrame(*frame);
    mdi_->addSubWindow(tool);
    // Closing the last view closes the project, with its questions.
    frame->installEventFilter(this);
    // While the project is closing, the destroyed handler does nothing. Otherwise the remaining
    // frames are numbered again and the actions refreshed.
    connect(frame, &QObject::destroyed, this, [this] {
        if (closingProject_) return;
        CaptionFrames();
        ScheduleUpdate();
    });
    CSulcanView* view = frame->view();
    // The panel is held by QPointer because it may go before the view; the actions are refreshed
    // either way.
    view->onStateChanged = [this, panel = QPointer<CToolPanel>(tool->panel()), view] {
        if (panel) panel->Refresh(view->model().PanelState());
        UpdateActions();
    };
    CaptionFrames();
    frame->show();
    // Only the first three frames go into panes. A fourth frame gets a floating tool window, as in
    // the normal layout.
    if (threeViews_ && ChildFrames().size() <= 3)
        AdoptIntoPanes(*frame, *tool);
    else
        PlaceViewPair(*frame, *tool, record);
    view->model().RestoreScroll();
    // A new view joins an animation that is already running.
    if (model_.animating()) view->model().SetAnimating(true);
    doc.RefreshStatus();
}

void CMainFrame::PlaceViewPair(CChildFrame& frame, CToolFrame& tool,
                               const SliceViewRecord* record) {
    const Rect client = RectOf(mdi_->viewport()->rect());
    tool.adjustSize();
    const QSize full = frame.view()->FullFrameSize();
    // The frame cannot grow beyond the size that shows its whole slice.
    frame.setMaximumSize(full);
    const int32_t* frameWords = record ? &record->words[SliceViewRecord::kFramePlacement] : nullptr;
    const int32_t* toolWords = record ? &record->words[SliceViewRecord::kToolPlacement] : nullptr;
    const std::optional<Rect> savedFrame = frameWords ? PlacementRect(frameWords) : std::nullopt;
    const std::optional<Rect> savedTool = toolWords ? PlacementRect(toolWords) : std::nullopt;
    // Saved placements are used only when both the frame's and the tool's can be read, and each is
    // kept reachable inside the area. Otherwise both are placed as a new pair.
    if (savedFrame && savedTool) {
        frame.setGeometry(QRectOf(KeepReachable(*savedFrame, client)));
        tool.setGeometry(QRectOf(KeepReachable(*savedTool, client)));
    } else {
        const ViewPairPlacement p = PlaceNewViewPair(client, SizeOf(tool.size()), SizeOf(full));
        frame.setGeometry(QRectOf(p.frame));
        tool.setGeometry(QRectOf(p.tool));
    }
    tool.show();
    // The minimised flags are applied after showing, from whichever records exist.
    if (frameWords && PlacementMinimised(frameWords)) frame.showMinimized();
    if (toolWords && PlacementMinimised(toolWords)) tool.showMinimized();
}

void CMainFrame::CaptionFrames() {
    const std::vector<CChildFrame*> frames = ChildFrames();
    CSulcanDoc* doc = session_.project();
    if (!doc) return;
    // Each caption carries the frame's 1-based number and the total. For example, the second of
    // three frames gets ViewFrameCaption(name, 2, 3).
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i]->setWindowTitle(
            Q(ViewFrameCaption(doc->settings().projectName(), int(i) + 1, int(frames.size()))));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // A resize of the area's viewport fits the panes to the new size.
    if (watched == mdi_->viewport() && event->type() == QEvent::Resize) ArrangePanes();
    // Only the close of the one remaining slice frame is caught. Other frames close normally, and
    // during project teardown nothing is caught.
    if (event->type() == QEvent::Close && !closingProject_ && ChildFrames().size() == 1 &&
        dynamic_cast<CChildFrame*>(watched)) {
        event->ignore();
        session_.CloseProject(false);  // closes the frame when the user agrees
        ScheduleUpdate();
        return true;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // Ctrl+Tab is swallowed only for widgets inside the area while a slice view is active;
    // elsewhere the key passes through.
    if (IsCtrlTab(event) && ActiveView() && widget && mdi_->isAncestorOf(widget)) {
        event->accept();
        return true;  // a slice view gives Ctrl+Tab no meaning
    }
    return QMainWindow::eventFilter(watched, event);
}

ProjectWindows CMainFrame::CollectWindows() {
    ProjectWindows w;
    if (viewer_) {
        w.viewerOpen = true;
        // With the viewer open, its current state and mesh file name are recorded for the project.
        w.viewerState = viewer_->model().CurrentState();
        w.viewerMeshFile = w.viewerState.MeshFileName();
    }
    const std::vector<CChildFrame*> frames = ChildFrames();
    for (size_t i = 0; i < frames.size(); ++i) {
        w.views.push_back(frames[i]->Record());
        // activeView keeps its default when no slice view is active.
        if (frames[i]->view() == ActiveView()) w.activeView = int(i);
    }
    return w;
}

void CMainFrame::ClearStatusPanes() {
    cursorPane_->clear();
    voiPane_->clear();
    worldPane_->clear();
    worldPane_->hide();
    mousePane_->clear();
}

void CMainFrame::ShowCursorStatus(const std::string& text) {
    cursorPane_->setText(Q(text));
    const CSulcanDoc* doc = session_.project();
    // Without a project the world pane is emptied and hidden.
    const std::string world = doc ? WorldCursorStatus(*doc) : std::string();
    worldPane_->setText(Q(world));
    worldPane_->setVisible(!world.empty());
}
void CMainFrame::ShowVoiStatus(const std::string& text) {
    voiPane_->setText(Q(text));
}

void CMainFrame::ApplyUndoPreferences() {
    if (CSulcanDoc* doc = session_.project()) doc->SetUndoMemory(app_.settings().undoMemoryBytes());
    UpdateActions();  // the keys of Undo and Zoom
}

void CMainFrame::ShowStatusMessage(const std::string& text) {
    // The message clears itself after 8 seconds.
    statusBar()->showMessage(Q(text), 8000);
}

void CMainFrame::ShowMouseStatus(const std::string& text) {
    mousePane_->setText(Q(text));
}

void CMainFrame::NotifyAllViews(int code) {
    if (session_.project()) session_.project()->UpdateAllViews(code);
}

void CMainFrame::AboutDialog() {
    ShowAboutDialog(this, glInfo_.vendor, glInfo_.renderer, glInfo_.version);
}

// ---------------------------------------------------------------- 3D viewer

C3DFrame* CMainFrame::viewer() const {
    return viewer_;
}

bool CMainFrame::ViewerOpen() const {
    return viewer_ != nullptr;
}

// Deleting a null viewer does nothing.
void CMainFrame::CloseViewer() {
    // Deleted at once: a project load that follows hands its state to the registry after the
    // viewer has stored its own.
    delete viewer_;
}

void CMainFrame::OpenViewerWithMesh(std::unique_ptr<SurfaceMesh> mesh) {
    CloseViewer();
    // The stored current 3D file name is emptied before the viewer opens with the new mesh.
    app_.profile().SetString(kSettingsSection, setting::kCurrent3DFile, "");
    CreateViewer(std::move(mesh));
}

void CMainFrame::OpenViewer(const std::string& meshFile) {
    // Does nothing while a viewer exists.
    if (viewer_) return;
    C3DFrame* v = CreateViewer(nullptr);
    if (!v) return;
    std::string error;
    std::unique_ptr<SurfaceMesh> mesh = ReadProjectMesh(
        meshFile,
        [this](const std::string& path) {
            WorkerTask task;
            std::unique_ptr<SurfaceMesh> read;
            MakeLoadVrmlTask(task, path, read);
            // The mesh is read through the worker dialog. A failed or cancelled read gives no
            // mesh.
            if (WorkerDialogRunner()(task) != WorkerResult::Ok) read.reset();
            return read;
        },
        &error);
    if (!mesh) {
        // A message appears only when the read left error text.
        if (!error.empty()) ui_.Message(error);
        return;  // the viewer stays open without a mesh
    }
    v->model().state().SetMeshFileName(meshFile);
    v->model().state().reserved = 0;
    v->SetMesh(std::move(mesh), RestoreMode::Project);
    // Whether the mesh holds build millimetres follows from the surface format implied by the
    // file's name.
    v->model().meshSlot().buildMillimetres = HoldsBuildMillimetres(SurfaceFormatOfName(meshFile));
}

C3DFrame* CMainFrame::CreateViewer(std::unique_ptr<SurfaceMesh> mesh) {
    ViewerContext c;
    c.ui = &ui_;
    c.profile = &app_.profile();
    c.locations = &app_.settings().locations();
    // The viewer asks for the document each time it needs it, so it follows a project opened or
    // closed later.
    c.document = [this] { return session_.project(); };
    c.background = [this] { return app_.settings().colour(kColour3DBackground); };
    c.runWorker = WorkerDialogRunner();
    c.helpFromWww = [this] { QDesktopServices::openUrl(QUrl(Q(app_.settings().helpUrl()))); };
    c.contextMade = [this](const GlInfo& info) { glInfo_ = info; };
    // When the viewer closes it clears viewer_. The panes are fitted again on the next event loop
    // turn, so the slice panes take the room without the viewer.
    c.closing = [this] {
        viewer_ = nullptr;
        QTimer::singleShot(0, this, [this] { ArrangePanes(); });
    };
    C3DFrame* v = nullptr;
    try {
        v = new C3DFrame(std::move(c));
    } catch (const std::bad_alloc&) {
        ui_.Message(msg::viewer::kOutOfMemory);
        return nullptr;
    }
    if (mesh) v->SetMesh(std::move(mesh), RestoreMode::Normal);
    v->model().ObserveDocument(session_.project());
    // viewer_ is set before ArrangePanes, so pane 3 goes to the new viewer.
    viewer_ = v;
    ArrangePanes();
    mdi_->addSubWindow(v);
    // The viewer's menus are built from its own actions before the first UpdateActions.
    BuildViewerMenus(*v);
    connect(v, &QObject::destroyed, this, [this] {
        // A viewer deleted outside project teardown schedules a refresh of the actions and menus.
        if (!closingProject_) ScheduleUpdate();
    });
    v->Place();
    v->view()->setFocus();
    UpdateActions();
    return v;
}

void CMainFrame::ProjectFilesDialog() {
    ShowProjectFilesDialog(this, session_.ProjectFiles());
}

}  // namespace sulcan
