// The GIFTI and FreeSurfer readers and writers for check_surfaces_with_nibabel.py:
//   surface_files_driver write gifti|freesurfer PATH   writes the test octahedron in the oblique
//                                                      scan's world and prints what it wrote;
//   surface_files_driver read gifti|freesurfer PATH    prints the surface read.
// Printed as JSON: points, triangles, colours, and for a write the scan (sform, dims, source).
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "mesh/surface_formats.h"
#include "tests/mesh/gifti_freesurfer_fixtures.h"

using namespace sulcan;

namespace {

nlohmann::json SurfaceJson(const IndexedSurface& s) {
    nlohmann::json j;
    j["points"] = nlohmann::json::array();
    for (const auto& p : s.points) j["points"].push_back({p[0], p[1], p[2]});
    j["triangles"] = s.triangles;
    j["colours"] = s.colours;
    return j;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s write|read gifti|freesurfer PATH\n", argv[0]);
        return 2;
    }
    const std::string verb = argv[1], format = argv[2], path = argv[3];
    const bool gifti = format == "gifti";
    if (verb == "write") {
        const IndexedSurface s = testing::Octahedron();
        const ScanGeometry scan = testing::ObliqueScan();
        const SurfaceFileResult r =
            gifti ? WriteGiftiSurface(path, s, {&scan}) : WriteFreeSurferSurface(path, s, {&scan});
        if (!r) {
            std::fprintf(stderr, "%s\n", r.error.c_str());
            return 1;
        }
        nlohmann::json j = SurfaceJson(s);
        for (int row = 0; row < 4; ++row)
            j["sform"].push_back({scan.source.sform.m[row][0], scan.source.sform.m[row][1],
                                  scan.source.sform.m[row][2], scan.source.sform.m[row][3]});
        j["dims"] = scan.source.dims;
        j["source"] = scan.sourcePath;
        std::cout << j.dump() << "\n";
        return 0;
    }
    IndexedSurface s;
    const SurfaceFileResult r = gifti ? ReadGiftiSurface(path, s) : ReadFreeSurferSurface(path, s);
    if (!r) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    std::cout << SurfaceJson(s).dump() << "\n";
    return 0;
}
