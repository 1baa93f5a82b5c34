/*
 * Hosts the 3D viewer as an MDI child window. A QMainWindow inside it holds the toolbar and the
 * C3DView that draws the Viewer3DModel. Every command becomes a QAction that calls Run, and after
 * a command UpdateActions reads the enabled and checked states back from the model. Dialogs run
 * modally over models built on the viewer. For a movie, BeginMovie sizes the window to the frame
 * size and switches the view off-screen, RenderMovieFrame draws each frame on the GUI thread, and
 * EndMovie puts the window back. normalRect_ keeps the last normal geometry, so the placement
 * survives minimising and maximising.
 */
#include "viewer3d/qt/C3DFrame.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include "mesh/mesh_commands.h"
#include "slices/image_export.h"
#include "viewer3d/light_dialogs.h"
#include "viewer3d/messages.h"
#include "viewer3d/movie_dialog.h"
#include "viewer3d/projection_dialog.h"
#include "viewer3d/qt/C3DView.h"
#include "viewer3d/qt/CLightDialog.h"
#include "viewer3d/qt/CMovieDialog.h"
#include "viewer3d/qt/CProjectionDialog.h"
#include "viewer3d/qt/toolbar_pictures.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

namespace {

constexpr int32_t kPlacementLength = 44;
// The show-state codes written into the placement: 1 for a normal window and 2 for a minimised
// one.
enum ShowCommand { kShowNormal = 1, kShowMinimised = 2 };
const QSize kDefaultSize(640, 520);

// Menu texts carry a shortcut after a tab and "&" mnemonics; for example, "&Open\tCtrl+O" becomes
// "Open".
QString PlainText(const char* menuText) {
    QString text = QString(menuText).section('\t', 0, 0);
    return text.remove('&');
}

ViewerEnvironment EnvironmentOf(const ViewerContext& c) {
    ViewerEnvironment e;
    e.profile = c.profile;
    e.document = c.document;
    return e;
}

}  // namespace

// model_ is built from context_ after the context has been moved in, so context_ must stay
// declared before model_.
C3DFrame::C3DFrame(ViewerContext context, QWidget* parent)
    : QMdiSubWindow(parent),
      context_(std::move(context)),
      model_(EnvironmentOf(context_)),
      inner_(new QMainWindow),
      view_(new C3DView(model_)) {
    setWindowTitle(msg::viewer::kTitle);
    // Closing deletes the frame, and so runs the destructor, which closes the model.
    setAttribute(Qt::WA_DeleteOnClose);
    // A main window inside the child gives the toolbar its docking at any side.
    inner_->setWindowFlags(Qt::Widget);
    inner_->setCentralWidget(view_);
    inner_->setFocusProxy(view_);
    setWidget(inner_);
    // The background is asked for at each paint, so a changed setting shows on the next paint;
    // without a callback a default Rgb is used.
    view_->background = [this] { return context_.background ? context_.background() : Rgb{}; };
    view_->contextMade = context_.contextMade;
    view_->editLight = [this](int light) { EditLight(light); };
    BuildActions();
    model_.AttachWindow(this);
    connect(&repaintTimer_, &QTimer::timeout, this,
            [this] { model_.OnTimerTick(ViewerClockMs()); });
    resize(kDefaultSize);
    UpdateActions();
}

C3DFrame::~C3DFrame() {
    // The closing callback runs first, while the model and the view still exist.
    if (context_.closing) context_.closing();
    // The timer stops before the model closes, so no tick reaches a closed model.
    repaintTimer_.stop();
    model_.Close();
    // The view refers to the model: it goes before the model does.
    delete inner_;
}

