/*
 * Checks the movie-script reader on scripts given as text. Each script is parsed from a string
 * stream, starting from the fresh viewer's frame, and each frame it yields is compared with a
 * frame built by overwriting chosen columns of that same start frame. Scripts that must yield
 * nothing are written to a temporary folder and read back through the file reader, which must
 * return no frames and a status with a fixed message. Further checks turn a viewer state and
 * camera into a frame and back, and build numbered image names from a base name.
 */
#include "viewer3d/movie_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

// The frame before the first: the state of a fresh viewer.
MovieFrame Start() {
    // Every parse and every expected frame begins here, so a column that a script never sets
    // compares equal on both sides.
    return MovieFrameOf(ViewerState{}, Camera{});
}

// `start` with some columns changed.
MovieFrame With(std::initializer_list<std::pair<int, float>> changes, MovieFrame f = Start()) {
    // Each pair is a column index and its new value. A later pair for the same column overwrites
    // an earlier one. `f` is taken by value, so the default start frame is never touched.
    for (const auto& [column, value] : changes) f.values[size_t(column)] = value;
    return f;
}

MovieScript Parse(const std::string& text) {
    std::istringstream in(text);
    // The start frame is what the first line's asterisks and unset columns fall back to; the
    // "interpolate 1" case shows it as the first frame.
    return ParseMovieScript(in, Start());
}

// Lists only the columns that differ from the start frame, so a failed comparison shows just
// those. Values print with the stream's default six significant digits, so two frames differing
// only beyond that compare equal.
std::string Describe(const MovieFrame& f) {
    const MovieFrame s = Start();
    std::ostringstream out;
    for (int c = 0; c < kMovieColumns; ++c)
        if (f.values[size_t(c)] != s.values[size_t(c)])
            out << " [" << c << "]=" << f.values[size_t(c)];
    return out.str().empty() ? " (start)" : out.str();
}

// One parse case: the frames expected in order, and whether the parser must report that it limited
// some value.
struct ScriptCase {
    const char* name;
    std::string text;
    std::vector<MovieFrame> frames;
    bool limited = false;
};

