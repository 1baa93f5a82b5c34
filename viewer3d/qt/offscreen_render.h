#pragma once
// The viewer's paint into an off-screen framebuffer, for pictures made without a window (the
// command line's "render"). No Qt in this header: the tool is built without the GUI too, and
// then links a stand-in that says the renderer is not available.
#include <optional>
#include <string>

#include "mesh/SurfaceMesh.h"
#include "platform/Ui.h"
#include "project/ViewerState.h"
#include "slices/tiff_writer.h"

namespace sulcan {

struct OffscreenView {
    int width = 640, height = 480;
    // The camera fields (rotation, pan, zoom), the display flags and the lights.
    ViewerState state;
    Rgb background;
};

// The picture as the viewer would paint the mesh in a client area of that size, rows from the
// top. Needs an X display (the program makes its own application object when none exists);
// on failure nothing, with the reason in `error`.
std::optional<RgbImage> RenderMeshOffscreen(const SurfaceMesh& mesh, const OffscreenView& view,
                                            std::string& error);

}  // namespace sulcan
