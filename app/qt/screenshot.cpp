/*
 * Draws the main window into a PNG file without an interactive session: a ConsoleUi writing to
 * stderr stands in for message boxes, the start-up file is opened, events are pumped for 400 ms so
 * the window can lay itself out and paint, and the grabbed picture is written through QSaveFile.
 * Every failure goes through Fail, which prints "sulcan: " and the reason and returns exit code 1.
 */
#include "app/qt/screenshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSaveFile>
#include <iostream>

#include "app/CSulcanApp.h"
#include "app/qt/CMainFrame.h"
#include "platform/console/ConsoleUi.h"

namespace sulcan {

namespace {

// Lets the windows lay themselves out and paint (the 3D view draws on its first show).
void Settle(int ms) {
    // processEvents runs for at most 20 ms per call, so the loop ends within about one such slice
    // after the given time.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

int Fail(const std::string& reason) {
    std::cerr << "sulcan: " << reason << "\n";
    return 1;
}

}  // namespace

int TakeMainWindowScreenshot(CSulcanApp& app) {
    const StartupOptions& o = app.options();
    // An option error is reported before any window is made.
    if (!o.error.empty()) return Fail(o.error);
    ConsoleUi ui({}, std::cerr);
    CMainFrame frame(app, &ui);
    frame.resize(o.width, o.height);
    frame.show();
    if (!o.file.empty()) {
        try {
            frame.model().OpenFromCommandLine(o.file);
        } catch (const UnansweredQuestion& question) {
            return Fail(std::string("a question needs an answer:\n") + question.what());
        }
        // Opening can fail without throwing, so the open project is checked as well.
        if (!frame.session().project()) return Fail("could not open " + o.file);
    }
    Settle(400);
    const QImage picture = frame.grab().toImage();
    QSaveFile out(QString::fromStdString(o.screenshot));
    // The checks short-circuit: commit, which replaces the destination, runs only after a complete
    // save.
    if (picture.isNull() || !out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") ||
        !out.commit())
        return Fail("could not write " + o.screenshot);
    return 0;
}

}  // namespace sulcan
