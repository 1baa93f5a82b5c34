// Undo by label deltas against undo by copies of the volume: the time to apply the delta of
// "delete all CSF" at 256^3 and 512^3 (undo and redo alternately), the time to build it, its
// size, and the size of the delta of one brush dab; the peer is a plain copy of the volume.
#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>

#include "bench/bench_common.h"
#include "volume/label_delta.h"

namespace sulcan::bench {
namespace {

// The phantom's labels before and after "delete all CSF", and the delta between them; made
// once per size.
struct CsfDeletion {
    VolumeDims dims;
    std::vector<uint8_t> before, after;
    LabelDelta delta;
};

const CsfDeletion& DeletionOfSize(int size) {
    static std::map<int, CsfDeletion> cache;
    auto found = cache.find(size);
    if (found != cache.end()) return found->second;
    CsfDeletion& d = cache[size];
    if (size == kBenchSize) {
        d.dims = BenchPhantom().dims;
        d.before = BenchPhantom().labels;
    } else {
        PhantomOptions o;  // as BenchPhantom, at another size
        o.size = size;
        o.handles = 2;
        o.cavity = true;
        o.satellite = true;
        Phantom p = MakePhantom(o);
        d.dims = p.dims;
        d.before = std::move(p.labels);
    }
    d.after = d.before;
    for (uint8_t& v : d.after)
        if ((v & TissueMask) == Csf) v = 0;
    d.delta = DiffVolumes(d.before.data(), d.after.data(), d.dims);
    return d;
}

void BM_UndoDeleteAllCsf(benchmark::State& state) {
    const CsfDeletion& d = DeletionOfSize(int(state.range(0)));
    std::vector<uint8_t> volume = d.after;
    for (auto _ : state) {
        ApplyDelta(d.delta, volume, d.dims);  // undo, then redo on the next pass
        benchmark::DoNotOptimize(volume.data());
        benchmark::ClobberMemory();
    }
    if (volume != (state.iterations() % 2 ? d.before : d.after))
        state.SkipWithError("the delta did not restore the volume");
    const double voxels = double(d.dims.voxels());
    state.counters["delta_bytes"] = double(d.delta.bytes());
    state.counters["delta_fraction"] = double(d.delta.bytes()) / voxels;
    state.counters["changed_voxels"] = double(d.delta.changedVoxels);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(voxels));
}
BENCHMARK(BM_UndoDeleteAllCsf)->ArgName("size")->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// The peer: restoring a whole copy of the volume (storing one costs the same copy and a fresh
// allocation besides).
void BM_CopyVolume(benchmark::State& state) {
    const CsfDeletion& d = DeletionOfSize(int(state.range(0)));
    std::vector<uint8_t> volume = d.after;
    for (auto _ : state) {
        volume = d.before;
        benchmark::DoNotOptimize(volume.data());
        benchmark::ClobberMemory();
    }
    state.counters["copy_bytes"] = double(d.before.size());
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(d.dims.voxels()));
}
BENCHMARK(BM_CopyVolume)->ArgName("size")->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// Recording the step: the delta of two whole volumes.
void BM_DiffDeleteAllCsf(benchmark::State& state) {
    const CsfDeletion& d = DeletionOfSize(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        LabelDelta delta = DiffVolumes(d.before.data(), d.after.data(), d.dims);
        bytes = delta.bytes();
        benchmark::DoNotOptimize(delta.code.data());
    }
    state.counters["delta_bytes"] = double(bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(d.dims.voxels()));
}
BENCHMARK(BM_DiffDeleteAllCsf)->ArgName("size")->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// One brush dab, 3x3 voxels of one axial slice painted gray, at 64 places across the tissue
// boundaries of the 256^3 phantom's middle slice; the time is per dab.
void BM_BrushStepBytes(benchmark::State& state) {
    const Phantom& p = BenchPhantom();
    const VolumeDims& dims = p.dims;
    std::vector<std::vector<VoxelChange>> dabs;
    const int32_t z = dims.z / 2, y = dims.y / 2;
    for (int32_t i = 0; i < 64; ++i) {
        const int32_t x = 1 + i * (dims.x - 3) / 63;
        std::vector<VoxelChange> dab;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const size_t at = dims.index(x + dx, y + dy, z);
                dab.push_back({at, p.labels[at], Gray});
            }
        dabs.push_back(std::move(dab));
    }
    size_t next = 0;
    for (auto _ : state) {
        LabelDelta delta = DeltaOfVoxels(dabs[next], dims);
        benchmark::DoNotOptimize(delta.code.data());
        next = (next + 1) % dabs.size();
    }
    double codeBytes = 0, bytes = 0, changed = 0;
    for (const auto& dab : dabs) {
        const LabelDelta delta = DeltaOfVoxels(dab, dims);
        codeBytes += double(delta.code.size());
        bytes += double(delta.bytes());
        changed += double(delta.changedVoxels);
    }
    state.counters["changed_per_dab"] = changed / double(dabs.size());
    state.counters["bytes_per_dab"] = bytes / double(dabs.size());
    state.counters["code_bytes_per_changed_voxel"] = codeBytes / changed;
    state.counters["bytes_per_changed_voxel"] = bytes / changed;
}
BENCHMARK(BM_BrushStepBytes);

}  // namespace
}  // namespace sulcan::bench
