// Writing and reading a surface of about 10^6 triangles in every format of other tools, next
// to a raw write and read of the same point and triangle bytes; one JSON line per measurement
// (best of three), for the table beside nibabel's GIFTI (bench/peers/nibabel_gifti.py, which
// reads the raw arrays this program leaves in the folder).
//
// usage: sulcan-bench-surfaces FOLDER
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "mesh/surface_formats.h"
#include "platform/byte_io.h"

using namespace sulcan;

namespace {

// A sphere of rings x segments points, two triangles per quad, wound outward.
IndexedSurface Sphere(int rings, int segments) {
    IndexedSurface s;
    for (int r = 0; r < rings; ++r) {
        // Each ring sits half a step off the poles, so no ring collapses onto a pole point: with
        // 708 rings, ring 0 has theta = pi * 0.5 / 708 and the last has pi * 707.5 / 708.
        const double theta = std::numbers::pi * (r + 0.5) / rings;
        for (int k = 0; k < segments; ++k) {
            const double phi = 2 * std::numbers::pi * k / segments;
            s.points.push_back({float(80 * std::sin(theta) * std::cos(phi)),
                                float(80 * std::sin(theta) * std::sin(phi)),
                                float(80 * std::cos(theta))});
            // Red and green wrap every 256 rings and segments, and blue is fixed, so neighbouring
            // points get different colours.
            s.colours.push_back({uint8_t(r % 256), uint8_t(k % 256), 128});
        }
    }
    // Taking k modulo segments makes the last quad of a ring reuse point 0 of that ring, which
    // closes the seam at phi = 2 pi.
    auto at = [&](int r, int k) { return int32_t(r * segments + (k % segments)); };
    // The loop covers only rings - 1 bands and puts no cap on the first or last ring, so the count
    // is 2 * (rings - 1) * segments.
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < segments; ++k) {
            // Each quad is split along its diagonal from (r, k) to (r + 1, k + 1).
            s.triangles.push_back({at(r, k), at(r + 1, k), at(r + 1, k + 1)});
            s.triangles.push_back({at(r, k), at(r + 1, k + 1), at(r, k + 1)});
        }
    return s;
}

template <typename F>
double Best(F&& work) {
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!work()) return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void Print(const std::string& name, double seconds, size_t triangles) {
    std::printf("{\"name\": \"%s\", \"seconds\": %.6f, \"triangles\": %zu}\n", name.c_str(),
                seconds, triangles);
}

bool RawWrite(const std::string& path, const IndexedSurface& s) {
    ReplacingFile f(path, "wb");
    ByteWriter w(f.get());
    // Counts 12 bytes per point and per triangle, as three 4-byte values each; Commit runs only
    // after both writes succeed.
    return w.Bytes(s.points.data(), s.points.size() * 12) &&
           w.Bytes(s.triangles.data(), s.triangles.size() * 12) && f.Commit();
}

// Reads into the arrays `s` already holds, so `s` must already have the written counts; that is
// why `back` starts as a copy of the sphere.
bool RawRead(const std::string& path, IndexedSurface& s) {
    File f(path, "rb");
    return f && std::fread(s.points.data(), 12, s.points.size(), f.get()) == s.points.size() &&
           std::fread(s.triangles.data(), 12, s.triangles.size(), f.get()) == s.triangles.size();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    const IndexedSurface sphere = Sphere(708, 708);  // 1,000,000 triangles
    // For 708 x 708 this is 2 * 707 * 708 = 1,001,112 triangles, the count every line reports.
    const size_t n = sphere.triangles.size();
    const std::string raw = folder + "/surface.raw";
    Print("raw_write_surface", Best([&] { return RawWrite(raw, sphere); }), n);
    IndexedSurface back = sphere;
    Print("raw_read_surface", Best([&] { return RawRead(raw, back); }), n);

    const struct {
        SurfaceFormat format;
        const char* file;
    } formats[] = {{SurfaceFormat::Gifti, "surface.surf.gii"}, {SurfaceFormat::FreeSurfer, "lh.white"},
                   {SurfaceFormat::Stl, "surface.stl"}, {SurfaceFormat::Obj, "surface.obj"},
                   {SurfaceFormat::Ply, "surface.ply"}};
    for (const auto& f : formats) {
        const std::string path = folder + "/" + f.file;
        const std::string name = SurfaceFormatName(f.format);
        // Each format writes the same file path three times, and the reads below then time the
        // last copy.
        const double write = Best([&] {
            switch (f.format) {
                case SurfaceFormat::Gifti: return bool(WriteGiftiSurface(path, sphere, {}));
                case SurfaceFormat::FreeSurfer: return bool(WriteFreeSurferSurface(path, sphere, {}));
                case SurfaceFormat::Stl: return bool(WriteStlSurface(path, sphere));
                case SurfaceFormat::Obj: return bool(WriteObjSurface(path, sphere));
                // Ply is the only format left in the table.
                default: return bool(WritePlySurface(path, sphere));
            }
        });
        Print("sulcan_write_" + name, write, n);
        const double read = Best([&] {
            // Each run reads into a new, empty surface.
            IndexedSurface s;
            return bool(ReadIndexedSurface(path, f.format, s));
        });
        Print("sulcan_read_" + name, read, n);
    }
    // The arrays for nibabel's peer: float32 points, int32 triangles.
    File points((folder + "/sphere_points.f32").c_str(), "wb"), triangles((folder + "/sphere_triangles.i32").c_str(), "wb");
    // Uses the same 12-byte records as RawWrite, split into a points file and a triangles file.
    std::fwrite(sphere.points.data(), 12, sphere.points.size(), points.get());
    std::fwrite(sphere.triangles.data(), 12, sphere.triangles.size(), triangles.get());
    return 0;
}
