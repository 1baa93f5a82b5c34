// STL, OBJ and PLY surfaces: round trips, files written by other tools, hostile files (refused
// with the file's name and the problem, never a crash under the sanitizers) and failed writes
// (the previous file kept, nothing left beside it).
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/surface_formats.h"
#include "tests/mesh/vtk_surface_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

using namespace testing;

// Bundles a file ending with its writer and reader so that one test body can run over all three
// formats; tests tell the formats apart by comparing the address of the entry with kStl, kObj or
// kPly, so only pointers to these three constants work in those checks.
struct FileFormat {
    const char* ending;
    std::function<SurfaceFileResult(const std::string&, const IndexedSurface&)> write;
    std::function<SurfaceFileResult(const std::string&, IndexedSurface&)> read;
};
const FileFormat kStl{".stl", WriteStlSurface, ReadStlSurface};
const FileFormat kObj{".obj", WriteObjSurface, ReadObjSurface};
const FileFormat kPly{".ply", WritePlySurface, ReadPlySurface};

// Computed here rather than with the library's SignedVolume, so that a fault there does not
// hide one in the files.
double VolumeOf(const IndexedSurface& s) {
    // Adds up the signed volume of the tetrahedron each triangle forms with the origin. That value
    // is the triple product a·(b×c) divided by 6, positive when the triangle is wound outward. For
    // the tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1), only the face (1,0,0), (0,1,0), (0,0,1)
    // does not touch the origin: 1·(1·1−0·0)/6 = 1/6, and the other three faces add 0.
    double v = 0;
    for (const auto& t : s.triangles) {
        const auto& a = s.points[size_t(t[0])];
        const auto& b = s.points[size_t(t[1])];
        const auto& c = s.points[size_t(t[2])];
        // Each product is taken in double, so float rounding in the coordinates does not build up
        // across the sum.
        v += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
              double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
              double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
             6;
    }
    return v;
}

// `read`'s triangles in `original`'s point numbering, found by exact position (every point of
// `read` must be one of `original`'s).
std::vector<std::array<int32_t, 3>> TrianglesByPosition(const IndexedSurface& original,
                                                        const IndexedSurface& read) {
    // Keyed by the exact float triple. This works because the formats are expected to give back
    // every coordinate bit for bit. If `original` repeats a position, the last index holding it
    // wins.
    std::map<std::array<float, 3>, int32_t> index;
    for (size_t i = 0; i < original.points.size(); ++i) index[original.points[i]] = int32_t(i);
    std::vector<std::array<int32_t, 3>> out;
    for (const auto& t : read.triangles) {
        std::array<int32_t, 3> mapped{};
        for (size_t k = 0; k < 3; ++k) {
            const auto found = index.find(read.points[size_t(t[k])]);
            // A point of `read` at no written position fails the test. The empty result then also
            // fails any comparison with a non-empty triangle list.
            if (found == index.end()) {
                ADD_FAILURE() << "a point read is none of the written ones";
                return {};
            }
            mapped[k] = found->second;
        }
        out.push_back(mapped);
    }
    return out;
}

// Packs each word as four little-endian bytes, lowest byte first. For example, 8 becomes the bytes
// 08 00 00 00, which is how binary STL and little-endian PLY store counts and indices.
std::string Bytes(std::initializer_list<uint32_t> words) {
    std::string out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(char(w >> (8 * i)));
    return out;
}
// Copies the float's bits through memcpy rather than a pointer cast, so Bytes can write a float
// exactly as a file would hold it.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
// A binary STL: the 80-byte header, the count, then per triangle a zero normal, three corners
// and two zero attribute bytes.
std::string BinaryStl(const std::vector<std::array<float, 9>>& triangles, uint32_t count,
                      std::string header = std::string(80, '\0')) {
    // Pads a short header with spaces or cuts a long one, so the count always sits at byte 80.
    // `count` is passed apart from `triangles`, so a test can claim more or fewer triangles than
    // the body holds.
    header.resize(80, ' ');
    std::string out = header + Bytes({count});
    for (const auto& t : triangles) {
        // Each triangle takes 12 bytes of normal, 36 bytes of corners and 2 attribute bytes: 50
        // bytes. One triangle therefore makes an 84 + 50 = 134-byte file.
        out += Bytes({0, 0, 0});
        for (float f : t) out += Bytes({Bits(f)});
        out += std::string(2, '\0');
    }
    return out;
}

// n x n points on a wavy sheet: a surface large enough that a write of it can be cut short.
IndexedSurface Sheet(int n) {
    // Builds n·n points and 2·(n−1)² triangles; n = 30 gives 2·29·29 = 1682. Colours come from
    // uint8_t(x) and uint8_t(y), so they wrap past n = 256.
    IndexedSurface s;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // z = sin(x + y) keeps the sheet from lying in one plane. Every normal is still
            // (0,0,1).
            s.points.push_back({float(x) * 0.7f, float(y) * 1.3f, std::sin(float(x + y))});
            s.normals.push_back({0, 0, 1});
            s.colours.push_back({uint8_t(x), uint8_t(y), 99});
        }
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            // `a` is the corner of a grid cell at (x, y). The two triangles split that cell, and
            // both are wound a → a+1 → a+n the same way round.
            const int32_t a = y * n + x;
            s.triangles.push_back({a, a + 1, a + n});
            s.triangles.push_back({a + 1, a + n + 1, a + n});
        }
    return s;
}

