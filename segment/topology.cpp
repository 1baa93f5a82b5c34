#include "segment/topology.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "segment/flood_fill.h"
#include "segment/task_link.h"
#include "segment/topology_block.h"
#include "volume/volume_types.h"

namespace sulcan {

namespace {

using namespace PackedVoxel;
using namespace topology_block;

// ---------------------------------------------------------------- the Euler table

std::array<int8_t, 256> BuildEulerTable() {
    auto bit = [](int dx, int dy, int dz) { return 4 * dx + 2 * dy + dz; };
    std::array<int8_t, 256> table{};
    for (int index = 0; index < 256; ++index) {
        auto background = [&](int dx, int dy, int dz) {
            return ((index >> bit(dx, dy, dz)) & 1) == 0;
        };
        int voxels = 0, pairs = 0, faces = 0;
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 0; dy < 2; ++dy)
                for (int dz = 0; dz < 2; ++dz) {
                    if (!background(dx, dy, dz)) continue;
                    ++voxels;
                    // each face-adjacent pair once, from its lower voxel
                    if (dx == 0 && background(1, dy, dz)) ++pairs;
                    if (dy == 0 && background(dx, 1, dz)) ++pairs;
                    if (dz == 0 && background(dx, dy, 1)) ++pairs;
                }
        for (int side = 0; side < 2; ++side) {
            faces += background(side, 0, 0) && background(side, 0, 1) && background(side, 1, 0) &&
                     background(side, 1, 1);
            faces += background(0, side, 0) && background(0, side, 1) && background(1, side, 0) &&
                     background(1, side, 1);
            faces += background(0, 0, side) && background(0, 1, side) && background(1, 0, side) &&
                     background(1, 1, side);
        }
        table[size_t(index)] = int8_t(voxels - 2 * pairs + 4 * faces - 8 * (voxels == 8));
    }
    return table;
}

template <typename Visit>
bool EachVoxel(uint8_t* work, const Geometry& g, TaskLink link, Visit visit) {
    for (int32_t z = 0; z < g.nz; ++z) {
        if (link.Cancelled()) return false;
        for (int32_t y = 0; y < g.ny; ++y)
            for (int32_t x = 0; x < g.nx; ++x) visit(work[g.Index(x, y, z)], x, y, z);
        link.StageProgress(z + 1, g.nz);
    }
    return true;
}

// ---------------------------------------------------------------- the Euler sum, eight at a time

constexpr uint64_t kLowBits = 0x0101010101010101ull;

uint64_t Word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
void StoreWord(uint8_t* p, uint64_t w) { std::memcpy(p, &w, 8); }

// 1 in every byte that is not zero, 0 elsewhere (each byte's own bits only).
uint64_t NonZeroBytes(uint64_t w) {
    w |= w >> 4;
    w |= w >> 2;
    w |= w >> 1;
    return w & kLowBits;
}

// codes[x] = (a[x] != 0) | (b[x] != 0) << 1 for the n columns of two rows; the buffers have
// room for a word beyond n, the rows do not.
void PlanePairCodes(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* codes) {
    size_t x = 0;
    for (; x + 8 <= n; x += 8)
        StoreWord(codes + x, NonZeroBytes(Word(a + x)) | NonZeroBytes(Word(b + x)) << 1);
    for (; x < n; ++x) codes[x] = uint8_t((a[x] != 0) | (b[x] != 0) << 1);
}

// The table summed over the windows of one row quad, given each column's 4-bit code. Runs of
// eight windows that are all empty (index 0) or all full (index 255) add nothing.
int64_t WindowSum(const uint8_t* codes, size_t n, const std::array<int8_t, 256>& table) {
    int64_t sum = 0;
    size_t x = 0;
    for (; x + 9 <= n; x += 8) {
        const uint64_t index = Word(codes + x) | Word(codes + x + 1) << 4;
        if (index == 0 || index == ~0ull) continue;
        for (int i = 0; i < 8; ++i) sum += table[(index >> (8 * i)) & 0xFF];
    }
    for (; x + 1 < n; ++x) sum += table[size_t(codes[x] | codes[x + 1] << 4)];
    return sum;
}

// ---------------------------------------------------------------- components by runs
// Connected components counted over runs of equal voxels along x: each row's runs are joined
// (union-find) with the overlapping runs of the rows already seen that touch it, so the
// volume is read once and never written. Object runs are non-zero voxels joined 26-wise (the
// row before and the three rows of the plane before, reaching one column further each way);
// background runs are zero voxels joined 6-wise (the row before and the same row of the plane
// before, overlapping).
class RunComponents {
  public:
    RunComponents(const uint8_t* work, const Geometry& g, bool object)
        : work_(work), g_(g), object_(object), rowStart_(size_t(g.ny) * size_t(g.nz) + 1, 0) {}

