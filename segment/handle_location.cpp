#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/format.h"
#include "segment/flood_fill.h"
#include "segment/messages.h"
#include "segment/task_link.h"
#include "segment/topology.h"
#include "segment/topology_block.h"

namespace sulcan {

namespace {

using namespace PackedVoxel;
using namespace topology_block;

// ---------------------------------------------------------------- joined seeds
// Whether the seeds (voxel indices, all holding `passable`) lie in one connected region of
// `passable` voxels. One breadth-first search per seed advances a voxel at a time in turn;
// searches that meet are merged, and the answer is known as soon as every search has met or
// one merged group runs out of voxels. The cost is thus bounded by the smaller side of a cut
// or the length of the way round a handle, not by the size of the object. The volume is left
// as it was.
class SeedSearch {
  public:
    SeedSearch(uint8_t* work, const Geometry& g, bool faceNeighbours, uint8_t passable)
        : work_(work), g_(g), passable_(passable) {
        for (int dz = -1; dz <= 1; ++dz)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int manhattan = std::abs(dx) + std::abs(dy) + std::abs(dz);
                    if (manhattan == 0 || (faceNeighbours && manhattan != 1)) continue;
                    steps_.push_back({dx, dy, dz});
                }
    }

    bool Joined(const uint32_t* seeds, int count) {
        searches_.assign(size_t(count), {});
        for (int i = 0; i < count; ++i) {
            Search& s = searches_[size_t(i)];
            s.group = i;
            work_[IndexOf(seeds[i])] = Mark(i);
            s.visited.push_back(seeds[i]);
        }
        const bool joined = Run(count);
        for (size_t i = 0; i < searches_.size(); ++i)
            for (uint32_t p : searches_[i].visited) work_[IndexOf(p)] = passable_;
        return joined;
    }

  private:
    struct Step {
        int dx, dy, dz;
    };
    struct Search {
        std::vector<uint32_t> visited;  // a queue: [head, end) still to expand
        size_t head = 0;
        int group = 0;
    };
    static constexpr int kFirstMark = 100;
    static uint8_t Mark(int search) { return uint8_t(kFirstMark + search); }

    size_t IndexOf(uint32_t p) const { return g_.Index(X(p), Y(p), Z(p)); }
    int GroupOf(int i) {
        while (searches_[size_t(i)].group != i) i = searches_[size_t(i)].group;
        return i;
    }

    bool Run(int count) {
        int groups = count;
        while (groups > 1) {
            bool emptied = false;
            for (int i = 0; i < count; ++i) {
                Search& s = searches_[size_t(i)];
                if (s.head == s.visited.size()) continue;
                Expand(i, groups);
                emptied = emptied || s.head == s.visited.size();
            }
            if (emptied && groups > 1 && AnyGroupExhausted(count)) return false;
        }
        return true;
    }

    void Expand(int i, int& groups) {
        Search& s = searches_[size_t(i)];
        const uint32_t p = s.visited[s.head++];
        const int32_t x = X(p), y = Y(p), z = Z(p);
        for (const Step& step : steps_) {
            const int32_t ax = x + step.dx, ay = y + step.dy, az = z + step.dz;
            if (!g_.Contains(ax, ay, az)) continue;
            uint8_t& v = work_[g_.Index(ax, ay, az)];
            if (v == passable_) {
                v = Mark(i);
                s.visited.push_back(Pack(uint32_t(ax), uint32_t(ay), uint32_t(az)));
            } else if (v >= kFirstMark && v < kFirstMark + int(searches_.size())) {
                const int a = GroupOf(i), b = GroupOf(v - kFirstMark);
                if (a != b) {
                    searches_[size_t(std::max(a, b))].group = std::min(a, b);
                    --groups;
                }
            }
        }
    }

    bool AnyGroupExhausted(int count) {
        active_.assign(size_t(count), false);
        std::vector<bool>& active = active_;
        for (int i = 0; i < count; ++i) {
            const Search& s = searches_[size_t(i)];
            if (s.head < s.visited.size()) active[size_t(GroupOf(i))] = true;
        }
        for (int i = 0; i < count; ++i)
            if (GroupOf(i) == i && !active[size_t(i)]) return true;
        return false;
    }

