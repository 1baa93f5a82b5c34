// STL, OBJ and PLY surfaces, written by VTK's writers and read by VTK's readers.
//
// VTK's readers trust their files: the PLY library sizes lists and indexes faces with the
// numbers the file gives and reads garbage past a short or unterminated line, the OBJ reader
// indexes normals and texture coordinates with the face's numbers, the STL reader allocates
// for the header's count. So every file is first checked here for all that VTK will rely on,
// and only a file that passes is handed over. Binary STL is the exception: its layout is fixed
// and fully checked by its size, while VTK tells binary from ASCII by the share of non-text
// bytes among the first 256, which takes a binary file with a text header for ASCII when its
// numbers happen to look like text; so binary triangles are read here.
//
// VTK's writers write to a name beside the destination (same extension); what they leave is
// checked (size or layout) before it replaces the destination, because they do not all
// notice a failed write.
#include <sys/stat.h>

#include <vtkCellArray.h>
#include <vtkCommand.h>
#include <vtkErrorCode.h>
#include <vtkExecutive.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkOBJReader.h>
#include <vtkOBJWriter.h>
#include <vtkPLYReader.h>
#include <vtkPLYWriter.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSTLWriter.h>
#include <vtkSmartPointer.h>
#include <vtkTriangleFilter.h>
#include <vtkUnsignedCharArray.h>
#include <vtksys/SystemTools.hxx>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "mesh/surface_formats.h"
#include "platform/byte_io.h"
#include "platform/format.h"
#include "platform/text.h"
#include "volume/file_error.h"

namespace sulcan {

namespace {

// Longest text line accepted (PLY header and ASCII data, OBJ). VTK's line buffers hold more;
// a longer line would be split by them and read differently from how it was checked here.
constexpr size_t kMaxLine = 1000;
// A PLY header is a few hundred bytes; this much without end_header is not a PLY file.
constexpr size_t kMaxPlyHeader = 65536;

std::string ReadFailed(const std::string& path, const std::string& problem) {
    return Format("Reading %s failed: %s", path.c_str(), problem.c_str());
}
std::string WriteFailed(const std::string& path, const std::string& problem) {
    return Format("Writing %s failed: %s", path.c_str(), problem.c_str());
}

// The whole file, or the open/read error's text.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& problem) {
    File f(path, "rb");
    if (!f) {
        problem = FileErrorTextOfErrno(f.openError());
        return false;
    }
    const long long size = BytesLeftInFile(f.get());
    if (size < 0) {
        problem = "it is not a regular file.";
        return false;
    }
    bytes.resize(size_t(size));
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        problem = FileErrorTextOfErrno(errno ? errno : EIO);
        return false;
    }
    return true;
}

bool Finite(double v) {
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

// A whole token as a number: optional sign, then what from_chars takes (no locale).
bool NumberOf(std::string_view t, double& value) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}
bool IsNumber(std::string_view t) {
    double v;
    return NumberOf(t, v);
}
// A whole token as an integer that fits in an int (what atoi and sscanf("%d") give alike).
bool IntegerOf(std::string_view t, int64_t& value) {
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), value);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size() &&
           value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

