/*
 * Keeps a scan's geometry in a JSON file beside the anatomy file and reads it back. ToJson and
 * FromJson map a ScanGeometry to and from a versioned object, and the helpers throw on any
 * malformed matrix or array. ReadScanSidecar limits the size, parses the text, checks it with
 * Plausible and only then fills its output. ScanGeometryOf also requires the stored anatomy
 * dimensions to match the loaded volume. WriteScanSidecar writes through a replacing file and
 * reports failures through errno.
 */
#include "volume/scan_sidecar.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/byte_io.h"

namespace sulcan {

using nlohmann::json;

namespace {

constexpr const char* kFormat = "sulcan-scan-sidecar";
constexpr int kVersion = 1;
// This is 1,048,576 bytes; a longer file is refused as Invalid.
constexpr std::uintmax_t kMaxSidecarBytes = 1 << 20;

// The matrix is written row by row as four arrays of four numbers.
json MatrixJson(const Affine& a) {
    json rows = json::array();
    for (const auto& row : a.m) rows.push_back({row[0], row[1], row[2], row[3]});
    return rows;
}

// Throws (caught by the reader) when the value is not a finite 4x4 matrix.
Affine MatrixOf(const json& rows) {
    Affine a;
    if (!rows.is_array() || rows.size() != 4) throw std::runtime_error("matrix");
    for (int r = 0; r < 4; ++r) {
        if (!rows[r].is_array() || rows[r].size() != 4) throw std::runtime_error("matrix");
        for (int c = 0; c < 4; ++c) {
            // get<double> throws on a non-numeric entry, and the catch in ReadScanSidecar turns
            // that into Invalid.
            a.m[r][c] = rows[r][c].get<double>();
            if (!std::isfinite(a.m[r][c])) throw std::runtime_error("matrix");
        }
    }
    return a;
}

template <typename T, size_t N>
std::array<T, N> ArrayOf(const json& values) {
    if (!values.is_array() || values.size() != N) throw std::runtime_error("array");
    std::array<T, N> out;
    // get<T> throws on an element of the wrong type, which the reader also catches.
    for (size_t i = 0; i < N; ++i) out[i] = values[i].get<T>();
    return out;
}

json ToJson(const ScanGeometry& g) {
    const SourceScanHeader& s = g.source;
    json j;
    j["format"] = kFormat;
    j["version"] = kVersion;
    j["source"] = {{"path", g.sourcePath},
                   {"series", g.series},
                   {"volume", g.volumeIndex},
                   {"dims", s.dims},
                   {"pixdim", s.pixdim},
                   {"datatype", s.datatype},
                   {"xyz_units", s.xyzUnits},
                   {"sform_code", s.sformCode},
                   {"sform", MatrixJson(s.sform)},
                   {"qform_code", s.qformCode},
                   {"quatern_bcd", {s.quatern[0], s.quatern[1], s.quatern[2]}},
                   {"qoffset_xyz", {s.qoffset[0], s.qoffset[1], s.qoffset[2]}},
                   {"qfac", s.qfac}};
    // orientation and voxel_size are written here, but FromJson reads neither back.
    j["orientation_from"] = g.orientationFrom;
    j["orientation"] = OrientationCode(g.anatomyToWorld);
    j["anatomy_dims"] = g.anatomyDims;
    j["permutation"] = {{"source_axis", g.mapping.source}, {"flip", g.mapping.flip}};
    j["resampled_mm"] = g.resampledMm;
    j["anatomy_to_world"] = MatrixJson(g.anatomyToWorld);
    j["voxel_size"] = g.voxelSize();
    j["window"] = g.window;
    return j;
}

ScanGeometry FromJson(const json& j) {
    // at() throws when a key is missing, so each required field is checked by reading it.
    if (j.at("format").get<std::string>() != kFormat || j.at("version").get<int>() != kVersion)
        throw std::runtime_error("format");
    ScanGeometry g;
    const json& src = j.at("source");
    g.sourcePath = src.at("path").get<std::string>();
    g.series = src.at("series").get<std::string>();
    g.volumeIndex = src.at("volume").get<int>();
    SourceScanHeader& s = g.source;
    s.dims = ArrayOf<int64_t, 3>(src.at("dims"));
    s.pixdim = ArrayOf<double, 3>(src.at("pixdim"));
    s.datatype = src.at("datatype").get<std::string>();
    s.xyzUnits = src.at("xyz_units").get<int>();
    s.sformCode = src.at("sform_code").get<int>();
    s.sform = MatrixOf(src.at("sform"));
    s.qformCode = src.at("qform_code").get<int>();
    const auto q = ArrayOf<double, 3>(src.at("quatern_bcd"));
    const auto o = ArrayOf<double, 3>(src.at("qoffset_xyz"));
    // The comma operator copies both triples in one statement.
    for (int i = 0; i < 3; ++i) s.quatern[i] = q[i], s.qoffset[i] = o[i];
    s.qfac = src.at("qfac").get<double>();
    g.orientationFrom = j.at("orientation_from").get<std::string>();
    g.anatomyDims = ArrayOf<int64_t, 3>(j.at("anatomy_dims"));
    const json& perm = j.at("permutation");
    g.mapping.source = ArrayOf<int, 3>(perm.at("source_axis"));
    g.mapping.flip = ArrayOf<bool, 3>(perm.at("flip"));
    g.resampledMm = j.at("resampled_mm").get<double>();
    g.anatomyToWorld = MatrixOf(j.at("anatomy_to_world"));
    g.window = ArrayOf<double, 2>(j.at("window"));
    return g;
}

// Checks that each source dimension lies in 1..16,777,216, the axis mapping is valid,
// anatomyToWorld can be inverted, volumeIndex is non-negative, resampledMm is finite and at least
// 0, and orientationFrom is one of three words. anatomyDims is not checked here; ScanGeometryOf
// compares it to the volume.
bool Plausible(const ScanGeometry& g) {
    Affine inverse;
    for (int64_t d : g.source.dims)
        if (d < 1 || d > (int64_t(1) << 24)) return false;
    return g.mapping.valid() && Invert(g.anatomyToWorld, inverse) && g.volumeIndex >= 0 &&
           std::isfinite(g.resampledMm) && g.resampledMm >= 0 &&
           (g.orientationFrom == "sform" || g.orientationFrom == "qform" ||
            g.orientationFrom == "none");
}

}  // namespace

std::string ScanSidecarPath(const std::string& anatomyPath) {
    std::string base = anatomyPath;
    const size_t slash = base.find_last_of('/');
    const size_t dot = base.find_last_of('.');
    // Only a dot after the last '/' counts. "/a/brain.DAT" gives "/a/brain.scan.json",
    // "/a/brain.nii" gives "/a/brain.nii.scan.json", and "/a.v1/brain" gives
    // "/a.v1/brain.scan.json".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string ext = base.substr(dot);
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".dat") base.erase(dot);
    }
    return base + ".scan.json";
}

