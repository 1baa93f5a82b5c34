/*
 * Wraps solid extraction and graph reading with the build's fixed flags, and thickens an extracted
 * solid with the voxels of gray-graph nodes while recording each node's layer byte in a parallel
 * layer volume.
 */
#include "mesh/surface_volume.h"

#include <algorithm>

namespace sulcan {

using namespace PackedVoxel;

std::optional<SolidVolume> ExtractSolid(const std::vector<uint8_t>& labels, const VolumeDims& dims,
                                        const VoiBox& voi) {
    return ExtractVoiWhite(labels, dims, voi, true);
}

bool SolidIsEmpty(const SolidVolume& solid) {
    return std::all_of(solid.bytes.begin(), solid.bytes.end(), [](uint8_t v) { return v == 0; });
}

std::optional<GrayFileContents> ReadBuildGraph(const std::string& path) {
    return ReadGrayFile(path, true);
}

int32_t AddGrayLayers(const GrayFileContents& graph, int32_t maxLayer, SolidVolume& solid,
                      std::vector<uint8_t>& layers) {
    const int64_t nx = solid.nx(), ny = solid.ny(), nz = solid.nz();
    const int64_t ox = X(solid.origin), oy = Y(solid.origin), oz = Z(solid.origin);
    int32_t added = 0;
    for (const GrayFileNode& n : graph.nodes) {
        // The +1 skips the padding: a node whose x equals ox lands at i = 1, the first voxel
        // inside it.
        const int64_t i = int64_t(n.x) - ox + 1, j = int64_t(n.y) - oy + 1, k = int64_t(n.z) - oz + 1;
        // the padding stays empty, so that the surface closes around the solid
        if (i < 1 || i > nx - 2 || j < 1 || j > ny - 2 || k < 1 || k > nz - 2) continue;
        // x fastest: voxel (i, j, k) sits at i + nx*(j + ny*k); `layers` is indexed the same way,
        // so it needs one byte per solid voxel.
        const size_t at = size_t(i + nx * (j + ny * k));
        layers[at] = uint8_t(n.layer);
        // layer 0 or below is no gray layer: such a node adds nothing
        if (n.layer >= 1 && n.layer <= maxLayer && solid.bytes[at] == 0) {
            solid.bytes[at] = 1;
            ++added;
        }
    }
    return added;
}

}  // namespace sulcan
