#pragma once
// Overlay colours on the freshly extracted mesh. The ROI, functional and cut points of the
// project's overlay lists lie mostly in gray layer 1, while the surface runs along the
// white/gray boundary or between deeper layers. So the points go into a colour volume over the
// solid's box, are spread from layer 1 onto the white voxels beside it, optionally migrated out
// through the gray layers and grown, and every vertex then takes the colour of the voxels
// around it. The result is a four-byte colour per point (red, green, blue, state), which the
// vertex arrays mix with the curvature shading and the decimation keeps in place.
#include <cstdint>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include "mesh/surface_volume.h"
#include "project/OverlaySet.h"
#include "project/ProjectSettings.h"
#include "segment/task_link.h"
#include "volume/volume_types.h"

namespace sulcan {

class Ui;

// The state byte of a colour voxel or vertex.
inline constexpr uint8_t kNoOverlayColour = 255;
inline constexpr uint8_t kDirectOverlayColour = 253;  // given by an overlay point
inline constexpr uint8_t kCopiedOverlayColour = 254;  // spread, migrated or grown

// The tissue marks the solid's voxels become before the insertion.
inline constexpr uint8_t kWhiteMark = 16;
inline constexpr uint8_t kGrayMark = 32;

// Red, green, blue and state for every voxel of the solid's box, x fastest.
struct ColourVolume {
    int32_t nx = 0, ny = 0, nz = 0;
    std::vector<uint8_t> rgba;

    // Every byte 255; throws std::bad_alloc.
    explicit ColourVolume(uint32_t dims);
    size_t Voxel(int64_t i, int64_t j, int64_t k) const {
        return size_t(i + nx * (j + int64_t(ny) * k));
    }
    uint8_t* At(int64_t i, int64_t j, int64_t k) { return &rgba[4 * Voxel(i, j, k)]; }
    const uint8_t* At(int64_t i, int64_t j, int64_t k) const { return &rgba[4 * Voxel(i, j, k)]; }
    // Off the one-voxel padding of the box.
    bool Inside(int64_t i, int64_t j, int64_t k) const {
        return i >= 1 && i <= nx - 2 && j >= 1 && j <= ny - 2 && k >= 1 && k <= nz - 2;
    }
};

// Rewrites every solid voxel to kWhiteMark where its layer byte is 0, else kGrayMark; voxels
// outside the solid stay 0. `layers` has one byte per solid voxel.
void MarkTissue(std::vector<uint8_t>& solid, const std::vector<uint8_t>& layers);

// Puts one list into the colour volume, last point first, so that the later point of a list
// wins and a colour given directly is never replaced. A point lands on its voxel when it lies
// in gray layer 1, or anywhere with migration modes 2 and 3 (all voxels); a layer-1 point also
// colours the uncoloured white voxels among its 26 neighbours. `marks` and `layers` are the
// tissue marks and layer bytes of the box; points off the box's inside are skipped.
void InsertOverlayPoints(const OverlaySet& points, const uint8_t* marks, const uint8_t* layers,
                         uint32_t origin, int32_t migrationMode, ColourVolume& colours);

// Carries colours outward through the gray layers: every uncoloured node of layer i + 1 takes
// the colour of its first coloured neighbour of layer i, for i = 1, 2, ... until a layer has no
// node inside the box. Node and edge indices that do not fit the graph are ignored. Stops early
// on a cancel.
void MigrateOverlays(const GrayFileContents& graph, uint32_t origin, ColourVolume& colours,
                     TaskLink task);

// `rounds` times, every uncoloured voxel inside the box next to a coloured one (26 neighbours)
// takes that colour; the last neighbour in storage order wins. Existing colours stay. Stops
// early on a cancel; throws std::bad_alloc when the scratch volume cannot be had.
void GrowOverlays(int32_t rounds, ColourVolume& colours, TaskLink task);

// Per mesh point (solid voxel units) the colour of the one to eight voxels around it: the
// average of the directly coloured ones (state 253), else of the copied ones (254), else
// (255, 255, 255, 255). Named kOverlayColourArray. Nothing after a cancel (checked before
// every point) or when memory runs out.
vtkSmartPointer<vtkUnsignedCharArray> VertexOverlayColours(vtkPolyData* mesh,
                                                           const ColourVolume& colours,
                                                           TaskLink task);

// The whole stage within the task's current stage range: reads the lists the project asks for
// (raw colours; ROIs also when only clipping needs them), clips the functional points to the
// ROI voxels, marks the solid's tissue in place, inserts cuts over functional data over ROIs,
// migrates, grows, and sets the vertex colours as the mesh's point scalars. `dims` is the
// classification's size, `layers` the layer bytes of the solid's box. False after a failed
// read, a cancel, lack of memory, or a mesh without points ("Error while assigning colors to
// mesh!" unless the user cancelled).
bool ColourMeshWithOverlays(const ProjectSettings& settings, const VolumeDims& dims,
                            vtkPolyData* mesh, SolidVolume& solid,
                            const std::vector<uint8_t>& layers, const GrayFileContents& graph,
                            Ui& ui, TaskLink task);

}  // namespace sulcan
