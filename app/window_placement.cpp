/*
 * Fits a stored main-window rectangle into the desktop, or centres a default-sized window when the
 * stored rectangle equals the desktop. It also splits an area into the three or four panes of the
 * three-view layout.
 */
#include "app/window_placement.h"

#include <algorithm>
#include <utility>

namespace sulcan {

namespace {

// Clamps and orders one axis [lo, hi] into [min, max] with at least `minimum` length.
void FitAxis(int& lo, int& hi, int min, int max, int minimum) {
    lo = std::clamp(lo, min, max);
    hi = std::clamp(hi, min, max);
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo < minimum) {
        // Example on a desktop 0..1920 with lo=1800 and hi=1850: hi becomes 2000, so lo moves back
        // to 1720 and hi to 1920.
        hi = lo + minimum;
        if (hi > max) {  // shift back inside
            lo -= hi - max;
            hi = max;
            // On a desktop axis shorter than the minimum, lo stops at min and the length stays
            // below the minimum.
            lo = std::max(lo, min);
        }
    }
}

}  // namespace

Rect PlaceMainWindow(const Rect& stored, const Rect& desktop) {
    // A stored rectangle equal to the desktop is treated as having no usable placement.
    if (stored == desktop) {
        const int w = std::min(kDefaultWindowWidth, desktop.width());
        const int h = std::min(kDefaultWindowHeight, desktop.height());
        // On a desktop narrower than 1024, w is the desktop width and the window starts at its
        // left edge.
        const int left = desktop.left + (desktop.width() - w) / 2;
        const int top = desktop.top + (desktop.height() - h) / 2;
        return {left, top, left + w, top + h};
    }
    Rect r = stored;
    FitAxis(r.left, r.right, desktop.left, desktop.right, kMinimumWindowSize);
    FitAxis(r.top, r.bottom, desktop.top, desktop.bottom, kMinimumWindowSize);
    return r;
}

}  // namespace sulcan

namespace sulcan {

std::vector<Rect> ThreeViewPanes(const Rect& area, bool withViewer) {
    const auto at = [](int from, int to, int part, int parts) {
        // Integer division: thirds of 0..1000 fall at 333 and 666, and the last pane takes the
        // remainder, so neighbours share edges and the panes tile the area exactly.
        return from + (to - from) * part / parts;
    };
    if (!withViewer) {
        const int first = at(area.left, area.right, 1, 3), second = at(area.left, area.right, 2, 3);
        return {{area.left, area.top, first, area.bottom},
                {first, area.top, second, area.bottom},
                {second, area.top, area.right, area.bottom}};
    }
    const int middle = at(area.left, area.right, 1, 2), row = at(area.top, area.bottom, 1, 2);
    // Order: top-left, top-right, bottom-left, bottom-right.
    return {{area.left, area.top, middle, row},
            {middle, area.top, area.right, row},
            {area.left, row, middle, area.bottom},
            {middle, row, area.right, area.bottom}};
}

}  // namespace sulcan
