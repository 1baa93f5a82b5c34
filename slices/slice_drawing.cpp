/*
 * Keeps the drawing tables consistent with one display format. A new format rebuilds the grey
 * table and, through SetColours, both the display colours and the palette from the same RGB
 * entries. Grey parameters are stored only when the table accepts them.
 */
#include "slices/slice_drawing.h"

#include <algorithm>

namespace sulcan {

SliceDrawing::SliceDrawing(DisplayFormat format) : format_(format) {
    colours_.rgb = DefaultDisplayColoursRgb();
    SetFormat(format);
}

void SliceDrawing::SetFormat(DisplayFormat format) {
    format_ = format;
    greyTable_.Build(grey_, format_);
    SetColours(colours_.rgb);
}

bool SliceDrawing::SetGrey(const GreyParameters& p) {
    if (!greyTable_.Build(p, format_)) return false;
    grey_ = p;
    return true;
}

void SliceDrawing::SetOverlayOpacity(int percent) {
    overlayOpacity_ = std::clamp(percent, 0, 100);
}

void SliceDrawing::SetColours(const ColourTableRgb& rgb) {
    colours_ = BuildDisplayColours(rgb, format_);
    palette_ = BuildPalette(rgb);
}

}  // namespace sulcan
