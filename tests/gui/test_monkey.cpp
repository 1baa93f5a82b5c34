// The monkey: the real main window driven by a seeded random sequence of actions (any command
// of both menu bars, clicks, drags, wheel and keys in the slice views and the 3D view, window
// resizes, closing and activating windows, answers to whatever the program asks, and clicks in
// every dialog it opens, tasks cancelled or let run). It runs under the sanitizers; a failure
// prints the seed and the last actions, and the same seed repeats the same actions.
//
//   SULCAN_MONKEY_SEEDS=1,2,3   the seeds to run (default 1,2,3)
//   SULCAN_MONKEY_ACTIONS=N     actions per seed (default 1500)
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <deque>
#include <filesystem>
#include <iostream>
#include <random>
#include <sstream>

#include "app/qt/CMainFrame.h"
#include "mesh/mesh_files.h"
#include "platform/MemoryProfile.h"
#include "tests/gui/gui_support.h"
#include "project/project_file.h"
#include "slices/qt/CSulcanView.h"
#include "tests/gui/viewer_support.h"
#include "tests/support/answering_ui.h"
#include "tests/support/temp_dir.h"
#include "viewer3d/qt/C3DFrame.h"
#include "viewer3d/qt/C3DView.h"
#include "viewer3d/viewer_commands.h"
#include "volume/anatomy_file.h"
#include "volume/class_commands.h"
#include "volume/phantom.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace sulcan {
namespace {

// Parses SULCAN_MONKEY_SEEDS as a comma-separated list, for example "4,9" gives {4, 9}. Each piece
// goes through std::stoul, so an empty or non-numeric piece throws and the test stops there.
std::vector<unsigned> Seeds() {
    std::vector<unsigned> seeds;
    std::stringstream list(std::getenv("SULCAN_MONKEY_SEEDS") ? std::getenv("SULCAN_MONKEY_SEEDS")
                                                                : "1,2,3");
    for (std::string s; std::getline(list, s, ',');) seeds.push_back(unsigned(std::stoul(s)));
    return seeds;
}

// A count of zero or less runs no action at all, because the step check quits the loop before the
// first one.
int Actions() {
    const char* n = std::getenv("SULCAN_MONKEY_ACTIONS");
    return n ? std::stoi(n) : 1500;
}

// The last actions, printed when something goes wrong (also from the sanitizer's report).
class ActionLog {
  public:
    // Keeps at most 40 entries by dropping the oldest before the 41st is added, so Text lists the
    // most recent 40, oldest first.
    void Add(std::string action) {
        if (actions_.size() == 40) actions_.pop_front();
        actions_.push_back(std::move(action));
    }
    std::string Text(unsigned seed) const {
        std::string text = "monkey seed " + std::to_string(seed) + ", last actions:\n";
        for (const std::string& a : actions_) text += "  " + a + "\n";
        return text;
    }

  private:
    std::deque<std::string> actions_;
};

// Globals because the sanitizer's death callback takes no arguments. The test points them at the
// current seed's log and clears them once that seed's frame is gone.
ActionLog* g_log = nullptr;
unsigned g_seed = 0;

// A small world to work on: a phantom's anatomy, its labels, a project and a mesh.
void MakeFixtures(const std::string& folder) {
    PhantomOptions o;
    o.size = 32;
    o.handles = 1;
    const Phantom p = MakePhantom(o);
    WriteAnatomyFile(folder + "/brain.dat", p.anatomy.data(), p.dims, VoiBox::Whole(p.dims));
    CSulcanDoc doc;
    doc.StartNewProject(p.anatomy, p.dims);
    doc.InstallClassification(p.labels);
    testing::AnsweringUi quiet(folder, 0);  // a good write asks nothing
    WriteClassFile(doc, quiet, doc.GetVoi(), folder + "/brain.class");
    ProjectSettings s;
    s.SetProjectPath(folder + "/p.qxp");
    s.SetVolumeSize(p.dims.x, p.dims.y, p.dims.z);
    s.SetFileName(ProjectFile::Anatomy, folder + "/brain.dat");
    s.SetFileName(ProjectFile::Classification, folder + "/brain.class");
    ProjectWindows w;
    w.views.resize(2);
    SaveProjectFile(s, "", w);
    WriteQxmFile(testing::PhantomWhiteMatter(), nullptr, folder + "/mesh.QxM");
}

// Drives the main window from a single generator seeded with the seed. Dialogs get a second
// generator, reseeded for each new dialog. The dialog timer runs from construction until
// destruction.
class Monkey {
  public:
    Monkey(CMainFrame& frame, testing::AnsweringUi& ui, unsigned seed)
        : frame_(frame), ui_(ui), random_(seed), seed_(seed) {
        StartDialogTimer();
    }
    ~Monkey() { dialogTimer_.stop(); }

