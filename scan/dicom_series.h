#pragma once
// DICOM folders in: dcm2niix, run as a program of its own, turns a folder of DICOM files into
// one compressed NIfTI file per series (with its BIDS sidecar) in a working folder; we list
// what it wrote. Everything it writes is treated as hostile, like any file we read.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sulcan {

inline constexpr const char* kDcm2niixProgram = "dcm2niix";
inline constexpr const char* kDcm2niixInstallHint =
    "dcm2niix is not installed; install it with 'sudo apt install dcm2niix' (Debian, Ubuntu) "
    "or from your distribution's packages.";

// A fresh folder under the system's temporary folder, removed with everything in it when this
// object ends. The path is empty when the folder could not be made (error() says why).
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "sulcan-dicom-");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    TemporaryFolder(TemporaryFolder&& other) noexcept;
    TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;

    const std::string& path() const { return path_; }
    int error() const { return error_; }
    explicit operator bool() const { return !path_.empty(); }

private:
    void Remove();
    std::string path_;
    int error_ = 0;
};

// One NIfTI file dcm2niix wrote. A DICOM series usually gives one; echoes, phase images and
// series that mix orientations give several, with the same number and description.
struct DicomSeries {
    std::string niftiPath;
    std::optional<int> seriesNumber;  // absent when the sidecar has none
    std::string description;          // the SeriesDescription, control characters blanked
    std::string name;                 // the file's name without .nii.gz
    // Another series has the same number and description: the label adds the name.
    bool sharesLabel = false;
};

enum class DicomConvertStatus { Ok, NotInstalled, NotAFolder, ConversionFailed, NoSeries };

struct DicomConvertResult {
    DicomConvertStatus status = DicomConvertStatus::Ok;
    std::vector<DicomSeries> series;  // by series number (absent last), then name
    int exitCode = 0;                 // dcm2niix's, or -1 when it did not run to its end
    std::string detail;               // why it did not run, when it did not
    std::string output;               // the end of what dcm2niix printed, stdout and stderr
    explicit operator bool() const { return status == DicomConvertStatus::Ok; }
};

// Converts every DICOM series in `folder` (and its subfolders) into `workFolder`, which should
// be empty (a TemporaryFolder): every NIfTI file found there afterwards is listed. `program` is
// looked up on PATH unless it has a "/". Nothing is printed: dcm2niix's output is kept in the
// result.
DicomConvertResult ConvertDicomFolder(const std::string& folder, const std::string& workFolder,
                                      const std::string& program = kDcm2niixProgram);

// What to tell the user about a conversion of `folder`.
std::string DicomConvertMessage(const DicomConvertResult& result, const std::string& folder);

// The line of a series chooser: "3: T1_MPRAGE_SAG (176x256x256)"; the number and the
// dimensions are left out when unknown.
std::string DicomSeriesLabel(const DicomSeries& series,
                             const std::optional<std::array<int64_t, 3>>& dims = std::nullopt);

// The folder to convert when the user opens `path`: the folder itself, or the folder of a file
// that is not a NIfTI/ANALYZE image nor an anatomy (.dat); nothing for those and for paths that
// do not exist.
std::optional<std::string> DicomFolderOf(const std::string& path);
inline bool IsDicomInput(const std::string& path) {
    return DicomFolderOf(path).has_value();
}

}  // namespace sulcan
