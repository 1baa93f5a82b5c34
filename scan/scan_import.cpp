/*
 * Turns a NIfTI scan, or one series of a DICOM folder converted to NIfTI, into a byte anatomy and
 * records how it was made. ImportScan chooses an intensity window, either the one given or robust
 * percentiles of the non-zero voxels, and maps values onto 0..255. It then either permutes and
 * flips the axes into anatomical order with a strided copy, or resamples trilinearly onto an
 * isotropic grid along the anatomical directions. The ScanGeometry it fills carries what the
 * export needs to invert this. ImportAnyScan routes DICOM folders through conversion into a
 * temporary folder and a series choice before ImportNiftiFile. WriteImportedScan then stores the
 * anatomy and its sidecar.
 */
#include "scan/scan_import.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>

#include "platform/format.h"
#include "scan/dicom_series.h"
#include "scan/strided_copy.h"
#include "volume/file_error.h"

namespace sulcan {

namespace {

// Beyond this obliquity the axes are still only permuted, but the user is told to consider
// resampling (the pictures are then tilted against the anatomical planes).
constexpr double kNoticeableObliquity = 5.0;

// The 0-based rank of a percentile among n sorted values, rounded to the nearest. Example: 99
// percent of n = 201 gives rank 198. Callers pass n of at least 1, because RobustWindow returns
// before this when every value is zero.
size_t RankOf(double percent, size_t n) {
    return size_t(std::llround(percent / 100.0 * double(n - 1)));
}

// Whole-number values in a modest range (every integer scan without fractional scaling) are
// counted; the percentiles are then exact without sorting anything.
constexpr double kMaxCountedRange = 1 << 22;

// Builds a histogram of the non-zero whole values, offset by lo, and accumulates it. The first bin
// at which the running count exceeds a rank is that percentile. Example: the non-zero values {3,
// 3, 5, 9} with lo 3 give rank 0 in bin 0, which is 3, and rank 3 in bin 6, which is 9.
std::array<double, 2> CountedPercentiles(const std::vector<float>& values, size_t n, double lo,
                                         double hi) {
    // The caller guarantees whole values between lo and hi, so every index below lies within hi -
    // lo + 1.
    std::vector<uint32_t> counts(size_t(hi - lo) + 1, 0);
    for (float v : values)
        if (v != 0) ++counts[size_t(double(v) - lo)];
    const size_t ranks[2] = {RankOf(kWindowLowPercentile, n), RankOf(kWindowHighPercentile, n)};
    std::array<double, 2> out = {lo, hi};
    size_t seen = 0;
    int found = 0;
    for (size_t i = 0; i < counts.size() && found < 2; ++i) {
        seen += counts[i];
        while (found < 2 && seen > ranks[found]) out[size_t(found++)] = lo + double(i);
    }
    return out;
}

// nth_element accepts any order, so the second call is still correct on the array the first one
// partly rearranged.
std::array<double, 2> SortedPercentiles(const std::vector<float>& values, size_t n) {
    std::vector<float> nonZero;
    nonZero.reserve(n);
    for (float v : values)
        if (v != 0) nonZero.push_back(v);
    std::array<double, 2> out;
    const double percents[2] = {kWindowLowPercentile, kWindowHighPercentile};
    for (int i = 0; i < 2; ++i) {
        const auto k = std::ptrdiff_t(RankOf(percents[i], n));
        std::nth_element(nonZero.begin(), nonZero.begin() + k, nonZero.end());
        out[size_t(i)] = nonZero[size_t(k)];
    }
    return out;
}

// Maps source intensities onto bytes: lo -> 0, hi -> 255.
struct ByteWindow {
    // Example: lo 100 and high 355 give a scale of 1.0, so a value of 227.6 gives t = 127.6, which
    // rounds to 128. Anything at or below lo becomes 0 and anything at or above high becomes 255.
    // The callers ensure high lies above low.
    double lo, scale;
    ByteWindow(double low, double high) : lo(low), scale(255.0 / (high - low)) {}
    uint8_t operator()(float value) const {
        const double t = (double(value) - lo) * scale;
        if (!(t > 0)) return 0;  // NaN too
        if (t >= 255) return 255;
        return uint8_t(t + 0.5);
    }
};

struct Grid {
    std::array<int64_t, 3> dims;
    Affine voxelToWorld;
};

// The anatomy grid of a resampled import: axes along the anatomy's world directions, `mm`
// apart, covering the centres of all source voxels.
Grid ResampledGrid(const NiftiScan& scan, double mm) {
    std::array<double, 3> lo = {1e300, 1e300, 1e300}, hi = {-1e300, -1e300, -1e300};
    for (int corner = 0; corner < 8; ++corner) {
        const auto w = scan.voxelToWorld.Apply(double(corner & 1 ? scan.dims[0] - 1 : 0),
                                               double(corner & 2 ? scan.dims[1] - 1 : 0),
                                               double(corner & 4 ? scan.dims[2] - 1 : 0));
        for (int a = 0; a < 3; ++a) {
            const auto& d = kAnatomyDirections[a];
            const double along = d[0] * w[0] + d[1] * w[1] + d[2] * w[2];
            lo[a] = std::min(lo[a], along);
            hi[a] = std::max(hi[a], along);
        }
    }
    Grid g;
    for (int a = 0; a < 3; ++a) {
        // Example: an extent of 255 mm at 1 mm gives 256 voxels. The 1e-6 keeps an extent of
        // 254.9999999 from losing its last voxel.
        g.dims[a] = int64_t(std::floor((hi[a] - lo[a]) / mm + 1e-6)) + 1;
        for (int r = 0; r < 3; ++r) {
            g.voxelToWorld.m[r][a] = kAnatomyDirections[a][r] * mm;
        }
    }
    // The origin is the point whose projection onto each anatomy direction is that axis's lowest
    // extent.
    for (int r = 0; r < 3; ++r) {
        double origin = 0;
        for (int a = 0; a < 3; ++a) origin += kAnatomyDirections[a][r] * lo[a];
        g.voxelToWorld.m[r][3] = origin;
    }
    return g;
}

// Trilinear value of the source at continuous voxel position p; 0 outside.
float Trilinear(const NiftiScan& scan, double px, double py, double pz) {
    // Positions up to half a voxel past the edge are clamped, so the edge voxels reach half a
    // voxel out and anything further gives 0. Example: px = 2.25 gives x0 = 2, x1 = 3 and fx =
    // 0.25. At px = nx - 1, x1 equals x0 and fx is 0.
    const int64_t nx = scan.dims[0], ny = scan.dims[1], nz = scan.dims[2];
    if (px < -0.5 || py < -0.5 || pz < -0.5 || px > nx - 0.5 || py > ny - 0.5 || pz > nz - 0.5)
        return 0;
    auto clampTo = [](double v, int64_t n) { return std::clamp(v, 0.0, double(n - 1)); };
    px = clampTo(px, nx), py = clampTo(py, ny), pz = clampTo(pz, nz);
    const int64_t x0 = std::min<int64_t>(int64_t(px), nx - 1), y0 = std::min<int64_t>(int64_t(py), ny - 1),
                  z0 = std::min<int64_t>(int64_t(pz), nz - 1);
    const int64_t x1 = std::min(x0 + 1, nx - 1), y1 = std::min(y0 + 1, ny - 1), z1 = std::min(z0 + 1, nz - 1);
    const double fx = px - double(x0), fy = py - double(y0), fz = pz - double(z0);
    auto at = [&](int64_t x, int64_t y, int64_t z) {
        return double(scan.values[size_t(x + nx * (y + ny * z))]);
    };
    const double c00 = at(x0, y0, z0) * (1 - fx) + at(x1, y0, z0) * fx;
    const double c10 = at(x0, y1, z0) * (1 - fx) + at(x1, y1, z0) * fx;
    const double c01 = at(x0, y0, z1) * (1 - fx) + at(x1, y0, z1) * fx;
    const double c11 = at(x0, y1, z1) * (1 - fx) + at(x1, y1, z1) * fx;
    return float((c00 * (1 - fy) + c10 * fy) * (1 - fz) + (c01 * (1 - fy) + c11 * fy) * fz);
}

void FillResampled(const NiftiScan& scan, const Grid& g, const std::array<double, 2>& window,
                   std::vector<uint8_t>& out) {
    Affine worldToSource;
    Invert(scan.voxelToWorld, worldToSource);  // checked usable by the reader
    // Maps an anatomy voxel index to a continuous source voxel position, so each anatomy voxel
    // samples the source at its own centre.
    const Affine anatomyToSource = worldToSource * g.voxelToWorld;
    const ByteWindow toByte(window[0], window[1]);
    size_t i = 0;
    for (int64_t z = 0; z < g.dims[2]; ++z)
        for (int64_t y = 0; y < g.dims[1]; ++y)
            for (int64_t x = 0; x < g.dims[0]; ++x) {
                const auto p = anatomyToSource.Apply(double(x), double(y), double(z));
                // The window is applied after interpolation, to the interpolated value.
                out[i++] = toByte(Trilinear(scan, p[0], p[1], p[2]));
            }
}

// The permuted copy: anatomy voxel (x, y, z) takes source voxel mapping.SourceVoxel(x, y, z).
// The window is applied in the source's order first, so the permutation moves bytes.
void FillPermuted(const NiftiScan& scan, const AxisMapping& mapping,
                  const std::array<int64_t, 3>& dims, const std::array<double, 2>& window,
                  std::vector<uint8_t>& out) {
    std::vector<uint8_t> bytes(scan.values.size());
    const ByteWindow toByte(window[0], window[1]);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = toByte(scan.values[i]);
    // Here step is indexed by anatomy axis, the reverse of the export's Unpermute. Example: with
    // source dims 10x20x30 and anatomy axis 0 taken from source axis 2 flipped, step[0] = -200 and
    // base gains 29 * 200 = 5800.
    const int64_t sourceStride[3] = {1, scan.dims[0], scan.dims[0] * scan.dims[1]};
    std::array<int64_t, 3> step;
    int64_t base = 0;
    for (int a = 0; a < 3; ++a) {
        const int s = mapping.source[a];
        step[a] = mapping.flip[a] ? -sourceStride[s] : sourceStride[s];
        if (mapping.flip[a]) base += (scan.dims[s] - 1) * sourceStride[s];
    }
    StridedCopy(bytes.data(), base, step, out.data(), dims);
}

// Each dimension must lie in 1..kMaxDimension.
bool FitsAnatomy(const std::array<int64_t, 3>& dims) {
    for (int64_t d : dims)
        if (d < 1 || d > kMaxDimension) return false;
    return true;
}

// The smallest edge from the fixed list whose resampled grid fits, or 0 when none fits.
double FittingVoxelEdge(const NiftiScan& scan) {
    for (double mm : {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0, 20.0})
        if (FitsAnatomy(ResampledGrid(scan, mm).dims)) return mm;
    return 0;
}

std::string DimsText(const std::array<int64_t, 3>& d) {
    return Format("%lldx%lldx%lld", (long long)d[0], (long long)d[1], (long long)d[2]);
}

// The reader's notes come first, then a summary. The oblique warning is given only for an import
// that was not resampled and is tilted by more than kNoticeableObliquity degrees.
void DescribeImport(const NiftiScan& scan, const ImportedScan& out, std::vector<std::string>& log) {
    const ScanGeometry& g = out.geometry;
    log.insert(log.end(), scan.notes.begin(), scan.notes.end());
    log.push_back(Format("%s %s, %s, voxels %.4g x %.4g x %.4g mm", scan.fileType.c_str(),
                         DimsText(scan.dims).c_str(), scan.header.datatype.c_str(),
                         scan.header.pixdim[0], scan.header.pixdim[1], scan.header.pixdim[2]));
    if (g.orientationKnown())
        log.push_back(Format("orientation %s (from the %s), oblique by %.1f degrees",
                             OrientationCode(scan.voxelToWorld).c_str(), g.orientationFrom.c_str(),
                             ObliquityDegrees(scan.voxelToWorld)));
    if (g.resampledMm > 0)
        log.push_back(Format("resampled to %.4g mm isotropic voxels (trilinear)", g.resampledMm));
    else if (ObliquityDegrees(scan.voxelToWorld) > kNoticeableObliquity)
        log.push_back("The scan is oblique: its slices are shown as they were acquired. "
                      "Resample it (--resample MM) for slices along the anatomical planes.");
    log.push_back(Format("intensity window %.6g .. %.6g -> 0 .. 255", g.window[0], g.window[1]));
    log.push_back(Format("anatomy %s (x anterior-posterior, y superior-inferior, z right-left)",
                         DimsText(g.anatomyDims).c_str()));
}

}  // namespace

// Zero voxels are left out as background. Whole values spanning less than kMaxCountedRange are
// counted; anything else is partly sorted. An empty or all-zero volume gives {0, 1}. A window
// whose high end is not above its low end is widened to low + 1, so every non-zero voxel of 7
// gives {7, 8}.
std::array<double, 2> RobustWindow(const std::vector<float>& values) {
    size_t n = 0;
    float lo = 0, hi = 0;
    bool whole = true;
    for (float v : values) {
        if (v == 0) continue;
        lo = n == 0 ? v : std::min(lo, v);
        hi = n == 0 ? v : std::max(hi, v);
        whole = whole && v == std::nearbyint(v);
        ++n;
    }
    if (n == 0) return {0, 1};
    const auto w = whole && double(hi) - double(lo) < kMaxCountedRange
                       ? CountedPercentiles(values, n, lo, hi)
                       : SortedPercentiles(values, n);
    return {w[0], w[1] > w[0] ? w[1] : w[0] + 1};
}

uint8_t WindowedByte(float value, double lo, double hi) { return ByteWindow(lo, hi)(value); }

// The options are checked before any allocation. A resampleMm of 0 means permute only, and any
// other value, negative included, must lie in 0.05..20. Everything is built in a local result, and
// out is assigned only once the import succeeds.
ImportResult ImportScan(const NiftiScan& scan, const ImportOptions& options, ImportedScan& out) {
    const std::array<double, 2> window = options.window ? *options.window : RobustWindow(scan.values);
    if (!std::isfinite(window[0]) || !std::isfinite(window[1]) || !(window[1] > window[0]))
        return {ImportStatus::BadOptions, {}, "the window's high end must lie above its low end"};
    if (options.resampleMm != 0 && !(options.resampleMm >= 0.05 && options.resampleMm <= 20))
        return {ImportStatus::BadOptions, {}, "the resampling voxel edge must be 0.05 .. 20 mm"};

    ImportedScan result;
    ScanGeometry& g = result.geometry;
    g.volumeIndex = scan.volumeIndex;
    g.source = scan.header;
    g.orientationFrom = scan.orientationFrom;
    g.window = window;
    Grid grid;
    if (options.resampleMm > 0) {
        grid = ResampledGrid(scan, options.resampleMm);
        g.resampledMm = options.resampleMm;
    } else {
        g.mapping = MappingFromVoxelToWorld(scan.voxelToWorld);
        grid.dims = g.mapping.AnatomyDims(scan.dims);
        // Composing the source matrix with the anatomy-to-source index map places each anatomy
        // voxel at the world position of the source voxel it copies.
        grid.voxelToWorld = scan.voxelToWorld * g.mapping.AnatomyToSource(scan.dims);
    }
    // The detail holds the dimensions that were too large, and the suggested voxel edge comes from
    // FittingVoxelEdge.
    if (!FitsAnatomy(grid.dims))
        return {ImportStatus::TooLarge, {}, DimsText(grid.dims), FittingVoxelEdge(scan)};
    g.anatomyDims = grid.dims;
    g.anatomyToWorld = grid.voxelToWorld;
    try {
        // FitsAnatomy has bounded every dimension by kMaxDimension before these casts.
        result.anatomy.dims = {int32_t(grid.dims[0]), int32_t(grid.dims[1]), int32_t(grid.dims[2])};
        result.anatomy.data.resize(result.anatomy.dims.voxels());
        if (options.resampleMm > 0)
            FillResampled(scan, grid, window, result.anatomy.data);
        else
            FillPermuted(scan, g.mapping, grid.dims, window, result.anatomy.data);
    } catch (const std::bad_alloc&) {
        // Reported as a read failure with OutOfMemory, so that NiftiReadMessage gives the wording.
        return {ImportStatus::ReadFailed, {NiftiReadStatus::OutOfMemory, ""}, ""};
    }
    DescribeImport(scan, result, result.log);
    out = std::move(result);
    return {};
}

ImportResult ImportNiftiFile(const std::string& path, const ImportOptions& options,
                             ImportedScan& out) {
    NiftiScan scan;
    if (NiftiReadResult read = ReadNiftiScan(path, options.volume, scan); !read)
        return {ImportStatus::ReadFailed, read, ""};
    ImportResult r = ImportScan(scan, options, out);
    // The source path is recorded only on success.
    if (r) out.geometry.sourcePath = path;
    return r;
}

namespace {

// A series whose header cannot be read is still listed, only without dimensions.
std::vector<std::string> SeriesLabels(const std::vector<DicomSeries>& series) {
    std::vector<std::string> labels;
    for (const DicomSeries& s : series) {
        NiftiScan header;
        std::optional<std::array<int64_t, 3>> dims;
        if (ReadNiftiHeader(s.niftiPath, header)) dims = header.dims;
        labels.push_back(DicomSeriesLabel(s, dims));
    }
    return labels;
}

}  // namespace

// An explicit series option wins; a single series is taken without asking; otherwise the chooser
// decides and may give nothing. An unchosen or out-of-range choice returns the list of labels,
// numbered from 1, for the message.
ImportResult ImportAnyScan(const std::string& input, const ImportOptions& options,
                           const SeriesChooser& chooseSeries, ImportedScan& out) {
    const std::optional<std::string> folder = DicomFolderOf(input);
    if (!folder) return ImportNiftiFile(input, options, out);
    TemporaryFolder work;
    if (!work) return {ImportStatus::DicomFailed, {}, FileErrorTextOfErrno(work.error())};
    const DicomConvertResult converted = ConvertDicomFolder(*folder, work.path());
    if (!converted) return {ImportStatus::DicomFailed, {}, DicomConvertMessage(converted, *folder)};
    const std::vector<std::string> labels = SeriesLabels(converted.series);
    std::optional<int> chosen;
    if (options.series >= 0)
        chosen = options.series;
    else if (labels.size() == 1)
        chosen = 0;
    else
        chosen = chooseSeries(labels);
    if (!chosen || *chosen < 0 || size_t(*chosen) >= labels.size()) {
        std::string list;
        for (size_t i = 0; i < labels.size(); ++i) list += Format("\n  %zu  %s", i + 1, labels[i].c_str());
        return {ImportStatus::SeriesNotChosen, {}, list};
    }
    const DicomSeries& series = converted.series[size_t(*chosen)];
    ImportResult r = ImportNiftiFile(series.niftiPath, options, out);
    if (!r) return r;
    // For a DICOM import the recorded source is the folder rather than the converted file, and the
    // series label goes first in the log.
    out.geometry.sourcePath = *folder;
    out.geometry.series = labels[size_t(*chosen)];
    out.log.insert(out.log.begin(), "DICOM series " + labels[size_t(*chosen)]);
    return r;
}

// The old sidecar is removed first, so a failure after the anatomy is written cannot leave a
// sidecar describing another volume. The sidecar's failure is read from errno.
ImportResult WriteImportedScan(const std::string& anatomyPath, const ImportedScan& imported) {
    const AnatomyVolume& a = imported.anatomy;
    RemoveScanSidecar(anatomyPath);  // never left describing another volume
    const AnatomyWriteResult written =
        WriteAnatomyFile(anatomyPath, a.data.data(), a.dims, VoiBox::Whole(a.dims));
    if (written.status != AnatomyWriteStatus::Ok)
        return {ImportStatus::WriteFailed, {}, FileErrorTextOfErrno(written.error)};
    if (!WriteScanSidecar(anatomyPath, imported.geometry))
        return {ImportStatus::WriteFailed, {}, FileErrorTextOfErrno(errno)};
    return {};
}

std::string ImportMessage(const ImportResult& r, const std::string& sourcePath) {
    switch (r.status) {
        case ImportStatus::Ok: return {};
        case ImportStatus::ReadFailed: return NiftiReadMessage(r.read, sourcePath);
        // The suggested edge falls back to 1 mm when no listed edge fits.
        case ImportStatus::TooLarge:
            return Format("%s would give an anatomy of %s voxels; each dimension can be at most "
                          "%d. Resample it to larger voxels (--resample MM, e.g. %g).",
                          sourcePath.c_str(), r.detail.c_str(), kMaxDimension,
                          r.fittingMm > 0 ? r.fittingMm : 1.0);
        case ImportStatus::BadOptions: return Format("Cannot import %s: %s.", sourcePath.c_str(), r.detail.c_str());
        case ImportStatus::WriteFailed: return Format("Writing the anatomy failed: %s", r.detail.c_str());
        case ImportStatus::DicomFailed: return r.detail;
        case ImportStatus::SeriesNotChosen:
            return Format("%s holds several series; choose one (--series N):%s", sourcePath.c_str(),
                          r.detail.c_str());
    }
    return {};
}

}  // namespace sulcan
