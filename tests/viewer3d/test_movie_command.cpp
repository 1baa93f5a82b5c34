/*
 * Tests movie making from the 3D viewer at three levels. The first is the worker task that draws
 * each frame of a MovieJob, writes it as a numbered TIFF and posts progress. The second is
 * MakeMovieCommand: it reads a script and drives a MovieWindow through BeginMovie, one
 * RenderMovieFrame per frame and EndMovie, then puts the viewer back. The third is the dialog
 * model that collects the script, the base name and the frame size. Tasks run synchronously
 * through Runner, whose collected posts decide between Ok and Cancel and supply the progress
 * values. The frame tests check that a cancel removes the new frames while files of the same names
 * from an earlier movie survive, that a failure keeps the frames completed before it, and that no
 * .part file is left.
 */
#include "viewer3d/movie_command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/MemoryProfile.h"
#include "platform/testing/ScriptedUi.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/movie_dialog.h"

namespace sulcan {
namespace {

// True when stat succeeds, whether the path is a file or a folder.
bool Exists(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

// Runs a task on the test's thread and keeps its posts.
struct Runner : WorkerSink {
    std::vector<WorkerPost> posts;
    WorkerTask* running = nullptr;
    void Post(WorkerPost post) override { posts.push_back(std::move(post)); }
    // Runs the task to completion on the calling thread, with running set meanwhile so that a
    // render callback can raise cancelRequested. The result is Ok only when the last post is
    // WM_WORKER_FINISHED.
    WorkerResult operator()(WorkerTask& task) {
        task.Attach(*this);
        running = &task;
        task.RunEntry();
        running = nullptr;
        return !posts.empty() && posts.back().message == WM_WORKER_FINISHED ? WorkerResult::Ok
                                                                            : WorkerResult::Cancel;
    }
    std::vector<int> progress() const {
        std::vector<int> out;
        for (const WorkerPost& p : posts)
            if (p.message == WM_WORKER_PROGRESS) out.push_back(p.value);
        return out;
    }
};

// Frame k carries k in its first value, so render callbacks can tell which frame they were given;
// images are 4 × 3.
MovieJob Job(const std::string& base, int frames) {
    MovieJob job;
    job.pattern = MovieFramePattern(base);
    job.width = 4, job.height = 3;
    job.frames.resize(size_t(frames));
    for (int k = 0; k < frames; ++k) job.frames[size_t(k)].values[0] = float(k);
    return job;
}

TEST(MovieFrames, EachFrameIsDrawnWrittenAndCounted) {
    testing::TempDir dir;
    // The base's extension keeps its case, so the frames are clip0001.TIFF to clip0003.TIFF.
    MovieJob job = Job(dir / "clip.TIFF", 3);
    std::vector<int> drawn;
    job.render = [&](int k, const MovieFrame& f, RgbImage& image) {
        drawn.push_back(int(f.values[0]));
        image.Pixel(0, 0)[0] = uint8_t(10 * (k + 1));
        return true;
    };
    WorkerTask task;
    MakeMovieTask(task, job);
    EXPECT_EQ(task.title, "Making TIFF sequence");
    // Progress is shown, cancelling is allowed, there is no log, and the window closes by itself.
    EXPECT_EQ((std::array{task.showProgress, task.allowCancel, task.showLog, task.autoClose}),
              (std::array{1, 1, 0, 1}));
    Runner run;
    EXPECT_EQ(run(task), WorkerResult::Ok);
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(run.progress(), (std::vector<int>{33, 66}));  // 99 k / n; 0 is already shown
    EXPECT_EQ(job.written, 3);
    for (int k = 1; k <= 3; ++k) {
        const std::string bytes =
            testing::ReadWholeFile(dir / ("clip000" + std::to_string(k) + ".TIFF"));
        // The first pixel byte sits at offset 14 and holds 10 × k for frame k; 36 of the bytes are
        // 4 × 3 pixels × 3 channels.
        ASSERT_EQ(bytes.size(), 14u + 36 + 2 + 132 + 4) << k;
        EXPECT_EQ(uint8_t(bytes[14]), 10 * k);
    }

    // Nothing to draw: finished at once, nothing written.
    MovieJob none = Job(dir / "none", 0);
    MakeMovieTask(task, none);
    EXPECT_EQ(run(task), WorkerResult::Ok);
    // A base without an extension gets .tif names, as the base "c" below shows.
    EXPECT_FALSE(Exists(dir / "none0001.tif"));
}

TEST(MovieFrames, ACancelDeletesEveryFrameWrittenAFailureKeepsThem) {
    testing::TempDir dir;
    Runner run;
    WorkerTask task;
    // Cancelled while frame 3 is drawn: frame 3 is still written, then 1 to 3 go, and the
    // frames of an earlier movie under the first two names are as they were throughout.
    testing::WriteWholeFile(dir / "c0001.tif", "earlier 1");
    testing::WriteWholeFile(dir / "c0002.tif", "earlier 2");
    MovieJob job = Job(dir / "c", 5);
    job.render = [&](int k, const MovieFrame&, RgbImage&) {
        // k counts from 0, so k == 2 is the third frame.
        if (k == 2) run.running->cancelRequested = 1;
        EXPECT_EQ(testing::ReadWholeFile(dir / "c0001.tif"), "earlier 1");
        return true;
    };
    MakeMovieTask(task, job);
    EXPECT_EQ(run(task), WorkerResult::Cancel);
    EXPECT_EQ(testing::ReadWholeFile(dir / "c0001.tif"), "earlier 1");
    EXPECT_EQ(testing::ReadWholeFile(dir / "c0002.tif"), "earlier 2");
    for (const char* name : {"c0001.tif.part", "c0003.tif", "c0003.tif.part", "c0004.tif"})
        EXPECT_FALSE(Exists(dir / name)) << name;
    // written drops back to 0 once the cancel has removed its frames.
    EXPECT_EQ(job.written, 0);

    // Frame 2 cannot be written (its name is a folder): frame 1 stays, the task is cancelled
    // without a cancel request, so that the caller reports the failure.
    mkdir((dir / "w0002.tif").c_str(), 0755);
    MovieJob failing = Job(dir / "w.tif", 3);
    failing.render = [](int, const MovieFrame&, RgbImage&) { return true; };
    MakeMovieTask(task, failing);
    EXPECT_EQ(run(task), WorkerResult::Cancel);
    // The run ends in Cancel although no cancel was requested; this is how a caller tells a
    // failure from a user's cancel.
    EXPECT_FALSE(task.CancelRequested());
    EXPECT_EQ(failing.written, 1);
    EXPECT_TRUE(Exists(dir / "w0001.tif"));
    EXPECT_FALSE(Exists(dir / "w0003.tif"));

    // A frame that cannot be drawn stops it likewise.
    MovieJob undrawn = Job(dir / "u", 3);
    // The frame with k 0 draws and the next one fails, which leaves one written frame.
    undrawn.render = [](int k, const MovieFrame&, RgbImage&) { return k < 1; };
    MakeMovieTask(task, undrawn);
    EXPECT_EQ(run(task), WorkerResult::Cancel);
    EXPECT_EQ(undrawn.written, 1);
}

TEST(MovieFrames, AFrameThatFailsPartWayKeepsTheEarlierFrameOfItsName) {
    testing::TempDir dir;
    Runner run;
    WorkerTask task;
    // The size of one frame's file for a 4 × 3 image; the last limit is one byte short of it.
    const size_t frameBytes = TiffFileSize(*MakeRgbImage(4, 3));
    // The limit is per file: frame 1 fails, and nothing moves into place.
    for (size_t limit : {size_t(10), size_t(100), frameBytes - 1}) {
        SCOPED_TRACE(limit);
        testing::WriteWholeFile(dir / "f0001.tif", "earlier 1");
        testing::WriteWholeFile(dir / "f0002.tif", "earlier 2");
        MovieJob job = Job(dir / "f", 2);
        job.render = [](int, const MovieFrame&, RgbImage&) { return true; };
        MakeMovieTask(task, job);
        {
            // The limit holds only within this scope, around the run.
            testing::FileSizeLimit cap(limit);
            EXPECT_EQ(run(task), WorkerResult::Cancel);
        }
        EXPECT_FALSE(task.CancelRequested());
        EXPECT_EQ(job.written, 0);
        EXPECT_EQ(testing::ReadWholeFile(dir / "f0001.tif"), "earlier 1");
        EXPECT_EQ(testing::ReadWholeFile(dir / "f0002.tif"), "earlier 2");
        EXPECT_FALSE(Exists(dir / "f0001.tif.part") || Exists(dir / "f0002.tif.part"));
    }
}

// ---------------------------------------------------------------- the command

struct NoWindow : ViewerWindow {
    Size ClientSize() const override { return {400, 300}; }
    void Invalidate() override {}
    void CaptureMouse() override {}
    void ReleaseMouse() override {}
    void StartRepaintTimer(int) override {}
    WindowPlacement Placement() const override { return {}; }
};

struct FakeMovieWindow : MovieWindow {
    Viewer3DModel& viewer;
    std::function<void(int k)> onFrame;
    std::vector<std::string> calls;
    std::vector<float> yRotations;
    explicit FakeMovieWindow(Viewer3DModel& v) : viewer(v) {}
    void BeginMovie(int w, int h) override {
        calls.push_back("begin " + std::to_string(w) + "x" + std::to_string(h));
    }
    // Checks that spinning is stopped and that the image has the settings' width while each frame
    // is drawn. It then applies the frame to the viewer's camera and state and records the
    // resulting y rotation.
    bool RenderMovieFrame(int k, const MovieFrame& frame, RgbImage& image) override {
        EXPECT_EQ(viewer.state().spinActive, 0);
        ApplyMovieFrame(frame, viewer.camera(), viewer.state());
        yRotations.push_back(viewer.camera().GetRotation().y);
        EXPECT_EQ(image.width, 160);
        if (onFrame) onFrame(k);
        return true;
    }
    void EndMovie() override { calls.push_back("end"); }
};

class MovieCommandTest : public ::testing::Test {
  protected:
    // The viewer is rotated, zoomed and spinning, with light 6 on, so that tests can see a movie
    // leave all of that as it was.
    MovieCommandTest() {
        viewer.AttachWindow(&window);
        auto mesh = std::make_unique<SurfaceMesh>();
        mesh->bounds = {0, 20, 0, 20, 0, 20};
        viewer.SetMesh(std::move(mesh), RestoreMode::Normal);
        viewer.BeginPaint({});
        viewer.camera().SetRotation(10, 0, 0);
        viewer.camera().SetZoom(2);
        viewer.state().spinActive = 1;
        viewer.state().lightOn[5] = 1;
        settings.script = dir / "m.script";
        settings.baseName = dir / "m.tif";
        settings.width = 160, settings.height = 120;
    }
    ViewerEnvironment Environment() {
        ViewerEnvironment e;
        e.profile = &profile;
        return e;
    }
    // Runs the command with the fixture's Runner executing the worker. The result is 3 for the
    // three-frame script and 0 for each failure and cancel shown.
    int Run() {
        return MakeMovieCommand(settings, viewer, movie, ui,
                                [this](WorkerTask& t) { return runner(t); });
    }

    testing::TempDir dir;
    MemoryProfile profile;
    testing::ScriptedUi ui;
    NoWindow window;
    Viewer3DModel viewer{Environment()};
    FakeMovieWindow movie{viewer};
    Runner runner;
    MovieSettings settings;
};

TEST_F(MovieCommandTest, FramesRunOnTheViewerWhichIsPutBackAfterwards) {
    testing::WriteWholeFile(settings.script,
                            "SulcanMovie\n* 10\ninterpolate 1\n* 300 * * * 200 1\n% done\n");
    const Matrix4 model = viewer.camera().model();
    const ViewWindow view = viewer.camera().window();
    const ViewerState state = viewer.CurrentState();
    // The run must show the kLimited message.
    ui.Expect(msg::movie::kLimited);
    EXPECT_EQ(Run(), 3);
    // The first frame starts from the viewer's view: x turned 10, zoomed 2.
    ASSERT_EQ(movie.yRotations.size(), 3u);
    EXPECT_NEAR(movie.yRotations[0], 10, 1e-3);
    EXPECT_NEAR(movie.yRotations[2], 300, 1e-3);
    // The movie window is begun once with the settings' size and ended once, whatever the number
    // of frames.
    EXPECT_EQ(movie.calls, (std::vector<std::string>{"begin 160x120", "end"}));
    EXPECT_TRUE(Exists(dir / "m0003.tif"));
    EXPECT_EQ(viewer.camera().model(), model);
    EXPECT_EQ(viewer.camera().window().left, view.left);
    // The whole state compares equal to the copy taken before, so spinning is back on although it
    // was off while frames were drawn.
    EXPECT_TRUE(viewer.state() == state);
    EXPECT_EQ(viewer.state().spinActive, 1);
    EXPECT_EQ(viewer.state().useLighting, 0);
}

TEST_F(MovieCommandTest, FailuresAndCancels) {
    // Scripts that make nothing say so and leave the window alone.
    ui.Expect("Error - Unable to open script file!");
    EXPECT_EQ(Run(), 0);
    testing::WriteWholeFile(settings.script, "movie\n");
    ui.Expect("Error - invalid movie script file!");
    EXPECT_EQ(Run(), 0);
    // A script that cannot be opened or has the wrong header never begins a movie.
    EXPECT_TRUE(movie.calls.empty());

    // A frame that cannot be written: the error after the frames, the viewer put back.
    testing::WriteWholeFile(settings.script, "sulcanmovie\n1\n2\n3\n");
    settings.baseName = dir / "missing/m.tif";
    ui.Expect(msg::movie::kErrorWriting);
    EXPECT_EQ(Run(), 0);
    // Even after a write error, the movie window is ended.
    EXPECT_EQ(movie.calls.back(), "end");

    // Cancelled: no message, no frames.
    settings.baseName = dir / "c";
    movie.onFrame = [this](int k) {
        // k == 1 is the second frame; the cancel removes the frame already written, and no message
        // is shown.
        if (k == 1) runner.running->cancelRequested = 1;
    };
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(Exists(dir / "c0001.tif"));
    EXPECT_FALSE(Exists(dir / "c0002.tif"));
}

// ---------------------------------------------------------------- the dialog

TEST(MovieDialog, StartsFromTheProjectOrTheMeshFolder) {
    MemoryProfile profile;
    profile.SetString(kSettingsSection, "3DPath", "/data/meshes");
    FileLocations locations(profile);
    testing::ScriptedUi ui;
    using M = MovieDialogModel;
    // With no project, the fields start in the 3DPath folder with untitled names and a 320 × 200
    // size.
    M fresh(nullptr, locations, ui);
    EXPECT_EQ(fresh.text(M::kScript), "/data/meshes/untitled.script");
    EXPECT_EQ(fresh.text(M::kBase), "/data/meshes/untitled.TIFF");
    EXPECT_EQ(fresh.text(M::kWidth), "320");
    EXPECT_EQ(fresh.text(M::kHeight), "200");

    ProjectSettings project;
    project.SetProjectPath("/p/brain.qxp");
    project.SetMovieFrameSize(640, 480);
    project.SetFileName(ProjectFile::MovieScript, "/p/spin.script");
    project.SetFileName(ProjectFile::MovieImage, "/p/frames/f.tif");
    M d(&project, locations, ui);
    EXPECT_EQ(d.text(M::kScript), "/p/spin.script");
    EXPECT_EQ(d.text(M::kBase), "/p/frames/f.tif");
    EXPECT_EQ(d.text(M::kWidth), "640");

    ui.ChooseFileAs("/q/turn.script");
    d.BrowseScript();
    FileRequest r = ui.prompts().back().file;
    EXPECT_EQ(r.title, "Select movie script");
    EXPECT_EQ(r.filter, "Movie scripts (*.script, *.*)|*.script;*.*||");
    // The browser opens at the current script, and the chosen file replaces the field.
    EXPECT_EQ(r.initialPath, "/p/spin.script");
    EXPECT_TRUE(r.fileMustExist);
    EXPECT_EQ(d.text(M::kScript), "/q/turn.script");
    // A cancelled browse leaves the base name unchanged.
    ui.CancelFile();
    d.BrowseBase();
    r = ui.prompts().back().file;
    EXPECT_EQ(r.mode, FileRequest::Mode::Save);
    EXPECT_EQ(r.title, "Select new output base name");
    EXPECT_EQ(r.filter, "TIFF image files (*.TIFF,*.TIF)|*.tiff;*.tif|All files (*.*)|*.*||");
    EXPECT_EQ(r.defaultExtension, "TIF");
    EXPECT_TRUE(r.askBeforeOverwrite);
    EXPECT_TRUE(r.pathMustExist);
    EXPECT_EQ(d.text(M::kBase), "/p/frames/f.tif");
    d.SetText(M::kBase, std::string(300, 'a'));
    // The field keeps at most 254 characters.
    EXPECT_EQ(d.text(M::kBase).size(), 254u);
    d.SetText(M::kBase, "/q/out/clip.tif");

    // OK checks the size, then keeps everything in the project and the folder for meshes.
    d.SetText(M::kWidth, "1601");
    ui.Expect("Please enter an integer between 160 and 1600.");
    // Ok returns the first bad field and stores nothing, so the project's width is still 640 after
    // both refusals.
    EXPECT_EQ(d.Ok(), M::kWidth);
    d.SetText(M::kWidth, "800");
    d.SetText(M::kHeight, "600.5");
    ui.Expect("Please enter an integer.");
    EXPECT_EQ(d.Ok(), M::kHeight);
    EXPECT_EQ(project.movieFrameWidth(), 640);
    d.SetText(M::kHeight, "600");
    // With auto-update on, Ok also stores the base name's folder as the mesh location.
    locations.SetAutoUpdate(kLocation3D, 1);
    EXPECT_EQ(d.Ok(), -1);
    EXPECT_EQ(project.movieFrameWidth(), 800);
    EXPECT_EQ(project.movieFrameHeight(), 600);
    EXPECT_EQ(project.FileName(ProjectFile::MovieScript, true), "/q/turn.script");
    EXPECT_EQ(project.FileName(ProjectFile::MovieImage, true), "/q/out/clip.tif");
    EXPECT_EQ(locations.GetLocation(kLocation3D, true), "/q/out");
    EXPECT_EQ(d.settings().baseName, "/q/out/clip.tif");
    EXPECT_EQ(d.settings().height, 600);

    // Only the opening of the help text and two field markers are checked; its lines end in \r\n.
    const std::string format = MovieScriptFormatText();
    EXPECT_EQ(
        format.rfind("The script file holds one line for each frame, terminated by a line feed,\r\n"
                     "or a carriage return / line feed pair.  Comment lines start with \"%\" and "
                     "can\r\nbe placed anywhere in the file.  The first non-comment line must read "
                     "\"SulcanMovie\".\r\n\r\nA partial list",
                     0),
        0u);
    EXPECT_NE(format.find("Fields:\r\n\r\n1-3 "), std::string::npos);
    EXPECT_NE(format.find("170-193 "), std::string::npos);
}

}  // namespace
}  // namespace sulcan
