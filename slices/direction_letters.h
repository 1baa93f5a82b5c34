#pragma once
// Where a slice view writes the anatomical directions (A/P, S/I, R/L): each edge's letter at
// the middle of that edge of the part of the picture on screen, moved off any crossbar or VOI
// line so that the lines stay visible wherever the user grabs them.
#include <vector>

#include "platform/rect.h"
#include "volume/anatomical_axes.h"

namespace sulcan {

// Client pixels [from, to) across a line: x for a vertical line, y for a horizontal one.
struct LineBand {
    int from = 0, to = 0;
};

struct DirectionLetterPlace {
    char letter = 0;
    Rect box;  // client pixels
    bool operator==(const DirectionLetterPlace&) const = default;
};

// Left, right, top and bottom letters in that order, each box `letter` large and `margin`
// pixels inside `shown` (the part of the zoomed picture in the client area). None when
// `shown` has no room for three letters across and down.
std::vector<DirectionLetterPlace> PlaceDirectionLetters(
    const EdgeLetters& letters, const Rect& shown, Size letter, int margin,
    const std::vector<LineBand>& verticalLines, const std::vector<LineBand>& horizontalLines);

}  // namespace sulcan
