// GIFTI surfaces (.surf.gii) through gifticlib: a NIFTI_INTENT_POINTSET array (float32, N x 3)
// and a NIFTI_INTENT_TRIANGLE array (int32, T x 3), gzip-compressed base64. Per-point colours go
// to a companion file BASE.rgba.gii holding one NIFTI_INTENT_RGBA_VECTOR array (uint8, N x 4).
//
// gifticlib trusts its file: it allocates what a DataArray's Dims declare before it sees the
// data, fills data that is missing, cut short or fails to decompress with zeros without saying
// so, and reads an ExternalFileName wherever it points. So every file is first walked here with
// expat and zlib: each array's Data must decode to exactly the bytes its DataType and Dims
// declare (at most kMaxArrayBytes), and no array may live in another file. Only then does the
// library read it, and what it read is checked again (shape, type, indices, finite points).
#include <expat.h>
#include <nifti1_io.h>
#include <zlib.h>
// gifticlib's header has no C++ guard (the headers it includes, above, have theirs).
extern "C" {
#include <gifti_io.h>
}

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "mesh/surface_formats.h"
#include "platform/byte_io.h"
#include "platform/format.h"
#include "platform/text.h"
#include "volume/file_error.h"
#include "volume/scan_sidecar.h"

namespace sulcan {

namespace {

// gifticlib sizes its buffers with int arithmetic (a compressed array gets 1.01 times its size
// plus 12 bytes): larger arrays are refused before the library sees them.
constexpr long long kMaxArrayBytes = 2'000'000'000;

// gifticlib keeps its reading and writing state in globals.
std::mutex gLibrary;

// gifticlib prints its complaints on stderr whatever its verbosity (and one for every uint8
// array it reads, the colours); our callers give the user one message of their own. glibc's
// stderr is a variable that may be set: it points at /dev/null while the library runs, under
// gLibrary. That stream is never closed, as another thread may still be printing to it.
class QuietStderr {
  public:
    QuietStderr() : saved_(stderr) {
        static std::FILE* const null = std::fopen("/dev/null", "w");
        if (null) stderr = null;
    }
    ~QuietStderr() { stderr = saved_; }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    std::FILE* const saved_;
};

struct GiftiDeleter {
    void operator()(gifti_image* g) const { gifti_free_image(g); }
};
using GiftiImage = std::unique_ptr<gifti_image, GiftiDeleter>;

int ElementSize(std::string_view dataType) {
    struct Size {
        const char* name;
        int bytes;
    };
    static constexpr Size sizes[] = {
        {"NIFTI_TYPE_UINT8", 1},   {"NIFTI_TYPE_INT8", 1},  {"NIFTI_TYPE_INT16", 2},
        {"NIFTI_TYPE_UINT16", 2},  {"NIFTI_TYPE_INT32", 4}, {"NIFTI_TYPE_UINT32", 4},
        {"NIFTI_TYPE_FLOAT32", 4}, {"NIFTI_TYPE_INT64", 8}, {"NIFTI_TYPE_UINT64", 8},
        {"NIFTI_TYPE_FLOAT64", 8},
    };
    for (const Size& s : sizes)
        if (dataType == s.name) return s.bytes;
    return 0;
}

// A whole non-negative decimal number (blanks around it allowed), at most `max`.
bool ParseCount(std::string_view text, long long max, long long& out) {
    text = Trimmed(text);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc{} && r.ptr == text.data() + text.size() && out >= 0 && out <= max;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Walks a GIFTI file and checks that the Data of every DataArray under the root holds what the
// array declares; collects the declared byte counts, in the order of the arrays.
class DataCheck {
  public:
    DataCheck() : scratch_(64 * 1024) {}
    ~DataCheck() {
        if (zOpen_) inflateEnd(&zs_);
        if (parser_) XML_ParserFree(parser_);
    }
    DataCheck(const DataCheck&) = delete;
    DataCheck& operator=(const DataCheck&) = delete;

    // The problem found, empty when every array checks out.
    std::string Run(std::FILE* f) {
        parser_ = XML_ParserCreate(nullptr);
        if (!parser_) return "there is not enough memory";
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &DataCheck::OnStart, &DataCheck::OnEnd);
        XML_SetCharacterDataHandler(parser_, &DataCheck::OnText);
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            const size_t n = std::fread(buffer.data(), 1, buffer.size(), f);
            const bool last = n < buffer.size();
            if (XML_Parse(parser_, buffer.data(), int(n), last) == XML_STATUS_ERROR) {
                if (problem_.empty())
                    problem_ = Format("it is not well-formed XML (%s at line %lu)",
                                      XML_ErrorString(XML_GetErrorCode(parser_)),
                                      (unsigned long)XML_GetCurrentLineNumber(parser_));
                break;
            }
            if (last) break;
        }
        if (problem_.empty() && std::ferror(f)) problem_ = "the file cannot be read to its end";
        return problem_;
    }
    const std::vector<long long>& declared() const { return declared_; }

