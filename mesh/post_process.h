#pragma once
// After the isosurface: the smoothing steps, the move into millimetres, and the packing of the
// working mesh into a SurfaceMesh with per-vertex normals, curvature shading, the overlay
// colours mixed with that shading, and triangle strips.
#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/SurfaceMesh.h"
#include "mesh/isosurface.h"
#include "platform/Ui.h"
#include "project/vis_blocks.h"
#include "segment/task_link.h"

namespace sulcan {

// Point data array of the working mesh that carries overlay colours: four unsigned bytes per
// point, red, green, blue and a state byte that is 255 where no overlay lies.
inline constexpr const char* kOverlayColourArray = "OverlayColours";

// The smoothing filter with the parameters (convergence limited to 0..1, negative iterations
// to 0, angles to 0..180); progress within the task's stage. Nothing after a cancel, or when
// the filter cannot be created ("Out of memory!" shown).
WorkingMesh SmoothMesh(vtkPolyData* mesh, const SmoothingParameters& p, Ui& ui, TaskLink task);

// Our vertex decimation with the parameters (limited by the filter's setters) and the target
// reduction from the mesh's triangle count; the vertices of the overlay colours and their
// triangle neighbours stay. Progress within the task's stage. Nothing after a cancel, or when
// the filter cannot be created ("Out of memory!" shown).
WorkingMesh DecimateMesh(vtkPolyData* mesh, const DecimationParameters& p, Ui& ui,
                         TaskLink task);

// Solid voxel units to millimetres: v = voxelSize * (origin - 1 + v) per axis, so that the
// centre of classification voxel (i, j, k) lands at (i, j, k) times the voxel size. False when
// a cancel stopped it.
bool ScaleToMillimetres(vtkPolyData* mesh, const float voxelSize[3], uint32_t origin,
                        TaskLink task);

// Per point: the area-weighted mean of the unit normals of its triangles (not renormalised)
// and, when asked for, the curvature brightness (127 on a flat neighbourhood, brighter where
// the point sticks out of the area-weighted centre of its triangles, darker where it lies below
// it). A point of no triangle gets a zero normal and 127.
struct PointShading {
    std::vector<float> normals;      // three per point
    std::vector<uint8_t> brightness;  // one per point, empty when not asked for
};
PointShading ShadePoints(vtkPolyData* mesh, bool brightness);

// An overlay colour seen through the shading: with f = (1 - d) + d * shade / 255 each
// component becomes truncate(f * component). `depth` is limited to 0..1 first.
Rgb MixOverlayColour(uint8_t shade, Rgb overlay, float depth);

// The vertex arrays: normals and shading, strips of at most 100000 points, three-point strips
// and triangles stored as separate triangles, other polygons dropped. Progress within the
// task's stage. Nothing for a mesh without points, after a cancel, or when memory runs out.
std::unique_ptr<SurfaceMesh> BuildVertexArrays(vtkPolyData* mesh, bool curvatureBrightness,
                                               float modulationDepth, TaskLink task);

}  // namespace sulcan
