#pragma once
// Movie scripts: one line per frame of the viewer's state (camera, display flags, lights) in
// 193 columns, with comments, "*" for a kept value, short lines and "interpolate N"; and the
// names of the numbered TIFF frames. Script files come from anywhere: every line is read as
// untrusted text.
#include <array>
#include <istream>
#include <string>
#include <vector>

#include "project/ViewerState.h"
#include "viewer3d/camera.h"

namespace sulcan {

namespace msg::movie {
inline constexpr const char* kCannotOpen = "Error - Unable to open script file!";
inline constexpr const char* kCannotRead = "Error - Unable to read script file!";
inline constexpr const char* kInvalid = "Error - invalid movie script file!";
inline constexpr const char* kLimited =
    "Warning - some values in script file were out of range and were limited";
inline constexpr const char* kTooManyFrames = "Error - the script file makes more than %d frames!";
inline constexpr const char* kErrorWriting = "Error writing TIFF sequence";
inline constexpr const char* kHeader = "sulcanmovie";
inline constexpr const char* kInterpolate = "interpolate";
}  // namespace msg::movie

inline constexpr int kMovieColumns = 193;
// The longest piece of a line read at once; the rest of a longer line is the next line.
inline constexpr size_t kMovieLineChars = 4094;
// A script is refused beyond this many frames: an "interpolate" count from a hostile file
// must not run the frame list out of memory.
inline constexpr int kMaxMovieFrames = 100000;

// Script columns, counted from 0 (the script's column 1).
enum MovieColumn : int {
    kColRotation = 0,  // x, y, z
    kColPan = 3,       // x, y
    kColZoom = 5,
    kColUseLighting = 6,  // flags 6..11
    kColShowLights = 7,
    kColShowPoint = 8,
    kColShowSlice = 9,
    kColSmooth = 10,
    kColPointsOnly = 11,
    kColGloss = 12,
    kColAmbient = 13,       // R, G, B, A
    kColLightOn = 17,       // flags, one per light
    kColLightAmbient = 25,  // R, G, B, A per light
    kColLightDiffuse = 57,
    kColLightSpecular = 89,
    kColLightPosition = 121,   // x, y, z, w, cut-off, exponent per light
    kColLightDirection = 169,  // x, y, z per light
};

// Flags are read as integers and switch, not blend, when frames are interpolated.
bool IsMovieFlagColumn(int column);

// The complete viewer state of one frame, in column order; flags hold 0 or 1.
struct MovieFrame {
    std::array<float, kMovieColumns> values{};
    bool operator==(const MovieFrame&) const = default;
};

// The viewer's state as a frame: rotations, pans and zoom from the live camera, the rest from
// the state.
MovieFrame MovieFrameOf(const ViewerState& state, const Camera& camera);
// Zoom, pan and rotation to the camera, then the flags, gloss, ambient and lights to the state.
void ApplyMovieFrame(const MovieFrame& frame, Camera& camera, ViewerState& state);
// Every value into its range (a light's w: 0, or 1 for any other value); true when one changed.
bool LimitMovieFrame(MovieFrame& frame);

enum class ScriptStatus { Ok, CannotOpen, NoLines, BadHeader, TooManyFrames };

struct MovieScript {
    ScriptStatus status = ScriptStatus::Ok;
    std::vector<MovieFrame> frames;
    // A value of the script was out of range and has been limited.
    bool limited = false;
};

// The frames of a script; `start` stands for the frame before the first.
MovieScript ParseMovieScript(std::istream& in, const MovieFrame& start);
MovieScript ReadMovieScript(const std::string& path, const MovieFrame& start);
// The message of a failed read (kTooManyFrames with its limit), or empty.
std::string ScriptStatusMessage(ScriptStatus status);

// Frame k of a movie is written to prefix + k as "%04d" + suffix.
struct FrameNamePattern {
    std::string prefix, suffix;
    bool operator==(const FrameNamePattern&) const = default;
};
// A base name ending in ".tif" or ".tiff" (any case) keeps its extension as typed after the
// number; any other gets the number and ".tif".
FrameNamePattern MovieFramePattern(const std::string& baseName);
// The name is put together, never formatted from the base name: a "%" in it stays a "%".
std::string MovieFrameName(const FrameNamePattern& pattern, int frame);

}  // namespace sulcan
