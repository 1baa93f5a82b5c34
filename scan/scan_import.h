#pragma once
// A scan of another tool made into an anatomy volume: its axes brought onto the anatomy's
// (anatomical_axes.h), its intensities mapped onto 0..255 by a robust window, optionally
// resampled to isotropic voxels, with the sidecar that says where it came from.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scan/nifti_scan.h"
#include "volume/anatomy_file.h"
#include "volume/scan_sidecar.h"

namespace sulcan {

// The default window: these percentiles of the non-zero voxels become 0 and 255.
inline constexpr double kWindowLowPercentile = 0.5, kWindowHighPercentile = 99.5;

struct ImportOptions {
    double resampleMm = 0;  // isotropic voxel edge of a resampled import; 0 keeps the grid
    std::optional<std::array<double, 2>> window;  // source intensities for 0 and 255
    int volume = 0;         // of a 4-D scan
    int series = -1;        // of a DICOM folder, from 0 in the order listed; -1 asks
};

// Chooses one of several DICOM series from their labels; nothing cancels.
using SeriesChooser = std::function<std::optional<int>(const std::vector<std::string>& labels)>;
// For the command line: a folder of several series needs --series.
inline std::optional<int> NoSeriesChoice(const std::vector<std::string>&) { return std::nullopt; }

struct ImportedScan {
    AnatomyVolume anatomy;
    ScanGeometry geometry;
    std::vector<std::string> log;  // what the user should read: orientation, obliquity, ...
};

enum class ImportStatus {
    Ok,
    ReadFailed,        // see `read`
    TooLarge,          // a dimension above 1023: --resample helps
    BadOptions,        // a window or voxel edge that cannot be used
    WriteFailed,
    DicomFailed,       // the conversion said why (detail)
    SeriesNotChosen,   // several series and no choice; detail lists them
};

struct ImportResult {
    ImportStatus status = ImportStatus::Ok;
    NiftiReadResult read;
    std::string detail;
    double fittingMm = 0;  // TooLarge: the smallest usual voxel edge whose resampling fits
    explicit operator bool() const { return status == ImportStatus::Ok; }
};

// The window of the default percentiles over the non-zero values (all zero: 0..1).
std::array<double, 2> RobustWindow(const std::vector<float>& values);
// lo -> 0, hi -> 255, linear and clamped between: a monotone map, so no tissue order is lost.
uint8_t WindowedByte(float value, double lo, double hi);

// Makes the anatomy from a scan already read.
ImportResult ImportScan(const NiftiScan& scan, const ImportOptions& options, ImportedScan& out);
// Reads a NIfTI file and imports it.
ImportResult ImportNiftiFile(const std::string& path, const ImportOptions& options,
                             ImportedScan& out);
// A NIfTI file, or a DICOM folder (or a file in one) converted with dcm2niix first.
ImportResult ImportAnyScan(const std::string& input, const ImportOptions& options,
                           const SeriesChooser& chooseSeries, ImportedScan& out);
// Writes the anatomy file and its sidecar (both beside and moved into place).
ImportResult WriteImportedScan(const std::string& anatomyPath, const ImportedScan& imported);

std::string ImportMessage(const ImportResult& result, const std::string& sourcePath);

}  // namespace sulcan
