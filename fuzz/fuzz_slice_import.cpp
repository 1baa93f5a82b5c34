// Scanner slice files: the input cut before every "IMGF" mark into up to four files I.001 to
// I.004, scanned and read as the import does. A scan that passes must be followed by a read
// that passes (the files do not change in between), giving the scanned size.
#include "fuzz/fuzz_support.h"
#include "volume/slice_import.h"

using namespace sulcan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::string> names = {"I.001", "I.002", "I.003", "I.004"};
    const std::string& folder = fuzz::ScratchFolder();
    const auto pieces = fuzz::SplitBefore(fuzz::Bytes(data, size), "IMGF", names.size());
    for (size_t i = 0; i < pieces.size(); ++i) fuzz::WriteFile(folder + "/" + names[i], pieces[i]);
    const std::vector<std::string> slices(names.begin(), names.begin() + long(pieces.size()));

    const SliceImportResult scan = ScanSlices(folder, slices);
    const AnatomyVolume before{{1, 1, 1}, {42}};
    AnatomyVolume volume = before;
    const SliceImportResult read = ReadSlices(folder, slices, scan.dims, volume);
    if (scan.status == SliceImportStatus::Ok) {
        FUZZ_CHECK(read.status == SliceImportStatus::Ok && volume.dims == scan.dims);
        FUZZ_CHECK(volume.dims.valid() && volume.data.size() == volume.dims.voxels());
    } else {
        FUZZ_CHECK(!SliceImportMessage(scan, SlicePatternOf(folder)).empty());
    }
    if (read.status != SliceImportStatus::Ok)
        FUZZ_CHECK(volume.dims == before.dims && volume.data == before.data);
    return 0;
}