// The words of `line` into `words` (kept from line to line, so that long files do not
// allocate for every line).
void Words(std::string_view line, const char* separators, std::vector<std::string_view>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::strchr(separators, line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !std::strchr(separators, line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
}

// What VTK says while it reads or writes: the first error kept for the message, warnings
// dropped (both kept off the console).
class VtkMessages : public vtkCommand {
  public:
    static VtkMessages* New() { return new VtkMessages; }
    void Execute(vtkObject*, unsigned long event, void* data) override {
        if (event != vtkCommand::ErrorEvent) return;
        failed = true;
        if (!first.empty() || !data) return;
        // "ERROR: In FILE, line N\nClass (0x...): text\n\n"
        std::string_view text(static_cast<const char*>(data));
        if (const size_t at = text.find("): "); at != std::string_view::npos)
            text.remove_prefix(at + 3);
        first = std::string(Trimmed(text));
    }
    void Watch(vtkAlgorithm* algorithm) {
        for (vtkObject* o : {static_cast<vtkObject*>(algorithm),
                             static_cast<vtkObject*>(algorithm->GetExecutive())}) {
            o->AddObserver(vtkCommand::ErrorEvent, this);
            o->AddObserver(vtkCommand::WarningEvent, this);
        }
    }
    std::string Text(const char* otherwise) const {
        return first.empty() ? std::string(otherwise) : "VTK reports \"" + first + "\".";
    }
    bool failed = false;
    std::string first;
};

// ------------------------------------------------------------------ VTK data and surfaces

vtkSmartPointer<vtkPolyData> PolyDataOf(const IndexedSurface& s, bool withNormals,
                                        bool withColours) {
    auto data = vtkSmartPointer<vtkPolyData>::New();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(vtkIdType(s.points.size()));
    for (size_t i = 0; i < s.points.size(); ++i)
        points->SetPoint(vtkIdType(i), s.points[i][0], s.points[i][1], s.points[i][2]);
    data->SetPoints(points);
    vtkNew<vtkCellArray> polys;
    polys->AllocateExact(vtkIdType(s.triangles.size()), 3 * vtkIdType(s.triangles.size()));
    for (const auto& t : s.triangles) {
        const vtkIdType ids[3] = {t[0], t[1], t[2]};
        polys->InsertNextCell(3, ids);
    }
    data->SetPolys(polys);
    if (withNormals && !s.normals.empty()) {
        vtkNew<vtkFloatArray> normals;
        normals->SetName("Normals");
        normals->SetNumberOfComponents(3);
        normals->SetNumberOfTuples(vtkIdType(s.normals.size()));
        for (size_t i = 0; i < s.normals.size(); ++i)
            normals->SetTypedTuple(vtkIdType(i), s.normals[i].data());
        data->GetPointData()->SetNormals(normals);
    }
    if (withColours && !s.colours.empty()) {
        vtkNew<vtkUnsignedCharArray> colours;
        colours->SetName("Colours");
        colours->SetNumberOfComponents(3);
        colours->SetNumberOfTuples(vtkIdType(s.colours.size()));
        for (size_t i = 0; i < s.colours.size(); ++i)
            colours->SetTypedTuple(vtkIdType(i), s.colours[i].data());
        data->GetPointData()->AddArray(colours);
    }
    return data;
}

// The surface of what a reader made: polygons of more than three points and strips turned
// into triangles, vertices and lines left out, the points' normals and (PLY) colours kept.
std::string SurfaceOf(vtkPolyData* data, bool takeColours, IndexedSurface& out) {
    out = {};
    vtkPoints* points = data->GetPoints();
    const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
    if (n > std::numeric_limits<int32_t>::max()) return "it holds too many points.";
    out.points.resize(size_t(n));
    for (vtkIdType i = 0; i < n; ++i) {
        double p[3];
        points->GetPoint(i, p);
        if (!Finite(p[0]) || !Finite(p[1]) || !Finite(p[2]))
            return Format("point %lld has a coordinate that is not a finite number.",
                          (long long)i + 1);
        out.points[size_t(i)] = {float(p[0]), float(p[1]), float(p[2])};
    }

    vtkSmartPointer<vtkPolyData> triangles = data;
    bool onlyTriangles = data->GetNumberOfStrips() == 0;
    if (vtkCellArray* polys = data->GetPolys())
        for (vtkIdType c = 0; onlyTriangles && c < polys->GetNumberOfCells(); ++c)
            onlyTriangles = polys->GetCellSize(c) == 3;
    if (!onlyTriangles) {
        vtkNew<vtkTriangleFilter> filter;
        vtkNew<VtkMessages> quiet;  // a polygon it cannot split is left out
        quiet->Watch(filter);
        filter->PassVertsOff();
        filter->PassLinesOff();
        filter->SetInputData(data);
        filter->Update();
        triangles = filter->GetOutput();
        if (triangles->GetNumberOfPoints() != n) return "its polygons could not be split.";
    }
    if (vtkCellArray* polys = triangles->GetPolys()) {
        out.triangles.reserve(size_t(polys->GetNumberOfCells()));
        vtkIdType count;
        const vtkIdType* ids;
        for (polys->InitTraversal(); polys->GetNextCell(count, ids);) {
            if (count != 3) continue;
            for (int k = 0; k < 3; ++k)
                if (ids[k] < 0 || ids[k] >= n)
                    return Format("a face names point %lld of %lld.", (long long)ids[k] + 1,
                                  (long long)n);
            out.triangles.push_back({int32_t(ids[0]), int32_t(ids[1]), int32_t(ids[2])});
        }
    }
    if (out.triangles.empty()) return "it holds no triangles.";

    vtkDataArray* normals = data->GetPointData()->GetNormals();
    if (normals && normals->GetNumberOfComponents() == 3 && normals->GetNumberOfTuples() == n) {
        out.normals.resize(size_t(n));
        for (vtkIdType i = 0; i < n; ++i) {
            double v[3];
            normals->GetTuple(i, v);
            if (!Finite(v[0]) || !Finite(v[1]) || !Finite(v[2]))
                return Format("the normal of point %lld is not a finite vector.", (long long)i + 1);
            out.normals[size_t(i)] = {float(v[0]), float(v[1]), float(v[2])};
        }
    }
    auto* colours = takeColours
                        ? vtkUnsignedCharArray::SafeDownCast(data->GetPointData()->GetScalars())
                        : nullptr;
    if (colours && colours->GetNumberOfComponents() >= 3 && colours->GetNumberOfTuples() == n) {
        out.colours.resize(size_t(n));
        for (vtkIdType i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                out.colours[size_t(i)][size_t(c)] =
                    colours->GetValue(i * colours->GetNumberOfComponents() + c);
    }
    return CheckIndexedSurface(out);
}

// Runs `reader` on `path` (already checked): empty, or what VTK said went wrong.
template <typename Reader>
std::string RunReader(const std::string& path, Reader* reader) {
    vtkNew<VtkMessages> messages;
    messages->Watch(reader);
    reader->SetFileName(path.c_str());
    reader->Update();
    return messages->failed ? messages->Text("VTK could not read it.") : std::string();
}

template <typename Reader>
SurfaceFileResult ReadThrough(const std::string& path, Reader* reader, bool takeColours,
                              IndexedSurface& out) {
    std::string problem = RunReader(path, reader);
    if (problem.empty()) problem = SurfaceOf(reader->GetOutput(), takeColours, out);
    if (problem.empty()) return {};
    out = {};
    return {ReadFailed(path, problem)};
}

// "dir/name.part.ext" beside "dir/name.ext". VTK's PLY library adds ".ply" to a name that
// does not end so (".PLY" included), so for PLY the name beside always ends in ".ply".
std::string PartPath(const std::string& path, bool ply) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    std::string part;
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        part = path + ".part";
    else
        part = path.substr(0, dot) + ".part" + path.substr(dot);
    if (ply && !(part.size() >= 4 && part.compare(part.size() - 4, 4, ".ply") == 0)) part += ".ply";
    return part;
}

// Runs `writer` into the file beside `path`, has `check` look at what it wrote (empty when
// whole) and moves it into place; on any failure the file beside is removed and whatever was
// at `path` stays.
template <typename Writer, typename Check>
SurfaceFileResult WriteBeside(const std::string& path, const IndexedSurface& surface,
                              Writer* writer, Check check) {
    if (const std::string problem = CheckIndexedSurface(surface); !problem.empty())
        return {WriteFailed(path, problem)};
    const std::string part = PartPath(path, std::is_same_v<Writer, vtkPLYWriter>);
    {
        // Created here first, so that a folder that cannot be written gives the system's
        // reason rather than VTK's.
        File probe(part, "wb");
        if (!probe) return {WriteFailed(path, FileErrorTextOfErrno(probe.openError()))};
    }
    vtkNew<VtkMessages> messages;
    messages->Watch(writer);
    writer->SetFileName(part.c_str());
    writer->Write();
    std::string problem;
    if (messages->failed || writer->GetErrorCode() != vtkErrorCode::NoError)
        problem = writer->GetErrorCode() == vtkErrorCode::OutOfDiskSpaceError
                      ? FileErrorText(kFileDiskFull)
                      : messages->Text("VTK could not write it.");
    else
        problem = check(part);
    errno = 0;
    if (problem.empty() && std::rename(part.c_str(), path.c_str()) != 0)
        problem = FileErrorTextOfErrno(errno ? errno : EIO);
    if (problem.empty()) return {};
    std::remove(part.c_str());
    return {WriteFailed(path, problem)};
}

constexpr const char* kIncomplete = "the file came out incomplete (is the disk full?).";

// -------------------------------------------------------------------------------- STL

// Points at the same position are one point (-0 and 0 alike, as VTK's merging has them);
// a triangle that loses a corner that way is left out.
class PointMerger {
  public:
    explicit PointMerger(IndexedSurface& s) : s_(s) {}
    void Triangle(const float (&p)[9]) {
        const int32_t a = Add(p), b = Add(p + 3), c = Add(p + 6);
        if (a != b && b != c && a != c) s_.triangles.push_back({a, b, c});
    }

  private:
    struct Key {
        uint32_t b[3];
        bool operator==(const Key& o) const { return std::memcmp(b, o.b, sizeof b) == 0; }
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            return (size_t(k.b[0]) * 73856093u) ^ (size_t(k.b[1]) * 19349663u) ^
                   (size_t(k.b[2]) * 83492791u);
        }
    };
    int32_t Add(const float* p) {
        Key k;
        for (int i = 0; i < 3; ++i) k.b[i] = p[i] == 0.0f ? 0u : FloatBits(p[i]);
        const auto [it, added] = index_.try_emplace(k, int32_t(s_.points.size()));
        if (added) s_.points.push_back({p[0], p[1], p[2]});
        return it->second;
    }
    IndexedSurface& s_;
    std::unordered_map<Key, int32_t, Hash> index_;
};

std::string StlTriangles(const std::string& bytes, uint32_t count, IndexedSurface& out) {
    PointMerger merge(out);
    for (size_t t = 0; t < count; ++t) {
        const auto* record = reinterpret_cast<const uint8_t*>(bytes.data()) + 84 + 50 * t;
        float p[9];
        for (int i = 0; i < 9; ++i) {
            p[i] = BitsFloat(GetLE32(record + 12 + 4 * i));  // after the facet normal
            if (!Finite(p[i]))
                return Format("triangle %zu has a corner that is not a finite point.", t + 1);
        }
        merge.Triangle(p);
    }
    return out.triangles.empty() ? "it holds no triangles." : "";
}

bool StartsWithSolid(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size() && IsBlank(bytes[i])) ++i;
    return ToLower(std::string_view(bytes).substr(i, 5)) == "solid";
}

