#pragma once
// Helpers of the 3D viewer's widget tests: the phantom's white-matter mesh, the background the
// tests seed, colour texts, and opening a mesh in the main window's viewer.
#include <QString>
#include <memory>
#include <string>

#include "mesh/SurfaceMesh.h"
#include "platform/Ui.h"

namespace sulcan {
class C3DFrame;
class CMainFrame;
class MemoryProfile;
}  // namespace sulcan

namespace sulcan::testing {

inline constexpr Rgb kViewerBackground{10, 20, 30};

// The preferences before the application reads them: the viewer's background colour.
void SeedViewerBackground(MemoryProfile& profile);
// "r,g,b", so that a failed comparison says which colour it saw.
std::string Text(Rgb colour);
// True on the offscreen platform, which has no OpenGL widget.
bool NeedsDisplay();
// The white/gray boundary of a 64³ phantom with one handle, as "Build Visualisation" makes it.
const SurfaceMesh& PhantomWhiteMatter();
// Triggers the main window's command, which must exist and be enabled.
void TriggerAction(CMainFrame& frame, const QString& text);
// Opens the viewer on the mesh at a fixed place and size.
C3DFrame& OpenViewer(CMainFrame& frame, std::unique_ptr<SurfaceMesh> mesh);

}  // namespace sulcan::testing
