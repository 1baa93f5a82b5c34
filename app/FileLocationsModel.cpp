/*
 * Works as an editable copy of the file-location settings for the file-locations dialog. The
 * constructor copies each location's path and auto-update flag, and SetPath, SetAutoUpdate and
 * Browse change only those copies. Ok writes every auto-update flag first and then every path back
 * to FileLocations. Dropping the model without calling Ok leaves the locations untouched.
 */
#include "app/FileLocationsModel.h"

#include "app/AppSettings.h"
#include "platform/text.h"

namespace sulcan {

FileLocationsModel::FileLocationsModel(FileLocations& locations, Ui& ui)
    : locations_(locations), ui_(ui) {
    for (int t = 0; t < kLocationCount; ++t) {
        paths_[t] = locations.GetLocation(t, false);
        autoUpdate_[t] = locations.autoUpdate(t) != 0;
    }
}

// An out-of-range type is ignored. Typed text is cut to kMaxPathLength characters.
void FileLocationsModel::SetPath(int type, const std::string& text) {
    if (IsLocationType(type)) paths_[type] = TruncateUtf8Chars(text, kMaxPathLength);
}

void FileLocationsModel::SetAutoUpdate(int type, bool on) {
    if (IsLocationType(type)) autoUpdate_[type] = on;
}

// The folder dialog opens at the location as currently resolved from the edited path. The method
// returns true only when a folder was chosen and kept.
bool FileLocationsModel::Browse(int type) {
    if (!IsLocationType(type)) return false;
    std::optional<std::string> folder = ui_.ChooseFolder(
        LocationInfoOf(type).browseTitle, locations_.ResolveLocation(type, paths_[type]));
    // A folder longer than the edit holds is refused: cut short it would name another one.
    if (!folder || TruncateUtf8Chars(*folder, kMaxPathLength) != *folder) return false;
    paths_[type] = *folder;
    return true;
}

void FileLocationsModel::Ok() {
    for (int t = 0; t < kLocationCount; ++t) locations_.SetAutoUpdate(t, autoUpdate_[t] ? 1 : 0);
    for (int t = 0; t < kLocationCount; ++t) locations_.SetLocation(paths_[t], t, true);
}

}  // namespace sulcan