// ------------------------------------------------------------------------------- PLY

struct PlyType {
    const char* name;
    const char* oldName;
    int size;
    bool integer;
    bool isSigned;
};
constexpr PlyType kPlyTypes[] = {
    {"int8", "char", 1, true, true},      {"uint8", "uchar", 1, true, false},
    {"int16", "short", 2, true, true},    {"uint16", "ushort", 2, true, false},
    {"int32", "int", 4, true, true},      {"uint32", "uint", 4, true, false},
    {"float32", "float", 4, false, true}, {"float64", "double", 8, false, true},
};
const PlyType* PlyTypeNamed(std::string_view name) {
    for (const PlyType& t : kPlyTypes)
        if (name == t.name || name == t.oldName) return &t;
    return nullptr;
}

struct PlyProperty {
    std::string name;
    const PlyType* type = nullptr;
    const PlyType* countType = nullptr;  // set for a list
};
struct PlyElement {
    std::string name;
    int64_t count = 0;
    std::vector<PlyProperty> properties;
};
enum class PlyFormat { Ascii, BinaryLittle, BinaryBig };
struct PlyLayout {
    PlyFormat format = PlyFormat::Ascii;
    std::vector<PlyElement> elements;
    size_t bodyStart = 0;
    size_t vertex = 0, face = 0;  // element indices
    size_t read = 0;              // elements VTK reads: those up to the vertices and faces
};

