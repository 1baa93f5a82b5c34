// Undo by label deltas against undo by copies of the volume: the time to apply the delta of
// "delete all CSF" at 256^3 and 512^3 (undo and redo alternately), the time to build it, its
// size, and the size of the delta of one brush dab; the peer is a plain copy of the volume.
// Then the same through the document: its undo and redo of "delete all CSF", the step of one
// brush stroke, and a thousand strokes on a 1023^3 volume under the default memory limit.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "bench/bench_common.h"
#include "segment/editing.h"
#include "volume/CSulcanDoc.h"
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

// ---------------------------------------------------------------- through the document

double MillisecondsOf(const auto& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Resident size in bytes (VmRSS, or VmHWM for the peak), resetting the peak first when `reset`.
size_t ResidentBytes(const char* key, bool reset = false) {
    if (reset) std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::stoull(line.substr(prefix.size())) * 1024;
    return 0;
}

// "Delete all CSF" on the phantom in a document, timed before the loop as the counters
// relabel_ms (the step recorded) and relabel_ms_no_undo (undo off), each the best of three;
// then each pass is one undo or redo of it.
void BM_DocUndoDeleteAllCsf(benchmark::State& state) {
    const CsfDeletion& d = DeletionOfSize(int(state.range(0)));
    CSulcanDoc doc;
    doc.StartNewProject({}, d.dims);
    double recorded = 1e300, plain = 1e300;
    for (int i = 0; i < 3; ++i) {
        doc.SetUndoMemory(0);
        doc.InstallClassification(d.before);
        plain = std::min(plain, MillisecondsOf([&] { doc.Relabel(kDeleteAllCsf); }));
        doc.SetUndoMemory(kDefaultUndoMemory);
        doc.InstallClassification(d.before);
        recorded = std::min(recorded, MillisecondsOf([&] { doc.Relabel(kDeleteAllCsf); }));
    }
    if (doc.classification() != d.after || doc.history().size() != 1) {
        state.SkipWithError("the relabelling was not one step to the labels after");
        return;
    }
    const size_t stepBytes = doc.history().bytes();
    bool undo = true;
    for (auto _ : state) {
        if (!(undo ? doc.Undo() : doc.Redo())) {
            state.SkipWithError("nothing to undo or redo");
            break;
        }
        undo = !undo;
        benchmark::DoNotOptimize(doc.classification().data());
        benchmark::ClobberMemory();
    }
    if (doc.classification() != (undo ? d.after : d.before))
        state.SkipWithError("undo and redo did not restore the labels");
    const double voxels = double(d.dims.voxels());
    state.counters["relabel_ms"] = recorded;
    state.counters["relabel_ms_no_undo"] = plain;
    state.counters["step_bytes"] = double(stepBytes);
    state.counters["step_fraction"] = double(stepBytes) / voxels;
    state.counters["copy_bytes_per_step"] = voxels;
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(voxels));
}
BENCHMARK(BM_DocUndoDeleteAllCsf)->ArgName("size")->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// One stroke of the brush on the 256^3 phantom: 20 white dabs of size 3 dragged diagonally
// (2 columns and 1 row apart) in the middle sagittal slice from the background into the
// tissue; white paints only over the background there. Each pass paints it and undoes it.
void BM_BrushStrokeStepBytes(benchmark::State& state) {
    const Phantom& p = BenchPhantom();
    const VolumeDims& dims = p.dims;
    CSulcanDoc doc;
    doc.StartNewProject(p.anatomy, dims);
    doc.InstallClassification(p.labels);
    const int32_t z = dims.z / 2, y = dims.y / 2;
    int32_t edge = 0;  // the first tissue of the middle row
    while (edge < dims.x && p.labels[dims.index(edge, y, z)] == Unknown) ++edge;
    const int32_t x0 = std::max(edge - 20, 1), y0 = y - 10;
    auto stroke = [&] {
        int changed = 0;
        ActionScope action(doc, BrushActionName(false));
        for (int32_t i = 0; i < 20; ++i) {
            BrushDab dab;
            dab.orientation = Sagittal;
            dab.centre[0] = x0 + 2 * i, dab.centre[1] = y0 + i, dab.centre[2] = z;
            dab.size = 3;
            dab.editMode = kEditWhite;
            changed += PaintBrush(doc, dab);
        }
        return changed;
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(stroke());
        doc.Undo();
    }
    const int changed = stroke();
    const EditStep* step = doc.history().NextUndo();
    if (doc.history().size() != 1 || !step || changed == 0) {
        state.SkipWithError("the stroke was not one step");
        return;
    }
    double code = 0;
    for (const LabelDelta& delta : step->deltas) code += double(delta.code.size());
    const double bytes = double(doc.history().bytes());
    state.counters["changed_voxels"] = changed;
    state.counters["step_bytes"] = bytes;
    state.counters["code_bytes"] = code;
    state.counters["bytes_per_changed_voxel"] = bytes / changed;
    state.counters["copy_bytes_per_step"] = double(dims.voxels());
}
BENCHMARK(BM_BrushStrokeStepBytes)->Unit(benchmark::kMicrosecond);