SidecarReadStatus ReadScanSidecar(const std::string& anatomyPath, ScanGeometry& out) {
    std::ifstream in(ScanSidecarPath(anatomyPath), std::ios::binary);
    if (!in) return SidecarReadStatus::Missing;
    std::string text;
    char buffer[4096];
    // The last, partial chunk makes read fail, but gcount is still above zero, so it is appended
    // before the loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, size_t(in.gcount()));
        if (text.size() > kMaxSidecarBytes) return SidecarReadStatus::Invalid;
    }
    // Only bad() marks an I/O error, because reaching the end of the file sets eof and fail, which
    // are expected here.
    if (in.bad()) return SidecarReadStatus::Unreadable;
    try {
        ScanGeometry g = FromJson(json::parse(text));
        if (!Plausible(g)) return SidecarReadStatus::Invalid;
        // out is assigned only on Ok, so it keeps its old value on every other status.
        out = std::move(g);
        return SidecarReadStatus::Ok;
    } catch (const std::exception&) {  // parse errors, missing keys, wrong types
        return SidecarReadStatus::Invalid;
    }
}

bool WriteScanSidecar(const std::string& anatomyPath, const ScanGeometry& geometry) {
    // dump(2) indents by two spaces, and the file ends with a newline.
    const std::string text = ToJson(geometry).dump(2) + "\n";
    ReplacingFile file(ScanSidecarPath(anatomyPath), "wb");
    if (!file) {
        // The saved error goes into errno so that the caller can describe the failure with it.
        errno = file.openError();
        return false;
    }
    ByteWriter writer(file.get());
    if (!writer.Bytes(text.data(), text.size())) {
        errno = writer.error();
        return false;
    }
    if (!file.Commit()) {
        errno = file.error();
        return false;
    }
    return true;
}

std::optional<ScanGeometry> ScanGeometryOf(const std::string& anatomyPath,
                                           const VolumeDims& dims) {
    ScanGeometry g;
    // Every status other than Ok, whether the file is missing, unreadable or invalid, gives no
    // geometry.
    if (ReadScanSidecar(anatomyPath, g) != SidecarReadStatus::Ok) return std::nullopt;
    // A sidecar for volumes of other dimensions, such as 256x256x256 against a 256x256x128
    // anatomy, is ignored.
    if (g.anatomyDims != std::array<int64_t, 3>{dims.x, dims.y, dims.z}) return std::nullopt;
    return g;
}

void RemoveScanSidecar(const std::string& anatomyPath) {
    // The result is ignored, so removing a missing sidecar is not an error.
    std::remove(ScanSidecarPath(anatomyPath).c_str());
}

}  // namespace sulcan
