/*
 * Tests the label delta code. DiffBox, DiffVolumes and DeltaOfVoxels each record how labels
 * changed, ApplyDelta applies that record, and LabelDeltaWriter builds it piece by piece during a
 * scan. Records parses the code independently into records of gap, length and difference byte,
 * with gap and length as little-endian base-128 varints. ExpectDeltaBetween compares every delta
 * with a brute-force count and bounding box. It then requires that applying the delta once to the
 * edited volume gives the original, and applying it again gives the edited volume back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

#include "volume/label_delta.h"

namespace sulcan {
namespace {

// One decoded record: the unchanged voxels skipped, the changed voxels that follow, and the byte
// they differ by.
struct Record {
    uint64_t gap, length;
    uint8_t difference;
};

// Reads the code by its documented layout; fails the test on a malformed or non-canonical code.
std::vector<Record> Records(const LabelDelta& delta) {
    std::vector<Record> out;
    size_t at = 0;
    // Each byte carries seven bits, lowest group first, and a clear high bit ends the number.
    // Running out of bytes fails the test and returns what was read so far.
    auto varint = [&] {
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            EXPECT_LT(at, delta.code.size());
            if (at >= delta.code.size()) return v;
            const uint8_t b = delta.code[at++];
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
    };
    while (at < delta.code.size()) {
        Record r;
        r.gap = varint();
        r.length = varint();
        EXPECT_LT(at, delta.code.size());
        if (at >= delta.code.size()) break;
        r.difference = delta.code[at++];
        EXPECT_GE(r.length, 1u);
        EXPECT_NE(r.difference, 0);
        // A zero gap between two runs with the same difference counts as an unmerged run.
        if (!out.empty() && r.gap == 0) {
            EXPECT_NE(r.difference, out.back().difference) << "unmerged run";
        }
        out.push_back(r);
    }
    return out;
}

// What a delta between the two volumes must report: count and bounding box of the changes.
struct Changes {
    int64_t count = 0;
    VoiBox box;
};
// The brute-force reference: it counts differing voxels and grows a box around them.
Changes ChangesBetween(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                       const VolumeDims& d) {
    Changes c;
    for (int32_t z = 0; z < d.z; ++z)
        for (int32_t y = 0; y < d.y; ++y)
            for (int32_t x = 0; x < d.x; ++x) {
                if (a[d.index(x, y, z)] == b[d.index(x, y, z)]) continue;
                // The first change starts the box, and later ones widen it by min and max on each
                // axis.
                if (c.count++ == 0) {
                    c.box = {x, y, z, x, y, z};
                    continue;
                }
                c.box = {std::min(c.box.xmin, x), std::min(c.box.ymin, y), std::min(c.box.zmin, z),
                         std::max(c.box.xmax, x), std::max(c.box.ymax, y), std::max(c.box.zmax, z)};
            }
    return c;
}

// The delta undoes (after -> before) and redoes (before -> after), and reports what changed.
void ExpectDeltaBetween(const LabelDelta& delta, const std::vector<uint8_t>& before,
                        const std::vector<uint8_t>& after, const VolumeDims& d) {
    const Changes expected = ChangesBetween(before, after, d);
    EXPECT_EQ(delta.changedVoxels, expected.count);
    if (expected.count > 0) {
        EXPECT_EQ(delta.changed, expected.box);
    }
    // Every run has a non-zero difference, so all its voxels changed, and the run lengths must add
    // up to exactly the changed count.
    uint64_t covered = 0;
    for (const Record& r : Records(delta)) covered += r.length;
    EXPECT_EQ(covered, uint64_t(expected.count));

    // Applying the delta to the edited copy must give the original, and applying it again must
    // give the edited volume.
    std::vector<uint8_t> v = after;
    ApplyDelta(delta, v, d);
    EXPECT_TRUE(v == before) << "undo";
    ApplyDelta(delta, v, d);
    EXPECT_TRUE(v == after) << "redo";
}

std::vector<uint8_t> RandomVolume(const VolumeDims& d, std::mt19937& random) {
    std::vector<uint8_t> v(d.voxels());
    // Labels are 0x00, 0x10, 0x20 or 0x30.
    for (uint8_t& b : v) b = uint8_t(random() % 4 * 0x10);  // few values, as labels are
    return v;
}

// A byte from 1 to 255, so an xor with it always changes a voxel.
uint8_t NonZero(std::mt19937& random) {
    return uint8_t(1 + random() % 255);
}

enum class Edit { Sparse, LongRuns, Mixed };

// Changes voxels of `box` only: isolated voxels, and runs of one difference along the box's
// scan order that may cross its rows and planes.
void EditBox(std::vector<uint8_t>& v, const VolumeDims& d, const VoiBox& box, Edit edit,
             std::mt19937& random) {
    // Position p runs through the box with x fastest, then y, then z, and at maps p to the volume.
    // In a 7x4 box, p 27 is x offset 6, y offset 3, plane 0.
    const int64_t w = box.xmax - box.xmin + 1, h = box.ymax - box.ymin + 1;
    const int64_t total = w * h * (box.zmax - box.zmin + 1);
    auto at = [&](int64_t p) -> uint8_t& {
        return v[d.index(box.xmin + int32_t(p % w), box.ymin + int32_t(p / w % h),
                         box.zmin + int32_t(p / (w * h)))];
    };
    // Sparse and Mixed flip total/50+1 random voxels; one voxel can be hit twice and end up
    // unchanged.
    if (edit != Edit::LongRuns)
        for (int64_t i = 0; i < total / 50 + 1; ++i)
            at(int64_t(random() % total)) ^= NonZero(random);
    // LongRuns and Mixed add six runs of one difference, each 1 to 3w+5 voxels long and cut off at
    // the box end, so a run can span rows and planes.
    if (edit != Edit::Sparse)
        for (int i = 0; i < 6; ++i) {
            const int64_t start = int64_t(random() % total);
            const int64_t length = std::min<int64_t>(1 + random() % (3 * w + 5), total - start);
            const uint8_t diff = NonZero(random);
            for (int64_t p = start; p < start + length; ++p) at(p) ^= diff;
        }
}

// The box is copied before editing, and the edited volume is then diffed against the copy. The
// delta's box must be the given box, whatever changed inside it.
TEST(LabelDelta, DiffBoxUndoesAndRedoesEditsOfTheBox) {
    const VolumeDims d{29, 13, 9};
    struct Case {
        const char* name;
        VoiBox box;
        Edit edit;
    };
    const Case cases[] = {
        {"whole volume", VoiBox::Whole(d), Edit::Mixed},
        {"whole planes", {0, 0, 3, 28, 12, 6}, Edit::LongRuns},
        {"whole rows", {0, 2, 1, 28, 10, 7}, Edit::Mixed},
        {"inner box, sparse", {3, 2, 1, 25, 11, 7}, Edit::Sparse},
        {"inner box, long runs", {3, 2, 1, 25, 11, 7}, Edit::LongRuns},
        {"inner box, mixed", {5, 1, 2, 16, 9, 8}, Edit::Mixed},
        {"one row", {2, 5, 4, 27, 5, 4}, Edit::LongRuns},
        {"one column", {7, 0, 0, 7, 12, 8}, Edit::Mixed},
        {"one voxel", {7, 3, 2, 7, 3, 2}, Edit::Sparse},
    };
    std::mt19937 random(20261213);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = RandomVolume(d, random);
        std::vector<uint8_t> after = before;
        const std::vector<uint8_t> copy = CopyBox(before, d, c.box);
        EditBox(after, d, c.box, c.edit, random);
        const LabelDelta delta = DiffBox(after, d, c.box, copy);
        EXPECT_EQ(delta.box, c.box);
        ExpectDeltaBetween(delta, before, after, d);
    }
}

TEST(LabelDelta, DiffVolumesUndoesAndRedoes) {
    // Odd sizes, so that the word-at-a-time comparison meets short tails.
    struct Case {
        VolumeDims d;
        // Volumes of more than 20 voxels also get EditBox changes, so here the 1x1x1 and 7x1x1
        // cases carry only the listed ones.
        std::vector<size_t> changes;  // extra single changes by index (SIZE_MAX: the last voxel)
    };
    const Case cases[] = {
        {{37, 23, 11}, {}}, {{37, 23, 11}, {0, SIZE_MAX}}, {{1, 1, 1}, {0}},
        {{7, 1, 1}, {6}},   {{9, 3, 2}, {8, 9, 53}},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.d.x) + "x" + std::to_string(c.d.y) + "x" +
                     std::to_string(c.d.z));
        const std::vector<uint8_t> before = RandomVolume(c.d, random);
        std::vector<uint8_t> after = before;
        if (c.d.voxels() > 20) EditBox(after, c.d, VoiBox::Whole(c.d), Edit::Mixed, random);
        // min clamps SIZE_MAX to the last index; 0x80 flips the top bit of the listed voxel.
        for (size_t i : c.changes) after[std::min(i, c.d.voxels() - 1)] ^= 0x80;
        const LabelDelta delta = DiffVolumes(before.data(), after.data(), c.d);
        EXPECT_EQ(delta.box, VoiBox::Whole(c.d));
        ExpectDeltaBetween(delta, before, after, c.d);
    }
}

// Changes arrive in shuffled index order, and about one in five keeps its label, so the delta must
// count only real changes and box exactly those.
TEST(LabelDelta, DeltaOfVoxelsTakesChangesInAnyOrder) {
    const VolumeDims d{31, 17, 13};
    std::mt19937 random(99);
    for (int round = 0; round < 20; ++round) {
        const std::vector<uint8_t> before = RandomVolume(d, random);
        std::vector<size_t> indices(d.voxels());
        std::iota(indices.begin(), indices.end(), size_t(0));
        std::shuffle(indices.begin(), indices.end(), random);
        // a few voxels, then a dense set from round 10 on; some "changes" leave the label alone
        indices.resize(round < 10 ? 1 + round : 400 + 40 * round);
        std::vector<VoxelChange> changes;
        std::vector<uint8_t> after = before;
        for (size_t i : indices) {
            const uint8_t to = random() % 5 == 0 ? before[i] : uint8_t(before[i] ^ NonZero(random));
            changes.push_back({i, before[i], to});
            after[i] = to;
        }
        const LabelDelta delta = DeltaOfVoxels(changes, d);
        SCOPED_TRACE(round);
        ExpectDeltaBetween(delta, before, after, d);
        if (!delta.empty()) {
            EXPECT_EQ(delta.box, delta.changed);
        }
    }
}

// All four give an empty code that leaves the volume as it was: an untouched copied box, a volume
// diffed with itself, no changes, and changes whose old and new labels match.
TEST(LabelDelta, NothingChangedGivesAnEmptyDelta) {
    const VolumeDims d{19, 5, 4};
    std::mt19937 random(3);
    std::vector<uint8_t> v = RandomVolume(d, random);
    const std::vector<uint8_t> original = v;
    const VoiBox box{2, 1, 1, 17, 4, 2};
    const LabelDelta deltas[] = {
        DiffBox(v, d, box, CopyBox(v, d, box)),
        DiffVolumes(v.data(), v.data(), d),
        DeltaOfVoxels({}, d),
        DeltaOfVoxels({{4, 0x20, 0x20}, {40, 0x10, 0x10}}, d),
    };
    for (const LabelDelta& delta : deltas) {
        EXPECT_TRUE(delta.empty());
        EXPECT_EQ(delta.changedVoxels, 0);
        EXPECT_TRUE(delta.code.empty());
        ApplyDelta(delta, v, d);
        EXPECT_TRUE(v == original);
    }
}

TEST(LabelDelta, ChangedIsTheBoundingBoxOfRunsAcrossRowsAndPlanes) {
    // Runs along the scan order of an inner box, in box positions; the changed box is that of the
    // voxels themselves, in volume coordinates.
    const VolumeDims d{12, 10, 7};
    const VoiBox box{2, 3, 1, 8, 6, 4};  // 7 x 4 x 4
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> runs;  // start, length
        VoiBox changed;
    };
    // Take "across a row end": it starts at p 5 with length 4, covering p 5 and 6 at the end of
    // row 0 (x 7, 8) and p 7 and 8 at the start of row 1 (x 2, 3). The box is therefore x 2..8 and
    // y 3..4.
    const Case cases[] = {
        {"one voxel", {{7 + 3, 1}}, {5, 4, 1, 5, 4, 1}},
        {"within a row", {{2, 3}}, {4, 3, 1, 6, 3, 1}},
        {"across a row end", {{5, 4}}, {2, 3, 1, 8, 4, 1}},
        {"across a plane end", {{27, 2}}, {2, 3, 1, 8, 6, 2}},
        {"last voxel", {{111, 1}}, {8, 6, 4, 8, 6, 4}},
        {"two corners", {{0, 1}, {111, 1}}, {2, 3, 1, 8, 6, 4}},
        {"short runs in three planes", {{8, 1}, {45, 2}, {60, 1}}, {3, 3, 1, 6, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> before(d.voxels(), 0x10);
        std::vector<uint8_t> after = before;
        for (auto [start, length] : c.runs)
            for (int p = start; p < start + length; ++p)
                after[d.index(box.xmin + p % 7, box.ymin + p / 7 % 4, box.zmin + p / 28)] = 0x30;
        const LabelDelta delta = DiffBox(after, d, box, CopyBox(before, d, box));
        EXPECT_EQ(delta.changed, c.changed);
        ExpectDeltaBetween(delta, before, after, d);
    }
}

// All 1000 voxels change from 0x30 to 0. Pieces of 1, 0, 7 and so on, including an empty one, must
// still merge into a single run.
TEST(LabelDeltaWriter, MergesARunAcrossAddCallsAndRows) {
    const VolumeDims d{10, 10, 10};
    const std::vector<uint8_t> before(1000, 0x30), after(1000, 0x00);
    LabelDeltaWriter writer(d, VoiBox::Whole(d));
    size_t at = 0;
    for (size_t n : {1, 0, 7, 8, 13, 100, 371}) {
        writer.Add(before.data() + at, after.data() + at, n);
        at += n;
    }
    writer.Add(before.data() + at, after.data() + at, 1000 - at);
    const LabelDelta delta = writer.Finish();
    // gap 0, length 1000 (LEB128: E8 07), difference 0x30
    EXPECT_EQ(delta.code, (std::vector<uint8_t>{0x00, 0xE8, 0x07, 0x30}));
    EXPECT_EQ(delta.changedVoxels, 1000);
    EXPECT_EQ(delta.changed, VoiBox::Whole(d));
}

// Cutting the scan into random pieces, some of length 0, and handing unchanged ones to Skip must
// give the same code, count and box as one DiffVolumes pass.
TEST(LabelDeltaWriter, HowTheScanIsCutDoesNotChangeTheCode) {
    const VolumeDims d{23, 11, 7};
    std::mt19937 random(5);
    for (int round = 0; round < 10; ++round) {
        const std::vector<uint8_t> before = RandomVolume(d, random);
        std::vector<uint8_t> after = before;
        EditBox(after, d, VoiBox::Whole(d), round % 2 ? Edit::LongRuns : Edit::Mixed, random);
        const LabelDelta whole = DiffVolumes(before.data(), after.data(), d);

        // the same scan in pieces of random length, unchanged stretches of them handed to Skip
        LabelDeltaWriter writer(d, VoiBox::Whole(d));
        for (size_t at = 0; at < d.voxels();) {
            const size_t n = std::min<size_t>(random() % 40, d.voxels() - at);
            if (std::equal(before.begin() + at, before.begin() + at + n, after.begin() + at))
                writer.Skip(n);
            else
                writer.Add(before.data() + at, after.data() + at, n);
            at += n;
        }
        const LabelDelta pieces = writer.Finish();
        EXPECT_EQ(pieces.code, whole.code);
        EXPECT_EQ(pieces.changedVoxels, whole.changedVoxels);
        EXPECT_EQ(pieces.changed, whole.changed);
    }
}

TEST(LabelDelta, SparseChangesCostAFewBytesEach) {
    const VolumeDims d{64, 64, 64};
    std::vector<uint8_t> before(d.voxels(), 0x20);
    std::vector<uint8_t> after = before;
    std::mt19937 random(11);
    // Several changes can land on one voxel, which then counts once.
    for (int i = 0; i < 200; ++i) after[random() % after.size()] = 0x10;
    const LabelDelta delta = DiffVolumes(before.data(), after.data(), d);
    // gap of at most 3 bytes below 2^21, length and difference one byte each
    EXPECT_LE(delta.code.size(), size_t(5 * delta.changedVoxels));
    ExpectDeltaBetween(delta, before, after, d);

    // a 3x3 brush dab in one slice is a single run in the scan order of its own box
    std::vector<VoxelChange> dab;
    for (int32_t y = 30; y < 33; ++y)
        for (int32_t x = 40; x < 43; ++x) dab.push_back({d.index(x, y, 9), 0x20, 0x10});
    const LabelDelta brush = DeltaOfVoxels(dab, d);
    EXPECT_EQ(brush.code.size(), 3u);
    EXPECT_EQ(brush.changed, (VoiBox{40, 30, 9, 42, 32, 9}));
}

}  // namespace
}  // namespace sulcan
