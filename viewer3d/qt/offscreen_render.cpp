/*
 * Paints the viewer's scene without a window: it makes sure a Qt application exists, then builds
 * an OpenGL context, an off-screen surface and a framebuffer with depth, all in one format. The
 * context is made current only inside the constructor, Render and the destructor, and is released
 * each time. RenderMeshOffscreen makes a renderer for each call, fits a camera to the mesh and the
 * picture size, and reads the painted framebuffer into a new image.
 */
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

#include "viewer3d/Viewer3DModel.h"
#include "viewer3d/qt/gl_painter.h"

namespace sulcan {

namespace {

// Compatibility profile for the fixed-function painter, a 24-bit depth buffer and no
// multisampling.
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
    // Opened with the default name, which comes from DISPLAY, and closed at once: only the test
    // matters.
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        error = std::string("cannot open the X display ") + display;
        return false;
    }
    XCloseDisplay(x);
    // Static because Qt's application object keeps using argc and argv after its constructor.
    static int argc = 1;
    static char name[] = "sulcan";
    static char* argv[] = {name, nullptr};
    // Set before the application exists, so that every surface made later gets this format.
    QSurfaceFormat::setDefaultFormat(ViewerFormat());
    // Kept until the process ends, as the one application object must be.
    new QGuiApplication(argc, argv);
    return true;
}

}  // namespace

struct OffscreenRenderer::Gl {
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

OffscreenRenderer::OffscreenRenderer(int width, int height) : width_(width), height_(height) {
    if (width < 1 || height < 1 || width > 32767 || height > 32767) {
        error_ = "the picture size is out of range";
        return;
    }
    if (!EnsureApplication(error_)) return;
    // Built locally and moved into gl_ only at the end, so every early return frees it and ok()
    // stays false.
    auto gl = std::make_unique<Gl>();
    gl->context.setFormat(ViewerFormat());
    gl->surface.setFormat(ViewerFormat());
    gl->surface.create();
    if (!gl->context.create() || !gl->surface.isValid() || !gl->context.makeCurrent(&gl->surface)) {
        error_ = "no OpenGL context could be made";
        return;
    }
    // Made while the context is current, since the framebuffer belongs to that context.
    gl->fbo =
        std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::Depth);
    if (!gl->fbo->isValid()) {
        gl->fbo.reset();
        gl->context.doneCurrent();
        error_ = "no off-screen framebuffer of that size could be made";
        return;
    }
    // This context's own lights and material.
    SetUpViewerContext();
    gl->context.doneCurrent();
    gl_ = std::move(gl);
}

OffscreenRenderer::~OffscreenRenderer() {
    if (!gl_) return;
    // The framebuffer goes with its context current.
    gl_->context.makeCurrent(&gl_->surface);
    gl_->fbo.reset();
    gl_->context.doneCurrent();
}

bool OffscreenRenderer::ok() const {
    return gl_ != nullptr;
}

bool OffscreenRenderer::Render(const PaintScene& scene, RgbImage& image) {
    // The image must match the framebuffer exactly, because ReadPicture reads width × height
    // pixels into it.
    if (!gl_ || image.width != width_ || image.height != height_ || !image.valid()) return false;
    if (!gl_->context.makeCurrent(&gl_->surface)) return false;
    const bool bound = gl_->fbo->bind();
    if (bound) {
        glViewport(0, 0, width_, height_);
        PaintViewerScene(scene);
        ReadPicture(image);
        gl_->fbo->release();
    }
    gl_->context.doneCurrent();
    return bound;
}

std::optional<RgbImage> RenderMeshOffscreen(const SurfaceMesh& mesh, const OffscreenView& view,
                                            std::string& error) {
    // Allocated first, so a bad size fails before any display or OpenGL work.
    std::optional<RgbImage> image = MakeRgbImage(view.width, view.height);
    if (!image) {
        error = "the picture size is out of range";
        return std::nullopt;
    }
    OffscreenRenderer renderer(view.width, view.height);
    if (!renderer.ok()) {
        error = renderer.error();
        return std::nullopt;
    }
    Camera camera;
    camera.SetMeshBounds(mesh.bounds);
    camera.SetClientSize(view.width, view.height);
    // The stored view goes on last, over a camera already given this mesh's bounds and the picture
    // size.
    ApplyStateToCamera(view.state, camera);
    if (!renderer.Render(MakePaintScene(&mesh, camera, view.state, view.background), *image)) {
        error = "the off-screen drawing failed";
        return std::nullopt;
    }
    return image;
}

}  // namespace sulcan
