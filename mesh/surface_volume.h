#pragma once
// The first stage of the mesh build: the white matter of the VOI as a binary solid with one
// empty voxel of padding on every side, thickened by the gray layers of a gray graph file,
// and the layer volume that records which layer the graph puts at each solid voxel.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "segment/gray_file.h"
#include "segment/region_volume.h"
#include "volume/volume_types.h"

namespace sulcan {

// The solid volume: 1 inside the surface, 0 outside, x fastest. `dims` is the box size
// (X, Y, Z) and `origin` the classification position of solid voxel (1, 1, 1), both packed.
using SolidVolume = RegionVolume;

// The solid of the VOI (bounds in either order): the box shrinks to the voxels with any label,
// white matter (selected or not) becomes 1. A VOI without labelled voxels gives a 3 x 3 x 3
// zero volume at its lower corner. Nothing when the shrunk box is wider than 1020 voxels on
// some axis, the classification does not match `dims`, or memory runs out.
std::optional<SolidVolume> ExtractSolid(const std::vector<uint8_t>& labels, const VolumeDims& dims,
                                        const VoiBox& voi);

// Whether every voxel of the solid is 0.
bool SolidIsEmpty(const SolidVolume& solid);

// The graph file as the build reads it: nothing when it cannot be opened, is short, or a node's
// edge range or an edge entry is out of bounds. A file without nodes is a graph that adds
// nothing.
std::optional<GrayFileContents> ReadBuildGraph(const std::string& path);

// Stores the low byte of every graph node's layer into `layers` (one byte per solid voxel) and
// sets the solid voxel of every node of layers 1..maxLayer that is still 0. Nodes that would fall
// on the padding (or outside the box) are ignored. Returns the number of voxels added.
int32_t AddGrayLayers(const GrayFileContents& graph, int32_t maxLayer, SolidVolume& solid,
                      std::vector<uint8_t>& layers);

}  // namespace sulcan
