/*
 * Supplies each filter's help dialog with a caption, a file name and a fallback text from one
 * table indexed by FilterTopic, and builds the dialog text by trying the given folders in order
 * for the topic's help file. The first path that is a regular file and opens is read, up to
 * kFilterHelpFileLimit bytes, behind a "Reading from file" line. When no folder yields the file,
 * the built-in text is used instead. Both results pass through WithCrLf last.
 */
#include "mesh/filter_help.h"

#include <filesystem>
#include <fstream>

#include "platform/format.h"
#include "platform/paths.h"

namespace sulcan {

namespace {

// One row per topic; all three pointers refer to string literals, so they stay valid for the whole
// program.
struct TopicTexts {
    const char* caption;
    const char* file;
    const char* builtIn;
};

// Shown when the help file is not found: shorter than the files, but enough to set the
// parameters by.
constexpr TopicTexts kTopics[] = {
    {"Visualisation Toolkit Marching Cubes", "marchingcubes.txt",
     "The help file \"marchingcubes.txt\" was not found; here is a short description.\n"
     "\n"
     "The surface is built from a solid: the white matter inside the volume of interest,\n"
     "plus gray layers 1 to n when \"Between gray layers\" is chosen. The solid has one\n"
     "empty voxel all round, so its surface is closed.\n"
     "\n"
     "Visualisation Toolkit Marching Cubes lays the surface half way between the centres\n"
     "of solid voxels and their empty neighbours, cutting each cube of eight voxel\n"
     "centres with a few triangles. The surface follows the voxels with diagonal cuts\n"
     "across steps and corners.\n"
     "\n"
     "Cube faces turns every face between a solid and an empty voxel into a square of\n"
     "two triangles. The surface is blocky but shows the segmentation exactly, voxel for\n"
     "voxel.\n"
     "\n"
     "Either way the triangles face outward, and the mesh is scaled into millimetres by\n"
     "the voxel dimensions.\n"},
    {"Visualisation Toolkit Mesh Smoothing", "smoothing.txt",
     "The help file \"smoothing.txt\" was not found; here is a short description.\n"
     "\n"
     "Smoothing moves every point of the mesh part of the way toward the average of its\n"
     "neighbours, once per iteration. \"Smoothing 1\" runs before the decimation,\n"
     "\"Smoothing 2\" after it; either can be skipped.\n"
     "\n"
     "Convergence criterion: stop once no point moves further than this fraction of the\n"
     "bounding box diagonal in an iteration (0 runs every iteration).\n"
     "Maximum number of iterations: how many times the points are moved.\n"
     "Relaxation factor: how far a point moves in one iteration (0 to 1).\n"
     "Feature angle: triangles meeting at a larger angle form a feature edge.\n"
     "Edge angle: a point where an edge bends by more than this is a corner, kept still.\n"
     "Feature edge smoothing: move points on feature edges only along the edge.\n"
     "Boundary smoothing: smooth the points on the border of an open mesh too.\n"},
    {"Visualisation Toolkit Mesh Decimation", "decimation.txt",
     "The help file \"decimation.txt\" was not found; here is a short description.\n"
     "\n"
     "Decimation removes points where the surface is nearly flat and fills each hole\n"
     "with fewer triangles, until the mesh is down to the target number of triangles.\n"
     "It runs in iterations; after each one the error and the feature angle grow by\n"
     "their increments, up to their maxima.\n"
     "\n"
     "Feature angle: triangles meeting at a larger angle form a feature edge.\n"
     "Error: a point is removed only when it lies closer than this (a fraction of the\n"
     "longest side of the bounding box) to the plane of its neighbours.\n"
     "Iterations and sub-iterations: how often the removal runs, and repeats at the same\n"
     "error.\n"
     "Aspect ratio: the thinnest new triangle allowed (longest side over height).\n"
     "Degree: a point used by more triangles is never removed.\n"
     "Preserve edges: keep every point on a feature edge.\n"
     "Boundary vertex deletion: allow points on the border of an open mesh to go.\n"
     "Preserve topology: never close or open a hole, never split the mesh.\n"
     "\n"
     "Points carrying overlay colours, and their neighbours, are always kept.\n"},
};

// Indexes by the enum's value, so the rows of kTopics must stay in the order of FilterTopic
// (MarchingCubes, Smoothing, Decimation); a topic outside that range would read past the table.
const TopicTexts& TextsOf(FilterTopic topic) {
    return kTopics[int(topic)];
}

}  // namespace

const char* FilterHelpCaption(FilterTopic topic) {
    return TextsOf(topic).caption;
}

const char* FilterHelpFileName(FilterTopic topic) {
    return TextsOf(topic).file;
}

const char* FilterHelpBuiltIn(FilterTopic topic) {
    return TextsOf(topic).builtIn;
}

// The order sets the priority: a help file in the current folder wins over one beside the program.
// An empty program folder is skipped so the current folder is not tried twice.
std::vector<std::string> FilterHelpFolders() {
    std::vector<std::string> folders = {""};  // a bare name: the current folder
    const std::string program = ProgramFolder();
    if (!program.empty()) folders.push_back(program);
    return folders;
}

// Reserving twice the size covers the worst case of a text made only of line feeds. Example:
// "a\nb\r\n" becomes "a\r\nb\r\n", since only the first line feed lacks a carriage return before
// it.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
        // The test looks at the input character before the line feed, not at the output, so an
        // existing "\r\n" gets no second carriage return. A line feed at position 0 always gets
        // one.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

std::string FilterHelpText(FilterTopic topic, const std::vector<std::string>& folders) {
    const char* name = FilterHelpFileName(topic);
    for (const std::string& folder : folders) {
        const std::string path = WithTrailingSlash(folder) + name;
        std::error_code error;
        // The error_code overload reports a missing or unreadable path as false instead of
        // throwing, so such a folder is simply skipped.
        if (!std::filesystem::is_regular_file(path, error)) continue;
        // Binary mode keeps the file's own "\r\n" pairs, which WithCrLf then leaves as they are.
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        // The buffer is filled with at most kFilterHelpFileLimit bytes and then cut to the count
        // actually read, so a longer file is truncated at the limit and a shorter one keeps its
        // exact length.
        std::string body(kFilterHelpFileLimit, '\0');
        in.read(body.data(), std::streamsize(body.size()));
        body.resize(size_t(in.gcount()));
        return WithCrLf(Format(msg::vis::kReadingFromFile, name) + body);
    }
    // Reached only when no folder gave an openable regular file, including when `folders` is
    // empty.
    return WithCrLf(FilterHelpBuiltIn(topic));
}

}  // namespace sulcan
