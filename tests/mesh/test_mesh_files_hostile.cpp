// Truncated and corrupted mesh files: every variant either fails or loads a mesh whose strip
// table and vertex block agree, so the renderer never reads outside the block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "mesh/mesh_files.h"
#include "tests/mesh/mesh_file_fixtures.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

using namespace testing;

// Calls check(bytes, mustFail) on every prefix of `good` and on `flips` random corruptions of
// it (a fixed seed); prefixes shorter than `needed` must fail.
template <typename Check>
void ForEachVariant(const std::string& good, size_t needed, int flips, Check check) {
    for (size_t n = 0; n < good.size(); ++n) check(good.substr(0, n), n < needed);
    uint64_t state = 2024;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    for (int v = 0; v < flips; ++v) {
        std::string b = good;
        for (int k = 1 + int(next() % 4); k > 0; --k) b[next() % b.size()] ^= char(1 + next() % 255);
        check(b, false);
    }
}

void ExpectUsable(const SurfaceMesh& m) {
    EXPECT_TRUE(MeshLayoutValid(m));
    EXPECT_GT(m.stripCount() + m.triangleCount, 0);
}

TEST(HostileMeshFiles, BinaryFiles) {
    TempDir dir;
    const SurfaceMesh mesh = SampleMesh();
    ASSERT_TRUE(WriteQxmFile(mesh, nullptr, dir / "good.QxM"));
    const std::string good = ReadWholeFile(dir / "good.QxM");
    const size_t needed = 59 + 8 * mesh.strips.size() + 28 * mesh.vertices.size();
    int loads = 0, failures = 0;
    ForEachVariant(good, needed, 3000, [&](const std::string& bytes, bool mustFail) {
        WriteWholeFile(dir / "v.QxM", bytes);
        const auto back = ReadQxmFile(dir / "v.QxM");
        if (!back) {
            ++failures;
            return;
        }
        EXPECT_FALSE(mustFail) << "a file cut at " << bytes.size() << " loaded";
        ExpectUsable(*back);
        if (bytes.size() >= needed && good.compare(0, needed, bytes, 0, needed) == 0)
            ExpectSameMesh(mesh, *back);  // a cut in the trailer, which is never read
        ++loads;
    });
    // Flips in vertex records and the trailer still load: the checks are not all-or-nothing.
    EXPECT_GT(loads, 0);
    EXPECT_GT(failures, 0);
}

TEST(HostileMeshFiles, OldVrmlFiles) {
    TempDir dir;
    const std::string good = OldVrmlText();
    // The face that ends the last strip is the last line read; what follows is not needed.
    const size_t needed = good.find("\t\t\t7,8,9") + 8;
    int loads = 0;
    ForEachVariant(good, needed, 3000, [&](const std::string& bytes, bool mustFail) {
        WriteWholeFile(dir / "v.wrl", bytes);
        const auto back = ReadVrmlFile(dir / "v.wrl", nullptr);
        if (!back) return;
        EXPECT_FALSE(mustFail) << "a file cut at " << bytes.size() << " loaded";
        EXPECT_TRUE(MeshLayoutValid(*back));
        ++loads;
    });
    EXPECT_GT(loads, 0);
}

TEST(HostileMeshFiles, CountsBeyondTheFileAllocateNothing) {
    TempDir dir;
    // Each would ask for gigabytes if trusted before the data is there.
    std::string bytes = "qx3DMesh_v2" + LE(3) + LE(0x7fffffff) + LE(0x7fffffff);
    for (int i = 0; i < 6; ++i) bytes += F(0);
    bytes += LE(59) + LE(59) + LE(0) + LE(0) + LE(0x7ffffff0);
    WriteWholeFile(dir / "huge.QxM", bytes);
    EXPECT_FALSE(ReadQxmFile(dir / "huge.QxM"));
    std::string text = OldVrmlText();
    text.replace(text.find("#tris-1"), 7, "#tris-2147483647");
    WriteWholeFile(dir / "huge.wrl", text);
    EXPECT_FALSE(ReadVrmlFile(dir / "huge.wrl", nullptr));
}

}  // namespace
}  // namespace sulcan