// ------------------------------------------------------------------------------ round trips

TEST(VtkSurfaceFiles, RoundTripsKeepPointsTrianglesAndWinding) {
    TempDir dir;
    const IndexedSurface octahedron = ShadedOctahedron();
    // An octahedron of radius r, the set |x|+|y|+|z| ≤ r, has volume 4/3·r³.
    const double volume = 4.0 / 3.0 * std::pow(double(kShadedOctahedronRadius), 3);
    // Checks that the fixture is closed and wound outward before any file is trusted to keep those
    // properties.
    ASSERT_NEAR(VolumeOf(octahedron), volume, 1e-4);

    for (const FileFormat* f : {&kStl, &kObj, &kPly}) {
        SCOPED_TRACE(f->ending);
        const std::string path = dir / (std::string("octahedron") + f->ending);
        const SurfaceFileResult written = f->write(path, octahedron);
        ASSERT_TRUE(written) << written.error;
        IndexedSurface back;
        const SurfaceFileResult read = f->read(path, back);
        ASSERT_TRUE(read) << read.error;

        // Every point exactly (STL merges the corners it repeats back into the six points),
        // every triangle with its corners in the written order.
        EXPECT_EQ(back.points.size(), octahedron.points.size());
        // Going through positions lets STL pass even though it renumbers points. Comparing whole
        // triangles checks corner order too, so a flipped winding such as {0,2,1} in place of
        // {0,1,2} fails.
        EXPECT_EQ(TrianglesByPosition(octahedron, back), octahedron.triangles);
        // Only OBJ and PLY keep the point numbering, so exact order is checked for them alone.
        if (f != &kStl) {
            EXPECT_EQ(back.points, octahedron.points);
        }
        // Re-checks the winding through the volume: a flipped triangle would change the sign of
        // its part of the sum.
        EXPECT_NEAR(VolumeOf(back), volume, 1e-4);

        // Normals travel in OBJ only, colours in PLY only.
        EXPECT_EQ(back.normals, f == &kObj ? octahedron.normals : decltype(back.normals){});
        EXPECT_EQ(back.colours, f == &kPly ? octahedron.colours : decltype(back.colours){});
    }
    // A surface without normals or colours writes OBJ faces without normals and PLY vertices
    // without colours, and reads back without them.
    IndexedSurface plain = octahedron;
    plain.normals.clear();
    plain.colours.clear();
    for (const FileFormat* f : {&kObj, &kPly}) {
        SCOPED_TRACE(f->ending);
        const std::string path = dir / (std::string("plain") + f->ending);
        ASSERT_TRUE(f->write(path, plain));
        const std::string text = ReadWholeFile(path);
        // "vn " begins an OBJ normal line and "red" names a PLY colour property; neither may
        // appear in the written text.
        EXPECT_EQ(text.find(f == &kObj ? "vn " : "red"), std::string::npos);
        IndexedSurface back;
        ASSERT_TRUE(f->read(path, back));
        EXPECT_TRUE(back.normals.empty());
        EXPECT_TRUE(back.colours.empty());
        EXPECT_EQ(back.triangles, plain.triangles);
    }
}

