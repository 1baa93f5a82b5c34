#pragma once
// The viewer's drawing with fixed-function OpenGL, shared by the window and the off-screen
// renderer: one place for the paint and the selection pass. Every call needs a current
// compatibility-profile context.
#include <cstdint>
#include <string>

#include "slices/tiff_writer.h"
#include "viewer3d/paint_scene.h"

namespace sulcan {

// The context's set-up on creation: depth test, counter-clockwise front faces, back faces
// culled, vertex colours driving the material's ambient and diffuse colour, a white specular.
void SetUpViewerContext();

// Clears to the background and draws the scene: projection, lights in eye coordinates, the
// model matrix, the separate triangles in one draw and every strip in its own, the highlight
// boxes and the light markers. Returns when the drawing is finished, so that its time can be
// measured.
void PaintViewerScene(const PaintScene& scene);

// The selection pass at (x, y) of a viewport of width × height pixels, y counted from its
// bottom, through a 2 × 2 pixel pick region: the name of the nearest triangle, 0 when none is
// hit.
uint32_t PickTriangleName(const PaintScene& scene, int x, int y, int width, int height);

// The selection pass of the scene's light markers (whether or not the paint shows them): the
// nearest light's number 1..8, 0 when no marker is hit.
int PickLightName(const PaintScene& scene, int x, int y, int width, int height);

// The lower-left width × height pixels of the bound framebuffer into `image` (of that size),
// rows from the top.
void ReadPicture(RgbImage& image);
// A picture (rows from the top) drawn over the top-left of the bound framebuffer, whose
// viewport is width × height.
void DrawPicture(const RgbImage& image, int width, int height);

struct GlInfo {
    std::string vendor, renderer, version, extensions;
};
GlInfo ReadGlInfo();

}  // namespace sulcan
