/*
 * Loads and saves the classification: a text header (an optional version and minor, VOI lines for
 * minor 1 and 2, the three sizes, the classification parameters) followed by one label byte per
 * voxel. Loading runs ReadClassFile, which asks about a size mismatch and records the choice in
 * ClassFileContents; FitVolumes then resizes labels or anatomy before the document is touched, so
 * a failure there leaves it unchanged. Saving goes through WriteClassFile, which writes into a
 * ReplacingFile and commits only after a complete write. SaveClassification, SaveClassificationAs
 * and OfferToSaveClassification report to one another through c.saveFlags, and the document's
 * suppress-messages flag keeps the failure messages of an abandoned load from showing.
 */
#include "volume/class_commands.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "platform/byte_io.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "volume/file_error.h"
#include "volume/messages.h"
#include "volume/text_line.h"
#include "volume/volume_resize.h"

namespace sulcan {

namespace {

// Reads "key=value" header lines one after another; a missing or unparsable line fails.
class HeaderLines {
public:
    // Each call consumes one line, and a failed parse does not give it back, so the fields must be
    // asked for in file order.
    explicit HeaderLines(std::FILE* f) : f_(f) {}
    std::optional<std::string> Next() { return ReadTextLine(f_, kHeaderLineCapacity); }
    // Static so a line already read (the first one, tried as a version line) can be parsed again
    // without consuming another line.
    static bool Int(const std::optional<std::string>& line, const char* format, int& out) {
        return line && std::sscanf(line->c_str(), format, &out) == 1;
    }
    bool NextInt(const char* format, int& out) { return Int(Next(), format, out); }
    bool NextFloat(const char* format, float& out) {
        auto line = Next();
        return line && std::sscanf(line->c_str(), format, &out) == 1;
    }

private:
    std::FILE* f_;
};

// The version lines; false after the message of a refused version.
bool ReadVersion(HeaderLines& in, Ui& ui, const std::optional<std::string>& first,
                 ClassFileHeader& h) {
    auto second = in.Next();
    if (!second) {
        ui.Message(msg::kBadVersionNumber, msg::kClassLoadErrorCaption);
        return false;
    }
    // A second line that exists but is not "minor=" gets its own message, distinct from a missing
    // line.
    if (!HeaderLines::Int(second, "minor=%d", h.minor)) {
        ui.Message(msg::kMinorNotRead, msg::kClassLoadErrorCaption);
        return false;
    }
    // The caller parsed `first` into a local only; this puts the version into the header. Example:
    // version=2 with minor=2 passes, while minor=0 or version=3 is refused.
    HeaderLines::Int(first, "version=%d", h.version);
    if (h.version != 2 || (h.minor != 1 && h.minor != 2)) {
        ui.Message(msg::kVersionRefused, msg::kClassLoadErrorCaption);
        return false;
    }
    VoiBox& v = h.voi;
    // The six VOI lines come in this fixed order; a missing one fails without a message of its
    // own.
    return in.NextInt("voi_xmin=%d", v.xmin) && in.NextInt("voi_xmax=%d", v.xmax) &&
           in.NextInt("voi_ymin=%d", v.ymin) && in.NextInt("voi_ymax=%d", v.ymax) &&
           in.NextInt("voi_zmin=%d", v.zmin) && in.NextInt("voi_zmax=%d", v.zmax);
}

// The size question: false when the user abandons the load.
bool DecideResize(CSulcanDoc& doc, Ui& ui, ClassFileContents& c) {
    const ProjectSettings& s = doc.settings();
    const VolumeDims& d = c.header.dims;
    if (d == VolumeDims{s.xsize(), s.ysize(), s.zsize()}) return true;
    // With no anatomy, or one AnatomyIsEmpty reports, the anatomy is fitted to the file without
    // asking; FitVolumes does the fitting later.
    if (doc.anatomy().empty() || doc.AnatomyIsEmpty()) {
        c.resizeAnatomy = true;
        return true;
    }
    // Ok keeps the open anatomy and resamples the labels to its size; any other answer abandons
    // the load.
    if (ui.Message(msg::kClassSizeMismatch, "", Buttons::OkCancel, Icon::Exclamation) ==
        Answer::Ok) {
        c.resizeClassification = true;
        return true;
    }
    // LoadClassification and LoadClassificationCommand check this flag before reporting the
    // abandoned load as a failure.
    doc.SetSuppressMessages(true);
    return false;
}

bool ReadParametersAndLabels(HeaderLines& in, std::FILE* f, ClassFileContents& c) {
    ClassFileHeader& h = c.header;
    if (!in.NextFloat("csf_mean=%f", h.csfMean) || !in.NextFloat("gray_mean=%f", h.grayMean) ||
        !in.NextFloat("white_mean=%f", h.whiteMean) || !in.NextFloat("stdev=%f", h.stdev) ||
        !in.NextFloat("confidence=%f", h.confidence) ||
        !in.NextInt("smoothness=%d", h.smoothness))
        return false;
    const size_t n = h.dims.voxels();
    const long long left = BytesLeftInFile(f);
    // Refuses before resize allocates: sizes 256, 256 and 124 need 8126464 label bytes, so a file
    // with fewer bytes left fails here. A negative result skips the check, and then only the fread
    // count catches a short file.
    if (left >= 0 && (unsigned long long)left < n) return false;  // before allocating
    c.labels.resize(n);
    return std::fread(c.labels.data(), 1, n, f) == n;
}

// Everything after the file was opened; false on any failure.
bool ReadClassContents(CSulcanDoc& doc, Ui& ui, std::FILE* f, ClassFileContents& c) {
    HeaderLines in(f);
    ClassFileHeader& h = c.header;
    auto first = in.Next();
    int version;
    if (HeaderLines::Int(first, "version=%d", version)) {
        if (!ReadVersion(in, ui, first, h)) return false;
    } else {
        // The unrecognised first line has been consumed, so the sizes are read from the lines
        // after it.
        ui.Message(msg::kCouldNotReadVersion, msg::kErrorCaption);
        h.version = 2;
        h.minor = 0;
    }
    // valid() rejects the sizes before the size question or any allocation uses them.
    if (!in.NextInt("xsize=%d", h.dims.x) || !in.NextInt("ysize=%d", h.dims.y) ||
        !in.NextInt("zsize=%d", h.dims.z) || !h.dims.valid())
        return false;
    if (!DecideResize(doc, ui, c)) return false;
    // Minor 0 has no VOI lines, so the box covers the whole volume at the file's size.
    if (h.minor == 0) h.voi = VoiBox::Whole(h.dims);
    return ReadParametersAndLabels(in, f, c);
}

}  // namespace

std::optional<ClassFileContents> ReadClassFile(CSulcanDoc& doc, Ui& ui, const std::string& path) {
    // Cleared on every read so an earlier abandoned load does not hide this one's messages.
    doc.SetSuppressMessages(false);
    File file(path, "rb");
    if (!file) {
        ui.Message(msg::kCouldNotOpenClassFile, msg::kErrorCaption);
        return std::nullopt;
    }
    ClassFileContents contents;
    bool ok = false;
    try {
        ok = ReadClassContents(doc, ui, file.get(), contents);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        ui.Message(msg::kGotHereNotOkay, msg::kErrorCaption);
        return std::nullopt;
    }
    return contents;
}

namespace {

// Lowers every bound above size - 1 of its axis.
void LowerVoiInto(VoiBox& b, const VolumeDims& d) {
    // Only lowers: example, x size 128 and xmax 255 gives 127. Negative bounds are left for the
    // ClampVoi in LoadClassification.
    auto lower = [](int32_t& v, int32_t size) { v = std::min(v, size - 1); };
    lower(b.xmin, d.x), lower(b.xmax, d.x), lower(b.ymin, d.y), lower(b.ymax, d.y);
    lower(b.zmin, d.z), lower(b.zmax, d.z);
}

// Fits the file's labels (or the empty anatomy) to the other volume. False when out of
// memory; nothing in the document has changed then.
bool FitVolumes(CSulcanDoc& doc, ClassFileContents& c, std::vector<uint8_t>& newAnatomy) {
    try {
        // DecideResize sets at most one of the two flags, so at most one volume is resampled.
        if (c.resizeClassification) {
            c.labels = ResizeVolume(c.labels.data(), c.header.dims, doc.dims());
            c.header.dims = doc.dims();
            LowerVoiInto(c.header.voi, c.header.dims);
        } else if (c.resizeAnatomy) {
            // An empty anatomy becomes a zero-filled volume of the file's size instead of being
            // resampled; `from` only matters in the other case.
            const VolumeDims from = doc.anatomy().empty() ? c.header.dims : doc.dims();
            newAnatomy = doc.anatomy().empty()
                             ? std::vector<uint8_t>(c.header.dims.voxels(), 0)
                             : ResizeVolume(doc.anatomy().data(), from, c.header.dims);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void InstallResizedAnatomy(CSulcanDoc& doc, std::vector<uint8_t> anatomy, const VolumeDims& d) {
    doc.InstallAnatomy(std::move(anatomy), d);
    const CursorPoint& cur = doc.cursor();
    // Pulls the cursor into the new volume: a cursor at x 200 in a volume of x size 128 moves to
    // 127.
    doc.SetCursor(std::min(cur.x, d.x - 1), std::min(cur.y, d.y - 1), std::min(cur.z, d.z - 1),
                  -1, true);
    doc.NotifyDimensionsChanged();
}

void TakeParameters(ProjectSettings& s, const ClassFileHeader& h) {
    s.SetClassification({h.csfMean, h.grayMean, h.whiteMean, h.stdev, h.confidence, h.smoothness});
}

}  // namespace

int LoadClassification(CSulcanDoc& doc, Ui& ui, const std::string& path) {
    // An empty path fails quietly, without a message.
    if (path.empty()) return 0;
    doc.SetSuppressMessages(false);
    auto contents = ReadClassFile(doc, ui, path);
    if (!contents) {
        if (!doc.suppressMessages())
            ui.Message(msg::kFailedReadingClassFile, "", Buttons::Ok, Icon::Exclamation);
        return 0;
    }
    std::vector<uint8_t> newAnatomy;
    // Runs before the first change to the document; an out-of-memory result returns 0 with nothing
    // changed and no message.
    if (!FitVolumes(doc, *contents, newAnatomy)) return 0;
    if (contents->resizeAnatomy) InstallResizedAnatomy(doc, std::move(newAnatomy), contents->header.dims);
    // A box from a hostile file would send the region operations out of the volume.
    VoiBox voi = contents->header.voi;
    // After FitVolumes the header's sizes match the document's in every case, so this clamps the
    // box to the volume the labels now cover.
    ClampVoi(voi, contents->header.dims.x, contents->header.dims.y, contents->header.dims.z);
    doc.SetVoi(voi);
    // Resampled labels no longer match the file on disk, so they count as unsaved and the file
    // name is cleared; otherwise the path becomes the classification's file.
    if (contents->resizeClassification) {
        doc.SetClassificationChanged(true);
        doc.settings().SetFileName(ProjectFile::Classification, "");
    } else {
        doc.settings().SetFileName(ProjectFile::Classification, path);
        doc.SetClassificationChanged(false);
    }
    TakeParameters(doc.settings(), contents->header);
    // The gray graph is released before the new labels go in, and the gray flag is cleared with
    // it.
    doc.ReleaseGrayGraph();
    doc.InstallClassification(std::move(contents->labels));
    doc.SetGrayChanged(false);
    doc.UpdateAllViews(kChangeVolumesReplaced);
    return 1;
}

// ---------------------------------------------------------------- writing

namespace {

// Deletes a failed output file, saying so when even that fails.
void RemoveFailedFile(Ui& ui, ReplacingFile& file) {
    // Discard reporting false means the partial file is still on disk.
    if (!file.Discard()) ui.Message(msg::kCouldNotDeleteFailed, msg::kSaveClassCaption);
}

}  // namespace

ClassFileHeader ClassHeaderOf(const CSulcanDoc& doc, const VoiBox& voi) {
    ClassFileHeader h;
    h.voi = voi;
    h.dims = doc.dims();
    const ClassificationParameters& p = doc.settings().classification();
    h.csfMean = p.csfMean, h.grayMean = p.grayMean, h.whiteMean = p.whiteMean;
    // The settings' noiseStdev is written to the header's stdev field.
    h.stdev = p.noiseStdev, h.confidence = p.confidence, h.smoothness = p.smoothness;
    return h;
}

namespace {

void ReportWriteFailure(Ui& ui, const ClassWriteResult& r) {
    const char* cause = FileErrorTextOfErrno(r.error);
    switch (r.status) {
        case ClassWriteStatus::HeaderFailed:
            ui.Message(Format(msg::kProblemSavingClassHeader, cause), msg::kSaveClassCaption);
            break;
        case ClassWriteStatus::OutOfMemory:
            ui.Message(msg::kOutOfMemory, msg::kSaveClassCaption);
            ui.Message(msg::kProblemSavingClass, msg::kSaveClassCaption);
            break;
        case ClassWriteStatus::DataFailed:
            ui.Message(Format(msg::kProblemSavingClassPlane, cause), msg::kSaveClassCaption);
            ui.Message(msg::kProblemSavingClass, msg::kSaveClassCaption);
            break;
        case ClassWriteStatus::Ok: break;
    }
}

}  // namespace

int WriteClassFile(CSulcanDoc& doc, Ui& ui, const VoiBox& voi, const std::string& path) {
    // ReplacingFile writes beside the path; the file at the path is untouched until Commit.
    ReplacingFile file(path, "wb");
    if (!file) {
        ui.Message(msg::kUnableToOpenOutput, msg::kSaveClassCaption);
        ui.Message(Format(msg::kFilenameError, path.c_str(), FileErrorTextOfErrno(file.openError())),
                   msg::kSaveClassCaption);
        return 0;
    }
    ClassWriteResult result = WriteClassVolume(file.get(), ClassHeaderOf(doc, voi),
                                               doc.classification().data());
    // The previous file becomes the backup only once the new one is complete.
    if (result.status == ClassWriteStatus::Ok && !file.Commit(path + ".backup"))
        result = {ClassWriteStatus::DataFailed, file.error()};
    if (result.status != ClassWriteStatus::Ok) {
        ReportWriteFailure(ui, result);
        // The partial file is deleted after the report; the file at the path stays as it was.
        RemoveFailedFile(ui, file);
        return 0;
    }
    doc.SetClassificationChanged(false);
    return 1;
}

int SaveClassification(CommandContext& c, const std::string& path) {
    // Reset so OfferToSaveClassification reads only this save's outcome; SaveClassificationAs
    // clears every flag itself.
    c.saveFlags.cancelled = false;
    if (path.empty()) {
        SaveClassificationAs(c);
        // A dialog cancelled in Save As sets both flags, so this returns 0.
        return c.saveFlags.failed || c.saveFlags.cancelled ? 0 : 1;
    }
    ProcessingNotice notice(c.ui, msg::kSavingClassification);
    return WriteClassFile(c.doc, c.ui, c.doc.GetVoi(), path);
}

std::string DefaultClassName(const ProjectSettings& s, const FileLocations& locations) {
    return locations.PathIn(kLocationClassification, s.projectName() + msg::kClassExtension);
}

namespace {
std::string ProposedClassName(CommandContext& c) {
    const ProjectSettings& s = c.doc.settings();
    const std::string name = s.FileName(ProjectFile::Classification, true);
    if (name.empty()) return DefaultClassName(s, c.locations);
    // A relative stored name is resolved in the classification location.
    if (!IsAbsolutePath(name)) return c.locations.PathIn(kLocationClassification, name);
    return name;
}
}  // namespace

void SaveClassificationAs(CommandContext& c) {
    c.saveFlags = {};
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.filter = msg::kClassFilter;
    request.initialPath = ProposedClassName(c);
    request.askBeforeOverwrite = true;
    auto choice = c.ui.ChooseFile(request);
    if (!choice) {
        // Both flags are set, so callers that check only `failed` also stop.
        c.saveFlags.cancelled = c.saveFlags.failed = true;
        return;
    }
    // The folder is remembered even when the write then fails.
    c.locations.RecordLastLocation(kLocationClassification, choice->path);
    int ok;
    {
        ProcessingNotice notice(c.ui, msg::kSavingClassification);
        ok = WriteClassFile(c.doc, c.ui, c.doc.GetVoi(), choice->path);
    }
    // Only a successful write makes the chosen path the classification's file name.
    if (ok)
        c.doc.settings().SetFileName(ProjectFile::Classification, choice->path);
    else
        c.saveFlags.failed = true;
}

// ---------------------------------------------------------------- commands

bool OfferToSaveClassification(CommandContext& c, const char* question, const char* goOnAnyway) {
    if (!c.doc.ClassificationChanged()) return true;
    Answer a = c.ui.Message(question, "", Buttons::YesNoCancel, Icon::Question);
    if (a == Answer::Cancel) return false;
    if (a == Answer::No) return true;
    // Yes saves under the current name; an empty name goes through Save As.
    if (SaveClassification(c, c.doc.settings().FileName(ProjectFile::Classification, true)))
        return true;
    // A cancelled Save As dialog stops the caller without asking `goOnAnyway`.
    if (c.saveFlags.cancelled) return false;
    return c.ui.Message(goOnAnyway, "", Buttons::YesNo, Icon::Exclamation) == Answer::Yes;
}

void LoadClassificationCommand(CommandContext& c) {
    if (!OfferToSaveClassification(c, msg::kSaveClassChanges, msg::kUnableToSaveClassContinue))
        return;
    // Unsaved gray edits: any answer but Ok stops the load.
    if (c.doc.GrayChanged() &&
        c.ui.Message(msg::kGrayNotSaved, "", Buttons::OkCancel, Icon::Question) != Answer::Ok)
        return;
    FileRequest request;
    request.title = msg::kSelectClassificationFile;
    request.filter = msg::kClassFilter;
    request.initialPath = WithTrailingSlash(c.locations.GetLocation(kLocationClassification, true));
    request.fileMustExist = true;
    auto choice = c.ui.ChooseFile(request);
    if (!choice) return;
    c.locations.RecordLastLocation(kLocationClassification, choice->path);
    // The message is skipped when the user abandoned the load at the size question.
    if (!LoadClassification(c.doc, c.ui, choice->path) && !c.doc.suppressMessages())
        c.ui.Message(msg::kLoadingClassificationFailed, "", Buttons::Ok, Icon::Exclamation);
}

bool SaveClassificationEnabled(const CSulcanDoc& doc) { return doc.ClassificationChanged(); }

void SaveClassificationCommand(CommandContext& c) {
    // A cancelled save shows no message.
    if (!SaveClassification(c, c.doc.settings().FileName(ProjectFile::Classification, true)) &&
        !c.saveFlags.cancelled)
        c.ui.Message(msg::kUnableToSaveClass, "", Buttons::Ok, Icon::Exclamation);
}

void SaveClassificationAsCommand(CommandContext& c) { SaveClassificationAs(c); }

std::string EditJournalPath(const std::string& classificationPath) {
    return FolderOf(classificationPath) + StemOf(classificationPath) + ".journal";
}

bool SaveEditJournalCommand(CommandContext& c) {
    // beside the classification, or the project while the classification has no file yet
    std::string named = c.doc.settings().FileName(ProjectFile::Classification, true);
    // With neither a classification nor a project path it returns false without a message.
    if (named.empty()) named = c.doc.settings().projectPath();
    if (named.empty()) return false;
    const std::string path = EditJournalPath(named);
    const std::string text = c.doc.JournalText();
    ReplacingFile file(path, "wb");
    const bool written =
        file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() && file.Commit();
    if (!written) {
        c.ui.Message(Format(msg::kUnableToSaveJournal, path.c_str()), "", Buttons::Ok,
                     Icon::Exclamation);
        return false;
    }
    // The status message needs a host; without one the save still counts as done.
    if (DocumentHost* host = c.doc.host()) host->ShowStatusMessage(msg::kJournalSaved + path);
    return true;
}

}  // namespace sulcan
