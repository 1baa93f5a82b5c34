/*
 * Reads NIfTI-1, NIfTI-2 and ANALYZE files through nifti2_io into a NiftiScan of float voxels.
 * Reading goes in stages: the raw header is checked before the library can mend it, then the
 * parsed header is checked for dimensions, type and size and a voxel-to-world transform is chosen,
 * and only then is one 3-D brick read and converted to floats with the file's scaling. Each
 * failure comes back as a NiftiReadResult whose status and detail NiftiReadMessage turns into a
 * sentence. Both readers fill a local NiftiScan and move it into the caller's object only on
 * success.
 */
#include "scan/nifti_scan.h"

#include <nifti2_io.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "platform/format.h"
#include "platform/text.h"

namespace sulcan {

namespace {

// Lets unique_ptr release images with nifti_image_free, so every early return frees the header and
// any data.
struct ImageDeleter {
    void operator()(nifti_image* nim) const { nifti_image_free(nim); }
};
using ImagePtr = std::unique_ptr<nifti_image, ImageDeleter>;

// Falls back to the numeric code when the library has no name for it.
std::string TypeName(int datatype) {
    const char* name = nifti_datatype_string(datatype);
    return name ? name : Format("code %d", datatype);
}

// Must list exactly the types that have a case in ConvertValues; a type accepted here without one
// would leave its voxels at 0.0f.
bool SupportedType(int datatype) {
    switch (datatype) {
        case NIFTI_TYPE_UINT8: case NIFTI_TYPE_INT8: case NIFTI_TYPE_INT16:
        case NIFTI_TYPE_UINT16: case NIFTI_TYPE_INT32: case NIFTI_TYPE_UINT32:
        case NIFTI_TYPE_FLOAT32: case NIFTI_TYPE_FLOAT64:
            return true;
        default:
            return false;
    }
}

// Every code not listed, unknown ones included, is reported as NIfTI-2.
std::string FileTypeName(int type) {
    switch (type) {
        case NIFTI_FTYPE_ANALYZE: return "ANALYZE 7.5";
        case NIFTI_FTYPE_NIFTI1_1: case NIFTI_FTYPE_NIFTI1_2: return "NIfTI-1";
        case NIFTI_FTYPE_ASCII: return "NIfTI-1 (ASCII)";
        default: return "NIfTI-2";
    }
}

Affine AffineOf(const nifti_dmat44& m) {
    Affine a;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) a.m[r][c] = m.m[r][c];
    return a;
}

// A transform counts only if it has an inverse; the inverse itself is thrown away.
bool Usable(const Affine& a) {
    Affine inverse;
    return Invert(a, inverse);
}

// The sform when its code is set and it can be inverted, else the qform likewise, else the
// voxel sizes alone (orientation unknown).
NiftiReadResult ChooseTransform(const nifti_image& nim, NiftiScan& scan) {
    // The table's order gives the sform priority over the qform.
    const struct {
        int code;
        Affine matrix;
        const char* name;
    } transforms[] = {{nim.sform_code, AffineOf(nim.sto_xyz), "sform"},
                      {nim.qform_code, AffineOf(nim.qto_xyz), "qform"}};
    for (const auto& t : transforms) {
        // A code of 0 or less means the form is not set.
        if (t.code <= 0) continue;
        if (Usable(t.matrix)) {
            scan.orientationFrom = t.name;
            scan.voxelToWorld = t.matrix;
            return {};
        }
        // A set but singular form only adds a note, and the loop goes on to the next one.
        scan.notes.push_back(Format("The %s cannot be inverted and is ignored.", t.name));
    }
    // The fallback is a diagonal of voxel sizes; the sign of pixdim is dropped, so a flipped axis
    // is not kept.
    Affine sizes;
    for (int i = 0; i < 3; ++i) {
        const double d = std::abs(nim.pixdim[i + 1]);
        // Sizes outside 1e-6 to 1e6, e.g. a pixdim of 0, refuse the file instead of giving a
        // degenerate transform.
        if (!std::isfinite(d) || d < 1e-6 || d > 1e6)
            return {NiftiReadStatus::BadGeometry, Format("pixdim[%d] = %g", i + 1, nim.pixdim[i + 1])};
        sizes.m[i][i] = d;
    }
    scan.orientationFrom = "none";
    scan.voxelToWorld = sizes;
    scan.notes.push_back(
        "The file gives no orientation (no sform or qform): the axes are taken as they lie, "
        "and left and right may be swapped.");
    return {};
}

SourceScanHeader HeaderOf(const nifti_image& nim) {
    SourceScanHeader h;
    h.dims = {nim.nx, nim.ny, nim.nz};
    h.pixdim = {nim.pixdim[1], nim.pixdim[2], nim.pixdim[3]};
    h.datatype = TypeName(nim.datatype);
    h.xyzUnits = nim.xyz_units;
    h.sformCode = nim.sform_code;
    h.sform = AffineOf(nim.sto_xyz);
    h.qformCode = nim.qform_code;
    h.quatern[0] = nim.quatern_b, h.quatern[1] = nim.quatern_c, h.quatern[2] = nim.quatern_d;
    h.qoffset[0] = nim.qoffset_x, h.qoffset[1] = nim.qoffset_y, h.qoffset[2] = nim.qoffset_z;
    h.qfac = nim.qfac;
    return h;
}

NiftiReadResult CheckHeader(const nifti_image& nim, NiftiScan& scan) {
    if (nim.nx < 1 || nim.ny < 1 || nim.nz < 1)
        return {NiftiReadStatus::BadDimensions,
                Format("%lldx%lldx%lld", (long long)nim.nx, (long long)nim.ny, (long long)nim.nz)};
    // Only dimensions 5 to 7 are refused; the 4th (nt) is the count of volumes.
    for (int64_t extra : {nim.nu, nim.nv, nim.nw})
        if (extra > 1) return {NiftiReadStatus::TooManyDimensions, Format("%lld", (long long)nim.ndim)};
    if (!SupportedType(nim.datatype))
        return {NiftiReadStatus::UnsupportedType, TypeName(nim.datatype)};
    // Compares by division so the product is never formed when it would exceed kMaxScanVoxels: nx
    // > L / ny holds exactly when nx * ny > L, and once that passes nx * ny is at most L, so the
    // second product is safe too.
    if (nim.nx > kMaxScanVoxels / nim.ny || nim.nx * nim.ny > kMaxScanVoxels / nim.nz)
        return {NiftiReadStatus::TooLarge, Format("%lldx%lldx%lld", (long long)nim.nx,
                                                  (long long)nim.ny, (long long)nim.nz)};
    scan.dims = {nim.nx, nim.ny, nim.nz};
    // An nt of 0 or 1 both mean a single volume.
    scan.volumes = std::max<int64_t>(nim.nt, 1);
    scan.header = HeaderOf(nim);
    scan.fileType = FileTypeName(nim.nifti_type);
    return ChooseTransform(nim, scan);
}

// The library mends some fields as it reads (a dimension below 1, a voxel size that is not a
// number); a file that needs mending is damaged, so the raw header is checked first.
template <typename Header>
NiftiReadResult CheckRawHeader(const Header& h) {
    // Works for both header versions, whose dim fields have different widths, by widening to
    // int64_t; dim[0] counts the dimensions used, from 1 to 7.
    const int64_t ndim = int64_t(h.dim[0]);
    if (ndim < 1 || ndim > 7) return {NiftiReadStatus::BadDimensions, Format("dim[0] = %lld", (long long)ndim)};
    for (int64_t d = 1; d <= ndim; ++d)
        if (int64_t(h.dim[d]) < 1)
            return {NiftiReadStatus::BadDimensions,
                    Format("dim[%lld] = %lld", (long long)d, (long long)h.dim[d])};
    // Only the three spatial voxel sizes are checked here; their range is checked later, and only
    // when no transform is usable.
    for (int d = 1; d <= 3; ++d)
        if (!std::isfinite(double(h.pixdim[d])))
            return {NiftiReadStatus::BadGeometry, Format("pixdim[%d] is not a number", d)};
    return {};
}

NiftiReadResult CheckRawHeader(const std::string& path) {
    int version = 0;
    void* raw = nifti_read_header(path.c_str(), &version, 1);
    if (!raw) return {NiftiReadStatus::Unreadable, ""};
    // The version the library reports picks the struct the raw bytes are read as.
    NiftiReadResult r = version == 2 ? CheckRawHeader(*static_cast<nifti_2_header*>(raw))
                                     : CheckRawHeader(*static_cast<nifti_1_header*>(raw));
    std::free(raw);
    return r;
}

ImagePtr ReadHeaderImage(const std::string& path, NiftiReadResult& result, NiftiScan& scan) {
    // Called first so that the library prints nothing while the header is read.
    QuietNiftiLibrary();
    result = CheckRawHeader(path);
    if (!result) return nullptr;
    // A read_data of 0 reads the header only; the voxels are read later, one brick at a time.
    ImagePtr nim(nifti_image_read(path.c_str(), 0));
    if (!nim) {
        result = {NiftiReadStatus::Unreadable, ""};
        return nullptr;
    }
    result = CheckHeader(*nim, scan);
    return result ? std::move(nim) : nullptr;
}

// Scaling applies only for a finite, non-zero slope and a finite intercept that are not the
// identity; a slope of 0 means unscaled. Example: int16 100 with slope 0.5 and intercept -10
// becomes 40.
template <typename T>
void Convert(const void* raw, int64_t n, double slope, double inter, float* out) {
    const T* in = static_cast<const T*>(raw);
    const bool scaled = slope != 0 && std::isfinite(slope) && std::isfinite(inter) &&
                        !(slope == 1 && inter == 0);
    for (int64_t i = 0; i < n; ++i) {
        double v = double(in[i]);
        if (scaled) v = v * slope + inter;
        const float f = float(v);  // finite doubles beyond the float range become infinite
        // Non-finite results, NaN in float files or values past the float range, become 0 so later
        // sums stay finite.
        out[i] = std::isfinite(f) ? f : 0.0f;
    }
}

// CheckHeader already refused other types, so one of these cases always runs.
void ConvertValues(const nifti_image& nim, const void* raw, int64_t n, float* out) {
    const double s = nim.scl_slope, b = nim.scl_inter;
    switch (nim.datatype) {
        case NIFTI_TYPE_UINT8: Convert<uint8_t>(raw, n, s, b, out); break;
        case NIFTI_TYPE_INT8: Convert<int8_t>(raw, n, s, b, out); break;
        case NIFTI_TYPE_INT16: Convert<int16_t>(raw, n, s, b, out); break;
        case NIFTI_TYPE_UINT16: Convert<uint16_t>(raw, n, s, b, out); break;
        case NIFTI_TYPE_INT32: Convert<int32_t>(raw, n, s, b, out); break;
        case NIFTI_TYPE_UINT32: Convert<uint32_t>(raw, n, s, b, out); break;
        case NIFTI_TYPE_FLOAT32: Convert<float>(raw, n, s, b, out); break;
        case NIFTI_TYPE_FLOAT64: Convert<double>(raw, n, s, b, out); break;
    }
}

// An image file too short for the volume asked for is refused before its memory is taken.
// A compressed file cannot be longer than about 1032 times its size unpacked (deflate's limit).
bool ImageFileLongEnough(const nifti_image& nim, int volume) {
    // Without an image file name, or when its size cannot be read, the check passes and the read
    // decides.
    if (!nim.iname) return true;
    std::error_code ec;
    const auto size = std::filesystem::file_size(nim.iname, ec);
    if (ec) return true;  // the read itself reports it
    // Volumes before the one asked for precede it in the file. Example: 256x256x100 int16, volume
    // 2, offset 352 needs 352 + 13,107,200 * 3 = 39,321,952 bytes.
    const int64_t needed = nim.iname_offset + nim.nx * nim.ny * nim.nz * int64_t(nim.nbyper) * (volume + 1);
    if (nifti_is_gzfile(nim.iname)) return int64_t(size) * 1032 + 1024 >= needed;
    return nim.iname_offset >= 0 && int64_t(size) >= needed;
}

// Frees the read bricks on every exit from the try block, a bad_alloc included.
struct BrickList {
    nifti_brick_list list{};
    ~BrickList() { nifti_free_NBL(&list); }
};

}  // namespace

