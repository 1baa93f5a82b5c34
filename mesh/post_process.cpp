/*
 * Runs the steps that follow the isosurface on a working mesh and packs the result for drawing.
 * SmoothMesh and DecimateMesh each configure one VTK filter, run it through RunFilter so that
 * progress and cancels reach the task, and return the filter's output, while ScaleToMillimetres
 * moves the points in place. BuildVertexArrays computes ShadePoints on its input mesh, strips that
 * mesh, and packs the stripper's output through VertexSource. VertexSource reads the shading by
 * the stripped mesh's point ids, so the stripper's output must number its points as the input
 * does.
 */
#include "mesh/post_process.h"

#include <cmath>
#include <new>

#include <vtkFloatArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkSmoothPolyDataFilter.h>
#include <vtkStripper.h>
#include <vtkUnsignedCharArray.h>

#include "mesh/cell_walk.h"
#include "mesh/messages.h"
#include "mesh/vertex_decimation.h"
#include "mesh/vtk_progress.h"
#include "volume/volume_types.h"

namespace sulcan {

namespace {

using namespace PackedVoxel;

// v limited to lo..hi; NaN gives lo.
double Limit(double v, double lo, double hi) {
    // For example, Limit(200, 0, 180) gives 180 and Limit(-5, 0, 180) gives 0.
    return v > lo ? (v < hi ? v : hi) : lo;
}

// Passed to the stripper as its maximum strip length, which keeps every strip's point count far
// below the int32 counts of the packed strip records.
constexpr int kMaxStripLength = 100000;

}  // namespace

WorkingMesh SmoothMesh(vtkPolyData* mesh, const SmoothingParameters& p, Ui& ui, TaskLink task) {
    vtkSmartPointer<vtkSmoothPolyDataFilter> smooth;
    try {
        smooth = vtkSmartPointer<vtkSmoothPolyDataFilter>::New();
    } catch (const std::bad_alloc&) {
    }
    // A thrown std::bad_alloc and a null result from New() both end here.
    if (!smooth) {
        ui.Message(msg::kMeshOutOfMemory);
        return nullptr;
    }
    smooth->SetInputData(mesh);
    smooth->SetRelaxationFactor(p.relaxation);
    smooth->SetFeatureEdgeSmoothing(p.featureEdgeSmoothing != 0);
    smooth->SetConvergence(Limit(p.convergence, 0, 1));
    smooth->SetNumberOfIterations(p.maxIterations > 0 ? p.maxIterations : 0);
    smooth->SetFeatureAngle(Limit(p.featureAngle, 0, 180));
    smooth->SetEdgeAngle(Limit(p.edgeAngle, 0, 180));
    smooth->SetBoundarySmoothing(p.boundarySmoothing != 0);
    if (!RunFilter(*smooth, task)) return nullptr;
    return smooth->GetOutput();
}

WorkingMesh DecimateMesh(vtkPolyData* mesh, const DecimationParameters& p, Ui& ui,
                         TaskLink task) {
    vtkSmartPointer<VertexDecimation> decimate;
    try {
        decimate = vtkSmartPointer<VertexDecimation>::New();
    } catch (const std::bad_alloc&) {
    }
    if (!decimate) {
        ui.Message(msg::kMeshOutOfMemory);
        return nullptr;
    }
    decimate->SetInputData(mesh);
    // The decimation keeps the vertices marked in this point array, so the name must match the
    // array that the overlay colouring attaches to the mesh.
    decimate->SetStateArrayName(kOverlayColourArray);
    SetDecimationParameters(*decimate, p, mesh->GetNumberOfPolys());
    if (!RunFilter(*decimate, task)) return nullptr;
    return decimate->GetOutput();
}

bool ScaleToMillimetres(vtkPolyData* mesh, const float voxelSize[3], uint32_t origin,
                        TaskLink task) {
    vtkPoints* points = mesh->GetPoints();
    // A mesh without points has nothing to move, but a cancel that is already pending is still
    // reported.
    if (!points) return !task.Cancelled();
    // Example: origin x = 10, voxel size 0.5 and point x = 3 give 0.5 * (9 + 3) = 6 mm, which is
    // classification voxel 12 times 0.5.
    const double shift[3] = {double(X(origin)) - 1, double(Y(origin)) - 1, double(Z(origin)) - 1};
    const double scale[3] = {voxelSize[0], voxelSize[1], voxelSize[2]};
    const vtkIdType n = points->GetNumberOfPoints();
    for (vtkIdType i = 0; i < n; ++i) {
        // A cancel leaves the first i points in millimetres and the rest in voxel units.
        if (task.Cancelled()) return false;
        double p[3];
        points->GetPoint(i, p);
        for (int a = 0; a < 3; ++a) p[a] = scale[a] * (shift[a] + p[a]);
        points->SetPoint(i, p);
    }
    // Marks the points as changed so that VTK recomputes anything derived from them, such as the
    // bounds that Pack reads.
    points->Modified();
    return true;
}

PointShading ShadePoints(vtkPolyData* mesh, bool brightness) {
    const vtkIdType n = mesh->GetNumberOfPoints();
    // A flat copy of the coordinates, so that the triangle loop reads doubles directly.
    std::vector<double> xyz(3 * size_t(n));
    for (vtkIdType i = 0; i < n; ++i) mesh->GetPoint(i, &xyz[3 * size_t(i)]);
    // per point: N (area-weighted unit normals), C (area-weighted triangle corner sums), W
    std::vector<double> sums(7 * size_t(n), 0.0);
    ForEachCell(mesh->GetPolys(), [&](const auto* ids, vtkIdType count) {
        // Strips and polygons with other corner counts add nothing, so their points can keep w =
        // 0.
        if (count != 3) return;
        const double* p[3] = {&xyz[3 * size_t(ids[0])], &xyz[3 * size_t(ids[1])],
                              &xyz[3 * size_t(ids[2])]};
        // e1 x e2 has the orientation given by the vertex order and a length of twice the
        // triangle's area, so it yields both the unit normal and the weight.
        const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double e2[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
        double normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        const double length =
            std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        // A degenerate triangle keeps a zero normal and has area 0, so it adds nothing to any sum.
        if (length != 0)
            for (double& c : normal) c /= length;
        const double area = 0.5 * length;
        for (int k = 0; k < 3; ++k) {
            double* s = &sums[7 * size_t(ids[k])];
            for (int a = 0; a < 3; ++a) {
                s[a] += area * normal[a];
                // Each corner adds the triangle's full coordinate sum, so s[3..5] / (3 * w) is the
                // area-weighted mean of the surrounding triangles' centroids.
                s[3 + a] += area * (p[0][a] + p[1][a] + p[2][a]);
            }
            s[6] += area;
        }
    });
    PointShading out;
    out.normals.assign(3 * size_t(n), 0.0f);
    if (brightness) out.brightness.assign(size_t(n), 127);
    for (vtkIdType i = 0; i < n; ++i) {
        const double* s = &sums[7 * size_t(i)];
        const double w = s[6];
        if (w == 0) continue;  // used by no triangle: never drawn
        double normal[3], g = 0;
        for (int a = 0; a < 3; ++a) {
            normal[a] = s[a] / w;
            // g is the point's offset from that mean centroid, projected on the mean normal; it is
            // positive where the point sticks out along the normal.
            g += (xyz[3 * size_t(i) + size_t(a)] - s[3 + a] / (3 * w)) * normal[a];
            out.normals[3 * size_t(i) + size_t(a)] = float(normal[a]);
        }
        if (!brightness) continue;
        // g / (c + |g|) lies in (-1, 1), with c = 0.25 * sqrt(w) growing with the neighbourhood's
        // size. Example: g = 0 gives 127.95, stored as 127; g = c gives 0.5 * 255.9 * 1.5 = 191.9,
        // stored as 191.
        const double b = 0.5 * 255.9 * (1 + g / (0.25 * std::sqrt(w) + std::fabs(g)));
        // a point thrown to infinity by a wild relaxation factor stays at the middle grey
        out.brightness[size_t(i)] = b >= 0 && b < 256 ? uint8_t(b) : 127;
    }
    return out;
}

Rgb MixOverlayColour(uint8_t shade, Rgb overlay, float depth) {
    const double d = Limit(depth, 0, 1);
    // f lies in 0..1, so no component can overflow. Example: shade 127, depth 0.5 and red 200 give
    // f = 0.5 + 0.5 * 0.498 = 0.749, and red becomes 149. Depth 0 leaves the colour unchanged.
    const double f = (1 - d) + d * shade / 255.0;
    return {uint8_t(f * overlay.r), uint8_t(f * overlay.g), uint8_t(f * overlay.b)};
}

namespace {

// The overlay colours of the stripper's output, when the mesh carries them.
vtkUnsignedCharArray* OverlayColours(vtkPolyData* mesh) {
    // SafeDownCast returns null when the array is of another type. Any mismatch returns null, and
    // the vertices then carry only the grey shade.
    auto* colours = vtkUnsignedCharArray::SafeDownCast(
        mesh->GetPointData()->GetArray(kOverlayColourArray));
    if (!colours || colours->GetNumberOfComponents() != 4 ||
        colours->GetNumberOfTuples() != mesh->GetNumberOfPoints())
        return nullptr;
    return colours;
}

struct VertexSource {
    vtkPolyData* mesh;
    const PointShading& shading;
    vtkUnsignedCharArray* overlay;
    float depth;

    // Without curvature brightness the base shade is 255, so an overlay colour is mixed at full
    // strength. Overlay entries are read four bytes per id, which relies on the component check in
    // OverlayColours.
    MeshVertex At(vtkIdType id) const {
        MeshVertex v;
        double p[3];
        mesh->GetPoint(id, p);
        v.x = float(p[0]), v.y = float(p[1]), v.z = float(p[2]);
        const float* n = &shading.normals[3 * size_t(id)];
        v.nx = n[0], v.ny = n[1], v.nz = n[2];
        const uint8_t shade = shading.brightness.empty() ? 255 : shading.brightness[size_t(id)];
        v.red = v.green = v.blue = shade;
        if (overlay) {
            const uint8_t* c = overlay->GetPointer(4 * id);
            if (c[3] != 255) {
                const Rgb mixed = MixOverlayColour(shade, {c[0], c[1], c[2]}, depth);
                v.red = mixed.r, v.green = mixed.g, v.blue = mixed.b;
            }
        }
        return v;
    }
};

// The stripper's output packed: strips of four or more points in the strip area, three-point
// strips and then three-point polygons as separate triangles, anything else left out.
std::unique_ptr<SurfaceMesh> Pack(vtkPolyData* stripped, const VertexSource& source) {
    // The first pass only counts, so that the vertex array is sized once and the two write
    // pointers below never outrun it.
    int64_t stripVertices = 0, stripCount = 0, triangles = 0;
    ForEachCell(stripped->GetStrips(), [&](const auto*, vtkIdType n) {
        if (n == 3) ++triangles;
        if (n > 3) stripVertices += n, ++stripCount;
    });
    ForEachCell(stripped->GetPolys(), [&](const auto*, vtkIdType n) { triangles += n == 3; });
    // Keeps every strip offset, strip length and the triangle count within int32.
    if (stripVertices + 3 * triangles > 0x7FFFFFFF) return nullptr;  // beyond the record's counts
    auto mesh = std::make_unique<SurfaceMesh>();
    mesh->attributes = SurfaceMesh::kNormals | SurfaceMesh::kColours;
    mesh->triangleCount = int32_t(triangles);
    double bounds[6];
    stripped->GetBounds(bounds);
    for (int k = 0; k < 6; ++k) mesh->bounds[size_t(k)] = float(bounds[k]);
    mesh->strips.reserve(size_t(stripCount));
    // Layout: all strip vertices first, then triangles. Example: strips of 5 and 3 points plus two
    // triangle polygons give 5 + 3 * 3 = 14 vertices; the strip takes 0..4, the three-point strip
    // 5..7 and the polygons 8..13.
    mesh->vertices.resize(size_t(stripVertices + 3 * triangles));
    MeshVertex* strip = mesh->vertices.data();
    MeshVertex* triangle = strip + stripVertices;
    ForEachCell(stripped->GetStrips(), [&](const auto* ids, vtkIdType n) {
        if (n == 3) {
            for (int k = 0; k < 3; ++k) *triangle++ = source.At(vtkIdType(ids[k]));
        } else if (n > 3) {
            // The record holds the strip's first vertex index and its length.
            mesh->strips.push_back({int32_t(strip - mesh->vertices.data()), int32_t(n)});
            for (vtkIdType k = 0; k < n; ++k) *strip++ = source.At(vtkIdType(ids[k]));
        }
    });
    ForEachCell(stripped->GetPolys(), [&](const auto* ids, vtkIdType n) {
        if (n != 3) return;
        for (int k = 0; k < 3; ++k) *triangle++ = source.At(vtkIdType(ids[k]));
    });
    return mesh;
}

}  // namespace

std::unique_ptr<SurfaceMesh> BuildVertexArrays(vtkPolyData* mesh, bool curvatureBrightness,
                                               float modulationDepth, TaskLink task) {
    // Rejected before any work, so no stage text or progress is shown for an empty mesh.
    if (!mesh || mesh->GetNumberOfPoints() == 0) return nullptr;
    try {
        task.Text(msg::kCalculatingNormals);
        const PointShading shading = ShadePoints(mesh, curvatureBrightness);
        const float depth = float(Limit(modulationDepth, 0, 1));
        vtkNew<vtkStripper> stripper;
        stripper->SetMaximumLength(kMaxStripLength);
        stripper->SetInputData(mesh);
        task.Text(msg::kStrippingMesh);
        if (!RunFilter(*stripper, task)) return nullptr;
        vtkPolyData* stripped = stripper->GetOutput();
        task.Text(msg::kBuildingVertexArrays);
        auto packed = Pack(stripped, {stripped, shading, OverlayColours(stripped), depth});
        // Progress jumps to the end of the stage only after a successful pack, and only when a
        // task is attached.
        if (packed && task.task) task.Progress(task.task->stageHigh);
        return packed;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace sulcan
