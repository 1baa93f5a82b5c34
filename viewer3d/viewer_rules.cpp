/*
 * Window placement, repaint timing, spin angle and mouse-button state, as plain functions over
 * numbers.
 */
#include "viewer3d/viewer_rules.h"

#include <cmath>

namespace sulcan {

namespace {

void MoveBy(Rect& r, int dx, int dy) {
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

// Neither above the client area nor out of reach to its left.
void KeepTopAndRightEdge(Rect& r, const Rect& client) {
    // A top more than 5 above the client area moves down to the client area's top; a right edge
    // left of client.left + 75 moves right to that line.
    if (r.top < client.top - 5) MoveBy(r, 0, client.top - r.top);
    if (r.right < client.left + 75) MoveBy(r, client.left + 75 - r.right, 0);
}

}  // namespace

std::optional<Rect> PlaceViewerWindow(const WindowPlacement& stored, const Rect& client) {
    Rect r{stored.left, stored.top, stored.right, stored.bottom};
    if (!(r.left < r.right)) return std::nullopt;
    KeepTopAndRightEdge(r, client);
    if (r.left > client.right - 40) MoveBy(r, client.right - 40 - r.left, 0);
    if (r.top > client.bottom - 20) MoveBy(r, 0, client.bottom - 20 - r.top);
    // Run again because moving left or up can break the first two rules, so those rules win over
    // the limits on the right and bottom.
    KeepTopAndRightEdge(r, client);
    return r;
}

int RepaintInterval(int64_t paintMs) {
    if (paintMs < 0) paintMs = 0;
    // Rounded up to steps of 55 ms, plus one step: 0 gives 55, and 60 gives 165.
    return int((paintMs + 54) / 55 * 55 + 55);
}

bool RestartRepaintTimer(int current, int next) {
    // Restarts when the interval grows or falls below three quarters of the current one: from 220,
    // 165 is kept (660 < 660 fails) but 110 restarts.
    return current < next || 4 * next < 3 * current;
}

float SpinAngle(int64_t elapsedMs, float rpm) {
    const double minutes = double(elapsedMs) / 60000;
    double angle = std::fmod(minutes * rpm * 360, 360);
    if (angle < 0) angle += 360;
    return float(angle);
}

MouseTransition MousePress(int state, ViewerButton button) {
    MouseTransition t;
    t.state = state;
    const bool left = button == ViewerButton::Left;
    if (state == kMouseNone) {
        t.state = left ? kMouseLeft : kMouseRight;
        t.capture = true;
    } else if (state == (left ? kMouseRight : kMouseLeft)) {
        t.state = kMouseBoth;
    }
    return t;
}

MouseTransition MouseRelease(int state, ViewerButton button) {
    MouseTransition t;
    t.state = state;
    const bool left = button == ViewerButton::Left;
    if (state == (left ? kMouseLeft : kMouseRight)) {
        t.state = kMouseNone;
        t.release = t.clearLight = true;
    } else if (state == kMouseBoth) {
        t.state = left ? kMouseRight : kMouseLeft;
    }
    return t;
}

}  // namespace sulcan
