#include "viewer3d/viewer_rules.h"

#include <gtest/gtest.h>

namespace sulcan {
namespace {

WindowPlacement Stored(int left, int top, int right, int bottom) {
    WindowPlacement p;
    p.left = left, p.top = top, p.right = right, p.bottom = bottom;
    return p;
}

TEST(ViewerPlacement, TheStoredRectangleIsMovedWithinReach) {
    const Rect client{0, 0, 800, 600};
    const struct {
        Rect stored, placed;
    } cases[] = {
        {{10, 20, 410, 320}, {10, 20, 410, 320}},         // inside: kept
        {{10, -4, 410, 296}, {10, -4, 410, 296}},         // up to 5 above the top is allowed
        {{10, -100, 410, 200}, {10, 0, 410, 300}},        // above: down to the top
        {{-500, 20, 50, 320}, {-475, 20, 75, 320}},       // off to the left: 75 pixels stay
        {{900, 20, 1300, 320}, {760, 20, 1160, 320}},     // off to the right: 40 pixels stay
        {{10, 700, 410, 1000}, {10, 580, 410, 880}},      // below: 20 pixels stay
        {{-1000, 800, -900, 1000}, {-25, 580, 75, 780}},  // off both ways
    };
    for (const auto& k : cases) {
        const auto placed = PlaceViewerWindow(
            Stored(k.stored.left, k.stored.top, k.stored.right, k.stored.bottom), client);
        ASSERT_TRUE(placed);
        EXPECT_EQ(*placed, k.placed) << k.stored.left << "," << k.stored.top;
    }
    // A client area too small for the rules: the top and left ones are applied last.
    EXPECT_EQ(PlaceViewerWindow(Stored(100, 100, 120, 130), {0, 0, 30, 10}), (Rect{55, 0, 75, 30}));
    EXPECT_FALSE(PlaceViewerWindow(Stored(0, 0, 0, 0), client));     // nothing stored
    EXPECT_FALSE(PlaceViewerWindow(Stored(50, 0, 10, 90), client));  // reversed
}

TEST(RepaintTimer, IntervalIsTheNextMultipleOf55PlusOne) {
    const struct {
        int64_t paint;
        int interval;
    } cases[] = {{0, 55}, {1, 110}, {54, 110}, {55, 110}, {56, 165}, {1000, 1100}, {-3, 55}};
    for (const auto& k : cases) EXPECT_EQ(RepaintInterval(k.paint), k.interval) << k.paint;
}

TEST(RepaintTimer, RestartsWhenTooFastOrAThirdTooSlow) {
    EXPECT_TRUE(RestartRepaintTimer(0, 55));     // the first paint starts it
    EXPECT_TRUE(RestartRepaintTimer(110, 165));  // paints got slower
    EXPECT_FALSE(RestartRepaintTimer(165, 165));
    EXPECT_FALSE(RestartRepaintTimer(165, 165 - 40));  // 4 × 125 = 500 is not below 495
    EXPECT_TRUE(RestartRepaintTimer(165, 110));        // 440 < 495
    EXPECT_FALSE(PaintShowsWaitCursor(1000));
    EXPECT_TRUE(PaintShowsWaitCursor(1045));
}

TEST(Spin, AngleFollowsTheElapsedTime) {
    EXPECT_FLOAT_EQ(SpinAngle(15000, 1), 90);   // a quarter minute at 1 rpm
    EXPECT_FLOAT_EQ(SpinAngle(100, 60), 36);    // 60 rpm: a turn per second
    EXPECT_NEAR(SpinAngle(60000, 1), 0, 1e-3);  // whole turns drop out
    EXPECT_FLOAT_EQ(SpinAngle(500, 0), 0);
    EXPECT_FLOAT_EQ(SpinAngle(-15000, 1), 270);  // never negative
}

TEST(MouseStateTable, ButtonsCombineAndSeparate) {
    using B = ViewerButton;
    const struct {
        bool press;
        B button;
        int before, after;
        bool capture, release;
    } rows[] = {
        {true, B::Left, 0, 1, true, false},
        {true, B::Left, 2, 3, false, false},
        {true, B::Right, 0, 2, true, false},
        {true, B::Right, 1, 3, false, false},
        {false, B::Left, 1, 0, false, true},
        {false, B::Left, 3, 2, false, false},
        {false, B::Right, 2, 0, false, true},
        {false, B::Right, 3, 1, false, false},
        // Everything else leaves the state as it was.
        {true, B::Left, 1, 1, false, false},
        {true, B::Right, 3, 3, false, false},
        {false, B::Left, 0, 0, false, false},
        {false, B::Left, 2, 2, false, false},
        {false, B::Right, 1, 1, false, false},
    };
    for (const auto& r : rows) {
        const MouseTransition t =
            r.press ? MousePress(r.before, r.button) : MouseRelease(r.before, r.button);
        EXPECT_EQ(t.state, r.after) << r.press << int(r.button) << r.before;
        EXPECT_EQ(t.capture, r.capture) << r.press << int(r.button) << r.before;
        EXPECT_EQ(t.release, r.release) << r.press << int(r.button) << r.before;
        EXPECT_EQ(t.clearLight, r.release);
    }
}

}  // namespace
}  // namespace sulcan