  private:
    static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<DataCheck*>(self)->Start(name, attributes);
    }
    static void XMLCALL OnEnd(void* self, const XML_Char* name) {
        static_cast<DataCheck*>(self)->End(name);
    }
    static void XMLCALL OnText(void* self, const XML_Char* text, int length) {
        static_cast<DataCheck*>(self)->Text(std::string_view(text, size_t(length)));
    }

    void Fail(std::string problem) {
        if (problem_.empty()) problem_ = std::move(problem);
        XML_StopParser(parser_, XML_FALSE);
    }
    int index() const { return int(declared_.size()) - 1; }

    void Start(std::string_view name, const XML_Char** attributes) {
        ++depth_;
        if (depth_ == 1 && name != "GIFTI") return Fail("its root element is not GIFTI");
        // The library takes a DataArray or Data anywhere for the latest array.
        if ((name == "DataArray" && depth_ != 2) || (name == "Data" && (depth_ != 3 || !inArray_)))
            return Fail(Format("it has a %s element out of place", std::string(name).c_str()));
        if (depth_ == 2 && name == "DataArray") return StartArray(attributes);
        if (depth_ == 3 && name == "Data") {
            if (sawData_) return Fail(Format("array %d has two Data elements", index()));
            sawData_ = inData_ = true;
            StartData();
        }
    }

    void End(std::string_view) {
        if (depth_ == 3 && inData_) {
            inData_ = false;
            EndData();
        } else if (depth_ == 2 && inArray_) {
            inArray_ = false;
            if (problem_.empty() && held_ != declared_.back())
                Fail(
                    Format("array %d holds %lld bytes of data where its Dims and DataType ask "
                           "for %lld",
                           index(), held_, declared_.back()));
        }
        --depth_;
    }

    void StartArray(const XML_Char** attributes) {
        inArray_ = true;
        sawData_ = false;
        held_ = 0;
        declared_.push_back(0);
        std::string_view type, encoding, external;
        long long dimensionality = -1;
        std::array<std::string_view, 6> dims;
        std::array<bool, 6> hasDim = {};
        for (int a = 0; attributes[a] && attributes[a + 1]; a += 2) {
            const std::string_view key = attributes[a], value = attributes[a + 1];
            if (key == "DataType")
                type = value;
            else if (key == "Encoding")
                encoding = Trimmed(value);
            else if (key == "ExternalFileName")
                external = Trimmed(value);
            else if (key == "Dimensionality") {
                if (!ParseCount(value, 6, dimensionality))
                    return Fail(Format("array %d has a bad Dimensionality", index()));
            } else if (key.size() == 4 && key.substr(0, 3) == "Dim" && key[3] >= '0' &&
                       key[3] <= '5') {
                dims[size_t(key[3] - '0')] = value;
                hasDim[size_t(key[3] - '0')] = true;
            }
        }
        if (!external.empty() || encoding == "ExternalFileBinary")
            return Fail(
                Format("array %d keeps its data in another file, which is not read", index()));
        if (encoding == "ASCII")
            encoding_ = Encoding::Ascii;
        else if (encoding == "Base64Binary")
            encoding_ = Encoding::Base64;
        else if (encoding == "GZipBase64Binary")
            encoding_ = Encoding::GZipBase64;
        else
            return Fail(Format("array %d has an unknown Encoding", index()));
        elementSize_ = ElementSize(Trimmed(type));
        if (elementSize_ == 0) return Fail(Format("array %d has an unknown DataType", index()));
        floating_ = Trimmed(type).find("FLOAT") != std::string_view::npos;
        if (dimensionality < 1) return Fail(Format("array %d has no Dimensionality", index()));
        long long bytes = elementSize_;
        for (int d = 0; d < dimensionality; ++d) {
            long long n = 0;
            if (!hasDim[size_t(d)] || !ParseCount(dims[size_t(d)], INT32_MAX, n) || n == 0)
                return Fail(Format("array %d has a missing or bad Dim%d", index(), d));
            if (n > kMaxArrayBytes / bytes)
                return Fail(Format("array %d is larger than %lld bytes", index(), kMaxArrayBytes));
            bytes *= n;
        }
        declared_.back() = bytes;
    }