    uint8_t* work_;
    const Geometry& g_;
    uint8_t passable_;
    std::vector<Step> steps_;
    std::vector<Search> searches_;
    std::vector<bool> active_;
};

// Whether the non-zero voxels form one 26-connected piece (true for none).
bool SinglePiece(uint8_t* work, const Geometry& g, uint8_t value) {
    const size_t n = g.voxels();
    const uint8_t* first = static_cast<const uint8_t*>(std::memchr(work, value, n));
    if (first == nullptr) return true;
    const size_t at = size_t(first - work);
    const uint32_t seed = Pack(uint32_t(at % g.row), uint32_t(at / g.row % size_t(g.ny)),
                               uint32_t(at / g.plane));
    const size_t total = size_t(std::count(work, work + n, value));
    const uint8_t mark = value == 0 ? 2 : 99;
    const int64_t filled =
        value == 0 ? Fill6(work, g.dims, seed, mark) : Fill26(work, g.dims, seed, mark);
    std::replace(work, work + n, mark, value);
    return filled == int64_t(total);
}

// ---------------------------------------------------------------- handle location

struct Locator {
    Locator(uint8_t* volume, uint32_t dims, WorkerTask* task)
        : work(volume), g(dims), link{task} {}
    uint8_t* work;
    Geometry g;
    TaskLink link;
    int64_t e = 0;
    int64_t expected = 0;
    std::vector<uint32_t> found;

