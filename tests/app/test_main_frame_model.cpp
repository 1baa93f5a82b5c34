// Every command of the main window in every state the application can be in, through the
// model with a Ui that answers whatever it is asked: nothing may crash or reach a document
// that is gone, and a command that is absent or disabled must do nothing at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>

#include "app/CSulcanApp.h"
#include "app/MainFrameModel.h"
#include "platform/MemoryProfile.h"
#include "project/project_file.h"
#include "segment/editing.h"
#include "slices/SliceViewModel.h"
#include "tests/support/answering_ui.h"
#include "tests/support/slice_view_fakes.h"
#include "tests/support/temp_dir.h"
#include "volume/anatomy_file.h"
#include "volume/class_commands.h"
#include "volume/phantom.h"
#include "volume/recovery.h"
#include "worker/WorkerTask.h"

namespace sulcan {
namespace {

namespace fs = std::filesystem;
using testing::AnsweringUi;

// The main window as the model sees it: slice views over the document, a viewer flag, and
// dialogs that record which document they were given.
class FakeWindow : public MainWindowPort, public ProjectHost {
  public:
    // Only a reference is kept; World declares the app before the window so it outlives it.
    explicit FakeWindow(CSulcanApp& app) : app_(app) {}
    // Gives the project open at call time, so the dialog checks compare against whatever is open
    // then; World sets it once the session exists.
    std::function<CSulcanDoc*()> project;
    // Called from inside the task Runner runs, with workerRunning already true, so a test can
    // probe the model mid-task.
    std::function<void()> duringWorker;  // runs while a task is in progress
    // The window operations and dialogs reached, in order; an empty list shows a refused command
    // touched no window.
    std::vector<std::string> calls;
    bool viewerOpen = false, viewerActive = false, toolBar = true, statusBar = true;
    bool workerRunning = false;
    // Any index outside the views, or an active viewer, makes ActiveSliceView return null.
    int activeView = 0;  // -1: no slice view is the active window

    // ProjectHost
    bool CreateProjectWindow(CSulcanDoc&) override { return true; }
    // Closing the project window drops every view, and with them the models that pointed at the
    // document.
    void DestroyProjectWindow() override {
        views_.clear();
        viewerOpen = viewerActive = false;
    }
    // The model asks for count views over the document, so the project saved with two views opens
    // with two.
    void ShowProject(CSulcanDoc& doc, int count) override {
        for (int v = 0; v < count; ++v) AddView(doc);
    }
    ProjectWindows CollectWindows() override { return {}; }
    bool ViewerOpen() const override { return viewerOpen; }
    void CloseViewer() override { viewerOpen = viewerActive = false; }
    void OpenViewer(const std::string&) override { viewerOpen = true; }
    void ClearStatusPanes() override {}