    void StartData() {
        quad_ = 0;
        quadChars_ = padding_ = 0;
        decoded_.clear();
        token_.clear();
        zEnded_ = false;
        if (encoding_ == Encoding::GZipBase64) {
            zs_ = z_stream{};
            if (inflateInit(&zs_) != Z_OK) return Fail("there is not enough memory");
            zOpen_ = true;
        }
    }

    void EndData() {
        if (encoding_ == Encoding::Ascii) {
            Token();
            return;
        }
        if (quadChars_ != 0)
            return Fail(Format("the base64 data of array %d is cut short", index()));
        Flush();
        if (encoding_ == Encoding::GZipBase64) {
            if (problem_.empty() && !zEnded_)
                Fail(Format("the compressed data of array %d ends early", index()));
            inflateEnd(&zs_);
            zOpen_ = false;
        }
    }

    void Text(std::string_view text) {
        if (!inData_ || depth_ != 3 || !problem_.empty()) return;
        if (encoding_ == Encoding::Ascii) {
            for (char c : text) {
                if (IsBlank(c)) {
                    Token();
                } else if (token_.size() < 64) {
                    token_.push_back(c);
                } else {
                    return Fail(Format("array %d holds a value that is not a number", index()));
                }
            }
            return;
        }
        for (char c : text) {
            if (IsBlank(c)) continue;
            int v = 0;
            if (c == '=') {
                ++padding_;
            } else if (padding_ > 0 || (v = Base64Value(c)) < 0) {
                return Fail(Format("the base64 data of array %d holds a stray character", index()));
            }
            quad_ = quad_ << 6 | uint32_t(v);
            if (++quadChars_ < 4) continue;
            if (padding_ > 2)
                return Fail(Format("the base64 data of array %d is damaged", index()));
            const uint8_t bytes[3] = {uint8_t(quad_ >> 16), uint8_t(quad_ >> 8), uint8_t(quad_)};
            decoded_.insert(decoded_.end(), bytes, bytes + 3 - padding_);
            quad_ = 0;
            quadChars_ = 0;
            if (decoded_.size() >= 16 * 1024) Flush();
            if (!problem_.empty()) return;
        }
    }

    // One whitespace-separated value of an ASCII array.
    void Token() {
        if (token_.empty()) return;
        std::string_view t = token_;
        if (t.front() == '+') t.remove_prefix(1);
        bool ok;
        if (floating_) {
            double v;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            ok = r.ec == std::errc{} && r.ptr == t.data() + t.size();
        } else {
            long long v;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            ok = r.ec == std::errc{} && r.ptr == t.data() + t.size();
        }
        token_.clear();
        if (!ok) return Fail(Format("array %d holds a value that is not a number", index()));
        Held(elementSize_);
    }

