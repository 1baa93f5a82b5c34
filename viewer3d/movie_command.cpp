#include "viewer3d/movie_command.h"

#include <cstdio>
#include <deque>
#include <new>
#include <optional>

#include "viewer3d/Viewer3DModel.h"

namespace sulcan {

namespace {

// Frames are written beside their names and moved into place together at the end, so a
// cancel leaves the folder as it was, frames of an earlier movie under those names included.
unsigned RunFrames(WorkerTask& task, MovieJob& job) {
    job.written = 0;
    std::optional<RgbImage> image = MakeRgbImage(job.width, job.height);
    if (!image) {
        task.PostCancelled();
        return 0;
    }
    const int n = int(job.frames.size());
    std::deque<ReplacingFile> frames;
    for (int k = 0; k < n; ++k) {
        if (!job.render || !job.render(k, job.frames[size_t(k)], *image)) break;
        if (!WriteTiffPart(*image, frames.emplace_back(), MovieFrameName(job.pattern, k + 1))) {
            frames.pop_back();
            break;
        }
        if (task.CancelRequested()) break;
        task.PostProgressIfChanged(99 * k / n);
    }
    if (task.CancelRequested()) {
        task.PostCancelled();
        return 1;  // the partial frames go with `frames`
    }
    for (ReplacingFile& frame : frames) {
        if (!frame.Commit()) break;
        ++job.written;
    }
    job.written < n ? task.PostCancelled() : task.PostFinished();
    return 1;
}

}  // namespace

void MakeMovieTask(WorkerTask& task, MovieJob& job) {
    task.title = msg::movie::kTaskTitle;
    task.showProgress = 1;
    task.allowCancel = 1;
    task.showLog = 0;
    task.autoClose = 1;
    task.entry = [&job](WorkerTask& t) { return RunFrames(t, job); };
}

int MakeMovieCommand(const MovieSettings& settings, Viewer3DModel& viewer, MovieWindow& window,
                     Ui& ui, const WorkerRunner& run) {
    MovieJob job;
    job.pattern = MovieFramePattern(settings.baseName);
    job.width = settings.width, job.height = settings.height;
    // The state as the viewer shows it now (restored first when a paint is still due).
    const ViewerState saved = viewer.CurrentState();
    const Matrix4 savedModel = viewer.camera().model();
    const ViewWindow savedWindow = viewer.camera().window();
    {
        MovieScript script;
        try {
            script = ReadMovieScript(settings.script, MovieFrameOf(saved, viewer.camera()));
        } catch (const std::bad_alloc&) {
            return 0;  // no memory for the frame list: nothing made
        }
        if (script.status != ScriptStatus::Ok) {
            ui.Message(ScriptStatusMessage(script.status), {}, Buttons::Ok, Icon::Exclamation);
            return 0;
        }
        if (script.limited) ui.Message(msg::movie::kLimited, {}, Buttons::Ok, Icon::Exclamation);
        job.frames = std::move(script.frames);
    }

    viewer.state().spinActive = 0;
    window.BeginMovie(job.width, job.height);
    job.render = [&window](int k, const MovieFrame& frame, RgbImage& image) {
        return window.RenderMovieFrame(k, frame, image);
    };
    WorkerTask task;
    MakeMovieTask(task, job);
    const WorkerResult result = run(task);
    if (result != WorkerResult::Ok && !task.CancelRequested())
        ui.Message(msg::movie::kErrorWriting, {}, Buttons::Ok, Icon::Exclamation);

    window.EndMovie();
    viewer.state() = saved;
    viewer.camera().SetModel(savedModel);
    viewer.camera().SetWindow(savedWindow);
    viewer.Invalidate();
    return job.written;
}

}  // namespace sulcan
