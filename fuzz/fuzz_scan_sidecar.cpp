// Import sidecars: any bytes give a status; only a sidecar that reads changes the geometry.
#include "fuzz/fuzz_support.h"
#include "volume/scan_sidecar.h"

using namespace sulcan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string anatomy = fuzz::ScratchFile("input.dat");
    fuzz::WriteFile(ScanSidecarPath(anatomy), fuzz::Bytes(data, size));
    ScanGeometry geometry;
    geometry.sourcePath = "before";
    if (ReadScanSidecar(anatomy, geometry) == SidecarReadStatus::Ok) {
        Affine inverse;
        FUZZ_CHECK(geometry.mapping.valid() && Invert(geometry.anatomyToWorld, inverse));
    } else {
        FUZZ_CHECK(geometry.sourcePath == "before");
    }
    return 0;
}
