// The greyscale fitted to an anatomy: the window of its voxel values, and the brightness,
// contrast and gamma whose table spreads that window from black to white.
#include <gtest/gtest.h>

#include <vector>

#include "slices/grey_fit.h"
#include "slices/view_dialogs.h"
#include "volume/phantom.h"

namespace sulcan {
namespace {

bool InRanges(const GreyRegistryValues& v) {
    return v.brightness >= kBrightnessRange.minimum && v.brightness <= kBrightnessRange.maximum &&
           v.contrast >= kContrastRange.minimum && v.contrast <= kContrastRange.maximum &&
           v.gamma >= kGammaRange.minimum && v.gamma <= kGammaRange.maximum;
}

int Level(int value, const GreyRegistryValues& v) {
    return GreyLevel(value, GreyParametersFromRegistry(v));
}

AnatomyHistogram Counts(std::initializer_list<std::pair<int, uint64_t>> bins) {
    AnatomyHistogram h{};
    for (const auto& [value, count] : bins) h[value] += count;
    return h;
}

TEST(GreyFit, WindowIsThePercentilesOfTheNonZeroVoxels) {
    AnatomyHistogram ramp{};
    for (int v = 1; v <= 100; ++v) ramp[v] = 1;
    ramp[0] = 100000;  // background, left out
    AnatomyHistogram outliers{};
    for (int v = 50; v < 150; ++v) outliers[v] = 10;
    outliers[1] = outliers[255] = 1;  // under 1 % on either side
    const struct {
        const char* what;
        AnatomyHistogram histogram;
        GreyWindow window;
    } cases[] = {
        {"ramp", ramp, {1, 99}},
        {"outliers", outliers, {50, 149}},
        {"background only", Counts({{0, 1000}}), {0, 255}},
        {"nothing", AnatomyHistogram{}, {0, 255}},
        {"one value", Counts({{0, 10}, {77, 500}}), {0, 255}},
        {"two values", Counts({{30, 500}, {90, 500}}), {30, 90}},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentileWindow(c.histogram), c.window) << c.what;
}

// The ends of a window that the table can span come out black and white, the table climbs
// between them, and every value stays on its slider.
TEST(GreyFit, FittedTableSpansTheWindow) {
    const GreyWindow windows[] = {{0, 255},  {10, 200}, {1, 99},   {60, 120},
                                  {40, 250}, {5, 230},  {150, 250}};
    for (const GreyWindow& w : windows) {
        SCOPED_TRACE(::testing::Message() << w.low << ".." << w.high);
        const GreyRegistryValues v = FitGreyToWindow(w);
        EXPECT_TRUE(InRanges(v)) << v.brightness << " " << v.contrast << " " << v.gamma;
        EXPECT_LE(Level(w.low, v), 8);
        EXPECT_GE(Level(w.high, v), 247);
        EXPECT_NEAR(Level((w.low + w.high) / 2, v), 128, 24);
        for (int i = 1; i < 256; ++i) ASSERT_GE(Level(i, v), Level(i - 1, v)) << i;
    }
    // The whole range is the "Flat" preset, a straight line.
    EXPECT_EQ(FitGreyToWindow({0, 255}), (GreyRegistryValues{27, 13, 10}));
}

double RampError(const GreyRegistryValues& v, GreyWindow w) {
    double error = 0;
    for (int i = w.low; i <= w.high; ++i) {
        const double d = Level(i, v) - 255.0 * (i - w.low) / (w.high - w.low);
        error += d * d;
    }
    return error;
}

// Also where no table reaches both ends (too narrow, too high, too low for the brightness
// range), no setting on a grid over all three sliders comes closer to the ramp.
TEST(GreyFit, NoSettingComesCloserToTheRamp) {
    const GreyWindow windows[] = {{120, 126}, {200, 255}, {0, 40}, {10, 200}};
    for (const GreyWindow& w : windows) {
        SCOPED_TRACE(::testing::Message() << w.low << ".." << w.high);
        const GreyRegistryValues v = FitGreyToWindow(w);
        EXPECT_TRUE(InRanges(v));
        const double fitted = RampError(v, w);
        for (int gamma = kGammaRange.minimum; gamma <= kGammaRange.maximum; ++gamma)
            for (int contrast = 0; contrast <= 100; contrast += 4)
                for (int brightness = 0; brightness <= 100; brightness += 4)
                    ASSERT_LE(fitted, RampError({brightness, contrast, gamma}, w))
                        << brightness << " " << contrast << " " << gamma;
        EXPECT_LT(Level(w.low, v), Level(w.high, v));
    }
}

// Reading a window back off a table: from the greyscales of the presets and the edges, and
// from fitted tables, near the window they were fitted to.
TEST(GreyFit, WindowOfATableIsWhereItLeavesBlackAndReachesWhite) {
    const struct {
        const char* what;
        GreyRegistryValues grey;
        GreyWindow window;
    } cases[] = {
        {"default", {64, 43, 12}, {24, 97}},
        {"flat, never quite white", {27, 13, 10}, {1, 255}},
        {"all black", {0, 0, 10}, {254, 255}},
        {"all white", {100, 0, 10}, {0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowOfGrey(GreyParametersFromRegistry(c.grey)), c.window) << c.what;
    const GreyWindow fitted[] = {{10, 200}, {40, 250}, {60, 120}, {5, 230}, {1, 99}};
    for (const GreyWindow& w : fitted) {
        const GreyWindow back = WindowOfGrey(GreyParametersFromRegistry(FitGreyToWindow(w)));
        EXPECT_NEAR(back.low, w.low, 8) << w.low << ".." << w.high;
        EXPECT_NEAR(back.high, w.high, 8) << w.low << ".." << w.high;
    }
}

TEST(GreyFit, AnAnatomyWithoutAWindowGetsTheWholeRange) {
    const GreyRegistryValues whole = FitGreyToWindow({});
    const std::vector<uint8_t> zeros(64, 0), constant(64, 140);
    EXPECT_EQ(FitGreyToAnatomy(zeros.data(), zeros.size()), whole);
    EXPECT_EQ(FitGreyToAnatomy(constant.data(), constant.size()), whole);
    EXPECT_EQ(FitGreyToAnatomy(nullptr, 0), whole);
    EXPECT_EQ(FitGreyToWindow({90, 90}), whole);
    EXPECT_EQ(FitGreyToWindow({-5, 300}), whole);
}

// What the fit is for: a scan imported over the whole 0..255 range. The classic default
// paints its gray and white matter the same white; the fitted greyscale tells them apart.
TEST(GreyFit, SeparatesGrayFromWhiteInAFullRangeScan) {
    PhantomOptions o;
    o.size = kMinPhantomSize;
    o.background = 10, o.csf = 80, o.gray = 150, o.white = 200;
    const Phantom p = MakePhantom(o);
    const GreyRegistryValues fitted = FitGreyToAnatomy(p.anatomy.data(), p.anatomy.size());
    const GreyRegistryValues classic;
    EXPECT_EQ(Level(150, classic), Level(200, classic));
    EXPECT_GE(Level(200, fitted) - Level(150, fitted), 50);
    EXPECT_GE(Level(150, fitted) - Level(80, fitted), 50);
}

}  // namespace
}  // namespace sulcan
