/*
 * Keeps the grown gray graph beside a project and rebuilds it from there. Writing puts the three
 * volume sizes in front of all the graph's nodes via WriteGrayFile, and commits only when at least
 * one node was written. Restoring reads the file and checks that its nodes follow the grower's
 * numbering, lie in the volume on Unknown or gray voxels, and link only to 26-neighbours. It then
 * rebuilds the nodes, index and edges, and labels uncovered voxels Gray. Keeping deletes the
 * sidecar when no graph with nodes is left.
 */
#include "segment/grown_gray.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>

#include "platform/byte_io.h"
#include "project/ProjectSettings.h"
#include "segment/gray_graph.h"
#include "segment/gray_grower.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

std::string GrownGrayPath(const std::string& projectPath) {
    return SidecarPath(projectPath, kGrownGrayExtension);
}

int WriteGrownGray(const GrayGraph& graph, const std::string& path, Ui& ui) {
    ReplacingFile file;
    // The sizes go out as big-endian 32-bit values ahead of what WriteGrayFile writes.
    if (!file.Open(path, "w+b")) return 0;
    ByteWriter w(file.get());
    for (int32_t size : {graph.dims.x, graph.dims.y, graph.dims.z}) w.BE32(uint32_t(size));
    // A failed size write skips the nodes. A result of 0 nodes counts as failure, so an empty
    // graph is never committed.
    const int n = w.ok() ? WriteGrayFile(graph, file.file(), ui, nullptr, GrayNodes::All) : 0;
    return n > 0 && file.Commit() ? 1 : 0;
}

namespace {

bool Before(const GrayFileNode& a, const GrayFileNode& b) {
    // Layer first, then z, y, x: the order in which AddNodes numbers nodes.
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.z != b.z) return a.z < b.z;
    if (a.y != b.y) return a.y < b.y;
    return a.x < b.x;
}

// The grower's order: layers 1, 2, ... without a gap, each in z, y, x order.
bool InGrowerOrder(const GrayFileContents& c) {
    for (size_t i = 0; i < c.nodes.size(); ++i) {
        const GrayFileNode& n = c.nodes[i];
        // The first node must be layer 1, and each next one strictly after its predecessor with a
        // layer at most one higher. E.g. layers 1, 1, 2, 3 pass, 1, 3 fails, and a repeated
        // position fails.
        if (i == 0 ? n.layer != 1
                   : !Before(c.nodes[i - 1], n) || n.layer > c.nodes[i - 1].layer + 1)
            return false;
    }
    return true;
}

bool NeighbourOf(const GrayFileNode& a, const GrayFileNode& b) {
    // Differences in 64 bits cannot overflow even for extreme coordinates; the test is the
    // 26-neighbourhood with the node itself excluded.
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y, dz = int64_t(a.z) - b.z;
    return (dx || dy || dz) && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && dz >= -1 && dz <= 1;
}

// Positions inside the volume, each once, on no white matter or CSF, with edges the graph can
// hold; the bounding box in `box`.
bool Fits(const GrayFileContents& c, const std::vector<uint8_t>& labels, const VolumeDims& dims,
          VoiBox& box) {
    std::vector<bool> taken(dims.voxels(), false);
    // The box starts inverted, so the first node sets every bound.
    box = {dims.x, dims.y, dims.z, -1, -1, -1};
    for (const GrayFileNode& n : c.nodes) {
        if (n.x < 0 || n.y < 0 || n.z < 0 || n.x >= dims.x || n.y >= dims.y || n.z >= dims.z)
            return false;
        const size_t at = dims.index(n.x, n.y, n.z);
        const uint8_t tissue = TissueOf(labels[at]);
        if (taken[at] || (tissue != Unknown && tissue != Gray)) return false;
        taken[at] = true;
        // A node has at most 26 neighbours, so a larger edge count is refused.
        if (n.edgeCount > 26) return false;
        for (int32_t k = 0; k < n.edgeCount; ++k)
            if (!NeighbourOf(n, c.nodes[size_t(c.edges[size_t(n.firstEdge + k)])])) return false;
        box.xmin = std::min(box.xmin, n.x), box.xmax = std::max(box.xmax, n.x);
        box.ymin = std::min(box.ymin, n.y), box.ymax = std::max(box.ymax, n.y);
        box.zmin = std::min(box.zmin, n.z), box.zmax = std::max(box.zmax, n.z);
    }
    return true;
}

