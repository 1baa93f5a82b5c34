/*
 * Relabels the VOI of a classification in two steps: a strict intensity threshold that turns
 * non-gray voxels into White or Unknown, then an optional growth of white matter into Unknown
 * voxels. The growth copies the VOI into a byte mask, dilates it by a box of the given radius one
 * axis at a time through two ping-pong buffers, and writes the result back. ApplyThreshold opens
 * an action, journals the settings and announces the rewrite before touching the labels, then
 * raises the change flag and drops the stored topology result.
 */
#include "segment/threshold.h"

#include <array>
#include <new>

#include "volume/CSulcanDoc.h"

namespace sulcan {

void ThresholdVoi(std::vector<uint8_t>& labels, const std::vector<uint8_t>& anatomy,
                  const VolumeDims& dims, const VoiBox& voi, int level) {
    for (int32_t z = voi.zmin; z <= voi.zmax; ++z)
        for (int32_t y = voi.ymin; y <= voi.ymax; ++y)
            for (int32_t x = voi.xmin; x <= voi.xmax; ++x) {
                const size_t i = dims.index(x, y, z);
                // Gray voxels are never touched; the test is strict, so with level 127 an
                // intensity of 127 becomes Unknown and 128 becomes White.
                if (TissueOf(labels[i]) == Gray) continue;
                labels[i] = anatomy[i] > level ? White : Unknown;
            }
}

namespace {

// out[i] = 1 when some in[j] with |i - j| <= r is set, along a line of n values.
void DilateLine(const uint8_t* in, uint8_t* out, ptrdiff_t n, ptrdiff_t stride, int r) {
    // last starts r + 1 before the line, so nothing counts as near until a set value is seen. The
    // forward pass covers set values up to r behind and the backward pass those up to r ahead;
    // with r = 1, input 0 0 1 0 0 gives 0 1 1 1 0.
    ptrdiff_t last = -ptrdiff_t(r) - 1;
    for (ptrdiff_t i = 0; i < n; ++i) {
        if (in[i * stride]) last = i;
        out[i * stride] = i - last <= r;
    }
    ptrdiff_t next = n + r + 1;
    for (ptrdiff_t i = n - 1; i >= 0; --i) {
        if (in[i * stride]) next = i;
        if (next - i <= r) out[i * stride] = 1;
    }
}

// One axis of the box dilation over a region of extent e (x fastest).
void DilateAxis(const uint8_t* in, uint8_t* out, const std::array<ptrdiff_t, 3>& e, int axis,
                int r) {
    const std::array<ptrdiff_t, 3> stride = {1, e[0], e[0] * e[1]};
    // u and v are the two axes other than `axis`: for axis 0 they are y and z, for axis 1 x and z,
    // for axis 2 x and y.
    const int u = axis == 0 ? 1 : 0, v = axis == 2 ? 1 : 2;
    for (ptrdiff_t b = 0; b < e[size_t(v)]; ++b)
        for (ptrdiff_t a = 0; a < e[size_t(u)]; ++a) {
            const ptrdiff_t at = a * stride[size_t(u)] + b * stride[size_t(v)];
            DilateLine(in + at, out + at, e[size_t(axis)], stride[size_t(axis)], r);
        }
}

}  // namespace

int64_t BlurWhite(std::vector<uint8_t>& labels, const VolumeDims& dims, const VoiBox& voi,
                  int radius) {
    const std::array<ptrdiff_t, 3> e = {voi.xmax - voi.xmin + 1, voi.ymax - voi.ymin + 1,
                                        voi.zmax - voi.zmin + 1};
    std::vector<uint8_t> a, b;
    try {
        a.resize(size_t(e[0] * e[1] * e[2]));
        b.resize(a.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Visits the VOI in z, y, x order, so n matches the x-fastest mask layout that DilateAxis uses
    // with extents e.
    const auto forEach = [&](auto&& f) {
        size_t n = 0;
        for (int32_t z = voi.zmin; z <= voi.zmax; ++z)
            for (int32_t y = voi.ymin; y <= voi.ymax; ++y)
                for (int32_t x = voi.xmin; x <= voi.xmax; ++x, ++n)
                    f(labels[dims.index(x, y, z)], n);
    };
    forEach([&](uint8_t label, size_t n) { a[n] = TissueOf(label) == White; });
    // a cube of radius r clamped to the VOI is a box dilation, one axis after the other
    DilateAxis(a.data(), b.data(), e, 0, radius);
    DilateAxis(b.data(), a.data(), e, 1, radius);
    // After the x, y and z passes the full box dilation is in b.
    DilateAxis(a.data(), b.data(), e, 2, radius);
    int64_t added = 0;
    forEach([&](uint8_t& label, size_t n) {
        // Only Unknown voxels are turned White, so `added` counts new white voxels only.
        if (b[n] && label == Unknown) label = White, ++added;
    });
    return added;
}

int ApplyThreshold(CSulcanDoc& doc, const VoiBox& voi, const ThresholdOptions& o) {
    if (doc.anatomy().empty() || doc.classification().empty()) return 0;
    ActionScope action(doc, "Threshold");
    doc.Journal(ThresholdText(o), &voi);
    doc.WillRewrite(voi);
    std::vector<uint8_t>& labels = doc.classificationData();
    if (o.doThreshold) ThresholdVoi(labels, doc.anatomy(), doc.dims(), voi, o.level);
    if (o.doBlur && o.radius > 0) BlurWhite(labels, doc.dims(), voi, o.radius);  // no mask: no blur
    doc.SetClassificationChanged(true);
    doc.settings().ClearTopologyResult();
    return 1;
}

std::string ThresholdText(const ThresholdOptions& o) {
    std::string text = "threshold";
    // With both options off the text is just "threshold".
    if (o.doThreshold) text += " level " + std::to_string(o.level);
    if (o.doBlur) text += " blur " + std::to_string(o.radius);
    return text;
}

}  // namespace sulcan