    // MainWindowPort
    SliceViewModel* ActiveSliceView() const override {
        // The viewer taking focus hides every slice view from the view commands, as does -1 or a
        // stale index after CloseView.
        if (viewerActive || activeView < 0 || activeView >= int(views_.size())) return nullptr;
        return views_[size_t(activeView)]->model.get();
    }
    bool ToolWindowActive() const override { return false; }
    std::vector<SliceViewModel*> SliceViews() const override {
        std::vector<SliceViewModel*> all;
        for (const auto& v : views_) all.push_back(v->model.get());
        return all;
    }
    bool ViewerActive() const override { return viewerActive; }
    bool WorkerRunning() const override { return workerRunning; }
    bool ToolBarShown() const override { return toolBar; }
    bool StatusBarShown() const override { return statusBar; }
    // Runs the task synchronously on the calling thread, posting to a sink that discards
    // everything, and reports Ok.
    WorkerRunner Runner() override {
        return [this](WorkerTask& task) {
            struct Quiet : WorkerSink {
                void Post(WorkerPost) override {}
            } sink;
            task.Attach(sink);
            // Raised before duringWorker and the entry, so the model's WorkerRunning check sees a
            // task in progress throughout.
            workerRunning = true;
            if (duringWorker) duringWorker();
            task.entry(task);
            workerRunning = false;
            return WorkerResult::Ok;
        };
    }
    void SetToolBarShown(bool on) override { toolBar = on; }
    void SetStatusBarShown(bool on) override { statusBar = on; }
    // Each window operation leaves a marker in calls, which tests compare as exact sequences such
    // as "minimise" then "tile".
    void MinimiseToolWindows() override { calls.push_back("minimise"); }
    void CascadeWindows() override { calls.push_back("cascade"); }
    void TileWindows() override { calls.push_back("tile"); }
    void CloseMainWindow() override { calls.push_back("close"); }
    void OpenAddress(const std::string&) override { calls.push_back("address"); }
    // The new view is initialised with the existing view passed as the one it is made like.
    void AddSliceView(SliceViewModel& like) override { AddView(like.doc(), &like); }
    // The viewer opens already active, which is what hides the slice views in the viewer states.
    void OpenViewerAskingForMesh() override { viewerOpen = viewerActive = true; }
    void CloseViewerWindow() override { viewerOpen = viewerActive = false; }
    void AboutDialog() override { calls.push_back("about"); }
    void ProjectFilesDialog() override { calls.push_back("files"); }
    void ImportSlicesDialog() override { calls.push_back("import"); }
    void PreferencesDialog() override { calls.push_back("preferences"); }
    void FileLocationsDialog() override { calls.push_back("locations"); }
    void OverlaySheet() override { calls.push_back("overlays"); }
    // Document dialogs check they were given the open project; the view dialogs below also check
    // they were given the active view.
    void GrayLayersDialog(CSulcanDoc& d) override { Document("gray layers", d); }
    void ThresholdDialog(CSulcanDoc& d) override { Document("threshold", d); }
    void TopologyDialog(CSulcanDoc& d) override { Document("topology", d); }
    void VisualisationSheet(CSulcanDoc& d) override { Document("visualisation", d); }
    void ClassifyDialog(SliceViewModel& v) override { View("classify", v); }
    void GreyscaleDialog(SliceViewModel& v) override { View("greyscale", v); }
    void ZoomDialog(SliceViewModel& v) override { View("zoom", v); }

    size_t viewCount() const { return views_.size(); }
    // Removes a view without telling the model or the session, to set up states with fewer views.
    void CloseView(size_t index) { views_.erase(views_.begin() + std::ptrdiff_t(index)); }

  private:
    struct OpenView {
        testing::RecordingViewHost host;
        std::unique_ptr<SliceViewModel> model;
    };
    // Each view gets its own recording host and shares the app's drawing settings and this fake's
    // Ui.
    void AddView(CSulcanDoc& doc, const SliceViewModel* like = nullptr) {
        auto v = std::make_unique<OpenView>();
        v->model = std::make_unique<SliceViewModel>(doc, ui_, app_.settings().drawing(),
                                                    app_.settings(), v->host);
        v->model->Initialise(nullptr, like);
        views_.push_back(std::move(v));
    }
    // A dialog must be given the project open at this moment.
    void Document(const char* name, CSulcanDoc& d) {
        // Reads the project through the callback at call time, so a dialog reached after the
        // project was closed fails here.
        EXPECT_EQ(&d, project()) << name;
        calls.push_back(name);
    }
    void View(const char* name, SliceViewModel& v) {
        EXPECT_EQ(&v, ActiveSliceView()) << name;
        EXPECT_EQ(&v.doc(), project()) << name;
        calls.push_back(name);
    }

