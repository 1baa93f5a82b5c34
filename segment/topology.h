#pragma once
// Topology of a binary work volume (RegionVolume bytes: 1 object, 0 background), the object
// 26-connected and the background 6-connected: the Euler table and sums, component and cavity
// counts, the two handle locators, and the labelling and enclosure used by the repairs.
// `dims` is a PackedVoxel (nx, ny, nz); voxel (i, j, k) is at i + j*nx + k*nx*ny.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sulcan {

struct WorkerTask;

// 8 x the Euler characteristic contribution of each 2x2x2 window; bit 4*dx + 2*dy + dz of the
// index is set when the window voxel at offset (dx, dy, dz) is object. Computed once from the
// window's background voxels, faces and pairs.
const std::array<int8_t, 256>& EulerTable();

// Sum of the table over every window lying wholly inside the volume: 8 x the Euler
// characteristic when the object has background all around it.
int64_t EulerNumber8(const uint8_t* work, uint32_t dims);

// (sum over the 8 windows holding `voxel` with it set to 0) - (the same with it set to 1).
// The voxel keeps its value. Windows reaching outside the volume are left out.
int EulerChange8(uint8_t* work, uint32_t dims, uint32_t voxel);

// Number of 26-connected object components. Progress once per plane into the task's stage
// (task may be null); a cancel stops the scan and returns the count so far. Object voxels
// are 1 again afterwards.
int CountVolumes(uint8_t* work, uint32_t dims, WorkerTask* task);

// Number of 6-connected background components that do not touch the volume's faces. The
// volume is left as it was.
int CountCavities(uint8_t* work, uint32_t dims);

// Handle locators ("Remove Matter" erodes, "Add Matter" dilates). They change the volume and
// return the handle positions (PackedVoxel work coordinates) in the order found, an empty list
// when there is no handle, and nothing when memory ran out (the caller shows "Out of memory!").
// A cancel returns the positions found so far. Log lines and progress go to the task (may be
// null).
std::optional<std::vector<uint32_t>> LocateByRemoving(uint8_t* work, uint32_t dims,
                                                      WorkerTask* task);
std::optional<std::vector<uint32_t>> LocateByAdding(uint8_t* work, uint32_t dims,
                                                    WorkerTask* task);

// Labels the first 254 26-connected object components in scan order 2..255 (later ones stay
// 1) and returns their sizes by label (entries 0, 1 and unused labels 0). Nothing when there
// is no object, when memory ran out or on a cancel. Progress once per plane.
std::optional<std::array<int64_t, 257>> LabelVolumes(uint8_t* work, uint32_t dims,
                                                     WorkerTask* task);

// Turns the volume into 1 = object or enclosed background, 0 = background reached from the
// faces. False (volume in an intermediate state) on a cancel.
bool EnclosedMask(uint8_t* work, uint32_t dims, WorkerTask* task);

}  // namespace sulcan