// The header as VTK's PLY library will take it, refused where that library would read out of
// bounds or misplace a value (a list where it expects a single value, an element it skips
// before one it reads, a face texture list it trusts).
std::string ParsePlyHeader(const std::string& bytes, PlyLayout& layout) {
    layout = {};
    if (bytes.compare(0, 3, "ply") != 0)
        return "it is not a PLY file (it does not start with \"ply\").";
    bool haveFormat = false;
    size_t pos = 0;
    std::vector<std::string_view> w;
    for (int lineNumber = 1;; ++lineNumber) {
        const size_t end = bytes.find('\n', pos);
        if (end == std::string::npos || end > kMaxPlyHeader)
            return "its header does not end with an end_header line.";
        const std::string_view line(bytes.data() + pos, end - pos);
        pos = end + 1;
        if (line.size() > kMaxLine || line.find('\0') != std::string_view::npos ||
            line.find('"') != std::string_view::npos)
            return Format("line %d of its header is not understood.", lineNumber);
        Words(line, " \t\r", w);
        const std::string_view key = w.empty() ? std::string_view() : w[0];
        auto notUnderstood = [&] {
            return Format("line %d of its header is not understood: \"%.60s\".", lineNumber,
                          std::string(line).c_str());
        };
        if (lineNumber == 1) {
            if (w.size() != 1 || key != "ply") return notUnderstood();
        } else if (key == "comment" || key == "obj_info") {
        } else if (key == "format") {
            if (w.size() != 3 || !IsNumber(w[2])) return notUnderstood();
            if (w[1] == "ascii")
                layout.format = PlyFormat::Ascii;
            else if (w[1] == "binary_little_endian")
                layout.format = PlyFormat::BinaryLittle;
            else if (w[1] == "binary_big_endian")
                layout.format = PlyFormat::BinaryBig;
            else
                return notUnderstood();
            haveFormat = true;
        } else if (key == "element") {
            int64_t count;
            if (w.size() != 3 || !IntegerOf(w[2], count) || count < 0) return notUnderstood();
            layout.elements.push_back({std::string(w[1]), count, {}});
        } else if (key == "property") {
            if (layout.elements.empty()) return notUnderstood();
            PlyProperty p;
            if (w.size() == 3) {
                p.type = PlyTypeNamed(w[1]);
                p.name = w[2];
            } else if (w.size() == 5 && w[1] == "list") {
                p.countType = PlyTypeNamed(w[2]);
                p.type = PlyTypeNamed(w[3]);
                p.name = w[4];
                if (p.countType && !p.countType->integer) return notUnderstood();
            } else {
                return notUnderstood();
            }
            if (!p.type || (w.size() == 5 && !p.countType)) return notUnderstood();
            layout.elements.back().properties.push_back(p);
        } else if (key == "end_header" && w.size() == 1) {
            break;
        } else {
            return notUnderstood();
        }
    }
    if (!haveFormat) return "its header has no format line.";
    layout.bodyStart = pos;

    auto find = [&](const char* name, size_t& index) {
        int found = 0;
        for (size_t e = 0; e < layout.elements.size(); ++e)
            if (layout.elements[e].name == name) index = e, ++found;
        return found;
    };
    const int vertices = find("vertex", layout.vertex), faces = find("face", layout.face);
    if (vertices > 1 || faces > 1) return "it has more than one vertex or face element.";
    if (vertices == 0) return "it has no vertex element.";
    if (faces == 0) return "it has no face element.";
    for (const char* axis : {"x", "y", "z"}) {
        bool found = false;
        for (const PlyProperty& p : layout.elements[layout.vertex].properties)
            found = found || p.name == axis;
        if (!found) return Format("its vertices have no %s coordinate.", axis);
    }
    bool haveList = false;
    for (size_t e : {layout.vertex, layout.face}) {
        const auto& props = layout.elements[e].properties;
        for (size_t i = 0; i < props.size(); ++i) {
            const bool indices =
                props[i].name == "vertex_indices" || props[i].name == "vertex_index";
            if (e == layout.face && indices && !haveList) {
                if (!props[i].countType || !props[i].type->integer)
                    return "its faces' vertex_indices is not a list of integers.";
                haveList = true;
            } else if (props[i].countType) {
                return Format("its %s element has a list \"%s\", which is not supported.",
                              layout.elements[e].name.c_str(), props[i].name.c_str());
            }
        }
    }
    if (!haveList) return "its faces have no vertex_indices list.";
    layout.read = std::max(layout.vertex, layout.face) + 1;
    for (size_t e = 0; e < layout.read; ++e)
        if (e != layout.vertex && e != layout.face)
            return Format("its element \"%s\" before the vertices or faces is not supported.",
                          layout.elements[e].name.c_str());
    return {};
}

