#pragma once
// How the document tells the rest of the program about its changes.
#include <cstdint>
#include <span>
#include <string>

#include "volume/volume_types.h"

namespace sulcan {

// Change codes sent to every view.
enum ChangeCode {
    kChangeGreyTable = 0,       // greyscale table or threshold preview
    kChangeVolumesReplaced = 1, // classification loaded, "Sync slice views"
    kChangeClassEdited = 2,     // deselect, delete, classification, topology repair
    kChangeCursor = 3,          // cursor moved by a slice view or picked in 3D
    kChangeVoi = 4,             // VOI changed by a slice view
    kChangeRepaint = 5,         // crossbars and marks only
    kChangeGreySettings = 6,
    kChangeOverlays = 7,
};

// Labels changed (change code kChangeClassEdited): where, and with the brush the very voxels.
struct LabelChange {
    VoiBox box;                      // holds every changed voxel
    std::span<const uint32_t> voxels; // packed (PackedVoxel); empty: anything in the box
};

// A view of the document (the slice views, the 3D viewer).
class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    virtual void OnDocumentChanged(int changeCode) = 0;
    virtual void OnLabelsChanged(const LabelChange& /*change*/) {
        OnDocumentChanged(kChangeClassEdited);
    }
    // The volume dimensions changed: the view lays itself out anew.
    virtual void OnDimensionsChanged() {}
    // Go to a point of the volume (stepping to a handle): the view shows it, scrolling to
    // centre it when it is out of sight.
    virtual void OnGoToPoint(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
};

// The main frame's part: status panes and the 3D view.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    virtual void ShowCursorStatus(const std::string& text) = 0;
    virtual void ShowVoiStatus(const std::string& text) = 0;
    // A passing message in the status bar (what undo did, or could not keep).
    virtual void ShowStatusMessage(const std::string& /*text*/) {}
    // The values under the mouse in a slice view; empty when the mouse left it.
    virtual void ShowMouseStatus(const std::string& /*text*/) {}
};

}  // namespace sulcan