    // The split over Pick(100) is 30 main command, 10 viewer command, 22 slice-view mouse, 8 3D
    // mouse, 12 key, 5 resize, 6 activate and 7 close. Actions that find no viewer or window fall
    // back to another kind.
    void Act() {
        ui_.prompts = 0;
        const int kind = Pick(100);
        if (kind < 30)
            MainCommand();
        else if (kind < 40)
            ViewerCommand();
        else if (kind < 62)
            MouseInSliceView();
        else if (kind < 70)
            MouseInViewer();
        else if (kind < 82)
            Key();
        else if (kind < 87)
            Resize();
        else if (kind < 93)
            ActivateWindow();
        else
            CloseWindow();
    }
    ActionLog& log() { return log_; }
    int dialogs() const { return dialogs_; }

  private:
    // Returns a value in [0, n-1], so n must be at least 1. Each call advances random_, so adding
    // or reordering a Pick changes every later action for the same seed.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    // Echoes to stderr when SULCAN_MONKEY_VERBOSE is set to anything, and logs in every case.
    void Note(const std::string& action) {
        if (std::getenv("SULCAN_MONKEY_VERBOSE")) std::cerr << action << "\n";
        log_.Add(action);
    }

    void MainCommand() {
        // Picks an id in 1..kMainCommandEnd-1 and never 0; if kMainCommandEnd were 10, Pick(9)
        // would give 0..8 and the id 1..9.
        const int id = 1 + Pick(kMainCommandEnd - 1);
        Note("command " + std::string(FindMainCommand(id)->text));
        // Visible or not: a stale shortcut would reach the model the same way.
        if (Pick(4) == 0)
            frame_.model().Run(id);
        else
            frame_.Action(id)->trigger();
        // Actions are refreshed after every command, whichever path ran it, before the next action
        // reads them.
        frame_.UpdateActions();
    }

    // Without a 3D viewer this becomes a main command. A command the viewer has no action for is
    // logged but does nothing.
    void ViewerCommand() {
        C3DFrame* viewer = frame_.viewer();
        if (!viewer) return MainCommand();
        const ViewerCommandInfo& c = kViewerCommands[size_t(Pick(int(kViewerCommands.size())))];
        Note("viewer command " + std::string(c.text));
        if (QAction* a = viewer->action(c.id)) a->trigger();
    }

    // Relies on the frame having a QMdiArea child; the list holds that area's subwindows.
    QList<QMdiSubWindow*> Windows() const {
        return frame_.findChild<QMdiArea*>()->subWindowList();
    }

    // The std::max keeps Pick's bound positive for a zero-sized widget, which then always gets 0
    // on that axis.
    QPoint Inside(QWidget* w) {
        return {Pick(std::max(1, w->width())), Pick(std::max(1, w->height()))};
    }

    // The button, modifier and both points are drawn before the gesture, even when a click uses
    // only one point. A drag from (10,20) to (30,60) passes through (20,40). A wheel step is one
    // notch of ±120, sent straight to the widget.
    void Mouse(QWidget* w, const std::string& where) {
        const Qt::MouseButton button = Pick(2) ? Qt::LeftButton : Qt::RightButton;
        const Qt::KeyboardModifiers mods = Pick(4) == 0 ? Qt::ControlModifier : Qt::NoModifier;
        const QPoint from = Inside(w), to = Inside(w);
        switch (Pick(4)) {
            case 0:
                Note(where + " click");
                QTest::mouseClick(w, button, mods, from);
                break;
            case 1:
                Note(where + " double-click");
                QTest::mouseDClick(w, button, mods, from);
                break;
            case 2: {
                Note(where + " drag");
                QTest::mousePress(w, button, mods, from);
                QTest::mouseMove(w, (from + to) / 2);
                QTest::mouseMove(w, to);
                QTest::mouseRelease(w, button, mods, to);
                break;
            }
            default: {
                Note(where + " wheel");
                QWheelEvent wheel(from, w->mapToGlobal(from), {}, {0, Pick(2) ? 120 : -120},
                                  Qt::NoButton, mods, Qt::NoScrollPhase, false);
                QApplication::sendEvent(w, &wheel);
            }
        }
    }

