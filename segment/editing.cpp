/*
 * Implements the slice-view brush and the whole-volume relabelling commands. A dab's volume centre
 * is turned into slice, column and row by PlaceOf. BrushRange clips the square on each image axis,
 * and VoxelOf maps each pixel back to a volume position for the document's PaintVoxel. PaintBrush
 * wraps this in a named action, journals the dab and notifies the views with the changed voxels
 * and their bounding box. Deselect and delete commands each run a relabelling table under a
 * processing notice.
 */
#include "segment/editing.h"

#include <algorithm>

#include "platform/Ui.h"
#include "platform/format.h"
#include "segment/messages.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {

namespace {

struct Range {
    int32_t first, last;  // inclusive; empty when first > last
};

// Inclusive span of `size` voxels with `f` below the centre and `size - f - 1` above, clipped to
// [0, extent-1]. For example, centre 5 and size 4 give 3..6, one further down than up. A centre
// far outside gives an empty range: centre -5 and size 3 give 0..-4.
Range BrushRange(int32_t centre, int size, int32_t extent) {
    const int32_t f = size / 2;
    return {std::max(centre - f, 0), std::min(centre + (size - f - 1), extent - 1)};
}

// Volume position of an image (column, row) of a slice, from the orientation table.
void VoxelOf(int orientation, int32_t slice, int32_t column, int32_t row, int32_t v[3]) {
    // PlaceOf below must stay this function's inverse. The default case also takes any orientation
    // other than Sagittal and Axial, so callers check the range 0..2 first.
    switch (orientation) {
        case Sagittal:
            v[0] = column, v[1] = row, v[2] = slice;
            break;
        case Axial:
            v[0] = row, v[1] = slice, v[2] = column;
            break;
        default:
            v[0] = slice, v[1] = row, v[2] = column;
            break;
    }
}

// The inverse: slice, column and row of a volume position.
void PlaceOf(int orientation, const int32_t v[3], int32_t& slice, int32_t& column, int32_t& row) {
    switch (orientation) {
        case Sagittal:
            slice = v[2], column = v[0], row = v[1];
            break;
        case Axial:
            slice = v[1], column = v[2], row = v[0];
            break;
        default:
            slice = v[0], column = v[2], row = v[1];
            break;
    }
}

// True only for the white or CSF edit mode painting Unknown, White or Csf. PaintSquare and
// PaintBrush both refuse other modes.
bool Paints(int editMode, uint8_t label) {
    const bool mode = editMode == kEditWhite || editMode == kEditCsf;
    return mode && (label == Unknown || label == White || label == Csf);
}

struct RelabelCommand {
    const char* notice;
    const Relabelling& labels;
};

// The notice lives for the whole Relabel call and ends when the function returns.
void RunRelabel(CSulcanDoc& doc, Ui& ui, const RelabelCommand& command) {
    ProcessingNotice notice(ui, command.notice);
    doc.Relabel(command.labels);
}

const char* ModeWord(int editMode) { return editMode == kEditCsf ? "csf" : "white"; }

}  // namespace

int PaintSquare(CSulcanDoc& doc, int orientation, int32_t slice, int32_t column, int32_t row,
                int size, uint8_t label, int editMode, std::vector<uint32_t>* changed) {
    // Bad mode, label, size or orientation returns before the slice geometry is looked up.
    if (!Paints(editMode, label) || size < 1 || orientation < 0 || orientation > 2) return 0;
    const SliceGeometry g = SliceGeometryOf(orientation, doc.dims());
    if (slice < 0 || slice >= g.depth) return 0;
    const Range cols = BrushRange(column, size, g.width), rows = BrushRange(row, size, g.height);
    int count = 0;
    for (int32_t r = rows.first; r <= rows.last; ++r)
        for (int32_t c = cols.first; c <= cols.last; ++c) {
            int32_t v[3];
            VoxelOf(orientation, slice, c, r, v);
            // A false return means the voxel was not changed, so `count` and `changed` hold only
            // real changes.
            if (!doc.PaintVoxel(v[0], v[1], v[2], label, editMode)) continue;
            ++count;
            if (changed)
                changed->push_back(
                    PackedVoxel::Pack(uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2])));
        }
    return count;
}

