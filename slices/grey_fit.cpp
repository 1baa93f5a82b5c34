#include "slices/grey_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace sulcan {

namespace {

// Gamma in tenths, as the registry and the slider keep it.
constexpr int kGammaLowest = 5, kGammaHighest = 30;

// The first value from 1 up at which the count of non-zero voxels up to it reaches `share`
// of them all.
int ValueAtShare(const AnatomyHistogram& h, uint64_t total, double share) {
    const double wanted = share * double(total);
    uint64_t below = 0;
    for (int v = 1; v < 256; ++v) {
        below += h[v];
        if (double(below) >= wanted) return v;
    }
    return 255;
}

// Squared distance of the table from the ramp over the window's values, each given as
// (i / 255)^(1 / gamma).
double RampError(const GreyParameters& p, GreyWindow w, const std::vector<double>& powers) {
    double error = 0;
    for (int i = w.low; i <= w.high; ++i) {
        const double ideal = 255.0 * (i - w.low) / (w.high - w.low);
        const double d = GreyLevelOfPower(powers[size_t(i - w.low)], p) - ideal;
        error += d * d;
    }
    return error;
}

int Hundredths(double v) {
    return int(std::lround(std::clamp(v, 0.0, 1.0) * 100));
}

}  // namespace

AnatomyHistogram HistogramOf(const uint8_t* values, size_t count) {
    AnatomyHistogram h{};
    for (size_t i = 0; i < count; ++i) ++h[values[i]];
    return h;
}

GreyWindow PercentileWindow(const AnatomyHistogram& histogram) {
    uint64_t total = 0;
    for (int v = 1; v < 256; ++v) total += histogram[v];
    if (total == 0) return {};
    const GreyWindow w{ValueAtShare(histogram, total, 0.01), ValueAtShare(histogram, total, 0.99)};
    return w.high > w.low ? w : GreyWindow{};
}

// The table is t(i) = contrast * 500000 * (v(i) - 0.5) + brightness * 120000 with
// v(i) = (i / 255)^(1 / gamma), and grey level t / 256 clamped to 0..255. For each gamma and
// contrast on the registry's grid, the brightness that puts t closest to the ramp in the least
// squares sense (clamping aside) and its neighbours are tried; the smallest distance from the
// ramp wins, gamma 1 first so that it wins ties.
GreyRegistryValues FitGreyToWindow(GreyWindow window) {
    if (window.low < 0 || window.high > 255 || window.high <= window.low) window = {};
    std::array<int, kGammaHighest - kGammaLowest + 1> gammas{};
    for (size_t n = 0; n < gammas.size(); ++n) gammas[n] = kGammaLowest + int(n);
    std::stable_sort(gammas.begin(), gammas.end(),
                     [](int a, int b) { return std::abs(a - 10) < std::abs(b - 10); });

    const int count = window.high - window.low + 1;
    // The middle of the ramp's grey level, as t.
    double rampMean = 0;
    for (int i = window.low; i <= window.high; ++i)
        rampMean += 65536.0 * (i - window.low) / (window.high - window.low) + 128;
    rampMean = std::min(rampMean / count, 65535.0);

    GreyRegistryValues best{27, 13, 10};  // "Flat": the whole range, linear
    double bestError = std::numeric_limits<double>::infinity();
    std::vector<double> powers(size_t(count), 0.0);
    for (const int g : gammas) {
        double powerMean = 0;
        for (int n = 0; n < count; ++n) {
            powers[size_t(n)] = std::pow((window.low + n) / 255.0, 10.0 / g);
            powerMean += powers[size_t(n)];
        }
        powerMean /= count;
        for (int c = 1; c <= 100; ++c) {
            const double centred = (rampMean - c / 100.0 * 500000.0 * (powerMean - 0.5)) / 120000;
            const int b0 = Hundredths(centred);
            for (int b = std::max(b0 - 3, 0); b <= std::min(b0 + 3, 100); ++b) {
                const GreyRegistryValues candidate{b, c, g};
                const double error =
                    RampError(GreyParametersFromRegistry(candidate), window, powers);
                if (error < bestError) bestError = error, best = candidate;
            }
        }
    }
    return best;
}

GreyWindow WindowOfGrey(const GreyParameters& p) {
    GreyWindow w{0, 255};
    for (int i = 0; i < 256; ++i) {
        const uint8_t level = GreyLevel(i, p);
        if (level == 0) w.low = i;
        if (level == 255) {
            w.high = i;
            break;
        }
    }
    if (w.high <= w.low) w.low = std::min(w.low, 254), w.high = w.low + 1;
    return w;
}

GreyRegistryValues FitGreyToAnatomy(const uint8_t* values, size_t count) {
    return FitGreyToWindow(PercentileWindow(HistogramOf(values, count)));
}

}  // namespace sulcan
