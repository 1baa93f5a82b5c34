#pragma once
// "Make movie" without its window: the script and base names with their Browse dialogs, the
// frame size with its ranges, the starting values with and without a project, "Script file
// format", and what OK keeps.
#include <array>
#include <optional>
#include <string>

#include "platform/Ui.h"
#include "project/ProjectSettings.h"
#include "project/file_locations.h"
#include "viewer3d/movie_command.h"

namespace sulcan {

namespace msg::movie_dialog {
inline constexpr const char* kTitle = "Make movie";
inline constexpr const char* kScriptLabel = "Script file name";
inline constexpr const char* kBaseLabel = "Movie file base name";
inline constexpr const char* kWidthLabel = "Window width\n(160 - 1600 pixels)";
inline constexpr const char* kHeightLabel = "Window height\n(120 - 1200 pixels)";
inline constexpr const char* kBrowse = "Browse";
inline constexpr const char* kScriptFormat = "Script file format";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kCancel = "Cancel";
inline constexpr const char* kNote =
    "The TIFF images to make up the movie will be named using the base name with the frame "
    "number appended.  For example, if the base name is \"movie.tif\", the frames will be "
    "named \"movie0001.tif\", \"movie0002.tif\", etc.";
inline constexpr const char* kUntitledScript = "untitled.script";
inline constexpr const char* kUntitledBase = "untitled.TIFF";
inline constexpr const char* kScriptTitle = "Select movie script";
inline constexpr const char* kScriptFilter = "Movie scripts (*.script, *.*)|*.script;*.*||";
inline constexpr const char* kBaseTitle = "Select new output base name";
inline constexpr const char* kBaseFilter =
    "TIFF image files (*.TIFF,*.TIF)|*.tiff;*.tif|All files (*.*)|*.*||";
inline constexpr const char* kBaseExtension = "TIF";
inline constexpr const char* kFormatCaption = "Movie script file format";
}  // namespace msg::movie_dialog

// The text of "Script file format": the script's rules and every column, with its type and range.
const std::string& MovieScriptFormatText();

class MovieDialogModel {
  public:
    enum Field { kScript, kBase, kWidth, kHeight };
    static constexpr int kFieldCount = 4;
    static constexpr size_t kNameChars = 254;
    static constexpr int kMinWidth = 160, kMaxWidth = 1600, kMinHeight = 120, kMaxHeight = 1200;

    // With a project its movie frame size and names (absolute); without one 320 × 200 and
    // "untitled.script" and "untitled.TIFF" in the 3D mesh folder.
    MovieDialogModel(ProjectSettings* project, FileLocations& locations, Ui& ui);

    const std::string& text(int field) const { return texts_[size_t(field)]; }
    // Names keep their first 254 characters, as their edits do.
    void SetText(int field, std::string text);

    // The open dialog for the script and the save dialog for the base name, each starting on
    // the current name; a choice replaces it.
    void BrowseScript();
    void BrowseBase();

    // Checks the width and the height (the first refused shows its message and is returned,
    // -1 otherwise); then records the base name's folder as the 3D mesh folder and, with a
    // project, keeps the four values in it.
    int Ok();
    MovieSettings settings() const;

  private:
    ProjectSettings* project_;
    FileLocations& locations_;
    Ui& ui_;
    std::array<std::string, kFieldCount> texts_;
    MovieSettings accepted_;
};

}  // namespace sulcan
