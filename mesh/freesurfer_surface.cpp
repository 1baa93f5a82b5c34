// FreeSurfer's binary triangle surface (lh.white, rh.pial, ...), from its public layout: the
// magic bytes FF FF FE, a "created by" line and an empty line, the vertex and face counts, the
// vertices (x y z float32) and faces (three int32 each), all big-endian, then optional tags.
//
// FreeSurfer keeps its vertices in "surface RAS" (tkregister RAS) of the volume geometry that
// follows the faces (TAG_OLD_USEREALRAS 0, TAG_OLD_SURF_GEOM and eight text lines). Its tools
// take a vertex to scanner RAS through the geometry's voxel-to-RAS matrix S and its tkregister
// matrix T (the same sizes with the fixed directions x left, y inferior, z anterior and the
// centre at 0): scanner = S * inverse(T) * surface. For a geometry of those directions (as the
// conformed volumes of recon-all are) that is a shift by c_ras, the scanner RAS of the
// geometry's centre. So the geometry written is such a conformed volume centred on the source
// scan's centre: surface RAS = scanner RAS - c_ras, for FreeSurfer's tools as for readers that
// only add c_ras (nibabel's users). The reader applies S * inverse(T) whatever the geometry.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>

#include "mesh/surface_formats.h"
#include "platform/byte_io.h"
#include "platform/format.h"
#include "platform/text.h"
#include "scan/scan_export.h"
#include "volume/file_error.h"
#include "volume/scan_sidecar.h"

