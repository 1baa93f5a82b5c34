/*
 * Builds the status-bar text for one voxel from the document's anatomy, classification and gray
 * graph. Each array is indexed by the volume's index and checked against its own size, so a short
 * anatomy leaves its value out and a short classification names the label unknown.
 */
#include "slices/mouse_status.h"

#include "platform/format.h"
#include "segment/gray_graph.h"
#include "slices/world_status.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

std::string LabelName(const CSulcanDoc& doc, int32_t x, int32_t y, int32_t z) {
    const VolumeDims& d = doc.dims();
    const size_t i = d.index(x, y, z);
    if (i >= doc.classification().size()) return "unknown";
    const uint8_t label = doc.classification()[i];
    const std::string selected = label & SelectedBit ? "selected " : "";
    // Only white and gray carry the "selected " prefix; a gray voxel with a node in the gray graph
    // is named by that node's layer.
    switch (TissueOf(label)) {
        case White: return selected + "white";
        case Csf: return "CSF";
        case GrayCandidate: return "gray candidate";
        case Gray:
            if (const GrayGraph* graph = doc.grayGraph().get()) {
                const int32_t node = graph->NodeAt(x, y, z);
                if (node >= 0) return Format("%sgray layer %d", selected.c_str(),
                                             graph->nodes[size_t(node)].layer);
            }
            return selected + "gray";
        default: return "unknown";
    }
}

std::string MouseStatusText(const CSulcanDoc& doc, int32_t x, int32_t y, int32_t z) {
    const VolumeDims& d = doc.dims();
    if (!d.contains(x, y, z)) return {};
    std::string text = Format("Mouse (%d, %d, %d): ", x, y, z);
    const size_t i = d.index(x, y, z);
    if (i < doc.anatomy().size()) text += Format("%d, ", int(doc.anatomy()[i]));
    text += LabelName(doc, x, y, z);
    const std::string world = WorldStatusText(doc.scanGeometry(), x, y, z);
    if (!world.empty()) text += "; " + world;
    return text;
}

}  // namespace sulcan
