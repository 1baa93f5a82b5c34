/*
 * Reads and writes SurfaceMesh in two forms: the binary .QxM (header, strip table, vertex records,
 * then a trailer of project settings), and a VRML text export with a reader that takes the V1.0
 * layout line by line. Both writers check the layout with MeshLayoutValid first, write through a
 * ReplacingFile and call Commit only after every part was written. The .QxM reader checks each
 * count and offset against the file size before allocating for it. The VRML writer and reader post
 * progress inside the worker task's stage and stop when a cancel is requested; every public entry
 * turns std::bad_alloc into a failure result.
 */
#include "mesh/mesh_files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/byte_io.h"
#include "project/ProjectSettings.h"
#include "worker/WorkerTask.h"

namespace sulcan {

// Strips must lie back to back from vertex 0 with at least three vertices each, followed by three
// vertices per separate triangle: strips {0,4} and {4,3} with 2 triangles need exactly 13
// vertices, and a second strip starting at 5 fails.
bool MeshLayoutValid(const SurfaceMesh& mesh) {
    if (mesh.triangleCount < 0) return false;
    int64_t next = 0;
    for (const MeshStrip& s : mesh.strips) {
        if (s.firstVertex != next || s.vertexCount < 3) return false;
        next += s.vertexCount;
    }
    return next + 3 * int64_t(mesh.triangleCount) == int64_t(mesh.vertices.size());
}

// ================================================================ binary file

namespace {

// Records go through a buffer of this many at a time (1.8 MB): the file system takes few large
// writes much faster than many small ones.
constexpr size_t kRecordsPerSlice = 65536;

// PutLE32 as one store on little-endian hosts (the compiler leaves PutLE32 as four byte
// stores, and the vertex block is most of the file).
inline void StoreLE32(uint8_t* p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, &v, 4);
    else
        PutLE32(p, v);
}

// A record is six floats (position, then normal) as little-endian bits, followed by the four
// colour bytes.
void PutVertex(uint8_t* p, const MeshVertex& v) {
    StoreLE32(p, FloatBits(v.x));
    StoreLE32(p + 4, FloatBits(v.y));
    StoreLE32(p + 8, FloatBits(v.z));
    StoreLE32(p + 12, FloatBits(v.nx));
    StoreLE32(p + 16, FloatBits(v.ny));
    StoreLE32(p + 20, FloatBits(v.nz));
    p[24] = v.red, p[25] = v.green, p[26] = v.blue, p[27] = v.spare;
}

// ReadQxm freads the records straight into MeshVertex storage, which needs the struct to be
// trivially copyable and exactly one record long.
static_assert(std::is_trivially_copyable_v<MeshVertex> && sizeof(MeshVertex) == qxm::kRecordBytes);

// Decodes in place as well: every field is read before any is written. Used only on big-endian
// hosts, which clang reports as an unneeded function elsewhere.
[[maybe_unused]] void GetVertex(const uint8_t* p, MeshVertex& v) {
    // Every field goes into a temporary first, so p may point at v itself, as ReadQxm's in-place
    // decode does.
    const MeshVertex r = [p] {
        MeshVertex t;
        t.x = BitsFloat(GetLE32(p));
        t.y = BitsFloat(GetLE32(p + 4));
        t.z = BitsFloat(GetLE32(p + 8));
        t.nx = BitsFloat(GetLE32(p + 12));
        t.ny = BitsFloat(GetLE32(p + 16));
        t.nz = BitsFloat(GetLE32(p + 20));
        t.red = p[24], t.green = p[25], t.blue = p[26], t.spare = p[27];
        return t;
    }();
    v = r;
}

bool WriteStripsAndVertices(ByteWriter& w, const SurfaceMesh& mesh) {
    const std::vector<MeshStrip>& strips = mesh.strips;
    const std::vector<MeshVertex>& vertices = mesh.vertices;
    // One buffer serves both blocks: it holds up to one slice of the larger list in vertex-sized
    // records, and an 8-byte strip record fits in that room. 10 strips and 1000 vertices give room
    // for 1000 records; an empty mesh gives an empty buffer and neither loop runs.
    std::vector<uint8_t> buffer(std::min(kRecordsPerSlice, std::max(strips.size(), vertices.size())) *
                                qxm::kRecordBytes);
    for (size_t done = 0; done < strips.size();) {
        const size_t k = std::min(kRecordsPerSlice, strips.size() - done);
        for (size_t i = 0; i < k; ++i) {
            // A strip record is its first vertex, then its vertex count, each a 32-bit
            // little-endian word.
            PutLE32(&buffer[8 * i], uint32_t(strips[done + i].firstVertex));
            PutLE32(&buffer[8 * i + 4], uint32_t(strips[done + i].vertexCount));
        }
        if (!w.Bytes(buffer.data(), 8 * k)) return false;
        done += k;
    }
    for (size_t done = 0; done < vertices.size();) {
        const size_t k = std::min(kRecordsPerSlice, vertices.size() - done);
        for (size_t i = 0; i < k; ++i) PutVertex(&buffer[qxm::kRecordBytes * i], vertices[done + i]);
        if (!w.Bytes(buffer.data(), qxm::kRecordBytes * k)) return false;
        done += k;
    }
    return true;
}

void WritePath(ByteWriter& w, const std::string& path) {
    // A fixed-width field: a longer path is cut to kPathBytes, and a shorter one is padded with
    // zeros.
    const size_t n = std::min(path.size(), size_t(qxm::kPathBytes));
    w.Bytes(path.data(), n);
    w.Zeros(qxm::kPathBytes - n);
}

void WriteList(ByteWriter& w, const ProjectSettings& s, OverlayList list) {
    const int n = s.ListCount(list);
    w.I32(n);
    for (int i = 0; i < n; ++i) WritePath(w, s.ListEntry(list, i, true));
}

// The field order here is the trailer's layout, and ReadQxm never reads it. No call here checks
// its own result; WriteQxm looks at w.ok() once, afterwards.
void WriteTrailer(ByteWriter& w, const ProjectSettings& s) {
    using F = ProjectSettings::Flag;
    WritePath(w, s.FileName(ProjectFile::GrayGraph, true));
    w.I32(s.grayLayers());
    w.I32(s.flag(F::CurvatureBrightness));
    for (int a = 0; a < 3; ++a) w.F32(s.voxelSize()[a]);
    w.I32(s.isosurfacer());
    w.I32(s.flag(F::OverlayRois));
    w.I32(s.flag(F::ClipFunctionalToRois));
    w.I32(s.flag(F::OverlayFunctional));
    w.I32(s.flag(F::OverlayCuts));
    w.F32(s.modulationDepth());
    WriteList(w, s, OverlayList::Functional);
    WriteList(w, s, OverlayList::Roi);
    WriteList(w, s, OverlayList::Cut);
    // One smoothing buffer is encoded and written twice, once for the first pass and once for the
    // second.
    uint8_t smoothing[SmoothingParameters::kBytes], decimation[DecimationParameters::kBytes];
    s.smoothing1().Encode(smoothing);
    w.Bytes(smoothing, sizeof smoothing);
    s.decimation().Encode(decimation);
    w.Bytes(decimation, sizeof decimation);
    s.smoothing2().Encode(smoothing);
    w.Bytes(smoothing, sizeof smoothing);
    WritePath(w, s.FileName(ProjectFile::Output, true));
    w.I32(s.flag(F::SaveOutput));
    w.I32(s.flag(F::StartViewer));
}

// The whole file; false at the first failure.
bool WriteQxm(std::FILE* f, const SurfaceMesh& mesh, const ProjectSettings& settings) {
    ByteWriter w(f);
    // ReadQxm reads this header back by offset: attributes at byte 11, strip count at 15, triangle
    // count at 19, the six bounds from 23, the table offset at 47 and the vertex offset at 51.
    const int32_t strips = mesh.stripCount();
    const int32_t tableAt = qxm::kHeaderBytes;
    const int32_t verticesAt = tableAt + qxm::kStripBytes * strips;
    w.Bytes(qxm::kMagic, qxm::kMagicBytes);
    w.I32(mesh.attributes);
    w.I32(strips);
    w.I32(mesh.triangleCount);
    for (float b : mesh.bounds) w.F32(b);
    w.I32(tableAt);
    w.I32(verticesAt);
    // A vertex count added to a byte offset, as files have always carried it; readers skip it.
    w.I32(verticesAt + int32_t(mesh.triangleVertices()));
    if (!w.ok() || !WriteStripsAndVertices(w, mesh)) return false;
    WriteTrailer(w, settings);
    return w.ok();
}

}  // namespace

