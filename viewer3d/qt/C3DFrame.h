#pragma once
// The 3D viewer window: an MDI child with the viewer's toolbar over the OpenGL view. It owns
// the model (mesh, state, camera) and runs the viewer's commands; the main window builds the
// viewer's menu from the same actions while the viewer is the active child.
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>

#include "platform/Profile.h"
#include "platform/Ui.h"
#include "project/file_locations.h"
#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/movie_command.h"
#include "viewer3d/qt/gl_painter.h"
#include "worker/WorkerDialogModel.h"

class QAction;
class QMainWindow;
class QToolBar;

namespace sulcan {

class C3DView;
class CSulcanDoc;

// What the viewer uses of the main window.
struct ViewerContext {
    Ui* ui = nullptr;
    Profile* profile = nullptr;
    FileLocations* locations = nullptr;
    std::function<CSulcanDoc*()> document;  // the open project's document, or null
    std::function<Rgb()> background;
    WorkerRunner runWorker;
    std::function<void()> helpFromWww;
    std::function<void(const GlInfo&)> contextMade;
    // Called first thing when the window goes, before any of it is taken down.
    std::function<void()> closing;
};

class C3DFrame : public QMdiSubWindow, public ViewerWindow, public MovieWindow {
  public:
    explicit C3DFrame(ViewerContext context, QWidget* parent = nullptr);
    ~C3DFrame() override;

    Viewer3DModel& model() { return model_; }
    C3DView* view() const { return view_; }
    QToolBar* toolBar() const { return toolBar_; }
    // The action of a command; the toolbar and the main window's menu share it.
    QAction* action(int id) const;
    // Enabling and check marks from the model.
    void UpdateActions();

    void SetMesh(std::unique_ptr<SurfaceMesh> mesh, RestoreMode mode);
    // Placement on creation: the stored rectangle moved within reach of the parent's client
    // area (or the platform's place when none is stored), brought to the top and shown.
    void Place();
    // "Load &mesh" and "Save 3&D mesh".
    void LoadMesh();
    void SaveMesh();
    void OrientationDialog();
    // "Edit light settings" on light 1..8, "&Gloss / Ambient light", "Save as &TIFF".
    void EditLight(int light);
    void GlossDialog();
    void SaveTiff();
    // "Make mo&vie": its dialog, then the frames.
    void MakeMovie();
    // Called after each movie frame is shown (k from 0), for tests.
    std::function<void(int k)> movieFrameShown;

    // ViewerWindow
    Size ClientSize() const override;
    void Invalidate() override;
    void CaptureMouse() override {}  // Qt keeps the mouse while a button is down
    void ReleaseMouse() override {}
    void StartRepaintTimer(int intervalMs) override;
    WindowPlacement Placement() const override;
    void StateRestored() override { UpdateActions(); }

    // MovieWindow
    void BeginMovie(int width, int height) override;
    bool RenderMovieFrame(int k, const MovieFrame& frame, RgbImage& image) override;
    void EndMovie() override;

  protected:
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void BuildActions();
    void Run(int id);
    void FillParent();
    QRect MainClientRect() const;

    ViewerContext context_;
    Viewer3DModel model_;
    QMainWindow* inner_;
    C3DView* view_;
    QToolBar* toolBar_ = nullptr;
    std::map<int, QAction*> actions_;
    QTimer repaintTimer_;
    QRect normalRect_;
    QRect beforeMovie_;  // the window's rectangle while a movie runs
};

}  // namespace sulcan