TEST(MovieScript, FramesOfScripts) {
    // Each light has six position columns, so light 2's block starts six columns after light 1's.
    const int x = kColRotation, y = kColRotation + 1, z = kColRotation + 2;
    const int light1Position = kColLightPosition, light2Position = kColLightPosition + 6;
    // '1' and the spaces fill the reader's buffer exactly, so the '2' after them is read as a line
    // of its own.
    const std::string longLine = "1" + std::string(kMovieLineChars - 1, ' ') + "2\n";
    // The CR LF comes right after a full buffer, and no empty leftover line may appear between 3
    // and 4.
    const std::string fullLine = "3" + std::string(kMovieLineChars - 1, ' ') + "\r\n4\n";
    std::string allColumns = "sulcanmovie\n";
    // Offset 3 within a light's six position columns is its type. The parser turns any nonzero
    // type into 1 and marks the script limited, so these columns get 1 instead of 0.5.
    const auto isType = [](int c) {
        return c >= kColLightPosition && c < kColLightDirection && (c - kColLightPosition) % 6 == 3;
    };
    for (int c = 0; c < kMovieColumns; ++c)
        allColumns += IsMovieFlagColumn(c) || isType(c) ? "1 " : "0.5 ";
    allColumns += "77\n";  // a 194th column is not read
    // The frame that line must give: 0.5 everywhere, 1 in every flag column and in each light's
    // type column.
    MovieFrame all;
    all.values.fill(0.5f);
    for (int c = 0; c < kMovieColumns; ++c)
        if (IsMovieFlagColumn(c)) all.values[size_t(c)] = 1;
    for (int l = 0; l < ViewerState::kLights; ++l)
        all.values[size_t(light1Position + 6 * l + 3)] = 1;

    // "interpolate N" adds N frames stepping from the previous frame toward the next line's
    // values, the first a repeat, then the target itself. From 10 to 30 with N = 4 the step is 5:
    // 10, 15, 20, 25, then 30. The flag is 1 only from 25 on. At end of file the target is the
    // previous frame, so 10 appears four times.
    const ScriptCase cases[] = {
        {"only the header", "SulcanMovie\n", {}},
        {"header in any case, blanks trimmed, CR LF",
         " \tsulcanMOVIE  \r\n10\r\n",
         {With({{x, 10}})}},
        {"a lone number is the x rotation", "sulcanmovie\n10\n", {With({{x, 10}})}},
        {"asterisks keep values",
         "sulcanmovie\n10 20\n* * 30\n",
         {With({{x, 10}, {y, 20}}), With({{x, 10}, {y, 20}, {z, 30}})}},
        {"comments anywhere, an empty line repeats",
         "%a\nsulcanmovie\n%b\n10\n%c\n\n",
         {With({{x, 10}}), With({{x, 10}})}},
        {"the first non-number ends the line", "sulcanmovie\n5 abc 7\n", {With({{x, 5}})}},
        {"a number prefix is a number", "sulcanmovie\n5deg 7\n", {With({{x, 5}, {y, 7}})}},
        {"flags are integers",
         "sulcanmovie\n* * * * * * 2.7 0.9 -3\n",
         {With({{kColUseLighting, 1}, {kColShowLights, 0}, {kColShowPoint, 1}})}},
        {"every column, no more", allColumns, {all}},
        {"interpolate 1: a repeat and the target",
         "sulcanmovie\ninterpolate 1\n10 20\n",
         {Start(), With({{x, 10}, {y, 20}})}},
        {"interpolate 4: reals blend, flags switch after N / 2",
         "sulcanmovie\n10\nINTERPOLATE 4\n%skipped\n30 * * * * * 1\n",
         {With({{x, 10}}), With({{x, 10}}), With({{x, 15}}), With({{x, 20}}),
          With({{x, 25}, {kColUseLighting, 1}}), With({{x, 30}, {kColUseLighting, 1}})}},
        {"interpolate at the end of the file copies the previous frame",
         "sulcanmovie\n10\ninterpolate 2\n",
         {With({{x, 10}}), With({{x, 10}}), With({{x, 10}}), With({{x, 10}})}},
        {"interpolate without a number is ignored, below 1 is 1",
         "sulcanmovie\ninterpolate x\ninterpolate -5\n10\n",
         {Start(), With({{x, 10}})}},
        {"out-of-range values are limited",
         "sulcanmovie\n400 -60 0 0 -51 0.001\n",
         {With({{x, 360}, {y, -60}, {kColPan + 1, -50}, {kColZoom, 0.01f}})},
         true},
        {"overflow is out of range, underflow is 0",
         "sulcanmovie\n1e400 1e-400\n",
         {With({{x, 360}, {y, 0}})},
         true},
        {"infinities and NaN end the line",
         "sulcanmovie\n7 inf 8\nnan 9\n",
         {With({{x, 7}}), With({{x, 7}})}},
        {"a line longer than the buffer goes on as the next line",
         "sulcanmovie\n" + longLine,
         {With({{x, 1}}), With({{x, 2}})}},
        {"a line that fills the buffer exactly has no rest",
         "sulcanmovie\n" + fullLine,
         {With({{x, 3}}), With({{x, 4}})}},
    };
    for (const ScriptCase& c : cases) {
        const MovieScript s = Parse(c.text);
        EXPECT_EQ(s.status, ScriptStatus::Ok) << c.name;
        EXPECT_EQ(s.limited, c.limited) << c.name;
        // On a size mismatch ASSERT leaves the whole test, so the loop below never indexes past
        // either vector.
        ASSERT_EQ(s.frames.size(), c.frames.size()) << c.name;
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(Describe(s.frames[i]), Describe(c.frames[i])) << c.name << ", frame " << i;
    }

    // A light's type: 0 stays a wall of light, anything else becomes 1, with the warning.
    std::string text = "sulcanmovie\n";
    // Asterisks keep every column before light 1's type.
    for (int c = 0; c < light1Position + 3; ++c) text += "* ";
    // The 0 lands on light 1's type; after five asterisks the 0.5 lands on light 2's type, six
    // columns later.
    text += "0 * * * * * 0.5\n";
    MovieScript s = Parse(text);
    ASSERT_EQ(s.frames.size(), 1u);
    EXPECT_EQ(s.frames[0].values[size_t(light1Position + 3)], 0);
    EXPECT_EQ(s.frames[0].values[size_t(light2Position + 3)], 1);
    // Only the 0.5 changed to 1 can set this flag, since the other values are kept or 0.
    EXPECT_TRUE(s.limited);
}

