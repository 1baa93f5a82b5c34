/*
 * Tests the binary mesh writer and reader and the VRML export and import, each against byte
 * strings or text built here with the fixtures' LE, F and Path60 helpers. The binary writer's
 * output is compared whole: a 59-byte header, the strip table, the vertex records, then a settings
 * trailer taken from a ProjectSettings or from defaults when none is given. The reader must give
 * back the same records, accept the older magic, ignore the third offset word and the trailer, and
 * refuse headers whose counts or offsets do not fit the file. The VRML tests cover the exact
 * export text, progress posts in sevenths, cancels and full disks that leave no partial or damaged
 * file, and the older text dialect the import accepts. Every test works in the fixture's TempDir,
 * with Path naming files inside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/mesh_files.h"
#include "project/ProjectSettings.h"
#include "tests/mesh/mesh_file_fixtures.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

using namespace testing;

// Builds the smoothing block of the trailer in field order: the float fields go through F and the
// integer fields through LE, so one mixed argument list gives the exact bytes.
std::string SmoothingWords(float convergence, int32_t iterations, float relaxation, float feature,
                           float edge, int32_t featureEdges, int32_t boundary, int32_t skip) {
    return F(convergence) + LE(iterations) + F(relaxation) + F(feature) + F(edge) +
           LE(featureEdges) + LE(boundary) + LE(skip);
}
// The defaults trailer holds this block twice, around the decimation block. The project trailer
// keeps it only in the second smoothing slot.
const std::string kDefaultSmoothing = SmoothingWords(0, 50, 0.1f, 45, 15, 0, 1, 0);
// Fifteen words in the writer's field order. A change to any decimation default or to their order
// shows up as a byte mismatch in both trailers.
const std::string kDefaultDecimation = F(30) + F(0) + F(60) + LE(0) + LE(1) + F(0) + F(0.005f) +
                                       F(0.1f) + LE(6) + LE(2) + F(25) + LE(25) + LE(1) +
                                       LE(15000) + LE(0);

// Magic, header, offsets, strip table and vertex records of SampleMesh().
std::string SampleMeshBytes(const SurfaceMesh& m) {
    // An 11-byte magic, then words at offsets 11, 15 and 19. The reader tests below put the strip
    // count at 15 and the triangle count at 19.
    std::string out = "qx3DMesh_v2" + LE(3) + LE(2) + LE(2);
    // Six bounds floats fill offsets 23 to 46, so the three offset words sit at 47, 51 and 55 and
    // the header ends at 59.
    for (float b : m.bounds) out += F(b);
    // Offset 47 points to the strip table at 59. Two strips of 8 bytes each put the vertex block
    // at 75.
    out += LE(59) + LE(59 + 16) + LE(59 + 16 + 9);  // the third word adds S = 9 to an offset
    // Strip 0 starts at vertex 0 with 4 vertices, and strip 1 starts at vertex 4 with 5. Each
    // strip starts where the one before it ends.
    out += LE(0) + LE(4) + LE(4) + LE(5);
    for (const MeshVertex& v : m.vertices) out += VertexBytes(v);
    return out;
}

class MeshFiles : public ::testing::Test {
  protected:
    // Every file name, including the .QxM and .wrl outputs, resolves inside the per-test temporary
    // directory. Tests that reuse a name therefore overwrite the same file.
    std::string Path(const char* name = "m.QxM") const { return dir / name; }
    bool Exists(const std::string& p) const { return std::filesystem::exists(p); }
    TempDir dir;
};

TEST_F(MeshFiles, TheBinaryFileFollowsTheLayoutWithTheProjectsSettingsOrTheDefaults) {
    using Flag = ProjectSettings::Flag;
    ProjectSettings s;
    s.SetProjectPath(dir / "brain.qxp");
    s.SetFileName(ProjectFile::GrayGraph, "sheet.gray");  // kept relative, written absolute
    s.SetGrayLayers(2);
    s.SetFlag(Flag::CurvatureBrightness, 0);
    s.SetVoxelSize(1, 1.5f, 2);
    s.SetIsosurfacer(0);
    s.SetFlag(Flag::OverlayRois, 1);
    s.SetFlag(Flag::OverlayFunctional, 1);
    s.SetFlag(Flag::OverlayCuts, 1);
    s.SetModulationDepth(0.25f);
    s.AddListEntry(OverlayList::Functional, "/f/one.txt");
    s.AddListEntry(OverlayList::Functional, dir / "two.txt");
    // The name is 75 characters long. The trailer below expects only its first 60 bytes.
    const std::string longName = "/" + std::string(70, 'r') + ".roi";
    s.AddListEntry(OverlayList::Roi, longName);
    SmoothingParameters smoothing;
    smoothing.maxIterations = 7;
    smoothing.skip = 1;
    s.SetSmoothing1(smoothing);
    s.SetFileName(ProjectFile::Output, "out.QxM");
    s.SetFlag(Flag::SaveOutput, 0);

    // The written path is dir/sheet.gray even though the setting was stored relative. The two
    // functional entries are preceded by their count of 2 and the one ROI entry by 1.
    const std::string withProject =
        Path60(dir / "sheet.gray") + LE(2) + LE(0) + F(1) + F(1.5f) + F(2) + LE(0) + LE(1) +
        LE(0) + LE(1) + LE(1) + F(0.25f) + LE(2) + Path60("/f/one.txt") + Path60(dir / "two.txt") +
        LE(1) + longName.substr(0, 60) + LE(0) + SmoothingWords(0, 7, 0.1f, 45, 15, 0, 1, 1) +
        kDefaultDecimation + kDefaultSmoothing + Path60(dir / "out.QxM") + LE(0) + LE(1);
    // With no settings the writer uses its own defaults: empty paths, voxel size 0.9375 x 0.9375 x
    // 1.2 and modulation 0.5.
    const std::string defaults = Path60("") + LE(1) + LE(1) + F(0.9375f) + F(0.9375f) + F(1.2f) +
                                 LE(1) + LE(0) + LE(0) + LE(0) + LE(0) + F(0.5f) + LE(0) + LE(0) +
                                 LE(0) + kDefaultSmoothing + kDefaultDecimation +
                                 kDefaultSmoothing + Path60("") + LE(1) + LE(1);
    const SurfaceMesh mesh = SampleMesh();
    struct Case {
        const char* name;
        const ProjectSettings* settings;
        std::string trailer;
    } cases[] = {{"with a project", &s, withProject}, {"without a project", nullptr, defaults}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = SampleMeshBytes(mesh) + c.trailer;
        // The returned value is the byte count written. It must equal the full expected size,
        // trailer included.
        const auto written = WriteQxmFile(mesh, c.settings, Path());
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, int64_t(expected.size()));
        EXPECT_EQ(ReadWholeFile(Path()), expected);
    }
}

TEST_F(MeshFiles, ABinaryRoundTripGivesTheSameRecords) {
    struct Case {
        const char* name;
        SurfaceMesh mesh;
    } cases[] = {{"strips and triangles", SampleMesh()},
                 {"triangles only", SampleMesh(0, 3)},
                 {"strips only", SampleMesh(3, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteQxmFile(c.mesh, nullptr, Path()));
        const auto back = ReadQxmFile(Path());
        ASSERT_TRUE(back);
        ExpectSameMesh(c.mesh, *back);
        // Here the reloaded mesh must report zero triangle vertices. In the VRML import test,
        // strips of 4 and 3 vertices give 7.
        if (c.mesh.strips.empty()) {
            EXPECT_EQ(back->triangleVertices(), 0u);
        }
    }
}

// Each variant has no trailer, so the reader must stop after the vertex block.
TEST_F(MeshFiles, TheReaderTakesTheOldMagicAndNeverReadsTheThirdWordOrTheTrailer) {
    const SurfaceMesh mesh = SampleMesh();
    const std::string good = SampleMeshBytes(mesh);
    std::string old = good;
    old.replace(0, 11, "qx3DVisMesh");
    std::string wrongThird = good;
    // Offset 55 is the third offset word. Overwriting it with a negative value must not change
    // what is loaded.
    wrongThird.replace(55, 4, LE(-12345));
    for (const std::string& bytes : {old, wrongThird, good.substr(0, good.size())}) {
        WriteWholeFile(Path(), bytes);  // no trailer at all
        const auto back = ReadQxmFile(Path());
        ASSERT_TRUE(back);
        ExpectSameMesh(mesh, *back);
    }
}

TEST_F(MeshFiles, TheReaderRefusesFilesThatDoNotDescribeAMesh) {
    const SurfaceMesh mesh = SampleMesh();
    const std::string good = SampleMeshBytes(mesh);
    auto with = [&](size_t at, const std::string& bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // Byte offsets used here: 15 is the strip count, 19 the triangle count, 47 the strip-table
    // offset, 51 the vertex-block offset. From 59 on come strip 0's first vertex and count, then
    // strip 1's first vertex at 67.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"other magic", with(0, "qx3DMesh_v3")},
        {"no strips and no triangles", with(15, LE(0) + LE(0))},
        {"negative triangle count", with(19, LE(-1))},
        {"negative strip count", with(15, LE(-2))},
        {"strip count beyond the file", with(15, LE(0x7fffffff))},
        {"triangle count beyond the file", with(19, LE(0x7fffffff))},
        {"strip table after the end", with(47, LE(0x7ffffff0))},
        {"negative vertex block offset", with(51, LE(-28))},
        {"second strip not after the first", with(67, LE(3))},
        {"first strip not at vertex 0", with(59, LE(1))},
        {"strip of two vertices", with(63, LE(2))},
        {"vertex block one byte short", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(Path(), c.bytes);
        EXPECT_FALSE(ReadQxmFile(Path()));
    }
    // A file that does not exist is refused the same way as a malformed one.
    EXPECT_FALSE(ReadQxmFile(dir / "missing.QxM"));
}

// ---------------------------------------------------------------- VRML export

// One strip of four vertices and one triangle in a box of 4 x 2 x 2 (centre 2, 1, 1; scale
// 1/2), with the exact text the export gives for it.
SurfaceMesh SmallMesh() {
    // Vertex 3 gets its own normal and vertex 6 its own colour. Those entries are the only ones
    // that differ in the expected normal and colour lists.
    SurfaceMesh m;
    m.strips = {{0, 4}};
    m.triangleCount = 1;
    m.bounds = {0, 4, 0, 2, 0, 2};
    const float p[7][3] = {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}, {4, 2, 2},
                           {2, 1, 1}, {1, 1, 1}, {3, 2, 0}};
    for (int i = 0; i < 7; ++i) {
        MeshVertex v;
        v.x = p[i][0], v.y = p[i][1], v.z = p[i][2];
        v.nz = 1;
        v.red = 255, v.green = 51, v.blue = 0;
        m.vertices.push_back(v);
    }
    m.vertices[3].nx = 0.6f, m.vertices[3].ny = 0.8f, m.vertices[3].nz = 0;
    m.vertices[6].red = 0, m.vertices[6].green = 0;
    return m;
}

// Colours are byte/255 to three places, so 51 becomes 0.200. The strip 0,1,2,3 becomes faces 0,1,2
// and 2,1,3, and the triangle becomes 4,5,6. The point list ends with an extra 0 0 0, and
// coordIndex with an extra face 7,8,9 that normalIndex and materialIndex lack.
const char* const kSmallMeshVrml =
    "#VRML V2.0 utf8\n#Sulcan 3D Visualisation\n#strips-1\n#tris-1\n"
    "#x0:0.000000\n#x1:4.000000\n#y0:0.000000\n#y1:2.000000\n#z0:0.000000\n#z1:2.000000\n\n"
    "Transform {\n\tscale 2 2 2\n\tchildren [\n\tShape {\n\t\tappearance Appearance {\n"
    "\t\tmaterial Material {\n\t\t\tdiffuseColor 1 1 1\n\t\t}\n\t}\n"
    "\tgeometry IndexedFaceSet {\n\tcoord DEF COORD Coordinate {\n\t\tpoint [\n"
    "\t\t\t-1.00 0.00 -0.50,\n\t\t\t1.00 0.00 -0.50,\n\t\t\t-1.00 1.00 -0.50,\n"
    "\t\t\t1.00 1.00 0.50,\n\t\t\t0.00 0.50 0.00,\n\t\t\t-0.50 0.50 0.00,\n"
    "\t\t\t0.50 1.00 -0.50,\n"
    "\t\t\t0 0 0\n\t\t]\n\t}\n"
    "\t\tcoordIndex [\n\t\t\t0,1,2,-1,\n\t\t\t2,1,3,-1,\n\t\t\t4,5,6,-1,\n\t\t\t7,8,9,-1\n"
    "\t\t]\n\t}\n\tColorPerVertex TRUE\ncolor Color {\n\t\tcolor [\n"
    "\t\t\t1.000 0.200 0.000,\n\t\t\t1.000 0.200 0.000,\n\t\t\t1.000 0.200 0.000,\n"
    "\t\t\t1.000 0.200 0.000,\n\t\t\t1.000 0.200 0.000,\n\t\t\t1.000 0.200 0.000,\n"
    "\t\t\t0.000 0.000 0.000,\n"
    "\t\t]\n\t}\n\tNormal {\n\t\tvector [\n"
    "\t\t\t0.00 0.00 1.00,\n\t\t\t0.00 0.00 1.00,\n\t\t\t0.00 0.00 1.00,\n"
    "\t\t\t0.60 0.80 0.00,\n\t\t\t0.00 0.00 1.00,\n\t\t\t0.00 0.00 1.00,\n"
    "\t\t\t0.00 0.00 1.00,\n"
    "\t\t]\n\t\tnormalIndex [\n\t\t\t0,1,2,-1,\n\t\t\t2,1,3,-1,\n\t\t\t4,5,6,-1,\n"
    "\t\t]\n\t\tmaterialIndex [\n\t\t\t0,1,2,-1,\n\t\t\t2,1,3,-1,\n\t\t\t4,5,6,-1,\n"
    "\t\t]\n\t}\n}\n";

// Lines of `text` between the line `from` and the next line `to`.
int LinesBetween(const std::string& text, const std::string& from, const std::string& to) {
    // Lines before `from` are skipped. If `from` never occurs, or `to` follows it at once, the
    // count is 0.
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && line != from) {
    }
    int n = 0;
    while (std::getline(in, line) && line != to) ++n;
    return n;
}

TEST_F(MeshFiles, TheVrmlExportIsTheExactText) {
    const std::string path = Path("m.wrl");
    const auto written = WriteVrmlFile(SmallMesh(), path, nullptr);
    ASSERT_TRUE(written);
    const std::string text = ReadWholeFile(path);
    EXPECT_EQ(text, kSmallMeshVrml);
    EXPECT_EQ(*written, int64_t(text.size()));

    // One point more than the mesh has vertices, one face more than it has triangles.
    const SurfaceMesh big = SampleMesh();
    ASSERT_TRUE(WriteVrmlFile(big, path, nullptr));
    const std::string bigText = ReadWholeFile(path);
    // The extra point and face seen in the small mesh must also hold for a larger one. The normal
    // and material index lists must have exactly one line per triangle.
    EXPECT_EQ(LinesBetween(bigText, "\t\tpoint [", "\t\t]"), int(big.vertices.size()) + 1);
    EXPECT_EQ(LinesBetween(bigText, "\t\tcoordIndex [", "\t\t]"), big.TotalTriangles() + 1);
    EXPECT_EQ(LinesBetween(bigText, "\t\tnormalIndex [", "\t\t]"), big.TotalTriangles());
    EXPECT_EQ(LinesBetween(bigText, "\t\tmaterialIndex [", "\t\t]"), big.TotalTriangles());
}

// With a stage of 0 to 100, the posts are integer sevenths: 100 * 5 / 7 = 71 comes third. The list
// order therefore follows the order the sections are written in.
TEST_F(MeshFiles, TheVrmlExportPostsSeventhsInSectionOrder) {
    WorkerTask task;
    RecordingSink sink;
    task.Attach(sink);
    task.SetStage(0, 100);
    ASSERT_TRUE(WriteVrmlFile(SmallMesh(), Path("m.wrl"), &task));
    EXPECT_EQ(sink.Progress(), (std::vector<int>{14, 28, 71, 42, 57, 85, 100}));
}

TEST_F(MeshFiles, TheProgramsOwnVrmlIsRefusedByItsReader) {
    ASSERT_TRUE(WriteVrmlFile(SampleMesh(), Path("m.wrl"), nullptr));
    EXPECT_FALSE(ReadVrmlFile(Path("m.wrl"), nullptr));
}

TEST_F(MeshFiles, ACancelledOrFailedSaveLeavesNoPartialFile) {
    const SurfaceMesh mesh = SampleMesh();
    // A cancel at each progress post, and one before the first line.
    const int cancelPoints[] = {0, 14, 28, 71, 42, 57, 85, 100};
    const auto saveCancelledAt = [&](int at) {
        WorkerTask task;
        RecordingSink sink;
        task.Attach(sink);
        task.SetStage(0, 100);
        if (at == 0) task.cancelRequested = 1;
        // The sink raises the cancel flag as the chosen progress value is posted. The writer must
        // notice it before its next section.
        sink.onPost = [&](const WorkerPost& p) {
            if (p.message == WM_WORKER_PROGRESS && p.value == at) task.cancelRequested = 1;
        };
        return WriteVrmlFile(mesh, Path("m.wrl"), &task);
    };
    for (int at : cancelPoints) {
        SCOPED_TRACE(at);
        EXPECT_FALSE(saveCancelledAt(at));
        EXPECT_FALSE(Exists(Path("m.wrl")));
    }
    // A disk that fills in the header, the strip table, the vertices or the trailer: the file
    // saved before stays as it was, and nothing partial is left beside it.
    const size_t binary = *WriteQxmFile(mesh, nullptr, Path());
    const size_t text = *WriteVrmlFile(mesh, Path("m.wrl"), nullptr);
    const std::string savedBinary = ReadWholeFile(Path());
    const std::string savedText = ReadWholeFile(Path("m.wrl"));
    for (size_t limit : {size_t(10), size_t(70), size_t(200), binary - 100, binary - 1}) {
        SCOPED_TRACE(limit);
        FileSizeLimit cap(limit);
        EXPECT_FALSE(WriteQxmFile(mesh, nullptr, Path()));
        EXPECT_EQ(ReadWholeFile(Path()), savedBinary);
        // A failed write must leave neither the old file changed nor a sibling named with ".part"
        // added.
        EXPECT_FALSE(Exists(Path() + ".part"));
    }
    for (size_t limit : {size_t(10), size_t(1000), text / 2, text - 1}) {
        SCOPED_TRACE(limit);
        FileSizeLimit cap(limit);
        EXPECT_FALSE(WriteVrmlFile(mesh, Path("m.wrl"), nullptr));
        EXPECT_EQ(ReadWholeFile(Path("m.wrl")), savedText);
        EXPECT_FALSE(Exists(Path("m.wrl") + ".part"));
    }
    // A cancel over the saved file keeps it as well.
    for (int at : cancelPoints) {
        SCOPED_TRACE(at);
        EXPECT_FALSE(saveCancelledAt(at));
        EXPECT_EQ(ReadWholeFile(Path("m.wrl")), savedText);
        EXPECT_FALSE(Exists(Path("m.wrl") + ".part"));
    }
    // A strip table that does not match the vertex block is not written at all.
    SurfaceMesh broken = mesh;
    // Dropping the last vertex leaves the strips and triangles asking for more vertices than the
    // block holds. Both writers must refuse before creating any file.
    broken.vertices.pop_back();
    EXPECT_FALSE(WriteQxmFile(broken, nullptr, Path("b.QxM")));
    EXPECT_FALSE(WriteVrmlFile(broken, Path("b.wrl"), nullptr));
    EXPECT_FALSE(Exists(Path("b.QxM")) || Exists(Path("b.wrl")));
}

// ---------------------------------------------------------------- VRML import

TEST_F(MeshFiles, TheOldVrmlDialectLoadsWithItsStripsRebuiltAndItsBoundsRestored) {
    // The reader must accept both LF and CR LF line ends with identical results.
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        WriteWholeFile(Path("old.wrl"), OldVrmlText(eol));
        WorkerTask task;
        RecordingSink sink;
        task.Attach(sink);
        task.SetStage(0, 100);
        const auto mesh = ReadVrmlFile(Path("old.wrl"), &task);
        ASSERT_TRUE(mesh);
        // The import posts in fifths of the stage.
        EXPECT_EQ(sink.Progress(), (std::vector<int>{20, 40, 60, 80, 100}));
        EXPECT_EQ(mesh->attributes, 3);
        EXPECT_EQ(mesh->triangleCount, 1);
        // The bounds come from the #x0 to #z1 comment lines, not from the points, which the file
        // holds normalised.
        EXPECT_EQ(mesh->bounds, (std::array<float, 6>{10, 30, 0, 5, 2, 4}));
        ASSERT_EQ(mesh->stripCount(), 2);
        EXPECT_EQ(mesh->strips[0].firstVertex, 0);
        EXPECT_EQ(mesh->strips[0].vertexCount, 4);
        EXPECT_EQ(mesh->strips[1].firstVertex, 4);
        EXPECT_EQ(mesh->strips[1].vertexCount, 3);
        // Ten vertices: 4 + 3 in the strips plus 3 for the one triangle.
        ASSERT_EQ(mesh->vertices.size(), 10u);
        EXPECT_EQ(mesh->triangleVertices(), 7u);
        // x from -1..1 onto 10..30, y from 0..1 onto 0..5; z has no extent and goes to 2.
        const float expected[5][3] = {
            {10, 0, 2}, {30, 5, 2}, {20, 2.5f, 2}, {25, 1.25f, 2}, {15, 3.75f, 2}};
        // Vertices 5 to 9 are checked against the third expected position for x and z, with y
        // expected to be 0.
        for (int i = 0; i < 10; ++i) {
            const MeshVertex& v = mesh->vertices[size_t(i)];
            const float* e = i < 5 ? expected[i] : expected[2];
            EXPECT_EQ(v.x, e[0]) << i;
            EXPECT_EQ(v.y, i < 5 ? e[1] : 0.0f) << i;
            EXPECT_EQ(v.z, e[2]) << i;
        }
        // Colours limited to 0..1 and scaled by 255.5 (a NaN counts as 0).
        const MeshVertex& a = mesh->vertices[0];
        const MeshVertex& b = mesh->vertices[1];
        const MeshVertex& c = mesh->vertices[2];
        // Values are clamped to 0..1 and scaled by 255.5, then truncated: 0.5 gives 127.75, stored
        // as 127, and 0.2 gives 51.1, stored as 51.
        EXPECT_EQ(std::vector<int>({a.red, a.green, a.blue}), (std::vector<int>{255, 0, 127}));
        EXPECT_EQ(std::vector<int>({b.red, b.green, b.blue}), (std::vector<int>{0, 127, 255}));
        EXPECT_EQ(std::vector<int>({c.red, c.green, c.blue}), (std::vector<int>{255, 0, 51}));
        EXPECT_EQ(std::vector<float>({b.nx, b.ny, b.nz}), (std::vector<float>{0.6f, 0.8f, 0}));
        EXPECT_TRUE(MeshLayoutValid(*mesh));
    }
}

TEST_F(MeshFiles, TheVrmlReaderRefusesAnythingOutsideTheDialect) {
    const std::string good = OldVrmlText();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // If the search text is absent, the expectation above fails and the unmodified text is
        // returned. The case then shows as a failed refusal rather than a crash.
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"the current dialect", replaced("#VRML V1.0 ascii", "#VRML V2.0 utf8")},
        {"a second number on a bound", replaced("#x1:30.000000", "#x1:30 31")},
        {"a second strip count", replaced("#strips-2", "#strips-2 2")},
        {"x0 above x1", replaced("#x0:10.000000", "#x0:40")},
        {"a negative strip count", replaced("#strips-2", "#strips--1")},
        {"more strips than faces give", replaced("#strips-2", "#strips-3")},
        {"strips beyond the points", replaced("#strips-2", "#strips-2000000000")},
        {"a triangle count the points do not match", replaced("#tris-1", "#tris-2")},
        {"a point with two numbers", replaced("\t\t\t0.000000 0.500000 0.500000,", "\t\t\t0 1,")},
        {"a colour line missing", replaced("\t\t\t1 0 0.2,\n\t\t]", "\t\t]")},
        {"a normal line too many", replaced("\t\t\t0 0 1,\n\t\t]", "\t\t\t0 0 1,\n\t\t\t0 0 1,\n\t\t]")},
        {"a face with two integers", replaced("\t\t\t2,1,3,-1,", "\t\t\t2,1")},
        {"a fixed line changed", replaced("\t\tshapeType SOLID", "\t\tshapeType CONVEX")},
        {"no face after the last strip", good.substr(0, good.find("\t\t\t7,8,9"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(Path("v.wrl"), c.text);
        EXPECT_FALSE(ReadVrmlFile(Path("v.wrl"), nullptr));
    }
    // A missing file gives no mesh either.
    EXPECT_FALSE(ReadVrmlFile(dir / "missing.wrl", nullptr));
}

TEST_F(MeshFiles, ACancelledVrmlReadGivesNothing) {
    WriteWholeFile(Path("old.wrl"), OldVrmlText());
    // The last post, 100, is not among these. A cancel raised there would come after reading had
    // finished.
    for (int at : {0, 20, 40, 60, 80}) {
        SCOPED_TRACE(at);
        WorkerTask task;
        RecordingSink sink;
        task.Attach(sink);
        task.SetStage(0, 100);
        if (at == 0) task.cancelRequested = 1;
        sink.onPost = [&](const WorkerPost& p) {
            if (p.message == WM_WORKER_PROGRESS && p.value == at) task.cancelRequested = 1;
        };
        EXPECT_FALSE(ReadVrmlFile(Path("old.wrl"), &task));
    }
}

}  // namespace
}  // namespace sulcan
