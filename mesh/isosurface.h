#pragma once
// The isosurface of the padded binary solid, as a VTK triangle mesh in solid voxel units (the
// centre of solid voxel (i, j, k) at (i, j, k)), every triangle counter-clockwise seen from
// outside. Two methods: the exposed faces of the solid voxels, and VTK's marching cubes.
#include <cstdint>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "segment/task_link.h"

namespace sulcan {

class Ui;

using WorkingMesh = vtkSmartPointer<vtkPolyData>;

// Every face between a voxel that is not 0 and a face neighbour inside the box that is 0, as
// two triangles, with coincident points merged. Progress within the task's stage, a cancel
// checked after each z slice. Nothing after a cancel (no message) or a failure (reported).
WorkingMesh CubeFaceIsosurface(const uint8_t* solid, uint32_t dims, Ui& ui, TaskLink task);

// VTK's marching cubes at 0.5 on the inverted solid, its triangles reversed. The solid is
// inverted in place while the filter runs and restored afterwards on every path.
WorkingMesh MarchingCubesIsosurface(uint8_t* solid, uint32_t dims, Ui& ui, TaskLink task);

}  // namespace sulcan
