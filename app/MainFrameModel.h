#pragma once
// The rules of the main window's commands, without Qt: for the state the application is in at
// this moment, whether each command of the table is present, enabled and checked, and what it
// does. Run looks the project and the active slice view up when it runs and does nothing when
// the command does not apply, so no menu, key or toolbar button can reach a document that is
// gone.
#include <cstdint>
#include <string>
#include <vector>

#include "app/CSulcanApp.h"
#include "app/main_commands.h"
#include "worker/WorkerDialogModel.h"

namespace sulcan {

class CSulcanDoc;
class SliceViewModel;

struct MainCommandState {
    bool present = false;
    bool enabled = false;
    bool checked = false;
};

// What the model needs of the main window: its windows, and the dialogs and window operations
// that only a widget can carry out. Each is called only when its command applies, with the
// document or view as it is at that moment.
class MainWindowPort {
  public:
    virtual ~MainWindowPort() = default;

    virtual SliceViewModel* ActiveSliceView() const = 0;
    // The active child is a slice view's tool window (rather than the view's own frame).
    virtual bool ToolWindowActive() const = 0;
    virtual std::vector<SliceViewModel*> SliceViews() const = 0;
    virtual bool ViewerOpen() const = 0;
    // The 3D viewer is the active child: the menu bar is the viewer's.
    virtual bool ViewerActive() const = 0;
    // A long task runs behind its progress dialog.
    virtual bool WorkerRunning() const = 0;
    virtual bool ToolBarShown() const = 0;
    virtual bool StatusBarShown() const = 0;
    virtual WorkerRunner Runner() = 0;

    virtual void SetToolBarShown(bool on) = 0;
    virtual void SetStatusBarShown(bool on) = 0;
    virtual void MinimiseToolWindows() = 0;
    virtual void CascadeWindows() = 0;
    virtual void TileWindows() = 0;
    virtual void CloseMainWindow() = 0;
    virtual void OpenAddress(const std::string& url) = 0;
    virtual void AddSliceView(SliceViewModel& like) = 0;
    virtual void OpenViewerAskingForMesh() = 0;
    virtual void CloseViewerWindow() = 0;

    virtual void AboutDialog() = 0;
    virtual void ProjectFilesDialog() = 0;
    virtual void ImportSlicesDialog() = 0;
    virtual void PreferencesDialog() = 0;
    virtual void FileLocationsDialog() = 0;
    virtual void OverlaySheet() = 0;
    virtual void GrayLayersDialog(CSulcanDoc& doc) = 0;
    virtual void ThresholdDialog(CSulcanDoc& doc) = 0;
    virtual void TopologyDialog(CSulcanDoc& doc) = 0;
    virtual void VisualisationSheet(CSulcanDoc& doc) = 0;
    virtual void ClassifyDialog(SliceViewModel& view) = 0;
    virtual void GreyscaleDialog(SliceViewModel& view) = 0;
    virtual void ZoomDialog(SliceViewModel& view) = 0;
};

class MainFrameModel {
  public:
    MainFrameModel(CSulcanApp& app, ProjectSession& session, Ui& ui, MainWindowPort& window);

    MainCommandState State(int id) const;
    // The menu text as it reads now ("\t" before its first key): the recent entries, the 3D
    // viewer's toggle, Undo and Redo change with the state.
    std::string Text(int id) const;
    // The keys that run the command, the menu's first; Undo's and Zoom's follow the
    // "Standard editing keys" preference.
    std::vector<std::string> Keys(int id) const;
    // Runs the command when it is present and enabled; false when it did nothing.
    bool Run(int id);

    // A file named on the command line: a project opens as a recent entry would, an anatomy
    // or a NIfTI scan starts "New project" on it; anything else is left alone.
    void OpenFromCommandLine(const std::string& file);

    // The window's clock, every half minute or so: while the classification has unsaved
    // changes and autosave is on, writes them to the project's recovery file every "Autosave
    // minutes"; once they are saved, the recovery file goes.
    void AutosaveTick(int64_t nowSeconds);
    // Out of memory where the program cannot go on: keeps the unsaved classification in the
    // recovery file, then shows the message. The caller ends the program.
    void EndAfterOutOfMemory(const char* message);

    // Ctrl+A: every slice view, new ones too, steps through its slices.
    bool animating() const { return animating_; }

  private:
    bool Applies(const MainCommandInfo& c) const;
    bool Enabled(int id) const;
    bool Checked(int id) const;
    void RunProjectCommand(int id, CSulcanDoc* doc);
    void RunDocumentCommand(int id, CSulcanDoc& doc);
    void RunViewCommand(int id, SliceViewModel& view);
    void ToggleAnimation();
    void SaveVoiAsAnatomy(CSulcanDoc& doc);

    CSulcanApp& app_;
    ProjectSession& session_;
    Ui& ui_;
    MainWindowPort& window_;
    bool animating_ = false;
    const CSulcanDoc* autosaveDoc_ = nullptr;  // the project the autosave clock runs for
    int64_t autosaveDue_ = -1;                 // when the next autosave is due; -1: not set
    bool autosaved_ = false;
};

}  // namespace sulcan