void QuietNiftiLibrary() {
    // The static initializer runs once per process, and C++ makes that thread-safe.
    static const bool quiet = [] {
        nifti_set_debug_level(0);
        return true;
    }();
    (void)quiet;
}

NiftiReadResult ReadNiftiHeader(const std::string& path, NiftiScan& out) {
    NiftiScan scan;
    NiftiReadResult result;
    // Reads and checks only the header; the returned image is freed here and no voxels are read.
    if (!ReadHeaderImage(path, result, scan)) return result;
    out = std::move(scan);
    return result;
}

NiftiReadResult ReadNiftiScan(const std::string& path, int volume, NiftiScan& out) {
    NiftiScan scan;
    NiftiReadResult result;
    ImagePtr header = ReadHeaderImage(path, result, scan);
    if (!header) return result;
    if (volume < 0 || volume >= scan.volumes)
        return {NiftiReadStatus::VolumeOutOfRange, Format("%lld", (long long)scan.volumes)};
    const int64_t voxels = scan.dims[0] * scan.dims[1] * scan.dims[2];
    // Checked before the resize so that a truncated file does not first take the memory of a whole
    // volume.
    if (!ImageFileLongEnough(*header, volume)) return {NiftiReadStatus::ShortData, ""};
    try {
        scan.values.resize(size_t(voxels));
        // One brick (3-D volume) is read, whatever the 4th dimension holds.
        BrickList bricks;
        const int64_t wanted = volume;
        ImagePtr nim(nifti_image_read_bricks(path.c_str(), 1, &wanted, &bricks.list));
        // The library must hand back exactly one brick with at least one volume's bytes, or the
        // conversion would read past it.
        if (!nim || bricks.list.nbricks != 1 || !bricks.list.bricks || !bricks.list.bricks[0] ||
            bricks.list.bsize < voxels * int64_t(nim->nbyper))
            return {NiftiReadStatus::ShortData, ""};
        // The scaling comes from the image read with the brick.
        ConvertValues(*nim, bricks.list.bricks[0], voxels, scan.values.data());
    } catch (const std::bad_alloc&) {
        return {NiftiReadStatus::OutOfMemory, ""};
    }
    scan.volumeIndex = volume;
    if (scan.volumes > 1)
        scan.notes.push_back(Format("The file holds %lld volumes; volume %d is used.",
                                    (long long)scan.volumes, volume));
    out = std::move(scan);
    return result;
}

