#pragma once
// Recovery of unsaved hand correction: while a project's classification has changes that are
// not saved, the program writes it now and then to a recovery file beside the project (in the
// classification file's format, never over the user's own file). After a crash the next load
// of the project offers it back.
#include <string>

#include "platform/Ui.h"

namespace sulcan {

class CSulcanDoc;
class ProjectSettings;

namespace msg::recovery {
inline constexpr const char* kExtension = ".recover";
inline constexpr const char* kCaption = "Unsaved work found";
inline constexpr const char* kText =
    "This project has changes to its classification that were never saved: Sulcan kept them "
    "in %s when it last saved them automatically.";
inline constexpr const char* kQuestion =
    "Recover them as unsaved changes, or discard them for good?";
inline constexpr const char* kRecover = "Recover";
inline constexpr const char* kDiscard = "Discard";
inline constexpr const char* kUnreadable = "The unsaved work could not be read back: %s";
}  // namespace msg::recovery

// NAME.qxp.recover beside the project file; empty for a project without a file.
std::string RecoveryPath(const ProjectSettings& settings);
// Writes the document's classification to its recovery file (beside it, then moved into
// place) without touching the document's flags. False when it could not be written.
bool WriteRecoveryFile(const CSulcanDoc& doc);
// After a load: when a recovery file is newer than the classification file (or the project
// file, while the classification has none) asks to recover or discard it. Recover loads it as
// an unsaved change; Discard deletes it. True when the document took it.
bool OfferRecovery(CSulcanDoc& doc, Ui& ui);
// The project's recovery file goes: after a save or close nothing is left to recover.
void DiscardRecovery(const ProjectSettings& settings);

}  // namespace sulcan
