// A session killed after painting: the next start offers the paint back. The session that
// dies is this same test program, started again in a mode of its own (SULCAN_RECOVERY_CHILD
// names the folder to work in), killed with SIGKILL once its autosave has run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <fstream>

#include "app/project_messages.h"
#include "app/qt/CMainFrame.h"
#include "platform/MemoryProfile.h"
#include "tests/gui/gui_support.h"
#include "platform/testing/ScriptedUi.h"
#include "project/project_file.h"
#include "slices/SliceViewModel.h"
#include "slices/qt/CSulcanView.h"
#include "tests/support/answering_ui.h"
#include "tests/support/temp_dir.h"
#include "volume/anatomy_file.h"
#include "volume/phantom.h"
#include "volume/recovery.h"

namespace sulcan {
namespace {

// An anatomy and a project without a classification of its own yet.
std::string MakeProject(const std::string& folder) {
    PhantomOptions o;
    o.size = 32;
    const Phantom p = MakePhantom(o);
    WriteAnatomyFile(folder + "/brain.dat", p.anatomy.data(), p.dims, VoiBox::Whole(p.dims));
    ProjectSettings s;
    s.SetProjectPath(folder + "/p.qxp");
    s.SetVolumeSize(p.dims.x, p.dims.y, p.dims.z);
    s.SetFileName(ProjectFile::Anatomy, folder + "/brain.dat");
    SaveProjectFile(s, "", ProjectWindows{});
    return folder + "/p.qxp";
}

// The session that dies: opens the project, paints white in its view, lets the autosave run,
// says which voxel it painted, and waits to be killed.
TEST(RecoveryChild, PaintAndWaitToBeKilled) {
    const char* folder = std::getenv("SULCAN_RECOVERY_CHILD");
    if (!folder) GTEST_SKIP() << "the dying session of KilledSession";
    testing::ClassicProfile profile;
    CSulcanApp app({}, profile);
    testing::AnsweringUi ui(folder, 1);
    CMainFrame frame(app, &ui);
    frame.show();
    frame.model().OpenFromCommandLine(std::string(folder) + "/p.qxp");
    ASSERT_NE(frame.session().project(), nullptr);
    CSulcanDoc& doc = *frame.session().project();
    QApplication::processEvents();
    SliceViewModel& view = frame.ActiveView()->model();
    view.SetEditMode(kEditWhite);
    const std::vector<uint8_t> before = doc.classification();
    view.ButtonPress(MouseButton::Left, 16, 16, false, false);
    view.ButtonRelease(MouseButton::Left, 16, 16);
    size_t painted = 0;
    while (painted < before.size() && doc.classification()[painted] == before[painted]) ++painted;
    ASSERT_LT(painted, before.size()) << "the brush changed nothing";
    ASSERT_TRUE(doc.ClassificationChanged());
    frame.model().AutosaveTick(0);
    frame.model().AutosaveTick(24 * 3600);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(RecoveryPath(doc.settings()))));
    std::ofstream(std::string(folder) + "/painted") << painted << " " << int(doc.classification()[painted]);
    for (;;) QTest::qWait(100);
}

TEST(Recovery, AKilledSessionsPaintComesBackOnTheNextStart) {
    if (std::getenv("SULCAN_RECOVERY_CHILD")) GTEST_SKIP();
    testing::TempDir dir;
    const std::string project = MakeProject(dir.path());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SULCAN_RECOVERY_CHILD", QString::fromStdString(dir.path()));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RecoveryChild.PaintAndWaitToBeKilled"});
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(QString::fromStdString(dir / "painted")) &&
           child.state() != QProcess::NotRunning && clock.elapsed() < 60000)
        QTest::qWait(50);
    QTest::qWait(100);  // the marker's number written through
    child.kill();       // SIGKILL: nothing of the session's own closing runs
    child.waitForFinished(10000);
    ASSERT_TRUE(QFile::exists(QString::fromStdString(dir / "painted")))
        << child.readAllStandardOutput().toStdString();
    size_t index = 0;
    int label = 0;
    std::ifstream(dir / "painted") >> index >> label;

    testing::ClassicProfile profile;
    CSulcanApp app({}, profile);
    testing::ScriptedUi ui;
    CMainFrame frame(app, &ui);
    frame.show();
    ui.Press(msg::recovery::kRecover);
    frame.model().OpenFromCommandLine(project);
    ASSERT_NE(frame.session().project(), nullptr);
    EXPECT_EQ(frame.session().project()->classification().at(index), label);
    EXPECT_TRUE(frame.session().project()->ClassificationChanged());
    ui.Expect(msg::kSaveClassOnClose, Answer::No);
    frame.session().CloseProject(false);
}

}  // namespace
}  // namespace sulcan
