#pragma once
// Reading a NIfTI scan (NIfTI-1 and NIfTI-2; .nii, .nii.gz, .hdr/.img) through the field's own
// library: one 3-D volume as floats with the scaling applied, and where its voxels lie in the
// world. The file is treated as hostile: every failure is a status, never a crash.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "volume/anatomical_axes.h"
#include "volume/scan_sidecar.h"

namespace sulcan {

// Larger single volumes are refused before anything is allocated (1 GiB of floats; a 0.25 mm
// whole head is about 2^27 voxels).
inline constexpr int64_t kMaxScanVoxels = int64_t(1) << 28;

struct NiftiScan {
    std::array<int64_t, 3> dims = {0, 0, 0};
    int64_t volumes = 1;            // the 4th dimension
    int volumeIndex = 0;            // the one read
    SourceScanHeader header;        // what an export gives back
    std::string fileType;           // "NIfTI-1", "NIfTI-2", "ANALYZE 7.5", ...
    std::string orientationFrom;    // "sform", "qform" or "none"
    Affine voxelToWorld;            // from the sform, else the qform, else the voxel sizes
    std::vector<std::string> notes; // what the log should say (ignored transforms, 4-D, ...)
    std::vector<float> values;      // x fastest; empty after a header-only read
};

enum class NiftiReadStatus {
    Ok,
    Unreadable,         // not a NIfTI/ANALYZE file, or a header the library refuses
    BadDimensions,      // a dimension below 1
    TooManyDimensions,  // 5-D and more
    UnsupportedType,    // RGB, complex, 64-bit integers, ...
    VolumeOutOfRange,   // --volume past the 4th dimension
    TooLarge,
    BadGeometry,        // no usable transform and no usable voxel sizes
    ShortData,          // the voxels could not all be read
    OutOfMemory,
};

struct NiftiReadResult {
    NiftiReadStatus status = NiftiReadStatus::Ok;
    std::string detail;  // the data type's name, the dimension count, ...
    explicit operator bool() const { return status == NiftiReadStatus::Ok; }
};

// The header only: dimensions, type, transforms (no voxel values).
NiftiReadResult ReadNiftiHeader(const std::string& path, NiftiScan& out);
// The header and the voxels of one volume (0-based). `out` is left as it was on failure.
NiftiReadResult ReadNiftiScan(const std::string& path, int volume, NiftiScan& out);

// The message for a failed read, naming the file.
std::string NiftiReadMessage(const NiftiReadResult& result, const std::string& path);

// The library reports failures on stderr; our callers give the user one message of their own.
void QuietNiftiLibrary();

// The name without its NIfTI ending (.nii, .nii.gz, .hdr, .img and their .gz forms, in any
// case); nothing for another name.
std::optional<std::string> NiftiStem(const std::string& path);
inline bool IsNiftiName(const std::string& path) { return NiftiStem(path).has_value(); }

}  // namespace sulcan
