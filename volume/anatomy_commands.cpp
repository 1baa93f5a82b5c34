/*
 * Commands that read, replace and write anatomy volumes, joining the anatomy file format to the
 * document and the user's dialogs. ReadChecked is the shared read step. LoadAnatomy installs its
 * result directly. ReplaceAnatomy goes through ReadAnatomyForReplace, which asks what to do with
 * the classification when sizes differ; it then offers to save and rebuilds the classification
 * before installing the anatomy and notifying views. The document's suppress-messages flag
 * carries, between steps, whether the user has already been told something, so callers skip their
 * generic failure message. SaveVoiAsAnatomy writes a box and keeps the scan sidecar only for the
 * whole volume.
 */
#include "volume/anatomy_commands.h"

#include <new>

#include "platform/format.h"
#include "platform/paths.h"
#include "volume/class_commands.h"
#include "volume/file_error.h"
#include "volume/messages.h"
#include "volume/volume_resize.h"

namespace sulcan {

namespace {

// The reading steps both readers share: no message except for dimensions out of range.
std::optional<AnatomyVolume> ReadChecked(CSulcanDoc& doc, Ui& ui, const std::string& path) {
    // Cleared first so that a flag left set by an earlier command does not silence this read's
    // generic failure message.
    doc.SetSuppressMessages(false);
    AnatomyVolume volume;
    const AnatomyReadStatus status = ReadAnatomyFile(path, volume);
    // Only this failure gets its own message. Every other failure returns with the flag clear, so
    // ReplaceAnatomy shows kUnableToLoadAnatomy.
    if (status == AnatomyReadStatus::DimensionsOutOfRange) {
        ui.Message(msg::kAnatomyDimensionsOutOfRange);
        doc.SetSuppressMessages(true);
    }
    if (status != AnatomyReadStatus::Ok) return std::nullopt;
    return volume;
}

}  // namespace

int LoadAnatomy(CSulcanDoc& doc, Ui& ui, const std::string& path) {
    auto volume = ReadChecked(doc, ui, path);
    if (!volume) return 0;
    const VolumeDims dims = volume->dims;
    doc.InstallAnatomy(std::move(volume->data), dims, ScanGeometryOf(path, dims));
    return 1;
}

std::optional<AnatomyReplacement> ReadAnatomyForReplace(CSulcanDoc& doc, Ui& ui,
                                                        const std::string& path) {
    // Returns before ReadChecked, so the suppress flag keeps whatever value it had.
    if (path.empty()) return std::nullopt;
    auto volume = ReadChecked(doc, ui, path);
    if (!volume) return std::nullopt;
    AnatomyReplacement r{std::move(*volume)};
    // Same size: both flags stay false and the open classification is kept as it is.
    if (r.volume.dims == doc.dims()) return r;
    Question q{msg::kMismatchCaption,
               {msg::kMismatchLines[0], msg::kMismatchLines[1], msg::kMismatchLines[2]},
               {msg::kEmptyClassification, msg::kResizeClassification, msg::kCancel},
               1,
               2};
    // Answer 0 empties the classification and 1 resizes it; any other answer is a cancel, and
    // setting the flag keeps it quiet.
    switch (ui.Ask(q)) {
        case 0: r.emptyClassification = true; break;
        case 1: r.resizeClassification = true; break;
        default: doc.SetSuppressMessages(true); return std::nullopt;
    }
    return r;
}

namespace {

std::string InitialAnatomyName(CommandContext& c) {
    const ProjectSettings& s = c.doc.settings();
    const std::string stored = s.FileName(ProjectFile::Anatomy, false);
    // No stored name: the default name in the anatomy location.
    if (stored.empty()) return c.locations.PathIn(kLocationAnatomy, msg::kAnatomyDefaultName);
    // A relative name without a project folder to stand on is taken in the anatomy location.
    if (!IsAbsolutePath(stored) && s.projectPath().empty())
        return c.locations.PathIn(kLocationAnatomy, stored);
    return s.FileName(ProjectFile::Anatomy, true);
}

// The classification for the new size; false when memory runs out (nothing changed then).
bool ReplaceClassification(CommandContext& c, const AnatomyReplacement& r) {
    // The new labels are built completely before the document is touched, so an out-of-memory
    // failure leaves everything as it was.
    std::vector<uint8_t> labels;
    try {
        labels = r.resizeClassification
                     ? ResizeVolume(c.doc.classification().data(), c.doc.dims(), r.volume.dims)
                     : std::vector<uint8_t>(r.volume.dims.voxels(), 0);
    } catch (const std::bad_alloc&) {
        c.ui.Message(msg::kInsufficientMemory);
        return false;
    }
    // The classification file name is cleared because the installed labels are no longer that
    // file's contents.
    c.doc.settings().SetFileName(ProjectFile::Classification, "");
    c.doc.ReleaseGrayGraph();
    c.doc.InstallClassification(std::move(labels));
    return true;
}

}  // namespace

void LoadAnatomyCommand(CommandContext& c) {
    FileRequest request;
    request.title = msg::kSelectNewAnatomy;
    request.filter = msg::kAnatomyFilter;
    request.initialPath = InitialAnatomyName(c);
    request.fileMustExist = true;
    auto choice = c.ui.ChooseFile(request);
    if (!choice) return;
    // The location is recorded even if the replacement then fails.
    c.locations.RecordLastLocation(kLocationAnatomy, choice->path);
    ReplaceAnatomy(c, choice->path);
}

bool ReplaceAnatomy(CommandContext& c, const std::string& path) {
    auto replacement = ReadAnatomyForReplace(c.doc, c.ui, path);
    if (!replacement) {
        if (!c.doc.suppressMessages()) c.ui.Message(msg::kUnableToLoadAnatomy);
        return false;
    }
    const bool newSize = replacement->resizeClassification || replacement->emptyClassification;
    // Short-circuit order: the classification is rebuilt only after the save offer succeeds, and
    // either failure returns before the anatomy changes.
    if (newSize && (!OfferToSaveClassification(c, msg::kSaveClassBeforeAnatomy,
                                                msg::kUnableToSaveContinue) ||
                    !ReplaceClassification(c, *replacement)))
        return false;
    const VolumeDims dims = replacement->volume.dims;
    c.doc.InstallAnatomy(std::move(replacement->volume.data), dims, ScanGeometryOf(path, dims));
    c.doc.settings().SetFileName(ProjectFile::Anatomy, path);
    // The VOI is clamped to the new size before views are told, so they never see a box outside
    // the volume.
    ClampVoi(c.doc.voi(), dims.x, dims.y, dims.z);
    c.doc.NotifyDimensionsChanged();
    return true;
}

void SaveVoiAsAnatomy(CSulcanDoc& doc, Ui& ui, const VoiBox& box, const std::string& path) {
    const AnatomyWriteResult r = WriteAnatomyFile(path, doc.anatomy().data(), doc.dims(), box);
    // The sidecar is written or removed only after a successful write.
    if (r.status == AnatomyWriteStatus::Ok) {
        // The whole volume keeps its place in the world; a part of it no longer lies where
        // an import's sidecar there says.
        if (box == VoiBox::Whole(doc.dims()) && doc.scanGeometry())
            WriteScanSidecar(path, *doc.scanGeometry());
        else
            RemoveScanSidecar(path);
    }
    const char* cause = FileErrorTextOfErrno(r.error);
    switch (r.status) {
        case AnatomyWriteStatus::Ok: return;
        case AnatomyWriteStatus::CreateFailed:
            // Returns before the removal check, since no file was created.
            ui.Message(msg::kUnableToOpenForWriting, msg::kSaveVoiCaption);
            return;
        case AnatomyWriteStatus::HeaderFailed:
            ui.Message(Format(msg::kProblemWritingAnatomyHeader, cause), msg::kSaveVoiHeaderCaption);
            break;
        case AnatomyWriteStatus::DataFailed:
            ui.Message(Format(msg::kProblemSavingVoi, cause), msg::kSaveVoiCaption);
            break;
    }
    // After a header or data failure, also reports a partial file that could not be removed.
    if (r.removeFailed) ui.Message(msg::kCouldNotDeleteFailed);
}

void SaveVoiAsAnatomyCommand(CommandContext& c, const VoiBox& box) {
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filter = msg::kAnatomyFilter;
    request.initialPath = WithTrailingSlash(c.locations.GetLocation(kLocationAnatomy, true));
    request.askBeforeOverwrite = true;
    auto choice = c.ui.ChooseFile(request);
    if (!choice) return;
    c.locations.RecordLastLocation(kLocationAnatomy, choice->path);
    // The notice covers the whole write, as it lives until the end of this scope.
    ProcessingNotice notice(c.ui, msg::kSavingVoiAsAnatomy);
    SaveVoiAsAnatomy(c.doc, c.ui, box, choice->path);
}

}  // namespace sulcan
