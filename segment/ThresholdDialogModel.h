#pragma once
// The "Set VOI classify threshold" dialog without its window: the level, the blur radius and
// the two switches, read from and written back to their registry values, and Apply on the
// document's VOI.
#include "segment/threshold.h"

namespace sulcan {

namespace msg::threshold {
inline constexpr const char* kTitle = "Set VOI classify threshold";
inline constexpr const char* kLevel = "Level";
inline constexpr const char* kBlurRadius = "Blur radius";
inline constexpr const char* kDoThreshold = "Do threshold";
inline constexpr const char* kDoBlur = "Do blur";
inline constexpr const char* kApply = "Apply";
inline constexpr const char* kClose = "Close";
}  // namespace msg::threshold

class ThresholdDialogModel {
  public:
    // From the stored values: a level of 256 or more is read as 255, a radius of 21 or more
    // as 20.
    explicit ThresholdDialogModel(const ThresholdRegistryValues& stored = {});
    const ThresholdOptions& options() const { return options_; }
    // The range validation of the edits: false (value refused) outside 0..255 / 0..20.
    bool SetLevel(int level);
    bool SetRadius(int radius);
    void SetDoThreshold(bool on) { options_.doThreshold = on; }
    void SetDoBlur(bool on) { options_.doBlur = on; }
    // What Apply and Close write to the registry.
    ThresholdRegistryValues TakeOver() const;
    // "Apply" on the document's VOI (after the caller wrote TakeOver()).
    int Apply(CSulcanDoc& doc) const;

  private:
    ThresholdOptions options_;
};

}  // namespace sulcan