int64_t PlyInteger(const uint8_t* p, const PlyType& t, bool bigEndian) {
    uint64_t u = 0;
    for (int i = 0; i < t.size; ++i) u |= uint64_t(p[i]) << (8 * (bigEndian ? t.size - 1 - i : i));
    if (t.isSigned && (u >> (8 * t.size - 1)) & 1) u |= ~uint64_t(0) << (8 * t.size);
    return int64_t(u);
}

std::string CornersProblem(int64_t face, int64_t corners) {
    return Format("face %lld has %lld corners (3 to 255 are read).", (long long)face + 1,
                  (long long)corners);
}
std::string IndexProblem(int64_t face, int64_t index, int64_t vertices) {
    return Format("face %lld names vertex %lld, but there are %lld.", (long long)face + 1,
                  (long long)index, (long long)vertices);
}

// Walks the binary data of the elements VTK reads; `end` is where it stops.
std::string WalkBinaryPly(const std::string& bytes, const PlyLayout& layout, size_t& end) {
    const bool big = layout.format == PlyFormat::BinaryBig;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t size = bytes.size();
    const int64_t vertices = layout.elements[layout.vertex].count;
    const int64_t faces = layout.elements[layout.face].count;
    // The least each element takes (a face at least a triangle), against the bytes there are
    // before anything is read: a count of millions in a tiny file stops here.
    int64_t least = 0;
    for (size_t e = 0; e < layout.read; ++e) {
        int64_t record = 0;
        for (const PlyProperty& p : layout.elements[e].properties)
            record += p.countType ? p.countType->size + 3 * p.type->size : p.type->size;
        least += record * layout.elements[e].count;
    }
    if (least > int64_t(size - layout.bodyStart))
        return Format(
            "it is too short for %lld vertices and %lld faces (%lld bytes of data "
            "at least, %lld there).",
            (long long)vertices, (long long)faces, (long long)least,
            (long long)(size - layout.bodyStart));
    size_t pos = layout.bodyStart;
    for (size_t e = 0; e < layout.read; ++e) {
        const PlyElement& element = layout.elements[e];
        for (int64_t i = 0; i < element.count; ++i) {
            for (size_t k = 0; k < element.properties.size(); ++k) {
                const PlyProperty& p = element.properties[k];
                if (!p.countType) {
                    if (size - pos < size_t(p.type->size)) return "it ends inside its data.";
                    pos += size_t(p.type->size);
                    continue;
                }
                if (size - pos < size_t(p.countType->size)) return "it ends inside its data.";
                const int64_t corners = PlyInteger(data + pos, *p.countType, big);
                pos += size_t(p.countType->size);
                if (corners < 3 || corners > 255) return CornersProblem(i, corners);
                if ((size - pos) / size_t(p.type->size) < size_t(corners))
                    return "it ends inside its data.";
                for (int64_t c = 0; c < corners; ++c, pos += size_t(p.type->size)) {
                    const int64_t index = PlyInteger(data + pos, *p.type, big);
                    if (index < 0 || index >= vertices) return IndexProblem(i, index, vertices);
                }
            }
        }
    }
    end = pos;
    return {};
}