std::string NiftiReadMessage(const NiftiReadResult& r, const std::string& path) {
    switch (r.status) {
        case NiftiReadStatus::Ok: return {};
        case NiftiReadStatus::Unreadable:
            return Format("%s is not a NIfTI or ANALYZE file that can be read.", path.c_str());
        case NiftiReadStatus::BadDimensions:
            return Format("%s has invalid dimensions (%s).", path.c_str(), r.detail.c_str());
        case NiftiReadStatus::TooManyDimensions:
            return Format("%s holds %s-D data; only 3-D and 4-D scans can be imported.",
                          path.c_str(), r.detail.c_str());
        case NiftiReadStatus::UnsupportedType:
            return Format("%s holds data of type %s, which cannot be imported (integers and "
                          "real numbers can; RGB and complex data cannot).",
                          path.c_str(), r.detail.c_str());
        case NiftiReadStatus::VolumeOutOfRange:
            return Format("%s holds %s volume(s); volumes are counted from 0.", path.c_str(),
                          r.detail.c_str());
        case NiftiReadStatus::TooLarge:
            return Format("%s is too large to import (%s voxels).", path.c_str(), r.detail.c_str());
        case NiftiReadStatus::BadGeometry:
            return Format("%s has no orientation and no valid voxel size (%s).", path.c_str(),
                          r.detail.c_str());
        case NiftiReadStatus::ShortData:
            return Format("The voxels of %s could not be read: the file is truncated or damaged.",
                          path.c_str());
        case NiftiReadStatus::OutOfMemory:
            return Format("There is not enough memory to read %s.", path.c_str());
    }
    return {};
}

std::optional<std::string> NiftiStem(const std::string& path) {
    for (const char* ending : {".nii.gz", ".nii", ".hdr.gz", ".hdr", ".img.gz", ".img"})
        if (EndsWithNoCase(path, ending)) return path.substr(0, path.size() - std::strlen(ending));
    return std::nullopt;
}

}  // namespace sulcan
