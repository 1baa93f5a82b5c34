// The off-screen renderer of a sulcan-tool built without the GUI: "render" says so.
#include "viewer3d/qt/offscreen_render.h"

namespace sulcan {

std::optional<RgbImage> RenderMeshOffscreen(const SurfaceMesh&, const OffscreenView&,
                                            std::string& error) {
    error = "not available: this sulcan-tool was built without the GUI (SULCAN_BUILD_GUI=OFF)";
    return std::nullopt;
}

}  // namespace sulcan