    CSulcanApp& app_;
    // The views prompt through this separate Ui, so their prompts never count toward World's
    // ui.prompts.
    AnsweringUi ui_{fs::temp_directory_path(), 0};  // the views' own prompts: none expected
    std::vector<std::unique_ptr<OpenView>> views_;
};

// The states each command is tried in; kStates and the names in Name must follow this order, since
// Name indexes by the enumerator's value.
enum class AppState {
    NoProject,
    ProjectOpen,
    ProjectClosed,
    LastViewClosed,
    NoActiveView,
    ViewerOpen,
    ViewerClosed,
};
constexpr AppState kStates[] = {AppState::NoProject,      AppState::ProjectOpen,
                                AppState::ProjectClosed,  AppState::LastViewClosed,
                                AppState::NoActiveView,   AppState::ViewerOpen,
                                AppState::ViewerClosed};
const char* Name(AppState s) {
    constexpr const char* names[] = {"no project",       "project open",  "after Close project",
                                     "last view closed", "no active view", "viewer open",
                                     "viewer closed again"};
    // Relies on the enumerators running 0 to 6 in declaration order.
    return names[int(s)];
}

// A project of two views over a small phantom, saved on disk and opened as a recent entry.
class MainFrameModelTest : public ::testing::Test {
  protected:
    // Builds on disk a phantom of size 16 and a project naming it as the anatomy with two saved
    // views; each test loads it afresh.
    void SetUp() override {
        PhantomOptions o;
        o.size = 16;
        const Phantom p = MakePhantom(o);
        WriteAnatomyFile(dir / "brain.dat", p.anatomy.data(), p.dims, VoiBox::Whole(p.dims));
        ProjectSettings s;
        s.SetProjectPath(dir / "p.qxp");
        s.SetVolumeSize(p.dims.x, p.dims.y, p.dims.z);
        s.SetFileName(ProjectFile::Anatomy, dir / "brain.dat");
        ProjectWindows w;
        w.views.resize(2);
        // 1 means saved; every state but NoProject depends on this file loading.
        ASSERT_EQ(SaveProjectFile(s, "", w), 1);
    }

    // Member order matters: profile before app, app before window and session, and the model last,
    // since each is built from the ones before it.
    struct World {
        World(const fs::path& folder, unsigned seed)
            : ui(folder, seed),
              app({}, profile),
              window(app),
              session(app.StartSession(ui, window)),
              model(app, session, ui, window) {
            // Set in the body because the lambda reads session, which is bound only by then.
            window.project = [this] { return session.project(); };
        }
        MemoryProfile profile;
        AnsweringUi ui;
        CSulcanApp app;
        FakeWindow window;
        ProjectSession& session;
        MainFrameModel model;
    };

    // Each call builds a whole new World, so nothing carries over between command runs; the seed
    // varies what the AnsweringUi answers.
    std::unique_ptr<World> Enter(AppState state, unsigned seed) {
        auto w = std::make_unique<World>(dir.path(), seed);
        if (state == AppState::NoProject) return w;
        w->session.LoadProject(dir / "p.qxp");
        EXPECT_NE(w->session.project(), nullptr);
        switch (state) {
            case AppState::ProjectClosed:
                // The project is loaded and then closed, so its views and windows have existed
                // before.
                w->session.CloseProject(false);
                break;
            case AppState::LastViewClosed:  // as the frame does: closing the last view closes
                while (w->window.viewCount() > 1) w->window.CloseView(0);
                w->session.CloseProject(false);
                break;
            case AppState::NoActiveView:
                // The project stays open but no slice view is the active window.
                w->window.activeView = -1;
                break;
            case AppState::ViewerOpen:
            case AppState::ViewerClosed:
                // The viewer states are reached through the model's own command, so the window's
                // flags are set the way the model sets them.
                EXPECT_TRUE(w->model.Run(kMainOpenClose3D));
                EXPECT_TRUE(w->window.viewerActive);
                if (state == AppState::ViewerClosed) {
                    EXPECT_TRUE(w->model.Run(kMainViewerCloseViewer));
                }
                break;
            default:
                break;
        }
        // Prompts raised while entering the state are forgotten, so later checks count only those
        // of the command under test.
        w->ui.prompts = 0;
        return w;
    }

