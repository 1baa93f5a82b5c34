/*
 * Turns the project's overlay point lists into per-vertex RGBA colours on a mesh.
 * ColourMeshWithOverlays checks the volume sizes and runs ColourStage, which reads the cut,
 * functional and ROI lists, clips functional points to the ROIs when asked, and inserts all three
 * into a ColourVolume laid over the padded solid box. It then optionally migrates colours outward
 * through the gray-matter graph and grows them by dilation, samples the volume at each mesh point,
 * and sets the result as the point scalars. The fourth byte of each voxel and vertex records
 * whether its colour was placed directly, copied, or is absent, and no stage overwrites a direct
 * colour.
 */
#include "mesh/overlay_colouring.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <optional>

#include <vtkPointData.h>

#include "mesh/messages.h"
#include "mesh/post_process.h"
#include "platform/Ui.h"
#include "platform/format.h"
#include "project/overlay_file.h"
#include "volume/overlay_loading.h"

namespace sulcan {

using namespace PackedVoxel;

// Four bytes per voxel over the whole box, every byte starting at 255; the sizes are multiplied in
// size_t.
ColourVolume::ColourVolume(uint32_t dims)
    : nx(X(dims)), ny(Y(dims)), nz(Z(dims)), rgba(4 * size_t(nx) * size_t(ny) * size_t(nz), 255) {}

// Rewrites solid in place: zero voxels stay zero, others become kWhiteMark where their layer is 0
// and kGrayMark otherwise. layers must be at least as long as solid.
void MarkTissue(std::vector<uint8_t>& solid, const std::vector<uint8_t>& layers) {
    for (size_t v = 0; v < solid.size(); ++v)
        if (solid[v]) solid[v] = layers[v] == 0 ? kWhiteMark : kGrayMark;
}

namespace {

// The box position of a classification position, in 64 bits so that no input overflows.
struct BoxPosition {
    int64_t i, j, k;
};
// The box has one voxel of padding below the origin, so origin x 10 with x 12 gives i 3.
BoxPosition ToBox(int64_t x, int64_t y, int64_t z, uint32_t origin) {
    return {x - X(origin) + 1, y - Y(origin) + 1, z - Z(origin) + 1};
}

// colour holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is dropped.
void SetColour(uint8_t* voxel, uint32_t colour, uint8_t state) {
    voxel[0] = uint8_t(colour >> 16);
    voxel[1] = uint8_t(colour >> 8);
    voxel[2] = uint8_t(colour);
    voxel[3] = state;
}

}  // namespace

void InsertOverlayPoints(const OverlaySet& points, const uint8_t* marks, const uint8_t* layers,
                         uint32_t origin, int32_t migrationMode, ColourVolume& c) {
    // Modes 2 and 3 colour every point's voxel; other modes colour only voxels in layer 1.
    const bool allVoxels = migrationMode == 2 || migrationMode == 3;
    const size_t n = std::min(points.positions.size(), points.colours.size());
    // Walks the list from the end: a direct colour is never overwritten, so where points share a
    // voxel the last one in the list wins.
    for (size_t p = n; p-- > 0;) {
        const uint32_t at = points.positions[p];
        const auto [i, j, k] = ToBox(X(at), Y(at), Z(at), origin);
        if (!c.Inside(i, j, k)) continue;
        uint8_t* v = c.At(i, j, k);
        if (v[3] == kDirectOverlayColour) continue;
        const bool layer1 = layers[c.Voxel(i, j, k)] == 1;
        if (allVoxels || layer1) SetColour(v, points.colours[p], kDirectOverlayColour);
        // Only layer-1 voxels spread, and only into white-marked neighbours with no colour yet;
        // such a copied colour can still be replaced by a later direct one.
        if (!layer1) continue;
        // the surface between white and gray picks the colour up from the white side too
        for (int64_t dk = -1; dk <= 1; ++dk)
            for (int64_t dj = -1; dj <= 1; ++dj)
                for (int64_t di = -1; di <= 1; ++di) {
                    const size_t m = c.Voxel(i + di, j + dj, k + dk);
                    uint8_t* w = &c.rgba[4 * m];
                    if (marks[m] != kWhiteMark || w[3] != kNoOverlayColour) continue;
                    std::copy(v, v + 3, w);
                    w[3] = kCopiedOverlayColour;
                }
    }
}

void MigrateOverlays(const GrayFileContents& graph, uint32_t origin, ColourVolume& c,
                     TaskLink task) {
    const auto& nodes = graph.nodes;
    const int64_t nodeCount = int64_t(nodes.size());
    const int64_t edgeCount = int64_t(graph.edges.size());
    // The voxel of every node, or none off the box's inside.
    std::vector<std::optional<size_t>> voxel(nodes.size());
    for (size_t n = 0; n < nodes.size(); ++n) {
        const auto [i, j, k] = ToBox(nodes[n].x, nodes[n].y, nodes[n].z, origin);
        if (c.Inside(i, j, k)) voxel[n] = c.Voxel(i, j, k);
    }
    // Nodes by layer, in file order within a layer: each pass visits only its own layer, which
    // keeps a graph of many layers linear in its size.
    std::vector<int32_t> byLayer(nodes.size());
    std::iota(byLayer.begin(), byLayer.end(), 0);
    std::stable_sort(byLayer.begin(), byLayer.end(),
                     [&nodes](int32_t a, int32_t b) { return nodes[a].layer < nodes[b].layer; });
    const auto layerOf = [&nodes](int32_t n) { return int64_t(nodes[size_t(n)].layer); };

    // Pass i copies colours from layer i into layer i+1, so a colour moved into layer 2 in one
    // pass feeds layer 3 in the next. The loop stops at the first layer i+1 with no node inside
    // the box, even if higher layers have some, or on a cancel.
    for (int64_t i = 1;; ++i) {
        // lower_bound relies on byLayer being sorted by layer, which the stable sort above
        // ensures.
        const auto from = std::lower_bound(byLayer.begin(), byLayer.end(), i + 1,
                                           [&](int32_t n, int64_t l) { return layerOf(n) < l; });
        bool counted = false;
        for (auto it = from; it != byLayer.end() && layerOf(*it) == i + 1; ++it) {
            const GrayFileNode& node = nodes[size_t(*it)];
            if (!voxel[size_t(*it)]) continue;
            counted = true;
            uint8_t* target = &c.rgba[4 * *voxel[size_t(*it)]];
            // A voxel already coloured, directly or by an earlier node on the same voxel, keeps
            // its colour.
            if (target[3] != kNoOverlayColour) continue;
            const int64_t first = node.firstEdge, count = node.edgeCount;
            // A node whose edge range falls outside the edge list is skipped unread.
            if (first < 0 || count < 0 || first + count > edgeCount) continue;
            // The first edge to a coloured layer-i neighbour inside the box gives the colour: a
            // layer-2 node with edges to a layer-3 node and then a coloured layer-1 node takes the
            // layer-1 colour.
            for (int64_t e = first; e < first + count; ++e) {
                const int64_t m = graph.edges[size_t(e)];
                if (m < 0 || m >= nodeCount || layerOf(int32_t(m)) != i || !voxel[size_t(m)])
                    continue;
                const uint8_t* source = &c.rgba[4 * *voxel[size_t(m)]];
                if (source[3] == kNoOverlayColour) continue;
                std::copy(source, source + 3, target);
                target[3] = kCopiedOverlayColour;
                break;
            }
        }
        if (!counted || task.Cancelled()) return;
    }
}

void GrowOverlays(int32_t rounds, ColourVolume& c, TaskLink task) {
    if (rounds <= 0) return;
    // Each round reads only the volume as it stood before the round and writes into scratch, so
    // every colour grows by exactly one voxel in all 26 directions; where two colours reach the
    // same voxel, the source scanned last (highest k, then j, then i) wins.
    std::vector<uint8_t> scratch(c.rgba.size());
    // The neighbours of v on an axis, off the padding.
    const auto first = [](int64_t v) { return std::max<int64_t>(v - 1, 1); };
    const auto last = [](int64_t v, int32_t size) { return std::min<int64_t>(v + 1, size - 2); };
    // A cancel is noticed only between rounds.
    for (int32_t round = 0; round < rounds && !task.Cancelled(); ++round) {
        // Reset each round so nothing written in an earlier round carries over into this round's
        // merge.
        std::fill(scratch.begin(), scratch.end(), uint8_t(255));
        // the last z slice is padding, never a source
        for (int64_t k = 0; k + 1 < c.nz; ++k)
            for (int64_t j = 0; j < c.ny; ++j)
                for (int64_t i = 0; i < c.nx; ++i) {
                    const uint8_t* s = c.At(i, j, k);
                    if (s[3] == kNoOverlayColour) continue;
                    for (int64_t nk = first(k); nk <= last(k, c.nz); ++nk)
                        for (int64_t nj = first(j); nj <= last(j, c.ny); ++nj)
                            for (int64_t ni = first(i); ni <= last(i, c.nx); ++ni) {
                                const size_t m = 4 * c.Voxel(ni, nj, nk);
                                if (c.rgba[m + 3] != kNoOverlayColour) continue;
                                std::copy(s, s + 3, &scratch[m]);
                                scratch[m + 3] = kCopiedOverlayColour;
                            }
                }
        // Merging after the scan keeps voxels coloured this round from acting as sources until the
        // next.
        for (size_t m = 0; m < scratch.size(); m += 4)
            if (scratch[m + 3] != kNoOverlayColour)
                std::copy(&scratch[m], &scratch[m + 4], &c.rgba[m]);
    }
}

namespace {

// The voxels a coordinate touches on one axis: its own, and the next one unless the
// coordinate sits on the voxel's centre; both within 0..size-1.
void AxisSpan(double c, int32_t size, int64_t& lo, int64_t& hi) {
    // With size 10: 4.5 gives 4..5, 4.00005 gives 4..4, 12.7 gives 9..9, and both -3.2 and NaN
    // give 0..0.
    const double t = std::trunc(c);
    const bool between = std::fabs(c - t) > 0.0001;  // false for NaN
    // limited before the conversion, which is undefined for values out of range
    lo = std::isfinite(t) ? int64_t(std::clamp(t, -1.0, double(size))) : 0;
    hi = between ? lo + 1 : lo;
    lo = std::clamp<int64_t>(lo, 0, size - 1);
    hi = std::clamp<int64_t>(hi, 0, size - 1);
}

}  // namespace

// Point coordinates are taken directly as voxel positions in the colour volume's box. Each point
// averages up to 2x2x2 voxels: the direct colours when any are present, else the copied ones, else
// all four bytes get kNoOverlayColour. The average truncates, so red values 255 and 100 give 177.
vtkSmartPointer<vtkUnsignedCharArray> VertexOverlayColours(vtkPolyData* mesh, const ColourVolume& c,
                                                           TaskLink task) {
    try {
        const vtkIdType n = mesh->GetNumberOfPoints();
        auto colours = vtkSmartPointer<vtkUnsignedCharArray>::New();
        colours->SetName(kOverlayColourArray);
        colours->SetNumberOfComponents(4);
        colours->SetNumberOfTuples(n);
        // A tuple count that did not take means the allocation failed; this returns null like a
        // cancel or bad_alloc.
        if (colours->GetNumberOfTuples() != n) return nullptr;
        uint8_t* out = colours->GetPointer(0);
        const int32_t size[3] = {c.nx, c.ny, c.nz};
        for (vtkIdType p = 0; p < n; ++p, out += 4) {
            if (task.Cancelled()) return nullptr;
            double xyz[3];
            mesh->GetPoint(p, xyz);
            int64_t lo[3], hi[3];
            for (int a = 0; a < 3; ++a) AxisSpan(xyz[a], size[a], lo[a], hi[a]);
            int sum[2][3] = {}, count[2] = {};  // [0] direct colours, [1] copied ones
            for (int64_t k = lo[2]; k <= hi[2]; ++k)
                for (int64_t j = lo[1]; j <= hi[1]; ++j)
                    for (int64_t i = lo[0]; i <= hi[0]; ++i) {
                        const uint8_t* v = c.At(i, j, k);
                        if (v[3] == kNoOverlayColour) continue;
                        const int kind = v[3] == kDirectOverlayColour ? 0 : 1;
                        ++count[kind];
                        for (int a = 0; a < 3; ++a) sum[kind][a] += v[a];
                    }
            const int kind = count[0] ? 0 : count[1] ? 1 : -1;
            if (kind < 0) {
                std::fill(out, out + 4, kNoOverlayColour);
                continue;
            }
            for (int a = 0; a < 3; ++a) out[a] = uint8_t(sum[kind][a] / count[kind]);
            out[3] = kind == 0 ? kDirectOverlayColour : kCopiedOverlayColour;
        }
        return colours;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using Flag = ProjectSettings::Flag;

// The lists as read for the build, with their file colours.
struct BuildOverlays {
    OverlaySet rois, functional, cuts;
};

// One list into `set`; false after a failed read or a cancel.
bool ReadList(const ProjectSettings& s, OverlayList list, const char* line, const VolumeDims& dims,
              Ui& ui, TaskLink task, OverlaySet& set) {
    task.Text(line);
    // set is replaced only after a read that succeeded and was not cancelled.
    std::optional<OverlaySet> read = ReadOverlayList(s, list, dims, ui);
    if (!read || task.Cancelled()) return false;
    set = std::move(*read);
    return true;
}

// Checkpoint k of the stage's hundred.
void Checkpoint(TaskLink task, int k) {
    task.StageProgress(k, 100);
}

// Runs its steps in a fixed order, reporting 10 to 100 of the stage's hundred along the way; a
// failed read, a failed colour assignment or any cancel returns false.
bool ColourStage(const ProjectSettings& s, const VolumeDims& dims, vtkPolyData* mesh,
                 SolidVolume& solid, const std::vector<uint8_t>& layers,
                 const GrayFileContents& graph, Ui& ui, TaskLink task) {
    const bool functional = s.flag(Flag::OverlayFunctional) != 0;
    const bool clip = functional && s.flag(Flag::ClipFunctionalToRois) != 0;
    BuildOverlays lists;
    // The ROIs are read also when they are needed only to clip the functional points.
    if ((s.flag(Flag::OverlayRois) || clip) &&
        !ReadList(s, OverlayList::Roi, msg::kReadingRoiOverlays, dims, ui, task, lists.rois))
        return false;
    Checkpoint(task, 10);
    if (functional && !ReadList(s, OverlayList::Functional, msg::kReadingFunctionalOverlays, dims,
                                ui, task, lists.functional))
        return false;
    Checkpoint(task, 20);
    if (s.flag(Flag::OverlayCuts) &&
        !ReadList(s, OverlayList::Cut, msg::kReadingCutOverlays, dims, ui, task, lists.cuts))
        return false;
    Checkpoint(task, 30);
    if (clip) {
        task.Text(msg::kClippingFunctional);
        lists.functional = PointsInsideRegion(lists.functional, lists.rois, dims);
        if (task.Cancelled()) return false;
    }

    Checkpoint(task, 40);
    ColourVolume colours(solid.dims);
    // The solid's bytes are overwritten here and stay marked even if a later step fails.
    MarkTissue(solid.bytes, layers);
    task.Text(msg::kInsertingOverlays);
    // Cuts first, ROIs last: a colour placed directly stays, so cuts win over functional data
    // and both over ROIs. The ROIs read only for clipping show where nothing else lies.
    const int32_t mode = s.migrationMode();
    const uint8_t* marks = solid.bytes.data();
    InsertOverlayPoints(lists.cuts, marks, layers.data(), solid.origin, mode, colours);
    if (task.Cancelled()) return false;
    Checkpoint(task, 50);
    InsertOverlayPoints(lists.functional, marks, layers.data(), solid.origin, mode, colours);
    if (task.Cancelled()) return false;
    Checkpoint(task, 60);
    InsertOverlayPoints(lists.rois, marks, layers.data(), solid.origin, mode, colours);
    if (task.Cancelled()) return false;
    // The point lists are released before migration and growth, which need only the colour volume.
    lists = {};

    Checkpoint(task, 70);
    // Modes 1 and 3 migrate through the graph; in modes 2 and 3 every point's voxel was already
    // coloured above.
    if (mode == 1 || mode == 3) {
        task.Text(msg::kMigratingOverlays);
        MigrateOverlays(graph, solid.origin, colours, task);
        if (task.Cancelled()) return false;
    }
    Checkpoint(task, 80);
    if (const int32_t grow = s.growVoxels(); grow > 0) {
        task.Text(Format(msg::kGrowingOverlays, grow));
        GrowOverlays(grow, colours, task);
        if (task.Cancelled()) return false;
    }

    Checkpoint(task, 90);
    task.Text(msg::kAssigningOverlayColours);
    vtkSmartPointer<vtkUnsignedCharArray> vertexColours;
    // A null mesh or one without points leaves vertexColours null and ends in the error path, so
    // the mesh is not dereferenced below.
    if (mesh && mesh->GetNumberOfPoints() > 0)
        vertexColours = VertexOverlayColours(mesh, colours, task);
    if (!vertexColours) {
        // After a cancel the failure is silent.
        if (!task.Cancelled()) ui.Message(msg::kErrorAssigningColours);
        return false;
    }
    // Replaces any point scalars the mesh already had.
    mesh->GetPointData()->SetScalars(vertexColours);
    Checkpoint(task, 100);
    return true;
}

}  // namespace

bool ColourMeshWithOverlays(const ProjectSettings& settings, const VolumeDims& dims,
                            vtkPolyData* mesh, SolidVolume& solid,
                            const std::vector<uint8_t>& layers, const GrayFileContents& graph,
                            Ui& ui, TaskLink task) {
    const size_t voxels = size_t(solid.nx()) * size_t(solid.ny()) * size_t(solid.nz());
    // Mismatched sizes return false without a message, before the solid volume is changed.
    if (solid.bytes.size() != voxels || layers.size() != voxels) return false;
    try {
        return ColourStage(settings, dims, mesh, solid, layers, graph, ui, task);
    } catch (const std::bad_alloc&) {
        // the colour volume or the growth's scratch volume: no message
        return false;
    }
}

}  // namespace sulcan
