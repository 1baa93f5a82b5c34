#pragma once
// The difference between two states of the label volume, kept small for undo: the XOR of the
// old and new bytes, walked in the scan order of a box (x fastest, then y, then z) and stored
// as runs. Unchanged voxels cost one number per gap, a run of voxels with the same difference
// one number and one byte, so a brush dab costs a few bytes per voxel changed and "Delete all
// CSF" a few bytes per run of CSF along x. XOR makes one operation of undo and redo: applying
// a delta to the state after gives the state before, and to the state before the state after.
//
// Code: repeated records `gap` (varint: unchanged voxels before the run), `length` (varint,
// >= 1) and `difference` (one byte, non-zero). Varints are LEB128 (7 bits per byte, low first).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "volume/volume_types.h"

namespace sulcan {

struct LabelDelta {
    VoiBox box;      // the box whose scan order the code walks
    VoiBox changed;  // bounding box of the changed voxels (when any)
    int64_t changedVoxels = 0;
    std::vector<uint8_t> code;

    bool empty() const { return changedVoxels == 0; }
    size_t bytes() const { return sizeof(LabelDelta) + code.capacity(); }
};

// Builds a delta by walking a box in its scan order: each call hands the next voxels as they
// were and as they are. Whole unchanged stretches are skipped a machine word at a time; a run
// goes on across calls and rows. Throws std::invalid_argument for a box outside the volume.
class LabelDeltaWriter {
  public:
    LabelDeltaWriter(const VolumeDims& dims, const VoiBox& box);
    void Add(const uint8_t* before, const uint8_t* after, size_t n);
    // The next n voxels are unchanged.
    void Skip(size_t n);
    LabelDelta Finish();

  private:
    void Flush();  // writes the open run, if any

    VoiBox box_;
    int64_t width_, height_;  // of the box
    uint64_t position_ = 0;   // box scan position of the next voxel handed in
    uint64_t written_ = 0;    // scan position just past the last run written
    uint64_t runStart_ = 0, runEnd_ = 0;
    uint8_t runDifference_ = 0;  // 0: no open run
    int64_t changedVoxels_ = 0;
    VoiBox changed_;  // in box coordinates while writing
    std::vector<uint8_t> code_;
};

// The box of `volume` now against `before`, a copy of the same box in scan order taken earlier
// (std::invalid_argument when its size is not the box's).
LabelDelta DiffBox(const std::vector<uint8_t>& volume, const VolumeDims& dims, const VoiBox& box,
                   const std::vector<uint8_t>& before);
// A copy of the box in scan order (for DiffBox).
std::vector<uint8_t> CopyBox(const std::vector<uint8_t>& volume, const VolumeDims& dims,
                             const VoiBox& box);
// Two whole volumes of `dims`.
LabelDelta DiffVolumes(const uint8_t* before, const uint8_t* after, const VolumeDims& dims);

// One voxel's change, by volume index (VolumeDims::index).
struct VoxelChange {
    size_t index;
    uint8_t before, after;
};
// Single voxels in any order, each at most once; the box is their bounding box. Changes that
// keep the label are dropped; none left gives an empty delta.
LabelDelta DeltaOfVoxels(std::vector<VoxelChange> changes, const VolumeDims& dims);

// XORs the delta into the volume (undo and redo alike). The code is trusted, but reading stops
// at its end and writing at the end of the box. Throws std::invalid_argument when the box or
// `dims` do not fit the volume.
void ApplyDelta(const LabelDelta& delta, std::vector<uint8_t>& volume, const VolumeDims& dims);

}  // namespace sulcan
