#include "x_display.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <ctime>

// A virtual display with many clients coming and going sometimes refuses a connection for a
// moment (EAGAIN from the socket), so a refusal is tried again for about half a second. Without
// DISPLAY there is nothing to wait for.
void* OpenXDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return nullptr;
    const timespec pause = {0, 25 * 1000 * 1000};
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        nanosleep(&pause, nullptr);
    }
    return nullptr;
}

void CloseXDisplay(void* display) {
    if (display != nullptr) XCloseDisplay(static_cast<Display*>(display));
}
