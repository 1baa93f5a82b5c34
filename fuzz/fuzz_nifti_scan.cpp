// NIfTI scans: any bytes, read as .nii or (first byte odd) as .nii.gz, give a status; a scan
// that reads has consistent sizes and imports or says why not; a failed read leaves the scan.
#include "fuzz/fuzz_support.h"
#include "scan/scan_import.h"

using namespace sulcan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string plain = fuzz::ScratchFile("input.nii");
    static const std::string packed = fuzz::ScratchFile("input.nii.gz");
    const std::string& path = size > 0 && data[0] % 2 ? packed : plain;
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    NiftiScan scan;
    scan.fileType = "before";
    const NiftiReadResult read = ReadNiftiScan(path, 0, scan);
    if (!read) {
        FUZZ_CHECK(scan.fileType == "before" && scan.values.empty());
        FUZZ_CHECK(!NiftiReadMessage(read, path).empty());
        return 0;
    }
    FUZZ_CHECK(int64_t(scan.values.size()) == scan.dims[0] * scan.dims[1] * scan.dims[2]);
    ImportedScan imported;
    const ImportResult r = ImportScan(scan, {}, imported);
    if (r) FUZZ_CHECK(imported.anatomy.dims.valid() &&
                      imported.anatomy.data.size() == imported.anatomy.dims.voxels());
    else FUZZ_CHECK(!ImportMessage(r, path).empty());
    return 0;
}
