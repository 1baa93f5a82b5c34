// Sulcan: the desktop application.
#include <QApplication>
#include <QSurfaceFormat>
#include <QTimer>
#include <clocale>

#include "app/CSulcanApp.h"
#include "app/qt/CMainFrame.h"
#include "app/qt/screenshot.h"
#include "platform/MemoryProfile.h"
#include "platform/qt/QtProfile.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The 3D viewer draws with fixed-function OpenGL: a compatibility context, a depth buffer
    // and no multisampling (which would break reading the pictures back).
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication qt(argc, argv);
    // File headers are read with scanf: numbers always use the decimal point.
    setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName("Tessaril");
    QApplication::setApplicationName("Sulcan");
    sulcan::QtProfile profile;
    // A screenshot leaves the user's settings (window place, recent projects) as they were.
    const sulcan::StartupOptions startup = sulcan::ParseStartupOptions(args);
    const bool screenshot = !startup.screenshot.empty() || !startup.error.empty();
    sulcan::ScratchProfile scratch(profile);
    sulcan::CSulcanApp app(args, screenshot ? static_cast<sulcan::Profile&>(scratch) : profile);
    if (app.endsAtOnce()) return 0;
    if (screenshot) return sulcan::TakeMainWindowScreenshot(app);
    sulcan::CMainFrame frame(app);
    frame.show();
    // A project or anatomy named on the command line opens once the window is up.
    if (const std::string file = app.options().file; !file.empty())
        QTimer::singleShot(0, &frame, [&frame, file] {
            frame.model().OpenFromCommandLine(file);
            frame.UpdateActions();
        });
    return qt.exec();
}