// Walks the text data VTK reads, a line per element, every line ended by a line feed (the PLY
// library loses the last line without one) and holding the values it will take.
std::string WalkAsciiPly(const std::string& bytes, const PlyLayout& layout, size_t& end) {
    const int64_t vertices = layout.elements[layout.vertex].count;
    const int64_t faces = layout.elements[layout.face].count;
    int64_t needed = 0;
    for (size_t e = 0; e < layout.read; ++e) needed += layout.elements[e].count;
    int64_t lines = 0;
    for (size_t i = layout.bodyStart; i < bytes.size() && lines < needed; ++i)
        lines += bytes[i] == '\n';
    if (lines < needed)
        return Format(
            "it is too short for %lld vertices and %lld faces (%lld lines of data, "
            "%lld needed).",
            (long long)vertices, (long long)faces, (long long)lines, (long long)needed);
    size_t pos = layout.bodyStart;
    int64_t lineNumber = 0;
    std::vector<std::string_view> w;
    for (size_t e = 0; e < layout.read; ++e) {
        const PlyElement& element = layout.elements[e];
        for (int64_t i = 0; i < element.count; ++i) {
            const size_t lineEnd = bytes.find('\n', pos);
            const std::string_view line(bytes.data() + pos, lineEnd - pos);
            pos = lineEnd + 1;
            ++lineNumber;
            auto bad = [&] {
                return Format("line %lld of its data does not hold %s %lld.", (long long)lineNumber,
                              element.name.c_str(), (long long)i + 1);
            };
            if (line.size() > kMaxLine || line.find('\0') != std::string_view::npos) return bad();
            Words(line, " \t\r", w);
            size_t next = 0;
            for (const PlyProperty& p : element.properties) {
                if (!p.countType) {
                    if (next >= w.size() || !IsNumber(w[next++])) return bad();
                    continue;
                }
                int64_t corners;
                if (next >= w.size() || !IntegerOf(w[next++], corners)) return bad();
                if (corners < 3 || corners > 255) return CornersProblem(i, corners);
                for (int64_t c = 0; c < corners; ++c) {
                    int64_t index;
                    if (next >= w.size() || !IntegerOf(w[next++], index)) return bad();
                    if (index < 0 || index >= vertices) return IndexProblem(i, index, vertices);
                }
            }
        }
    }
    end = pos;
    return {};
}

std::string CheckPly(const std::string& bytes, PlyLayout& layout, size_t& end) {
    if (std::string problem = ParsePlyHeader(bytes, layout); !problem.empty()) return problem;
    return layout.format == PlyFormat::Ascii ? WalkAsciiPly(bytes, layout, end)
                                             : WalkBinaryPly(bytes, layout, end);
}

// ------------------------------------------------------------------------------- OBJ

struct ObjCounts {
    int64_t vertices = 0, textures = 0, normals = 0, faces = 0;
};

// A face corner "v", "v/t", "v/t/n" or "v//n" (what VTK's reader scans for); 0 for a part
// that is not there.
bool ObjCorner(std::string_view token, int64_t (&index)[3]) {
    std::string_view parts[3];
    size_t n = 0;
    for (;;) {
        if (n == 3) return false;
        const size_t slash = token.find('/');
        parts[n++] = token.substr(0, slash);
        if (slash == std::string_view::npos) break;
        token.remove_prefix(slash + 1);
    }
    if (parts[0].empty() || parts[n - 1].empty()) return false;
    for (size_t k = 0; k < 3; ++k) {
        index[k] = 0;
        if (k < n && !parts[k].empty() && (!IntegerOf(parts[k], index[k]) || index[k] == 0))
            return false;
    }
    return true;
}