    // Adds the runs of plane z (planes in order).
    void AddPlane(int32_t z) {
        for (int32_t y = 0; y < g_.ny; ++y) {
            const size_t row = size_t(y) + size_t(z) * size_t(g_.ny);
            AddRuns(work_ + g_.Index(0, y, z), y == 0 || z == 0 || y == g_.ny - 1 ||
                                                   z == g_.nz - 1);
            rowStart_[row + 1] = runs_.size();
            if (y > 0) Join(row, row - 1, object_ ? 1 : 0);
            if (z == 0) continue;
            const size_t below = row - size_t(g_.ny);
            Join(row, below, object_ ? 1 : 0);
            if (!object_) continue;
            if (y > 0) Join(row, below - 1, 1);
            if (y + 1 < g_.ny) Join(row, below + 1, 1);
        }
    }

    // Components so far; with `enclosedOnly` those that do not reach the volume's faces.
    int Count(bool enclosedOnly) {
        std::vector<uint8_t> open(runs_.size(), 0);
        for (size_t i = 0; i < runs_.size(); ++i)
            if (runs_[i].border) open[Root(int32_t(i))] = 1;
        int count = 0;
        for (size_t i = 0; i < runs_.size(); ++i)
            if (parent_[i] == int32_t(i) && !(enclosedOnly && open[i])) ++count;
        return count;
    }

  private:
    struct Run {
        int32_t x0, x1;
        bool border;
    };

    void AddRuns(const uint8_t* row, bool borderRow) {
        const int32_t n = g_.nx;
        int32_t x = 0;
        while (x < n) {
            // skip eight voxels at once while none can start a run
            while (x + 8 <= n && (object_ ? Word(row + x) == 0 : NonZeroBytes(Word(row + x)) == kLowBits))
                x += 8;
            while (x < n && (row[x] != 0) != object_) ++x;
            if (x >= n) break;
            const int32_t x0 = x;
            while (x < n && (row[x] != 0) == object_) ++x;
            parent_.push_back(int32_t(runs_.size()));
            runs_.push_back({x0, x - 1, borderRow || x0 == 0 || x == n});
        }
    }

    // Joins the runs of `row` with those of `other` that overlap them widened by `reach`.
    void Join(size_t row, size_t other, int32_t reach) {
        size_t i = rowStart_[row], j = rowStart_[other];
        const size_t iEnd = rowStart_[row + 1], jEnd = rowStart_[other + 1];
        while (i < iEnd && j < jEnd) {
            const Run &a = runs_[i], &b = runs_[j];
            if (a.x0 <= b.x1 + reach && b.x0 <= a.x1 + reach) Union(int32_t(i), int32_t(j));
            if (a.x1 < b.x1)
                ++i;
            else
                ++j;
        }
    }

    int32_t Root(int32_t i) {
        while (parent_[size_t(i)] != i) {
            parent_[size_t(i)] = parent_[size_t(parent_[size_t(i)])];
            i = parent_[size_t(i)];
        }
        return i;
    }
    void Union(int32_t a, int32_t b) {
        a = Root(a), b = Root(b);
        if (a != b) parent_[size_t(std::max(a, b))] = std::min(a, b);
    }

    const uint8_t* work_;
    const Geometry& g_;
    bool object_;
    std::vector<size_t> rowStart_;
    std::vector<Run> runs_;
    std::vector<int32_t> parent_;
};

}  // namespace

const std::array<int8_t, 256>& EulerTable() {
    static const std::array<int8_t, 256> table = BuildEulerTable();
    return table;
}

int64_t EulerNumber8(const uint8_t* work, uint32_t dims) {
    const Geometry g(dims);
    if (g.nx < 2 || g.ny < 2 || g.nz < 2) return 0;
    const std::array<int8_t, 256>& table = EulerTable();
    // Column codes of two rows a plane apart: bit 0 from plane z, bit 1 from plane z + 1. A
    // window's code is that of its lower row plus twice that of its upper row in bits 2 and 3,
    // and the next column's code in bits 4..7.
    std::vector<uint8_t> lower(g.row + 8), upper(g.row + 8), window(g.row + 8);
    int64_t sum = 0;
    for (int32_t z = 0; z + 1 < g.nz; ++z) {
        PlanePairCodes(work + g.Index(0, 0, z), work + g.Index(0, 0, z + 1), g.row, lower.data());
        for (int32_t y = 0; y + 1 < g.ny; ++y) {
            PlanePairCodes(work + g.Index(0, y + 1, z), work + g.Index(0, y + 1, z + 1), g.row,
                           upper.data());
            for (size_t x = 0; x < g.row; x += 8)
                StoreWord(window.data() + x, Word(lower.data() + x) | Word(upper.data() + x) << 2);
            sum += WindowSum(window.data(), g.row, table);
            std::swap(lower, upper);
        }
    }
    return sum;
}

int EulerChange8(uint8_t* work, uint32_t dims, uint32_t voxel) {
    const Geometry g(dims);
    const int32_t x = X(voxel), y = Y(voxel), z = Z(voxel);
    if (!g.Contains(x, y, z)) return 0;
    const EulerSums sums = CentreSums(ObjectCells(work, g, x, y, z), g, x, y, z);
    return sums.s0 - sums.s1;
}

