#pragma once
// The small rules of the viewer window: where it opens, how often it repaints, how the mouse
// buttons combine and how far the spin turns.
#include <cstdint>
#include <optional>

#include "platform/rect.h"
#include "project/ViewerState.h"

namespace sulcan {

// The stored normal rectangle moved into the parent's client area (the window keeps its
// size), or none when no rectangle was stored (left not below right).
std::optional<Rect> PlaceViewerWindow(const WindowPlacement& stored, const Rect& client);

// The repaint timer's interval after a paint of `paintMs`: the next multiple of 55 ms at or
// above the paint time, plus 55.
int RepaintInterval(int64_t paintMs);
// Whether the running timer (interval `current`, 0 before the first paint) is replaced: when
// it is faster than the new interval or more than a third slower.
bool RestartRepaintTimer(int current, int next);
// The paint shows the wait cursor while the interval exceeds a second.
inline bool PaintShowsWaitCursor(int interval) {
    return interval > 1000;
}

// The spin's turn after `elapsedMs` at `rpm` revolutions per minute, in degrees 0..360.
float SpinAngle(int64_t elapsedMs, float rpm);

// The mouse state: 0 no button, 1 left, 2 right, 3 both.
enum MouseState { kMouseNone = 0, kMouseLeft = 1, kMouseRight = 2, kMouseBoth = 3 };
enum class ViewerButton { Left, Right };

struct MouseTransition {
    int state = kMouseNone;
    bool capture = false;     // the first button went down
    bool release = false;     // the last button came up: release the mouse
    bool clearLight = false;  // and the selected light
};
MouseTransition MousePress(int state, ViewerButton button);
MouseTransition MouseRelease(int state, ViewerButton button);

}  // namespace sulcan