// Every number VTK's OBJ reader will use, checked: the text is text, lines are short, points
// have three coordinates, and every index of a face, line or point names something the file
// holds (negative ones counting back from where they stand, as VTK takes them).
std::string CheckObj(const std::string& text, ObjCounts& counts) {
    counts = {};
    for (unsigned char c : text)
        if (c == 0 || (c < 0x20 && !IsBlank(char(c)))) return "it is not a text file.";
    int64_t most[3] = {0, 0, 0};  // the highest index of each kind named
    int64_t lineNumber = 0;
    std::vector<std::string_view> w;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        auto bad = [&](const char* what) {
            return Format("line %lld %s.", (long long)lineNumber, what);
        };
        if (line.size() > kMaxLine) return bad("is too long");
        line = Trimmed(line);
        if (!line.empty() && line.back() == '\\')
            return bad("is continued, which is not supported");
        Words(line, " \t\r\v\f", w);
        if (w.empty()) continue;
        const std::string_view cmd = w[0];
        if (cmd == "v" || cmd == "vn" || cmd == "vt") {
            const size_t needed = cmd == "vt" ? 2 : 3;
            if (w.size() <= needed) return bad("has too few numbers");
            for (size_t i = 1; i <= needed; ++i) {
                // VTK's reader takes "nan" for 0 without a word; refused here instead.
                double v;
                if (!NumberOf(w[i], v)) return bad("has something that is not a number");
                if (!Finite(v)) return bad("has a number that is not finite");
            }
            ++(cmd == "v" ? counts.vertices : cmd == "vn" ? counts.normals : counts.textures);
        } else if (cmd == "f" || cmd == "l" || cmd == "p") {
            const int64_t have[3] = {counts.vertices, counts.textures, counts.normals};
            bool shape[3] = {};
            for (size_t i = 1; i < w.size(); ++i) {
                int64_t index[3];
                if (!ObjCorner(w[i], index)) return bad("has an index that is not understood");
                for (int k = 0; k < 3; ++k) {
                    // VTK pairs a face's normals and texture points with its corners one to one.
                    if (cmd == "f" && i > 1 && shape[k] != (index[k] != 0))
                        return bad("mixes corners with and without normals or texture points");
                    shape[k] = index[k] != 0;
                    if (index[k] < 0) {
                        index[k] += have[k] + 1;
                        if (index[k] <= 0) return bad("counts back past the start of the file");
                    }
                    most[k] = std::max(most[k], index[k]);
                }
            }
            if (cmd == "f") {
                if (w.size() < 4) return bad("is a face of fewer than three corners");
                ++counts.faces;
            }
        }
    }
    const int64_t total[3] = {counts.vertices, counts.textures, counts.normals};
    const char* kinds[3] = {"vertex", "texture coordinate", "normal"};
    for (int k = 0; k < 3; ++k)
        if (most[k] > total[k])
            return Format("it names %s %lld, but holds %lld.", kinds[k], (long long)most[k],
                          (long long)total[k]);
    if (counts.faces == 0) return "it holds no faces.";
    return {};
}

template <typename F>
SurfaceFileResult Guarded(const std::string& path, bool reading, F f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        const char* problem = "there is not enough memory.";
        return {reading ? ReadFailed(path, problem) : WriteFailed(path, problem)};
    }
}

}  // namespace

// ---------------------------------------------------------------------- the six routines

SurfaceFileResult WriteStlSurface(const std::string& path, const IndexedSurface& surface) {
    return Guarded(path, false, [&]() -> SurfaceFileResult {
        vtkNew<vtkSTLWriter> writer;
        writer->SetInputData(PolyDataOf(surface, false, false));
        writer->SetFileTypeToBinary();
        const unsigned long long expected = 84 + 50ull * surface.triangles.size();
        return WriteBeside(path, surface, writer.Get(), [&](const std::string& part) {
            struct stat st;
            if (stat(part.c_str(), &st) != 0 || (unsigned long long)st.st_size != expected)
                return std::string(kIncomplete);
            return std::string();
        });
    });
}

