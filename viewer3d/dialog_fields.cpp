/*
 * Gives the text the viewer's dialogs show for a number: truncated, not rounded, to a set count of
 * decimals.
 */
#include "viewer3d/dialog_fields.h"

#include <cmath>

#include "platform/format.h"

namespace sulcan {

std::string TruncatedText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Float noise first: 0.3f is 0.30000001, not 0.29999.
    const double t = std::trunc(std::round(value * scale * 1000) / 1000) / scale;
    // -0.0001 truncates to -0.0; printing 0.0 keeps "-0" out of the field.
    std::string s = Format("%.*f", decimals, t == 0 ? 0.0 : t);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace sulcan