const char* BrushActionName(bool erase) { return erase ? "Erase" : "Paint"; }

std::string BrushText(const BrushDab& dab) {
    return Format("%s %s %d %d %d size %d orientation %d", dab.erase ? "erase" : "paint",
                  ModeWord(dab.editMode), dab.centre[0], dab.centre[1], dab.centre[2], dab.size,
                  dab.orientation);
}

int PaintBrush(CSulcanDoc& doc, const BrushDab& dab) {
    if (dab.editMode != kEditWhite && dab.editMode != kEditCsf) return 0;
    if (dab.orientation < 0 || dab.orientation > 2) return 0;
    // The action scope spans both the journal line and the painting, so they land in the same
    // action.
    ActionScope action(doc, BrushActionName(dab.erase));
    doc.Journal(BrushText(dab));
    int32_t slice, column, row;
    // The centre may lie outside the volume; PaintSquare's clipping keeps only the voxels inside.
    PlaceOf(dab.orientation, dab.centre, slice, column, row);
    const uint8_t label = dab.erase ? Unknown : dab.editMode == kEditWhite ? White : Csf;
    std::vector<uint32_t> voxels;
    const int count = PaintSquare(doc, dab.orientation, slice, column, row, dab.size, label,
                                  dab.editMode, &voxels);
    // A dab that changed nothing sends no notification, though its journal line is already
    // written.
    if (count == 0) return 0;
    // Starts inverted so that the first voxel sets every bound.
    VoiBox box{INT32_MAX, INT32_MAX, INT32_MAX, -1, -1, -1};
    for (uint32_t v : voxels) {
        const int32_t x = PackedVoxel::X(v), y = PackedVoxel::Y(v), z = PackedVoxel::Z(v);
        box = {std::min(box.xmin, x), std::min(box.ymin, y), std::min(box.zmin, z),
               std::max(box.xmax, x), std::max(box.ymax, y), std::max(box.zmax, z)};
    }
    doc.NotifyLabels({box, voxels});
    return count;
}

int DeselectTissue(CSulcanDoc& doc, Ui& ui, uint8_t tissue) {
    if (tissue == White) {
        RunRelabel(doc, ui, {msg::kDeselectingMatter, kDeselectWhite});
    } else if (tissue == Gray) {
        RunRelabel(doc, ui, {msg::kDeselectingMatter, kDeselectGray});
        // Deselecting gray also clears the document's flag that gray is selected, which the
        // gray-save command checks.
        doc.SetAnySelectedGray(false);
    } else {
        return 0;
    }
    return 1;
}

int DeleteTissue(CSulcanDoc& doc, Ui& ui, uint8_t which) {
    switch (which) {
        case kWhichUnselectedWhite:
            RunRelabel(doc, ui, {msg::kDeletingUnselectedWhite, kDeleteUnselectedWhite});
            return 1;
        case kWhichAllGray:
            RunRelabel(doc, ui, {msg::kDeletingAllGray, kDeleteAllGray});
            return 1;
        case kWhichAllCsf:
            RunRelabel(doc, ui, {msg::kDeletingAllCsf, kDeleteAllCsf});
            return 1;
        case kWhichEverything: {
            // The scope holds the flag, the cleared topology result and the relabelling as one
            // action.
            ActionScope action(doc, kClearClassification.action);
            // Nothing changes tissue by the table's rule (0 -> 0), yet everything is gone.
            doc.SetClassificationChanged(true);
            doc.settings().ClearTopologyResult();
            RunRelabel(doc, ui, {msg::kClearingClassification, kClearClassification});
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace sulcan
