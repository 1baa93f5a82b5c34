/*
 * Keeps the dialog's ThresholdOptions. The constructor builds them from stored registry values and
 * clamps numbers that are out of range. The setters refuse values out of range and keep the old
 * one. TakeOver turns the options back into registry integers, and Apply runs them on the
 * document's VOI.
 */
#include "segment/ThresholdDialogModel.h"

#include <algorithm>

#include "volume/CSulcanDoc.h"

namespace sulcan {

ThresholdDialogModel::ThresholdDialogModel(const ThresholdRegistryValues& stored) {
    options_.level = std::clamp(stored.threshold, 0, kMaxThresholdLevel);
    options_.radius = std::clamp(stored.fill, 0, kMaxBlurRadius);
    options_.doThreshold = stored.doThres != 0;
    // Any nonzero stored switch counts as on, and TakeOver writes it back as 1.
    options_.doBlur = stored.doFill != 0;
}

bool ThresholdDialogModel::SetLevel(int level) {
    if (level < 0 || level > kMaxThresholdLevel) return false;
    options_.level = level;
    return true;
}

bool ThresholdDialogModel::SetRadius(int radius) {
    if (radius < 0 || radius > kMaxBlurRadius) return false;
    options_.radius = radius;
    return true;
}

ThresholdRegistryValues ThresholdDialogModel::TakeOver() const {
    return {options_.level, options_.radius, options_.doThreshold ? 1 : 0, options_.doBlur ? 1 : 0};
}

int ThresholdDialogModel::Apply(CSulcanDoc& doc) const {
    return ApplyThreshold(doc, doc.GetVoi(), options_);
}

}  // namespace sulcan
