/*
 * Writes anatomy-grid results back out as NIfTI-1 files that line up with the scan they came from.
 * Export either writes the anatomy grid as it is when there is no geometry, or first moves the
 * values onto the source grid with ToSourceGrid. ToSourceGrid undoes the import's axis permutation
 * and flips with a strided copy, or, for a resampled import, takes the nearest anatomy voxel for
 * each source voxel. WriteVolume fills the header through SetHeader, writes a ".part" file beside
 * the destination, closes it with a check and only then renames it into place.
 * GeometryForOrientation builds an artificial source geometry for an axis code, and
 * WriteLabelColourTables writes two colour tables beside a label export.
 */
#include "scan/scan_export.h"

#include <nifti2_io.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/byte_io.h"
#include "platform/format.h"
#include "scan/nifti_scan.h"
#include "scan/strided_copy.h"
#include "volume/file_error.h"

namespace sulcan {

// Any tissue other than the three named ones falls to kLabelUnknown, so the exported values are
// always 0..3.
uint8_t ExportLabelOf(uint8_t classByte) {
    switch (TissueOf(classByte)) {
        case White: return kLabelWhite;
        case Gray: return kLabelGray;
        case Csf: return kLabelCsf;
        default: return kLabelUnknown;  // unknown, candidates of a growth never finished
    }
}

// The result has the same size and voxel order as the classification, with one label per class
// byte.
std::vector<uint8_t> ExportLabels(const std::vector<uint8_t>& classification) {
    std::vector<uint8_t> out(classification.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = ExportLabelOf(classification[i]);
    return out;
}

// Follows the same precedence the import recorded. The stored sform is returned as is, and the
// qform is rebuilt by the library from the quaternion, the offsets, the voxel sizes and qfac. With
// neither, the result is a default Affine whose diagonal holds the absolute voxel sizes.
Affine SourceVoxelToWorld(const ScanGeometry& g) {
    const SourceScanHeader& s = g.source;
    if (g.orientationFrom == "sform") return s.sform;
    Affine a;
    if (g.orientationFrom == "qform") {
        const nifti_dmat44 q = nifti_quatern_to_dmat44(
            s.quatern[0], s.quatern[1], s.quatern[2], s.qoffset[0], s.qoffset[1], s.qoffset[2],
            s.pixdim[0], s.pixdim[1], s.pixdim[2], s.qfac);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) a.m[r][c] = q.m[r][c];
        return a;
    }
    for (int i = 0; i < 3; ++i) a.m[i][i] = std::abs(s.pixdim[i]);
    return a;
}

namespace {

// The inverse of the import's FillPermuted. For source axis s = mapping.source[a], one step along
// s moves one anatomy stride along a, negated when a is flipped, and base starts at the far end of
// each flipped axis. StridedCopy then walks the source grid x fastest. Example: anatomy 4x3x2,
// with anatomy axis 0 taken from source axis 2 and flipped, gives step[2] = -1 and base 3, so
// source k = 0 reads anatomy x = 3.
template <typename T>
std::vector<T> Unpermute(const std::vector<T>& values, const VolumeDims& dims,
                         const ScanGeometry& g) {
    const auto& src = g.source.dims;
    const int64_t anatomyStride[3] = {1, dims.x, int64_t(dims.x) * dims.y};
    const int64_t anatomyDims[3] = {dims.x, dims.y, dims.z};
    std::array<int64_t, 3> step = {0, 0, 0};
    int64_t base = 0;
    for (int a = 0; a < 3; ++a) {
        const int s = g.mapping.source[a];
        step[s] = g.mapping.flip[a] ? -anatomyStride[a] : anatomyStride[a];
        if (g.mapping.flip[a]) base += (anatomyDims[a] - 1) * anatomyStride[a];
    }
    // The source dimensions are a permutation of the anatomy's, so both vectors hold the same
    // voxel count.
    std::vector<T> out(size_t(src[0] * src[1] * src[2]));
    StridedCopy(values.data(), base, step, out.data(), src);
    return out;
}

// Maps each source voxel centre into anatomy voxel coordinates through world space, then rounds
// half up with floor(p + 0.5). Example: -0.4 becomes 0 and stays inside, while -0.6 becomes -1, so
// that source voxel keeps the 0 it was given.
template <typename T>
std::vector<T> NearestFromResampled(const std::vector<T>& values, const VolumeDims& dims,
                                    const ScanGeometry& g) {
    const auto& src = g.source.dims;
    std::vector<T> out(size_t(src[0] * src[1] * src[2]), T(0));
    Affine worldToAnatomy;
    // If the anatomy matrix cannot be inverted, the whole source grid is returned as zeros.
    if (!Invert(g.anatomyToWorld, worldToAnatomy)) return out;  // checked when read
    const Affine sourceToAnatomy = worldToAnatomy * SourceVoxelToWorld(g);
    size_t i = 0;
    for (int64_t k = 0; k < src[2]; ++k)
        for (int64_t j = 0; j < src[1]; ++j)
            for (int64_t x = 0; x < src[0]; ++x, ++i) {
                const auto p = sourceToAnatomy.Apply(double(x), double(j), double(k));
                const double ax = std::floor(p[0] + 0.5), ay = std::floor(p[1] + 0.5),
                             az = std::floor(p[2] + 0.5);
                if (ax >= 0 && ay >= 0 && az >= 0 && ax < dims.x && ay < dims.y && az < dims.z)
                    out[i] = values[dims.index(int32_t(ax), int32_t(ay), int32_t(az))];
            }
    return out;
}

template <typename T>
std::vector<T> SourceGridOf(const std::vector<T>& values, const VolumeDims& dims,
                            const ScanGeometry& g) {
    return g.resampledMm > 0 ? NearestFromResampled(values, dims, g) : Unpermute(values, dims, g);
}

// Clears the data pointer before freeing, so the library does not release the vector that holds
// the caller's values.
struct ImageDeleter {
    void operator()(nifti_image* nim) const {
        nim->data = nullptr;  // the caller's buffer
        nifti_image_free(nim);
    }
};

// With a geometry, the source's voxel sizes, units, sform and qform are copied so that the export
// overlays the source scan in other tools. Without one, the voxel sizes are written in millimetres
// and both codes are 0, which means no orientation.
void SetHeader(nifti_image& nim, const ExportTarget& t) {
    if (const ScanGeometry* g = t.geometry) {
        const SourceScanHeader& s = g->source;
        for (int i = 0; i < 3; ++i) nim.pixdim[i + 1] = s.pixdim[i];
        nim.dx = s.pixdim[0], nim.dy = s.pixdim[1], nim.dz = s.pixdim[2];
        nim.xyz_units = s.xyzUnits;
        nim.sform_code = s.sformCode;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) nim.sto_xyz.m[r][c] = s.sform.m[r][c];
        nim.qform_code = s.qformCode;
        nim.quatern_b = s.quatern[0], nim.quatern_c = s.quatern[1], nim.quatern_d = s.quatern[2];
        nim.qoffset_x = s.qoffset[0], nim.qoffset_y = s.qoffset[1], nim.qoffset_z = s.qoffset[2];
        // Only the sign of qfac is kept, so a stored 0 is written as 1.
        nim.qfac = s.qfac < 0 ? -1 : 1;
    } else {
        for (int i = 0; i < 3; ++i) nim.pixdim[i + 1] = t.voxelSize[i];
        nim.dx = t.voxelSize[0], nim.dy = t.voxelSize[1], nim.dz = t.voxelSize[2];
        nim.xyz_units = NIFTI_UNITS_MM;
        nim.sform_code = 0;
        nim.qform_code = 0;
    }
    // snprintf cuts the description to the field's size and keeps the terminator. Passing it
    // through "%s" stops percent signs in it from acting as directives.
    std::snprintf(nim.descrip, sizeof nim.descrip, "%s", t.description.c_str());
    if (t.labels) {
        nim.intent_code = NIFTI_INTENT_LABEL;
        nim.cal_min = kLabelUnknown;
        // A label volume declares its display range as 0..3, the full span of the export labels.
        nim.cal_max = kLabelCsf;
    }
}

// "labels.nii.gz" -> "labels.part.nii.gz": the library picks the format from the ending.
std::string PartName(const std::string& path) {
    // Example: "out/labels.nii.gz" gives the base "out/labels", then "out/labels.part.nii.gz". The
    // part file sits in the same folder, so the rename below moves it into place.
    const bool gz = path.ends_with(".gz");
    const std::string base = NiftiBaseName(path);
    return base + ".part" + (gz ? ".nii.gz" : ".nii");
}

NiftiWriteResult WriteVolume(const std::string& path, const void* data, int datatype,
                             const std::array<int64_t, 3>& dims, const ExportTarget& target) {
    // The check is case-sensitive, and .hdr/.img pairs are refused here.
    if (!path.ends_with(".nii") && !path.ends_with(".nii.gz")) return {NiftiWriteStatus::BadName};
    QuietNiftiLibrary();
    // dim[0] holds the dimension count; dimensions 4 to 7 are set to 1.
    int64_t dim[8] = {3, dims[0], dims[1], dims[2], 1, 1, 1, 1};
    std::unique_ptr<nifti_image, ImageDeleter> nim(nifti_make_new_nim(dim, datatype, 0));
    if (!nim) return {NiftiWriteStatus::OutOfMemory};
    SetHeader(*nim, target);
    // The single-file NIfTI-1 type is forced whatever the new image defaulted to, matching the
    // .nii ending of the part name.
    nim->nifti_type = NIFTI_FTYPE_NIFTI1_1;
    const std::string part = PartName(path);
    if (nifti_set_filenames(nim.get(), part.c_str(), 0, 1) != 0) return {NiftiWriteStatus::BadName};
    nim->data = const_cast<void*>(data);
    // errno is cleared so that an error reported below comes from this write and not from an
    // earlier call.
    errno = 0;
    // 3: write the data and keep the file open for a checked close. Gzip level 1, as nibabel
    // writes: labels shrink about as well, at a fraction of the time.
    znzFile fp = nifti_image_write_hdr_img(nim.get(), 3, path.ends_with(".gz") ? "wb1" : "wb");
    const int openErrno = errno;
    bool ok = fp != nullptr;
    if (fp && Xznzclose(&fp) != 0) ok = false;
    // The close's errno is preferred, otherwise the one seen after writing; when neither is set,
    // EIO is reported below.
    const int error = errno ? errno : openErrno;
    // The destination is touched only after the part file was written and closed without error.
    if (ok && std::rename(part.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        // The part file is removed on every failure, including a failed rename.
        std::remove(part.c_str());
        return {NiftiWriteStatus::WriteFailed, error ? error : EIO};
    }
    return {};
}

// One entry per exported tissue label, shared by both colour table formats.
constexpr struct {
    uint8_t value;
    const char* name;
    uint8_t r, g, b;
} kLabelColours[] = {
    {kLabelWhite, "White matter", 245, 245, 245},
    {kLabelGray, "Gray matter", 205, 62, 78},
    {kLabelCsf, "CSF", 120, 18, 134},
};

// Fails if opening, writing or committing the file fails.
bool WriteText(const std::string& path, const std::string& text) {
    ReplacingFile file(path, "wb");
    if (!file) return false;
    ByteWriter w(file.get());
    return w.Bytes(text.data(), text.size()) && file.Commit();
}

}  // namespace

std::vector<uint8_t> ToSourceGrid(const std::vector<uint8_t>& values, const VolumeDims& dims,
                                  const ScanGeometry& geometry) {
    return SourceGridOf(values, dims, geometry);
}

std::vector<int16_t> ToSourceGrid(const std::vector<int16_t>& values, const VolumeDims& dims,
                                  const ScanGeometry& geometry) {
    return SourceGridOf(values, dims, geometry);
}

namespace {

// Without a geometry, the anatomy grid is written with its own dimensions. Otherwise the converted
// copy is written with the source's dimensions. An allocation failure in the conversion comes back
// as OutOfMemory rather than an exception.
template <typename T>
NiftiWriteResult Export(const std::string& path, const std::vector<T>& values,
                        const VolumeDims& dims, const ExportTarget& target, int datatype) {
    try {
        if (!target.geometry)
            return WriteVolume(path, values.data(), datatype, {dims.x, dims.y, dims.z}, target);
        const std::vector<T> source = ToSourceGrid(values, dims, *target.geometry);
        return WriteVolume(path, source.data(), datatype, target.geometry->source.dims, target);
    } catch (const std::bad_alloc&) {
        return {NiftiWriteStatus::OutOfMemory};
    }
}

}  // namespace

NiftiWriteResult ExportToNifti(const std::string& path, const std::vector<uint8_t>& values,
                               const VolumeDims& dims, const ExportTarget& target) {
    return Export(path, values, dims, target, NIFTI_TYPE_UINT8);
}

NiftiWriteResult ExportToNifti(const std::string& path, const std::vector<int16_t>& values,
                               const VolumeDims& dims, const ExportTarget& target) {
    return Export(path, values, dims, target, NIFTI_TYPE_INT16);
}

// Ok yields an empty message.
std::string NiftiWriteMessage(const NiftiWriteResult& r, const std::string& path) {
    switch (r.status) {
        case NiftiWriteStatus::Ok: return {};
        case NiftiWriteStatus::BadName:
            return Format("%s: a NIfTI export is named .nii or .nii.gz.", path.c_str());
        case NiftiWriteStatus::WriteFailed:
            return Format("Writing %s failed: %s", path.c_str(), FileErrorTextOfErrno(r.error));
        case NiftiWriteStatus::OutOfMemory:
            return Format("There is not enough memory to write %s.", path.c_str());
    }
    return {};
}

// Each letter sets one sform column to plus or minus a world axis. Example: "LPI" gives -1 at
// (0,0), (1,1) and (2,2). A second letter of the same pair, as in "RLA", is refused through
// worldUsed. Each column is then scaled by the voxel edge of the anatomy axis stored on it.
bool GeometryForOrientation(const std::string& code, const VolumeDims& anatomyDims,
                            const std::array<double, 3>& anatomyVoxelSize, ScanGeometry& out) {
    static constexpr char kPositive[] = "RAS", kNegative[] = "LPI";
    if (code.size() != 3) return false;
    Affine sform;
    std::array<bool, 3> worldUsed = {false, false, false};
    for (int c = 0; c < 3; ++c) {
        const char letter = char(std::toupper(static_cast<unsigned char>(code[c])));
        const char* p = std::strchr(kPositive, letter);
        const char* n = std::strchr(kNegative, letter);
        // Without the letter == 0 test, an embedded NUL would match the terminator of the string,
        // giving world index 3, which lies past worldUsed.
        if (letter == 0 || (!p && !n)) return false;
        const int world = int(p ? p - kPositive : n - kNegative);
        if (worldUsed[world]) return false;
        worldUsed[world] = true;
        for (int r = 0; r < 3; ++r) sform.m[r][c] = r == world ? (p ? 1 : -1) : 0;
    }
    ScanGeometry g;
    g.mapping = MappingFromVoxelToWorld(sform);
    const int64_t anatomy[3] = {anatomyDims.x, anatomyDims.y, anatomyDims.z};
    for (int a = 0; a < 3; ++a) {
        const int s = g.mapping.source[a];
        g.source.dims[s] = anatomy[a];
        g.source.pixdim[s] = anatomyVoxelSize[a];
        for (int r = 0; r < 3; ++r) sform.m[r][s] *= anatomyVoxelSize[a];
    }
    // Sets the translation to minus the sform applied to the centre index. Example: 256 voxels of
    // 1 mm along +R puts the centre at index 127.5, so the offset is -127.5.
    for (int r = 0; r < 3; ++r) {  // the volume's centre at the origin
        double centre = 0;
        for (int c = 0; c < 3; ++c) centre += sform.m[r][c] * double(g.source.dims[c] - 1) / 2;
        sform.m[r][3] = -centre;
    }
    g.source.datatype = "uint8";
    g.source.sformCode = g.source.qformCode = 1;  // scanner anatomical
    g.source.sform = sform;
    // The sform is copied into the library's matrix only to derive the quaternion. dx, dy and dz
    // are discarded because the voxel sizes are already in pixdim.
    const nifti_dmat44 m = [&] {
        nifti_dmat44 d;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) d.m[r][c] = sform.m[r][c];
        return d;
    }();
    double dx, dy, dz;
    nifti_dmat44_to_quatern(m, &g.source.quatern[0], &g.source.quatern[1], &g.source.quatern[2],
                            &g.source.qoffset[0], &g.source.qoffset[1], &g.source.qoffset[2], &dx,
                            &dy, &dz, &g.source.qfac);
    g.orientationFrom = "sform";
    g.anatomyDims = {anatomyDims.x, anatomyDims.y, anatomyDims.z};
    // Built the same way the import builds it, so exporting with this geometry follows the plain
    // permutation path.
    g.anatomyToWorld = sform * g.mapping.AnatomyToSource(g.source.dims);
    out = g;
    return true;
}

