// Frames per second of a movie made headless, as "Make movie" and "sulcan-tool movie" make it:
// a 300-frame spin of a phantom's white matter (built as "Build Visualisation" builds it, lit by
// the light "Add light" places), each frame painted into an off-screen framebuffer, read back
// and written as a TIFF file by the frame worker. Beside it, the paint and read-back alone and
// the TIFF writes alone, so that the share of each shows.
//
// Built with the GUI only; run by hand on a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/sulcan-bench-movie [--phantom N]
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/build_job.h"
#include "platform/console/ConsoleUi.h"
#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/lights.h"
#include "viewer3d/movie_command.h"
#include "viewer3d/qt/offscreen_render.h"
#include "volume/CSulcanDoc.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 300;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct NoSink : WorkerSink {
    void Post(WorkerPost) override {}
};

std::unique_ptr<SurfaceMesh> PhantomWhiteMatter(int n) {
    PhantomOptions o;
    o.size = n;
    o.handles = 1;
    const Phantom p = MakePhantom(o);
    CSulcanDoc doc;
    doc.StartNewProject(p.anatomy, p.dims);
    doc.InstallClassification(p.labels);
    doc.settings().SetGrayLayers(0);
    doc.settings().SetFlag(ProjectSettings::Flag::SaveOutput, 0);
    std::vector<std::string> none;
    ConsoleUi ui(none, std::cerr);
    NoSink sink;
    WorkerTask task;
    task.Attach(sink);
    return BuildVisualisation(doc, ui, task);
}

int Run(int argc, char** argv) {
    int phantom = 128;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--phantom") == 0) phantom = std::atoi(argv[i + 1]);
    const std::unique_ptr<SurfaceMesh> mesh = PhantomWhiteMatter(phantom);
    if (!mesh) {
        std::cerr << "the mesh build failed\n";
        return 1;
    }
    char folder[] = "/tmp/sulcan-movie-XXXXXX";
    if (!mkdtemp(folder)) {
        std::cerr << "no temporary folder\n";
        return 1;
    }
    std::printf("phantom %d^3: %lld triangles; %d frames, a full turn about y, one light\n\n",
                phantom, (long long)mesh->TotalTriangles(), kFrames);
    std::printf("%-11s %9s %9s %14s %13s %12s\n", "frame", "total s", "fps", "paint+read ms",
                "TIFF write ms", "TIFF MB/s");
    for (const auto& [width, height] : {std::pair{320, 200}, {1280, 1024}}) {
        ViewerState state;
        state.useLighting = 1;
        AddLight(state);
        Camera camera;
        camera.SetMeshBounds(mesh->bounds);
        camera.SetClientSize(width, height);
        std::ostringstream script;
        script << "sulcanmovie\n";
        for (int k = 0; k < kFrames; ++k) script << "-70 " << 360.0 * k / kFrames << " 0\n";
        std::istringstream in(script.str());
        MovieJob job;
        job.frames = ParseMovieScript(in, MovieFrameOf(state, camera)).frames;
        job.width = width, job.height = height;
        job.pattern = MovieFramePattern(std::string(folder) + "/frame.tif");

        OffscreenRenderer renderer(width, height);
        if (!renderer.ok()) {
            std::cerr << renderer.error() << "\n";
            return 1;
        }
        double drawing = 0;
        job.render = [&](int, const MovieFrame& frame, RgbImage& image) {
            const Clock::time_point start = Clock::now();
            ApplyMovieFrame(frame, camera, state);
            const bool drawn =
                renderer.Render(MakePaintScene(mesh.get(), camera, state, Rgb{}), image);
            drawing += Seconds(start);
            return drawn;
        };
        WorkerTask task;
        MakeMovieTask(task, job);
        NoSink sink;
        task.Attach(sink);
        const Clock::time_point start = Clock::now();
        task.RunEntry();
        const double total = Seconds(start);
        if (job.written != kFrames) {
            std::cerr << "only " << job.written << " frames were written\n";
            return 1;
        }
        const double writing = total - drawing;
        const double megabytes = double(kFrames) * width * height * 3 / 1e6;
        std::printf("%-11s %9.2f %9.1f %14.2f %13.2f %12.0f\n",
                    (std::to_string(width) + "x" + std::to_string(height)).c_str(), total,
                    kFrames / total, 1000 * drawing / kFrames, 1000 * writing / kFrames,
                    megabytes / writing);
        std::fflush(stdout);
        for (int k = 1; k <= kFrames; ++k) std::remove(MovieFrameName(job.pattern, k).c_str());
    }
    rmdir(folder);
    return 0;
}

}  // namespace
}  // namespace sulcan

int main(int argc, char** argv) {
    return sulcan::Run(argc, argv);
}