    void Held(long long bytes) {
        held_ += bytes;
        if (held_ > declared_.back())
            Fail(Format("array %d holds more data than its Dims and DataType ask for", index()));
    }

    // The decoded base64 bytes: counted, or inflated and the output counted.
    void Flush() {
        if (decoded_.empty() || !problem_.empty()) return;
        if (encoding_ == Encoding::Base64) {
            Held((long long)decoded_.size());
        } else {
            zs_.next_in = decoded_.data();
            zs_.avail_in = uInt(decoded_.size());
            while (zs_.avail_in > 0 && problem_.empty()) {
                if (zEnded_)
                    return Fail(Format("array %d has data after its compressed stream", index()));
                zs_.next_out = scratch_.data();
                zs_.avail_out = uInt(scratch_.size());
                const int r = inflate(&zs_, Z_NO_FLUSH);
                Held((long long)(scratch_.size() - zs_.avail_out));
                if (r == Z_STREAM_END)
                    zEnded_ = true;
                else if (r != Z_OK)
                    return Fail(Format("the compressed data of array %d is damaged", index()));
            }
        }
        decoded_.clear();
    }

    enum class Encoding { Ascii, Base64, GZipBase64 };

    XML_Parser parser_ = nullptr;
    std::string problem_;
    std::vector<long long> declared_;
    int depth_ = 0;
    bool inArray_ = false, inData_ = false, sawData_ = false;
    Encoding encoding_ = Encoding::Ascii;
    int elementSize_ = 0;
    bool floating_ = false;
    long long held_ = 0;
    uint32_t quad_ = 0;
    int quadChars_ = 0, padding_ = 0;
    std::vector<uint8_t> decoded_;
    std::vector<uint8_t> scratch_;
    z_stream zs_{};
    bool zOpen_ = false, zEnded_ = false;
    std::string token_;
};

// The file checked, then read by the library; its arrays as declared. Call with gLibrary held.
GiftiImage LoadChecked(const std::string& path, std::string& problem) {
    File in(path, "rb");
    if (!in) {
        problem = FileErrorTextOfErrno(in.openError());
        return nullptr;
    }
    DataCheck check;
    problem = check.Run(in.get());
    in.Close();
    if (!problem.empty()) return nullptr;
    gifti_set_verb(0);
    GiftiImage gim(gifti_read_image(path.c_str(), 1));
    if (!gim) {
        problem = "the GIFTI library cannot read it";
        return nullptr;
    }
    const std::vector<long long>& declared = check.declared();
    bool same = gim->numDA == int(declared.size()) && (gim->numDA == 0 || gim->darray);
    for (int i = 0; same && i < gim->numDA; ++i) {
        const giiDataArray* da = gim->darray[i];
        same = da && da->data && da->nbyper > 0 && da->nvals * da->nbyper == declared[size_t(i)];
    }
    if (!same) {
        problem = "the GIFTI library reads its arrays otherwise than they are declared";
        return nullptr;
    }
    return gim;
}

giiDataArray* FindArray(gifti_image* gim, int intent) {
    for (int i = 0; i < gim->numDA; ++i)
        if (gim->darray[i]->intent == intent) return gim->darray[i];
    return nullptr;
}

// The rows of an N x `columns` array, or -1 when it is not one.
long long Rows(const giiDataArray* da, int columns) {
    if (da->num_dim != 2 || da->dims[1] != columns || da->dims[0] <= 0) return -1;
    if (da->nvals != (long long)da->dims[0] * columns) return -1;
    return da->dims[0];
}