SurfaceFileResult ReadStlSurface(const std::string& path, IndexedSurface& out) {
    out = {};
    return Guarded(path, true, [&]() -> SurfaceFileResult {
        std::string bytes, problem;
        if (!ReadFileBytes(path, bytes, problem)) return {ReadFailed(path, problem)};
        if (bytes.size() >= 84) {
            const uint32_t count = GetLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 80);
            if (bytes.size() == 84 + 50ull * count) {
                if (count > uint32_t(std::numeric_limits<int32_t>::max() / 3))
                    problem = "it holds too many triangles.";
                else
                    problem = StlTriangles(bytes, count, out);
                if (!problem.empty()) out = {};
                return {problem.empty() ? "" : ReadFailed(path, problem)};
            }
        }
        // Not binary by its size: ASCII, if it says so and VTK's sniffing agrees (VTK would
        // otherwise read it as binary, trusting the count).
        if (!StartsWithSolid(bytes) || vtksys::SystemTools::DetectFileType(path.c_str()) !=
                                           vtksys::SystemTools::FileTypeText) {
            if (bytes.size() < 84)
                return {ReadFailed(path, Format("it is not an STL file (%zu bytes, not text "
                                                "starting with \"solid\").",
                                                bytes.size()))};
            const uint32_t count = GetLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + 80);
            return {ReadFailed(
                path, Format("it is not an STL file: as binary STL its %u triangles need %llu "
                             "bytes, it has %zu, and it is not text starting with \"solid\".",
                             count, 84 + 50ull * count, bytes.size()))};
        }
        vtkNew<vtkSTLReader> reader;
        reader->MergingOff();  // VTK's merging divides by the bounds; NaN is checked first
        if (problem = RunReader(path, reader.Get()); !problem.empty())
            return {ReadFailed(path, problem)};
        // Three points a triangle, merged as the binary ones are.
        vtkPolyData* data = reader->GetOutput();
        vtkCellArray* polys = data->GetPolys();
        PointMerger merge(out);
        vtkIdType count;
        const vtkIdType* ids;
        int64_t t = 0;
        for (polys->InitTraversal(); polys && polys->GetNextCell(count, ids); ++t) {
            float p[9];
            for (int k = 0; k < 3 && count == 3; ++k) {
                double x[3];
                data->GetPoint(ids[k], x);
                for (int c = 0; c < 3; ++c) {
                    if (!Finite(x[c])) {
                        out = {};
                        return {ReadFailed(path, Format("triangle %lld has a corner that is not "
                                                        "a finite point.",
                                                        (long long)t + 1))};
                    }
                    p[3 * k + c] = float(x[c]);
                }
            }
            if (count == 3) merge.Triangle(p);
        }
        if (out.triangles.empty()) {
            out = {};
            return {ReadFailed(path, "it holds no triangles.")};
        }
        return {};
    });
}

SurfaceFileResult WriteObjSurface(const std::string& path, const IndexedSurface& surface) {
    return Guarded(path, false, [&]() -> SurfaceFileResult {
        vtkNew<vtkOBJWriter> writer;
        writer->SetInputData(PolyDataOf(surface, true, false));
        return WriteBeside(path, surface, writer.Get(), [&](const std::string& part) {
            std::string bytes, problem;
            ObjCounts counts;
            if (!ReadFileBytes(part, bytes, problem) || bytes.empty() || bytes.back() != '\n' ||
                !CheckObj(bytes, counts).empty() ||
                counts.vertices != int64_t(surface.points.size()) ||
                counts.normals != int64_t(surface.normals.size()) ||
                counts.faces != int64_t(surface.triangles.size()))
                return std::string(kIncomplete);
            return std::string();
        });
    });
}

SurfaceFileResult ReadObjSurface(const std::string& path, IndexedSurface& out) {
    out = {};
    return Guarded(path, true, [&]() -> SurfaceFileResult {
        std::string bytes, problem;
        if (!ReadFileBytes(path, bytes, problem)) return {ReadFailed(path, problem)};
        ObjCounts counts;
        if (problem = CheckObj(bytes, counts); !problem.empty()) return {ReadFailed(path, problem)};
        vtkNew<vtkOBJReader> reader;
        return ReadThrough(path, reader.Get(), false, out);
    });
}

SurfaceFileResult WritePlySurface(const std::string& path, const IndexedSurface& surface) {
    return Guarded(path, false, [&]() -> SurfaceFileResult {
        vtkNew<vtkPLYWriter> writer;
        writer->SetInputData(PolyDataOf(surface, false, true));
        writer->SetFileTypeToBinary();
        writer->SetDataByteOrderToLittleEndian();
        if (surface.colours.empty()) {
            writer->SetColorModeToOff();
        } else {
            // The default mode writes the named unsigned char array as red, green, blue.
            writer->SetColorModeToDefault();
            writer->SetArrayName("Colours");
        }
        return WriteBeside(path, surface, writer.Get(), [&](const std::string& part) {
            std::string bytes, problem;
            PlyLayout layout;
            size_t end = 0;
            if (!ReadFileBytes(part, bytes, problem) || !CheckPly(bytes, layout, end).empty() ||
                end != bytes.size() ||
                layout.elements[layout.vertex].count != int64_t(surface.points.size()) ||
                layout.elements[layout.face].count != int64_t(surface.triangles.size()))
                return std::string(kIncomplete);
            return std::string();
        });
    });
}

SurfaceFileResult ReadPlySurface(const std::string& path, IndexedSurface& out) {
    out = {};
    return Guarded(path, true, [&]() -> SurfaceFileResult {
        std::string bytes, problem;
        if (!ReadFileBytes(path, bytes, problem)) return {ReadFailed(path, problem)};
        PlyLayout layout;
        size_t end = 0;
        if (problem = CheckPly(bytes, layout, end); !problem.empty())
            return {ReadFailed(path, problem)};
        vtkNew<vtkPLYReader> reader;
        return ReadThrough(path, reader.Get(), true, out);
    });
}

}  // namespace sulcan