std::optional<int64_t> WriteQxmFile(const SurfaceMesh& mesh, const ProjectSettings* settings,
                                    const std::string& path) {
    // An inconsistent mesh fails before any file is opened.
    if (!MeshLayoutValid(mesh)) return std::nullopt;
    ReplacingFile file;
    if (!file.Open(path, "wb")) return std::nullopt;
    try {
        // Without a project, the trailer carries a default-constructed ProjectSettings.
        const ProjectSettings defaults;
        if (WriteQxm(file.get(), mesh, settings ? *settings : defaults)) {
            // The position after the last write is the file's length; ftell's -1 counts as a
            // failure.
            const long end = std::ftell(file.get());
            // A failed flush at close would leave a short file.
            if (end >= 0 && file.Commit()) return int64_t(end);
        }
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

namespace {

std::unique_ptr<SurfaceMesh> ReadQxm(std::FILE* f) {
    const long long size = BytesLeftInFile(f);
    uint8_t head[qxm::kHeaderBytes];
    if (size < qxm::kHeaderBytes || std::fread(head, 1, sizeof head, f) != sizeof head)
        return nullptr;
    // Both the current and the older magic are accepted, and the rest of the header is read the
    // same way for both.
    if (std::memcmp(head, qxm::kMagic, qxm::kMagicBytes) != 0 &&
        std::memcmp(head, qxm::kOldMagic, qxm::kMagicBytes) != 0)
        return nullptr;
    auto word = [&](int at) { return int32_t(GetLE32(head + at)); };
    auto mesh = std::make_unique<SurfaceMesh>();
    mesh->attributes = word(11);
    const int32_t stripCount = word(15);
    mesh->triangleCount = word(19);
    for (int i = 0; i < 6; ++i) mesh->bounds[i] = BitsFloat(GetLE32(head + 23 + 4 * i));
    const int64_t tableAt = word(47), verticesAt = word(51);  // the third word is not read
    // Negative counts are rejected, and so is a file with neither strips nor separate triangles.
    if (stripCount < 0 || mesh->triangleCount < 0 || stripCount + int64_t(mesh->triangleCount) == 0)
        return nullptr;

    // Every count is checked against the file before anything is allocated for it.
    std::vector<uint8_t> buffer;
    int64_t stripVertices = 0;
    if (stripCount > 0) {
        // The whole table must lie inside the file; 64-bit arithmetic keeps kStripBytes times a
        // count up to INT32_MAX from overflowing.
        if (tableAt < 0 || tableAt + int64_t(qxm::kStripBytes) * stripCount > size ||
            std::fseek(f, long(tableAt), SEEK_SET) != 0)
            return nullptr;
        mesh->strips.resize(size_t(stripCount));
        buffer.resize(std::min(kRecordsPerSlice, size_t(stripCount)) * qxm::kStripBytes);
        for (size_t done = 0; done < mesh->strips.size();) {
            const size_t k = std::min(kRecordsPerSlice, mesh->strips.size() - done);
            if (std::fread(buffer.data(), qxm::kStripBytes, k, f) != k) return nullptr;
            for (size_t i = 0; i < k; ++i) {
                MeshStrip& s = mesh->strips[done + i];
                s.firstVertex = int32_t(GetLE32(&buffer[8 * i]));
                s.vertexCount = int32_t(GetLE32(&buffer[8 * i + 4]));
                // One strip after another: the renderer draws each straight out of the block.
                if (s.firstVertex != stripVertices || s.vertexCount < 3) return nullptr;
                stripVertices += s.vertexCount;
            }
            done += k;
        }
    }
    // Example: strips of 4 and 5 vertices plus 3 triangles need 9 + 9 = 18 records.
    const int64_t records = stripVertices + 3 * int64_t(mesh->triangleCount);
    // Dividing the room left after verticesAt by the record size checks the count without
    // multiplying a possibly huge number.
    if (verticesAt < 0 || verticesAt > size ||
        records > (size - verticesAt) / qxm::kRecordBytes ||
        std::fseek(f, long(verticesAt), SEEK_SET) != 0)
        return nullptr;
    // The records straight into place (the file's layout is the record's), then to host order.
    mesh->vertices.resize(size_t(records));
    if (std::fread(mesh->vertices.data(), qxm::kRecordBytes, size_t(records), f) != size_t(records))
        return nullptr;
    // On big-endian hosts, each record is decoded in place from its little-endian bytes.
    if constexpr (std::endian::native != std::endian::little)
        for (MeshVertex& v : mesh->vertices) GetVertex(reinterpret_cast<const uint8_t*>(&v), v);
    return mesh;
}

}  // namespace

// Counts that pass the size check can still be too large to allocate; the resulting bad_alloc
// becomes a null result.
std::unique_ptr<SurfaceMesh> ReadQxmFile(const std::string& path) {
    File file(path, "rb");
    if (!file) return nullptr;
    try {
        return ReadQxm(file.get());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// ================================================================ VRML export

namespace {

// Text output that counts its characters and stops at a write error or a cancel.
class VrmlWriter {
  public:
    // ok_ drops to false at the first failed write, encoding error or cancel and then stays false,
    // so every later call does nothing; written_ counts only the bytes that were accepted.
    VrmlWriter(std::FILE* f, WorkerTask* task) : w_(f), task_(task) {}

    bool ok() const { return ok_; }
    int64_t written() const { return written_; }
    bool Cancelled() const { return task_ && task_->CancelRequested(); }

    // One line (or fixed block); checks the stream and, unless told not to, the cancel flag.
    __attribute__((format(printf, 3, 4))) bool Line(bool checkCancel, const char* format, ...) {
        if (!ok_) return false;
        char small[160];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(small, sizeof small, format, args);
        va_end(args);
        if (n < 0) return ok_ = false;
        if (size_t(n) < sizeof small) {
            Put(small, size_t(n));
        } else {
            std::vector<char> big(size_t(n) + 1);
            va_start(args, format);
            std::vsnprintf(big.data(), big.size(), format, args);
            va_end(args);
            Put(big.data(), size_t(n));
        }
        // The cancel is checked after the line is out, so the line is still counted in written_.
        if (checkCancel && Cancelled()) ok_ = false;
        return ok_;
    }
    bool Text(const char* text) { return Line(true, "%s", text); }

    // Posts low + (high - low) x k / 7 of the task's stage.
    void Progress(int k) const {
        if (task_)
            task_->PostProgressIfChanged(task_->stageLow +
                                         (task_->stageHigh - task_->stageLow) * k / 7);
    }

    // The triangles of the strips and the separate ones, one line each; the cancel flag is
    // looked at after each strip and each triangle.
    bool Faces(const SurfaceMesh& mesh) {
        for (const MeshStrip& s : mesh.strips) {
            // Each window of three consecutive strip vertices is a face, with the first two
            // swapped on odd windows to keep the winding: a strip from 10 with 5 vertices gives
            // 10,11,12, then 12,11,13, then 12,13,14.
            for (long long j = 0; j + 2 < s.vertexCount; ++j) {
                const long long a = s.firstVertex + j;
                if (j % 2 == 0)
                    Line(false, "\t\t\t%lld,%lld,%lld,-1,\n", a, a + 1, a + 2);
                else
                    Line(false, "\t\t\t%lld,%lld,%lld,-1,\n", a + 1, a, a + 2);
            }
            if (Cancelled()) ok_ = false;
            if (!ok_) return false;
        }
        // Separate triangles index the vertices after the strips', three per triangle.
        const long long first = (long long)mesh.triangleVertices();
        for (long long t = 0; t < mesh.triangleCount; ++t)
            if (!Line(true, "\t\t\t%lld,%lld,%lld,-1,\n", first + 3 * t, first + 3 * t + 1,
                      first + 3 * t + 2))
                return false;
        return true;
    }

  private:
    void Put(const char* text, size_t n) {
        if (w_.Bytes(text, n))
            written_ += int64_t(n);
        else
            ok_ = false;
    }
    ByteWriter w_;
    WorkerTask* task_;
    bool ok_ = true;
    int64_t written_ = 0;
};

bool WriteVrml(VrmlWriter& out, const SurfaceMesh& mesh) {
    const std::array<float, 6>& b = mesh.bounds;
    out.Line(true,
             "#VRML V2.0 utf8\n#Sulcan 3D Visualisation\n#strips-%d\n#tris-%d\n#x0:%f\n#x1:%f\n"
             "#y0:%f\n#y1:%f\n#z0:%f\n#z1:%f\n\nTransform {\n\tscale 2 2 2\n\tchildren [\n"
             "\tShape {\n\t\tappearance Appearance {\n\t\tmaterial Material {\n"
             "\t\t\tdiffuseColor 1 1 1\n\t\t}\n\t}\n\tgeometry IndexedFaceSet {\n"
             "\tcoord DEF COORD Coordinate {\n\t\tpoint [\n",
             mesh.stripCount(), mesh.triangleCount, double(b[0]), double(b[1]), double(b[2]),
             double(b[3]), double(b[4]), double(b[5]));
    if (!out.ok()) return false;

    // The points are centred on the box of the vertices themselves and scaled into -1..1.
    float lo[3] = {1e10f, 1e10f, 1e10f}, hi[3] = {-1e10f, -1e10f, -1e10f};
    for (const MeshVertex& v : mesh.vertices) {
        if (out.Cancelled()) return false;
        const float p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    }
    float centre[3], half = 0;
    for (int a = 0; a < 3; ++a) {
        centre[a] = (lo[a] + hi[a]) / 2;
        half = std::max(half, (hi[a] - lo[a]) / 2);
    }
    // The largest half-extent maps to 1, so the longest axis spans -1..1 and the others keep their
    // proportions. For example, x from 0 to 100 and y from 0 to 50 give centre x 50, half 50 and t
    // 0.02, so x = 100 prints as 1.00; a single-point mesh uses t = 1.
    const float t = half == 0 ? 1.0f : 1.0f / half;
    out.Progress(1);

    // y is shifted by one unit before scaling, and every coordinate prints with two decimals.
    for (const MeshVertex& v : mesh.vertices)
        if (!out.Line(true, "\t\t\t%.2f %.2f %.2f,\n", double((v.x - centre[0]) * t),
                      double((v.y - centre[1] + 1) * t), double((v.z - centre[2]) * t)))
            return false;
    // An extra point 0 0 0 follows the vertices, at index vertices.size().
    if (!out.Text("\t\t\t0 0 0\n\t\t]\n\t}\n")) return false;
    out.Progress(2);

    // The index list ends with one more face numbered from vertices.size() on, the only entry
    // written without a trailing comma.
    const long long closing = (long long)mesh.vertices.size();
    if (!out.Text("\t\tcoordIndex [\n") || !out.Faces(mesh) ||
        !out.Line(true, "\t\t\t%lld,%lld,%lld,-1\n", closing, closing + 1, closing + 2))
        return false;
    out.Progress(5);

    if (!out.Text("\t\t]\n\t}\n\tColorPerVertex TRUE\ncolor Color {\n\t\tcolor [\n")) return false;
    for (const MeshVertex& v : mesh.vertices)
        if (!out.Line(true, "\t\t\t%.3f %.3f %.3f,\n", v.red / 255.0, v.green / 255.0,
                      v.blue / 255.0))
            return false;
    out.Progress(3);

    if (!out.Text("\t\t]\n\t}\n\tNormal {\n\t\tvector [\n")) return false;
    for (const MeshVertex& v : mesh.vertices)
        if (!out.Line(true, "\t\t\t%.2f %.2f %.2f,\n", double(v.nx), double(v.ny), double(v.nz)))
            return false;
    out.Progress(4);

    // Normals and colours are per vertex and in vertex order, so both index lists repeat the same
    // faces.
    if (!out.Text("\t\t]\n\t\tnormalIndex [\n") || !out.Faces(mesh)) return false;
    out.Progress(6);
    if (!out.Text("\t\t]\n\t\tmaterialIndex [\n") || !out.Faces(mesh)) return false;
    out.Progress(7);
    return out.Text("\t\t]\n\t}\n}\n");
}

}  // namespace

std::optional<int64_t> WriteVrmlFile(const SurfaceMesh& mesh, const std::string& path,
                                     WorkerTask* task) {
    if (!MeshLayoutValid(mesh)) return std::nullopt;
    ReplacingFile file;
    if (!file.Open(path, "w")) return std::nullopt;
    VrmlWriter out(file.get(), task);
    try {
        // The count is the characters handed to a text-mode stream, which can differ from the
        // file's size in bytes where line ends are translated.
        if (WriteVrml(out, mesh) && file.Commit()) return out.written();
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

// ================================================================ VRML import

namespace {

// Holds 1023 characters plus the terminator; a longer line makes Next fail.
constexpr size_t kVrmlLineCapacity = 1024;
constexpr size_t kVertexGrowth = 10000;

// The older dialect, line by line; every method fails on the first line that does not fit.
class VrmlReader {
  public:
    VrmlReader(std::FILE* f, WorkerTask* task) : f_(f), task_(task) {}

    bool Cancelled() const { return task_ && task_->CancelRequested(); }
    void Progress(int k) const {
        if (task_)
            task_->PostProgressIfChanged(task_->stageLow +
                                         (task_->stageHigh - task_->stageLow) * k / 5);
    }

    // The next line without its line end; false at the end of the file or on a line longer
    // than any the dialect has.
    bool Next() {
        // A line without a line end is accepted only as the file's last line; anywhere else it
        // means the line did not fit. A trailing carriage return is stripped as well, so CRLF
        // files read the same.
        if (!std::fgets(line_, sizeof line_, f_)) return false;
        size_t n = std::strlen(line_);
        const bool ended = n > 0 && line_[n - 1] == '\n';
        if (!ended && !std::feof(f_)) return false;
        if (ended) line_[--n] = 0;
        if (n > 0 && line_[n - 1] == '\r') line_[--n] = 0;
        return true;
    }
    bool Expect(const char* text) { return Next() && std::strcmp(line_, text) == 0; }
    bool ExpectAll(std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            if (!Expect(t)) return false;
        return true;
    }
    const char* line() const { return line_; }

    // "prefix" followed by exactly one number.
    bool HeaderInt(const char* prefix, int32_t& v) {
        // Trailing text fails only when it starts another number: "#strips-12 5" fails because
        // strtod finds the 5, while "#strips-12" passes. The range check matters where long is
        // wider than 32 bits.
        if (!Next() || std::strncmp(line_, prefix, std::strlen(prefix)) != 0) return false;
        const char* s = line_ + std::strlen(prefix);
        char* end;
        errno = 0;
        const long n = std::strtol(s, &end, 10);
        if (end == s || errno == ERANGE || n < INT32_MIN || n > INT32_MAX || NumberAt(end))
            return false;
        v = int32_t(n);
        return true;
    }
    bool HeaderFloat(const char* prefix, float& v) {
        if (!Next() || std::strncmp(line_, prefix, std::strlen(prefix)) != 0) return false;
        const char* s = line_ + std::strlen(prefix);
        char* end;
        v = std::strtof(s, &end);
        return end != s && !NumberAt(end);
    }

    // "\t\t\t%f %f %f," of the current line.
    bool Triple(float out[3]) const {
        // strtof skips leading whitespace, so the tabs and separating spaces need no handling;
        // whatever follows the third number is not looked at.
        const char* s = line_;
        for (int i = 0; i < 3; ++i) {
            char* end;
            out[i] = std::strtof(s, &end);
            if (end == s) return false;
            s = end;
        }
        return true;
    }
    // "\t\t\t%d,%d,%d,-1," of the next line.
    bool Face(long face[3]) {
        // The first two numbers must each be followed by a comma, which is skipped; the text after
        // the third, such as ",-1,", is not checked.
        if (!Next()) return false;
        const char* s = line_;
        for (int i = 0; i < 3; ++i) {
            char* end;
            face[i] = std::strtol(s, &end, 10);
            if (end == s || (i < 2 && *end != ',')) return false;
            s = end + 1;
        }
        return true;
    }

  private:
    static bool NumberAt(const char* s) {
        char* end;
        std::strtod(s, &end);
        return end != s;
    }
    std::FILE* f_;
    WorkerTask* task_;
    char line_[kVrmlLineCapacity];
};

uint8_t ColourByte(float value) {
    // Clamped to 0..1, scaled by 255.5 and truncated: 1.0 gives 255, 0.5 gives 127, and a negative
    // value or NaN gives 0.
    if (!(value > 0)) return 0;  // NaN as well
    return uint8_t(std::min(value, 1.0f) * 255.5f);
}

bool SharesVertex(const long a[3], const long b[3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a[i] == b[j]) return true;
    return false;
}

// Strips from the face list: a face that shares no vertex with the one before it starts the
// next strip; the face that ends the last strip is dropped.
bool RebuildStrips(VrmlReader& in, SurfaceMesh& mesh, int32_t stripCount) {
    const int64_t points = int64_t(mesh.vertices.size());
    // Each strip has at least three vertices of its own.
    if (stripCount > points / 3) return false;
    if (stripCount == 0) return true;
    mesh.strips.reserve(size_t(stripCount));
    long previous[3], face[3];
    // The first face opens strip {0, 3}. A face sharing a vertex with the one before adds one
    // vertex to the current strip, and one that shares none opens the next strip right after it;
    // only sharing is compared, not the indexes themselves. With one strip, 0,1,2 then 2,1,3 then
    // 2,3,4 give {0, 5}, and a following 5,6,7 ends the read.
    if (!in.Face(previous)) return false;
    mesh.strips.push_back({0, 3});
    int64_t used = 3;
    for (;;) {
        if (!in.Face(face)) return false;
        if (SharesVertex(face, previous)) {
            mesh.strips.back().vertexCount += 1;
            // `used` counts the vertices claimed so far and may never pass the number of points
            // read.
            if (++used > points) return false;
        } else {
            if (in.Cancelled()) return false;
            // Once stripCount strips exist, the next face that shares nothing ends the read
            // without joining a strip; the face lines after it are never read.
            if (mesh.stripCount() == stripCount) return true;
            const MeshStrip& last = mesh.strips.back();
            mesh.strips.push_back({last.firstVertex + last.vertexCount, 3});
            if ((used += 3) > points) return false;
        }
        std::memcpy(previous, face, sizeof face);
    }
}

std::unique_ptr<SurfaceMesh> ReadVrml(VrmlReader& in) {
    auto mesh = std::make_unique<SurfaceMesh>();
    mesh->attributes = SurfaceMesh::kNormals | SurfaceMesh::kColours;
    int32_t stripCount = 0;
    std::array<float, 6>& b = mesh->bounds;
    if (!in.Expect("#VRML V1.0 ascii") || !in.Expect("#Sulcan 3D Visualisation") ||
        !in.HeaderInt("#strips-", stripCount) || !in.HeaderInt("#tris-", mesh->triangleCount) ||
        !in.HeaderFloat("#x0:", b[0]) || !in.HeaderFloat("#x1:", b[1]) ||
        !in.HeaderFloat("#y0:", b[2]) || !in.HeaderFloat("#y1:", b[3]) ||
        !in.HeaderFloat("#z0:", b[4]) || !in.HeaderFloat("#z1:", b[5]))
        return nullptr;
    // Each axis's bounds must be in order; the negated comparison also rejects NaN.
    if (!(b[0] <= b[1] && b[2] <= b[3] && b[4] <= b[5])) return nullptr;
    if (stripCount < 0 || mesh->triangleCount < 0) return nullptr;
    if (!in.ExpectAll({"", "Separator {", "\tCoordinate3 {", "\t\tpoint ["})) return nullptr;

    std::vector<MeshVertex>& vertices = mesh->vertices;
    vertices.reserve(kVertexGrowth);
    for (;;) {
        if (!in.Next()) return nullptr;
        if (std::strcmp(in.line(), "\t\t]") == 0) break;
        float p[3];
        // At most INT32_MAX points, since strip positions are 32-bit.
        if (!in.Triple(p) || vertices.size() >= size_t(INT32_MAX)) return nullptr;
        if (vertices.size() == vertices.capacity()) vertices.reserve(vertices.size() + kVertexGrowth);
        MeshVertex& v = vertices.emplace_back();
        v.x = p[0], v.y = p[1], v.z = p[2];
        if (in.Cancelled()) return nullptr;
    }
    in.Progress(1);

    if (!in.ExpectAll({"\t}", "\tMaterial {", "\t\tdiffuseColor ["})) return nullptr;
    // Exactly one colour line per point read, and below, one normal line per point.
    for (MeshVertex& v : vertices) {
        float c[3];
        if (!in.Next() || !in.Triple(c)) return nullptr;
        v.red = ColourByte(c[0]), v.green = ColourByte(c[1]), v.blue = ColourByte(c[2]);
    }
    if (!in.ExpectAll({"\t\t]", "\t}"})) return nullptr;
    in.Progress(2);

    if (!in.ExpectAll({"\tNormal {", "\t\tvector ["})) return nullptr;
    for (MeshVertex& v : vertices) {
        float n[3];
        if (!in.Next() || !in.Triple(n)) return nullptr;
        v.nx = n[0], v.ny = n[1], v.nz = n[2];
    }
    if (!in.ExpectAll({"\t\t]", "\t}"})) return nullptr;
    in.Progress(3);

    if (!in.ExpectAll({"\tShapeHints {", "\t\tvertexOrdering COUNTERCLOCKWISE",
                       "\t\tshapeType SOLID", "\t}", "\tNormalBinding { value PER_VERTEX_INDEXED }",
                       "\tMaterialBinding { value PER_VERTEX_INDEXED }", "\tIndexedFaceSet {",
                       "\t\tcoordIndex ["}))
        return nullptr;
    if (!RebuildStrips(in, *mesh, stripCount)) return nullptr;
    // Strip vertices plus three per triangle must account for every point: strips {0,5} and 2
    // triangles need exactly 11 points.
    if (int64_t(mesh->triangleVertices()) + 3 * int64_t(mesh->triangleCount) !=
        int64_t(vertices.size()))
        return nullptr;
    in.Progress(4);

    // The points were written centred and scaled; the header keeps where they belong.
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float p[3] = {vertices[i].x, vertices[i].y, vertices[i].z};
        for (int a = 0; a < 3; ++a) {
            lo[a] = i == 0 ? p[a] : std::min(lo[a], p[a]);
            hi[a] = i == 0 ? p[a] : std::max(hi[a], p[a]);
        }
    }
    float scale[3];
    // Each axis maps its read extent onto the header's bounds. For example, x read from -1 to 1
    // with x0 10 and x1 30 gives scale 10, so -1 becomes 10 and 1 becomes 30; a flat axis takes
    // extent 1, which puts every point on the lower bound.
    for (int a = 0; a < 3; ++a) {
        const float extent = hi[a] - lo[a] == 0 ? 1.0f : hi[a] - lo[a];
        scale[a] = (b[2 * a + 1] - b[2 * a]) / extent;
    }
    for (MeshVertex& v : vertices) {
        if (in.Cancelled()) return nullptr;
        v.x = b[0] + (v.x - lo[0]) * scale[0];
        v.y = b[2] + (v.y - lo[1]) * scale[1];
        v.z = b[4] + (v.z - lo[2]) * scale[2];
    }
    in.Progress(5);
    return mesh;
}

}  // namespace

std::unique_ptr<SurfaceMesh> ReadVrmlFile(const std::string& path, WorkerTask* task) {
    // Opened in text mode; a bad_alloc while reading becomes a null result like any other failure.
    File file(path, "r");
    if (!file) return nullptr;
    VrmlReader in(file.get(), task);
    try {
        return ReadVrml(in);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace sulcan
