// For the check with VTK's Python readers and writers:
//   vtk_surface_files_tool write DIR   writes the octahedron as DIR/octahedron.{stl,obj,ply} and
//                                      its values as DIR/octahedron.txt;
//   vtk_surface_files_tool read FILE   reads FILE (.stl, .obj or .ply) and prints its values.
// Exits 1 with the message on a failed read or write.
#include <cstdio>
#include <string>

#include "mesh/surface_formats.h"
#include "tests/mesh/vtk_surface_fixture.h"

using namespace sulcan;

namespace {

int Failed(const SurfaceFileResult& r) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s write DIR | read FILE\n", argv[0]);
        return 2;
    }
    const std::string command = argv[1], path = argv[2];
    if (command == "write") {
        const IndexedSurface s = testing::ShadedOctahedron();
        const std::string base = path + "/octahedron";
        for (const auto& r : {WriteStlSurface(base + ".stl", s), WriteObjSurface(base + ".obj", s),
                              WritePlySurface(base + ".ply", s)})
            if (!r) return Failed(r);
        std::FILE* f = std::fopen((base + ".txt").c_str(), "w");
        const std::string text = testing::SurfaceText(s);
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f))
            return 1;
        return 0;
    }
    if (command == "read") {
        IndexedSurface s;
        const std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : "";
        const SurfaceFileResult r = ending == ".stl"   ? ReadStlSurface(path, s)
                                    : ending == ".obj" ? ReadObjSurface(path, s)
                                                       : ReadPlySurface(path, s);
        if (!r) return Failed(r);
        std::fputs(testing::SurfaceText(s).c_str(), stdout);
        return 0;
    }
    return 2;
}
