// Overlay point files as the command-line tool summarises them: any text gives a summary.
#include "fuzz/fuzz_support.h"
#include "project/overlay_file.h"

using namespace sulcan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchFile("input.txt");
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    const OverlayFileSummary s = SummariseOverlayFile(path);
    // The scratch file was just written, so the summary must report it opened whatever its text
    // holds.
    FUZZ_CHECK(s.opened);
    FUZZ_CHECK(s.paletteSize >= 0 && s.paletteSize <= kMaxOverlayPalette);
    // Point lines may only be counted once a palette exists, so a nonzero count with an empty
    // palette is a finding.
    FUZZ_CHECK(s.pointLines >= 0 && (s.pointLines == 0 || s.paletteSize > 0));
    if (s.hasBounds)
        for (int k = 0; k < 3; ++k) FUZZ_CHECK(s.min[k] <= s.max[k]);
    if (s.error) FUZZ_CHECK(s.error->part != nullptr && s.error->line >= 0);
    return 0;
}
