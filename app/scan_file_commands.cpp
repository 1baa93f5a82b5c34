/*
 * Brings scans of other tools into anatomy files and writes project volumes out as NIfTI. An
 * import runs through ImportInto, which calls TryImport once and, for a scan too large for an
 * anatomy, a second time with resampling when the user agrees; TryImport imports, lets the user
 * choose a DICOM series when there are several, and writes the anatomy with its sidecar. The two
 * public import commands differ only in how the anatomy path is chosen and what follows. Exports
 * pick their title, location, name suffix and description from a table indexed by the NiftiExport
 * value.
 */
#include "app/scan_file_commands.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/scan_messages.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "scan/dicom_series.h"
#include "scan/nifti_scan.h"
#include "scan/scan_export.h"
#include "scan/scan_import.h"
#include "segment/gray_graph.h"
#include "segment/gray_layer_volume.h"
#include "volume/anatomy_commands.h"
#include "volume/messages.h"

namespace sulcan {

namespace fs = std::filesystem;

namespace {

// The mark a DICOM file carries after its 128-byte preamble.
bool HasDicomMark(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char mark[4] = {};
    // A file shorter than 132 bytes fails the read and counts as unmarked; the file is closed on
    // every path after a successful open.
    const bool found = std::fseek(f, 128, SEEK_SET) == 0 && std::fread(mark, 1, 4, f) == 4 &&
                       std::memcmp(mark, "DICM", 4) == 0;
    std::fclose(f);
    return found;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    // Lines are separated by "\n" with none after the last; an empty list gives an empty string.
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

// A default Imported is a failure with an empty log, which is what ImportInto returns when the
// user declines resampling.
struct Imported {
    bool ok = false;
    std::vector<std::string> log;
};

// One import of `scan` into `anatomyPath` with its sidecar, under a notice; `listClosed` tells
// whether the user closed the series list.
ImportResult TryImport(Ui& ui, const std::string& scan, const std::string& anatomyPath,
                       const ImportOptions& options, ImportedScan& imported, bool& listClosed) {
    // A DICOM folder is shown by its folder name, any other scan by its file name.
    const std::string shown = DicomFolderOf(scan) ? ScanName(scan) : FileNameOf(scan);
    ProcessingNotice notice(ui, Format(msg::scan::kImporting, shown.c_str()));
    const SeriesChooser chooseSeries = [&](const std::vector<std::string>& labels) {
        // The notice's wait cursor is not for the list.
        ui.SetWaitCursor(false);
        const std::optional<int> chosen = ui.ChooseItem(
            msg::scan::kSelectSeries,
            Format(msg::scan::kSeveralSeries, DicomFolderOf(scan).value_or(scan).c_str()), labels);
        ui.SetWaitCursor(true);
        // listClosed is set only when the chooser runs, so the caller's false stands when no
        // series list was shown.
        listClosed = !chosen;
        return chosen;
    };
    ImportResult r = ImportAnyScan(scan, options, chooseSeries, imported);
    // The anatomy is written only after a successful import, and its result replaces the import's.
    if (r) r = WriteImportedScan(anatomyPath, imported);
    return r;
}

// Imports `scan` into `anatomyPath` with its sidecar; the failure's message is shown here,
// nothing for a series list the user closed. A scan too large for an anatomy is resampled to
// voxels that fit when the user agrees.
Imported ImportInto(Ui& ui, const std::string& scan, const std::string& anatomyPath) {
    ImportedScan imported;
    bool listClosed = false;
    ImportOptions options;
    ImportResult r = TryImport(ui, scan, anatomyPath, options, imported, listClosed);
    // A fittingMm of 0 means no resampling is offered; the failure then reaches the message below.
    // The retry passes the same imported object and listClosed flag again.
    if (r.status == ImportStatus::TooLarge && r.fittingMm > 0) {
        const std::string question = Format(msg::scan::kResampleToFit, scan.c_str(),
                                            r.detail.c_str(), kMaxDimension, r.fittingMm);
        if (ui.Message(question, msg::scan::kImportCaption, Buttons::YesNo, Icon::Question) !=
            Answer::Yes)
            return {};
        options.resampleMm = r.fittingMm;
        r = TryImport(ui, scan, anatomyPath, options, imported, listClosed);
    }
    // The message is dropped only for a series list the user closed; every other failure,
    // including a failed write, is shown.
    if (!r && !(listClosed && r.status == ImportStatus::SeriesNotChosen))
        ui.Message(ImportMessage(r, scan), msg::scan::kImportCaption, Buttons::Ok,
                   Icon::Exclamation);
    return {bool(r), std::move(imported.log)};
}

void ShowImported(Ui& ui, const char* format, const std::string& scan,
                  const std::string& anatomyPath, const std::vector<std::string>& log) {
    std::string text = Format(format, scan.c_str(), anatomyPath.c_str());
    if (!log.empty()) text += "\n\n" + Joined(log);
    ui.Message(text, msg::scan::kImportCaption, Buttons::Ok, Icon::Information);
}

}  // namespace

// The NIfTI name check needs no disk access and comes first. The error_code overloads make an
// unreadable or missing path give false instead of throwing, so a path that does not exist is
// never a scan.
bool IsScanToImport(const std::string& path) {
    if (IsNiftiName(path)) return true;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;
    if (!fs::is_regular_file(path, ec)) return false;
    return EndsWithNoCase(path, ".dcm") || EndsWithNoCase(path, ".ima") || HasDicomMark(path);
}

std::string ScanName(const std::string& scan) {
    // For a DICOM folder the path is made absolute and normalised and its trailing slashes
    // removed, so a relative "sub01/" still yields the folder name "sub01".
    if (const std::optional<std::string> folder = DicomFolderOf(scan)) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(*folder, ec);
        return FileNameOf(WithoutTrailingSlashes(NormalisePath(absolute.string())));
    }
    const std::string name = FileNameOf(scan);
    // A name with a NIfTI ending loses it ("brain.nii.gz" gives "brain"); a name NiftiStem gives
    // no stem for is kept whole.
    return NiftiStem(name).value_or(name);
}

bool ImportScanCommand(Ui& ui, FileLocations& locations, CSulcanDoc* project, SaveFlags* flags) {
    FileRequest scanRequest;
    scanRequest.title = msg::scan::kSelectScan;
    scanRequest.filter = msg::scan::kScanFilter;
    scanRequest.fileMustExist = true;
    scanRequest.initialPath = WithTrailingSlash(locations.GetLocation(kLocationAnatomy, true));
    const std::optional<FileChoice> scan = ui.ChooseFile(scanRequest);
    if (!scan) return false;

    FileRequest anatomyRequest;
    anatomyRequest.mode = FileRequest::Mode::Save;
    anatomyRequest.title = msg::scan::kSelectImportedAnatomy;
    anatomyRequest.filter = msg::kAnatomyFilter;
    anatomyRequest.defaultExtension = msg::scan::kAnatomyExtension;
    anatomyRequest.askBeforeOverwrite = true;
    anatomyRequest.initialPath = locations.PathIn(kLocationAnatomy, ScanName(scan->path) + ".dat");
    const std::optional<FileChoice> anatomy = ui.ChooseFile(anatomyRequest);
    if (!anatomy) return false;
    // The anatomy location is recorded as soon as the file is chosen, before the import runs.
    locations.RecordLastLocation(kLocationAnatomy, anatomy->path);

    const Imported imported = ImportInto(ui, scan->path, anatomy->path);
    if (!imported.ok) return false;
    // The anatomy is replaced only when both a project and its flags are given; a failed
    // replacement ends the command without the information box.
    if (project && flags) {
        CommandContext c{*project, ui, locations, *flags};
        if (!ReplaceAnatomy(c, anatomy->path)) return false;
    }
    ShowImported(ui, project ? msg::scan::kImported : msg::scan::kImportedNoProject, scan->path,
                 anatomy->path, imported.log);
    return project != nullptr;
}

std::optional<std::string> ImportScanForNewProject(Ui& ui, const FileLocations& locations,
                                                   const std::string& scan) {
    const std::string anatomyPath = locations.PathIn(kLocationAnatomy, ScanName(scan) + ".dat");
    std::error_code ec;
    // An existing file is replaced only after a Yes; an error from exists counts as no file, so no
    // question is asked.
    if (fs::exists(anatomyPath, ec) &&
        ui.Message(Format(msg::scan::kReplaceExistingAnatomy, anatomyPath.c_str(), scan.c_str()),
                   msg::scan::kImportCaption, Buttons::YesNo, Icon::Question) != Answer::Yes)
        return std::nullopt;
    // Errors are collected in ec and ignored here; a folder that cannot be made shows up as the
    // import's own failure.
    fs::create_directories(FolderOf(anatomyPath), ec);  // a location the project has yet to make
    const Imported imported = ImportInto(ui, scan, anatomyPath);
    if (!imported.ok) return std::nullopt;
    ShowImported(ui, msg::scan::kImported, scan, anatomyPath, imported.log);
    return anatomyPath;
}

// ---------------------------------------------------------------- export

namespace {

// One row per NiftiExport value: the chooser's title, the location the file is proposed in and
// recorded under, the suffix after the project name, and the description written into the volume.
struct ExportKind {
    const char* title;
    int location;
    const char* suffix;  // of the proposed name, after the project's
    const char* description;
};

const ExportKind& KindOf(NiftiExport what) {
    static const ExportKind kinds[] = {
        {msg::scan::kExportClassificationTitle, kLocationClassification, "-labels",
         "labels: 1 white, 2 gray, 3 CSF"},
        {msg::scan::kExportGrayLayersTitle, kLocationGray, "-gray-layers",
         "gray matter layer numbers"},
        {msg::scan::kExportAnatomyTitle, kLocationAnatomy, "-anatomy", "anatomy"},
    };
    // Indexed by the enum's value, so the rows must stay in the order Classification, GrayLayers,
    // Anatomy.
    return kinds[int(what)];
}

// The chosen name with the ending of the chosen filter when it has neither NIfTI ending.
std::string WithNiftiEnding(const FileChoice& choice) {
    if (EndsWithNoCase(choice.path, ".nii") || EndsWithNoCase(choice.path, ".nii.gz"))
        return choice.path;
    // The comparison ignores case, so "X.NII" is kept. Filter index 1, the plain NIfTI entry of
    // kNiftiFilter, adds ".nii"; any other index adds ".nii.gz", as in "sub01-labels" becoming
    // "sub01-labels.nii.gz".
    return choice.path + (choice.filterIndex == 1 ? ".nii" : ".nii.gz");
}

}  // namespace

bool NiftiExportEnabled(const CSulcanDoc& doc, NiftiExport what) {
    if (what != NiftiExport::GrayLayers) return true;
    return doc.grayGraph() && !doc.grayGraph()->nodes.empty();
}

void ExportNiftiCommand(CSulcanDoc& doc, Ui& ui, FileLocations& locations, NiftiExport what) {
    // A disabled export returns without any message.
    if (!NiftiExportEnabled(doc, what)) return;
    const ExportKind& kind = KindOf(what);
    const std::string project = doc.settings().projectName();
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.title = kind.title;
    request.filter = msg::scan::kNiftiFilter;
    request.defaultExtension = "nii.gz";
    request.askBeforeOverwrite = true;
    request.initialPath = locations.PathIn(
        kind.location, (project.empty() ? "export" : project) + kind.suffix + ".nii.gz");
    const std::optional<FileChoice> choice = ui.ChooseFile(request);
    if (!choice) return;
    const std::string path = WithNiftiEnding(*choice);
    // The location is recorded with the ending added, before anything is written.
    locations.RecordLastLocation(kind.location, path);

    ExportTarget target;
    // The geometry points into the document's optional and is null when the anatomy has no scan
    // geometry.
    target.geometry = doc.scanGeometry() ? &*doc.scanGeometry() : nullptr;
    const float* mm = doc.settings().voxelSize();
    target.voxelSize = {mm[0], mm[1], mm[2]};
    target.description = kind.description;
    target.labels = what == NiftiExport::Classification;
    NiftiWriteResult written;
    std::vector<std::string> tables;
    {
        // The wait cursor ends with this block, before any message box appears.
        WaitCursor wait(ui);
        switch (what) {
            case NiftiExport::Classification:
                written =
                    ExportToNifti(path, ExportLabels(doc.classification()), doc.dims(), target);
                // Colour tables are written only for the classification and only after its volume
                // was written.
                if (written) tables = WriteLabelColourTables(path);
                break;
            case NiftiExport::GrayLayers:
                written = ExportToNifti(path, LayerVolumeOf(doc.grayGraph()->nodes, doc.dims()),
                                        doc.dims(), target);
                break;
            case NiftiExport::Anatomy:
                written = ExportToNifti(path, doc.anatomy(), doc.dims(), target);
                break;
        }
    }
    // A failed write shows its message and stops; the closing box below is only for success.
    if (!written) {
        ui.Message(NiftiWriteMessage(written, path), msg::scan::kExportCaption, Buttons::Ok,
                   Icon::Exclamation);
        return;
    }
    std::string text;
    // A classification with exactly two tables gets the text naming them; with any other count it
    // gets the failure note, but the exclamation icon only when no table was written.
    if (what != NiftiExport::Classification)
        text = Format(msg::scan::kExported, path.c_str());
    else if (tables.size() == 2)
        text = Format(msg::scan::kExportedWithTables, path.c_str(), tables[0].c_str(),
                      tables[1].c_str());
    else
        text = Format(msg::scan::kExported, path.c_str()) + "\n\n" +
               Format(msg::scan::kColourTablesFailed, path.c_str());
    // Without scan geometry the closing text adds the orientation note with the project's voxel
    // size.
    if (!target.geometry)
        text += "\n\n" +
                Format(msg::scan::kOrientationUnknown, double(mm[0]), double(mm[1]), double(mm[2]));
    ui.Message(text, msg::scan::kExportCaption, Buttons::Ok,
               tables.empty() && what == NiftiExport::Classification ? Icon::Exclamation
                                                                     : Icon::Information);
}

}  // namespace sulcan
