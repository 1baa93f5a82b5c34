/*
 * Records label changes as XOR runs inside a box, in the box's scan order (x fastest, then y, then
 * z). The code is a sequence of runs, each a varint gap after the previous run's end, a varint
 * length and one byte XORed into every voxel of the run. LabelDeltaWriter builds the runs from
 * before and after bytes fed in scan order, merging runs across calls, and tracks the changed
 * voxels' bounding box. ApplyDelta XORs the runs into a volume, so applying the same delta again
 * takes the change back.
 */
#include "volume/label_delta.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace sulcan {

namespace {

uint64_t Load(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Offset of the first non-zero byte of a non-zero word loaded from memory.
size_t FirstByte(uint64_t w) {
    // On little-endian machines the lowest-address byte is the least significant: a word
    // 0x0000000000FF0000 has 16 trailing zeros, giving byte 2.
    if constexpr (std::endian::native == std::endian::little)
        return size_t(std::countr_zero(w)) / 8;
    else
        return size_t(std::countl_zero(w)) / 8;
}

// Index of the first voxel in [i, n) that differs, or n.
size_t FindChange(const uint8_t* before, const uint8_t* after, size_t i, size_t n) {
    // Compares 32 bytes per pass; a block with a difference falls to the 8-byte loop, which finds
    // the exact byte.
    while (i + 32 <= n) {
        const uint64_t any = (Load(before + i) ^ Load(after + i)) |
                             (Load(before + i + 8) ^ Load(after + i + 8)) |
                             (Load(before + i + 16) ^ Load(after + i + 16)) |
                             (Load(before + i + 24) ^ Load(after + i + 24));
        if (any) break;
        i += 32;
    }
    while (i + 8 <= n) {
        const uint64_t w = Load(before + i) ^ Load(after + i);
        if (w) return i + FirstByte(w);
        i += 8;
    }
    while (i < n && before[i] == after[i]) ++i;
    return i;
}

// Index of the first voxel in [i, n) whose difference is not d, or n.
size_t RunEnd(const uint8_t* before, const uint8_t* after, size_t i, size_t n, uint8_t d) {
    // Copies d into every byte (d 0x05 gives 0x0505050505050505), so a byte of w is zero exactly
    // where the difference equals d.
    const uint64_t pattern = 0x0101010101010101ull * d;
    while (i + 8 <= n) {
        const uint64_t w = Load(before + i) ^ Load(after + i) ^ pattern;
        if (w) return i + FirstByte(w);
        i += 8;
    }
    while (i < n && uint8_t(before[i] ^ after[i]) == d) ++i;
    return i;
}

void PutVarint(std::vector<uint8_t>& code, uint64_t v) {
    // Seven bits per byte, lowest first, the top bit meaning more follow: 300 becomes 0xAC, 0x02.
    while (v >= 0x80) {
        code.push_back(uint8_t(v | 0x80));
        v >>= 7;
    }
    code.push_back(uint8_t(v));
}

// False when the code ends inside the number.
bool GetVarint(const uint8_t*& c, const uint8_t* end, uint64_t& v) {
    v = 0;
    // At most ten bytes are read; a number still unfinished after them fails.
    for (int shift = 0; shift < 64; shift += 7) {
        if (c == end) return false;
        const uint8_t b = *c++;
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

int64_t Width(const VoiBox& b) {
    return int64_t(b.xmax) - b.xmin + 1;
}
int64_t Height(const VoiBox& b) {
    return int64_t(b.ymax) - b.ymin + 1;
}
uint64_t Voxels(const VoiBox& b) {
    return uint64_t(Width(b)) * uint64_t(Height(b)) * uint64_t(int64_t(b.zmax) - b.zmin + 1);
}

bool Inside(const VoiBox& b, const VolumeDims& d) {
    return 0 <= b.xmin && b.xmin <= b.xmax && b.xmax < d.x && 0 <= b.ymin && b.ymin <= b.ymax &&
           b.ymax < d.y && 0 <= b.zmin && b.zmin <= b.zmax && b.zmax < d.z;
}

}  // namespace

LabelDeltaWriter::LabelDeltaWriter(const VolumeDims& dims, const VoiBox& box)
    : box_(box), width_(Width(box)), height_(Height(box)) {
    // Every later position is taken inside this box, so a box reaching past the volume is refused
    // at once.
    if (!Inside(box, dims)) throw std::invalid_argument("delta box outside the volume");
}

void LabelDeltaWriter::Add(const uint8_t* before, const uint8_t* after, size_t n) {
    size_t i = 0;
    while (i < n) {
        // A run that ended exactly at the start of this chunk is continued across the call
        // boundary.
        if (runDifference_ != 0 && runEnd_ == position_ + i) {
            i = RunEnd(before, after, i, n, runDifference_);
            runEnd_ = position_ + i;
            if (i == n) break;
        }
        i = FindChange(before, after, i, n);
        if (i == n) break;
        const uint8_t d = before[i] ^ after[i];
        // A zero runDifference_ means no open run; a different difference or a gap closes the open
        // run and starts a new one.
        if (d != runDifference_ || runEnd_ != position_ + i) {
            Flush();
            runStart_ = runEnd_ = position_ + i;
            runDifference_ = d;
        }
        ++i;
        ++runEnd_;
    }
    position_ += n;
}

void LabelDeltaWriter::Skip(size_t n) {
    // Moves the scan position without data, so an open run cannot continue over the skipped
    // voxels.
    position_ += n;
}

void LabelDeltaWriter::Flush() {
    if (runDifference_ == 0) return;
    // The gap is counted from the end of the previous written run, so runs must be flushed in scan
    // order.
    PutVarint(code_, runStart_ - written_);
    PutVarint(code_, runEnd_ - runStart_);
    code_.push_back(runDifference_);
    written_ = runEnd_;
    const bool first = changedVoxels_ == 0;
    changedVoxels_ += int64_t(runEnd_ - runStart_);
    runDifference_ = 0;

    // Bounding box in box coordinates. A run over several rows spans the whole width, and over
    // several planes the whole height.
    const uint64_t w = uint64_t(width_), h = uint64_t(height_);
    // Example, width 10 and height 4: a run from 8 to 13 covers rows 0 and 1 of plane 0, so x
    // spans 0 to 9 and y spans 0 to 1.
    const uint64_t rowFirst = runStart_ / w, rowLast = (runEnd_ - 1) / w;
    const int32_t zFirst = int32_t(rowFirst / h), zLast = int32_t(rowLast / h);
    int32_t x0 = 0, x1 = int32_t(w - 1), y0 = 0, y1 = int32_t(h - 1);
    if (rowFirst == rowLast) {
        x0 = int32_t(runStart_ - rowFirst * w);
        x1 = int32_t(runEnd_ - 1 - rowLast * w);
    }
    if (zFirst == zLast) {
        y0 = int32_t(rowFirst % h);
        y1 = int32_t(rowLast % h);
    }
    if (first) {
        changed_ = {x0, y0, zFirst, x1, y1, zLast};  // z only grows after the first run
    } else {
        changed_.xmin = std::min(changed_.xmin, x0);
        changed_.xmax = std::max(changed_.xmax, x1);
        changed_.ymin = std::min(changed_.ymin, y0);
        changed_.ymax = std::max(changed_.ymax, y1);
        changed_.zmax = zLast;
    }
}

LabelDelta LabelDeltaWriter::Finish() {
    Flush();
    LabelDelta delta;
    delta.box = box_;
    delta.changedVoxels = changedVoxels_;
    // With no change, `changed` keeps its default; the relative box is shifted into volume
    // coordinates.
    if (changedVoxels_ > 0)
        delta.changed = {box_.xmin + changed_.xmin, box_.ymin + changed_.ymin,
                         box_.zmin + changed_.zmin, box_.xmin + changed_.xmax,
                         box_.ymin + changed_.ymax, box_.zmin + changed_.zmax};
    // The stored code keeps no spare capacity.
    code_.shrink_to_fit();
    delta.code = std::move(code_);
    code_.clear();
    return delta;
}

std::vector<uint8_t> CopyBox(const std::vector<uint8_t>& volume, const VolumeDims& dims,
                             const VoiBox& box) {
    if (!Inside(box, dims) || volume.size() < dims.voxels())
        throw std::invalid_argument("box outside the volume");
    // The copy holds the box's rows in scan order, the layout DiffBox expects as `before` for the
    // same box.
    std::vector<uint8_t> copy(Voxels(box));
    const size_t w = size_t(Width(box));
    uint8_t* out = copy.data();
    for (int32_t z = box.zmin; z <= box.zmax; ++z)
        for (int32_t y = box.ymin; y <= box.ymax; ++y, out += w)
            std::memcpy(out, volume.data() + dims.index(box.xmin, y, z), w);
    return copy;
}

LabelDelta DiffBox(const std::vector<uint8_t>& volume, const VolumeDims& dims, const VoiBox& box,
                   const std::vector<uint8_t>& before) {
    if (!Inside(box, dims) || volume.size() < dims.voxels() || before.size() != Voxels(box))
        throw std::invalid_argument("box copy does not match the volume");
    LabelDeltaWriter writer(dims, box);
    const size_t w = size_t(Width(box));
    const uint8_t* old = before.data();
    for (int32_t z = box.zmin; z <= box.zmax; ++z)
        for (int32_t y = box.ymin; y <= box.ymax; ++y, old += w)
            writer.Add(old, volume.data() + dims.index(box.xmin, y, z), w);
    return writer.Finish();
}

LabelDelta DiffVolumes(const uint8_t* before, const uint8_t* after, const VolumeDims& dims) {
    LabelDeltaWriter writer(dims, VoiBox::Whole(dims));
    writer.Add(before, after, dims.voxels());
    return writer.Finish();
}

LabelDelta DeltaOfVoxels(std::vector<VoxelChange> changes, const VolumeDims& dims) {
    // Unchanged entries are dropped first, so an all-unchanged list gives an empty delta.
    std::erase_if(changes, [](const VoxelChange& c) { return c.before == c.after; });
    if (changes.empty()) return {};
    const size_t plane = dims.planeStride(), row = dims.rowStride();
    auto xyz = [&](size_t index) {
        return std::array<int32_t, 3>{int32_t(index % row), int32_t(index % plane / row),
                                      int32_t(index / plane)};
    };
    // The box is the smallest one around the remaining changes.
    const auto first = xyz(changes[0].index);
    VoiBox box{first[0], first[1], first[2], first[0], first[1], first[2]};
    for (const VoxelChange& c : changes) {
        const auto p = xyz(c.index);
        box.xmin = std::min(box.xmin, p[0]);
        box.xmax = std::max(box.xmax, p[0]);
        box.ymin = std::min(box.ymin, p[1]);
        box.ymax = std::max(box.ymax, p[1]);
        box.zmin = std::min(box.zmin, p[2]);
        box.zmax = std::max(box.zmax, p[2]);
    }
    // The box's scan order keeps the volume's order, so sorting by index sorts by scan position.
    std::sort(changes.begin(), changes.end(),
              [](const VoxelChange& a, const VoxelChange& b) { return a.index < b.index; });
    const uint64_t w = uint64_t(Width(box)), h = uint64_t(Height(box));
    LabelDeltaWriter writer(dims, box);
    uint64_t next = 0;
    for (const VoxelChange& c : changes) {
        const auto p = xyz(c.index);
        // Scan position inside the box: box corner (2, 1, 0) with w 4 and h 3 puts voxel (3, 2, 1)
        // at 1 + 4 × (1 + 3 × 1) = 17.
        const uint64_t at = uint64_t(p[0] - box.xmin) +
                            w * (uint64_t(p[1] - box.ymin) + h * uint64_t(p[2] - box.zmin));
        writer.Skip(at - next);
        writer.Add(&c.before, &c.after, 1);
        next = at + 1;
    }
    return writer.Finish();
}

void ApplyDelta(const LabelDelta& delta, std::vector<uint8_t>& volume, const VolumeDims& dims) {
    // Returns before the box check, so an empty delta with a default box applies to any volume.
    if (delta.code.empty()) return;
    const VoiBox& box = delta.box;
    if (!Inside(box, dims) || volume.size() < dims.voxels())
        throw std::invalid_argument("delta does not fit the volume");
    const uint64_t w = uint64_t(Width(box)), h = uint64_t(Height(box)), total = Voxels(box);
    // A box of whole planes is one stretch of memory: scan position = offset from its start.
    const bool contiguous = w == uint64_t(dims.x) && h == uint64_t(dims.y);
    uint8_t* const base = volume.data() + dims.index(box.xmin, box.ymin, box.zmin);
    const size_t plane = dims.planeStride(), row = dims.rowStride();

    const uint8_t* c = delta.code.data();
    const uint8_t* const end = c + delta.code.size();
    uint64_t position = 0;
    while (c != end) {
        uint64_t gap, length;
        // Malformed code stops the loop: a number or difference cut off, or a gap or length past
        // the box; runs applied before it stay applied.
        if (!GetVarint(c, end, gap) || !GetVarint(c, end, length) || c == end) break;
        const uint8_t d = *c++;
        if (gap > total - position) break;
        position += gap;
        if (length == 0 || length > total - position) break;
        if (contiguous) {
            uint8_t* p = base + position;
            for (uint64_t i = 0; i < length; ++i) p[i] ^= d;
        } else {
            // Walks the run in row pieces: with w 4, position 6 and length 5, it XORs x 2 to 3 of
            // row 1, then x 0 to 2 of row 2.
            uint64_t r = position / w;
            uint64_t x = position - r * w, y = r % h, z = r / h;
            uint64_t left = length;
            while (true) {
                uint8_t* p = base + z * plane + y * row + x;
                const uint64_t take = std::min(left, w - x);
                for (uint64_t i = 0; i < take; ++i) p[i] ^= d;
                left -= take;
                if (left == 0) break;
                x = 0;
                if (++y == h) {
                    y = 0;
                    ++z;
                }
            }
        }
        position += length;
    }
}

}  // namespace sulcan
