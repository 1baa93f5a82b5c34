/*
 * Labels voxels of the VOI as white, CSF or unknown from their 8-bit gray values. Each block gets
 * three class-probability maps from Gaussian likelihoods. Each map is smoothed by a nonlinear flux
 * diffusion, and a class that leads the others by a margin becomes the label. ClassificationApply
 * tiles the VOI into blocks and runs them on threads into a copy of the classification, with
 * progress and cancel. Prepare must come first. Commit moves the copy into the document only after
 * a complete Run.
 */
#include "segment/classify.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <numbers>
#include <system_error>
#include <thread>

#include "platform/format.h"
#include "segment/messages.h"
#include "volume/CSulcanDoc.h"
#include "worker/WorkerTask.h"

namespace sulcan {

// All three classes share the one noise deviation, and smoothness becomes the iteration count.
// Priors, rate and K keep whatever ClassifyBlockParameters starts with.
ClassifyBlockParameters BlockParametersFor(const ClassificationParameters& s, bool classifySlow) {
    ClassifyBlockParameters p;
    p.means = {s.csfMean, s.grayMean, s.whiteMean};
    p.deviations = {s.noiseStdev, s.noiseStdev, s.noiseStdev};
    p.confidence = s.confidence;
    p.iterations = s.smoothness;
    p.approximate = !classifySlow;
    return p;
}

// A reused workspace keeps its capacity from block to block. On bad_alloc, every vector is swapped
// with an empty one, which frees its capacity where clear would keep it, so a failed block holds
// no half-grown memory.
bool ClassifyWorkspace::Reserve(size_t voxels) {
    try {
        for (auto* group : {&probability, &flux})
            for (std::vector<float>& v : *group) v.resize(voxels);
        return true;
    } catch (const std::bad_alloc&) {
        for (auto* group : {&probability, &flux})
            for (std::vector<float>& v : *group) std::vector<float>().swap(v);
        return false;
    }
}

namespace {

struct Extent {
    size_t nx, ny, nz;
    size_t plane() const { return nx * ny; }
    size_t voxels() const { return nx * ny * nz; }
    // The number of axes longer than one voxel, from 0 to 3.
    int nontrivial() const { return (nx != 1) + (ny != 1) + (nz != 1); }
};

// The diffusion kernels get a wider-vector clone where the processor has one; both clones
// compute the same IEEE double operations (no contraction), so results do not depend on it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SULCAN_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SULCAN_VECTOR_CLONES
#endif

using Likelihood = std::array<float, 256>;

// The normal density of each 8-bit gray value for one class, computed once per block instead of
// once per voxel.
Likelihood LikelihoodTable(double mean, double sigma) {
    Likelihood table;
    const double norm = sigma * std::sqrt(2.0 * std::numbers::pi);
    for (int i = 0; i < 256; ++i) {
        const double z = (i - mean) / sigma;
        table[size_t(i)] = float(std::exp(-z * z / 2.0) / norm);
    }
    return table;
}

// For each voxel, the posterior is prior times likelihood, divided by the sum over the three
// classes. The anatomy is read through the volume's strides while n runs densely, so the workspace
// is an nx*ny*nz copy of the block, x fastest.
void Posteriors(const uint8_t* anatomy, const Extent& e, ptrdiff_t rowStep, ptrdiff_t planeStep,
                const ClassifyBlockParameters& p, ClassifyWorkspace& ws) {
    std::array<Likelihood, 3> tables;
    for (size_t k = 0; k < 3; ++k) tables[k] = LikelihoodTable(p.means[k], p.deviations[k]);
    size_t n = 0;
    for (size_t z = 0; z < e.nz; ++z)
        for (size_t y = 0; y < e.ny; ++y) {
            const uint8_t* row = anatomy + ptrdiff_t(z) * planeStep + ptrdiff_t(y) * rowStep;
            for (size_t x = 0; x < e.nx; ++x, ++n) {
                double s = 0;
                for (size_t k = 0; k < 3; ++k) s += double(p.priors[k]) * tables[k][row[x]];
                if (s == 0) s = kZeroEvidence;
                for (size_t k = 0; k < 3; ++k)
                    ws.probability[k][n] = float(double(p.priors[k]) * tables[k][row[x]] / s);
            }
        }
}

// Indexed by the number of nontrivial axes. Entry 0 is never reached, because Diffuse returns
// first.
double StepFactor(int dimensions) {
    static constexpr double kFactor[4] = {0, 0.5, 0.25, 0.16};
    return kFactor[dimensions];
}

// F[i] = flux into P[i] from P[i - stride] for `count` voxels from P.
template <bool Approximate>
SULCAN_VECTOR_CLONES void FluxRun(const float* __restrict P, float* __restrict F, size_t count,
                                  size_t stride, double invK) {
    // P[i - stride] is read, so callers start P at least `stride` voxels into the block. The
    // weight falls as |d| grows against K; the approximate form is the second-order series of
    // exp(-t).
    for (size_t i = 0; i < count; ++i) {
        const double d = double(P[i - stride]) - double(P[i]);
        const double t = std::fabs(d) * invK;
        F[i] = float(d * (Approximate ? 1.0 - t + t * t / 2.0 : std::exp(-t)));
    }
}

// The fluxes of the three axes, zero where the coordinate on the axis is 0.
template <bool Approximate>
void AxisFluxes(const float* P, std::array<std::vector<float>, 3>& F, const Extent& e,
                double invK) {
    float* fx = F[0].data();
    float* fy = F[1].data();
    float* fz = F[2].data();
    const size_t plane = e.plane();
    // x runs over the whole block; the fluxes that crossed from the row before are zeroed
    FluxRun<Approximate>(P + 1, fx + 1, e.voxels() - 1, 1, invK);
    // Row starts have no left neighbour in the block. Zeroing them also drops the flux FluxRun
    // computed from the previous row's last voxel.
    for (size_t row = 0; row < e.voxels(); row += e.nx) fx[row] = 0;
    for (size_t z = 0; z < e.nz; ++z) {
        const size_t base = z * plane;
        // The first row of each plane has no neighbour above. Each plane runs separately so no y
        // flux crosses planes; z below likewise zeroes its first plane.
        std::fill(fy + base, fy + base + e.nx, 0.0f);
        FluxRun<Approximate>(P + base + e.nx, fy + base + e.nx, plane - e.nx, e.nx, invK);
    }
    std::fill(fz, fz + plane, 0.0f);
    FluxRun<Approximate>(P + plane, fz + plane, e.voxels() - plane, plane, invK);
}

// One row of the update; the y and z terms are left out on the last row and plane, the x
// term at the last voxel of the row.
template <bool UseY, bool UseZ>
SULCAN_VECTOR_CLONES void UpdateRow(float* __restrict P, const float* __restrict fx,
                                    const float* __restrict fy, const float* __restrict fz,
                                    size_t nx, size_t sy, size_t sz, double lambda) {
    const auto yz = [&](double s, size_t i) {
        if constexpr (UseY) s += double(fy[i]) - double(fy[i + sy]);
        if constexpr (UseZ) s += double(fz[i]) - double(fz[i + sz]);
        return s;
    };
    // fx[i] - fx[i + 1] is inflow from the left minus outflow to the right. The last voxel has no
    // right term, because fx[nx] belongs to the next row.
    for (size_t i = 0; i + 1 < nx; ++i)
        P[i] = float(double(P[i]) + lambda * yz(double(fx[i]) - double(fx[i + 1]), i));
    P[nx - 1] = float(double(P[nx - 1]) + lambda * yz(0.0, nx - 1));
}

// P += lambda * sum over axes of (F(v) - F(v + e)), leaving out an axis at its last voxel.
void ApplyFluxes(float* P, const std::array<std::vector<float>, 3>& F, const Extent& e,
                 double lambda) {
    using Row =
        void (*)(float*, const float*, const float*, const float*, size_t, size_t, size_t, double);
    // The variant is picked per row, so the last-row and last-plane tests are not made per voxel.
    // There, fy[i + sy] or fz[i + sz] would lie beyond the block.
    static constexpr Row kRows[2][2] = {{UpdateRow<false, false>, UpdateRow<false, true>},
                                        {UpdateRow<true, false>, UpdateRow<true, true>}};
    const size_t plane = e.plane();
    for (size_t z = 0; z < e.nz; ++z)
        for (size_t y = 0; y < e.ny; ++y) {
            const size_t i = z * plane + y * e.nx;
            kRows[y + 1 != e.ny][z + 1 != e.nz](P + i, F[0].data() + i, F[1].data() + i,
                                                F[2].data() + i, e.nx, e.nx, plane, lambda);
        }
}

// Diffuses one class map in place with that class's K. Each iteration computes all fluxes before
// any voxel changes, so the result does not depend on visiting order. Example: a 1x40x40 block has
// two nontrivial axes, giving lambda = rate * StepFactor(2).
void Diffuse(float* P, ClassifyWorkspace& ws, const Extent& e, const ClassifyBlockParameters& p,
             size_t k) {
    const int dimensions = e.nontrivial();
    if (dimensions == 0 || p.iterations <= 0) return;
    const double lambda = double(p.rate) * StepFactor(dimensions);
    const double invK = 1.0 / double(p.K[k]);
    for (int it = 0; it < p.iterations; ++it) {
        p.approximate ? AxisFluxes<true>(P, ws.flux, e, invK)
                      : AxisFluxes<false>(P, ws.flux, e, invK);
        ApplyFluxes(P, ws.flux, e, lambda);
    }
}

// Ties go to the lower index. The winner is kept only if it leads the runner-up by at least
// `margin`, and a winner other than kClassWhite or kClassCsf is written as Unknown. Example:
// margin 0.1 with 0.5, 0.45, 0.05 gives Unknown, since 0.1 > 0.05.
uint8_t LabelOf(float csf, float gray, float white, double margin) {
    const float P[3] = {csf, gray, white};
    if (csf == 0 && gray == 0 && white == 0) return Unknown;
    int w = 0;
    for (int k = 1; k < 3; ++k)
        if (P[k] > P[w]) w = k;
    float runnerUp = -INFINITY;
    for (int k = 0; k < 3; ++k)
        if (k != w) runnerUp = std::max(runnerUp, P[k]);
    if (margin > double(P[w]) - double(runnerUp)) return Unknown;
    return w == kClassWhite ? White : w == kClassCsf ? Csf : Unknown;
}

void WriteLabels(uint8_t* labels, const Extent& e, ptrdiff_t rowStep, ptrdiff_t planeStep,
                 const ClassifyWorkspace& ws, double margin) {
    size_t n = 0;
    for (size_t z = 0; z < e.nz; ++z)
        for (size_t y = 0; y < e.ny; ++y) {
            uint8_t* row = labels + ptrdiff_t(z) * planeStep + ptrdiff_t(y) * rowStep;
            for (size_t x = 0; x < e.nx; ++x, ++n)
                row[x] = LabelOf(ws.probability[0][n], ws.probability[1][n], ws.probability[2][n],
                                 margin);
        }
}

}  // namespace

int ClassifyBlock(const uint8_t* anatomy, int nx, int ny, int nz, ptrdiff_t rowStep,
                  ptrdiff_t planeStep, uint8_t* labels, const ClassifyBlockParameters& p,
                  const ClassifyCancelCheck& check) {
    ClassifyWorkspace workspace;
    return ClassifyBlock(anatomy, nx, ny, nz, rowStep, planeStep, labels, p, check, workspace);
}

// Returns 0 only when the workspace cannot be sized; an empty extent and a cancelled block both
// return 1. Labels are written only after all three maps are diffused, so a cancelled block keeps
// its old labels. The check runs four times per block, and Percent relies on that count.
int ClassifyBlock(const uint8_t* anatomy, int nx, int ny, int nz, ptrdiff_t rowStep,
                  ptrdiff_t planeStep, uint8_t* labels, const ClassifyBlockParameters& p,
                  const ClassifyCancelCheck& check, ClassifyWorkspace& ws) {
    const Extent e{size_t(nx), size_t(ny), size_t(nz)};
    if (nx < 1 || ny < 1 || nz < 1) return 1;
    if (!ws.Reserve(e.voxels())) return 0;
    const auto stop = [&check] { return check && !check(); };
    Posteriors(anatomy, e, rowStep, planeStep, p, ws);
    if (stop()) return 1;
    for (size_t k = 0; k < 3; ++k) {
        Diffuse(ws.probability[k].data(), ws, e, p, k);
        if (stop()) return 1;
    }
    // A confidence of 0.9 means the winner must lead by 0.1.
    WriteLabels(labels, e, rowStep, planeStep, ws, 1.0 - double(p.confidence));
    return 1;
}

// ---- block split

std::vector<AxisBlock> SplitAxis(int32_t first, int32_t last) {
    // Count is n / kClassifyBlockEdge full blocks, with r = n % kClassifyBlockEdge left over. An r
    // above 15 becomes an extra last block of length r; a smaller r lengthens the last full block.
    // An axis shorter than 16 voxels is always one block.
    const int32_t n = last - first + 1;
    if (n < 16) return {{first, n}};
    const int32_t r = n % kClassifyBlockEdge;
    int32_t count = n / kClassifyBlockEdge;
    if (r > 15) ++count;
    std::vector<AxisBlock> blocks;
    for (int32_t b = 0; b < count; ++b)
        blocks.push_back({first + b * kClassifyBlockEdge, kClassifyBlockEdge});
    blocks.back().length = r > 15 ? r : kClassifyBlockEdge + r;
    return blocks;
}

// The boxes cover the VOI with no overlap, so each voxel belongs to exactly one block.
std::vector<ClassifyBlockBox> SplitVoi(const VoiBox& voi) {
    std::vector<ClassifyBlockBox> boxes;
    for (const AxisBlock& z : SplitAxis(voi.zmin, voi.zmax))
        for (const AxisBlock& y : SplitAxis(voi.ymin, voi.ymax))
            for (const AxisBlock& x : SplitAxis(voi.xmin, voi.xmax))
                boxes.push_back({x.start, y.start, z.start, x.length, y.length, z.length});
    return boxes;
}

// ---- the apply

bool ClassificationApply::Prepare(const CSulcanDoc& doc, const VoiBox& voi,
                                  const ClassificationParameters& settings, bool classifySlow,
                                  int threads) {
    // Works on a copy, so the document keeps its labels until Commit. A copy that cannot be
    // allocated makes Prepare fail.
    try {
        copy_ = doc.classification();
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Only the pointer is kept, so the anatomy must not be reallocated before Run returns.
    anatomy_ = doc.anatomy().data();
    dims_ = doc.dims();
    blocks_ = SplitVoi(voi);
    parameters_ = BlockParametersFor(settings, classifySlow);
    // A count below 1 asks for one thread per hardware thread, and never more threads than blocks
    // are used.
    if (threads < 1) threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads_ = std::max(1, std::min(threads, int(blocks_.size())));
    return true;
}

int ClassificationApply::Percent() const {
    if (blocks_.empty()) return 0;
    // Four checks per block: 10 blocks and 30 checks give 75. The result is held at 99 at most.
    const int64_t percent = steps_.load() * 100 / (4 * int64_t(blocks_.size()));
    return int(std::min<int64_t>(percent, 99));
}

void ClassificationApply::Work(const std::function<bool()>& cancelled) {
    ClassifyWorkspace workspace;
    // Counts a step for Percent and turns a cancel request into stopped_, so the other threads
    // stop before their next block.
    const ClassifyCancelCheck check = [&] {
        ++steps_;
        if (!cancelled()) return true;
        stopped_ = true;
        return false;
    };
    for (;;) {
        if (stopped_ || cancelled()) {
            stopped_ = true;
            return;
        }
        const size_t b = nextBlock_++;
        if (b >= blocks_.size()) return;
        const ClassifyBlockBox& box = blocks_[b];
        const size_t at = dims_.index(box.x, box.y, box.z);
        // a block that runs out of memory keeps its previous labels
        ClassifyBlock(anatomy_ + at, box.nx, box.ny, box.nz, ptrdiff_t(dims_.rowStride()),
                      ptrdiff_t(dims_.planeStride()), copy_.data() + at, parameters_, check,
                      workspace);
    }
}

// Returns whether every block finished. `tick` gets Percent() about every 100 ms while threads
// run, and once more after all are joined.
bool ClassificationApply::Run(const std::function<bool()>& cancelled,
                              const std::function<void(int)>& tick) {
    completed_ = false;
    nextBlock_ = 0;
    steps_ = 0;
    stopped_ = false;
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads_; ++t) {
        try {
            pool.emplace_back([&] {
                Work(cancelled);
                std::lock_guard<std::mutex> lock(mutex);
                --running;
                done.notify_all();
            });
            // The increment comes after the thread starts, so a fast thread can decrement first;
            // the wait therefore tests running <= 0.
            std::lock_guard<std::mutex> lock(mutex);
            ++running;
        } catch (const std::system_error&) {
            break;
        }
    }
    // If no thread could be created, the caller does the work, and running stays 0 so the wait
    // ends at once.
    if (pool.empty()) Work(cancelled);
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!done.wait_for(lock, std::chrono::milliseconds(100), [&] { return running <= 0; }))
            if (tick) tick(Percent());
    }
    for (std::thread& t : pool) t.join();
    if (tick) tick(Percent());
    // A cancel seen by any thread leaves the run incomplete, and Commit then refuses the copy.
    completed_ = !stopped_;
    return completed_;
}