int CountVolumes(uint8_t* work, uint32_t dims, WorkerTask* task) {
    const Geometry g(dims);
    const TaskLink link{task};
    try {
        RunComponents components(work, g, true);
        for (int32_t z = 0; z < g.nz && !link.Cancelled(); ++z) {
            components.AddPlane(z);
            link.StageProgress(z + 1, g.nz);
        }
        return components.Count(false);
    } catch (const std::bad_alloc&) {
        // no room for the runs: count by filling each volume in turn
        int volumes = 0;
        EachVoxel(work, g, link, [&](uint8_t v, int32_t x, int32_t y, int32_t z) {
            if (v == 0 || v == 255) return;
            Fill26(work, dims, Pack(uint32_t(x), uint32_t(y), uint32_t(z)), 255);
            ++volumes;
        });
        std::replace(work, work + g.voxels(), uint8_t(255), uint8_t(1));
        return volumes;
    }
}

namespace {

// Floods the background reached from the six faces with 255, in the order the repairs and the
// cavity count share: the z faces, the x faces over the inner planes, the y faces over the
// inner planes and columns. `started(group, done, total)` follows each fill a face voxel
// started; a false return stops at once (the result is then false).
template <typename Started>
bool FloodFromFaces(uint8_t* work, uint32_t dims, Started started) {
    const Geometry g(dims);
    auto from = [&](int group, int32_t x, int32_t y, int32_t z, long long done, long long total) {
        if (work[g.Index(x, y, z)] != 0) return true;
        Fill6(work, dims, Pack(uint32_t(x), uint32_t(y), uint32_t(z)), 255);
        return started(group, done, total);
    };
    const long long zTotal = 2LL * g.nx * g.ny;
    long long done = 0;
    for (int32_t z : {0, g.nz - 1})
        for (int32_t y = 0; y < g.ny; ++y)
            for (int32_t x = 0; x < g.nx; ++x)
                if (!from(0, x, y, z, ++done, zTotal)) return false;
    const long long xTotal = 2LL * g.ny * std::max(0, g.nz - 2);
    done = 0;
    for (int32_t x : {0, g.nx - 1})
        for (int32_t z = 1; z < g.nz - 1; ++z)
            for (int32_t y = 0; y < g.ny; ++y)
                if (!from(1, x, y, z, ++done, xTotal)) return false;
    const long long yTotal = 2LL * std::max(0, g.nz - 2) * std::max(0, g.nx - 2);
    done = 0;
    for (int32_t y : {0, g.ny - 1})
        for (int32_t z = 1; z < g.nz - 1; ++z)
            for (int32_t x = 1; x < g.nx - 1; ++x)
                if (!from(2, x, y, z, ++done, yTotal)) return false;
    return true;
}

}  // namespace

int CountCavities(uint8_t* work, uint32_t dims) {
    const Geometry g(dims);
    try {
        RunComponents background(work, g, false);
        for (int32_t z = 0; z < g.nz; ++z) background.AddPlane(z);
        return background.Count(true);
    } catch (const std::bad_alloc&) {
        // no room for the runs: flood the outer background, then each cavity
        FloodFromFaces(work, dims, [](int, long long, long long) { return true; });
        int cavities = 0;
        EachVoxel(work, g, TaskLink{}, [&](uint8_t v, int32_t x, int32_t y, int32_t z) {
            if (v != 0) return;
            Fill6(work, dims, Pack(uint32_t(x), uint32_t(y), uint32_t(z)), 255);
            ++cavities;
        });
        std::replace(work, work + g.voxels(), uint8_t(255), uint8_t(0));
        return cavities;
    }
}

std::optional<std::array<int64_t, 257>> LabelVolumes(uint8_t* work, uint32_t dims,
                                                     WorkerTask* task) {
    const Geometry g(dims);
    std::array<int64_t, 257> sizes{};
    std::array<bool, 256> isLabel{};
    isLabel[0] = true;
    int next = 2;
    const bool finished =
        EachVoxel(work, g, TaskLink{task}, [&](uint8_t v, int32_t x, int32_t y, int32_t z) {
            if (isLabel[v] || next > 255) return;
            isLabel[size_t(next)] = true;
            sizes[size_t(next)] =
                Fill26(work, dims, Pack(uint32_t(x), uint32_t(y), uint32_t(z)), uint8_t(next));
            ++next;
        });
    if (!finished || sizes[2] == 0) return std::nullopt;
    return sizes;
}

bool EnclosedMask(uint8_t* work, uint32_t dims, WorkerTask* task) {
    const TaskLink link{task};
    const int low = task ? task->stageLow : 0, high = task ? task->stageHigh : 99;
    // the three face groups end at a third, two thirds and eight ninths of the range
    const int ends[3] = {low + (high - low) / 3, low + 2 * (high - low) / 3,
                         low + 8 * (high - low) / 9};
    const bool finished =
        FloodFromFaces(work, dims, [&](int group, long long done, long long total) {
            const int start = group == 0 ? low : ends[group - 1];
            link.Progress(start + int((ends[group] - start) * done / std::max(total, 1LL)));
            return !link.Cancelled();
        });
    if (!finished) return false;
    const size_t n = Geometry(dims).voxels();
    for (size_t i = 0; i < n; ++i) work[i] = work[i] != 255;
    return true;
}

}  // namespace sulcan
