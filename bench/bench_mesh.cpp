// The mesh build on the 256^3 phantom's white matter with the default parameters (the white/
// gray boundary, marching cubes, both smoothing steps and the decimation): the
// whole job with the time of each stage taken from its log lines and the job's peak memory;
// and the two isosurfaces on the same solid, cube faces with the merging of their points
// against VTK's marching cubes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "mesh/build_job.h"
#include "mesh/isosurface.h"
#include "mesh/messages.h"
#include "mesh/surface_volume.h"
#include "platform/console/ConsoleUi.h"
#include "volume/CSulcanDoc.h"
#include "worker/WorkerTask.h"

namespace sulcan::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Peak resident memory since the last reset, in bytes (Linux: VmHWM, reset through
// clear_refs); 0 where that is not available.
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double PeakMemoryBytes(const char* field = "VmHWM:") {
    std::ifstream status("/proc/self/status");
    std::string key;
    double kib = 0;
    while (status >> key) {
        if (key == field) {
            status >> kib;
            return kib * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Times when each log line arrived.
struct TimedSink : WorkerSink {
    std::vector<std::pair<std::string, Clock::time_point>> lines;
    void Post(WorkerPost post) override {
        if (post.message == WM_WORKER_TEXT) lines.push_back({post.text, Clock::now()});
    }
};

// The stages of the job as the log lines that open them; a stage ends with the next line.
const std::vector<std::pair<std::string, std::string>>& Stages() {
    static const std::vector<std::pair<std::string, std::string>> stages = {
        {msg::kExtractingVoiLog, "extract"},
        {msg::kMarchingCubesLog, "isosurface"},
        {msg::kSmoothingMesh, "smoothing"},  // both steps summed, the scaling with the second
        {msg::kDecimatingMesh, "decimation"},
        {msg::kCalculatingNormals, "normals"},
        {msg::kStrippingMesh, "strip"},
        {msg::kBuildingVertexArrays, "pack"},
        {msg::kSavingOutput, "save"},
    };
    return stages;
}

void BM_MeshBuild(benchmark::State& state) {
    const Phantom& p = BenchPhantom();
    CSulcanDoc doc;
    doc.StartNewProject(p.anatomy, p.dims);
    doc.InstallClassification(p.labels);
    ProjectSettings& s = doc.settings();
    s.SetGrayLayers(0);  // the white/gray boundary: no graph file
    const std::string out = (std::filesystem::temp_directory_path() / "sulcan-bench-mesh.QxM").string();
    s.SetFileName(ProjectFile::Output, out);
    std::vector<std::string> none;
    ConsoleUi ui(none, std::cerr);
    std::map<std::string, double> seconds;
    double peak = 0, base = 0;
    int64_t triangles = 0, vertices = 0;
    for (auto _ : state) {
        TimedSink sink;
        WorkerTask task;
        task.Attach(sink);
        malloc_trim(0);  // what earlier runs freed is not the build's
        base = PeakMemoryBytes("VmRSS:");
        ResetPeakMemory();
        auto mesh = BuildVisualisation(doc, ui, task);
        peak = std::max(peak, PeakMemoryBytes());
        if (!mesh) {
            state.SkipWithError("the build failed");
            return;
        }
        triangles = mesh->TotalTriangles();
        vertices = int64_t(mesh->vertices.size());
        for (size_t i = 0; i + 1 < sink.lines.size(); ++i) {
            const double t =
                std::chrono::duration<double>(sink.lines[i + 1].second - sink.lines[i].second).count();
            for (const auto& [line, name] : Stages())
                if (sink.lines[i].first == line) seconds[name] += t;
        }
    }
    std::remove(out.c_str());
    for (const auto& [name, t] : seconds)
        state.counters["s_" + name] = t / double(state.iterations());
    state.counters["peakMiB"] = peak / (1 << 20);
    state.counters["peakOverBaseMiB"] = (peak - base) / (1 << 20);
    state.counters["triangles"] = double(triangles);
    state.counters["vertexRecords"] = double(vertices);
}
BENCHMARK(BM_MeshBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The padded white matter solid of the phantom, as the build extracts it.
SolidVolume& PhantomSolid() {
    static SolidVolume solid = [] {
        const Phantom& p = BenchPhantom();
        return *ExtractSolid(p.labels, p.dims, VoiBox::Whole(p.dims));
    }();
    return solid;
}

template <bool kCubeFaces>
void BM_Isosurface(benchmark::State& state) {
    SolidVolume& solid = PhantomSolid();
    std::vector<std::string> none;
    ConsoleUi ui(none, std::cerr);
    int64_t triangles = 0, points = 0;
    double peak = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        WorkingMesh mesh = kCubeFaces
                               ? CubeFaceIsosurface(solid.bytes.data(), solid.dims, ui, TaskLink{})
                               : MarchingCubesIsosurface(solid.bytes.data(), solid.dims, ui, TaskLink{});
        peak = std::max(peak, PeakMemoryBytes());
        triangles = mesh->GetNumberOfPolys();
        points = mesh->GetNumberOfPoints();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["points"] = double(points);
    state.counters["peakMiB"] = peak / (1 << 20);
    state.counters["solidVoxels"] = double(solid.bytes.size());
}
BENCHMARK(BM_Isosurface<true>)->Name("BM_CubeFacesClean")->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Isosurface<false>)->Name("BM_MarchingCubes")->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sulcan::bench