// Refuses unless the last Run completed. It marks derived state stale before moving the copy in,
// and clears completed_, so a second Commit returns false.
bool ClassificationApply::Commit(CSulcanDoc& doc) {
    if (!completed_) return false;
    AfterClassification(doc);
    doc.RewriteClassification(std::move(copy_));
    copy_.clear();
    completed_ = false;
    return true;
}

// The gray graph and the topology result were derived from the old labels, so both are dropped and
// the change flags are set.
void AfterClassification(CSulcanDoc& doc) {
    doc.ReleaseGrayGraph();
    doc.SetClassificationChanged(true);
    doc.SetGrayChanged(true);
    doc.settings().ClearTopologyResult();
}

// The means and deviation are cut to whole numbers (127.9 gives 127). Confidence is stored as a
// rounded percent, so 0.9 gives 90.
ClassificationRegistryValues RegistryValuesOf(const ClassificationParameters& s,
                                              const ClassifyDialogOptions& o) {
    return {int(s.csfMean),
            int(s.grayMean),
            int(s.whiteMean),
            int(s.noiseStdev),
            int(std::lround(double(s.confidence) * 100.0)),
            s.smoothness,
            o.classify3D ? 1 : 0,
            o.overlayCsf ? 1 : 0,
            o.overlayWhite ? 1 : 0};
}

std::string PercentCompleteText(int percent) {
    return Format(msg::kPercentComplete, std::min(percent, 99));
}

// The task holds `apply` by reference, so it must outlive the task. The entry posts finished or
// cancelled from Run's result and returns 1 or 0 to match.
void MakeClassifyTask(WorkerTask& task, ClassificationApply& apply) {
    task.title = msg::kApplyingClassification;
    task.showProgress = 1;
    task.allowCancel = 1;
    task.showLog = 0;
    task.autoClose = 1;
    task.entry = [&apply](WorkerTask& t) -> unsigned {
        const bool done = apply.Run([&t] { return t.CancelRequested(); },
                                    [&t](int percent) { t.PostProgressIfChanged(percent); });
        done ? t.PostFinished() : t.PostCancelled();
        return done ? 1u : 0u;
    };
}

}  // namespace sulcan