// Bytes the heap has handed out and not taken back.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// A thousand strokes, each its own step, on a 1023^3 document with zero labels and anatomy
// (2 GiB): 4 white dabs of size 3 each, dragged from a pseudo-random place in a slice of each
// orientation in turn. Counters: the history's bytes and steps after them, the heap's growth
// over the document (the journal too) and the peak resident growth (0 when the strokes reuse
// heap that earlier benchmarks left resident). Afterwards every step is undone (undo_all_ms)
// and the labels must be zero again.
void BM_ThousandBrushSteps(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const VolumeDims dims{n, n, n};
    CSulcanDoc doc;
    doc.StartNewProject({}, dims);
    const size_t heap = HeapInUse();
    const size_t resident = ResidentBytes("VmRSS", true);
    int64_t changed = 0;
    for (auto _ : state) {
        uint32_t random = 12345;
        auto next = [&](int32_t below) {
            random = random * 1664525u + 1013904223u;
            return int32_t((random >> 8) % uint32_t(below));
        };
        for (int s = 0; s < 1000; ++s) {
            BrushDab dab;
            dab.orientation = s % 3;
            dab.size = 3;
            dab.editMode = kEditWhite;
            for (int32_t& c : dab.centre) c = 8 + next(n - 16);
            // a step within the slice: the slice's own axis stays
            const int slice = dab.orientation == Sagittal ? 2 : dab.orientation == Axial ? 1 : 0;
            int32_t step[3];
            for (int a = 0; a < 3; ++a) step[a] = a == slice ? 0 : next(5) - 2;
            ActionScope action(doc, BrushActionName(false));
            for (int i = 0; i < 4; ++i) {
                changed += PaintBrush(doc, dab);
                for (int a = 0; a < 3; ++a) dab.centre[a] += step[a];
            }
        }
    }
    const size_t peak = ResidentBytes("VmHWM");
    const size_t heapGrowth = HeapInUse() - heap;
    const double voxels = double(dims.voxels());
    state.counters["history_bytes"] = double(doc.history().bytes());
    state.counters["steps_kept"] = double(doc.history().size());
    state.counters["changed_voxels"] = double(changed);
    state.counters["bytes_per_changed_voxel"] = double(doc.history().bytes()) / double(changed);
    state.counters["heap_growth_bytes"] = double(heapGrowth);
    state.counters["peak_growth_bytes"] = peak > resident ? double(peak - resident) : 0.0;
    double code = 0;
    state.counters["undo_all_ms"] = MillisecondsOf([&] {
        for (const EditStep* step; (step = doc.history().NextUndo()); doc.Undo())
            for (const LabelDelta& delta : step->deltas) code += double(delta.code.size());
    });
    state.counters["code_bytes"] = code;
    if (std::any_of(doc.classification().begin(), doc.classification().end(),
                    [](uint8_t v) { return v != 0; }))
        state.SkipWithError("undoing every step did not clear the labels");
    state.counters["copy_bytes_per_step"] = voxels;
    state.counters["copy_bytes_all_steps"] = voxels * 1000;
}
BENCHMARK(BM_ThousandBrushSteps)->ArgName("size")->Arg(1023)->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace sulcan::bench
