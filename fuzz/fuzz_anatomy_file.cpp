// Anatomy files: any bytes give a status; a failed read leaves the volume as it was.
#include "fuzz/fuzz_support.h"
#include "volume/anatomy_file.h"

using namespace sulcan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchFile("input.dat");
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    const AnatomyVolume before{{2, 1, 1}, {7, 9}};
    AnatomyVolume volume = before;
    if (ReadAnatomyFile(path, volume) == AnatomyReadStatus::Ok) {
        FUZZ_CHECK(volume.dims.valid() && volume.data.size() == volume.dims.voxels());
    } else {
        FUZZ_CHECK(volume.dims == before.dims && volume.data == before.data);
    }
    return 0;
}
