/*
 * Implements the import and export subcommands of sulcan-tool. RunImport turns its options into
 * ImportOptions and passes the scan to ImportAnyScan. If that succeeds, WriteImportedScan writes
 * the anatomy and its sidecar, and the import log is printed only after both steps succeed.
 * RunExport picks the input kind from the file extension and loads an anatomy: the one named by
 * --anatomy, or else the input itself. It then writes the chosen volume through ExportToNifti,
 * placed by the anatomy's scan geometry when the anatomy has one. In both commands, argument
 * errors print the help text and return kExitUsage, and runtime failures print one line and return
 * kExitFailure.
 */
#include <ostream>

#include "app/tool/project_io.h"
#include "app/tool/tool_args.h"
#include "app/tool/tool_commands.h"
#include "platform/console/ConsoleUi.h"
#include "platform/format.h"
#include "platform/text.h"
#include "scan/scan_export.h"
#include "scan/scan_import.h"
#include "segment/gray_file.h"
#include "segment/gray_layer_volume.h"
#include "segment/messages.h"
#include "volume/CSulcanDoc.h"
#include "volume/anatomy_file.h"
#include "volume/class_commands.h"

namespace sulcan::tool {

const char* const kImportHelp =
    "usage: sulcan-tool import SCAN OUT.dat [options]\n"
    "\n"
    "Makes an anatomy file from a NIfTI scan (.nii, .nii.gz, .hdr/.img) or a folder of DICOM\n"
    "files (converted with dcm2niix). The axes are brought onto the anatomy's (x anterior to\n"
    "posterior, y superior to inferior, z right to left) by permuting and flipping them, so\n"
    "every voxel keeps its value; intensities are mapped onto 0..255 by a robust window.\n"
    "OUT.scan.json, written beside OUT.dat, keeps the source scan's grid and world coordinates\n"
    "for the exports. An existing OUT.dat is replaced.\n"
    "\n"
    "options:\n"
    "  --resample MM     resample to isotropic MM voxels (trilinear) along the anatomical\n"
    "                    axes, for anisotropic, oblique or very large scans\n"
    "  --window LO,HI    source intensities mapped to 0 and 255 (default: the 0.5th and\n"
    "                    99.5th percentiles of the non-zero voxels)\n"
    "  --volume N        the volume of a 4-D scan, from 0 (default 0)\n"
    "  --series N        the DICOM series, from 1 in the order listed (needed when the\n"
    "                    folder holds several)\n";

const char* const kExportHelp =
    "usage: sulcan-tool export FILE OUT.nii[.gz] [options]\n"
    "\n"
    "Writes a classification (.class), the grown gray layers (.gray) or an anatomy (.dat) as\n"
    "a NIfTI volume on the grid of the scan the anatomy was imported from: the same\n"
    "dimensions, sform and qform, so it overlays the source voxel for voxel in any NIfTI\n"
    "viewer. Labels: 0 unknown, 1 white, 2 gray, 3 CSF (uint8), with colour tables beside it\n"
    "(OUT.label.txt for ITK-SNAP, OUT.lut for freeview); gray layers: the layer number of\n"
    "each voxel (int16); the anatomy: its 8-bit values.\n"
    "Without an import sidecar the volume is written on the anatomy's own grid with no\n"
    "orientation.\n"
    "\n"
    "options:\n"
    "  --anatomy ANAT.dat  the anatomy whose sidecar places the result (required for\n"
    "                      .class and .gray files)\n"
    "  --voxel-size X,Y,Z  voxel edges in mm without a sidecar (default 1,1,1)\n";

namespace {

// Reports a runtime failure in one line prefixed with the command name, without the help text,
// because the arguments themselves were well-formed.
int Fail(const std::string& command, const std::string& text, Streams io) {
    io.err << "sulcan-tool " << command << ": " << text << "\n";
    return kExitFailure;
}

// Prints the argument error followed by the full help text and returns kExitUsage, which callers
// can tell apart from kExitFailure.
int Usage(const std::string& command, const std::string& error, const char* help, Streams io) {
    io.err << "sulcan-tool " << command << ": " << error << "\n" << help;
    return kExitUsage;
}

}  // namespace

int RunImport(const std::vector<std::string>& argv, Streams io) {
    Args args;
    // The parse error is kept rather than returned at once, so --help still prints the help and
    // succeeds even when other arguments are malformed.
    std::string error =
        args.Parse(argv, {{"resample", "window", "volume", "series"}, {"help"}, {}});
    if (args.Has("help")) {
        io.out << kImportHelp;
        return kExitOk;
    }
    ImportOptions options;
    long volume = 0, series = 0;
    std::vector<double> window;
    // Each check runs only while error is still empty, so the first failing check supplies the
    // message: resample 0.05..20 mm, volume 0..100000, series 1..100000, and window exactly two
    // reals.
    if (error.empty()) error = args.Real("resample", 0.05, 20, options.resampleMm);
    if (error.empty()) error = args.Int("volume", 0, 100000, volume);
    if (error.empty()) error = args.Int("series", 1, 100000, series);
    if (error.empty()) error = args.Reals("window", 2, window);
    if (error.empty() && args.positional().size() != 2) error = "give the scan and OUT.dat";
    if (!error.empty()) return Usage("import", error, kImportHelp, io);
    // volume is at most 100000 after the range check, so it fits an int.
    options.volume = int(volume);
    // Without --window the option stays unset, so the default percentile window applies.
    if (!window.empty()) options.window = std::array<double, 2>{window[0], window[1]};
    // series is still 0 only when --series was absent. Given series are 1-based on the command
    // line and stored 0-based, so --series 1 becomes 0.
    if (series > 0) options.series = int(series) - 1;

    const std::string& input = args.positional()[0];
    const std::string& output = args.positional()[1];
    ImportedScan imported;
    // The write runs only if the import succeeded. Both steps share r, so ImportMessage describes
    // whichever step failed.
    ImportResult r = ImportAnyScan(input, options, NoSeriesChoice, imported);
    if (r) r = WriteImportedScan(output, imported);
    if (!r) return Fail("import", ImportMessage(r, input), io);
    for (const std::string& line : imported.log) io.out << line << "\n";
    io.out << "wrote " << output << " and " << ScanSidecarPath(output) << "\n";
    return kExitOk;
}

namespace {

enum class ExportInput { Anatomy, Classification, Gray };

// Matches the extension without regard to case. Any name that does not end in .class or .gray,
// including .dat, is treated as an anatomy.
ExportInput ExportInputOf(const std::string& path) {
    if (EndsWithNoCase(path, ".class")) return ExportInput::Classification;
    if (EndsWithNoCase(path, ".gray")) return ExportInput::Gray;
    return ExportInput::Anatomy;
}

}  // namespace

int RunExport(const std::vector<std::string>& argv, Streams io) {
    Args args;
    std::string error = args.Parse(argv, {{"anatomy", "voxel-size"}, {"help"}, {}});
    if (args.Has("help")) {
        io.out << kExportHelp;
        return kExitOk;
    }
    // Stays 1,1,1 unless --voxel-size gives exactly three reals.
    std::vector<double> voxel = {1, 1, 1};
    if (error.empty()) error = args.Reals("voxel-size", 3, voxel);
    if (error.empty() && args.positional().size() != 2) error = "give FILE and OUT.nii[.gz]";
    // When the arguments already failed, positional may hold too few entries, so input is left
    // empty rather than indexed. An empty input counts as an anatomy, so the --anatomy check below
    // cannot add a second error.
    const std::string input = error.empty() ? args.positional()[0] : "";
    const ExportInput kind = ExportInputOf(input);
    if (error.empty() && kind != ExportInput::Anatomy && !args.Has("anatomy"))
        error = "a classification or gray file needs --anatomy ANAT.dat";
    if (!error.empty()) return Usage("export", error, kExportHelp, io);
    const std::string& output = args.positional()[1];
    // For an anatomy export without --anatomy, the input file itself is loaded as the anatomy.
    const std::string anatomyPath = args.Value("anatomy").value_or(input);

    CSulcanDoc doc;
    ConsoleUi ui(io.answers, io.err);
    if (!LoadAnatomyOrSay(doc, ui, anatomyPath, io)) return kExitFailure;
    ExportTarget target;
    // geometry points into doc's scan geometry, so it is valid only while doc lives. A null
    // geometry means there is no sidecar, and then voxelSize alone places the volume.
    target.geometry = doc.scanGeometry() ? &*doc.scanGeometry() : nullptr;
    target.voxelSize = {voxel[0], voxel[1], voxel[2]};
    NiftiWriteResult written;
    switch (kind) {
        case ExportInput::Anatomy:
            target.description = "anatomy";
            written = ExportToNifti(output, doc.anatomy(), doc.dims(), target);
            break;
        case ExportInput::Classification: {
            auto contents = ReadClassFile(doc, ui, input);
            if (!contents) return Fail("export", "cannot read the classification " + input, io);
            // Either resize flag means the file does not match the anatomy's dimensions, and
            // export refuses rather than resizing.
            if (contents->resizeClassification || contents->resizeAnatomy)
                return Fail("export", input + " is not of the anatomy's size", io);
            target.description = "labels: 1 white, 2 gray, 3 CSF";
            target.labels = true;
            written = ExportToNifti(output, ExportLabels(contents->labels), doc.dims(), target);
            // The colour tables are written only after the NIfTI write succeeded. An empty result
            // counts as failure and returns before the general check below.
            if (written && WriteLabelColourTables(output).empty())
                return Fail("export", "cannot write the colour tables beside " + output, io);
            break;
        }
        case ExportInput::Gray: {
            const auto contents = ReadGrayFile(input);
            if (!contents) return Fail("export", Format(msg::kUnableToReadGray, input.c_str()), io);
            target.description = "gray matter layer numbers";
            // LayerVolumeOf spreads the gray graph's nodes over a volume of the anatomy's
            // dimensions, giving one layer number per voxel.
            written = ExportToNifti(output, LayerVolumeOf(contents->nodes, doc.dims()), doc.dims(),
                                    target);
            break;
        }
    }
    // This one check covers the NIfTI write of all three kinds.
    if (!written) return Fail("export", NiftiWriteMessage(written, output), io);
    // This is only a notice: the file was written, but on the anatomy's own grid.
    if (!target.geometry)
        io.out << "The orientation of " << anatomyPath
               << " is unknown (no import sidecar): written on its own grid without one.\n";
    io.out << "wrote " << output << "\n";
    return kExitOk;
}

}  // namespace sulcan::tool