namespace sulcan {

namespace {

constexpr uint8_t kTriangleMagic[3] = {0xFF, 0xFF, 0xFE};
constexpr uint8_t kQuadMagic[3] = {0xFF, 0xFF, 0xFF};
constexpr uint8_t kNewQuadMagic[3] = {0xFF, 0xFF, 0xFD};
constexpr int32_t kTagOldUseRealRas = 2;
constexpr int32_t kTagOldSurfGeom = 20;
// Longer lines are not FreeSurfer's (its paths are at most 4 kB).
constexpr size_t kMaxLine = 8192;

// The volume geometry of the footer, as FreeSurfer's VOL_GEOM holds it.
struct VolumeGeometry {
    bool valid = false;
    std::string filename;
    std::array<int64_t, 3> dims = {0, 0, 0};
    std::array<double, 3> voxelSize = {1, 1, 1};
    std::array<std::array<double, 3>, 3> directions = {};  // xras, yras, zras
    std::array<double, 3> cras = {0, 0, 0};
};

// The directions of FreeSurfer's conformed volumes and of every tkregister matrix: voxel x to
// the left, y to inferior, z to anterior.
constexpr std::array<std::array<double, 3>, 3> kConformedDirections = {
    {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};

bool AllFinite(const std::array<double, 3>& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The footer of a surface in the world of `scan`: a conformed volume (1 mm voxels, 256 of them
// a side or as many as the scan's largest extent needs, as mri_convert --conform lays it out)
// centred where the scan is: c_ras is the world point of the scan's voxel dims/2, as FreeSurfer
// and nibabel's MGH header take it. Nothing when the scan's orientation is unknown.
std::optional<VolumeGeometry> GeometryOf(const ScanGeometry& scan) {
    if (!scan.orientationKnown()) return std::nullopt;
    const Affine m = SourceVoxelToWorld(scan);
    const std::array<int64_t, 3>& dims = scan.source.dims;
    double extent = 256;
    for (int c = 0; c < 3; ++c) {
        if (dims[size_t(c)] <= 0) return std::nullopt;
        const double edge =
            std::sqrt(m.m[0][c] * m.m[0][c] + m.m[1][c] * m.m[1][c] + m.m[2][c] * m.m[2][c]);
        // Whole millimetres, not one more for a rounding error of the edge.
        extent = std::max(extent, std::ceil(edge * double(dims[size_t(c)]) - 1e-6));
    }
    VolumeGeometry g;
    g.valid = true;
    g.filename = scan.sourcePath;
    for (char& c : g.filename)
        if (c == '\n' || c == '\r') c = ' ';  // one line of the footer
    if (!(extent < 1e6)) return std::nullopt;
    g.dims = {int64_t(extent), int64_t(extent), int64_t(extent)};
    g.directions = kConformedDirections;
    g.cras = m.Apply(double(dims[0]) / 2, double(dims[1]) / 2, double(dims[2]) / 2);
    if (!AllFinite(g.cras)) return std::nullopt;
    return g;
}

double Determinant3(const Affine& a) {
    const auto& m = a.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Scanner RAS from surface RAS through a geometry (see the top of the file): `matrix` is
// S * inverse(T). False for a geometry that cannot be inverted.
bool SurfaceToScanner(const VolumeGeometry& g, Affine& matrix) {
    Affine s, t;
    for (int c = 0; c < 3; ++c) {
        const double size = g.voxelSize[size_t(c)], half = double(g.dims[size_t(c)]) / 2;
        if (!(size > 0) || g.dims[size_t(c)] <= 0) return false;
        for (int r = 0; r < 3; ++r) {
            s.m[r][c] = g.directions[size_t(c)][size_t(r)] * size;
            t.m[r][c] = kConformedDirections[size_t(c)][size_t(r)] * size;
        }
        for (int r = 0; r < 3; ++r) {
            s.m[r][3] -= s.m[r][c] * half;
            t.m[r][3] -= t.m[r][c] * half;
        }
    }
    for (int r = 0; r < 3; ++r) s.m[r][3] += g.cras[size_t(r)];
    const double det = Determinant3(s);
    Affine inverse;
    if (det == 0 || !std::isfinite(det) || !Invert(t, inverse)) return false;
    matrix = s * inverse;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(matrix.m[r][c])) return false;
    return true;
}

std::string Number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 15);
    return std::string(buf, r.ptr);
}

std::string Triple(const std::array<double, 3>& v) {
    return Number(v[0]) + " " + Number(v[1]) + " " + Number(v[2]);
}

// The eight lines FreeSurfer's writeVolGeom writes (and nibabel's _read_volume_info expects in
// this order).
std::string FooterText(const VolumeGeometry& g) {
    return std::string("valid = 1  # volume info valid\n") + "filename = " + g.filename + "\n" +
           "volume = " + std::to_string(g.dims[0]) + " " + std::to_string(g.dims[1]) + " " +
           std::to_string(g.dims[2]) + "\n" + "voxelsize = " + Triple(g.voxelSize) + "\n" +
           "xras   = " + Triple(g.directions[0]) + "\n" + "yras   = " + Triple(g.directions[1]) +
           "\n" + "zras   = " + Triple(g.directions[2]) + "\n" + "cras   = " + Triple(g.cras) +
           "\n";
}

// "Mon Jun  2 10:11:12 2025", as ctime writes it, in the local time.
std::string CreationDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return "an unknown date";
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y", &local);
    return n ? std::string(buf, n) : "an unknown date";
}

// ---- reading

// Bytes up to and including the next '\n'; false at the end of the file or past kMaxLine.
bool ReadLine(std::FILE* f, std::string& line) {
    line.clear();
    for (;;) {
        const int c = std::fgetc(f);
        if (c == EOF || line.size() >= kMaxLine) return false;
        if (c == '\n') return true;
        line.push_back(char(c));
    }
}

bool ParseDoubles(std::string_view text, std::array<double, 3>& out) {
    for (double& v : out) {
        text = Trimmed(text);
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec != std::errc{} || !std::isfinite(v)) return false;
        text.remove_prefix(size_t(r.ptr - text.data()));
    }
    return Trimmed(text).empty();
}

bool ParseInts(std::string_view text, std::array<int64_t, 3>& out) {
    for (int64_t& v : out) {
        text = Trimmed(text);
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec != std::errc{}) return false;
        text.remove_prefix(size_t(r.ptr - text.data()));
    }
    return Trimmed(text).empty();
}

