#pragma once
// The grown gray matter as a volume of layer numbers (0 where no node lies), for handing the
// layers to other tools.
#include <cstdint>
#include <vector>

#include "volume/volume_types.h"

namespace sulcan {

// Nodes are anything with x, y, z and layer (graph nodes, gray file nodes); nodes outside
// the volume are passed over and layers are capped at 32767.
template <typename Nodes>
std::vector<int16_t> LayerVolumeOf(const Nodes& nodes, const VolumeDims& dims) {
    std::vector<int16_t> volume(dims.voxels(), 0);
    for (const auto& n : nodes)
        if (dims.contains(n.x, n.y, n.z))
            volume[dims.index(n.x, n.y, n.z)] = int16_t(n.layer < 0 ? 0 : n.layer > 32767 ? 32767 : n.layer);
    return volume;
}

}  // namespace sulcan