// Element (row, column) of an array of `rows` rows and `columns` columns, as a double.
double Element(const giiDataArray* da, long long row, int column, long long rows, int columns) {
    const long long i =
        da->ind_ord == GIFTI_IND_ORD_COL_MAJOR ? column * rows + row : row * columns + column;
    const char* p = static_cast<const char*>(da->data) + i * da->nbyper;
    const auto get = [p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return double(v);
    };
    switch (da->datatype) {
        case NIFTI_TYPE_FLOAT32:
            return get(float{});
        case NIFTI_TYPE_FLOAT64:
            return get(double{});
        case NIFTI_TYPE_INT8:
            return get(int8_t{});
        case NIFTI_TYPE_UINT8:
            return get(uint8_t{});
        case NIFTI_TYPE_INT16:
            return get(int16_t{});
        case NIFTI_TYPE_UINT16:
            return get(uint16_t{});
        case NIFTI_TYPE_INT32:
            return get(int32_t{});
        case NIFTI_TYPE_UINT32:
            return get(uint32_t{});
        case NIFTI_TYPE_INT64:
            return get(int64_t{});
        case NIFTI_TYPE_UINT64:
            return get(uint64_t{});
        default:
            return NAN;
    }
}

bool IsIntegerType(int type) {
    return type == NIFTI_TYPE_INT8 || type == NIFTI_TYPE_UINT8 || type == NIFTI_TYPE_INT16 ||
           type == NIFTI_TYPE_UINT16 || type == NIFTI_TYPE_INT32 || type == NIFTI_TYPE_UINT32 ||
           type == NIFTI_TYPE_INT64 || type == NIFTI_TYPE_UINT64;
}

// The colours of the companion file, when it is there, readable and of `points` rows of uint8
// RGBA; nothing otherwise. Call with gLibrary held.
std::vector<std::array<uint8_t, 3>> CompanionColours(const std::string& path, size_t points) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    std::string problem;
    GiftiImage gim = LoadChecked(path, problem);
    if (!gim) return {};
    const giiDataArray* da = FindArray(gim.get(), NIFTI_INTENT_RGBA_VECTOR);
    if (!da || da->datatype != NIFTI_TYPE_UINT8 || Rows(da, 4) != (long long)points) return {};
    std::vector<std::array<uint8_t, 3>> colours(points);
    for (size_t i = 0; i < points; ++i)
        for (int c = 0; c < 3; ++c)
            colours[i][size_t(c)] = uint8_t(Element(da, (long long)i, c, (long long)points, 4));
    return colours;
}

// "lh.surf.gii" -> "lh.rgba.gii", "brain.gii" -> "brain.rgba.gii".
std::string CompanionPath(const std::string& path) {
    std::string base = path;
    if (EndsWithNoCase(path, ".surf.gii"))
        base.resize(path.size() - 9);
    else if (EndsWithNoCase(path, ".gii"))
        base.resize(path.size() - 4);
    return base + ".rgba.gii";
}

// ---- writing

// A row-major `rows` x `columns` array of `type`, zero-filled, gzip-compressed on writing.
giiDataArray* AddArray(gifti_image* gim, int intent, int type, size_t rows, int columns) {
    if (gifti_add_empty_darray(gim, 1)) return nullptr;
    giiDataArray* da = gim->darray[gim->numDA - 1];
    gifti_set_DA_defaults(da);
    da->intent = intent;
    da->datatype = type;
    gifti_datatype_sizes(type, &da->nbyper, nullptr);
    da->ind_ord = GIFTI_IND_ORD_ROW_MAJOR;
    da->num_dim = 2;
    da->dims[0] = int(rows);
    da->dims[1] = columns;
    da->nvals = (long long)rows * columns;
    da->encoding = GIFTI_ENCODING_B64GZ;
    da->data = std::calloc(size_t(da->nvals), size_t(da->nbyper));
    return da->data ? da : nullptr;
}

bool AddCoordinateSystem(giiDataArray* da, const char* space) {
    if (gifti_add_empty_CS(da)) return false;
    giiCoordSystem* cs = da->coordsys[da->numCS - 1];
    cs->dataspace = gifti_strdup(space);
    cs->xformspace = gifti_strdup(space);
    for (int i = 0; i < 4; ++i) cs->xform[i][i] = 1;
    return cs->dataspace && cs->xformspace;
}

// The library writes metadata values inside CDATA sections, which cannot hold "]]>".
std::string CdataSafe(std::string s) {
    for (size_t at; (at = s.find("]]>")) != std::string::npos;) s.replace(at, 3, "]] >");
    return s;
}

