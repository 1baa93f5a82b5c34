// Surfaces of other tools: any bytes, read as GIFTI, FreeSurfer, STL, OBJ or PLY (chosen by the
// first byte), give a message or a surface whose triangles name its points; the renderer's mesh
// of a surface that reads is well laid out.
#include "fuzz/fuzz_support.h"
#include "mesh/mesh_files.h"
#include "mesh/surface_formats.h"

using namespace sulcan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const struct {
        SurfaceFormat format;
        std::string path;
    } kFiles[] = {{SurfaceFormat::Gifti, fuzz::ScratchFile("input.surf.gii")},
                  {SurfaceFormat::FreeSurfer, fuzz::ScratchFile("lh.white")},
                  {SurfaceFormat::Stl, fuzz::ScratchFile("input.stl")},
                  {SurfaceFormat::Obj, fuzz::ScratchFile("input.obj")},
                  {SurfaceFormat::Ply, fuzz::ScratchFile("input.ply")}};
    if (size == 0) return 0;
    const auto& file = kFiles[data[0] % 5];
    fuzz::WriteFile(file.path, fuzz::Bytes(data + 1, size - 1));
    IndexedSurface surface;
    if (!ReadIndexedSurface(file.path, file.format, surface)) return 0;
    FUZZ_CHECK(CheckIndexedSurface(surface).empty());
    if (const auto mesh = FromIndexedSurface(surface)) FUZZ_CHECK(MeshLayoutValid(*mesh));
    return 0;
}
