#pragma once
// The viewer's paint into an off-screen framebuffer, for pictures made without a window (the
// command line's "render" and "movie"). No Qt in this header: the tool is built without the
// GUI too, and then links a stand-in that says the renderer is not available.
#include <memory>
#include <optional>
#include <string>

#include "mesh/SurfaceMesh.h"
#include "platform/Ui.h"
#include "project/ViewerState.h"
#include "slices/tiff_writer.h"
#include "viewer3d/paint_scene.h"

namespace sulcan {

// An OpenGL context of its own with a framebuffer of one size, set up as the viewer's; it
// paints scenes and reads them back. Needs an X display (the program makes its own application
// object when none exists). Used on the thread that made it.
class OffscreenRenderer {
  public:
    OffscreenRenderer(int width, int height);
    ~OffscreenRenderer();
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    // Whether the context and framebuffer exist; if not, the reason.
    bool ok() const;
    const std::string& error() const { return error_; }
    // The scene painted at the framebuffer's size and read into `image` (of that size, rows
    // from the top); false when the renderer or the image is not usable.
    bool Render(const PaintScene& scene, RgbImage& image);

  private:
    struct Gl;
    std::unique_ptr<Gl> gl_;
    int width_, height_;
    std::string error_;
};

struct OffscreenView {
    int width = 640, height = 480;
    // The camera fields (rotation, pan, zoom), the display flags and the lights.
    ViewerState state;
    Rgb background;
};

// The picture as the viewer would paint the mesh in a client area of that size, rows from the
// top; on failure nothing, with the reason in `error`.
std::optional<RgbImage> RenderMeshOffscreen(const SurfaceMesh& mesh, const OffscreenView& view,
                                            std::string& error);

}  // namespace sulcan
