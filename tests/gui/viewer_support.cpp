/*
 * Supplies the helpers that the 3D viewer widget tests share. SeedViewerBackground writes
 * kViewerBackground into a memory profile before the application reads it. PhantomWhiteMatter
 * builds its mesh on its first call by running the whole visualisation build on a fresh phantom
 * document, and later calls return that same mesh. TriggerAction and OpenViewer process pending Qt
 * events after they act, so the widgets have settled before a test checks them.
 */
#include "tests/gui/viewer_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <sstream>

#include "app/AppSettings.h"
#include "app/qt/CMainFrame.h"
#include "mesh/build_job.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "viewer3d/qt/C3DFrame.h"
#include "volume/CSulcanDoc.h"
#include "volume/phantom.h"
#include "worker/WorkerTask.h"

namespace sulcan::testing {

void SeedViewerBackground(MemoryProfile& profile) {
    profile.SetInt(kSettingsSection, setting::kB3dR, kViewerBackground.r);
    profile.SetInt(kSettingsSection, setting::kB3dG, kViewerBackground.g);
    profile.SetInt(kSettingsSection, setting::kB3dB, kViewerBackground.b);
}

std::string Text(Rgb c) {
    std::ostringstream s;
    // The int casts make each channel print as a number, so kViewerBackground prints as
    // "10,20,30".
    s << int(c.r) << "," << int(c.g) << "," << int(c.b);
    return s.str();
}

bool NeedsDisplay() {
    return QGuiApplication::platformName() == "offscreen";
}

const SurfaceMesh& PhantomWhiteMatter() {
    // The function-local static is initialised once, so the build runs only for the first caller.
    static const std::unique_ptr<SurfaceMesh> mesh = [] {
        PhantomOptions o;
        o.size = 64;
        o.handles = 1;
        const Phantom p = MakePhantom(o);
        CSulcanDoc doc;
        doc.StartNewProject(p.anatomy, p.dims);
        doc.InstallClassification(p.labels);
        // With no gray layers and saving off, the build makes only the white/gray boundary and
        // writes no file.
        doc.settings().SetGrayLayers(0);
        doc.settings().SetFlag(ProjectSettings::Flag::SaveOutput, 0);
        ScriptedUi ui;
        // The task is attached to a sink that drops every post.
        struct NoSink : WorkerSink {
            void Post(WorkerPost) override {}
        } sink;
        WorkerTask task;
        task.Attach(sink);
        return BuildVisualisation(doc, ui, task);
    }();
    return *mesh;
}

void TriggerAction(CMainFrame& frame, const QString& text) {
    QAction* a = frame.Action(text);
    ASSERT_NE(a, nullptr) << text.toStdString();
    ASSERT_TRUE(a->isEnabled()) << text.toStdString();
    a->trigger();
    QApplication::processEvents();
}

C3DFrame& OpenViewer(CMainFrame& frame, std::unique_ptr<SurfaceMesh> mesh) {
    frame.OpenViewerWithMesh(std::move(mesh));
    C3DFrame* v = frame.viewer();
    // EXPECT is used here because ASSERT_* can only be used in functions that return void.
    EXPECT_NE(v, nullptr);
    v->setGeometry(20, 20, 480, 440);
    QApplication::processEvents();
    return *v;
}

}  // namespace sulcan::testing
