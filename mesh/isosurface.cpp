#include "mesh/isosurface.h"

#include <cstdlib>
#include <new>
#include <utility>

#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkFloatArray.h>
#include <vtkMarchingCubes.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkStructuredPoints.h>
#include <vtkTypeInt32Array.h>
#include <vtkTypeInt64Array.h>
#include <vtkUnsignedCharArray.h>

#include "mesh/cell_walk.h"
#include "mesh/messages.h"
#include "mesh/vtk_progress.h"
#include "platform/Ui.h"
#include "platform/format.h"
#include "volume/volume_types.h"

namespace sulcan {

namespace {

using namespace PackedVoxel;

// Triangles of nine floats, grown by room for 60000 vertices at a time; realloc lets a large
// block grow in place instead of being copied at every step.
class TriangleBuffer {
  public:
    static constexpr size_t kGrowth = 60000 * 3;  // floats
    TriangleBuffer() = default;
    TriangleBuffer(const TriangleBuffer&) = delete;
    TriangleBuffer& operator=(const TriangleBuffer&) = delete;
    ~TriangleBuffer() { std::free(data_); }

    // Room for two more triangles; false when memory runs out.
    bool Reserve2() {
        if (used_ + 18 <= room_) return true;
        void* grown = std::realloc(data_, (room_ + kGrowth) * sizeof(float));
        if (!grown) return false;
        data_ = static_cast<float*>(grown);
        room_ += kGrowth;
        return true;
    }
    void Put(float x, float y, float z) {
        data_[used_++] = x;
        data_[used_++] = y;
        data_[used_++] = z;
    }
    size_t triangles() const { return used_ / 9; }
    // Hands the block over to whoever frees it with free().
    float* Release() { return std::exchange(data_, nullptr); }

  private:
    float* data_ = nullptr;
    size_t used_ = 0, room_ = 0;
};

// The square on a face at coordinate c of `axis`, spanning [u0, u1] x [v0, v1] on the other two
// axes (y, z for x; x, z for y; x, y for z), as the triangles (u0 v0, u1 v0, u0 v1) and
// (u0 v1, u1 v0, u1 v1): their right-hand normal points along +x, -y and +z. `reversed`
// exchanges the first and third vertex of both.
void PutFace(TriangleBuffer& out, int axis, float c, float u0, float u1, float v0, float v1,
             bool reversed) {
    const float corner[6][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u0, v1}, {u1, v0}, {u1, v1}};
    static constexpr int kOrder[2][6] = {{0, 1, 2, 3, 4, 5}, {2, 1, 0, 5, 4, 3}};
    for (int k : kOrder[reversed]) {
        const float u = corner[k][0], v = corner[k][1];
        switch (axis) {
            case 0: out.Put(c, u, v); break;
            case 1: out.Put(u, c, v); break;
            default: out.Put(u, v, c); break;
        }
    }
}

// The polygon data of the buffer's triangles: 3t points, one cell per three of them.
WorkingMesh TriangleSoup(TriangleBuffer& buffer) {
    const vtkIdType t = vtkIdType(buffer.triangles());
    vtkNew<vtkFloatArray> coordinates;
    coordinates->SetNumberOfComponents(3);
    coordinates->SetArray(buffer.Release(), 9 * t, 0, vtkAbstractArray::VTK_DATA_ARRAY_FREE);
    vtkNew<vtkPoints> points;
    points->SetData(coordinates);
    vtkNew<vtkCellArray> cells;
    if (3 * t <= 0x7FFFFFFF) {
        vtkNew<vtkTypeInt32Array> connectivity;
        connectivity->SetNumberOfValues(3 * t);
        for (vtkIdType i = 0; i < 3 * t; ++i) connectivity->SetValue(i, int32_t(i));
        cells->SetData(3, connectivity);
    } else {
        vtkNew<vtkTypeInt64Array> connectivity;
        connectivity->SetNumberOfValues(3 * t);
        for (vtkIdType i = 0; i < 3 * t; ++i) connectivity->SetValue(i, i);
        cells->SetData(3, connectivity);
    }
    WorkingMesh soup = WorkingMesh::New();
    soup->SetPoints(points);
    soup->SetPolys(cells);
    return soup;
}

// False when a cancel was asked for, after the slice's progress otherwise.
bool SliceDone(TaskLink task, int32_t slicesDone, int32_t slices) {
    if (task.Cancelled()) return false;
    if (task.task) {
        const WorkerTask& t = *task.task;
        task.Progress(t.stageLow + int((int64_t(t.stageHigh - t.stageLow) * 9 * slicesDone) /
                                       (int64_t(10) * slices)));
    }
    return true;
}

// The faces of the solid; nothing after a cancel or when memory runs out (`outOfMemory`).
bool CollectFaces(const uint8_t* solid, uint32_t dims, TriangleBuffer& out, TaskLink task,
                  bool& outOfMemory) {
    const int32_t nx = X(dims), ny = Y(dims), nz = Z(dims);
    const size_t row = size_t(nx), plane = row * size_t(ny);
    for (int32_t z = 0; z < nz; ++z) {
        for (int32_t y = 0; y < ny; ++y) {
            const uint8_t* p = solid + size_t(z) * plane + size_t(y) * row;
            for (int32_t x = 0; x < nx; ++x, ++p) {
                if (*p == 0) continue;
                const float fx = float(x), fy = float(y), fz = float(z);
                const float x0 = fx - 0.5f, x1 = fx + 0.5f, y0 = fy - 0.5f, y1 = fy + 0.5f,
                            z0 = fz - 0.5f, z1 = fz + 0.5f;
                // in the order x-1, x+1, y-1, y+1, z-1, z+1; the faces toward x-1, y+1 and
                // z-1 are reversed so that every triangle faces away from the voxel
                const bool open[6] = {x > 0 && p[-1] == 0,
                                      x < nx - 1 && p[1] == 0,
                                      y > 0 && p[-ptrdiff_t(row)] == 0,
                                      y < ny - 1 && p[row] == 0,
                                      z > 0 && p[-ptrdiff_t(plane)] == 0,
                                      z < nz - 1 && p[plane] == 0};
                for (int f = 0; f < 6; ++f) {
                    if (!open[f]) continue;
                    if (!out.Reserve2()) {
                        outOfMemory = true;
                        return false;
                    }
                    switch (f) {
                        case 0: PutFace(out, 0, x0, y0, y1, z0, z1, true); break;
                        case 1: PutFace(out, 0, x1, y0, y1, z0, z1, false); break;
                        case 2: PutFace(out, 1, y0, x0, x1, z0, z1, false); break;
                        case 3: PutFace(out, 1, y1, x0, x1, z0, z1, true); break;
                        case 4: PutFace(out, 2, z0, x0, x1, y0, y1, true); break;
                        default: PutFace(out, 2, z1, x0, x1, y0, y1, false); break;
                    }
                }
            }
        }
        if (!SliceDone(task, z + 1, nz)) return false;
    }
    return true;
}

// Merges coincident points, with its progress in the last tenth of the stage.
WorkingMesh Clean(vtkPolyData* soup, TaskLink task) {
    vtkNew<vtkCleanPolyData> clean;
    clean->SetInputData(soup);
    if (task.task) {
        const int low = task.task->stageLow, high = task.task->stageHigh;
        task.SetStage(low + (high - low) * 9 / 10, high);
        const bool done = RunFilter(*clean, task);
        task.SetStage(low, high);
        if (!done) return nullptr;
    } else if (!RunFilter(*clean, task)) {
        return nullptr;
    }
    return clean->GetOutput();
}

void Report(TaskLink task, int64_t triangles) {
    task.Text(Format(msg::kIsosurfaceDone, int(triangles)));
}

// Every 0 becomes 1 and every other value 0; again restores a 0/1 solid.
void Invert(uint8_t* solid, size_t n) {
    for (size_t i = 0; i < n; ++i) solid[i] = solid[i] == 0;
}

// Inverts the solid for its lifetime.
class Inverted {
  public:
    Inverted(uint8_t* solid, size_t n) : solid_(solid), n_(n) { Invert(solid_, n_); }
    ~Inverted() { Invert(solid_, n_); }
    Inverted(const Inverted&) = delete;
    Inverted& operator=(const Inverted&) = delete;

