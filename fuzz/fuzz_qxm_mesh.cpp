// .QxM mesh files: a mesh read has a valid layout, and writing it gives a file that reads back
// to the same mesh.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "mesh/mesh_files.h"

using namespace sulcan;

namespace {

// Compares the meshes bitwise rather than with float ==, so a NaN written and read back with the
// same bits counts as equal, and any changed bit does not.
bool SameBits(const SurfaceMesh& a, const SurfaceMesh& b) {
    if (a.attributes != b.attributes || a.triangleCount != b.triangleCount ||
        a.strips.size() != b.strips.size() || a.vertices.size() != b.vertices.size() ||
        std::memcmp(a.bounds.data(), b.bounds.data(), sizeof a.bounds) != 0)
        return false;
    for (size_t i = 0; i < a.strips.size(); ++i)
        if (a.strips[i].firstVertex != b.strips[i].firstVertex ||
            a.strips[i].vertexCount != b.strips[i].vertexCount)
            return false;
    // An empty vector may have no storage, so memcmp is skipped in that case; the sizes already
    // match, so a's byte count covers both meshes.
    return a.vertices.empty() || std::memcmp(a.vertices.data(), b.vertices.data(),
                                             a.vertices.size() * sizeof(MeshVertex)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzz::ScratchFile("input.QxM");
    static const std::string saved = fuzz::ScratchFile("saved.QxM");
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    const std::unique_ptr<SurfaceMesh> mesh = ReadQxmFile(path);
    if (!mesh) return 0;
    FUZZ_CHECK(MeshLayoutValid(*mesh));
    // Any mesh the reader accepted must also be writable with no project settings; the result
    // holds a value only on success.
    FUZZ_CHECK(WriteQxmFile(*mesh, nullptr, saved).has_value());
    const std::unique_ptr<SurfaceMesh> again = ReadQxmFile(saved);
    FUZZ_CHECK(again && SameBits(*mesh, *again));
    return 0;
}
