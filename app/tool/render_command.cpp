// sulcan-tool render and movie: a mesh drawn as the 3D viewer draws it, off screen, written as
// TIFF: one picture, or the frames of a movie script.
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <sstream>

#include "app/tool/console_worker.h"
#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "mesh/mesh_files.h"
#include "platform/format.h"
#include "slices/tiff_writer.h"
#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/movie_command.h"
#include "viewer3d/qt/offscreen_render.h"

namespace sulcan::tool {

const char* const kRenderHelp =
    "usage: sulcan-tool render MESH OUT.tif [options]\n"
    "\n"
    "Draws a mesh as the 3D viewer shows it, into an off-screen picture of the given size, and\n"
    "writes it as an RGB TIFF file. The mesh's format follows its name: .wrl VRML, .surf.gii or\n"
    ".gii GIFTI, .white, .pial, .inflated, .sphere, .orig or .smoothwm FreeSurfer, .stl, .obj,\n"
    ".ply, anything else .QxM. Needs an X display: on a machine without one, run it under\n"
    "xvfb-run.\n"
    "\n"
    "options:\n"
    "  --size WxH          picture size in pixels, each 1..8192 (default 640x480)\n"
    "  --rotate X,Y,Z      turns about x, y and z in degrees, -360..360 (default 0,0,0)\n"
    "  --zoom Z            0.01..100 (default 1: the whole mesh)\n"
    "  --pan X,Y           -50..50, in halves of the mesh's radius (default 0,0)\n"
    "  --flat              flat shading (default smooth)\n"
    "  --points            the vertices only\n"
    "  --background R,G,B  0..255 each (default 0,0,0)\n";

const char* const kMovieHelp =
    "usage: sulcan-tool movie MESH SCRIPT OUTBASE [options]\n"
    "\n"
    "Makes the frames of a movie script as the 3D viewer's \"Make movie\" does, one RGB TIFF\n"
    "file per frame, named after OUTBASE with the frame number: clip.tif gives clip0001.tif,\n"
    "clip0002.tif, ...; a base name not ending in .tif or .tiff gets the number and .tif. The\n"
    "mesh is read in the format its name asks for, as \"render\" reads it. The script starts\n"
    "from the view of a freshly loaded mesh: unturned, unzoomed, unlit, smooth shaded. Ctrl+C\n"
    "stops it and deletes the frames written. Needs an X display: on a machine without one, run\n"
    "it under xvfb-run.\n"
    "\n"
    "options:\n"
    "  --size WxH          frame size in pixels, each 1..8192 (default 320x200)\n"
    "  --background R,G,B  0..255 each (default 0,0,0)\n";

namespace {

// The largest width or height that --size accepts, in both render and movie.
constexpr int kMaxRenderSide = 8192;

// "a,b,c" or "aXb" into `count` numbers in lo..hi; an error text, or empty.
std::string Numbers(const Args& args, const std::string& name, char separator, int count, double lo,
                    double hi, double* out) {
    // An absent option leaves out untouched and returns no error, so the caller's defaults stay in
    // place.
    const auto v = args.Value(name);
    if (!v) return {};
    std::stringstream items(*v);
    std::string item;
    int n = 0;
    // One message covers every fault. For example, "--size 640x" yields a single item "640", n
    // ends at 1 for a count of 2, and the message reads "takes 2 numbers in 1..8192".
    const std::string wanted =
        "--" + name + " takes " + std::to_string(count) + " numbers in " + Format("%g..%g", lo, hi);
    while (std::getline(items, item, separator)) {
        char* end = nullptr;
        const double parsed = std::strtod(item.c_str(), &end);
        // The n == count test rejects a surplus item before it is stored, so out never receives
        // more than count values. *end rejects trailing text such as "3px", and the negated range
        // test also rejects NaN.
        if (n == count || item.empty() || *end || !(parsed >= lo && parsed <= hi)) return wanted;
        out[n++] = parsed;
    }
    // Too few items also fail: "--rotate 10,20" leaves n at 2 for a count of 3.
    return n == count ? std::string() : wanted;
}

std::string ParseView(const Args& args, OffscreenView& view) {
    // These defaults are the ones the render help text names.
    double size[2] = {640, 480}, rotation[3] = {0, 0, 0}, pan[2] = {0, 0}, zoom = 1;
    double background[3] = {0, 0, 0};
    std::string error = Numbers(args, "size", 'x', 2, 1, kMaxRenderSide, size);
    if (error.empty()) error = Numbers(args, "rotate", ',', 3, -360, 360, rotation);
    if (error.empty()) error = Numbers(args, "pan", ',', 2, -50, 50, pan);
    if (error.empty()) error = Numbers(args, "background", ',', 3, 0, 255, background);
    if (error.empty()) error = args.Real("zoom", 0.01, 100, zoom);
    if (error.empty() && args.positional().size() != 2) error = "give the mesh and the output file";
    if (!error.empty()) return error;
    // Numbers accepts fractions, so whole pixels are checked separately: 640.5x480 is inside the
    // range but fails here.
    if (size[0] != int(size[0]) || size[1] != int(size[1])) return "--size takes whole pixels";
    view.width = int(size[0]), view.height = int(size[1]);
    ViewerState& s = view.state;
    for (int a = 0; a < 3; ++a) s.rotation[a] = float(rotation[a]);
    s.pan[0] = float(pan[0]), s.pan[1] = float(pan[1]);
    s.zoom = float(zoom);
    s.smoothShading = args.Has("flat") ? 0 : 1;
    s.pointsOnly = args.Has("points") ? 1 : 0;
    // The casts cannot wrap, because Numbers has already limited each channel to 0..255.
    view.background = {uint8_t(background[0]), uint8_t(background[1]), uint8_t(background[2])};
    return {};
}

// Reads the mesh in the format its name selects. The lambda records whether the VRML reader was
// used, so the fallback message matches that format.
std::unique_ptr<SurfaceMesh> ReadMesh(const std::string& path, std::ostream& err) {
    bool vrml = false;
    std::string error;
    std::unique_ptr<SurfaceMesh> mesh = ReadProjectMesh(
        path,
        [&vrml](const std::string& p) {
            vrml = true;
            return ReadVrmlFile(p, nullptr);
        },
        &error);
    if (mesh) return mesh;
    // The readers of other tools' formats name the file themselves.
    if (!error.empty())
        err << "sulcan-tool: " << error << "\n";
    else
        err << "sulcan-tool: " << path << ": "
            << (vrml ? msg::mesh_files::kVrmlLoadError : msg::mesh_files::kReadError) << "\n";
    // The mesh is null here and the message has already been printed; callers only test for null.
    return mesh;
}

}  // namespace

int RunRender(const std::vector<std::string>& argv, Streams io) {
    Args args;
    const ArgSpec spec{
        {"size", "rotate", "zoom", "pan", "background"}, {"help", "flat", "points"}, {}};
    std::string error = args.Parse(argv, spec);
    if (args.Has("help")) {
        io.out << kRenderHelp;
        return kExitOk;
    }
    OffscreenView view;
    if (error.empty()) error = ParseView(args, view);
    if (!error.empty()) {
        io.err << "sulcan-tool render: " << error << "\n" << kRenderHelp;
        return kExitUsage;
    }
    // ParseView has checked that there are exactly two positional arguments, so both indexes are
    // in range.
    const std::string& in = args.positional()[0];
    const std::string& out = args.positional()[1];
    const std::unique_ptr<SurfaceMesh> mesh = ReadMesh(in, io.err);
    if (!mesh) return kExitFailure;
    // error is reused to receive the renderer's failure message.
    const std::optional<RgbImage> image = RenderMeshOffscreen(*mesh, view, error);
    if (!image) {
        io.err << "sulcan-tool render: " << error << "\n";
        return kExitFailure;
    }
    if (!WriteTiffFile(*image, out)) {
        io.err << "sulcan-tool: writing " << out << " failed\n";
        return kExitFailure;
    }
    io.out << "wrote " << out << " (" << view.width << "x" << view.height << ", "
           << mesh->TotalTriangles() << " triangles)\n";
    return kExitOk;
}

int RunMovie(const std::vector<std::string>& argv, Streams io) {
    Args args;
    const ArgSpec spec{{"size", "background"}, {"help"}, {}};
    std::string error = args.Parse(argv, spec);
    if (args.Has("help")) {
        io.out << kMovieHelp;
        return kExitOk;
    }
    // The movie's default frame size, 320x200, differs from render's 640x480.
    double size[2] = {320, 200}, background[3] = {0, 0, 0};
    if (error.empty()) error = Numbers(args, "size", 'x', 2, 1, kMaxRenderSide, size);
    if (error.empty()) error = Numbers(args, "background", ',', 3, 0, 255, background);
    if (error.empty() && args.positional().size() != 3)
        error = "give the mesh, the script and the base name of the frames";
    if (error.empty() && (size[0] != int(size[0]) || size[1] != int(size[1])))
        error = "--size takes whole pixels";
    if (!error.empty()) {
        io.err << "sulcan-tool movie: " << error << "\n" << kMovieHelp;
        return kExitUsage;
    }
    const std::string& script = args.positional()[1];
    MovieJob job;
    job.width = int(size[0]), job.height = int(size[1]);
    // The frame file names are derived from OUTBASE; for example, clip.tif gives clip0001.tif
    // onward.
    job.pattern = MovieFramePattern(args.positional()[2]);
    const Rgb colour{uint8_t(background[0]), uint8_t(background[1]), uint8_t(background[2])};

    const std::unique_ptr<SurfaceMesh> mesh = ReadMesh(args.positional()[0], io.err);
    if (!mesh) return kExitFailure;
    // state and camera start as the view of a freshly loaded mesh. The script is read against
    // them, and the render lambda later changes these same objects.
    ViewerState state;
    Camera camera;
    camera.SetMeshBounds(mesh->bounds);
    // The camera needs the mesh bounds and the frame size before the script's frames are derived
    // from it.
    camera.SetClientSize(job.width, job.height);
    MovieScript read = ReadMovieScript(script, MovieFrameOf(state, camera));
    if (read.status != ScriptStatus::Ok) {
        io.err << "sulcan-tool: " << script << ": " << ScriptStatusMessage(read.status) << "\n";
        return kExitFailure;
    }
    // A limited script is only warned about; its frames are still made.
    if (read.limited) io.err << "sulcan-tool: " << script << ": " << msg::movie::kLimited << "\n";
    job.frames = std::move(read.frames);

    // The renderer is made only once the mesh and the script have been read successfully; its
    // failure text is printed as given.
    OffscreenRenderer renderer(job.width, job.height);
    if (!renderer.ok()) {
        io.err << "sulcan-tool movie: " << renderer.error() << "\n";
        return kExitFailure;
    }
    // The same paint as "render", one frame's state after another.
    job.render = [&](int, const MovieFrame& frame, RgbImage& image) {
        // The frame is applied to the camera and state captured by reference, and the scene is
        // then built from them, so each frame's view comes from these shared objects.
        ApplyMovieFrame(frame, camera, state);
        return renderer.Render(MakePaintScene(mesh.get(), camera, state, colour), image);
    };
    WorkerTask task;
    MakeMovieTask(task, job);
    const WorkerResult result =
        ConsoleWorker(io.err, &io.err == &std::cerr && StderrIsTerminal()).Run(task);
    // Cancellation is checked before the result, so it gets its own exit code and message.
    if (task.CancelRequested()) {
        io.err << "sulcan-tool movie: cancelled; the frames written were deleted\n";
        return kExitCancelled;
    }
    if (result != WorkerResult::Ok) {
        // job.written tells how far the task got, e.g. "3 of 120 frames written".
        io.err << "sulcan-tool movie: " << msg::movie::kErrorWriting << " (" << job.written
               << " of " << job.frames.size() << " frames written)\n";
        return kExitFailure;
    }
    io.out << "wrote " << job.written << " frames";
    // The range of file names is printed only when at least one frame was written.
    if (job.written > 0)
        io.out << ", " << MovieFrameName(job.pattern, 1) << " to "
               << MovieFrameName(job.pattern, job.written);
    io.out << " (" << job.width << "x" << job.height << ")\n";
    return kExitOk;
}

}  // namespace sulcan::tool
