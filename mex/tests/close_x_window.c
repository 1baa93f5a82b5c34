/* close_x_window TITLE WIDTH HEIGHT SECONDS: waits up to SECONDS for a shown window of that
 * title and size on the display and asks it to close, as a window manager's close button does
 * (a WM_DELETE_WINDOW message). Exits 0 once one is asked, 1 when none appeared in time, 2 on a
 * usage error or without a display. Tests use it to end a module's "show until closed" call.
 * The size tells the awaited window from other windows of the same title. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int Matches(Display* display, Window window, const char* title, int width, int height) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return 0;
    if (attributes.map_state != IsViewable || attributes.width != width ||
        attributes.height != height)
        return 0;
    char* name = NULL;
    int same = XFetchName(display, window, &name) && name != NULL && strcmp(name, title) == 0;
    if (name != NULL) XFree(name);
    return same;
}

/* The first matching window at or below `window`: with a window manager the client's window
 * sits inside a frame. */
static Window Find(Display* display, Window window, const char* title, int width, int height) {
    if (Matches(display, window, title, width, height)) return window;
    Window root, parent, *children = NULL;
    unsigned int count = 0;
    Window found = None;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == None; ++i)
            found = Find(display, children[i], title, width, height);
        if (children != NULL) XFree(children);
    }
    return found;
}

/* A window destroyed while it is looked at gives BadWindow; Xlib's default handler would end
 * the program. The search just goes on. */
static int IgnoreError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static void AskToClose(Display* display, Window window) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: close_x_window TITLE WIDTH HEIGHT SECONDS\n");
        return 2;
    }
    const int width = atoi(argv[2]), height = atoi(argv[3]);
    const double seconds = atof(argv[4]);
    const struct timespec step = {0, 20 * 1000 * 1000};
    double waited = 0;
    /* A busy virtual display sometimes refuses a connection for a moment. */
    Display* display = NULL;
    for (; display == NULL && waited < seconds; waited += 0.02) {
        display = XOpenDisplay(NULL);
        if (display == NULL) nanosleep(&step, NULL);
    }
    if (display == NULL) {
        fprintf(stderr, "close_x_window: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreError);
    for (; waited < seconds; waited += 0.02) {
        Window window = Find(display, DefaultRootWindow(display), argv[1], width, height);
        if (window != None) {
            AskToClose(display, window);
            XCloseDisplay(display);
            return 0;
        }
        nanosleep(&step, NULL);
    }
    XCloseDisplay(display);
    fprintf(stderr, "close_x_window: no %dx%d window \"%s\" within %g s\n", width, height, argv[1],
            seconds);
    return 1;
}
