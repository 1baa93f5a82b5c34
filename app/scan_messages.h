/*
 * Holds the menu, chooser, question and report texts of the NIfTI/DICOM import and export commands
 * as constant strings. The format texts are filled in with Format, so their "%" conversions must
 * match the order and types of the arguments passed where each is used. The file-chooser filters
 * list description and pattern pairs separated by "|", with several patterns joined by ";" and the
 * list closed by "||".
 */
#pragma once
// Texts of the commands that bring scans of other tools in (NIfTI, DICOM) and hand results
// back to them as NIfTI volumes.

namespace sulcan::msg::scan {

// Menu texts
inline constexpr const char* kImportCommand = "Import NIfTI/DICOM...";
inline constexpr const char* kExportMenu = "Export";
inline constexpr const char* kExportClassificationCommand = "Classification as NIfTI...";
inline constexpr const char* kExportGrayLayersCommand = "Gray layers as NIfTI...";
inline constexpr const char* kExportAnatomyCommand = "Anatomy as NIfTI...";

// Import
inline constexpr const char* kImportCaption = "Import NIfTI/DICOM";
inline constexpr const char* kSelectScan = "Select a NIfTI scan, or any file of a DICOM series";
// The last entry takes every file, so a DICOM file of any name can be chosen.
inline constexpr const char* kScanFilter =
    "NIfTI scans (*.nii, *.nii.gz, *.hdr, *.img)|*.nii;*.nii.gz;*.hdr;*.img|"
    "All files (*.*)|*.*||";
// The new project's anatomy chooser: the anatomy files first, as always, then the scans.
inline constexpr const char* kAnatomyOrScanFilter =
    "Volume Anatomy Files (*.dat, *.*)|*.dat;*.*|"
    "NIfTI scans (*.nii, *.nii.gz, *.hdr, *.img)|*.nii;*.nii.gz;*.hdr;*.img||";
inline constexpr const char* kSelectImportedAnatomy = "Save the imported scan as anatomy file";
inline constexpr const char* kAnatomyExtension = "dat";
inline constexpr const char* kSelectSeries = "Choose a DICOM series";
// Filled in with the DICOM folder, or with the scan itself when no folder is found.
inline constexpr const char* kSeveralSeries = "%s holds several series. Which one is the anatomy?";
inline constexpr const char* kImporting = "Importing %s...";
// Arguments in order: the scan, the import's size text, kMaxDimension as an int and the fitting
// voxel size as a number for %g.
inline constexpr const char* kResampleToFit =
    "%s would give an anatomy of %s voxels; an anatomy holds at most %d along each axis.\n\n"
    "Resample it to %g mm voxels along the anatomical axes?";
// The scan and then the anatomy path; kImportedNoProject takes the same two arguments.
inline constexpr const char* kImported = "%s\nwas imported into\n%s";
inline constexpr const char* kImportedNoProject =
    "%s\nwas imported into\n%s\n\nStart a project on it with \"New project\".";
inline constexpr const char* kReplaceExistingAnatomy =
    "%s already exists.\n\nReplace it with the anatomy imported from %s?";

// Export
inline constexpr const char* kExportCaption = "Export as NIfTI";
// The entries' order matters: WithNiftiEnding treats filter index 1, this plain ".nii" entry, as
// the choice of the uncompressed ending.
inline constexpr const char* kNiftiFilter =
    "Compressed NIfTI (*.nii.gz)|*.nii.gz|NIfTI (*.nii)|*.nii||";
inline constexpr const char* kExportClassificationTitle = "Export classification as NIfTI";
inline constexpr const char* kExportGrayLayersTitle = "Export gray layers as NIfTI";
inline constexpr const char* kExportAnatomyTitle = "Export anatomy as NIfTI";
inline constexpr const char* kExported = "Wrote %s";
// The written path, then the two colour table paths.
inline constexpr const char* kExportedWithTables = "Wrote %s\nwith its colour tables\n%s\n%s";
// Takes the three voxel sizes, passed as doubles to match %g.
inline constexpr const char* kOrientationUnknown =
    "The orientation is unknown: the anatomy was not imported from a scan, so the volume lies "
    "on the anatomy's own grid, with voxels of %g x %g x %g mm (the project's voxel size) and "
    "no orientation.";
inline constexpr const char* kColourTablesFailed =
    "The colour tables could not be written beside %s.";

}  // namespace sulcan::msg::scan
