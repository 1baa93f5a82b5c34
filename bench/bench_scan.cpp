// Import of gzipped T1 scans (read, window, permutation onto the anatomy's axes) and export of
// a label volume back onto the source grid, best of a few runs; one JSON line per measurement,
// for the table next to nibabel doing the same work (bench/peers/nibabel_scan.py).
//
// usage: sulcan-bench-scan NAME=SCAN.nii.gz... (writes beside each scan)
#include <chrono>
#include <cstdio>
#include <string>

#include "scan/scan_export.h"
#include "scan/scan_import.h"

using namespace sulcan;

namespace {

template <typename F>
double BestSeconds(int repeats, F&& work) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!work()) return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Print(const std::string& name, double seconds, size_t voxels) {
    std::printf("{\"name\": \"%s\", \"seconds\": %.6f, \"voxels\": %zu}\n", name.c_str(), seconds, voxels);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) return 2;
        const std::string name = arg.substr(0, eq), scan = arg.substr(eq + 1);
        ImportedScan imported;
        const double import = BestSeconds(3, [&] { return bool(ImportNiftiFile(scan, {}, imported)); });
        if (import < 0) {
            std::fprintf(stderr, "cannot import %s\n", scan.c_str());
            return 1;
        }
        Print("sulcan_import_" + name, import, imported.anatomy.data.size());
        std::vector<uint8_t> labels(imported.anatomy.data.size());
        for (size_t v = 0; v < labels.size(); ++v) labels[v] = imported.anatomy.data[v] / 64;
        const std::string out = NiftiBaseName(scan) + "-labels.nii.gz";
        const ExportTarget target{&imported.geometry, {}, "labels", true};
        const double exported = BestSeconds(3, [&] {
            return bool(ExportToNifti(out, labels, imported.anatomy.dims, target));
        });
        Print("sulcan_export_" + name, exported, labels.size());
    }
    return 0;
}