  private:
    uint8_t* solid_;
    size_t n_;
};

// Exchanges the first and third point of every three-point polygon.
void ReverseTriangles(vtkCellArray* polys) {
    ForEachCell(polys, [](auto* ids, vtkIdType n) {
        if (n == 3) std::swap(ids[0], ids[2]);
    });
    polys->Modified();
}

}  // namespace

WorkingMesh CubeFaceIsosurface(const uint8_t* solid, uint32_t dims, Ui& ui, TaskLink task) {
    task.Text(msg::kCubeFacesLog);
    bool outOfMemory = false;
    WorkingMesh mesh;
    int64_t triangles = 0;
    try {
        TriangleBuffer buffer;
        if (!CollectFaces(solid, dims, buffer, task, outOfMemory)) {
            if (outOfMemory && !task.Cancelled())
                ui.Message(msg::kErrorGeneratingIsosurface);
            return nullptr;
        }
        triangles = int64_t(buffer.triangles());
        WorkingMesh soup = TriangleSoup(buffer);
        mesh = Clean(soup, task);
    } catch (const std::bad_alloc&) {
        if (!task.Cancelled()) ui.Message(msg::kErrorGeneratingIsosurface);
        return nullptr;
    }
    if (!mesh) return nullptr;
    Report(task, triangles);
    return mesh;
}

WorkingMesh MarchingCubesIsosurface(uint8_t* solid, uint32_t dims, Ui& ui, TaskLink task) {
    task.Text(msg::kMarchingCubesLog);
    vtkSmartPointer<vtkMarchingCubes> cubes;
    try {
        cubes = vtkSmartPointer<vtkMarchingCubes>::New();
    } catch (const std::bad_alloc&) {
    }
    if (!cubes) {
        ui.Message(msg::kMeshOutOfMemory);
        return nullptr;
    }
    const int32_t nx = X(dims), ny = Y(dims), nz = Z(dims);
    const size_t n = size_t(nx) * size_t(ny) * size_t(nz);
    WorkingMesh mesh;
    {
        Inverted inverted(solid, n);
        vtkSmartPointer<vtkStructuredPoints> points;
        try {
            points = vtkSmartPointer<vtkStructuredPoints>::New();
            points->SetDimensions(nx, ny, nz);
            vtkNew<vtkUnsignedCharArray> scalars;
            scalars->SetArray(solid, vtkIdType(n), 1);  // the solid's own bytes, not copied
            points->GetPointData()->SetScalars(scalars);
        } catch (const std::bad_alloc&) {
            points = nullptr;
        }
        if (!points) {
            ui.Message(msg::kCannotGenerateStructuredPoints);
            return nullptr;
        }
        cubes->SetInputData(points);
        cubes->SetValue(0, 0.5);
        if (!RunFilter(*cubes, task)) return nullptr;
        mesh = cubes->GetOutput();
        cubes = nullptr;  // the filter and the structured points go before the solid is restored
    }
    Report(task, mesh->GetNumberOfPolys());
    ReverseTriangles(mesh->GetPolys());
    return mesh;
}

}  // namespace sulcan
