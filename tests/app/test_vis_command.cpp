// "Build Visualisation": the sheet's page memory, the project after either button, and the
// build that only "Begin" runs.
#include <gtest/gtest.h>

#include "app/AppSettings.h"
#include "app/vis_command.h"
#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "volume/CSulcanDoc.h"
#include "worker/WorkerTask.h"

namespace sulcan {
namespace {

class VisCommand : public ::testing::Test {
  protected:
    // Clearing the modified flag lets the tests see whether the sheet's edits set it again.
    VisCommand() {
        doc.StartNewProject({}, {4, 4, 4});
        doc.settings().SetModified(false);
    }
    // A build that ends with `finished` and leaves a mesh of one triangle.
    BuildTaskMaker FakeBuild(bool finished = true) {
        // The returned maker checks that it was given the fixture's document. Its entry creates
        // the one-triangle mesh even when it posts a cancel, so the command itself must drop the
        // mesh of a build that did not finish.
        return [this, finished](WorkerTask& task, CSulcanDoc& d, Ui&,
                                std::unique_ptr<SurfaceMesh>& result) {
            EXPECT_EQ(&d, &doc);
            task.title = "Building 3D visualisation";
            task.entry = [&result, finished](WorkerTask& t) -> unsigned {
                result = std::make_unique<SurfaceMesh>();
                result->triangleCount = 1;
                finished ? t.PostFinished() : t.PostCancelled();
                return 1;
            };
        };
    }
    // Runs the task on this thread and ends as its last message says.
    WorkerRunner Runner() {
        // Runs the task's entry on the calling thread. The sink starts at WM_WORKER_CANCELLED, so
        // a task that posts nothing counts as Cancel.
        return [this](WorkerTask& task) {
            struct LastMessage : WorkerSink {
                void Post(WorkerPost post) override { last = post.message; }
                WorkerMessage last = WM_WORKER_CANCELLED;
            } sink;
            // Each task run leaves its title here, so an empty list proves no build started.
            titles.push_back(task.title);
            task.Attach(sink);
            task.RunEntry();
            return sink.last == WM_WORKER_FINISHED ? WorkerResult::Ok : WorkerResult::Cancel;
        };
    }
    VisCommandResult Run(const VisSheetRunner& sheet, bool finished = true) {
        return BuildVisualisationCommand(doc, ui, profile, locations, sheet, Runner(),
                                         FakeBuild(finished));
    }

    CSulcanDoc doc;
    testing::ScriptedUi ui;
    MemoryProfile profile;
    FileLocations locations{profile};
    std::vector<std::string> titles;
};

TEST_F(VisCommand, CloseKeepsTheEditsAndTheLastPageAndBuildsNothing) {
    int shownFirst = -1;
    const VisCommandResult r = Run([&](VisSheetModel& sheet) {
        shownFirst = sheet.activePage();
        sheet.structure().ChooseWhiteGray();
        EXPECT_TRUE(sheet.SwitchTo(kVisDecimation));
        sheet.decimation().edit(DecimationPageModel::kTargetTriangles).Type("900");
        sheet.Close();
        return VisSheetEnd::Close;
    });
    EXPECT_EQ(shownFirst, 0);
    EXPECT_EQ(r.end, VisSheetEnd::Close);
    EXPECT_FALSE(r.build);
    EXPECT_TRUE(titles.empty());
    EXPECT_TRUE(doc.settings().modified());
    EXPECT_EQ(doc.settings().grayLayers(), 0);
    EXPECT_EQ(doc.settings().decimation().targetTriangles, 900);
    // The sheet stores its last page in the profile's settings section, and the next Run opens on
    // that page.
    EXPECT_EQ(profile.GetInt(kSettingsSection, setting::kVisSheetPage, -1), kVisDecimation);

    // The next time the sheet opens on the page it was closed on.
    Run([&](VisSheetModel& sheet) {
        shownFirst = sheet.activePage();
        return VisSheetEnd::Close;
    });
    EXPECT_EQ(shownFirst, kVisDecimation);
}

TEST_F(VisCommand, BeginRunsTheBuildAndKeepsTheMeshOnlyWhenItFinished) {
    const auto begin = [](VisSheetModel& sheet) {
        EXPECT_TRUE(sheet.Begin());
        return VisSheetEnd::Begin;
    };
    VisCommandResult r = Run(begin);
    EXPECT_EQ(titles, std::vector<std::string>{"Building 3D visualisation"});
    ASSERT_EQ(r.build, WorkerResult::Ok);
    ASSERT_TRUE(r.mesh);
    EXPECT_EQ(r.mesh->triangleCount, 1);

    // The second run posts a cancel. The command then returns no mesh and asks the user nothing.
    r = Run(begin, false);
    EXPECT_EQ(r.build, WorkerResult::Cancel);
    EXPECT_FALSE(r.mesh);
    EXPECT_TRUE(ui.prompts().empty());
}

}  // namespace
}  // namespace sulcan
