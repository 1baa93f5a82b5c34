#include "slices/direction_letters.h"

#include <algorithm>

namespace sulcan {

namespace {

// A pixel of room between a letter and a line.
bool Clear(int from, int to, const std::vector<LineBand>& lines) {
    return std::none_of(lines.begin(), lines.end(),
                        [&](const LineBand& l) { return from < l.to + 1 && l.from - 1 < to; });
}

// The start nearest `centred` within [lowest, highest] at which a box of `length` crosses none
// of the lines; `centred` itself when there is none.
int Slide(int centred, int length, int lowest, int highest, const std::vector<LineBand>& lines) {
    for (int d = 0; centred - d >= lowest || centred + d <= highest; ++d)
        for (const int start : {centred + d, centred - d})
            if (start >= lowest && start <= highest && Clear(start, start + length, lines))
                return start;
    return centred;
}

// The first start from `edge` going `step` (+1 or -1), at most `travel` pixels, at which a box
// of `length` crosses none of the lines; `edge` itself when there is none.
int Inward(int edge, int step, int travel, int length, const std::vector<LineBand>& lines) {
    for (int d = 0; d <= travel; ++d)
        if (Clear(edge + step * d, edge + step * d + length, lines)) return edge + step * d;
    return edge;
}

}  // namespace

std::vector<DirectionLetterPlace> PlaceDirectionLetters(
    const EdgeLetters& letters, const Rect& shown, Size letter, int margin,
    const std::vector<LineBand>& verticalLines, const std::vector<LineBand>& horizontalLines) {
    if (shown.width() < 3 * letter.width + 2 * margin ||
        shown.height() < 3 * letter.height + 2 * margin)
        return {};
    // Along its edge a letter moves off the lines across the edge; it moves inwards, up to a
    // quarter of the picture, off a line that runs along the edge (a VOI edge at the border).
    const int x = Slide(shown.left + (shown.width() - letter.width) / 2, letter.width,
                        shown.left + margin, shown.right - margin - letter.width, verticalLines);
    const int y = Slide(shown.top + (shown.height() - letter.height) / 2, letter.height,
                        shown.top + margin, shown.bottom - margin - letter.height, horizontalLines);
    const int across = shown.width() / 4, down = shown.height() / 4;
    const int leftX = Inward(shown.left + margin, 1, across, letter.width, verticalLines);
    const int rightX =
        Inward(shown.right - margin - letter.width, -1, across, letter.width, verticalLines);
    const int topY = Inward(shown.top + margin, 1, down, letter.height, horizontalLines);
    const int bottomY =
        Inward(shown.bottom - margin - letter.height, -1, down, letter.height, horizontalLines);
    auto place = [&](char c, int left, int top) {
        return DirectionLetterPlace{c, {left, top, left + letter.width, top + letter.height}};
    };
    return {place(letters.left, leftX, y), place(letters.right, rightX, y),
            place(letters.top, x, topY), place(letters.bottom, x, bottomY)};
}

}  // namespace sulcan
