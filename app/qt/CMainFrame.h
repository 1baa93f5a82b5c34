#pragma once
// The main window: the multiple-document area with the project's slice views and the 3D viewer,
// the menus of "no project", "project open" and the viewer, the toolbar and the status bar with
// the cursor and VOI panes. The menus are built once from the command table; their rules are
// MainFrameModel's.
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>

class QDockWidget;
class QStackedWidget;
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <map>
#include <vector>

#include "app/CSulcanApp.h"
#include "app/MainFrameModel.h"
#include "mesh/mesh_commands.h"
#include "platform/qt/QtUi.h"
#include "segment/flood_fill.h"
#include "viewer3d/qt/gl_painter.h"
#include "worker/WorkerDialogModel.h"

namespace sulcan {

class C3DFrame;
class CToolPanel;
class CChildFrame;
class CSulcanView;
class CToolFrame;
class SliceViewModel;
struct SliceViewRecord;

class CMainFrame : public QMainWindow,
                   public ProjectHost,
                   public DocumentHost,
                   private MainWindowPort {
  public:
    // Talks to the user through `ui` when given (tests script it), else through Qt dialogs.
    explicit CMainFrame(CSulcanApp& app, Ui* ui = nullptr);
    ~CMainFrame() override;

    Ui& ui() { return ui_; }
    CSulcanApp& app() { return app_; }
    ProjectSession& session() { return session_; }
    MainFrameModel& model() { return model_; }
    // The action of a main-window command (one per command, shared by both menu bars).
    QAction* Action(int id) const;
    // The action with this menu text (with "&" and "\t"), for tests that drive the menus; the
    // viewer's actions are found too while it is open.
    QAction* Action(const QString& text) const;
    // The action with this text in the menu titled `menu`, where texts repeat across menus.
    QAction* Action(const QString& menu, const QString& text) const;
    // The slice view whose frame or tool window is the current MDI child.
    CSulcanView* ActiveView() const;
    // Tells the open project's views a change code.
    void NotifyAllViews(int code);
    // The undo memory and editing keys of the preferences, taken up at once.
    void ApplyUndoPreferences();
    // The 3D viewer, or null while it is closed.
    C3DFrame* viewer() const;
    // The viewer on a mesh just built: any viewer open closes first.
    void OpenViewerWithMesh(std::unique_ptr<SurfaceMesh> mesh);
    // Presence, enabling, check marks and texts of every command from the model.
    void UpdateActions();
    // Runs a task behind the progress dialog, over the modal dialog that started it if any.
    WorkerRunner WorkerDialogRunner();

    // ProjectHost
    bool CreateProjectWindow(CSulcanDoc& doc) override;
    void DestroyProjectWindow() override;
    void ShowProject(CSulcanDoc& doc, int views) override;
    ProjectWindows CollectWindows() override;
    bool ViewerOpen() const override;
    void CloseViewer() override;
    void OpenViewer(const std::string& meshFile) override;
    void ClearStatusPanes() override;
    // DocumentHost
    void ShowCursorStatus(const std::string& text) override;
    void ShowVoiStatus(const std::string& text) override;
    void ShowStatusMessage(const std::string& text) override;
    void ShowMouseStatus(const std::string& text) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // MainWindowPort
    SliceViewModel* ActiveSliceView() const override;
    bool ToolWindowActive() const override;
    std::vector<SliceViewModel*> SliceViews() const override;
    bool ViewerActive() const override;
    bool WorkerRunning() const override { return workers_ > 0; }
    bool ToolBarShown() const override;
    bool StatusBarShown() const override;
    WorkerRunner Runner() override { return WorkerDialogRunner(); }
    void SetToolBarShown(bool on) override;
    void SetStatusBarShown(bool on) override;
    void MinimiseToolWindows() override;
    void CascadeWindows() override;
    void TileWindows() override;
    void CloseMainWindow() override { close(); }
    void OpenAddress(const std::string& url) override;
    void AddSliceView(SliceViewModel& like) override;
    void OpenViewerAskingForMesh() override;
    void CloseViewerWindow() override { CloseViewer(); }
    void AboutDialog() override;
    void ProjectFilesDialog() override;
    void ImportSlicesDialog() override;
    void PreferencesDialog() override;
    void FileLocationsDialog() override;
    void OverlaySheet() override;
    void GrayLayersDialog(CSulcanDoc& doc) override;
    void ThresholdDialog(CSulcanDoc& doc) override;
    void TopologyDialog(CSulcanDoc& doc) override;
    void VisualisationSheet(CSulcanDoc& doc) override;
    void ClassifyDialog(SliceViewModel& view) override;
    void GreyscaleDialog(SliceViewModel& view) override;
    void ZoomDialog(SliceViewModel& view) override;

    void BuildActions();
    // The menus of a layout; the viewer's commands take the viewer's actions.
    void BuildMenus(const std::vector<MenuNode>& layout, std::vector<QMenu*>& tops,
                    const C3DFrame* viewer);
    void FillMenu(QMenu* menu, const std::vector<MenuNode>& items, const C3DFrame* viewer);
    // The viewer's menu bar over a new viewer's actions.
    void BuildViewerMenus(const C3DFrame& viewer);
    void BuildToolBar();
    void BuildStatusBar();
    void RunCommand(int id);
    // A refresh from the event loop, after the change in progress has settled.
    void ScheduleUpdate();
    void PlaceWindow();
    void RememberRect();
    // The slice frames open in the area, in the order they were made.
    std::vector<CChildFrame*> ChildFrames() const;
    void DeleteSliceFrames();
    void AddViewPair(CSulcanDoc& doc, const SliceViewRecord* record, const SliceViewModel* active);
    void PlaceViewPair(CChildFrame& frame, CToolFrame& tool, const SliceViewRecord* record);
    void CaptionFrames();
    // A new viewer window, titled and placed; null (after "Out of memory") when none is made.
    C3DFrame* CreateViewer(std::unique_ptr<SurfaceMesh> mesh);

    CSulcanApp& app_;
    QtUi qtUi_;
    Ui& ui_;
    ProjectSession& session_;
    MainFrameModel model_;
    QMdiArea* mdi_;
    // The "Three views" layout: the first three views fill the area as panes (the viewer the
    // fourth), their tool panels in one dock that shows the active view's.
    bool threeViews_ = false;
    QDockWidget* toolDock_ = nullptr;
    QStackedWidget* toolStack_ = nullptr;
    std::map<const QObject*, QPointer<CToolPanel>> panels_;  // of the views in panes
    void AdoptIntoPanes(CChildFrame& frame, CToolFrame& tool);
    void ArrangePanes();
    void ShowActivePanel();
    QToolBar* toolBar_ = nullptr;
    QLabel* cursorPane_;
    QLabel* voiPane_;
    // Beside the cursor pane: the current point in the scanner's world, shown only for an
    // imported anatomy whose orientation is known.
    QLabel* worldPane_;
    QLabel* mousePane_;  // the voxel under the mouse in a slice view
    bool closingProject_ = false;
    bool placed_ = false;
    bool updateScheduled_ = false;
    int workers_ = 0;
    C3DFrame* viewer_ = nullptr;  // cleared by the viewer as it goes
    GlInfo glInfo_;  // of the last viewer's context; empty before a viewer opened
    std::map<int, QAction*> actions_;             // the menus' actions, by command id
    std::vector<std::pair<QAction*, int>> toolBarActions_;
    std::vector<QMenu*> mainMenus_, viewerMenus_;  // the two menu bars' top-level menus
    QTimer autosaveTimer_;
    OutOfMemoryHandler previousOutOfMemory_ = nullptr;
};

}  // namespace sulcan
