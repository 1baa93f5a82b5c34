#pragma once
// The texts of the sheet's "Information" buttons: a help file shipped with the program, or a
// built-in description of the filter when the file cannot be found.
#include <string>
#include <vector>

namespace sulcan {

enum class FilterTopic { MarchingCubes, Smoothing, Decimation };

namespace msg::vis {
inline constexpr const char* kReadingFromFile = "Reading from file \"%s\":\n";
}  // namespace msg::vis

// Most bytes taken from a help file.
inline constexpr size_t kFilterHelpFileLimit = 30000;

// The dialog's caption ("Visualisation Toolkit Marching Cubes", ...).
const char* FilterHelpCaption(FilterTopic topic);
// "marchingcubes.txt", "smoothing.txt" or "decimation.txt".
const char* FilterHelpFileName(FilterTopic topic);
// What the dialog shows when no help file opens.
const char* FilterHelpBuiltIn(FilterTopic topic);

// Where the help files are looked for: the current folder, then the program's folder.
std::vector<std::string> FilterHelpFolders();

// The text of the dialog: the help file from the first of `folders` where it opens, read up
// to kFilterHelpFileLimit bytes behind the line "Reading from file ...", or the built-in
// description. Line feeds become carriage return plus line feed, as a multi-line edit wants.
std::string FilterHelpText(FilterTopic topic, const std::vector<std::string>& folders);

// "\n" -> "\r\n"; a line already ending in "\r\n" is left alone.
std::string WithCrLf(const std::string& text);

}  // namespace sulcan