TEST(VtkSurfaceFiles, WrittenFilesHaveTheirFormatsLayout) {
    TempDir dir;
    const IndexedSurface octahedron = ShadedOctahedron();
    ASSERT_TRUE(WriteStlSurface(dir / "o.stl", octahedron));
    ASSERT_TRUE(WritePlySurface(dir / "o.ply", octahedron));
    ASSERT_TRUE(WriteObjSurface(dir / "o.obj", octahedron));

    // Binary STL: count 8 after the header, the first triangle's corners after its normal.
    const std::string stl = ReadWholeFile(dir / "o.stl");
    // 84 bytes of header and count, plus 50 bytes for each of the octahedron's 8 triangles: 484
    // bytes.
    ASSERT_EQ(stl.size(), 84u + 50u * 8u);
    EXPECT_EQ(stl.substr(80, 4), Bytes({8}));
    EXPECT_NE(stl.compare(0, 5, "solid"), 0);  // other tools would take it for text
    std::string corners;
    for (int k = 0; k < 3; ++k)
        for (float v : octahedron.points[size_t(octahedron.triangles[0][size_t(k)])])
            corners += Bytes({Bits(v)});
    // Skips the 84-byte header and count and the first triangle's 12-byte normal; the next 36
    // bytes are its nine corner floats, in the triangle's order.
    EXPECT_EQ(stl.substr(84 + 12, 36), corners);

    // Binary little-endian PLY with one byte each of red, green and blue per vertex.
    const std::string ply = ReadWholeFile(dir / "o.ply");
    // Adds 11, the length of "end_header\n", to reach the first byte of vertex data.
    const size_t body = ply.find("end_header\n") + 11;
    EXPECT_NE(ply.find("format binary_little_endian 1.0\n"), std::string::npos);
    EXPECT_NE(ply.find("element vertex 6\n"), std::string::npos);
    EXPECT_NE(ply.find("property uchar red\nproperty uchar green\nproperty uchar blue\n"),
              std::string::npos);
    const auto& p0 = octahedron.points[0];
    const auto& c0 = octahedron.colours[0];
    const std::string colour = {char(c0[0]), char(c0[1]), char(c0[2])};
    // Each vertex is three 4-byte floats followed by three colour bytes, so 15 bytes.
    EXPECT_EQ(ply.substr(body, 15), Bytes({Bits(p0[0]), Bits(p0[1]), Bits(p0[2])}) + colour);
    // Each face takes one count byte plus three 4-byte indices, so 13 bytes. The body is 6·15 +
    // 8·13 = 194 bytes.
    EXPECT_EQ(ply.size(), body + 6 * 15 + 8 * 13);

    // OBJ faces name each corner's normal with the corner's own number.
    const std::string obj = ReadWholeFile(dir / "o.obj");
    const auto& t0 = octahedron.triangles[0];
    // OBJ numbers from 1, so point 0 is written as 1. Each corner names the normal with the same
    // number as its point, e.g. "f 1//1 3//3".
    EXPECT_NE(obj.find("\nf " + std::to_string(t0[0] + 1) + "//" + std::to_string(t0[0] + 1) + " " +
                       std::to_string(t0[1] + 1) + "//" + std::to_string(t0[1] + 1)),
              std::string::npos);
}

// VTK's PLY library adds ".ply" to a name that does not end so; the file beside the
// destination must still be the one checked and moved into place.
TEST(VtkSurfaceFiles, WritesLeaveOnlyTheDestination) {
    const IndexedSurface octahedron = ShadedOctahedron();
    for (const FileFormat* f : {&kStl, &kObj, &kPly}) {
        // Every ending is four characters, so characters 1 to 3 are upper-cased to build ".STL",
        // ".OBJ" or ".PLY".
        const std::string lower = f->ending,
                          upper = {'.', char(std::toupper(lower[1])), char(std::toupper(lower[2])),
                                   char(std::toupper(lower[3]))};
        // The names cover the lower-case ending, the upper-case ending, no ending, an ending
        // followed by ".bak", and a name starting with a dot.
        for (const std::string& name : {"s" + lower, "S" + upper, std::string("s"),
                                        "s" + lower + ".bak", ".hidden" + lower}) {
            SCOPED_TRACE(name);
            // A fresh directory for each name, so the listing shows only what this one write left.
            TempDir dir;
            const SurfaceFileResult written = f->write(dir / name, octahedron);
            ASSERT_TRUE(written) << written.error;
            std::vector<std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                files.push_back(entry.path().filename().string());
            // Exactly one entry, the requested name: no extra file with an ending added, and no
            // temporary file left behind.
            EXPECT_EQ(files, std::vector<std::string>{name});
            IndexedSurface back;
            EXPECT_TRUE(f->read(dir / name, back));
        }
    }
}

// ------------------------------------------------------------------ files of other tools

