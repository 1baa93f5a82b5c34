#pragma once
// "Make mo&vie" after its dialog: the script read into frames, the viewer set to the frame size,
// the frame worker writing one TIFF per frame behind "Making TIFF sequence", and the viewer put
// back as it was. The frame worker alone also serves sulcan-tool's "movie".
#include <functional>
#include <string>
#include <vector>

#include "platform/Ui.h"
#include "slices/tiff_writer.h"
#include "viewer3d/movie_script.h"
#include "worker/WorkerDialogModel.h"
#include "worker/WorkerTask.h"

namespace sulcan {

class Viewer3DModel;

namespace msg::movie {
inline constexpr const char* kTaskTitle = "Making TIFF sequence";
}  // namespace msg::movie

// Draws frame k (from 0) of the movie into `image` (the movie's size, rows from the top) and
// shows it; false when it cannot be drawn. Called on the worker's thread.
using MovieFrameRenderer = std::function<bool(int k, const MovieFrame& frame, RgbImage& image)>;

struct MovieJob {
    std::vector<MovieFrame> frames;
    FrameNamePattern pattern;
    int width = 320, height = 200;
    MovieFrameRenderer render;
    // Frames in place when the worker ended: 0 after a cancel, which deletes them.
    int written = 0;
};

// The task of the frame worker: titled "Making TIFF sequence", with progress and Cancel, no
// log, closing by itself. Per frame: drawn, written as TIFF beside its name, progress
// 99 × k / n; the frames move into place when the worker stops. A failed drawing or write
// stops it (the frames written are moved into place, the task ends as cancelled); a cancel
// stops it after the frame in hand is written, and every frame written is deleted, so files
// that had those names keep their contents.
void MakeMovieTask(WorkerTask& task, MovieJob& job);

// The settings of one movie, from its dialog.
struct MovieSettings {
    std::string script, baseName;
    int width = 320, height = 200;
};

// What a movie needs of the viewer's window.
class MovieWindow {
  public:
    virtual ~MovieWindow() = default;
    // The window at the top-left of its normal position with a client area of width × height,
    // painted, and an off-screen picture of that size ready.
    virtual void BeginMovie(int width, int height) = 0;
    // Frame k applied to the viewer, painted off screen, shown in the window and read into
    // `image`. May be called on the worker's thread; the work happens on the window's.
    virtual bool RenderMovieFrame(int k, const MovieFrame& frame, RgbImage& image) = 0;
    // Back to the normal position and size; the off-screen picture goes.
    virtual void EndMovie() = 0;
};

// Reads the script (its messages; a limited value warns and goes on), runs the frames with the
// spin off, shows "Error writing TIFF sequence" when the worker stopped without a cancel, and
// gives the viewer its state, camera and size back. Returns the frames written.
int MakeMovieCommand(const MovieSettings& settings, Viewer3DModel& viewer, MovieWindow& window,
                     Ui& ui, const WorkerRunner& run);

}  // namespace sulcan
