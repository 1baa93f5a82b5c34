#include "viewer3d/qt/offscreen_render.h"

// Qt's OpenGL headers before the system's.
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <GL/gl.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/qt/gl_painter.h"

namespace sulcan {

namespace {

QSurfaceFormat ViewerFormat() {
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setSamples(0);
    return format;
}

// Qt ends the process when it cannot reach the display, so the display is tried first.
bool EnsureApplication(std::string& error) {
    if (QGuiApplication::instance()) return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        error = "no X display (DISPLAY is not set): run it under xvfb-run on a machine without one";
        return false;
    }
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        error = std::string("cannot open the X display ") + display;
        return false;
    }
    XCloseDisplay(x);
    static int argc = 1;
    static char name[] = "sulcan";
    static char* argv[] = {name, nullptr};
    QSurfaceFormat::setDefaultFormat(ViewerFormat());
    // Kept until the process ends, as the one application object must be.
    new QGuiApplication(argc, argv);
    return true;
}

}  // namespace

std::optional<RgbImage> RenderMeshOffscreen(const SurfaceMesh& mesh, const OffscreenView& view,
                                            std::string& error) {
    std::optional<RgbImage> image = MakeRgbImage(view.width, view.height);
    if (!image) {
        error = "the picture size is out of range";
        return std::nullopt;
    }
    if (!EnsureApplication(error)) return std::nullopt;

    QOpenGLContext context;
    context.setFormat(ViewerFormat());
    QOffscreenSurface surface;
    surface.setFormat(ViewerFormat());
    surface.create();
    if (!context.create() || !surface.isValid() || !context.makeCurrent(&surface)) {
        error = "no OpenGL context could be made";
        return std::nullopt;
    }
    bool drawn = false;
    {
        QOpenGLFramebufferObject fbo(view.width, view.height, QOpenGLFramebufferObject::Depth);
        if (fbo.isValid() && fbo.bind()) {
            glViewport(0, 0, view.width, view.height);
            SetUpViewerContext();
            Camera camera;
            camera.SetMeshBounds(mesh.bounds);
            camera.SetClientSize(view.width, view.height);
            ApplyStateToCamera(view.state, camera);
            PaintViewerScene(MakePaintScene(&mesh, camera, view.state, view.background));
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            const size_t row = size_t(view.width) * 3;
            std::vector<uint8_t> pixels(row * size_t(view.height));
            glReadPixels(0, 0, view.width, view.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            // OpenGL's rows go from the bottom up; the picture's from the top down.
            for (int y = 0; y < view.height; ++y)
                std::memcpy(image->Pixel(0, y), &pixels[size_t(view.height - 1 - y) * row], row);
            fbo.release();
            drawn = true;
        }
    }
    context.doneCurrent();
    if (!drawn) {
        error = "the off-screen drawing failed";
        return std::nullopt;
    }
    return image;
}

}  // namespace sulcan
