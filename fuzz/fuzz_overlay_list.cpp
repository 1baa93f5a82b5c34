// A project's overlay list of up to three files, cut from the input before each line "%%next"
// (a comment, so the whole input is also one file). The list is read with every error answered
// OK (next file) and answered Cancel, into a small volume: every point kept lies inside it.
#include "fuzz/fuzz_support.h"
#include "project/overlay_file.h"

using namespace sulcan;

namespace {

constexpr size_t kFiles = 3;
constexpr VolumeDims kDims{16, 12, 8};

void Read(const ProjectSettings& settings, bool agree) {
    fuzz::AnsweringUi ui(agree);
    // Some conversion, as the document passes one for its display format.
    const auto convert = [](uint32_t c) {
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    };
    const std::optional<OverlaySet> set =
        ReadOverlayList(settings, OverlayList::Roi, kDims, ui, convert);
    if (!set) return;
    FUZZ_CHECK(set->positions.size() == set->colours.size());
    for (uint32_t p : set->positions)
        FUZZ_CHECK(kDims.contains(PackedVoxel::X(p), PackedVoxel::Y(p), PackedVoxel::Z(p)) &&
                   (p & PackedVoxel::kFlagBits) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string paths[kFiles] = {fuzz::ScratchFile("list1.txt"),
                                              fuzz::ScratchFile("list2.txt"),
                                              fuzz::ScratchFile("list3.txt")};
    const auto pieces = fuzz::SplitBefore(fuzz::Bytes(data, size), "\n%%next", kFiles);
    ProjectSettings settings;
    for (size_t i = 0; i < pieces.size(); ++i) {
        fuzz::WriteFile(paths[i], pieces[i]);
        FUZZ_CHECK(settings.AddListEntry(OverlayList::Roi, paths[i]));
    }
    Read(settings, true);
    Read(settings, false);
    return 0;
}