// The eight "key = value" lines after TAG_OLD_SURF_GEOM. A block that does not parse leaves the
// geometry invalid, as FreeSurfer's readVolGeom does.
VolumeGeometry ReadGeometryLines(std::FILE* f) {
    static const char* const keys[] = {"valid", "filename", "volume", "voxelsize",
                                       "xras",  "yras",     "zras",   "cras"};
    VolumeGeometry g;
    bool valid = false;
    for (int k = 0; k < 8; ++k) {
        std::string line;
        if (!ReadLine(f, line)) return {};
        const size_t eq = line.find('=');
        if (eq == std::string::npos || Trimmed(std::string_view(line).substr(0, eq)) != keys[k])
            return {};
        const std::string_view value = Trimmed(std::string_view(line).substr(eq + 1));
        bool ok = true;
        switch (k) {
            case 0:
                valid = value.substr(0, 1) == "1";
                break;
            case 1:
                g.filename = std::string(value);
                break;
            case 2:
                ok = ParseInts(value, g.dims);
                break;
            case 3:
                ok = ParseDoubles(value, g.voxelSize);
                break;
            case 4:
            case 5:
            case 6:
                ok = ParseDoubles(value, g.directions[size_t(k - 4)]);
                break;
            case 7:
                ok = ParseDoubles(value, g.cras);
                break;
        }
        if (!ok) return {};
    }
    g.valid = valid;
    return g;
}

// The tags after the faces: TAG_OLD_USEREALRAS with its flag and TAG_OLD_SURF_GEOM with the
// geometry; reading stops at the end of the file or at any other tag (FreeSurfer's command
// lines follow the geometry). The matrix taking the vertices to scanner RAS: nothing unless the
// geometry is valid and the vertices are not already scanner RAS.
std::optional<Affine> ToScanner(std::FILE* f) {
    bool realRas = false;
    uint8_t b[4];
    while (std::fread(b, 1, 4, f) == 4) {
        const int32_t tag = int32_t(GetBE32(b));
        if (tag == kTagOldUseRealRas) {
            if (std::fread(b, 1, 4, f) != 4) break;
            realRas = GetBE32(b) != 0;
        } else if (tag == kTagOldSurfGeom) {
            const VolumeGeometry g = ReadGeometryLines(f);
            Affine m;
            if (g.valid && !realRas && SurfaceToScanner(g, m)) return m;
            break;
        } else {
            break;
        }
    }
    return std::nullopt;
}

// `count` records of three big-endian 32-bit words, read in blocks; false when the file ends
// first. `store(i, words)` keeps record i.
template <typename Store>
bool ReadTriples(std::FILE* f, size_t count, Store store) {
    uint8_t block[12 * 4096];
    for (size_t done = 0; done < count;) {
        const size_t n = std::min<size_t>(count - done, 4096);
        if (std::fread(block, 12, n, f) != n) return false;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = block + 12 * i;
            store(done + i, GetBE32(p), GetBE32(p + 4), GetBE32(p + 8));
        }
        done += n;
    }
    return true;
}

}  // namespace

SurfaceFileResult WriteFreeSurferSurface(const std::string& path, const IndexedSurface& surface,
                                         const SurfaceSpace& space) {
    if (const std::string problem = CheckIndexedSurface(surface); !problem.empty())
        return {Format("%s was not written: %s.", path.c_str(), problem.c_str())};
    if (surface.points.size() > size_t(INT32_MAX) || surface.triangles.size() > size_t(INT32_MAX))
        return {
            Format("%s was not written: a FreeSurfer surface holds at most %d points and "
                   "triangles.",
                   path.c_str(), INT32_MAX)};
    const std::optional<VolumeGeometry> geometry =
        space.scan ? GeometryOf(*space.scan) : std::nullopt;
    const std::array<double, 3> cras = geometry ? geometry->cras : std::array<double, 3>{};

    ReplacingFile out(path, "wb");
    if (!out)
        return {
            Format("Writing %s failed: %s", path.c_str(), FileErrorTextOfErrno(out.openError()))};
    ByteWriter w(out.get());
    w.Bytes(kTriangleMagic, 3);
    w.Text("created by sulcan on " + CreationDate() + "\n\n");
    w.BE32(uint32_t(surface.points.size()));
    w.BE32(uint32_t(surface.triangles.size()));
    for (const auto& p : surface.points)
        for (int c = 0; c < 3; ++c)
            w.BE32(FloatBits(float(double(p[size_t(c)]) - cras[size_t(c)])));
    for (const auto& t : surface.triangles)
        for (int32_t i : t) w.BE32(uint32_t(i));
    if (geometry) {
        w.BE32(uint32_t(kTagOldUseRealRas));
        w.BE32(0);
        w.BE32(uint32_t(kTagOldSurfGeom));
        w.Text(FooterText(*geometry));
    }
    if (!w.ok())
        return {Format("Writing %s failed: %s", path.c_str(), FileErrorTextOfErrno(w.error()))};
    if (!out.Commit())
        return {Format("Writing %s failed: %s", path.c_str(), FileErrorTextOfErrno(out.error()))};
    return {};
}