void C3DFrame::BuildActions() {
    toolBar_ = new QToolBar(inner_);
    toolBar_->setObjectName("toolbar163");
    toolBar_->setIconSize(QSize(16, 15));
    inner_->addToolBar(Qt::TopToolBarArea, toolBar_);
    const auto make = [this](int id, const char* text, bool checkable) {
        const QString menuText(text);
        auto* a = new QAction(menuText.section('\t', 0, 0), this);
        // The full menu text, shortcut included, is kept in the action's data.
        a->setData(menuText);
        a->setIcon(ViewerButtonPicture(id));
        a->setToolTip(PlainText(text));
        a->setStatusTip(PlainText(text));
        a->setCheckable(checkable);
        // Only texts with a tab carry a shortcut; the part after the tab is read as the key
        // sequence.
        if (menuText.contains('\t')) {
            a->setShortcut(QKeySequence(menuText.section('\t', 1)));
            // Only while the viewer has the focus: the slice views have keys of their own.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        // The action is added to the frame itself, so its shortcut also works when the action is
        // not on the toolbar.
        addAction(a);
        connect(a, &QAction::triggered, this, [this, id] { Run(id); });
        // A repeated id replaces the earlier action in the map.
        actions_[id] = a;
    };
    for (const ViewerCommandInfo& c : kViewerCommands) make(c.id, c.text, c.checkable);
    // Help from WWW is not among kViewerCommands, so it is added on its own.
    make(kCmdHelpFromWww, "Help from &WWW", false);
    for (const int id : kViewerToolbar) {
        // A 0 in kViewerToolbar stands for a separator.
        if (id == 0)
            toolBar_->addSeparator();
        else
            toolBar_->addAction(actions_[id]);
    }
}

QAction* C3DFrame::action(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void C3DFrame::UpdateActions() {
    for (const auto& [id, a] : actions_) {
        const CommandState s = model_.State(id);
        a->setEnabled(s.enabled);
        if (a->isCheckable()) a->setChecked(s.checked);
    }
}

void C3DFrame::Run(int id) {
    // context_.ui must be set, because it is dereferenced for every command.
    Ui& ui = *context_.ui;
    switch (id) {
        case kCmdLoadMesh:
            LoadMesh();
            break;
        case kCmdSaveMesh:
            SaveMesh();
            break;
        case kCmdOrientationSpin:
            OrientationDialog();
            break;
        case kCmdSaveTiff:
            SaveTiff();
            break;
        case kCmdAddLight:
            model_.AddLight();
            break;
        case kCmdDeleteAllLights:
            model_.DeleteAllLights();
            break;
        case kCmdGlossAmbient:
            GlossDialog();
            break;
        case kCmdMakeMovie:
            MakeMovie();
            break;
        case kCmdHowToInteract:
            ui.Message(msg::viewer::kHowToInteract, "", Buttons::Ok, Icon::Information);
            break;
        case kCmdHowToUseLights:
            ui.Message(msg::viewer::kHowToUseLights, "", Buttons::Ok, Icon::Information);
            break;
        case kCmdHelpFromWww:
            if (context_.helpFromWww) context_.helpFromWww();
            break;
        case kCmdEnableLighting:
        case kCmdShowLights:
        case kCmdCurrentSlice:
        case kCmdCurrentPoint:
        case kCmdPointsOnly:
        case kCmdSmoothShaded:
            model_.Toggle(id);
            break;
        // An unknown id does nothing, but the actions are still refreshed.
        default:
            break;
    }
    UpdateActions();
}

void C3DFrame::SetMesh(std::unique_ptr<SurfaceMesh> mesh, RestoreMode mode) {
    model_.SetMesh(std::move(mesh), mode);
    UpdateActions();
}

void C3DFrame::LoadMesh() {
    CSulcanDoc* doc = context_.document ? context_.document() : nullptr;
    ViewerMesh loaded;
    // The model takes the mesh, its unit and its file name only when the load succeeds; a
    // cancelled or failed load keeps the current mesh.
    if (LoadMeshCommand(loaded, doc ? &doc->settings() : nullptr, *context_.ui, *context_.locations,
                        context_.runWorker)) {
        model_.SetMesh(std::move(loaded.mesh), RestoreMode::Normal);
        model_.meshSlot().buildMillimetres = loaded.buildMillimetres;
        model_.state().SetMeshFileName(loaded.file);
    }
    UpdateActions();
}

void C3DFrame::SaveMesh() {
    CSulcanDoc* doc = context_.document ? context_.document() : nullptr;
    ViewerMesh& slot = model_.meshSlot();
    // The slot starts with the current file name; the name that was saved under is stored back
    // only on success.
    slot.file = model_.state().MeshFileName();
    const ScanGeometry* scan = doc && doc->scanGeometry() ? &*doc->scanGeometry() : nullptr;
    if (SaveMeshCommand(slot, doc ? &doc->settings() : nullptr, *context_.ui, *context_.locations,
                        context_.runWorker, scan))
        model_.state().SetMeshFileName(slot.file);
}

QRect C3DFrame::MainClientRect() const {
    const QMdiArea* area = mdiArea();
    if (!area) return {};
    // The MDI area's client rectangle in screen coordinates, used to place dialogs; it is empty
    // when the frame is not in an area.
    return QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
}

void C3DFrame::OrientationDialog() {
    if (!model_.mesh()) return;
    ProjectionDialogModel dialogModel(model_, *context_.ui);
    CProjectionDialog dialog(this, dialogModel, MainClientRect());
    // The dialog is modal; its model writes to the viewer only on Apply.
    dialog.exec();
}

void C3DFrame::EditLight(int light) {
    LightDialogModel dialogModel(model_, light, *context_.ui, *context_.profile);
    CLightDialog dialog(this, dialogModel, MainClientRect());
    dialog.exec();
    // The actions are refreshed after the light dialog closes, unlike after the projection and
    // gloss dialogs.
    UpdateActions();
}

void C3DFrame::GlossDialog() {
    GlossDialogModel dialogModel(model_, *context_.ui);
    CGlossDialog dialog(this, dialogModel);
    dialog.exec();
}

void C3DFrame::SaveTiff() {
    if (!model_.mesh()) return;
    CSulcanDoc* doc = context_.document ? context_.document() : nullptr;
    Ui& ui = *context_.ui;
    SaveSliceAsTiffCommand(
        [this, &ui] {
            // The capture runs inside the command's callback, under a wait cursor for as long as
            // it takes.
            WaitCursor busy(ui);
            return view_->Capture();
        },
        ui, *context_.locations, doc ? &doc->settings() : nullptr);
}

void C3DFrame::MakeMovie() {
    if (!model_.mesh()) return;
    CSulcanDoc* doc = context_.document ? context_.document() : nullptr;
    MovieDialogModel dialogModel(doc ? &doc->settings() : nullptr, *context_.locations,
                                 *context_.ui);
    CMovieDialog dialog(this, dialogModel);
    // Cancelling the dialog leaves everything unchanged.
    if (dialog.exec() != QDialog::Accepted) return;
    // This frame is passed as the target that the movie is rendered through.
    MakeMovieCommand(dialogModel.settings(), model_, *this, *context_.ui, context_.runWorker);
    UpdateActions();
}

void C3DFrame::BeginMovie(int width, int height) {
    // A minimised or maximised window is made normal first, so that its geometry can be set now
    // and put back later.
    if (isMinimized() || isMaximized()) showNormal();
    beforeMovie_ = geometry();
    // The top-left corner comes from the last normal geometry when one is recorded.
    const QPoint topLeft = normalRect_.isValid() ? normalRect_.topLeft() : pos();
    // The frame around the view keeps its size; twice, in case the toolbar wraps anew.
    for (int pass = 0; pass < 2; ++pass) {
        // The border is the window size minus the view size. For example, a 660x600 window around
        // a 640x520 view, with an 800x600 frame, becomes 820x680.
        const QSize frame = size() - view_->size();
        setGeometry(QRect(topLeft, frame + QSize(width, height)));
        // Pending layout requests are handled now, so view_->size() reflects the new geometry in
        // the second pass.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // repaint draws at once, before the view switches to off-screen rendering.
    view_->repaint();
    view_->BeginOffscreen(width, height);
}

bool C3DFrame::RenderMovieFrame(int k, const MovieFrame& frame, RgbImage& image) {
    bool drawn = false;
    const auto render = [&] {
        // The frame changes the live camera and state, and nothing in EndMovie undoes that.
        ApplyMovieFrame(frame, model_.camera(), model_.state());
        const Rgb background = context_.background ? context_.background() : Rgb{};
        drawn =
            view_->RenderOffscreen(model_.SceneAt(background, image.width, image.height), image);
        if (drawn) view_->ShowPicture(image);
        if (movieFrameShown) movieFrameShown(k);
    };
    // The frame worker asks from its thread; the viewer and its context belong to this one.
    if (QThread::currentThread() == thread())
        render();
    else
        QMetaObject::invokeMethod(this, render, Qt::BlockingQueuedConnection);
    // BlockingQueuedConnection waits until the render has run on the GUI thread, so drawn is set
    // before the return. On the GUI thread itself it would deadlock, which is why the thread is
    // checked first.
    return drawn;
}

void C3DFrame::EndMovie() {
    view_->EndOffscreen();
    // normalRect_ is reset as well, because the resizes during the movie overwrote it.
    setGeometry(beforeMovie_);
    normalRect_ = beforeMovie_;
}

// ---------------------------------------------------------------- window

void C3DFrame::Place() {
    // Outside an MDI area the window is shown at its current geometry.
    const QMdiArea* area = mdiArea();
    if (area) {
        const QRect client = area->viewport()->rect();
        const std::optional<Rect> r = PlaceViewerWindow(
            ReadStoredPlacement(*context_.profile),
            {client.left(), client.top(), client.right() + 1, client.bottom() + 1});
        // When PlaceViewerWindow gives nothing, the geometry stays as it is.
        if (r) setGeometry(r->left, r->top, r->width(), r->height());
    }
    raise();
    show();
    // The rectangle is recorded after show, once the geometry is final.
    normalRect_ = geometry();
}

Size C3DFrame::ClientSize() const {
    return {view_->width(), view_->height()};
}

void C3DFrame::Invalidate() {
    view_->update();
}

void C3DFrame::StartRepaintTimer(int intervalMs) {
    repaintTimer_.start(intervalMs);
}

WindowPlacement C3DFrame::Placement() const {
    // A minimised window's geometry is not its normal size, so the last normal rectangle is used
    // instead.
    const QRect r = isMinimized() || !normalRect_.isValid() ? normalRect_ : geometry();
    WindowPlacement p;
    p.length = kPlacementLength;
    p.showCmd = isMinimized() ? kShowMinimised : kShowNormal;
    p.minX = p.minY = p.maxX = p.maxY = -1;
    // right and bottom lie one past QRect's inclusive edges.
    p.left = r.left(), p.top = r.top(), p.right = r.right() + 1, p.bottom = r.bottom() + 1;
    return p;
}

void C3DFrame::moveEvent(QMoveEvent* e) {
    QMdiSubWindow::moveEvent(e);
    // Only normal geometry is remembered, so Placement and BeginMovie see the size from before a
    // minimise or maximise.
    if (!isMinimized() && !isMaximized()) normalRect_ = geometry();
}

void C3DFrame::resizeEvent(QResizeEvent* e) {
    QMdiSubWindow::resizeEvent(e);
    if (!isMinimized() && !isMaximized()) normalRect_ = geometry();
}

void C3DFrame::changeEvent(QEvent* e) {
    QMdiSubWindow::changeEvent(e);
    // Maximising fills the parent's client area instead, as an ordinary movable window.
    if (e->type() == QEvent::WindowStateChange && isMaximized())
        QTimer::singleShot(0, this, [this] { FillParent(); });
}

void C3DFrame::FillParent() {
    // The window may already have been restored before the deferred call runs.
    if (!isMaximized()) return;
    showNormal();
    // The viewport rectangle is in the area's coordinates, so the frame covers the whole visible
    // client area.
    if (const QMdiArea* area = mdiArea()) setGeometry(area->viewport()->rect());
    normalRect_ = geometry();
}

}  // namespace sulcan
