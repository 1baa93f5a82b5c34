#include "segment/topology.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "platform/format.h"
#include "segment/flood_fill.h"
#include "segment/messages.h"
#include "segment/task_link.h"
#include "volume/volume_types.h"

namespace sulcan {

namespace {

using namespace PackedVoxel;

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

// ---------------------------------------------------------------- volume geometry

struct Geometry {
    uint32_t dims;
    int32_t nx, ny, nz;
    size_t row, plane;
    std::array<ptrdiff_t, 27> cellOffset{};  // from the centre of a 3 x 3 x 3 block
    explicit Geometry(uint32_t packed)
        : dims(packed), nx(X(packed)), ny(Y(packed)), nz(Z(packed)), row(size_t(nx)),
          plane(size_t(nx) * size_t(ny)) {
        for (int c = 0; c < 27; ++c) cellOffset[size_t(c)] = Offset(c % 3 - 1, c / 3 % 3 - 1, c / 9 - 1);
    }
    size_t voxels() const { return plane * size_t(nz); }
    size_t Index(int32_t x, int32_t y, int32_t z) const {
        return size_t(x) + size_t(y) * row + size_t(z) * plane;
    }
    bool Contains(int32_t x, int32_t y, int32_t z) const {
        return x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz;
    }
    bool Inner(int32_t x, int32_t y, int32_t z) const {
        return x > 0 && y > 0 && z > 0 && x < nx - 1 && y < ny - 1 && z < nz - 1;
    }
    ptrdiff_t Offset(int dx, int dy, int dz) const {
        return dx + ptrdiff_t(dy) * ptrdiff_t(row) + ptrdiff_t(dz) * ptrdiff_t(plane);
    }
};

// ---------------------------------------------------------------- the 3 x 3 x 3 block
// Cell c = (dx + 1) + 3 (dy + 1) + 9 (dz + 1): bit c of a 27-bit mask, so the lowest bit is the
// first cell in scan order.

constexpr int kCentre = 13;
constexpr uint32_t kAllCells = (1u << 27) - 1;

struct BlockTables {
    uint32_t near26[27];
    uint32_t near6[27];
    BlockTables() {
        for (int c = 0; c < 27; ++c) {
            near26[c] = near6[c] = 0;
            const int cx = c % 3, cy = c / 3 % 3, cz = c / 9;
            for (int d = 0; d < 27; ++d) {
                const int dx = std::abs(d % 3 - cx), dy = std::abs(d / 3 % 3 - cy),
                          dz = std::abs(d / 9 - cz);
                if (d == c || dx > 1 || dy > 1 || dz > 1) continue;
                near26[c] |= 1u << d;
                if (dx + dy + dz == 1) near6[c] |= 1u << d;
            }
        }
    }
};
const BlockTables kBlock;

// Cells of the block around (x, y, z) holding a non-zero byte; cells outside the volume are
// background.
uint32_t ObjectCells(const uint8_t* work, const Geometry& g, int32_t x, int32_t y, int32_t z) {
    uint32_t mask = 0;
    if (g.Inner(x, y, z)) {
        const uint8_t* centre = work + g.Index(x, y, z);
        for (int c = 0; c < 27; ++c)
            if (centre[g.cellOffset[size_t(c)]] != 0) mask |= 1u << c;
        return mask;
    }
    for (int c = 0; c < 27; ++c) {
        const int32_t ax = x + c % 3 - 1, ay = y + c / 3 % 3 - 1, az = z + c / 9 - 1;
        if (g.Contains(ax, ay, az) && work[g.Index(ax, ay, az)] != 0) mask |= 1u << c;
    }
    return mask;
}

// The connected parts of `cells` under the adjacency `near`: one seed cell (the first in scan
// order) per part, at most `maxSeeds` of them stored. Returns the number of parts.
int BlockParts(uint32_t cells, const uint32_t (&near)[27], int* seeds, int maxSeeds) {
    int parts = 0;
    while (cells != 0) {
        const int seed = std::countr_zero(cells);
        uint32_t part = 1u << seed, frontier = part;
        while (frontier != 0) {
            const int c = std::countr_zero(frontier);
            frontier &= frontier - 1;
            const uint32_t added = near[c] & cells & ~part;
            part |= added;
            frontier |= added;
        }
        cells &= ~part;
        if (parts < maxSeeds) seeds[parts] = seed;
        ++parts;
    }
    return parts;
}

int BlockParts(uint32_t cells, const uint32_t (&near)[27]) {
    return BlockParts(cells, near, nullptr, 0);
}

// The Euler sums over the windows holding the centre cell, with it background (s0) and
// object (s1). Windows reaching outside the volume are left out.
struct EulerSums {
    int s0 = 0, s1 = 0;
};

EulerSums CentreSums(uint32_t cells, const Geometry& g, int32_t x, int32_t y, int32_t z) {
    const std::array<int8_t, 256>& table = EulerTable();
    EulerSums sums;
    // window corner at (x + ox, y + oy, z + oz) with o in {-1, 0}
    for (int oz = -1; oz <= 0; ++oz)
        for (int oy = -1; oy <= 0; ++oy)
            for (int ox = -1; ox <= 0; ++ox) {
                if (!g.Contains(x + ox, y + oy, z + oz) ||
                    !g.Contains(x + ox + 1, y + oy + 1, z + oz + 1))
                    continue;
                int index = 0, centreBit = 0;
                for (int dx = 0; dx < 2; ++dx)
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dz = 0; dz < 2; ++dz) {
                            const int c = (ox + dx + 1) + 3 * (oy + dy + 1) + 9 * (oz + dz + 1);
                            const int b = 1 << (4 * dx + 2 * dy + dz);
                            if (c == kCentre)
                                centreBit = b;
                            else if ((cells >> c) & 1)
                                index |= b;
                        }
                sums.s0 += table[size_t(index)];
                sums.s1 += table[size_t(index | centreBit)];
            }
    return sums;
}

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
