#pragma once
// Results handed back to other tools as NIfTI volumes lying exactly on the grid of the scan
// they came from: the inverse of the import's permutation, the source's dimensions, sform and
// qform. An anatomy without a sidecar is written on its own grid with the given voxel size and
// no orientation.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "volume/scan_sidecar.h"
#include "volume/volume_types.h"

namespace sulcan {

// The label values of an exported classification; the selection is dropped.
inline constexpr uint8_t kLabelUnknown = 0, kLabelWhite = 1, kLabelGray = 2, kLabelCsf = 3;
uint8_t ExportLabelOf(uint8_t classByte);
std::vector<uint8_t> ExportLabels(const std::vector<uint8_t>& classification);

// Where an export lands: the source scan of the geometry, else the anatomy's own grid.
struct ExportTarget {
    const ScanGeometry* geometry = nullptr;
    std::array<double, 3> voxelSize = {1, 1, 1};  // used without a geometry
    std::string description;                      // the header's descrip field (79 chars)
    bool labels = false;                          // marks the file as a label volume
};

// Anatomy-grid values on the source grid: the inverse permutation, or for a resampled import
// the nearest anatomy voxel to each source voxel's centre (0 outside the anatomy).
std::vector<uint8_t> ToSourceGrid(const std::vector<uint8_t>& values, const VolumeDims& dims,
                                  const ScanGeometry& geometry);
std::vector<int16_t> ToSourceGrid(const std::vector<int16_t>& values, const VolumeDims& dims,
                                  const ScanGeometry& geometry);

// The source scan's voxel-to-world matrix as the import used it.
Affine SourceVoxelToWorld(const ScanGeometry& geometry);

enum class NiftiWriteStatus { Ok, BadName, WriteFailed, OutOfMemory };
struct NiftiWriteResult {
    NiftiWriteStatus status = NiftiWriteStatus::Ok;
    int error = 0;  // errno of a failed write
    explicit operator bool() const { return status == NiftiWriteStatus::Ok; }
};

// Writes `values` (anatomy grid, x fastest) as a NIfTI-1 file (.nii or .nii.gz), beside the
// destination and moved into place.
NiftiWriteResult ExportToNifti(const std::string& path, const std::vector<uint8_t>& values,
                               const VolumeDims& dims, const ExportTarget& target);
NiftiWriteResult ExportToNifti(const std::string& path, const std::vector<int16_t>& values,
                               const VolumeDims& dims, const ExportTarget& target);
std::string NiftiWriteMessage(const NiftiWriteResult& result, const std::string& path);

// The colour tables of an exported label volume, beside it: "NAME.label.txt" in ITK-SNAP's
// label description format and "NAME.lut" in FreeSurfer's colour table format (freeview).
// Returns the paths written, empty on failure.
std::vector<std::string> WriteLabelColourTables(const std::string& niftiPath);

// A source scan of axis code `code` ("RAS", "LPI", ... one letter of each pair L/R, A/P, S/I:
// the direction in which each voxel axis increases) holding an anatomy of these dimensions and
// voxel edges, centred on the world origin: exporting the anatomy with it writes the anatomy
// as a scan of that orientation. False for a code that is not one of the 48.
bool GeometryForOrientation(const std::string& code, const VolumeDims& anatomyDims,
                            const std::array<double, 3>& anatomyVoxelSize, ScanGeometry& out);

// "dir/labels.nii.gz" -> "dir/labels".
std::string NiftiBaseName(const std::string& path);

}  // namespace sulcan