TEST(VtkSurfaceFiles, ReadsFilesOfOtherTools) {
    TempDir dir;
    struct Case {
        const char* name;
        const FileFormat* format;
        std::string bytes;
        size_t points, triangles;
        // Only the two STL tetrahedra and the cube files set a volume; the text-like STL holds one
        // open triangle and has none.
        double volume;  // NaN for an open surface
        bool colours, normals;
    };
    const double nan = std::nan("");
    // A tetrahedron 0 (0,0,0), 1 (1,0,0), 2 (0,1,0), 3 (0,0,1) wound outward: volume 1/6.
    const std::string facets[4] = {"0 0 0  0 1 0  1 0 0", "0 0 0  1 0 0  0 0 1",
                                   "0 0 0  0 0 1  0 1 0", "1 0 0  0 1 0  0 0 1"};
    std::string asciiStl = "solid tetra\n";
    for (const std::string& f : facets) {
        // Splits each facet string into nine coordinate words; the double spaces between corners
        // are skipped by `>>`.
        std::istringstream in(f);
        std::string v[9];
        for (auto& x : v) in >> x;
        asciiStl += "  facet normal 0 0 0\n    outer loop\n";
        for (int k = 0; k < 3; ++k)
            asciiStl += "      vertex " + v[3 * k] + " " + v[3 * k + 1] + " " + v[3 * k + 2] + "\n";
        asciiStl += "    endloop\n  endfacet\n";
    }
    asciiStl += "endsolid tetra\n";
    // A binary STL whose header says "solid" and whose bytes all look like text, so that a
    // reader that sniffs the first bytes would take it for ASCII.
    std::array<float, 9> textLike;
    for (int i = 0; i < 9; ++i) {
        // The float's high byte is 0x41 and the other three run from b to b+2, so every byte of a
        // coordinate lies between 0x41 and 0x4B. These are printable capitals, and the 0x41 high
        // byte keeps each value a finite positive float.
        const uint32_t b = 0x41 + uint32_t(i);
        uint32_t u = 0x41000000u | b << 16 | (b + 1) << 8 | (b + 2);
        std::memcpy(&textLike[size_t(i)], &u, 4);
    }
    // One triangle with a count of 1 makes a 134-byte file, the size a binary STL of one triangle
    // must have.
    std::string textLikeStl = BinaryStl({textLike}, 1, "solid exported by a CAD tool");
    // The replacements also make the normal and the attribute bytes letters. The attribute bytes
    // start at 84 + 12 + 36 = 132.
    textLikeStl.replace(84, 12, "ABCDEFGHIJKL");  // the facet normal, unused
    textLikeStl.replace(132, 2, "AB");            // the attribute bytes
    // A unit cube of quads in ASCII PLY as many tools write it (vertex_index, uint8 types,
    // alpha, normals, a comment), faces wound outward.
    const std::string cubePly =
        "ply\r\nformat ascii 1.0\r\ncomment made by hand\r\nelement vertex 8\r\n"
        "property float32 x\r\nproperty float32 y\r\nproperty float32 z\r\n"
        "property float32 nx\r\nproperty float32 ny\r\nproperty float32 nz\r\n"
        "property uint8 red\r\nproperty uint8 green\r\nproperty uint8 blue\r\n"
        "property uint8 alpha\r\nelement face 6\r\nproperty list uint8 int32 vertex_index\r\n"
        "end_header\r\n"
        "0 0 0 0 0 -1 1 2 3 255\n1 0 0 0 0 -1 4 5 6 255\n1 1 0 0 0 -1 7 8 9 255\n"
        "0 1 0 0 0 -1 10 11 12 255\n0 0 1 0 0 1 13 14 15 255\n1 0 1 0 0 1 16 17 18 255\n"
        "1 1 1 0 0 1 19 20 21 255\n0 1 1 0 0 1 22 23 24 255\n"
        "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n";
    // The tetrahedron as big-endian binary PLY with double coordinates and an extra element
    // after the faces (never read).
    std::string bigEndianPly =
        "ply\nformat binary_big_endian 1.0\nelement vertex 4\nproperty double x\n"
        "property double y\nproperty double z\nelement face 4\n"
        "property list uchar uint vertex_indices\nelement edge 1\nproperty int a\nend_header\n";
    // Writes the low `n` bytes of `v`, most significant first, as big-endian PLY needs.
    auto be = [](uint64_t v, int n) {
        std::string s;
        for (int i = n - 1; i >= 0; --i) s.push_back(char(v >> (8 * i)));
        return s;
    };
    const double tetra[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const auto& p : tetra)
        for (double v : p) {
            uint64_t u;
            std::memcpy(&u, &v, 8);
            bigEndianPly += be(u, 8);
        }
    // Each face is a one-byte count of 3 followed by three 4-byte unsigned indices, matching "list
    // uchar uint". The edge element declared in the header gets no bytes at all.
    for (const auto& t : {std::array<int, 3>{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}) {
        bigEndianPly += char(3);
        for (int i : t) bigEndianPly += be(uint64_t(i), 4);
    }
    // OBJ with groups, comments, a quad, counting-back indices and normals named apart.
    const std::string obj =
        "# made by hand\nmtllib none.mtl\no tetra\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
        "vn 0 0 -1\nvn 0 -1 0\nvn -1 0 0\nvn 0.577 0.577 0.577\n"
        "g faces\ns off\nf 1//1 3//1 2//1\nf -4//2 -3//2 -1//2\nf 1//3 4//3 3//3\n"
        "f 2//4 3//4 4//4\n";
    const std::string quadObj =
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
        "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 3 4 8 7\nf 2 3 7 6\nf 1 5 8 4\n";

    // In the OBJ, `-4`, `-3` and `-1` count back from the four points read so far, naming points
    // 1, 2 and 4. The tetra.obj faces are then 1 3 2, 1 2 4, 1 4 3 and 2 3 4, the same outward
    // tetrahedron as the STL. Four faces of three corners give 12 points. The quads of cube.ply
    // and cube.obj become two triangles each: 6·2 = 12.
    const Case cases[] = {
        {"ascii.stl", &kStl, asciiStl, 4, 4, 1.0 / 6, false, false},
        {"textlike.stl", &kStl, textLikeStl, 3, 1, nan, false, false},
        {"cube.ply", &kPly, cubePly, 8, 12, 1.0, true, true},
        {"bigendian.ply", &kPly, bigEndianPly, 4, 4, 1.0 / 6, false, false},
        // Normals named apart from the points: VTK gives each face corner a point of its own.
        {"tetra.obj", &kObj, obj, 12, 4, 1.0 / 6, false, true},
        {"cube.obj", &kObj, quadObj, 8, 12, 1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(dir / c.name, c.bytes);
        IndexedSurface s;
        const SurfaceFileResult read = c.format->read(dir / c.name, s);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(s.points.size(), c.points);
        EXPECT_EQ(s.triangles.size(), c.triangles);
        if (!std::isnan(c.volume)) {
            EXPECT_NEAR(VolumeOf(s), c.volume, 1e-6);
        }
        // Colours and normals, when present, come one per point; the PLY's alpha byte is not kept.
        EXPECT_EQ(s.colours.size(), c.colours ? c.points : 0);
        EXPECT_EQ(s.normals.size(), c.normals ? c.points : 0);
        // CheckIndexedSurface returns an empty string for a surface whose triangles all name
        // existing points.
        EXPECT_TRUE(CheckIndexedSurface(s).empty());
    }

    // `s` is reused, so each read must replace what the previous one left.
    IndexedSurface s;
    ASSERT_TRUE(ReadStlSurface(dir / "textlike.stl", s));
    // The second corner comes back as the raw floats of textLike[3..5], which shows the file was
    // read as binary despite starting with "solid".
    EXPECT_EQ(s.points[1], (std::array<float, 3>{textLike[3], textLike[4], textLike[5]}));
    ASSERT_TRUE(ReadPlySurface(dir / "cube.ply", s));
    // Vertex 6 of cube.ply is the line "1 1 1 0 0 1 19 20 21 255": colour 19 20 21 and normal
    // (0,0,1).
    EXPECT_EQ(s.colours[6], (std::array<uint8_t, 3>{19, 20, 21}));
    EXPECT_EQ(s.normals[6], (std::array<float, 3>{0, 0, 1}));
    ASSERT_TRUE(ReadObjSurface(dir / "tetra.obj", s));
    // Index 11 is the last corner of the last face, "2//4 3//4 4//4", whose normal is the fourth
    // one, 0.577 0.577 0.577.
    EXPECT_NEAR(s.normals[11][0], 0.577f, 1e-6);
}

// --------------------------------------------------------------------------- hostile files

TEST(VtkSurfaceFiles, HostileFilesAreRefusedWithTheirProblem) {
    TempDir dir;
    const float nan = std::nanf("");
    const std::array<float, 9> triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::string plyHead =
        "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n"
        "property float y\nproperty float z\nelement face 1\n"
        "property list uchar int vertex_indices\nend_header\n";
    const std::string plyVertices = "0 0 0\n1 0 0\n0 1 0\n";
    // Writes a little-endian PLY header declaring any vertex and face counts, followed by a body
    // that need not match them.
    auto binaryPly = [](int vertices, int faces, const std::string& body) {
        return "ply\nformat binary_little_endian 1.0\nelement vertex " + std::to_string(vertices) +
               "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
               std::to_string(faces) + "\nproperty list uchar int vertex_indices\nend_header\n" +
               body;
    };
    // The three vertices (0,0,0), (1,0,0), (0,1,0); float 0 is all zero bits, so a plain 0 word
    // serves for it.
    const std::string plyPoints = Bytes({0, 0, 0, Bits(1), 0, 0, 0, Bits(1), 0});
    // The count byte is given apart from the indices, so a face can claim more or fewer corners
    // than follow it.
    auto plyFace = [](uint8_t n, std::initializer_list<uint32_t> ids) {
        return std::string(1, char(n)) + Bytes(ids);
    };
    const std::string objPoints = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

    struct Case {
        const char* name;
        const FileFormat* format;
        std::string bytes;
        const char* problem;  // a part of the message
    };
    // "1000 triangles need 50084" is 84 + 50·1000. With a count of 0xFFFFFFFF, 50 times the count
    // does not fit in 32 bits, and the file is only 84 bytes. The degenerate triangle repeats the
    // corner (0,0,0), so nothing with area is left. "binary solid" is 208 bytes, not 84 + 50k for
    // any k, so it must be text, yet its bytes are not. In the PLY data, 2000000000 vertices of 12
    // bytes each cannot fit in a 36-byte body. 0xFFFFFFFF read as a signed index is −1. The
    // two-corner face is padded with "xxxx" so its length is not what fails. 99999999999 does not
    // fit in an int. 1e39 is beyond the largest float. In the OBJ cases, 4294967298 is 2³² + 2:
    // cut to 32 bits it would become the valid index 2. Index 0 is refused because OBJ counts from
    // 1, and −4 reaches back past the three points.
    const Case cases[] = {
        // STL: the size decides binary; anything else must be text starting with "solid".
        {"empty.stl", &kStl, "", "not an STL file"},
        {"short.stl", &kStl, std::string(83, 'x'), "not an STL file"},
        {"count past the end.stl", &kStl, BinaryStl({triangle}, 1000), "1000 triangles need 50084"},
        {"huge count.stl", &kStl, BinaryStl({}, 0xFFFFFFFFu), "not an STL file"},
        {"extra byte.stl", &kStl, BinaryStl({triangle}, 1) + "x", "not an STL file"},
        {"nan.stl", &kStl, BinaryStl({{0, 0, 0, 1, nan, 0, 0, 1, 0}}, 1), "triangle 1"},
        {"infinite.stl", &kStl, BinaryStl({{0, 0, 0, 1, 0, 0, 0, INFINITY, 0}}, 1), "finite"},
        {"no triangles.stl", &kStl, BinaryStl({}, 0), "no triangles"},
        {"degenerate.stl", &kStl, BinaryStl({{0, 0, 0, 0, 0, 0, 1, 1, 1}}, 1), "no triangles"},
        {"binary solid.stl", &kStl, "solid x\n" + std::string(200, '\xff'), "not an STL file"},
        {"ascii nan.stl", &kStl,
         "solid t\nfacet normal 0 0 0\nouter loop\nvertex 0 0 0\nvertex nan 1 0\n"
         "vertex 0 1 0\nendloop\nendfacet\nendsolid t\n",
         "finite"},
        {"ascii cut.stl", &kStl, "solid t\nfacet normal 0 0 0\nouter loop\nvertex 0 0 0\n",
         "VTK reports"},
        {"ascii empty.stl", &kStl, "solid t\nendsolid t\n", "no triangles"},
        // PLY header
        {"not ply.ply", &kPly, "plx\n", "does not start with \"ply\""},
        {"no end.ply", &kPly, "ply\nformat ascii 1.0\nelement vertex 3\n", "end_header"},
        {"no format.ply", &kPly, "ply\nelement vertex 0\nend_header\n", "no format"},
        {"bad type.ply", &kPly,
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float128 x\n"
         "end_header\n",
         "line 4 of its header"},
        {"property first.ply", &kPly, "ply\nformat ascii 1.0\nproperty float x\nend_header\n",
         "line 3 of its header"},
        {"element without count.ply", &kPly, "ply\nformat ascii 1.0\nelement vertex\nend_header\n",
         "line 3"},
        {"blank header line.ply", &kPly, "ply\nformat ascii 1.0\n\nend_header\n", "line 3"},
        {"long header line.ply", &kPly,
         "ply\nformat ascii 1.0\ncomment " + std::string(5000, 'v') + "\nend_header\n", "line 3"},
        {"no y.ply", &kPly,
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
         "property float z\nelement face 0\nproperty list uchar int "
         "vertex_indices\nend_header\n0 0\n",
         "no y coordinate"},
        {"no faces.ply", &kPly,
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
         "property float y\nproperty float z\nend_header\n0 0 0\n",
         "no face element"},
        {"list in vertex.ply", &kPly,
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
         "property float y\nproperty float z\n"
         "property list uchar uchar red\nelement face 0\n"
         "property list uchar int vertex_indices\nend_header\n",
         "list \"red\""},
        {"scalar indices.ply", &kPly,
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
         "property float y\nproperty float z\nelement face 1\n"
         "property int vertex_indices\nend_header\n",
         "not a list of integers"},
        {"face texture.ply", &kPly,
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\n"
         "property float y\nproperty float z\nelement face 1\n"
         "property list uchar int vertex_indices\n"
         "property list uchar float texcoord\nend_header\n",
         "list \"texcoord\""},
        {"element before.ply", &kPly,
         "ply\nformat ascii 1.0\nelement material 1\n"
         "property uchar r\n" +
             plyHead.substr(plyHead.find("element")),
         "\"material\""},
        // PLY data: counts against the size before anything is allocated, then every face.
        {"huge counts.ply", &kPly, binaryPly(2000000000, 2000000000, plyPoints), "too short"},
        {"binary cut.ply", &kPly, binaryPly(3, 1, plyPoints + plyFace(3, {0, 1})), "too short"},
        {"index past.ply", &kPly, binaryPly(3, 1, plyPoints + plyFace(3, {0, 1, 3})),
         "face 1 names vertex 3, but there are 3"},
        {"negative index.ply", &kPly, binaryPly(3, 1, plyPoints + plyFace(3, {0, 1, 0xFFFFFFFFu})),
         "names vertex -1"},
        {"two corners.ply", &kPly, binaryPly(3, 1, plyPoints + plyFace(2, {0, 1}) + "xxxx"),
         "face 1 has 2 corners"},
        {"long list.ply", &kPly,
         binaryPly(3, 2, plyPoints + plyFace(3, {0, 1, 2}) + plyFace(200, {0, 1, 2})),
         "ends inside its data"},
        {"binary nan.ply", &kPly,
         binaryPly(3, 1, Bytes({0, 0, 0, Bits(nan), 0, 0, 0, Bits(1), 0}) + plyFace(3, {0, 1, 2})),
         "point 2 has a coordinate"},
        {"ascii no final newline.ply", &kPly, plyHead + plyVertices + "3 0 1 2", "too short"},
        {"ascii few lines.ply", &kPly, plyHead + "0 0 0\n1 0 0\n", "too short"},
        {"ascii blank line.ply", &kPly, plyHead + "0 0 0\n\n0 1 0\n3 0 1 2\n", "line 2"},
        {"ascii short line.ply", &kPly, plyHead + "0 0 0\n1 0\n0 1 0\n3 0 1 2\n", "line 2"},
        {"ascii short face.ply", &kPly, plyHead + plyVertices + "3 0 1\n", "line 4"},
        {"ascii words.ply", &kPly, plyHead + "0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n", "line 2"},
        {"ascii index past.ply", &kPly, plyHead + plyVertices + "3 0 1 7\n", "names vertex 7"},
        {"ascii huge index.ply", &kPly, plyHead + plyVertices + "3 0 1 99999999999\n", "line 4"},
        {"ascii inf.ply", &kPly, plyHead + "0 0 0\n1e39 0 0\n0 1 0\n3 0 1 2\n", "finite"},
        // OBJ
        {"binary.obj", &kObj, std::string("v 0 0 0\n\0\x01\x02", 11), "not a text file"},
        {"index past.obj", &kObj, objPoints + "f 1 2 9\n", "names vertex 9, but holds 3"},
        {"normal past.obj", &kObj, objPoints + "vn 0 0 1\nf 1//1 2//1 3//5\n",
         "names normal 5, but holds 1"},
        {"texture past.obj", &kObj, objPoints + "vt 0 0\nf 1/1 2/1 3/2\n", "texture coordinate 2"},
        {"index zero.obj", &kObj, objPoints + "f 0 1 2\n", "line 4"},
        {"back too far.obj", &kObj, objPoints + "f -1 -2 -4\n", "counts back"},
        {"line past.obj", &kObj, objPoints + "f 1 2 3\nl 1 7\n", "names vertex 7"},
        {"huge index.obj", &kObj, objPoints + "f 1 2 4294967298\n", "not understood"},
        {"two corners.obj", &kObj, objPoints + "f 1 2\n", "fewer than three"},
        {"mixed.obj", &kObj, objPoints + "vn 0 0 1\nf 1//1 2 3//1\n", "mixes"},
        {"garbled corner.obj", &kObj, objPoints + "f 1/ 2 3\n", "not understood"},
        {"short vertex.obj", &kObj, "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "line 1"},
        {"word vertex.obj", &kObj, "v 0 zero 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "line 1"},
        {"nan.obj", &kObj, "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "finite"},
        {"huge.obj", &kObj, "v 1e39 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "finite"},
        {"nan normal.obj", &kObj, objPoints + "vn nan 0 1\nf 1//1 2//1 3//1\n", "line 4"},
        {"continued.obj", &kObj, objPoints + "f 1 2 \\\n3\n", "continued"},
        {"long line.obj", &kObj, objPoints + "f 1 2 3" + std::string(2000, ' ') + "\n", "too long"},
        {"no faces.obj", &kObj, objPoints, "no faces"},
    };
    // Each bad file is written under its own name, so the error must quote that exact path.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        WriteWholeFile(path, c.bytes);
        IndexedSurface s;
        // Seeded with a point, so a reader that leaves old data behind on failure is caught.
        s.points.push_back({1, 2, 3});  // must come back empty
        const SurfaceFileResult read = c.format->read(path, s);
        ASSERT_FALSE(read);
        EXPECT_NE(read.error.find(path), std::string::npos) << read.error;
        EXPECT_NE(read.error.find(c.problem), std::string::npos) << read.error;
        EXPECT_TRUE(s.points.empty() && s.triangles.empty());
    }
    IndexedSurface s;
    const SurfaceFileResult missing = ReadPlySurface(dir / "missing.ply", s);
    // A file that does not exist is reported, not read as empty.
    EXPECT_NE(missing.error.find("could not be located"), std::string::npos) << missing.error;
}

// Every prefix of a good file and random corruptions of it (a fixed seed): each either fails or
// gives a surface whose triangles name its points; prefixes of binary files fail. What matters
// most is that none crashes or reads out of bounds under the sanitizers.
TEST(VtkSurfaceFiles, CutAndCorruptedFilesNeverCrash) {
    TempDir dir;
    const IndexedSurface octahedron = ShadedOctahedron();
    ASSERT_TRUE(WriteStlSurface(dir / "o.stl", octahedron));
    ASSERT_TRUE(WriteObjSurface(dir / "o.obj", octahedron));
    ASSERT_TRUE(WritePlySurface(dir / "o.ply", octahedron));
    // The ASCII variants VTK's parsers read themselves.
    std::string asciiPly =
        "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\n"
        "property float y\nproperty float z\nproperty uchar red\n"
        "property uchar green\nproperty uchar blue\nelement face 8\n"
        "property list uchar int vertex_indices\nend_header\n";
    std::string asciiStl = "solid o\n";
    for (size_t i = 0; i < 6; ++i) {
        const auto& p = octahedron.points[i];
        const auto& c = octahedron.colours[i];
        asciiPly += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) +
                    " " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                    std::to_string(c[2]) + "\n";
    }
    for (const auto& t : octahedron.triangles) {
        asciiPly += "3 " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " +
                    std::to_string(t[2]) + "\n";
        asciiStl += "facet normal 0 0 0\n outer loop\n";
        for (int32_t i : t) {
            const auto& p = octahedron.points[size_t(i)];
            asciiStl += "  vertex " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                        std::to_string(p[2]) + "\n";
        }
        asciiStl += " endloop\nendfacet\n";
    }
    asciiStl += "endsolid o\n";

    struct Case {
        const char* name;
        const FileFormat* format;
        std::string good;
        bool prefixesFail;
    };
    // OBJ and ASCII STL have no counts up front, so a prefix ending after some whole faces can be
    // a valid smaller surface. Binary files and ASCII PLY declare their counts, so every prefix
    // must fail.
    const Case cases[] = {
        {"o.stl", &kStl, ReadWholeFile(dir / "o.stl"), true},
        {"o.ply", &kPly, ReadWholeFile(dir / "o.ply"), true},
        {"o.obj", &kObj, ReadWholeFile(dir / "o.obj"), false},
        {"a.ply", &kPly, asciiPly, true},
        {"a.stl", &kStl, asciiStl, false},
    };
    uint64_t state = 2024;
    // A fixed 64-bit linear congruential step, returning the top 31 bits, so every run makes the
    // same corruptions.
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int loads = 0, failures = 0;
        auto check = [&](const std::string& bytes, bool mustFail) {
            // A new file each time: rewriting one file makes the file system flush it.
            const std::string path = dir / (std::to_string(loads + failures) + c.name);
            WriteWholeFile(path, bytes);
            IndexedSurface s;
            const SurfaceFileResult read = c.format->read(path, s);
            if (!read) {
                ++failures;
                EXPECT_TRUE(s.points.empty());
                return;
            }
            ++loads;
            EXPECT_FALSE(mustFail) << "a file cut at " << bytes.size() << " loaded";
            EXPECT_EQ(CheckIndexedSurface(s), "");
            EXPECT_FALSE(s.triangles.empty());
        };
        // Covers every strict prefix, from the empty file up to one byte short.
        for (size_t n = 0; n < c.good.size(); ++n) check(c.good.substr(0, n), c.prefixesFail);
        for (int v = 0; v < 500; ++v) {
            std::string bytes = c.good;
            // One to four bytes are each XORed with a value from 1 to 255, never 0, so a single
            // flip always changes its byte.
            for (int k = 1 + int(next() % 4); k > 0; --k)
                bytes[next() % bytes.size()] ^= char(1 + next() % 255);
            check(bytes, false);
        }
        // The intact file must load. This keeps `loads` above zero even for formats where every
        // prefix and corruption fails.
        check(c.good, false);
        EXPECT_GT(loads, 0);
        // The empty prefix alone must fail, so `failures` is never zero.
        EXPECT_GT(failures, 0);
    }
}

// ---------------------------------------------------------------------------- failed writes

TEST(VtkSurfaceFiles, FailedWritesKeepThePreviousFile) {
    TempDir dir;
    const IndexedSurface small = ShadedOctahedron();
    const IndexedSurface large = Sheet(30);  // 1682 triangles
    IndexedSurface broken = small;
    // The octahedron's points are numbered 0 to 5, so 6 names a point that does not exist.
    broken.triangles[3][1] = 6;
    for (const FileFormat* f : {&kStl, &kObj, &kPly}) {
        SCOPED_TRACE(f->ending);
        const std::string path = dir / (std::string("surface") + f->ending);
        // Checked only for absence: after a failed write, no file of this name may be left beside
        // the destination.
        const std::string part = dir / (std::string("surface.part") + f->ending);
        ASSERT_TRUE(f->write(path, small));
        const std::string saved = ReadWholeFile(path);
        // A disk that fills early, midway or at the last bytes.
        ASSERT_TRUE(f->write(dir / "measure", large));
        const size_t size = ReadWholeFile(dir / "measure").size();
        // 60 bytes fails inside the header (a binary STL header alone is 84 bytes), size/2 fails
        // midway, and size−1 loses only the last byte.
        for (size_t limit : {size_t(60), size / 2, size - 1}) {
            SCOPED_TRACE(limit);
            SurfaceFileResult written;
            {
                // The cap holds only inside this block; the later reads and writes run without it.
                FileSizeLimit cap(limit);
                written = f->write(path, large);
            }
            ASSERT_FALSE(written);
            // rfind(prefix, 0) == 0 holds only when the message starts with the prefix.
            EXPECT_EQ(written.error.rfind("Writing " + path + " failed: ", 0), 0u) << written.error;
            EXPECT_EQ(ReadWholeFile(path), saved);
            EXPECT_FALSE(std::filesystem::exists(part));
        }
        // A surface whose triangle names a missing point is not written at all.
        const SurfaceFileResult refused = f->write(path, broken);
        EXPECT_NE(refused.error.find("triangle 3 names point 6"), std::string::npos)
            << refused.error;
        EXPECT_EQ(ReadWholeFile(path), saved);
        // A folder that is not there.
        const SurfaceFileResult nowhere = f->write(dir / "missing/s" + f->ending, small);
        EXPECT_NE(nowhere.error.find("could not be located"), std::string::npos) << nowhere.error;
        // And the large surface, without the cap, reads back whole.
        ASSERT_TRUE(f->write(path, large));
        IndexedSurface back;
        ASSERT_TRUE(f->read(path, back));
        EXPECT_EQ(back.triangles.size(), large.triangles.size());
    }
}

}  // namespace
}  // namespace sulcan
