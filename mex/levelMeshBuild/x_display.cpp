#include "x_display.h"

#include <X11/Xlib.h>

// VTK's X render window aborts the whole process when it cannot reach a display, so the module
// asks first.
bool XDisplayAvailable() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}