// The library writes through its own FILE and says nothing of a failed write: a complete file
// ends with the root's end tag.
bool EndsComplete(const std::string& path) {
    static const char tail[] = "</GIFTI>\n";
    const size_t n = sizeof tail - 1;
    File f(path, "rb");
    char buf[sizeof tail - 1];
    return f && std::fseek(f.get(), -long(n), SEEK_END) == 0 &&
           std::fread(buf, 1, n, f.get()) == n && std::memcmp(buf, tail, n) == 0;
}

// Writes `gim` beside `path` as `out`'s partial file; the problem, empty on success.
std::string WriteBeside(gifti_image* gim, ReplacingFile& out, const std::string& path) {
    // Created through the ReplacingFile, so that it is removed again unless committed.
    if (!out.Open(path, "wb") || !out.Close())
        return FileErrorTextOfErrno(out.openError() ? out.openError() : out.error());
    errno = 0;
    if (gifti_write_image(gim, out.PartPath().c_str(), 1) != 0 || !EndsComplete(out.PartPath()))
        return FileErrorTextOfErrno(errno ? errno : EIO);
    return {};
}

}  // namespace

SurfaceFileResult WriteGiftiSurface(const std::string& path, const IndexedSurface& surface,
                                    const SurfaceSpace& space) {
    const auto refuse = [&](const std::string& problem) {
        return SurfaceFileResult{Format("%s was not written: %s.", path.c_str(), problem.c_str())};
    };
    if (const std::string problem = CheckIndexedSurface(surface); !problem.empty())
        return refuse(problem);
    const size_t n = surface.points.size(), t = surface.triangles.size();
    if (n == 0 || t == 0) return refuse("a GIFTI surface needs points and triangles");
    if (n > size_t(kMaxArrayBytes / 12) || t > size_t(kMaxArrayBytes / 12))
        return refuse("the surface is too large for a GIFTI file");
    const bool scanner = space.scan && space.scan->orientationKnown();
    const char* coordinates = scanner ? "NIFTI_XFORM_SCANNER_ANAT" : "NIFTI_XFORM_UNKNOWN";

    std::lock_guard lock(gLibrary);
    const QuietStderr quiet;
    gifti_set_verb(0);
    const auto failed = [&](const std::string& problem) {
        return SurfaceFileResult{Format("Writing %s failed: %s", path.c_str(), problem.c_str())};
    };
    GiftiImage gim(gifti_create_image(0, NIFTI_INTENT_NONE, NIFTI_TYPE_FLOAT32, 0, nullptr, 0));
    if (!gim) return failed(FileErrorTextOfErrno(ENOMEM));
    giiDataArray* points = AddArray(gim.get(), NIFTI_INTENT_POINTSET, NIFTI_TYPE_FLOAT32, n, 3);
    if (!points || !AddCoordinateSystem(points, coordinates))
        return failed(FileErrorTextOfErrno(ENOMEM));
    float* xyz = static_cast<float*>(points->data);
    for (size_t i = 0; i < n; ++i)
        for (size_t c = 0; c < 3; ++c) xyz[3 * i + c] = surface.points[i][c];
    if (space.scan) {
        gifti_add_to_meta(&points->meta, "SourceScan", CdataSafe(space.scan->sourcePath).c_str(),
                          1);
        if (!space.scan->series.empty())
            gifti_add_to_meta(&points->meta, "SourceSeries", CdataSafe(space.scan->series).c_str(),
                              1);
    }
    giiDataArray* triangles = AddArray(gim.get(), NIFTI_INTENT_TRIANGLE, NIFTI_TYPE_INT32, t, 3);
    if (!triangles) return failed(FileErrorTextOfErrno(ENOMEM));
    int32_t* abc = static_cast<int32_t*>(triangles->data);
    for (size_t i = 0; i < t; ++i)
        for (size_t c = 0; c < 3; ++c) abc[3 * i + c] = surface.triangles[i][c];

    GiftiImage rgba;
    if (!surface.colours.empty()) {
        rgba.reset(gifti_create_image(0, NIFTI_INTENT_NONE, NIFTI_TYPE_UINT8, 0, nullptr, 0));
        giiDataArray* da =
            rgba ? AddArray(rgba.get(), NIFTI_INTENT_RGBA_VECTOR, NIFTI_TYPE_UINT8, n, 4) : nullptr;
        if (!da) return failed(FileErrorTextOfErrno(ENOMEM));
        uint8_t* out = static_cast<uint8_t*>(da->data);
        for (size_t i = 0; i < n; ++i) {
            for (size_t c = 0; c < 3; ++c) out[4 * i + c] = surface.colours[i][c];
            out[4 * i + 3] = 255;
        }
    }

    const std::string companion = CompanionPath(path);
    ReplacingFile surfaceFile, colourFile;
    if (std::string problem = WriteBeside(gim.get(), surfaceFile, path); !problem.empty())
        return failed(problem);
    if (rgba) {
        if (std::string problem = WriteBeside(rgba.get(), colourFile, companion); !problem.empty())
            return SurfaceFileResult{
                Format("Writing %s failed: %s", companion.c_str(), problem.c_str())};
    }
    if (!surfaceFile.Commit()) return failed(FileErrorTextOfErrno(surfaceFile.error()));
    if (rgba) {
        if (!colourFile.Commit())
            return SurfaceFileResult{Format("Writing %s failed: %s", companion.c_str(),
                                            FileErrorTextOfErrno(colourFile.error()))};
    } else {
        // Colours left from an earlier surface of this name would be read with this one.
        std::remove(companion.c_str());
    }
    return {};
}

