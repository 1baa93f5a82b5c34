// The render window's X connection. Kept apart from the VTK code: Xlib's macros (None, Bool,
// Status) must not reach other headers, so the connection travels as void*.
#pragma once

// A new connection to the display DISPLAY names, or nullptr when none can be had.
void* OpenXDisplay();
void CloseXDisplay(void* display);
