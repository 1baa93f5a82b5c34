#pragma once
// A greyscale that fits the anatomy: the brightness, contrast and gamma whose table comes
// closest to spreading the bulk of the head's voxels over the whole range from black to white.
// An imported scan fills 0..255, where the classic default paints gray and white matter the
// same white.
#include <array>
#include <cstddef>
#include <cstdint>

#include "slices/grey_table.h"

namespace sulcan {

using AnatomyHistogram = std::array<uint64_t, 256>;
AnatomyHistogram HistogramOf(const uint8_t* values, size_t count);

// The anatomy values to show as black and as white.
struct GreyWindow {
    int low = 0, high = 255;
    bool operator==(const GreyWindow&) const = default;
};

// The 1st and 99th percentile of the non-zero voxels (zero is the background around the head).
// The whole range when there are none or they all have one value.
GreyWindow PercentileWindow(const AnatomyHistogram& histogram);

// The values, each within its slider's range, whose table comes closest to the straight ramp
// from black at `window.low` to white at `window.high`. A window that is not one (high not
// above low) stands for the whole range.
GreyRegistryValues FitGreyToWindow(GreyWindow window);

// The window a greyscale shows: the last anatomy value still black and the first one white
// (0 and 255 when the table never gets there), always at least one value wide.
GreyWindow WindowOfGrey(const GreyParameters& p);

// Both together: the greyscale that fits these anatomy values.
GreyRegistryValues FitGreyToAnatomy(const uint8_t* values, size_t count);

}  // namespace sulcan