SurfaceFileResult ReadGiftiSurface(const std::string& path, IndexedSurface& out) {
    const auto fail = [&](const std::string& problem) {
        return SurfaceFileResult{
            Format("Cannot read the GIFTI surface %s: %s.", path.c_str(), problem.c_str())};
    };
    std::lock_guard lock(gLibrary);
    const QuietStderr quiet;
    try {
        std::string problem;
        GiftiImage gim = LoadChecked(path, problem);
        if (!gim) return fail(problem);
        const giiDataArray* points = FindArray(gim.get(), NIFTI_INTENT_POINTSET);
        const giiDataArray* triangles = FindArray(gim.get(), NIFTI_INTENT_TRIANGLE);
        if (!points) return fail("it has no NIFTI_INTENT_POINTSET array");
        if (!triangles) return fail("it has no NIFTI_INTENT_TRIANGLE array");
        const long long n = Rows(points, 3), t = Rows(triangles, 3);
        if (n < 0 ||
            (points->datatype != NIFTI_TYPE_FLOAT32 && points->datatype != NIFTI_TYPE_FLOAT64))
            return fail("its points are not an N x 3 array of floating-point numbers");
        if (t < 0 || !IsIntegerType(triangles->datatype))
            return fail("its triangles are not a T x 3 array of integers");

        IndexedSurface s;
        s.points.resize(size_t(n));
        for (long long i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) {
                const float v = float(Element(points, i, c, n, 3));
                if (!std::isfinite(v))
                    return fail(Format("point %lld has a coordinate that is not a number", i));
                s.points[size_t(i)][size_t(c)] = v;
            }
        s.triangles.resize(size_t(t));
        for (long long i = 0; i < t; ++i)
            for (int c = 0; c < 3; ++c) {
                const double v = Element(triangles, i, c, t, 3);
                if (!(v >= 0 && v < double(n)))
                    return fail(Format("triangle %lld names point %.0f of %lld", i, v, n));
                s.triangles[size_t(i)][size_t(c)] = int32_t(v);
            }
        gim.reset();
        s.colours = CompanionColours(CompanionPath(path), size_t(n));
        out = std::move(s);
        return {};
    } catch (const std::bad_alloc&) {
        return fail("there is not enough memory");
    }
}

}  // namespace sulcan
