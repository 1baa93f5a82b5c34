/*
 * Linear search of kViewerCommands; null for ids not listed there.
 */
#include "viewer3d/viewer_commands.h"

namespace sulcan {

const ViewerCommandInfo* FindViewerCommand(int id) {
    for (const ViewerCommandInfo& c : kViewerCommands)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace sulcan