TEST(MovieScript, ScriptsThatMakeNothing) {
    testing::TempDir dir;
    const struct {
        const char* name;
        std::string text;
        ScriptStatus status;
        std::string message;
    } cases[] = {
        {"empty", "", ScriptStatus::NoLines, msg::movie::kCannotRead},
        {"comments only", "% a\n%b\n", ScriptStatus::NoLines, msg::movie::kCannotRead},
        {"wrong header", "% a\nsulcan movie\n10\n", ScriptStatus::BadHeader, msg::movie::kInvalid},
        {"header not first", "10\nsulcanmovie\n", ScriptStatus::BadHeader, msg::movie::kInvalid},
        {"an interpolation beyond the frame limit", "sulcanmovie\n10\ninterpolate 100000\n",
         ScriptStatus::TooManyFrames, "Error - the script file makes more than 100000 frames!"},
        {"an interpolation count beyond any integer",
         "sulcanmovie\ninterpolate 99999999999999999999999\n", ScriptStatus::TooManyFrames,
         "Error - the script file makes more than 100000 frames!"},
    };
    for (const auto& c : cases) {
        // Every case overwrites the same file, so an earlier case cannot leak into a later one.
        testing::WriteWholeFile(dir / "s.script", c.text);
        const MovieScript s = ReadMovieScript(dir / "s.script", Start());
        EXPECT_EQ(s.status, c.status) << c.name;
        EXPECT_TRUE(s.frames.empty()) << c.name;
        // The two frame-limit cases share one message, whether the count is merely too large or
        // overflows any integer.
        EXPECT_EQ(ScriptStatusMessage(s.status), c.message) << c.name;
    }
    EXPECT_EQ(ReadMovieScript(dir / "missing.script", Start()).status, ScriptStatus::CannotOpen);
    EXPECT_EQ(ScriptStatusMessage(ScriptStatus::CannotOpen), "Error - Unable to open script file!");
    // A folder opens but cannot be read.
    EXPECT_EQ(ReadMovieScript(dir.path(), Start()).status, ScriptStatus::NoLines);

    // Just within the limit: 99999 frames.
    const MovieScript s = Parse("sulcanmovie\ninterpolate 99998\n");
    // With no line before it, "interpolate 99998" gives its 99998 frames plus the target, a copy
    // of the start: 99999. By contrast, "10" then "interpolate 100000" makes 1 + 100000 + 1.
    EXPECT_EQ(s.status, ScriptStatus::Ok);
    EXPECT_EQ(s.frames.size(), 99999u);
}

TEST(MovieScript, AFrameCarriesTheWholeViewerState) {
    ViewerState s;
    s.useLighting = 1, s.showLights = 1, s.pointsOnly = 1, s.smoothShading = 0;
    s.gloss = 0.25f;
    s.globalAmbient[2] = 0.5f;
    s.lightOn[7] = 1;
    s.lightDiffuse[7][1] = 0.125f;
    s.lightPosition[7][0] = -3, s.lightPosition[7][3] = 0, s.lightPosition[7][5] = 7;
    s.lightDirection[7][2] = -9;
    Camera camera;
    camera.SetMeshBounds({0, 10, 0, 10, 0, 10});
    camera.SetRotation(10, 20, 30);
    camera.SetZoom(2);
    camera.SetPan(1, -1);
    // The indexing below follows the per-light block widths: four diffuse values, six position
    // values and three direction values per light.
    const MovieFrame f = MovieFrameOf(s, camera);
    EXPECT_EQ(f.values[kColSmooth], 0);
    EXPECT_EQ(f.values[kColLightOn + 7], 1);
    EXPECT_EQ(f.values[kColLightDiffuse + 4 * 7 + 1], 0.125f);
    EXPECT_EQ(f.values[kColLightPosition + 6 * 7 + 5], 7);
    EXPECT_EQ(f.values[kColLightDirection + 3 * 7 + 2], -9);

    ViewerState applied;
    Camera other;
    other.SetMeshBounds({0, 10, 0, 10, 0, 10});
    // The second camera gets the same mesh bounds first, so applying the frame is compared under
    // the same mesh.
    ApplyMovieFrame(f, other, applied);
    EXPECT_NEAR(other.GetRotation().z, 30, 1e-3);
    EXPECT_NEAR(other.GetZoom(), 2, 1e-4);
    EXPECT_NEAR(other.GetPanY(), -1, 1e-4);
    // The state's bytes from the gloss on (lights included) are those of the original.
    ViewerState expected = s;
    // Rotation, pan and zoom pass through the camera and may come back rounded, so these are taken
    // from the result. Every other field must match `s` exactly.
    std::copy_n(applied.rotation, 3, expected.rotation);
    std::copy_n(applied.pan, 2, expected.pan);
    expected.zoom = applied.zoom;
    EXPECT_TRUE(applied == expected);
}

TEST(MovieScript, FrameNames) {
    const struct {
        std::string base;
        int frame;
        std::string name;
    } cases[] = {
        {"clip.TIFF", 1, "clip0001.TIFF"},     {"clip", 1, "clip0001.tif"},
        {"/m/clip.tif", 2, "/m/clip0002.tif"}, {"clip.Tiff", 10, "clip0010.Tiff"},
        {"clip.png", 1, "clip.png0001.tif"},   {"/a.tif/clip", 1, "/a.tif/clip0001.tif"},
        {"50%d%s.tif", 3, "50%d%s0003.tif"},   {"clip", 12345, "clip12345.tif"},
    };
    // A base ending in ".tif" in any case keeps that extension, with the four-digit number before
    // it. Any other base, including ".png" or ".tif" in a folder name, gets the number and ".tif"
    // appended. Numbers over four digits are written whole, and '%' in the base is kept literally.
    for (const auto& c : cases)
        EXPECT_EQ(MovieFrameName(MovieFramePattern(c.base), c.frame), c.name) << c.base;
}

}  // namespace
}  // namespace sulcan