// White face bits over the whole volume: only the growth of layer 1 reads them, and the file
// already holds its edges.
uint8_t WhiteFaces(const std::vector<uint8_t>& labels, const VolumeDims& d, const GrayFileNode& n) {
    uint8_t mask = 0;
    for (const FaceStep& s : kFaceSteps) {
        const int32_t x = n.x + s.dx, y = n.y + s.dy, z = n.z + s.dz;
        if (x >= 0 && y >= 0 && z >= 0 && x < d.x && y < d.y && z < d.z &&
            TissueOf(labels[d.index(x, y, z)]) == White)
            mask |= s.bit;
    }
    return mask;
}

}  // namespace

std::shared_ptr<GrayGraph> GraphFromGrayFile(const GrayFileContents& c,
                                             std::vector<uint8_t>& labels, const VolumeDims& dims) {
    // The sizes must match the volume and the node list its declared count; a file without nodes
    // gives no graph.
    if (!dims.valid() || labels.size() != dims.voxels() || c.xsize != dims.x ||
        c.ysize != dims.y || c.zsize != dims.z || c.nodes.empty() ||
        c.nodes.size() != size_t(c.nodeCount))
        return nullptr;
    try {
        VoiBox box;
        // Order and fit are checked before any graph is made.
        if (!InGrowerOrder(c) || !Fits(c, labels, dims, box)) return nullptr;
        auto g = std::make_shared<GrayGraph>(labels, dims);
        g->box = box;
        g->nodes.reserve(c.nodes.size());
        for (const GrayFileNode& f : c.nodes) {
            GrayNode n;
            n.x = f.x, n.y = f.y, n.z = f.z, n.layer = f.layer;
            n.whiteFaces = f.layer == 1 ? WhiteFaces(labels, dims, f) : 0;
            g->nodes.push_back(n);
        }
        g->index.Reset(box);
        g->index.Add(g->nodes, 0);
        // Each node's listed edges are appended to it in file order; file numbers stay valid
        // because the nodes were pushed in that same order.
        for (size_t i = 0; i < c.nodes.size(); ++i)
            for (int32_t k = 0; k < c.nodes[i].edgeCount; ++k)
                g->pool.Append(g->nodes[i], c.edges[size_t(c.nodes[i].firstEdge + k)]);
        // Labels change only after every step that can throw, so a failed rebuild leaves them
        // untouched; voxels already gray keep their label.
        for (const GrayNode& n : g->nodes) {
            uint8_t& v = labels[dims.index(n.x, n.y, n.z)];
            if (v == Unknown) v = Gray;
        }
        return g;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool KeepGrownGray(CSulcanDoc& doc, const std::string& projectPath, Ui& ui) {
    const std::string path = GrownGrayPath(projectPath);
    // Without a sidecar path there is nothing to keep, which counts as success.
    if (path.empty()) return true;
    const std::shared_ptr<GrayGraph> graph = doc.grayGraph();
    if (graph && !graph->nodes.empty()) return WriteGrownGray(*graph, path, ui) == 1;
    // The result of remove is ignored, so a missing file is no failure.
    std::remove(path.c_str());  // a graph released since must not come back
    return true;
}

bool RestoreGrownGray(CSulcanDoc& doc, const std::string& projectPath) {
    const std::string path = GrownGrayPath(projectPath);
    if (path.empty()) return false;
    // allowEmpty stays false, so a file without nodes is not restored.
    const std::optional<GrayFileContents> contents = ReadGrayFile(path);
    if (!contents) return false;
    std::shared_ptr<GrayGraph> graph =
        GraphFromGrayFile(*contents, doc.classificationData(), doc.dims());
    if (!graph) return false;
    // The size is taken before the graph is moved into the document.
    const size_t bytes = graph->MemoryBytes();
    doc.SetGrayGraph(std::move(graph), bytes);
    doc.SetGrayChanged(false);  // kept with the project: no unsaved growth
    return true;
}

}  // namespace sulcan
