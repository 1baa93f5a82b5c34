/*
 * Keeps a crash-recovery copy of the classification and offers it back when a project is loaded.
 * WriteRecoveryFile writes the classification, with the current VOI, in the class file format
 * through a file that only replaces the recovery file on commit. OfferRecovery compares write
 * times, asks the user, and lends the recovery file to the load without letting it become the
 * project's own classification file. DiscardRecovery deletes the file.
 */
#include "volume/recovery.h"

#include <filesystem>
#include <system_error>

#include "platform/byte_io.h"
#include "platform/format.h"
#include "project/ProjectSettings.h"
#include "volume/CSulcanDoc.h"
#include "volume/class_commands.h"
#include "volume/class_file.h"

namespace sulcan {

namespace fs = std::filesystem;

namespace {

// The time a file was last written, or nothing when it does not exist.
std::optional<fs::file_time_type> WrittenAt(const std::string& path) {
    // The error_code overload of last_write_time does not throw, so a missing file only sets ec.
    std::error_code ec;
    if (path.empty()) return std::nullopt;
    const fs::file_time_type t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return t;
}

}  // namespace

std::string RecoveryPath(const ProjectSettings& settings) {
    return SidecarPath(settings.projectPath(), msg::recovery::kExtension);
}

bool WriteRecoveryFile(const CSulcanDoc& doc) {
    const std::string path = RecoveryPath(doc.settings());
    // A classification whose size does not equal the voxel count is not written, so the writer
    // never reads past a short buffer.
    if (path.empty() || doc.classification().size() != doc.dims().voxels()) return false;
    ReplacingFile file;
    if (!file.Open(path, "wb")) return false;
    const ClassWriteResult r =
        WriteClassVolume(file.get(), ClassHeaderOf(doc, doc.GetVoi()), doc.classification().data());
    // Commit is only reached when the write succeeded, so a failed write never replaces an earlier
    // recovery file.
    return r.status == ClassWriteStatus::Ok && file.Commit();
}

bool OfferRecovery(CSulcanDoc& doc, Ui& ui) {
    namespace m = msg::recovery;
    const ProjectSettings& s = doc.settings();
    const std::string path = RecoveryPath(s);
    const std::optional<fs::file_time_type> kept = WrittenAt(path);
    if (!kept) return false;
    const std::string own = s.FileName(ProjectFile::Classification, true);
    // When the classification has no file of its own yet, the project file's write time is what
    // the recovery copy must beat.
    const std::optional<fs::file_time_type> saved = WrittenAt(own.empty() ? s.projectPath() : own);
    // Equal times do not count as newer, so in that case the recovery file is still offered.
    if (saved && *saved > *kept) {  // saved after the crash's last autosave: nothing to offer
        DiscardRecovery(s);
        return false;
    }
    const Question q{m::kCaption,
                     {Format(m::kText, path.c_str()), m::kQuestion},
                     {m::kRecover, m::kDiscard},
                     0,
                     -1};
    // Any answer but the first button, Recover, deletes the recovery file.
    if (ui.Ask(q) != 0) {
        DiscardRecovery(s);
        return false;
    }
    // The project keeps its own classification file: the recovery file is only lent.
    const std::string name = s.FileName(ProjectFile::Classification, false);
    // The name and the modified flag are taken before the load so they can be put back after it.
    const bool modified = s.modified();
    if (!LoadClassification(doc, ui, path)) {
        // A failed load leaves the recovery file on disk.
        ui.Message(Format(m::kUnreadable, path.c_str()), m::kCaption, Buttons::Ok, Icon::Exclamation);
        return false;
    }
    doc.settings().SetFileName(ProjectFile::Classification, name);
    doc.settings().SetModified(modified);
    // The recovered data counts as an unsaved change.
    doc.SetClassificationChanged(true);
    return true;
}

void DiscardRecovery(const ProjectSettings& settings) {
    const std::string path = RecoveryPath(settings);
    // The result of std::remove is ignored, so a missing file is not an error.
    if (!path.empty()) std::remove(path.c_str());
}

}  // namespace sulcan
