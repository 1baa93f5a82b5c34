/*
 * Checks the start-up logic without a window. It covers command-line parsing into StartupOptions,
 * the placement of the main window and its three view panes on a desktop rectangle, the
 * recent-projects list, and CSulcanApp saving command-line values. Most tests run a table of
 * inputs through one function and compare every field. A MemoryProfile is shared by objects
 * created one after another, so what one object writes, the next one reads back.
 */
#include <gtest/gtest.h>

#include "app/CSulcanApp.h"
#include "app/RecentProjects.h"
#include "app/startup_options.h"
#include "app/window_placement.h"
#include "platform/MemoryProfile.h"

namespace sulcan {
namespace {

TEST(StartupOptions, RangesAndForms) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> layers, zx, zy, zz;
        bool registration;
    };
    // The table shows these rules. A zoom of 5 or 2 is kept, a layers value of 99 is kept, and 0
    // or "3x" leaves the field empty. "-zoom" sets all three axes and a later "-zoomz" replaces
    // the z value. An option name is never taken as the value of the option before it. The
    // registration switches are recognised in any case and with either prefix.
    const Case cases[] = {
        {{"-zoom", "5"}, {}, 5, 5, 5, false},
        {{"/zoom", "12"}, {}, {}, {}, {}, false},
        {{"-layers", "0"}, {}, {}, {}, {}, false},
        {{"-layers", "99", "-zoomy", "2"}, 99, {}, 2, {}, false},
        {{"-Zoom", "5"}, {}, {}, {}, {}, false},  // names are case-sensitive
        {{"-zoom", "5", "-zoomz", "7"}, {}, 5, 5, 7, false},
        {{"-zoom"}, {}, {}, {}, {}, false},
        {{"-zoom", "-layers", "4"}, 4, {}, {}, {}, false},
        {{"brain.qxp", "-zoomx", "3x"}, {}, {}, {}, {}, false},
        {{"/REGSERVER"}, {}, {}, {}, {}, true},
        {{"-UnregServer"}, {}, {}, {}, {}, true},
    };
    for (const Case& c : cases) {
        StartupOptions o = ParseStartupOptions(c.args);
        // Every case has at least one argument, so args[0] is valid and names the failing case.
        std::string name = c.args[0];
        EXPECT_EQ(o.layers, c.layers) << name;
        EXPECT_EQ(o.zoom[0], c.zx) << name;
        EXPECT_EQ(o.zoom[1], c.zy) << name;
        EXPECT_EQ(o.zoom[2], c.zz) << name;
        EXPECT_EQ(o.serverRegistration, c.registration) << name;
    }
    // The value after "-mri" is used up by that option, so only the "-class" value ends up in
    // classification.
    EXPECT_EQ(ParseStartupOptions({"-mri", "a.dat", "-class", "b.class"}).classification, "b.class");
}

TEST(StartupOptions, FilesToOpenAndTheScreenshot) {
    struct Case {
        std::vector<std::string> args;
        std::string file, screenshot;
        int width, height;
        bool error;
    };
    // A bare argument becomes the file to open only when it has a project or scan extension such
    // as .qxp, .DAT or .nii.gz. The size stays at 1024 by 768 unless "--size" has a valid WxH
    // form; "800" and "20x600" are errors.
    const Case cases[] = {
        {{"/home/me/p.qxp"}, "/home/me/p.qxp", "", 1024, 768, false},  // a path, not an option
        {{"-zoom", "2", "brain.DAT"}, "brain.DAT", "", 1024, 768, false},
        {{"-mri", "/scans/a.dat"}, "", "", 1024, 768, false},  // an option's value
        {{"notes.txt"}, "", "", 1024, 768, false},
        {{"-zoom", "2", "/scans/sub-01_T1w.nii.gz"}, "/scans/sub-01_T1w.nii.gz", "", 1024, 768,
         false},
        {{"--screenshot", "o.png", "--size", "800x600", "p.qxp"}, "p.qxp", "o.png", 800, 600, false},
        {{"--screenshot", "o.png", "--size", "800"}, "", "o.png", 1024, 768, true},
        {{"--screenshot", "o.png", "--size", "20x600"}, "", "o.png", 1024, 768, true},
        {{"--screenshot"}, "", "", 1024, 768, true},
    };
    for (const Case& c : cases) {
        const StartupOptions o = ParseStartupOptions(c.args);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(o.file, c.file);
        EXPECT_EQ(o.screenshot, c.screenshot);
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        // error holds a message, and an empty message means the parse succeeded.
        EXPECT_EQ(!o.error.empty(), c.error);
    }
}

