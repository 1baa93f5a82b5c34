// Writing and reading a mesh of 10^6 vertex records as a .QxM file, next to plain fwrite/fread
// of as many bytes on the same machine and folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mesh/mesh_files.h"
#include "platform/byte_io.h"

namespace sulcan::bench {
namespace {

constexpr int kStrips = 700, kStripLength = 1000, kTriangles = 100000;
constexpr int64_t kVertices = int64_t(kStrips) * kStripLength + 3 * kTriangles;

std::string BenchFile(const char* name) { return std::string("/tmp/sulcan-bench-") + name; }

const SurfaceMesh& BenchMesh() {
    static const SurfaceMesh mesh = [] {
        SurfaceMesh m;
        for (int s = 0; s < kStrips; ++s) m.strips.push_back({s * kStripLength, kStripLength});
        m.triangleCount = kTriangles;
        m.vertices.resize(size_t(kVertices));
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            MeshVertex& v = m.vertices[i];
            v.x = float(i % 997), v.y = float(i % 991) * 0.5f, v.z = float(i % 983) * 0.25f;
            v.nx = 0.6f, v.ny = 0.8f, v.nz = 0;
            v.red = uint8_t(i), v.green = uint8_t(i >> 8), v.blue = uint8_t(i >> 16);
        }
        m.bounds = {0, 996, 0, 495, 0, 245.5f};
        return m;
    }();
    return mesh;
}

// Bytes of the file the writer makes (the trailer without a project included).
size_t FileBytes() {
    static const size_t bytes = size_t(*WriteQxmFile(BenchMesh(), nullptr, BenchFile("m.QxM")));
    return bytes;
}

void Items(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileBytes()));
}

void BM_WriteQxm(benchmark::State& state) {
    FileBytes();
    for (auto _ : state) benchmark::DoNotOptimize(WriteQxmFile(BenchMesh(), nullptr, BenchFile("m.QxM")));
    Items(state);
}
BENCHMARK(BM_WriteQxm)->Unit(benchmark::kMillisecond);

void BM_ReadQxm(benchmark::State& state) {
    FileBytes();
    for (auto _ : state) {
        auto mesh = ReadQxmFile(BenchFile("m.QxM"));
        benchmark::DoNotOptimize(mesh->vertices.data());
    }
    Items(state);
}
BENCHMARK(BM_ReadQxm)->Unit(benchmark::kMillisecond);

// The floor: one fwrite / fread of as many bytes, in a fresh file and a fresh buffer.
void BM_RawWriteQxmBytes(benchmark::State& state) {
    const std::vector<uint8_t> bytes(FileBytes(), 7);
    for (auto _ : state) {
        File f(BenchFile("raw-mesh"), "wb");
        benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), f.get()));
    }
    Items(state);
}
BENCHMARK(BM_RawWriteQxmBytes)->Unit(benchmark::kMillisecond);

void BM_RawReadQxmBytes(benchmark::State& state) {
    FileBytes();
    for (auto _ : state) {
        std::vector<uint8_t> data(FileBytes());
        File f(BenchFile("m.QxM"), "rb");
        benchmark::DoNotOptimize(std::fread(data.data(), 1, data.size(), f.get()));
    }
    Items(state);
}
BENCHMARK(BM_RawReadQxmBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sulcan::bench
