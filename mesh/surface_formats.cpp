/*
 * Maps surface formats to and from names and file endings, builds the matrix that moves the
 * build's millimetre points into a chosen frame, and sends reads and writes to the right format.
 * .QxM and VRML go straight to their own mesh readers and writers and keep the build's
 * millimetres. Every other format passes through an IndexedSurface: WriteIndexed converts the
 * mesh, moves it with MillimetresTo and TransformSurface, then calls that format's writer.
 * ReadSurfaceFile reads into an IndexedSurface and lets FromIndexedSurface make the mesh. Failures
 * come back as text, in SurfaceFileResult or the caller's error string.
 */
#include "mesh/surface_formats.h"

#include <cmath>

#include "mesh/mesh_files.h"
#include "platform/format.h"
#include "platform/text.h"
#include "volume/file_error.h"
#include "volume/scan_sidecar.h"

namespace sulcan {

namespace {

struct FormatName {
    SurfaceFormat format;
    const char* name;
};
// One table serves both directions: SurfaceFormatNamed matches a lowercased name against it, and
// SurfaceFormatName returns the first entry with that format, or "" when none has it.
constexpr FormatName kFormatNames[] = {
    {SurfaceFormat::Qxm, "qxm"},   {SurfaceFormat::Vrml, "vrml"},
    {SurfaceFormat::Gifti, "gifti"}, {SurfaceFormat::FreeSurfer, "freesurfer"},
    {SurfaceFormat::Stl, "stl"},   {SurfaceFormat::Obj, "obj"},
    {SurfaceFormat::Ply, "ply"},
};

struct Ending {
    const char* ending;
    SurfaceFormat format;
};
// FreeSurfer names its surfaces lh.white, rh.pial, ...: the part after the dot.
constexpr Ending kEndings[] = {
    {".gii", SurfaceFormat::Gifti},      {".stl", SurfaceFormat::Stl},
    {".obj", SurfaceFormat::Obj},        {".ply", SurfaceFormat::Ply},
    {".wrl", SurfaceFormat::Vrml},       {".white", SurfaceFormat::FreeSurfer},
    {".pial", SurfaceFormat::FreeSurfer}, {".inflated", SurfaceFormat::FreeSurfer},
    {".sphere", SurfaceFormat::FreeSurfer}, {".reg", SurfaceFormat::FreeSurfer},
    {".orig", SurfaceFormat::FreeSurfer}, {".smoothwm", SurfaceFormat::FreeSurfer},
    {".midthickness", SurfaceFormat::FreeSurfer},
};

// Only the three diagonal entries are set; every other entry keeps Affine's default.
Affine Scaling(const std::array<double, 3>& s) {
    Affine a;
    for (int i = 0; i < 3; ++i) a.m[i][i] = s[size_t(i)];
    return a;
}

SurfaceFileResult WriteIndexed(const std::string& path, const SurfaceMesh& mesh,
                               const SurfaceExport& how) {
    IndexedSurface surface = ToIndexedSurface(mesh);
    // The scan reaches the writer only in the World frame. Without a scan, MillimetresTo returns
    // Affine{} and space.scan is null, so no world geometry is claimed for points that were never
    // moved.
    TransformSurface(surface, MillimetresTo(how.frame, how.voxelSize, how.scan));
    const SurfaceSpace space{how.frame == SurfaceFrame::World ? how.scan : nullptr};
    switch (how.format) {
        case SurfaceFormat::Gifti: return WriteGiftiSurface(path, surface, space);
        case SurfaceFormat::FreeSurfer: return WriteFreeSurferSurface(path, surface, space);
        case SurfaceFormat::Stl: return WriteStlSurface(path, surface);
        case SurfaceFormat::Obj: return WriteObjSurface(path, surface);
        case SurfaceFormat::Ply: return WritePlySurface(path, surface);
        default: return {"not a format of other tools"};
    }
}

}  // namespace

// The first ending that matches, ignoring case, wins, so "lh.surf.gii" is GIFTI through ".gii". A
// name with no listed ending, even an empty one, falls to Qxm.
SurfaceFormat SurfaceFormatOfName(const std::string& path) {
    for (const Ending& e : kEndings)
        if (EndsWithNoCase(path, e.ending)) return e.format;
    return SurfaceFormat::Qxm;
}

std::optional<SurfaceFormat> SurfaceFormatNamed(const std::string& name) {
    for (const FormatName& f : kFormatNames)
        if (ToLower(name) == f.name) return f.format;
    return std::nullopt;
}

const char* SurfaceFormatName(SurfaceFormat format) {
    for (const FormatName& f : kFormatNames)
        if (f.format == format) return f.name;
    return "";
}

// Unlike format names, these are compared exactly, so "MM" gives nothing.
std::optional<SurfaceFrame> SurfaceFrameNamed(const std::string& name) {
    if (name == "voxel") return SurfaceFrame::Voxel;
    if (name == "mm") return SurfaceFrame::Millimetre;
    if (name == "world") return SurfaceFrame::World;
    return std::nullopt;
}

// For example, voxel edges {0.5, 0.5, 2} give the diagonal 2, 2, 0.5, so the point (10, 10, 10) mm
// becomes voxel (20, 20, 5). World applies anatomyToWorld to those voxel coordinates. Millimetre,
// and World without a scan, return Affine{}, which TransformSurface skips.
Affine MillimetresTo(SurfaceFrame frame, const std::array<double, 3>& voxelSize,
                     const ScanGeometry* scan) {
    const Affine toVoxel = Scaling({1 / voxelSize[0], 1 / voxelSize[1], 1 / voxelSize[2]});
    switch (frame) {
        case SurfaceFrame::Voxel: return toVoxel;
        case SurfaceFrame::World: return scan ? scan->anatomyToWorld * toVoxel : Affine{};
        default: return Affine{};
    }
}

// Points are stored back as float. If the matrix cannot be inverted, the points are already moved
// and the normals and winding stay as they were.
void TransformSurface(IndexedSurface& surface, const Affine& matrix) {
    if (matrix == Affine{}) return;
    for (auto& p : surface.points) {
        const auto w = matrix.Apply(p[0], p[1], p[2]);
        p = {float(w[0]), float(w[1]), float(w[2])};
    }
    Affine inverse;
    if (!Invert(matrix, inverse)) return;
    for (auto& n : surface.normals) {
        // The inverse transpose: column r of the inverse.
        double t[3];
        for (int r = 0; r < 3; ++r)
            t[r] = inverse.m[0][r] * n[0] + inverse.m[1][r] * n[1] + inverse.m[2][r] * n[2];
        const double length = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        // A zero-length normal is left as it is rather than divided by zero.
        if (length > 0) n = {float(t[0] / length), float(t[1] / length), float(t[2] / length)};
    }
    const auto& m = matrix.m;
    // Only the 3x3 linear part counts. Scaling x by -1 gives det -1, so each triangle swaps its
    // second and third corners to keep winding outward.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det < 0)
        for (auto& t : surface.triangles) std::swap(t[1], t[2]);
}

SurfaceFileResult WriteSurfaceFile(const std::string& path, const SurfaceMesh& mesh,
                                   const SurfaceExport& how) {
    switch (how.format) {
        case SurfaceFormat::Qxm:
            if (WriteQxmFile(mesh, how.settings, path)) return {};
            // errno is read straight after the failed write, so that the message names its cause.
            return {Format("Writing %s failed: %s", path.c_str(), FileErrorTextOfErrno(errno))};
        case SurfaceFormat::Vrml:
            if (WriteVrmlFile(mesh, path, nullptr)) return {};
            return {Format("Writing %s failed: %s", path.c_str(), FileErrorTextOfErrno(errno))};
        // Every format of other tools goes through the frame transform in WriteIndexed.
        default: return WriteIndexed(path, mesh, how);
    }
}

SurfaceFileResult ReadIndexedSurface(const std::string& path, SurfaceFormat format,
                                     IndexedSurface& out) {
    switch (format) {
        case SurfaceFormat::Gifti: return ReadGiftiSurface(path, out);
        case SurfaceFormat::FreeSurfer: return ReadFreeSurferSurface(path, out);
        case SurfaceFormat::Stl: return ReadStlSurface(path, out);
        case SurfaceFormat::Obj: return ReadObjSurface(path, out);
        case SurfaceFormat::Ply: return ReadPlySurface(path, out);
        default: return {"not a format of other tools"};
    }
}

// Reading never transforms points. A file that reads without error but that FromIndexedSurface
// turns into no mesh gets its own message, separate from the reader's errors.
std::unique_ptr<SurfaceMesh> ReadSurfaceFile(const std::string& path, SurfaceFormat format,
                                             std::string& error) {
    std::unique_ptr<SurfaceMesh> mesh;
    if (format == SurfaceFormat::Qxm) {
        mesh = ReadQxmFile(path);
        if (!mesh) error = Format("%s: %s", path.c_str(), msg::mesh_files::kReadError);
        return mesh;
    }
    if (format == SurfaceFormat::Vrml) {
        mesh = ReadVrmlFile(path, nullptr);
        if (!mesh) error = Format("%s: %s", path.c_str(), msg::mesh_files::kVrmlLoadError);
        return mesh;
    }
    IndexedSurface surface;
    if (const SurfaceFileResult read = ReadIndexedSurface(path, format, surface); !read) {
        error = read.error;
        return nullptr;
    }
    mesh = FromIndexedSurface(surface);
    if (!mesh) error = Format("%s holds no surface that can be shown.", path.c_str());
    return mesh;
}

}  // namespace sulcan