    testing::TempDir dir;
};

TEST_F(MainFrameModelTest, EveryCommandInEveryStateDoesNothingUnlessItApplies) {
    for (const AppState state : kStates) {
        // Every id from 1 up to, but not including, kMainCommandEnd is tried in every state.
        for (int id = 1; id < kMainCommandEnd; ++id) {
            SCOPED_TRACE(std::string(Name(state)) + ", command " + FindMainCommand(id)->text);
            // A fresh World for each pair; the seed mixes command and state, so command 3 in the
            // viewer-open state (5) gets seed 26.
            std::unique_ptr<World> w = Enter(state, unsigned(id) * 7 + unsigned(state));
            // While a task runs, nothing else may.
            w->window.duringWorker = [&m = w->model] {
                // Run from inside a running task: the callback holds the model by reference and is
                // called only within Run, while w is alive.
                for (int other = 1; other < kMainCommandEnd; ++other) {
                    // Both the menu state and Run must refuse every command while the task runs.
                    EXPECT_FALSE(m.State(other).enabled) << FindMainCommand(other)->text;
                    EXPECT_FALSE(m.Run(other));
                }
            };
            // Read before running, so the expectation reflects what the menu showed when the
            // command was chosen.
            const MainCommandState s = w->model.State(id);
            const CSulcanDoc* before = w->session.project();
            const bool ran = w->model.Run(id);
            // Run must succeed exactly when the command is present and enabled; what it then does
            // is left to the other tests.
            EXPECT_EQ(ran, s.present && s.enabled);
            // A refused command must leave no trace: no prompt, no window call and the same
            // project pointer.
            if (!ran) {
                EXPECT_EQ(w->ui.prompts, 0);
                EXPECT_TRUE(w->window.calls.empty());
                EXPECT_EQ(w->session.project(), before);
            }
        }
    }
}

TEST_F(MainFrameModelTest, DuringAWorkerRunEveryCommandIsDisabled) {
    std::unique_ptr<World> w = Enter(AppState::ProjectOpen, 1);
    // Set directly without running a task, so only the model's state rules are exercised.
    w->window.workerRunning = true;
    for (int id = 1; id < kMainCommandEnd; ++id) {
        EXPECT_FALSE(w->model.State(id).enabled) << FindMainCommand(id)->text;
        EXPECT_FALSE(w->model.Run(id));
    }
}

// The sequences that crashed: a closed project's commands reached through the menus.
TEST_F(MainFrameModelTest, AClosedProjectsCommandsAreGone) {
    std::unique_ptr<World> w = Enter(AppState::ProjectOpen, 2);
    // Closed through the model, the same path the menu takes.
    EXPECT_TRUE(w->model.Run(kMainCloseProject));
    ASSERT_EQ(w->session.project(), nullptr);
    // A sample of project-bound commands from several menus; each must vanish from the menu, not
    // just be disabled.
    for (int id : {kMainTopologyAnalysis, kMainThreshold, kMainEditDeleteAllCsf,
                   kMainEditDeselectWhite, kMainSaveProject, kMainAutoSync, kMainNextSlice}) {
        EXPECT_FALSE(w->model.State(id).present) << FindMainCommand(id)->text;
        EXPECT_FALSE(w->model.Run(id));
    }
    EXPECT_TRUE(w->window.calls.empty());
}

// One row of a menu expectation: a command id and the present, enabled and checked flags it must
// report.
struct Expected {
    int id;
    bool present, enabled, checked;
};

void ExpectStates(const MainFrameModel& m, std::initializer_list<Expected> table) {
    for (const Expected& e : table) {
        const MainCommandState s = m.State(e.id);
        // Names the command in the failure output of the three checks below.
        SCOPED_TRACE(FindMainCommand(e.id)->text);
        EXPECT_EQ(s.present, e.present);
        EXPECT_EQ(s.enabled, e.enabled);
        EXPECT_EQ(s.checked, e.checked);
    }
}

TEST_F(MainFrameModelTest, WithoutAProjectOnlyTheEntryPointsAndTheProgramsCommands) {
    std::unique_ptr<World> w = Enter(AppState::NoProject, 3);
    // Entry points and program-wide commands stay; the recent list shows only a disabled
    // placeholder; project-bound commands are absent; slice TIFF saving is present but disabled.
    ExpectStates(w->model, {
                               {kMainNewProject, true, true, false},
                               {kMainLoadProject, true, true, false},
                               {kMainRecentNone, true, false, false},
                               {kMainRecent1, false, false, false},
                               {kMainMakeAnatomy, true, true, false},
                               {kMainSaveSliceTiff, true, false, false},
                               {kMainExit, true, true, false},
                               {kMainToolBar, true, true, true},
                               {kMainSaveProject, false, false, false},
                               {kMainLoadAnatomy, false, false, false},
                               {kMainCascade, false, false, false},
                               {kMainViewerExit, false, false, false},
                           });
}

TEST_F(MainFrameModelTest, ProjectRulesFollowTheViewsTheSettingsAndTheAnalysis) {
    std::unique_ptr<World> w = Enter(AppState::ProjectOpen, 4);
    MainFrameModel& m = w->model;
    // Loading the project in Enter put it first in the recent list, under the accelerator "&1".
    EXPECT_EQ(m.Text(kMainRecent1), "&1 " + dir / "p.qxp");
    // Sync needs AutoSync off and two views.
    ExpectStates(m, {{kMainAutoSync, true, true, true}, {kMainSyncViews, true, false, false}});
    // Turning AutoSync off enables Sync while two views are open; closing one below disables it
    // again.
    EXPECT_TRUE(m.Run(kMainAutoSync));
    ExpectStates(m, {{kMainAutoSync, true, true, false}, {kMainSyncViews, true, true, false}});
    w->window.CloseView(1);
    ExpectStates(m, {{kMainSyncViews, true, false, false}});
    // Not analysed: the repairs are offered, stepping through handles is not.
    ExpectStates(m, {{kMainNextHandle, true, false, false},
                     {kMainFillCavities, true, true, false},
                     {kMainDeleteSatellites, true, true, false}});
    // The active view's state shows as check marks.
    EXPECT_TRUE(m.Run(kMainModeWhite));
    // These act on the active view, view 0, the only one left, and the check marks read back from
    // it.
    EXPECT_TRUE(m.Run(kMainSize9));
    EXPECT_TRUE(m.Run(kMainOrientationGreen));
    ExpectStates(m, {{kMainModeWhite, true, true, true},
                     {kMainModeNone, true, true, false},
                     {kMainSize9, true, true, true},
                     {kMainOrientationGreen, true, true, true},
                     {kMainSaveSliceTiff, true, true, false}});
    // Without an active view the view's commands stay in the menu, disabled.
    w->window.activeView = -1;
    // With no active view, the view's commands stay present but are disabled and lose their check.
    ExpectStates(m, {{kMainModeWhite, true, false, false}, {kMainSaveSliceTiff, true, false, false}});
}

// Undo and Redo name the step they take; the preference moves Undo to Ctrl+Z and takes the key
// from the zoom dialog; the journal is written beside the classification.
TEST_F(MainFrameModelTest, UndoRedoTheirKeysAndTheJournal) {
    std::unique_ptr<World> w = Enter(AppState::ProjectOpen, 5);
    MainFrameModel& m = w->model;
    CSulcanDoc& doc = *w->session.project();
    ExpectStates(m, {{kMainUndo, true, false, false},
                     {kMainRedo, true, false, false},
                     {kMainSaveEditJournal, true, false, false}});
    // With no edit yet, Undo names no step and shows the default Alt+Backspace key.
    EXPECT_EQ(m.Text(kMainUndo), "&Undo\tAlt+Backspace");
    // One paint stroke at the phantom's centre must report more than zero, giving Undo a named
    // step.
    ASSERT_GT(PaintBrush(doc, {Sagittal, {8, 8, 8}, 3, kEditWhite, false}), 0);
    EXPECT_EQ(m.Text(kMainUndo), "&Undo Paint\tAlt+Backspace");
    // Undoing the stroke moves its name to Redo.
    EXPECT_TRUE(m.Run(kMainUndo));
    EXPECT_EQ(m.Text(kMainRedo), "&Redo Paint\tCtrl+Y");
    // Redo answers to two keys; Zoom holds Ctrl+Z while standard editing keys are off.
    EXPECT_EQ(m.Keys(kMainRedo), (std::vector<std::string>{"Ctrl+Y", "Ctrl+Shift+Z"}));
    EXPECT_EQ(m.Keys(kMainZoom), std::vector<std::string>{"Ctrl+Z"});
    // Standard editing keys give Ctrl+Z to Undo and take it from Zoom, whose text then carries no
    // key.
    w->app.settings().SetStandardEditingKeys(true);
    EXPECT_EQ(m.Keys(kMainUndo), std::vector<std::string>{"Ctrl+Z"});
    EXPECT_TRUE(m.Keys(kMainZoom).empty());
    EXPECT_EQ(m.Text(kMainZoom), "&Zoom");

    ASSERT_TRUE(m.Run(kMainSaveEditJournal));
    // The classification has no file name, which is what makes the journal land beside the
    // project.
    ASSERT_TRUE(doc.settings().FileName(ProjectFile::Classification, true).empty());
    std::ifstream journal(dir / "p.journal");  // beside the project while the labels have no file
    std::stringstream text;
    text << journal.rdbuf();
    // The journal must hold the paint step followed by the undo on consecutive lines; the leading
    // newline makes the paint line match from its start.
    EXPECT_NE(text.str().find("\npaint white 8 8 8 size 3 orientation 0\nundo\n"),
              std::string::npos)
        << text.str();
}

TEST_F(MainFrameModelTest, TheViewersMenuBarReplacesTheMainOne) {
    std::unique_ptr<World> w = Enter(AppState::ViewerOpen, 5);
    MainFrameModel& m = w->model;
    // In the viewer state the toggle offers to close the viewer.
    EXPECT_EQ(m.Text(kMainOpenClose3D), "Close 3D Viewer");
    // The viewer's menu bar has its own Exit in place of the main one, keeps the project and
    // window commands, and drops the slice view's modes.
    ExpectStates(m, {{kMainExit, false, false, false},
                     {kMainViewerExit, true, true, false},
                     {kMainSaveProject, true, true, false},
                     {kMainModeWhite, false, false, false},
                     {kMainCascade, true, true, false}});
    // Cascade and Tile first minimise the tool windows, from either menu bar.
    EXPECT_TRUE(m.Run(kMainTile));
    // Tile is preceded by minimising the tool windows, in exactly this order.
    EXPECT_EQ(w->window.calls, (std::vector<std::string>{"minimise", "tile"}));
}

TEST_F(MainFrameModelTest, AnimationReachesEveryView) {
    std::unique_ptr<World> w = Enter(AppState::ProjectOpen, 6);
    // Started through the model, animation must reach every slice view, and the model must report
    // it as running.
    EXPECT_TRUE(w->model.Run(kMainAnimate));
    EXPECT_TRUE(w->model.State(kMainAnimate).checked);
    for (SliceViewModel* v : w->window.SliceViews()) EXPECT_TRUE(v->animating());
    EXPECT_TRUE(w->model.animating());
}

TEST_F(MainFrameModelTest, AutosaveKeepsUnsavedChangesEveryFewMinutesUntilTheyAreSaved) {
    std::unique_ptr<World> w = Enter(AppState::ProjectOpen, 7);
    CSulcanDoc& doc = *w->session.project();
    const std::string recovery = RecoveryPath(doc.settings());
    // Ticks take times in seconds, as the five-minute delay of 300 below shows.
    w->model.AutosaveTick(1000);
    EXPECT_FALSE(fs::exists(recovery));  // nothing unsaved
    // Marks an edit by hand: one voxel set to Csf and the changed flag raised.
    doc.classificationData()[5] = Csf;
    doc.SetClassificationChanged(true);
    w->model.AutosaveTick(1000);  // the change is seen: due in five minutes
    // 299 seconds after the change was first seen is one short of the five minutes.
    w->model.AutosaveTick(1000 + 299);
    EXPECT_FALSE(fs::exists(recovery));
    // At exactly 300 seconds the recovery file is written.
    w->model.AutosaveTick(1000 + 300);
    ASSERT_TRUE(fs::exists(recovery));
    // Saved: the recovery file goes.
    doc.SetClassificationChanged(false);
    // Once nothing is unsaved, the next tick removes the recovery file.
    w->model.AutosaveTick(1400);
    EXPECT_FALSE(fs::exists(recovery));
    // Autosave off.
    w->app.settings().SetAutosaveMinutes(0);
    doc.SetClassificationChanged(true);
    for (int64_t t : {2000, 9000, 90000}) w->model.AutosaveTick(t);
    EXPECT_FALSE(fs::exists(recovery));
    // Out of memory for good: the work is kept before the message.
    w->ui.prompts = 0;
    // Even with autosave off, ending after running out of memory writes the recovery file and then
    // shows exactly one prompt.
    w->model.EndAfterOutOfMemory("Error - out of memory. Application must terminate");
    EXPECT_TRUE(fs::exists(recovery));
    EXPECT_EQ(w->ui.prompts, 1);
}

}  // namespace
}  // namespace sulcan