TEST(WindowPlacement, Rules) {
    const Rect desktop{0, 0, 1920, 1080};
    struct Case {
        const char* name;
        Rect stored, placed;
    };
    // A window that fills the whole desktop is replaced by 1024 by 768 centred on it:
    // (1920-1024)/2 = 448 and (1080-768)/2 = 156. Narrow or low windows grow to 200 pixels and are
    // moved back inside the desktop, for example 1900..1920 becomes 1720..1920.
    const Case cases[] = {
        {"whole desktop", desktop, {448, 156, 1472, 924}},
        {"inside", {100, 100, 900, 700}, {100, 100, 900, 700}},
        {"clamped", {-50, -20, 2500, 700}, {0, 0, 1920, 700}},
        {"swapped", {900, 700, 100, 100}, {100, 100, 900, 700}},
        {"narrow", {300, 100, 350, 600}, {300, 100, 500, 600}},
        {"narrow at the right edge", {1900, 100, 1920, 600}, {1720, 100, 1920, 600}},
        {"low", {100, 1000, 900, 1050}, {100, 880, 900, 1080}},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceMainWindow(c.stored, desktop), c.placed) << c.name;
}

// The panes tile the area exactly, side by side or two over two with the viewer last.
TEST(WindowPlacement, ThreeViewPanes) {
    // The area is 1201 by 801 pixels, odd sizes that no even split divides. Summing the pane areas
    // therefore catches gaps left by rounding.
    const Rect area{10, 20, 1211, 821};
    for (const bool viewer : {false, true}) {
        const std::vector<Rect> panes = ThreeViewPanes(area, viewer);
        ASSERT_EQ(panes.size(), viewer ? 4u : 3u);
        int64_t covered = 0;
        for (const Rect& p : panes) {
            EXPECT_GT(p.width(), 0);
            EXPECT_GT(p.height(), 0);
            covered += int64_t(p.width()) * p.height();
        }
        EXPECT_EQ(covered, int64_t(area.width()) * area.height());
        EXPECT_EQ(panes.front().left, area.left);
        EXPECT_EQ(panes.front().top, area.top);
        EXPECT_EQ(panes.back().right, area.right);
        EXPECT_EQ(panes.back().bottom, area.bottom);
    }
    // Without the viewer the three panes sit in one row. With it they form two rows of two, and
    // the fourth pane starts where the second one ends.
    EXPECT_EQ(ThreeViewPanes(area, false)[1].top, area.top);     // a row
    EXPECT_EQ(ThreeViewPanes(area, true)[2].left, area.left);    // a second row
    EXPECT_EQ(ThreeViewPanes(area, true)[3].top, ThreeViewPanes(area, true)[1].bottom);
}

TEST(RecentProjects, NewestFirstThreeAtMostWrittenAtOnce) {
    MemoryProfile profile;
    {
        RecentProjects r(profile);
        // Adding "/b.qxp" again moves it to the front without a duplicate, and the list keeps
        // three entries, so "/a.qxp" drops out.
        for (const char* p : {"/a.qxp", "/b.qxp", "/c.qxp", "/d.qxp", "/b.qxp"}) r.Add(p);
        EXPECT_EQ(r.Entry(0), "/b.qxp");
        EXPECT_EQ(r.Entry(1), "/d.qxp");
        EXPECT_EQ(r.Entry(2), "/c.qxp");
        EXPECT_EQ(r.Entry(3), "");
    }
    // The keys are numbered from 1, so File2 holds Entry(1).
    EXPECT_EQ(profile.GetString("Recent File List", "File2", ""), "/d.qxp");
    RecentProjects again(profile);
    again.Remove(0);
    EXPECT_EQ(again.Entry(0), "/d.qxp");
    // This is checked while `again` is still alive, so Remove writes the emptied third key to the
    // profile at once.
    EXPECT_EQ(profile.GetString("Recent File List", "File3", "?"), "");
}

}  // namespace
}  // namespace sulcan

namespace sulcan {
namespace {

// A layers value of 0 is rejected, so the stored 7 survives. In the second run, "-zoom 12" is
// ignored and only "-zoomy 2" applies, so x and z keep the stored 5, giving {5, 2, 5}. "-layers
// 12" is already saved while `again` lives.
TEST(CSulcanApp, CommandLineValuesPersistAndOutOfRangeOnesAreIgnored) {
    MemoryProfile profile;
    profile.SetInt("Settings", "NGrayLayers", 7);
    {
        CSulcanApp app({"-zoom", "5", "-layers", "0"}, profile);
        EXPECT_FALSE(app.endsAtOnce());
    }
    for (const char* z : {"Zoomx", "Zoomy", "Zoomz"}) EXPECT_EQ(profile.GetInt("Settings", z, 0), 5);
    EXPECT_EQ(profile.GetInt("Settings", "NGrayLayers", 0), 7);
    CSulcanApp again({"-zoom", "12", "-zoomy", "2", "-layers", "12"}, profile);
    EXPECT_EQ(again.settings().zoom(), (std::array<int, 3>{5, 2, 5}));
    EXPECT_EQ(profile.GetInt("Settings", "NGrayLayers", 0), 12);
    EXPECT_TRUE(CSulcanApp({"/RegServer"}, profile).endsAtOnce());
}

}  // namespace
}  // namespace sulcan
