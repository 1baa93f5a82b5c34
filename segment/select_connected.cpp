/*
 * Selects or deselects the connected region at a clicked voxel. For white matter it extracts the
 * VOI's white into an unpadded work volume and floods from the clicked voxel with Fill26, marking
 * reached voxels 255. Those voxels are then written back into the label array with the selected
 * bit set or cleared. Gray voxels go to SelectGrayComponent when a gray graph exists.
 * SelectConnected wraps either path in an ActionScope, journals the command and announces the box
 * to be rewritten before labels change.
 */
#include "segment/select_connected.h"

#include <algorithm>

#include "platform/Ui.h"
#include "platform/format.h"
#include "segment/flood_fill.h"
#include "segment/gray_grower.h"
#include "segment/messages.h"
#include "segment/region_volume.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

namespace {

using namespace PackedVoxel;

constexpr uint8_t kFlooded = 255;

bool InsideVoi(const VoiBox& v, int32_t x, int32_t y, int32_t z) {
    return x >= v.xmin && x <= v.xmax && y >= v.ymin && y <= v.ymax && z >= v.zmin && z <= v.zmax;
}

// Writes one work row back: branch-free so that the pass over the box vectorises.
void MarkRow(const uint8_t* work, uint8_t* labels, int32_t n, bool select) {
    // For select, keep is all bits and set is SelectedBit, giving v | SelectedBit. For deselect,
    // keep is TissueMask and set is 0, so only the tissue bits survive.
    const uint8_t set = select ? SelectedBit : 0, keep = select ? 0xFF : TissueMask;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t v = labels[i];
        labels[i] = work[i] == kFlooded ? uint8_t((v & keep) | set) : v;
    }
}

// Writes the flooded voxels of the work volume back as selected or plain white.
void MarkFlooded(const RegionVolume& r, std::vector<uint8_t>& labels, const VolumeDims& d,
                 bool select) {
    // Origin plus shift is the label position of work voxel (0,0,0); for an unpadded volume the
    // shift is 0.
    const int32_t o[3] = {X(r.origin) + r.shift(), Y(r.origin) + r.shift(),
                          Z(r.origin) + r.shift()};
    // a padded frame may lie outside the volume: clip the work box to it
    const int32_t i0 = std::max(0, -o[0]), i1 = std::min(r.nx(), d.x - o[0]);
    // An empty x range means the work box misses the volume in x, so no row is written.
    if (i1 <= i0) return;
    for (int32_t k = std::max(0, -o[2]); k < std::min(r.nz(), d.z - o[2]); ++k)
        for (int32_t j = std::max(0, -o[1]); j < std::min(r.ny(), d.y - o[1]); ++j) {
            const uint8_t* work = r.bytes.data() + size_t(i0) +
                                  size_t(r.nx()) * (size_t(j) + size_t(r.ny()) * size_t(k));
            MarkRow(work, &labels[d.index(o[0] + i0, o[1] + j, o[2] + k)], i1 - i0, select);
        }
}

}  // namespace

int64_t SelectConnectedWhite(CSulcanDoc& doc, Ui& ui, int32_t x, int32_t y, int32_t z,
                             const VoiBox& voi, bool select) {
    const VolumeDims& d = doc.dims();
    // An invalid volume or a click outside the VOI or volume returns 0 with no message.
    if (!d.valid() || !InsideVoi(voi, x, y, z) || !d.contains(x, y, z)) return 0;
    std::vector<uint8_t>& labels = doc.classificationData();
    auto region = ExtractVoiWhite(labels, d, voi, false);
    if (!region) {
        ui.Message(msg::kErrorExtractingVoi, "", Buttons::Ok, Icon::Exclamation);
        // -1 sets an extraction failure apart from a click that floods nothing (0).
        return -1;
    }
    const int32_t i = x - X(region->origin), j = y - Y(region->origin), k = z - Z(region->origin);
    // The region is shrunk to the labels, so the click can fall outside it. A click outside it, or
    // on a voxel that is not 1 there, gives 0 before any fill.
    if (i < 0 || j < 0 || k < 0 || i >= region->nx() || j >= region->ny() || k >= region->nz() ||
        region->bytes[size_t(i) + size_t(j) * size_t(region->nx()) +
                      size_t(k) * size_t(region->nx()) * size_t(region->ny())] != 1)
        return 0;
    const int64_t count = Fill26(region->bytes.data(), region->dims,
                                 Pack(uint32_t(i), uint32_t(j), uint32_t(k)), kFlooded);
    // Labels are rewritten only when the fill reached at least one voxel.
    if (count > 0) MarkFlooded(*region, labels, d, select);
    return count;
}

std::string SelectionText(bool select, uint8_t tissue, int32_t x, int32_t y, int32_t z) {
    return Format("%s-%s %d %d %d", select ? "select" : "deselect",
                  tissue == Gray ? "gray" : "white", x, y, z);
}

void SelectConnected(CSulcanDoc& doc, Ui& ui, int32_t x, int32_t y, int32_t z, const VoiBox& voi,
                     bool select) {
    if (!InsideVoi(voi, x, y, z)) return;
    const uint8_t tissue = TissueOf(doc.GetVoxel(x, y, z));
    // A gray voxel counts only when a gray graph exists; otherwise the test below returns without
    // opening an action.
    const bool gray = tissue == Gray && doc.grayGraph();
    if (tissue != White && !gray) return;
    ActionScope action(doc, gray ? (select ? "Select gray" : "Deselect gray")
                                 : (select ? "Select white" : "Deselect white"));
    // The command is journalled before any label changes, inside the action opened above.
    doc.Journal(SelectionText(select, tissue, x, y, z), &voi);
    if (!gray) {
        ProcessingNotice notice(ui, select ? msg::kSelectingWhite : msg::kDeselectingWhite);
        // the work box is padded by a voxel around the VOI's white matter
        doc.WillRewrite({voi.xmin - 1, voi.ymin - 1, voi.zmin - 1, voi.xmax + 1, voi.ymax + 1,
                         voi.zmax + 1});
        SelectConnectedWhite(doc, ui, x, y, z, voi, select);
    } else {
        // gray sheets are graph components, not voxel neighbourhoods
        ProcessingNotice notice(ui, select ? msg::kSelectingGray : msg::kDeselectingGray);
        doc.WillRewrite(doc.grayGraph()->box);  // every node lies in the growth box
        SelectGrayComponent(doc, ui, x, y, z, select);
        doc.HasSelectedGray();
    }
}

}  // namespace sulcan