SurfaceFileResult ReadFreeSurferSurface(const std::string& path, IndexedSurface& out) {
    const auto fail = [&](const std::string& problem) {
        return SurfaceFileResult{
            Format("Cannot read the FreeSurfer surface %s: %s.", path.c_str(), problem.c_str())};
    };
    File in(path, "rb");
    if (!in) return fail(FileErrorTextOfErrno(in.openError()));
    std::FILE* f = in.get();

    uint8_t magic[3];
    if (std::fread(magic, 1, 3, f) != 3) return fail("the file is too short");
    if (std::memcmp(magic, kQuadMagic, 3) == 0 || std::memcmp(magic, kNewQuadMagic, 3) == 0)
        return fail("it is a quadrangle surface, which is not read; only triangle surfaces are");
    if (std::memcmp(magic, kTriangleMagic, 3) != 0)
        return fail("it does not begin as a FreeSurfer triangle surface");
    std::string line;
    if (!ReadLine(f, line) || !ReadLine(f, line))
        return fail("its \"created by\" line does not end");

    uint8_t counts[8];
    if (std::fread(counts, 1, 8, f) != 8) return fail("the file ends before its counts");
    const int32_t vertexCount = int32_t(GetBE32(counts));
    const int32_t faceCount = int32_t(GetBE32(counts + 4));
    if (vertexCount < 0 || faceCount < 0)
        return fail(Format("its counts (%d vertices, %d faces) are negative", int(vertexCount),
                           int(faceCount)));
    const long long needed = 12LL * vertexCount + 12LL * faceCount;
    const long long left = BytesLeftInFile(f);
    if (left >= 0 && needed > left)
        return fail(
            Format("it claims %d vertices and %d faces (%lld bytes) but holds %lld bytes "
                   "after its counts",
                   int(vertexCount), int(faceCount), needed, left));

    IndexedSurface s;
    try {
        // Reserved only when the file is known to hold that much.
        if (left >= 0) {
            s.points.reserve(size_t(vertexCount));
            s.triangles.reserve(size_t(faceCount));
        }
        if (!ReadTriples(f, size_t(vertexCount), [&](size_t, uint32_t x, uint32_t y, uint32_t z) {
                s.points.push_back({BitsFloat(x), BitsFloat(y), BitsFloat(z)});
            }))
            return fail("the file ends inside its vertices");
        if (!ReadTriples(f, size_t(faceCount), [&](size_t, uint32_t a, uint32_t b, uint32_t c) {
                s.triangles.push_back({int32_t(a), int32_t(b), int32_t(c)});
            }))
            return fail("the file ends inside its faces");
    } catch (const std::bad_alloc&) {
        return fail("there is not enough memory");
    }

    for (size_t t = 0; t < s.triangles.size(); ++t)
        for (int32_t i : s.triangles[t])
            if (i < 0 || i >= vertexCount)
                return fail(Format("face %zu names vertex %d of %d", t, int(i), int(vertexCount)));

    const std::optional<Affine> toScanner = ToScanner(f);
    for (size_t v = 0; v < s.points.size(); ++v) {
        auto& p = s.points[v];
        if (toScanner) {
            const auto w = toScanner->Apply(p[0], p[1], p[2]);
            p = {float(w[0]), float(w[1]), float(w[2])};
        }
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
            return fail(Format("vertex %zu has a coordinate that is not a number", v));
    }
    // A geometry that mirrors surface RAS into scanner RAS turns the winding round.
    if (toScanner && Determinant3(*toScanner) < 0)
        for (auto& t : s.triangles) std::swap(t[1], t[2]);
    out = std::move(s);
    return {};
}

}  // namespace sulcan
