#pragma once
// The whole-volume relabelling commands as ReplaceLabels calls: every voxel with
// (label & mask) == match becomes `replacement`.
#include <cstdint>

namespace sulcan {

struct Relabelling {
    uint8_t mask, match, replacement;
    // Deleting gray (or everything) also drops the gray graph and the gray selection.
    bool releasesGrayGraph;
    const char* action;   // as "Undo <action>" names it
    const char* journal;  // its word in the edit journal ("relabel <word>")
};

inline constexpr Relabelling kDeselectWhite{0xFF, 0x90, 0x10, false, "Deselect white",
                                            "deselect-white"};
inline constexpr Relabelling kDeselectGray{0xFF, 0xA0, 0x20, false, "Deselect gray",
                                           "deselect-gray"};
inline constexpr Relabelling kDeleteUnselectedWhite{0xFF, 0x10, 0x00, false,
                                                    "Delete unselected white",
                                                    "delete-unselected-white"};
inline constexpr Relabelling kDeleteAllGray{0x70, 0x20, 0x00, true, "Delete all gray",
                                            "delete-all-gray"};
inline constexpr Relabelling kDeleteAllCsf{0x70, 0x30, 0x00, false, "Delete all CSF",
                                           "delete-all-csf"};
inline constexpr Relabelling kClearClassification{0x00, 0x00, 0x00, true, "Clear classification",
                                                  "clear"};
inline constexpr Relabelling kRelabellings[] = {kDeselectWhite,        kDeselectGray,
                                                kDeleteUnselectedWhite, kDeleteAllGray,
                                                kDeleteAllCsf,         kClearClassification};

}  // namespace sulcan