    // Records a handle at p; false when memory ran out.
    bool Record(int32_t x, int32_t y, int32_t z) {
        try {
            found.push_back(Pack(uint32_t(x), uint32_t(y), uint32_t(z)));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    void Report(int32_t x, int32_t y, int32_t z) const {
        link.Text(Format(msg::kHandleLocatedNear, x, y, z));
        link.Progress(int(99 * int64_t(found.size()) / (expected + 1)));
    }
};

bool HasBackgroundFace(const uint8_t* work, const Geometry& g, int32_t x, int32_t y, int32_t z) {
    static constexpr int kFaces[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                         {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    for (const auto& f : kFaces) {
        const int32_t ax = x + f[0], ay = y + f[1], az = z + f[2];
        if (!g.Contains(ax, ay, az) || work[g.Index(ax, ay, az)] == 0) return true;
    }
    return false;
}

// Seeds (packed voxels) of the block parts around (x, y, z).
int PartSeeds(uint32_t cells, const uint32_t (&near)[27], int32_t x, int32_t y, int32_t z,
              uint32_t* seeds) {
    int cellsOfParts[27];
    const int parts = BlockParts(cells, near, cellsOfParts, 27);
    for (int i = 0; i < parts; ++i) {
        const int c = cellsOfParts[i];
        seeds[i] = Pack(uint32_t(x + c % 3 - 1), uint32_t(y + c / 3 % 3 - 1),
                        uint32_t(z + c / 9 - 1));
    }
    return parts;
}

enum class Sweep { Unchanged, Changed, Done, OutOfMemory };

// One erosion sweep of "Remove Matter".
Sweep RemovalSweep(Locator& l, SeedSearch& joined, bool connected) {
    const Geometry& g = l.g;
    bool changed = false;
    for (int32_t z = 0; z < g.nz; ++z)
        for (int32_t y = 0; y < g.ny; ++y) {
            if (l.link.Cancelled()) return Sweep::Done;
            for (int32_t x = 0; x < g.nx; ++x) {
                uint8_t& p = l.work[g.Index(x, y, z)];
                if (p == 0 || !HasBackgroundFace(l.work, g, x, y, z)) continue;
                const uint32_t cells = ObjectCells(l.work, g, x, y, z) & ~(1u << kCentre);
                uint32_t seeds[27];
                const int parts = PartSeeds(cells, kBlock.near26, x, y, z, seeds);
                const EulerSums sums = CentreSums(cells, g, x, y, z);
                if (parts < 2) {
                    if (sums.s0 == sums.s1) {
                        p = 0;
                        changed = true;
                    }
                    continue;
                }
                // the object must stay one piece without p: p then lies on a handle
                const uint8_t old = p;
                p = 0;
                if (!connected || !joined.Joined(seeds, parts)) {
                    p = old;
                    continue;
                }
                changed = true;
                if (!l.Record(x, y, z)) return Sweep::OutOfMemory;
                l.e += sums.s0 - sums.s1;
                if (l.e == 8) return Sweep::Done;
                l.Report(x, y, z);
                if (l.link.Cancelled()) return Sweep::Done;
            }
        }
    return changed ? Sweep::Changed : Sweep::Unchanged;
}

// One dilation sweep of "Add Matter"; `visited` has the work volume's size.
Sweep AdditionSweep(Locator& l, SeedSearch& joined, uint8_t* visited, bool& backgroundConnected) {
    const Geometry& g = l.g;
    std::memset(visited, 0, g.voxels());
    bool changed = false;
    for (int32_t z = 0; z < g.nz; ++z)
        for (int32_t y = 0; y < g.ny; ++y)
            for (int32_t x = 0; x < g.nx; ++x) {
                if (l.work[g.Index(x, y, z)] == 0) continue;
                for (int c = 0; c < 27; ++c) {
                    const int32_t qx = x + c % 3 - 1, qy = y + c / 3 % 3 - 1, qz = z + c / 9 - 1;
                    // the padding frame is never touched
                    if (qx < 1 || qy < 1 || qz < 1 || qx > g.nx - 2 || qy > g.ny - 2 ||
                        qz > g.nz - 2)
                        continue;
                    const size_t at = g.Index(qx, qy, qz);
                    if (l.work[at] != 0 || visited[at]) continue;
                    visited[at] = 1;
                    const uint32_t cells = ObjectCells(l.work, g, qx, qy, qz);
                    const EulerSums sums = CentreSums(cells, g, qx, qy, qz);
                    const uint32_t background = ~cells & kAllCells;
                    const uint32_t backgroundIfAdded = background & ~(1u << kCentre);
                    // adding q splits the background around it into more pieces
                    const bool splitsLocally = BlockParts(backgroundIfAdded, kBlock.near6) >
                                               BlockParts(background, kBlock.near6);
                    if (sums.s1 == sums.s0) {
                        if (BlockParts(cells, kBlock.near26) != 1) continue;
                        l.work[at] = 1;
                        changed = true;
                        // only a local split can cut a pocket off: then look at the whole
                        if (splitsLocally && backgroundConnected)
                            backgroundConnected = SinglePiece(l.work, g, 0);
                        continue;
                    }
                    if (sums.s1 < sums.s0 || !splitsLocally || !backgroundConnected) continue;
                    uint32_t seeds[27];
                    l.work[at] = 1;
                    const int parts =
                        PartSeeds(backgroundIfAdded, kBlock.near6, qx, qy, qz, seeds);
                    const bool stays = joined.Joined(seeds, parts);
                    l.work[at] = 0;
                    if (!stays) continue;
                    if (!l.Record(qx, qy, qz)) return Sweep::OutOfMemory;
                    l.e += sums.s1 - sums.s0;
                    if (l.e == 8) return Sweep::Done;
                    l.work[at] = 1;
                    changed = true;
                    l.Report(qx, qy, qz);
                    if (l.link.Cancelled()) return Sweep::Done;
                }
                if (l.link.Cancelled()) return Sweep::Done;
            }
    return changed ? Sweep::Changed : Sweep::Unchanged;
}

template <typename SweepOnce>
std::optional<std::vector<uint32_t>> Sweeps(Locator& l, SweepOnce sweep) {
    for (;;) {
        switch (sweep()) {
            case Sweep::Changed: continue;
            case Sweep::OutOfMemory: return std::nullopt;
            case Sweep::Unchanged:
            case Sweep::Done: return std::move(l.found);
        }
    }
}

// Scan-order walk over the voxels, with progress once per plane and a cancel test; false
// when cancelled.

}  // namespace

std::optional<std::vector<uint32_t>> LocateByRemoving(uint8_t* work, uint32_t dims,
                                                      WorkerTask* task) {
    Locator l(work, dims, task);
    l.e = EulerNumber8(work, dims);
    if (l.e == 8) return std::vector<uint32_t>{};
    l.expected = (8 - l.e) / 8;
    // Removals never split the object, so a test of whether it stays one piece reduces to
    // whether the pieces around p meet, once it is known to be one piece now.
    const bool connected = SinglePiece(work, l.g, 1);
    SeedSearch joined(work, l.g, false, 1);
    return Sweeps(l, [&] { return RemovalSweep(l, joined, connected); });
}

std::optional<std::vector<uint32_t>> LocateByAdding(uint8_t* work, uint32_t dims,
                                                    WorkerTask* task) {
    Locator l(work, dims, task);
    std::unique_ptr<uint8_t[]> visited(new (std::nothrow) uint8_t[l.g.voxels()]);
    if (!visited) return std::nullopt;
    l.e = EulerNumber8(work, dims);
    if (l.e == 8) return std::vector<uint32_t>{};
    l.expected = (8 - l.e) / 8;
    bool backgroundConnected = SinglePiece(work, l.g, 0);
    SeedSearch joined(work, l.g, true, 0);
    return Sweeps(l, [&] { return AdditionSweep(l, joined, visited.get(), backgroundConnected); });
}

}  // namespace sulcan
