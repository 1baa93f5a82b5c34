// Our vertex decimation next to VTK's decimation filters on the marching-cubes mesh of the
// 256^3 phantom's white matter, each asked for the same number of triangles: time, triangles
// reached, the sampled Hausdorff distance to the input (both ways, over the vertices), and
// whether the result is still a closed manifold with the input's Euler characteristic.
//
// A plain program: every filter runs once, in this process, on the same input.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <vtkDecimatePro.h>
#include <vtkImageData.h>
#include <vtkMarchingCubes.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkQuadricDecimation.h>
#include <vtkSmartPointer.h>
#include <vtkSmoothPolyDataFilter.h>
#include <vtkUnsignedCharArray.h>

#include "bench/bench_common.h"
#include "mesh/mesh_measures.h"
#include "mesh/vertex_decimation.h"

namespace sulcan::bench {
namespace {

using Mesh = vtkSmartPointer<vtkPolyData>;

// The white matter with one empty voxel all round, contoured at 0.5.
Mesh WhiteMatterMesh(const Phantom& p) {
    const VolumeDims d = p.dims;
    vtkNew<vtkImageData> image;
    image->SetDimensions(d.x + 2, d.y + 2, d.z + 2);
    vtkNew<vtkUnsignedCharArray> solid;
    solid->SetNumberOfTuples(vtkIdType(d.x + 2) * (d.y + 2) * (d.z + 2));
    solid->Fill(0);
    for (int32_t z = 0; z < d.z; ++z)
        for (int32_t y = 0; y < d.y; ++y)
            for (int32_t x = 0; x < d.x; ++x)
                if (TissueOf(p.labels[d.index(x, y, z)]) == White)
                    solid->SetValue(
                        x + 1 + vtkIdType(d.x + 2) * (y + 1 + vtkIdType(d.y + 2) * (z + 1)), 1);
    image->GetPointData()->SetScalars(solid);
    vtkNew<vtkMarchingCubes> cubes;
    cubes->SetInputData(image);
    cubes->SetValue(0, 0.5);
    cubes->ComputeNormalsOff();
    cubes->ComputeGradientsOff();
    cubes->ComputeScalarsOff();
    cubes->Update();
    return cubes->GetOutput();
}

// The build's first smoothing with its default settings, which the decimation gets next.
Mesh Smoothed(vtkPolyData* mesh) {
    const SmoothingParameters p;
    vtkNew<vtkSmoothPolyDataFilter> smooth;
    smooth->SetInputData(mesh);
    smooth->SetRelaxationFactor(p.relaxation);
    smooth->SetFeatureEdgeSmoothing(p.featureEdgeSmoothing != 0);
    smooth->SetConvergence(p.convergence);
    smooth->SetNumberOfIterations(p.maxIterations);
    smooth->SetFeatureAngle(p.featureAngle);
    smooth->SetEdgeAngle(p.edgeAngle);
    smooth->SetBoundarySmoothing(p.boundarySmoothing != 0);
    smooth->Update();
    return smooth->GetOutput();
}

struct Contender {
    std::string name;
    std::function<Mesh(vtkPolyData*)> run;
};

Mesh Output(vtkPolyDataAlgorithm& filter, vtkPolyData* input) {
    filter.SetInputData(input);
    filter.Update();
    return filter.GetOutput();
}

std::vector<Contender> Contenders(int32_t target, vtkIdType triangles) {
    const double reduction = TargetReductionFor(target, triangles);
    auto ours = [target, triangles](DecimationParameters p) {
        p.targetTriangles = target;
        return [p, triangles](vtkPolyData* in) {
            vtkNew<VertexDecimation> f;
            SetDecimationParameters(*f, p, triangles);
            return Output(*f, in);
        };
    };
    // The project's defaults keep the feature angle at 30 degrees, which holds every
    // staircase edge of an unsmoothed mesh; this one lets the angle grow.
    DecimationParameters growingAngle;
    growingAngle.featureAngleIncrement = 30;
    growingAngle.maxFeatureAngle = 180;
    auto pro = [reduction](bool topology) {
        return [reduction, topology](vtkPolyData* in) {
            vtkNew<vtkDecimatePro> f;
            f->SetTargetReduction(reduction);
            f->SetPreserveTopology(topology);
            return Output(*f, in);
        };
    };
    return {
        {"VertexDecimation (defaults)", ours(DecimationParameters{})},
        {"VertexDecimation, angle +30..180", ours(growingAngle)},
        {"vtkDecimatePro, topology kept", pro(true)},
        {"vtkDecimatePro, topology free", pro(false)},
        {"vtkQuadricDecimation",
         [reduction](vtkPolyData* in) {
             vtkNew<vtkQuadricDecimation> f;
             f->SetTargetReduction(reduction);
             return Output(*f, in);
         }},
    };
}

void Measure(const Contender& c, vtkPolyData* input, const SurfaceCensus& before) {
    const auto start = std::chrono::steady_clock::now();
    const Mesh out = c.run(input);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const SurfaceCensus after = TakeCensus(out);
    const double hausdorff = std::max(LargestDistance(input, out), LargestDistance(out, input));
    const bool closed = after.ClosedManifold();
    std::printf("%-32s %8.2f s %10lld %9.3f %8.4f   %-6s %6lld%s\n", c.name.c_str(), seconds,
                (long long)after.triangles, hausdorff, hausdorff / input->GetLength(),
                closed ? "yes" : "no", (long long)after.Euler(),
                after.Euler() == before.Euler() ? "" : " (changed)");
    std::fflush(stdout);
}

void Table(const char* title, vtkPolyData* input, int32_t target) {
    const SurfaceCensus before = TakeCensus(input);
    std::printf(
        "%s: %lld triangles, %lld vertices, closed manifold %s, Euler %lld, "
        "diagonal %.1f voxels; target %d triangles\n",
        title, (long long)before.triangles, (long long)before.vertices,
        before.ClosedManifold() ? "yes" : "no", (long long)before.Euler(), input->GetLength(),
        target);
    std::printf("%-32s %10s %10s %9s %8s   %-6s %6s\n", "filter", "time", "triangles", "Hausdorff",
                "/diag", "closed", "Euler");
    for (const Contender& c : Contenders(target, before.triangles)) Measure(c, input, before);
    std::printf("\n");
}

}  // namespace
}  // namespace sulcan::bench

int main(int argc, char** argv) {
    using namespace sulcan::bench;
    const int32_t target = argc > 1 ? std::atoi(argv[1]) : 15000;
    const Mesh raw = WhiteMatterMesh(BenchPhantom());
    Table("marching cubes", raw, target);
    Table("marching cubes, smoothed as the build does first", Smoothed(raw), target);
    return 0;
}