    // Takes the first CSulcanView found in each subwindow and falls back to a main command when
    // there is none. Events go to the view's viewport.
    void MouseInSliceView() {
        std::vector<CSulcanView*> views;
        for (QMdiSubWindow* w : Windows())
            if (auto* v = w->findChild<CSulcanView*>()) views.push_back(v);
        if (views.empty()) return MainCommand();
        CSulcanView* v = views[size_t(Pick(int(views.size())))];
        Mouse(v->viewport(), "slice view");
    }

    // The fallback is the slice view, which may in turn fall back to a main command.
    void MouseInViewer() {
        if (!frame_.viewer()) return MouseInSliceView();
        Mouse(frame_.viewer()->view(), "3D view");
    }

    // Sends one of 16 fixed key combinations to the focused widget, or to the frame when nothing
    // has focus. The log shows them in QKeySequence form, such as "Ctrl+S".
    void Key() {
        static const std::pair<Qt::Key, Qt::KeyboardModifiers> kKeys[] = {
            {Qt::Key_Plus, Qt::NoModifier},   {Qt::Key_Minus, Qt::NoModifier},
            {Qt::Key_E, Qt::ControlModifier}, {Qt::Key_O, Qt::ControlModifier},
            {Qt::Key_W, Qt::ControlModifier}, {Qt::Key_P, Qt::ControlModifier},
            {Qt::Key_S, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
            {Qt::Key_9, Qt::ControlModifier}, {Qt::Key_A, Qt::ControlModifier},
            {Qt::Key_N, Qt::AltModifier},     {Qt::Key_P, Qt::AltModifier},
            {Qt::Key_T, Qt::ControlModifier}, {Qt::Key_Tab, Qt::ControlModifier},
            {Qt::Key_Left, Qt::NoModifier},   {Qt::Key_Escape, Qt::NoModifier},
        };
        const auto& [key, mods] = kKeys[size_t(Pick(int(std::size(kKeys))))];
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &frame_;
        Note("key " + QKeySequence(int(key) | int(mods)).toString().toStdString());
        QTest::keyClick(target, key, mods);
    }

    void Resize() {
        // Width 400..1599 and height 300..1199.
        const QSize size(400 + Pick(1200), 300 + Pick(900));
        Note("resize " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        frame_.resize(size);
    }

    void ActivateWindow() {
        const auto windows = Windows();
        if (windows.empty()) return MainCommand();
        QMdiSubWindow* w = windows[size_t(Pick(int(windows.size())))];
        // The logged class name is that of the subwindow picked.
        Note(std::string("activate ") + w->metaObject()->className());
        frame_.findChild<QMdiArea*>()->setActiveSubWindow(w);
    }

    void CloseWindow() {
        const auto windows = Windows();
        if (windows.empty()) return MainCommand();
        QMdiSubWindow* w = windows[size_t(Pick(int(windows.size())))];
        Note(std::string("close ") + w->metaObject()->className());
        // Closing may ask questions, which the answering UI takes.
        w->close();
    }

    // The dialogs the actions open: each gets a few random touches, then an OK or a Cancel.
    // Everything is queued: a button that opens another dialog must not block this timer.
    void StartDialogTimer() {
        QObject::connect(&dialogTimer_, &QTimer::timeout, [this] { TouchDialog(); });
        // Fires every 5 ms whenever an event loop runs, including a modal dialog's own exec, which
        // is how dialogs opened by an action get touched at all.
        dialogTimer_.start(5);
    }

    // Acts only when the active modal widget is a QDialog. A dialog not seen before resets the
    // touch count and reseeds dialogRandom_ from the seed and its ordinal: seed 2 and third dialog
    // give 2*7919+3 = 15841. So the touches do not depend on how many ticks passed, and random_ is
    // left alone.
    void TouchDialog() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (dialog != dialog_) {
            dialog_ = dialog;
            touches_ = 0;
            // Each dialog's touches follow from the seed, whenever it shows up.
            dialogRandom_.seed(seed_ * 7919u + unsigned(++dialogs_));
        }
        const auto pick = [this](int n) {
            return std::uniform_int_distribution<int>(0, n - 1)(dialogRandom_);
        };
        // From the seventh touch on, every tick queues a close. The limit of 406 ticks is at least
        // two seconds at 5 ms; past it the dialog is hidden and the test fails.
        if (++touches_ > 6 + 400) {  // a dialog that will not close: fail rather than hang
            ADD_FAILURE() << "a dialog does not close: " << dialog->windowTitle().toStdString();
            dialog->hide();
            return;
        }
        // Besides that, one tick in four closes early, with accept or reject at even odds, queued
        // so it runs after this slot returns.
        if (touches_ > 6 || pick(4) == 0) {
            QMetaObject::invokeMethod(dialog, pick(2) ? "accept" : "reject", Qt::QueuedConnection);
            return;
        }
        const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
        const QList<QAbstractSpinBox*> spins = dialog->findChildren<QAbstractSpinBox*>();
        const QList<QAbstractSlider*> sliders = dialog->findChildren<QAbstractSlider*>();
        const QList<QLineEdit*> edits = dialog->findChildren<QLineEdit*>();
        switch (pick(4)) {
            case 0:
                if (!buttons.isEmpty())
                    QMetaObject::invokeMethod(buttons[pick(int(buttons.size()))], "click",
                                              Qt::QueuedConnection);
                break;
            case 1:
                // Steps by -10..10 through the spin box's own validation.
                if (!spins.isEmpty()) spins[pick(int(spins.size()))]->stepBy(pick(21) - 10);
                break;
            case 2:
                if (!sliders.isEmpty()) {
                    QAbstractSlider* s = sliders[pick(int(sliders.size()))];
                    // The value stays in [minimum, maximum]: minimum 0 and maximum 100 give
                    // pick(101). The std::max keeps the bound positive if the range is inverted.
                    s->setValue(s->minimum() + pick(std::max(1, s->maximum() - s->minimum() + 1)));
                }
                break;
            default:
                if (!edits.isEmpty()) {
                    // Empty, negative, overflowing, non-numeric, fractional and padded input.
                    static const char* kTexts[] = {"0", "-1", "1e999", "", "abc", "3.5", " 7 "};
                    edits[pick(int(edits.size()))]->setText(
                        kTexts[pick(int(std::size(kTexts)))]);
                }
        }
    }

    CMainFrame& frame_;
    testing::AnsweringUi& ui_;
    std::mt19937 random_;
    unsigned seed_;
    ActionLog log_;
    QTimer dialogTimer_;
    // A QPointer reads null once the dialog is deleted, so the next dialog counts as new and is
    // never compared against a freed address.
    QPointer<QDialog> dialog_;
    std::mt19937 dialogRandom_;
    int touches_ = 0, dialogs_ = 0;
};

#if defined(__SANITIZE_ADDRESS__)
// Registered as the sanitizer's death callback, so a sanitizer report ends with the current seed's
// last actions.
void PrintLogOnDeath() {
    if (g_log) std::cerr << g_log->Text(g_seed);
}
#endif

// Skipped without a display. Each seed gets a fresh folder and fixtures, an answering UI seeded
// the same, its own app, and a shown 1200x900 frame.
TEST(Monkey, RandomActionsOnTheMainWindowFindNothing) {
    if (testing::NeedsDisplay()) GTEST_SKIP() << "the 3D view needs a display";
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(PrintLogOnDeath);
#endif
    const int actions = Actions();
    for (const unsigned seed : Seeds()) {
        testing::TempDir dir;
        MakeFixtures(dir.path());
        testing::ClassicProfile profile;
        testing::AnsweringUi ui(dir.path(), seed);
        CSulcanApp app({}, profile);
        auto frame = std::make_unique<CMainFrame>(app, &ui);
        frame->resize(1200, 900);
        frame->show();
        Monkey monkey(*frame, ui, seed);
        g_log = &monkey.log(), g_seed = seed;
        // Each action from the event loop, as a user's would come.
        int withProject = 0, withViewer = 0, step = 0;
        QEventLoop loop;
        // One action per event-loop turn through singleShot(0), so queued dialog clicks, timers
        // and repaints run between actions. It stops at the action count or at the first failure,
        // and counts how many actions ended with a project or a 3D viewer open.
        std::function<void()> next = [&] {
            if (step++ >= actions || HasFailure()) return loop.quit();
            monkey.Act();
            if (!frame->isVisible()) frame->show();  // after Exit: a new session
            withProject += frame->session().project() != nullptr;
            withViewer += frame->viewer() != nullptr;
            QTimer::singleShot(0, next);
        };
        QTimer::singleShot(0, next);
        loop.exec();
        if (HasFailure()) std::cerr << monkey.log().Text(seed);
        // The end of a session: every window goes, with whatever it still asks.
        ui.patience = 0;
        // The project is closed before the frame is destroyed, and g_log is cleared only after
        // both.
        frame->session().CloseProject(false);
        frame.reset();
        g_log = nullptr;
        // After a failure the summary is skipped and the remaining seeds do not run.
        if (HasFailure()) return;
        std::cout << "monkey seed " << seed << ": " << actions << " actions, " << withProject
                  << " with a project open, " << withViewer << " with the 3D viewer, "
                  << monkey.dialogs() << " dialogs\n";
    }
}

}  // namespace
}  // namespace sulcan
