// VRML 1.0 meshes of earlier versions: a mesh read has a valid strip layout.
#include "fuzz/fuzz_support.h"
#include "mesh/mesh_files.h"

using namespace sulcan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchFile("input.wrl");
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    const std::unique_ptr<SurfaceMesh> mesh = ReadVrmlFile(path, nullptr);
    if (mesh) FUZZ_CHECK(MeshLayoutValid(*mesh));
    return 0;
}
