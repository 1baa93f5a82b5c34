#pragma once
// Where an imported anatomy came from and where its voxels lie in the scanner's world. The
// anatomy file has no room for it, so it lives in a JSON file beside it ("brain.dat" ->
// "brain.scan.json"); an anatomy without one is used as it always was.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "volume/anatomical_axes.h"
#include "volume/volume_types.h"

namespace sulcan {

// The header fields of the source scan that an export must give back for its files to lie on
// the source grid in every NIfTI viewer.
struct SourceScanHeader {
    std::array<int64_t, 3> dims = {0, 0, 0};
    std::array<double, 3> pixdim = {1, 1, 1};
    std::string datatype;  // "int16", "float32", ...
    int xyzUnits = 2;      // NIfTI unit code, 2 = mm
    int sformCode = 0;
    Affine sform;
    int qformCode = 0;
    double quatern[3] = {0, 0, 0};  // b, c, d
    double qoffset[3] = {0, 0, 0};
    double qfac = 1;
};

struct ScanGeometry {
    std::string sourcePath;   // the NIfTI file or the DICOM folder imported
    std::string series;       // the DICOM series chosen, empty for NIfTI
    int volumeIndex = 0;      // of a 4-D source
    SourceScanHeader source;
    // "sform", "qform" or "none" (voxel sizes only: the orientation is unknown).
    std::string orientationFrom = "none";
    std::array<int64_t, 3> anatomyDims = {0, 0, 0};
    AxisMapping mapping;      // anatomy axes from source axes (when not resampled)
    double resampledMm = 0;   // isotropic voxel edge of a resampled import, 0 when not
    Affine anatomyToWorld;    // anatomy voxel -> world (mm, RAS)
    std::array<double, 2> window = {0, 255};  // source intensities mapped to 0 and 255

    bool orientationKnown() const { return orientationFrom != "none"; }
    // Voxel edge lengths along the anatomy's x, y, z.
    std::array<double, 3> voxelSize() const { return AxisLengths(anatomyToWorld); }
};

// "dir/brain.dat" -> "dir/brain.scan.json" (a name without ".dat" gets ".scan.json" added).
std::string ScanSidecarPath(const std::string& anatomyPath);

enum class SidecarReadStatus { Ok, Missing, Unreadable, Invalid };
// Reads the sidecar of an anatomy; `out` is left as it was unless Ok.
SidecarReadStatus ReadScanSidecar(const std::string& anatomyPath, ScanGeometry& out);
// The geometry of an anatomy of these dimensions: none without a readable sidecar or when the
// sidecar describes a volume of another size (an anatomy written over since).
std::optional<ScanGeometry> ScanGeometryOf(const std::string& anatomyPath, const VolumeDims& dims);
// Written beside and moved into place. False with errno set on failure.
bool WriteScanSidecar(const std::string& anatomyPath, const ScanGeometry& geometry);
// Removes a sidecar that no longer describes the anatomy (a new anatomy written over an
// imported one); a missing sidecar is fine.
void RemoveScanSidecar(const std::string& anatomyPath);

}  // namespace sulcan
