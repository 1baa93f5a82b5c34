// GIFTI and FreeSurfer surface files: round trips of a closed surface in a scan's world, the
// FreeSurfer layout and footer against bytes built here, GIFTI variants other writers produce,
// and hostile files of both formats (every one refused with a message, never a crash).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "mesh/surface_formats.h"
#include "platform/byte_io.h"
#include "scan/scan_export.h"
#include "tests/mesh/gifti_freesurfer_fixtures.h"
#include "tests/support/temp_dir.h"

namespace sulcan {
namespace {

using namespace testing;

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Points are compared within `tolerance`, triangles exactly. A reader must never fill normals.
// Colours are compared only when the format carries them; otherwise they must come back empty.
void ExpectSameSurface(const IndexedSurface& expected, const IndexedSurface& got, float tolerance,
                       bool colours) {
    ASSERT_EQ(expected.points.size(), got.points.size());
    for (size_t i = 0; i < expected.points.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(expected.points[i][c], got.points[i][c], tolerance) << "point " << i;
    EXPECT_EQ(expected.triangles, got.triangles);
    EXPECT_TRUE(got.normals.empty());
    if (colours)
        EXPECT_EQ(expected.colours, got.colours);
    else
        EXPECT_TRUE(got.colours.empty());
}

// Runs `read` on `bytes` written to a file: it must fail with a message naming the file and
// leave `out` as it was.
template <typename Read>
void ExpectRefused(const TempDir& dir, const std::string& name, const std::string& bytes, Read read,
                   const std::string& what) {
    const std::string path = dir / name;
    WriteWholeFile(path, bytes);
    IndexedSurface out;
    // The one seed point shows whether a refused read touched `out`.
    out.points = {{1, 2, 3}};
    const SurfaceFileResult r = read(path, out);
    EXPECT_FALSE(r) << what;
    EXPECT_NE(r.error.find(path), std::string::npos) << what << ": " << r.error;
    EXPECT_EQ(out.points.size(), 1u) << what;
}

// ---- FreeSurfer bytes

std::string BE(uint32_t v) {
    // FreeSurfer stores every count, index, tag and float as four big-endian bytes.
    uint8_t b[4];
    PutBE32(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}
// The float's bit pattern, big-endian, as FreeSurfer stores coordinates.
std::string BEF(float f) {
    return BE(FloatBits(f));
}

// Builds a triangle surface the way FreeSurfer lays it out: magic FF FF FE, a "created by" line
// ended by an empty line, the vertex and face counts, x y z per vertex, three indices per face,
// then `tail` (tags and footer). A negative index cast to uint32 keeps its bits, so -1 is written
// as FF FF FF FF.
std::string FreeSurferBytes(const std::vector<std::array<float, 3>>& points,
                            const std::vector<std::array<int32_t, 3>>& faces,
                            const std::string& tail = "") {
    std::string b =
        "\xFF\xFF\xFE"
        "created by someone on Mon Jan  1 00:00:00 2024\n\n";
    b += BE(uint32_t(points.size())) + BE(uint32_t(faces.size()));
    for (const auto& p : points) b += BEF(p[0]) + BEF(p[1]) + BEF(p[2]);
    for (const auto& f : faces) b += BE(uint32_t(f[0])) + BE(uint32_t(f[1])) + BE(uint32_t(f[2]));
    return b + tail;
}

// The eight footer lines; `directions` "conformed" (x left, y inferior, z anterior: c_ras is
// the whole shift) or "axial" (x right, y anterior, z superior).
std::string GeometryLines(const std::string& valid, const std::array<double, 3>& cras,
                          const std::string& directions = "conformed") {
    char line[160];
    // %.17g prints each double with enough digits to read back exactly, so the reader's c_ras can
    // be compared tightly.
    std::snprintf(line, sizeof line, "cras   = %.17g %.17g %.17g\n", cras[0], cras[1], cras[2]);
    const std::string axes = directions == "conformed"
                                 ? "xras   = -1 0 0\nyras   = 0 0 -1\nzras   = 0 1 0\n"
                                 : "xras   = 1 0 0\nyras   = 0 1 0\nzras   = 0 0 1\n";
    // The same eight lines, in the same order, that the writer's footer is checked for below.
    return "valid = " + valid +
           "\nfilename = /somewhere/T1.mgz\nvolume = 256 256 256\n"
           "voxelsize = 1 1 1\n" +
           axes + line;
}

// The bytes after the "created by" line's empty line.
std::string AfterComment(const std::string& file) {
    // The first "\n\n" ends the comment line. Comparing from there on skips the writer's name and
    // time. A file without one gives an empty string.
    const size_t end = file.find("\n\n");
    return end == std::string::npos ? std::string() : file.substr(end + 2);
}

// ---- GIFTI text

std::string Base64(const std::string& bytes) {
    // Standard base64 with '=' padding. Each 3 bytes become 4 characters. A tail of 1 byte gives
    // two characters and "==", and a tail of 2 bytes gives three characters and "=". For example,
    // 4 bytes give 8 characters, the last two '='.
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[v & 63] : '=';
    }
    return out;
}

std::string Compressed(const std::string& bytes) {
    // compressBound gives room for any input, so the zlib stream fits; the string is then cut to
    // the size compress reports.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()));
    out.resize(size);
    return out;
}

template <typename T>
std::string HostBytes(const std::vector<T>& values) {
    // The values' bytes in host order, with no conversion.
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// One DataArray's attributes. The defaults are compressed base64, row-major and little-endian.
// `dims` is pasted in verbatim, so tests can write malformed or missing Dim attributes.
struct GiftiArray {
    std::string intent, type, dims;
    std::string encoding = "GZipBase64Binary", order = "RowMajorOrder", endian = "LittleEndian";
    std::string data;      // the Data element's text
    std::string external;  // ExternalFileName
};

GiftiArray Array(const std::string& intent, const std::string& type, const std::string& dims) {
    GiftiArray a;
    a.intent = intent;
    a.type = type;
    a.dims = dims;
    return a;
}

// Every attribute is written, even an empty ExternalFileName and ExternalFileOffset.
// NumberOfDataArrays always matches the arrays given. `data` goes in raw, so tests can put CDATA
// or extra elements inside Data.
std::string GiftiText(const std::vector<GiftiArray>& arrays) {
    std::string t =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GIFTI Version=\"1.0\" "
        "NumberOfDataArrays=\"" +
        std::to_string(arrays.size()) + "\">\n";
    for (const GiftiArray& a : arrays)
        t += "<DataArray Intent=\"" + a.intent + "\" DataType=\"" + a.type +
             "\" ArrayIndexingOrder=\"" + a.order + "\" " + a.dims + " Encoding=\"" + a.encoding +
             "\" Endian=\"" + a.endian + "\" ExternalFileName=\"" + a.external +
             "\" ExternalFileOffset=\"\">\n<Data>" + a.data + "</Data>\n</DataArray>\n";
    return t + "</GIFTI>\n";
}

// Row-major: x, y, z of the first point, then of the next.
std::vector<float> Flat(const std::vector<std::array<float, 3>>& v) {
    std::vector<float> out;
    for (const auto& p : v) out.insert(out.end(), p.begin(), p.end());
    return out;
}
std::vector<int32_t> Flat(const std::vector<std::array<int32_t, 3>>& v) {
    std::vector<int32_t> out;
    for (const auto& p : v) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The octahedron's two arrays in the given encoding.
std::vector<GiftiArray> OctahedronArrays(const std::string& encoding = "GZipBase64Binary") {
    // The Dim0 values 6 and 8 are the octahedron's point and triangle counts; the hostile cases
    // below change them to make the declared size disagree with the data.
    const IndexedSurface s = Octahedron();
    GiftiArray points = Array("NIFTI_INTENT_POINTSET", "NIFTI_TYPE_FLOAT32",
                              "Dimensionality=\"2\" Dim0=\"6\" Dim1=\"3\"");
    GiftiArray triangles = Array("NIFTI_INTENT_TRIANGLE", "NIFTI_TYPE_INT32",
                                 "Dimensionality=\"2\" Dim0=\"8\" Dim1=\"3\"");
    points.encoding = triangles.encoding = encoding;
    const std::string p = HostBytes(Flat(s.points)), t = HostBytes(Flat(s.triangles));
    // Any encoding other than gzip gets plain base64. That includes "ASCII", whose data the caller
    // then replaces.
    if (encoding == "GZipBase64Binary") {
        points.data = Base64(Compressed(p));
        triangles.data = Base64(Compressed(t));
    } else {
        points.data = Base64(p);
        triangles.data = Base64(t);
    }
    return {points, triangles};
}

// ---- round trips

TEST(GiftiFreeSurferFiles, RoundTripsKeepTheClosedSurfaceInTheScansWorld) {
    TempDir dir;
    const IndexedSurface octahedron = Octahedron();
    // The fixture itself must be closed and wound outward, or the volume checks below would prove
    // nothing.
    ASSERT_NEAR(SignedVolume(octahedron), OctahedronVolume(), 1e-3);
    const ScanGeometry scan = ObliqueScan();
    struct Case {
        const char* name;
        bool gifti;
        bool withScan;
    };
    // Each format is written with and without scan geometry. The GIFTI companion's name replaces
    // ".surf.gii" or ".gii" with ".rgba.gii", as the last two checks show.
    for (const Case& c : {Case{"lh.surf.gii", true, true}, Case{"plain.gii", true, false},
                          Case{"lh.white", false, true}, Case{"rh.pial", false, false}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        // A null scan means no world transform is applied or recorded.
        const SurfaceSpace space{c.withScan ? &scan : nullptr};
        IndexedSurface read;
        if (c.gifti) {
            ASSERT_TRUE(WriteGiftiSurface(path, octahedron, space));
            ASSERT_TRUE(ReadGiftiSurface(path, read)) << ReadGiftiSurface(path, read).error;
        } else {
            ASSERT_TRUE(WriteFreeSurferSurface(path, octahedron, space));
            ASSERT_TRUE(ReadFreeSurferSurface(path, read))
                << ReadFreeSurferSurface(path, read).error;
        }
        // GIFTI keeps the floats as they are; FreeSurfer's c_ras goes out and back in.
        ExpectSameSurface(octahedron, read, c.gifti || !c.withScan ? 0.0f : 2e-5f, c.gifti);
        EXPECT_NEAR(SignedVolume(read), OctahedronVolume(), 1e-3 * OctahedronVolume());
        // Writers go through a ".part" file, which must be gone once they succeed.
        EXPECT_FALSE(Exists(path + ".part"));
    }
    EXPECT_TRUE(Exists(dir / "lh.rgba.gii"));
    EXPECT_TRUE(Exists(dir / "plain.rgba.gii"));
}

TEST(GiftiFreeSurferFiles, GiftiSaysWhetherThePointsAreScannerCoordinates) {
    TempDir dir;
    ScanGeometry scan = ObliqueScan();
    const auto text = [&](const SurfaceSpace& space) {
        EXPECT_TRUE(WriteGiftiSurface(dir / "s.surf.gii", Octahedron(), space));
        return ReadWholeFile(dir / "s.surf.gii");
    };
    // With a scan that has an orientation, the points are labelled scanner coordinates and the
    // scan's source path is recorded.
    const std::string world = text({&scan});
    EXPECT_NE(world.find("NIFTI_XFORM_SCANNER_ANAT"), std::string::npos);
    EXPECT_EQ(world.find("NIFTI_XFORM_UNKNOWN"), std::string::npos);
    EXPECT_NE(world.find(scan.sourcePath), std::string::npos);
    EXPECT_NE(world.find("GZipBase64Binary"), std::string::npos);
    // Without a scan, only the unknown transform label appears.
    const std::string plain = text({});
    EXPECT_EQ(plain.find("NIFTI_XFORM_SCANNER_ANAT"), std::string::npos);
    EXPECT_NE(plain.find("NIFTI_XFORM_UNKNOWN"), std::string::npos);
    scan.orientationFrom = "none";  // voxel sizes only: not the scanner's world
    EXPECT_EQ(text({&scan}).find("NIFTI_XFORM_SCANNER_ANAT"), std::string::npos);
}

TEST(GiftiFreeSurferFiles, GiftiColoursLiveInTheCompanionFile) {
    TempDir dir;
    const std::string path = dir / "brain.surf.gii", companion = dir / "brain.rgba.gii";
    IndexedSurface s = Octahedron();
    ASSERT_TRUE(WriteGiftiSurface(path, s, {}));
    ASSERT_TRUE(Exists(companion));

    // A surface without colours takes away the colours of the one it replaces.
    IndexedSurface plain = s;
    plain.colours.clear();
    ASSERT_TRUE(WriteGiftiSurface(path, plain, {}));
    EXPECT_FALSE(Exists(companion));
    IndexedSurface read;
    ASSERT_TRUE(ReadGiftiSurface(path, read));
    EXPECT_TRUE(read.colours.empty());

    // A companion of another surface (other point count) or a damaged one is not used.
    IndexedSurface fewer = s;
    fewer.points.pop_back();
    fewer.colours.pop_back();
    fewer.triangles = {{0, 1, 2}};
    ASSERT_TRUE(WriteGiftiSurface(dir / "other.gii", fewer, {}));
    std::filesystem::copy_file(dir / "other.rgba.gii", companion);
    ASSERT_TRUE(ReadGiftiSurface(path, read));
    EXPECT_TRUE(read.colours.empty());
    // A companion that is not valid GIFTI is ignored too, not an error.
    WriteWholeFile(companion, "<GIFTI");
    ASSERT_TRUE(ReadGiftiSurface(path, read));
    EXPECT_TRUE(read.colours.empty());

    // A companion another writer laid out column-major gives the same colours.
    GiftiArray rgba = Array("NIFTI_INTENT_RGBA_VECTOR", "NIFTI_TYPE_UINT8",
                            "Dimensionality=\"2\" Dim0=\"6\" Dim1=\"4\"");
    rgba.encoding = "Base64Binary";
    rgba.order = "ColumnMajorOrder";
    std::string columns;
    for (size_t c = 0; c < 4; ++c)
        for (const auto& colour : s.colours) columns += char(c < 3 ? colour[c] : 255);
    rgba.data = Base64(columns);
    WriteWholeFile(companion, GiftiText({rgba}));
    ASSERT_TRUE(ReadGiftiSurface(path, read));
    EXPECT_EQ(read.colours, s.colours);
}

TEST(GiftiFreeSurferFiles, GiftiArraysAsOtherWritersLayThemOut) {
    TempDir dir;
    const IndexedSurface s = Octahedron();
    IndexedSurface expected = s;
    // These hand-written files have no companion, so no colours are expected.
    expected.colours.clear();
    std::vector<std::pair<std::string, std::vector<GiftiArray>>> cases;
    cases.push_back({"gzip", OctahedronArrays()});
    cases.push_back({"base64 over lines", OctahedronArrays("Base64Binary")});
    // Inserting at 60 and then every 61 (the 60 characters plus the newline just added) breaks the
    // base64 into 60-character lines. The reader must skip the whitespace.
    for (auto& a : cases.back().second)
        for (size_t at = 60; at < a.data.size(); at += 61) a.data.insert(at, "\n");
    {
        auto arrays = OctahedronArrays("ASCII");
        std::string p, t;
        // std::to_string prints six decimals, within the 1e-5 tolerance. Points go inside CDATA
        // with a trailing newline, and indices carry '+' signs; the reader must accept both.
        for (const auto& q : s.points)
            for (float v : q) p += " " + std::to_string(v);
        for (const auto& q : s.triangles)
            for (int32_t v : q) t += " +" + std::to_string(v);
        arrays[0].data = "<![CDATA[" + p + "\n]]>";
        arrays[1].data = t;
        cases.push_back({"ascii", arrays});
    }
    {
        // Column-major float64 points and big-endian int64 triangles.
        auto arrays = OctahedronArrays("Base64Binary");
        // Column-major: x of every point, then every y, then every z.
        std::vector<double> columns;
        for (size_t c = 0; c < 3; ++c)
            for (const auto& q : s.points) columns.push_back(q[c]);
        arrays[0].type = "NIFTI_TYPE_FLOAT64";
        arrays[0].order = "ColumnMajorOrder";
        arrays[0].data = Base64(HostBytes(columns));
        std::string big;
        // Each int64 is four zero high bytes then the big-endian 32-bit value, which is right for
        // the non-negative indices here.
        for (int32_t v : Flat(s.triangles)) big += std::string(4, '\0') + BE(uint32_t(v));
        arrays[1].type = "NIFTI_TYPE_INT64";
        arrays[1].endian = "BigEndian";
        arrays[1].data = Base64(big);
        cases.push_back({"column-major float64, big-endian int64", arrays});
    }
    {
        // Big-endian float32 points and column-major int32 triangles: the types that are
        // otherwise taken as they lie in memory.
        auto arrays = OctahedronArrays("Base64Binary");
        std::string big;
        for (float v : Flat(s.points)) big += BEF(v);
        arrays[0].endian = "BigEndian";
        arrays[0].data = Base64(big);
        std::vector<int32_t> columns;
        for (size_t c = 0; c < 3; ++c)
            for (const auto& q : s.triangles) columns.push_back(q[c]);
        arrays[1].order = "ColumnMajorOrder";
        arrays[1].data = Base64(HostBytes(columns));
        cases.push_back({"big-endian float32, column-major int32", arrays});
    }
    {
        // A label array besides the surface, as some tools add.
        auto arrays = OctahedronArrays();
        GiftiArray labels =
            Array("NIFTI_INTENT_LABEL", "NIFTI_TYPE_INT32", "Dimensionality=\"1\" Dim0=\"6\"");
        labels.data = Base64(Compressed(HostBytes(std::vector<int32_t>(6, 3))));
        // Put first, so the reader must pick the arrays by intent, not by position.
        arrays.insert(arrays.begin(), labels);
        cases.push_back({"with a label array first", arrays});
    }
    for (const auto& [name, arrays] : cases) {
        SCOPED_TRACE(name);
        WriteWholeFile(dir / "v.surf.gii", GiftiText(arrays));
        IndexedSurface read;
        const SurfaceFileResult r = ReadGiftiSurface(dir / "v.surf.gii", read);
        ASSERT_TRUE(r) << r.error;
        // Each layout must decode to the same points and triangles.
        ExpectSameSurface(expected, read, 1e-5f, false);
    }
}

TEST(GiftiFreeSurferFiles, GiftiArraysFarLargerThanTheirFileDecodeWhole) {
    // The octahedron's rows repeated: megabytes of data from a file of a few kilobytes, read
    // in place (float32, int32) and converted (float64, int64).
    TempDir dir;
    const IndexedSurface o = Octahedron();
    // 20000 copies give 120000 points and 160000 triangles. The copies all index the first six
    // points, which keeps them valid.
    constexpr int kCopies = 20000;
    IndexedSurface expected;
    for (int k = 0; k < kCopies; ++k) {
        expected.points.insert(expected.points.end(), o.points.begin(), o.points.end());
        expected.triangles.insert(expected.triangles.end(), o.triangles.begin(), o.triangles.end());
    }
    const std::vector<float> points = Flat(expected.points);
    const std::vector<int32_t> triangles = Flat(expected.triangles);
    const std::string dims0 =
        "Dimensionality=\"2\" Dim0=\"" + std::to_string(expected.points.size()) + "\" Dim1=\"3\"";
    const std::string dims1 = "Dimensionality=\"2\" Dim0=\"" +
                              std::to_string(expected.triangles.size()) + "\" Dim1=\"3\"";
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "float64, int64" : "float32, int32");
        GiftiArray p = Array("NIFTI_INTENT_POINTSET",
                             wide ? "NIFTI_TYPE_FLOAT64" : "NIFTI_TYPE_FLOAT32", dims0);
        GiftiArray t =
            Array("NIFTI_INTENT_TRIANGLE", wide ? "NIFTI_TYPE_INT64" : "NIFTI_TYPE_INT32", dims1);
        p.data =
            Base64(Compressed(wide ? HostBytes(std::vector<double>(points.begin(), points.end()))
                                   : HostBytes(points)));
        t.data = Base64(
            Compressed(wide ? HostBytes(std::vector<int64_t>(triangles.begin(), triangles.end()))
                            : HostBytes(triangles)));
        const std::string text = GiftiText({p, t});
        // The repetition compresses well, so the text stays under 100000 characters while the
        // decoded data is megabytes. The reader must not bound decoded sizes by the file's size.
        ASSERT_LT(text.size(), 100'000u);
        WriteWholeFile(dir / "big.surf.gii", text);
        IndexedSurface read;
        const SurfaceFileResult r = ReadGiftiSurface(dir / "big.surf.gii", read);
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(read.points, expected.points);
        EXPECT_EQ(read.triangles, expected.triangles);
    }
}

TEST(GiftiFreeSurferFiles, FreeSurferLayoutAndGeometryFooter) {
    TempDir dir;
    const std::vector<std::array<float, 3>> points = {
        {0, 0, 0}, {1.5f, 0, 0}, {0, 2, 0}, {0, 0, -3}};
    const std::vector<std::array<int32_t, 3>> faces = {{0, 2, 1}, {0, 1, 3}};
    IndexedSurface s;
    s.points = points;
    s.triangles = faces;

    ASSERT_TRUE(WriteFreeSurferSurface(dir / "lh.white", s, {}));
    const std::string plain = ReadWholeFile(dir / "lh.white");
    // The triangle-surface magic number.
    ASSERT_EQ(plain.substr(0, 3), "\xFF\xFF\xFE");
    EXPECT_EQ(plain.substr(3, 21), "created by sulcan on ");
    // The first newline is the start of "\n\n", so the comment is exactly one line.
    EXPECT_EQ(plain.find('\n'), plain.find("\n\n"));
    // Without a scan there is no footer: everything after the comment matches the hand-built
    // layout.
    EXPECT_EQ(AfterComment(plain), AfterComment(FreeSurferBytes(points, faces)));

    // In the scan's world: surface RAS (world minus c_ras) and after the faces the geometry of
    // a conformed volume (1 mm, 256 a side, x left, y inferior, z anterior) centred on the
    // scan: c_ras is the world point of the scan's voxel (32, 24, 20).
    const ScanGeometry scan = ObliqueScan();
    ASSERT_TRUE(WriteFreeSurferSurface(dir / "lh.pial", s, {&scan}));
    const std::string file = ReadWholeFile(dir / "lh.pial");
    const auto& m = scan.source.sform.m;
    std::array<double, 3> cras;
    // c_ras is row r of the sform applied to voxel (32, 24, 20), plus the row's translation.
    for (int r = 0; r < 3; ++r)
        cras[size_t(r)] = m[r][0] * 32 + m[r][1] * 24 + m[r][2] * 20 + m[r][3];
    std::vector<std::array<float, 3>> surfaceRas;
    for (const auto& p : points)
        surfaceRas.push_back({float(p[0] - cras[0]), float(p[1] - cras[1]), float(p[2] - cras[2])});
    // After the faces: tag 2 with value 0 (the points are not scanner RAS), then tag 20, which
    // introduces the geometry lines.
    const std::string body =
        AfterComment(FreeSurferBytes(surfaceRas, faces, BE(2) + BE(0) + BE(20)));
    const std::string after = AfterComment(file);
    ASSERT_GE(after.size(), body.size());
    EXPECT_EQ(after.substr(0, body.size()), body);

    std::vector<std::string> lines;
    // Splits the rest into newline-ended lines; an unterminated last line fails the test.
    for (size_t at = body.size(); at < after.size();) {
        const size_t end = after.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "the footer ends in a newline";
        lines.push_back(after.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "valid = 1  # volume info valid");
    EXPECT_EQ(lines[1], "filename = " + scan.sourcePath);
    EXPECT_EQ(lines[2], "volume = 256 256 256");
    // Checks that the key starts the line, then reads three doubles after '='.
    const auto numbers = [](const std::string& line, const std::string& key) {
        EXPECT_EQ(line.substr(0, line.find('=')).find(key), 0u) << line;
        std::array<double, 3> v{};
        EXPECT_EQ(
            std::sscanf(line.c_str() + line.find('=') + 1, "%lf %lf %lf", &v[0], &v[1], &v[2]), 3)
            << line;
        return v;
    };
    const auto expectNear = [](const std::array<double, 3>& got,
                               const std::array<double, 3>& want) {
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
    };
    expectNear(numbers(lines[3], "voxelsize"), {1, 1, 1});
    expectNear(numbers(lines[4], "xras"), {-1, 0, 0});
    expectNear(numbers(lines[5], "yras"), {0, 0, -1});
    expectNear(numbers(lines[6], "zras"), {0, 1, 0});
    expectNear(numbers(lines[7], "cras"), cras);

    // A scan wider than 256 mm gets a conformed volume that holds it.
    ScanGeometry wide = scan;
    wide.source.dims = {300, 48, 40};
    ASSERT_TRUE(WriteFreeSurferSurface(dir / "lh.wide", s, {&wide}));
    EXPECT_NE(ReadWholeFile(dir / "lh.wide").find("\nvolume = 360 360 360\n"), std::string::npos)
        << "300 voxels of 1.2 mm";
}

TEST(GiftiFreeSurferFiles, FreeSurferReaderTakesVerticesToScannerRas) {
    TempDir dir;
    const std::vector<std::array<float, 3>> points = {{1, 2, 3}, {4, 5, 6}, {7, 8, -9}};
    const std::vector<std::array<int32_t, 3>> faces = {{0, 1, 2}};
    const std::array<double, 3> cras = {10.5, -3.25, 100};
    // As they are; shifted by c_ras (a conformed geometry); through S * inverse(T) of an axial
    // geometry (x right, y anterior, z superior), which takes tkregister's (x, y, z) to
    // (-x, -z, y) + c_ras, a mirror that turns the winding round.
    enum Kind { kAsTheyAre, kShifted, kAxial };
    struct Case {
        const char* name;
        std::string tail;
        Kind kind;
    };
    // Only an intact, valid geometry after tag 20 moves the points. Tag 2 with value 1 says they
    // are already scanner RAS. Geometry that is marked invalid, cut short, or has a zero voxel
    // size is ignored. So are an unknown tag and stray bytes. Every case must still read
    // successfully.
    const Case cases[] = {
        {"no footer", "", kAsTheyAre},
        {"FreeSurfer's tags",
         BE(2) + BE(0) + BE(20) + GeometryLines("1  # volume info valid", cras) + BE(3) +
             std::string(8, '\0') + "mris_make_surfaces ...",
         kShifted},
        {"geometry tag alone", BE(20) + GeometryLines("1", cras), kShifted},
        {"axial geometry", BE(20) + GeometryLines("1", cras, "axial"), kAxial},
        {"scanner RAS already", BE(2) + BE(1) + BE(20) + GeometryLines("1", cras), kAsTheyAre},
        {"geometry marked invalid", BE(2) + BE(0) + BE(20) + GeometryLines("0", cras), kAsTheyAre},
        {"geometry cut short", BE(20) + GeometryLines("1", cras).substr(0, 60), kAsTheyAre},
        {"flat geometry",
         BE(20) + "valid = 1\nfilename = x\nvolume = 256 256 256\nvoxelsize = 1 0 1\n"
                  "xras = -1 0 0\nyras = 0 0 -1\nzras = 0 1 0\ncras = 1 2 3\n",
         kAsTheyAre},
        {"unknown tag", BE(77) + "whatever follows", kAsTheyAre},
        {"stray bytes", "\x01\x02", kAsTheyAre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteWholeFile(dir / "lh.orig", FreeSurferBytes(points, faces, c.tail));
        IndexedSurface read;
        const SurfaceFileResult r = ReadFreeSurferSurface(dir / "lh.orig", read);
        ASSERT_TRUE(r) << r.error;
        IndexedSurface expected;
        // The axial mirror reverses the winding, so {0, 1, 2} is read as {0, 2, 1}.
        expected.triangles =
            c.kind == kAxial ? std::vector<std::array<int32_t, 3>>{{0, 2, 1}} : faces;
        for (const auto& p : points) {
            std::array<double, 3> w = {p[0], p[1], p[2]};
            // tkregister's (x, y, z) becomes (-x, -z, y) before c_ras is added.
            if (c.kind == kAxial) w = {-w[0], -w[2], w[1]};
            if (c.kind != kAsTheyAre)
                for (size_t k = 0; k < 3; ++k) w[k] += cras[k];
            expected.points.push_back({float(w[0]), float(w[1]), float(w[2])});
        }
        ExpectSameSurface(expected, read, 1e-5f, false);
    }
}

// ---- hostile files

TEST(GiftiFreeSurferFiles, HostileFreeSurferFilesAreRefused) {
    TempDir dir;
    const std::vector<std::array<float, 3>> points = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const std::vector<std::array<int32_t, 3>> faces = {{0, 1, 2}, {2, 1, 0}};
    const std::string good = FreeSurferBytes(points, faces);
    // The two counts start right after the comment's empty line.
    const size_t countsAt = good.find("\n\n") + 2;
    // Overwrites just the eight bytes of the two counts.
    const auto withCounts = [&](uint32_t v, uint32_t f) {
        return good.substr(0, countsAt) + BE(v) + BE(f) + good.substr(countsAt + 8);
    };
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Cases: the magic bytes are wrong or stand for quadrangles; the comment has no newline within
    // 20000 bytes; counts point past the data; a count is so large (0x40000000 faces need 12 GiB)
    // or, as 0xFFFFFFFF, negative; an index is out of range; a coordinate is non-finite. In the
    // last case, 1e39 exceeds float range, so the shifted points could not be stored.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"magic only", "\xFF\xFF\xFE"},
        {"another magic", "\xFF\xFE\xFF" + good.substr(3)},
        {"quadrangle surface", "\xFF\xFF\xFF" + good.substr(3)},
        {"comment without end", "\xFF\xFF\xFE" + std::string(20000, 'x')},
        {"vertices past the end", withCounts(4, 2)},
        {"faces past the end", withCounts(3, 3)},
        {"huge vertex count", withCounts(0x7FFFFFFF, 2)},
        {"huge face count", withCounts(3, 0x40000000)},
        {"negative count", withCounts(0xFFFFFFFF, 2)},
        {"index past the last vertex", FreeSurferBytes(points, {{0, 1, 3}})},
        {"negative index", FreeSurferBytes(points, {{0, -1, 2}})},
        {"not a number", FreeSurferBytes({{1, 2, 3}, {nan, 5, 6}, {7, 8, 9}}, faces)},
        {"infinite", FreeSurferBytes({{1, 2, 3}, {4, 5, 6}, {7, 8, inf}}, faces)},
        {"infinite centre",
         FreeSurferBytes(points, faces, BE(20) + GeometryLines("1", {1e39, 0, 0}))},
    };
    for (const auto& c : cases)
        ExpectRefused(dir, "lh.white", c.bytes, ReadFreeSurferSurface, c.what);
    // Every shorter file is refused.
    for (size_t n = 0; n < good.size(); ++n)
        ExpectRefused(dir, "lh.white", good.substr(0, n), ReadFreeSurferSurface,
                      "first " + std::to_string(n) + " bytes");
}

TEST(GiftiFreeSurferFiles, HostileGiftiFilesAreRefused) {
    TempDir dir;
    // Applies one change to a fresh copy of the octahedron's arrays and returns the resulting
    // text.
    const auto variant = [](auto change) {
        std::vector<GiftiArray> arrays = OctahedronArrays();
        change(arrays);
        return GiftiText(arrays);
    };
    const IndexedSurface s = Octahedron();
    std::vector<float> nanPoints = Flat(s.points);
    // Index 7 is point 2's y.
    nanPoints[7] = std::nanf("");
    std::vector<int32_t> farIndex = Flat(s.triangles), negativeIndex = farIndex;
    // Index 5 is triangle 1's third index; 6 is one past the last of six points.
    farIndex[5] = 6;
    negativeIndex[0] = -1;
    std::string damaged = Compressed(HostBytes(Flat(s.points)));
    // Flipping bits in the middle of the zlib stream breaks its data or its checksum.
    damaged[damaged.size() / 2] ^= 0x55;
    // Cases: Dim0 disagrees with the data either way, since the length must match exactly;
    // 2000000000 × 3 floats cannot be in a tiny file; the dims' product times the element size
    // passes 64 bits; 9 × 2 holds the same 18 values as 6 × 3 but is the wrong shape. External
    // data is refused, even when an ExternalFileName sits next to inline data.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"not XML", "solid cube\nfacet normal 0 0 1\n"},
        {"another root", "<?xml version=\"1.0\"?><PLY/>"},
        {"no triangles", variant([](auto& a) { a.pop_back(); })},
        {"no points", variant([](auto& a) { a.erase(a.begin()); })},
        {"more points declared than held",
         variant([](auto& a) { a[0].dims = "Dimensionality=\"2\" Dim0=\"7\" Dim1=\"3\""; })},
        {"fewer triangles declared than held",
         variant([](auto& a) { a[1].dims = "Dimensionality=\"2\" Dim0=\"7\" Dim1=\"3\""; })},
        {"huge count in a tiny file", variant([](auto& a) {
             a[0].dims = "Dimensionality=\"2\" Dim0=\"2000000000\" Dim1=\"3\"";
         })},
        {"dims overflowing", variant([](auto& a) {
             a[0].dims = "Dimensionality=\"3\" Dim0=\"2147483647\" Dim1=\"2147483647\" Dim2=\"3\"";
         })},
        {"bad Dim",
         variant([](auto& a) { a[0].dims = "Dimensionality=\"2\" Dim0=\"6x\" Dim1=\"3\""; })},
        {"no Dimensionality", variant([](auto& a) { a[0].dims = "Dim0=\"6\" Dim1=\"3\""; })},
        {"points of two columns",
         variant([](auto& a) { a[0].dims = "Dimensionality=\"2\" Dim0=\"9\" Dim1=\"2\""; })},
        {"integer points", variant([](auto& a) { a[0].type = "NIFTI_TYPE_INT32"; })},
        {"floating-point triangles", variant([](auto& a) { a[1].type = "NIFTI_TYPE_FLOAT32"; })},
        {"unknown type", variant([](auto& a) { a[1].type = "NIFTI_TYPE_COMPLEX64"; })},
        {"unknown encoding", variant([](auto& a) { a[0].encoding = "Morse"; })},
        {"data in another file", variant([](auto& a) {
             a[0].encoding = "ExternalFileBinary";
             a[0].external = "/dev/zero";
             a[0].data.clear();
         })},
        {"array naming another file", variant([](auto& a) { a[1].external = "faces.bin"; })},
        {"damaged compressed data", variant([&](auto& a) { a[0].data = Base64(damaged); })},
        {"compressed data cut short",
         variant([&](auto& a) { a[0].data = Base64(damaged.substr(0, damaged.size() / 2)); })},
        {"bytes after the compressed data", variant([&](auto& a) {
             a[0].data = Base64(Compressed(HostBytes(Flat(s.points))) + "xyz");
         })},
        {"stray base64 character", variant([](auto& a) { a[0].data.insert(8, "*"); })},
        {"base64 cut short", variant([](auto& a) { a[0].data.pop_back(); })},
        {"two Data elements", variant([](auto& a) { a[0].data += "</Data><Data>" + a[0].data; })},
        {"array out of place",
         variant([](auto& a) { a[1].data += "</Data><MetaData><DataArray/></MetaData><Data>"; })},
        {"ascii word", variant([&](auto& a) {
             a[0].encoding = "ASCII";
             a[0].data = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 seventeen 18";
         })},
        {"coordinate not a number",
         variant([&](auto& a) { a[0].data = Base64(Compressed(HostBytes(nanPoints))); })},
        {"index past the last point",
         variant([&](auto& a) { a[1].data = Base64(Compressed(HostBytes(farIndex))); })},
        {"negative index",
         variant([&](auto& a) { a[1].data = Base64(Compressed(HostBytes(negativeIndex))); })},
        {"ascii index past int32, which wraps to a good one", variant([&](auto& a) {
             a[1].encoding = "ASCII";
             a[1].data = "4294967296";
             for (size_t i = 1; i < 24; ++i)
                 a[1].data += " " + std::to_string(Flat(s.triangles)[i]);
         })},
    };
    for (const auto& c : cases) ExpectRefused(dir, "h.surf.gii", c.text, ReadGiftiSurface, c.what);

    // Every shorter file is refused; changed bytes give a refusal or a surface whose triangles
    // name its points.
    const std::string good = GiftiText(OctahedronArrays());
    // Every seventh prefix of a good file must be refused.
    for (size_t n = 0; n < good.size(); n += 7)
        ExpectRefused(dir, "h.surf.gii", good.substr(0, n), ReadGiftiSurface,
                      "first " + std::to_string(n) + " bytes");
    // A fixed-seed 64-bit linear congruential generator, so the 300 variants are the same on every
    // run; the top 31 bits are used.
    uint64_t state = 2025;
    const auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    for (int v = 0; v < 300; ++v) {
        std::string b = good;
        // One to three bytes are each XORed with a non-zero value from 1 to 255.
        for (int k = 1 + int(next() % 3); k > 0; --k)
            b[next() % b.size()] ^= char(1 + next() % 255);
        WriteWholeFile(dir / "f.surf.gii", b);
        IndexedSurface read;
        if (ReadGiftiSurface(dir / "f.surf.gii", read)) {
            // A variant that still reads must pass the surface check, which returns an empty
            // string for a sound surface.
            EXPECT_EQ(CheckIndexedSurface(read), "") << "variant " << v;
        }
    }
}

TEST(GiftiFreeSurferFiles, FailedWritesSayWhyAndKeepThePreviousFile) {
    TempDir dir;
    IndexedSurface broken = Octahedron();
    // Index 6 is past the octahedron's last point.
    broken.triangles.push_back({0, 1, 6});
    IndexedSurface empty;
    const std::string gifti = dir / "keep.surf.gii", freesurfer = dir / "lh.keep";
    WriteWholeFile(gifti, "before");
    WriteWholeFile(freesurfer, "before");
    const struct {
        const char* what;
        SurfaceFileResult result;
        std::string path;
    } cases[] = {
        {"gifti, bad index", WriteGiftiSurface(gifti, broken, {}), gifti},
        {"gifti, empty", WriteGiftiSurface(gifti, empty, {}), gifti},
        {"gifti, no folder", WriteGiftiSurface(dir / "none/x.surf.gii", Octahedron(), {}), ""},
        {"freesurfer, bad index", WriteFreeSurferSurface(freesurfer, broken, {}), freesurfer},
        {"freesurfer, no folder", WriteFreeSurferSurface(dir / "none/lh.white", Octahedron(), {}),
         ""},
    };
    // Each failed write must give a message. Where the target existed, its old content must remain
    // and no ".part" file may be left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.result);
        EXPECT_FALSE(c.result.error.empty());
        if (!c.path.empty()) {
            EXPECT_EQ(ReadWholeFile(c.path), "before");
            EXPECT_FALSE(Exists(c.path + ".part"));
        }
    }
    // A failed GIFTI write must not create a companion either.
    EXPECT_FALSE(Exists(dir / "keep.rgba.gii"));
}

}  // namespace
}  // namespace sulcan