// A name without a NIfTI ending is returned unchanged.
std::string NiftiBaseName(const std::string& path) { return NiftiStem(path).value_or(path); }

// The ITK-SNAP lines mark each label visible and meshed. In the LUT, spaces in names become
// hyphens, so "Gray matter" is written as "Gray-matter" and keeps each name one column. If the
// second write fails, the first file may remain while the result is empty.
std::vector<std::string> WriteLabelColourTables(const std::string& niftiPath) {
    const std::string base = NiftiBaseName(niftiPath);
    std::string snap =
        "################################################\n"
        "# ITK-SnAP Label Description File\n"
        "# IDX   -R-  -G-  -B-  -A--  VIS MSH  LABEL\n"
        "################################################\n"
        "    0     0    0    0        0  0  0    \"Clear Label\"\n";
    std::string lut = "#No. Label Name                R   G   B   A\n0   Unknown                   0   0   0   0\n";
    for (const auto& c : kLabelColours) {
        snap += Format("%5d %5d %4d %4d        1  1  1    \"%s\"\n", c.value, c.r, c.g, c.b, c.name);
        std::string name = c.name;
        for (char& ch : name)
            if (ch == ' ') ch = '-';
        lut += Format("%-3d %-25s %3d %3d %3d   0\n", c.value, name.c_str(), c.r, c.g, c.b);
    }
    const std::vector<std::string> paths = {base + ".label.txt", base + ".lut"};
    if (!WriteText(paths[0], snap) || !WriteText(paths[1], lut)) return {};
    return paths;
}

}  // namespace sulcan
