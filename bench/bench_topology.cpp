// White matter topology on phantoms with three handles: the counts of the analysis on 256^3,
// a plain pass over the same bytes as the floor of the Euler sum, and both handle locators on
// 128^3 and 256^3 (how their time grows with the volume).
#include <benchmark/benchmark.h>

#include <map>

#include "segment/region_volume.h"
#include "segment/topology.h"
#include "volume/phantom.h"

namespace sulcan::bench {
namespace {

// The padded white matter work volume of a phantom with three handles, made once per size.
const RegionVolume& TopologyWork(int size) {
    static std::map<int, RegionVolume> made;
    auto it = made.find(size);
    if (it != made.end()) return it->second;
    PhantomOptions o;
    o.size = size;
    o.handles = 3;
    const Phantom p = MakePhantom(o);
    return made[size] = *ExtractVoiWhite(p.labels, p.dims, VoiBox::Whole(p.dims), true);
}

void SetVoxels(benchmark::State& state, const RegionVolume& r) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(r.bytes.size()));
    state.counters["workVoxels"] = double(r.bytes.size());
}

void BM_CountVolumes(benchmark::State& state) {
    RegionVolume r = TopologyWork(256);
    int volumes = 0;
    for (auto _ : state) benchmark::DoNotOptimize(volumes = CountVolumes(r.bytes.data(), r.dims, nullptr));
    state.counters["volumes"] = volumes;
    SetVoxels(state, r);
}
BENCHMARK(BM_CountVolumes)->Unit(benchmark::kMillisecond);

void BM_CountCavities(benchmark::State& state) {
    RegionVolume r = TopologyWork(256);
    for (auto _ : state) benchmark::DoNotOptimize(CountCavities(r.bytes.data(), r.dims));
    SetVoxels(state, r);
}
BENCHMARK(BM_CountCavities)->Unit(benchmark::kMillisecond);

void BM_EulerNumber8(benchmark::State& state) {
    const RegionVolume& r = TopologyWork(256);
    for (auto _ : state) benchmark::DoNotOptimize(EulerNumber8(r.bytes.data(), r.dims));
    SetVoxels(state, r);
}
BENCHMARK(BM_EulerNumber8)->Unit(benchmark::kMillisecond);

// The floor of the Euler sum: one pass counting the object bytes of the same volume.
void BM_TopologyPlainPass(benchmark::State& state) {
    const RegionVolume& r = TopologyWork(256);
    for (auto _ : state) {
        size_t objects = 0;
        for (uint8_t v : r.bytes) objects += v != 0;
        benchmark::DoNotOptimize(objects);
    }
    SetVoxels(state, r);
}
BENCHMARK(BM_TopologyPlainPass)->Unit(benchmark::kMillisecond);

template <std::optional<std::vector<uint32_t>> (*Locate)(uint8_t*, uint32_t, WorkerTask*)>
void BM_Locate(benchmark::State& state) {
    const RegionVolume& r = TopologyWork(int(state.range(0)));
    size_t handles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RegionVolume work = r;  // the locators change the volume
        state.ResumeTiming();
        handles = Locate(work.bytes.data(), work.dims, nullptr).value_or(std::vector<uint32_t>{}).size();
    }
    state.counters["handles"] = double(handles);
    SetVoxels(state, r);
}
BENCHMARK(BM_Locate<LocateByRemoving>)->Name("BM_LocateByRemoving")->Arg(128)->Arg(256)
    ->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Locate<LocateByAdding>)->Name("BM_LocateByAdding")->Arg(128)->Arg(256)
    ->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sulcan::bench
