#pragma once
// Numbers shown in the edit fields of the viewer's dialogs. Typed texts are read and checked
// by RangedField (platform/ranged_field.h), as in every dialog.
#include <string>

namespace sulcan {

// `value` truncated to `decimals` places, without trailing zeros ("0.75", "-3", "180").
std::string TruncatedText(double value, int decimals);

}  // namespace sulcan
