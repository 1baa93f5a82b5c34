// Paint time of the 3D viewer on this machine's OpenGL (Mesa's software renderer under a
// virtual display): phantom white matter meshes of about 10^5 and 10^6 triangles, once with
// the strips the mesh stage builds and once as the same triangles drawn separately, painted
// into an off-screen framebuffer of the viewer's size while the camera turns. Prints the
// paint time, the frames per second, and the repaint interval the viewer's timer would take.
//
// Built with the GUI only; run by hand on a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/bench/sulcan-bench-viewer
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "mesh/isosurface.h"
#include "mesh/post_process.h"
#include "mesh/surface_volume.h"
#include "platform/console/ConsoleUi.h"
#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/picking.h"
#include "viewer3d/qt/gl_painter.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

using Clock = std::chrono::steady_clock;

// The white/gray boundary of an n³ phantom by marching cubes, packed and stripped as the
// build does it (no smoothing or decimation, which leave the triangle count as it is or cut it).
std::unique_ptr<SurfaceMesh> PhantomMesh(int n) {
    PhantomOptions o;
    o.size = n;
    o.handles = 2;
    const Phantom p = MakePhantom(o);
    std::optional<SolidVolume> solid = ExtractSolid(p.labels, p.dims, VoiBox::Whole(p.dims));
    std::vector<std::string> none;
    ConsoleUi ui(none, std::cerr);
    WorkingMesh mesh = MarchingCubesIsosurface(solid->bytes.data(), solid->dims, ui, TaskLink{});
    solid.reset();
    return BuildVertexArrays(mesh, true, 0.5f, TaskLink{});
}

std::unique_ptr<SurfaceMesh> AsSeparateTriangles(const SurfaceMesh& in) {
    auto out = std::make_unique<SurfaceMesh>();
    out->attributes = in.attributes;
    out->bounds = in.bounds;
    out->vertices.reserve(size_t(in.TotalTriangles()) * 3);
    ForEachTriangle(in, [&](int64_t, int64_t a, int64_t b, int64_t c) {
        for (int64_t v : {a, b, c}) out->vertices.push_back(in.vertices[size_t(v)]);
        ++out->triangleCount;
    });
    return out;
}

struct Timing {
    double medianMs, minMs;
};

// Paints `frames` turning views after two unmeasured ones.
Timing PaintFrames(const SurfaceMesh& mesh, int width, int height, int frames, bool points) {
    Camera camera;
    camera.SetMeshBounds(mesh.bounds);
    camera.SetClientSize(width, height);
    ViewerState state;
    state.pointsOnly = points;
    std::vector<double> ms;
    for (int f = -2; f < frames; ++f) {
        camera.SetRotation(-60, 7.0f * float(f), 20);
        const PaintScene scene = MakePaintScene(&mesh, camera, state, Rgb{});
        const Clock::time_point start = Clock::now();
        PaintViewerScene(scene);
        const double t = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (f >= 0) ms.push_back(t);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

int Run(int argc, char** argv) {
    int width = 800, height = 600;
    std::vector<int> sizes = {152, 480};  // about 10^5 and 10^6 triangles
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--size")
            std::sscanf(argv[i + 1], "%dx%d", &width, &height);
        else if (name == "--phantoms")
            sizes = {std::atoi(argv[i + 1])};
    }
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setSamples(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    QOpenGLContext context;
    QOffscreenSurface surface;
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::cerr << "no OpenGL context\n";
        return 1;
    }
    QOpenGLFramebufferObject fbo(width, height, QOpenGLFramebufferObject::Depth);
    fbo.bind();
    SetUpViewerContext();
    const GlInfo gl = ReadGlInfo();
    std::printf("renderer: %s, %s\npicture: %dx%d\n\n", gl.renderer.c_str(), gl.version.c_str(),
                width, height);
    std::printf("%-9s %10s %8s %8s %10s %9s %7s %13s\n", "phantom", "triangles", "strips", "layout",
                "paint ms", "best ms", "fps", "timer ms (Hz)");
    for (const int n : sizes) {
        const std::unique_ptr<SurfaceMesh> stripped = PhantomMesh(n);
        const std::unique_ptr<SurfaceMesh> separate = AsSeparateTriangles(*stripped);
        const int frames = stripped->TotalTriangles() > 500000 ? 12 : 40;
        for (const SurfaceMesh* m : {stripped.get(), separate.get()}) {
            const Timing t = PaintFrames(*m, width, height, frames, false);
            const int interval = RepaintInterval(int64_t(t.medianMs + 0.5));
            std::printf("%-9s %10lld %8zu %8s %10.1f %9.1f %7.1f %7d (%4.1f)\n",
                        (std::to_string(n) + "^3").c_str(), (long long)m->TotalTriangles(),
                        m->strips.size(), m == stripped.get() ? "strips" : "separate", t.medianMs,
                        t.minMs, 1000 / t.medianMs, interval, 1000.0 / interval);
            std::fflush(stdout);
        }
    }
    fbo.release();
    context.doneCurrent();
    return 0;
}

}  // namespace
}  // namespace sulcan

int main(int argc, char** argv) {
    return sulcan::Run(argc, argv);
}
