// The off-screen renderer of a sulcan-tool built without the GUI: "render" and "movie" say so.
#include "viewer3d/qt/offscreen_render.h"

namespace sulcan {

namespace {
const char* const kUnavailable =
    "not available: this sulcan-tool was built without the GUI (SULCAN_BUILD_GUI=OFF)";
}

struct OffscreenRenderer::Gl {};

OffscreenRenderer::OffscreenRenderer(int width, int height)
    : width_(width), height_(height), error_(kUnavailable) {}
OffscreenRenderer::~OffscreenRenderer() = default;
bool OffscreenRenderer::ok() const {
    return false;
}
bool OffscreenRenderer::Render(const PaintScene&, RgbImage&) {
    return false;
}

std::optional<RgbImage> RenderMeshOffscreen(const SurfaceMesh&, const OffscreenView&,
                                            std::string& error) {
    error = kUnavailable;
    return std::nullopt;
}

}  // namespace sulcan
