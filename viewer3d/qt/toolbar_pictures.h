#pragma once
// Simple 16 × 15 button pictures of the viewer's toolbar, drawn rather than loaded.
#include <QIcon>

namespace sulcan {

QIcon ViewerButtonPicture(int commandId);

}  // namespace sulcan
