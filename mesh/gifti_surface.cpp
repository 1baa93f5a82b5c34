// GIFTI surfaces (.surf.gii): a NIFTI_INTENT_POINTSET array (float32, N x 3) and a
// NIFTI_INTENT_TRIANGLE array (int32, T x 3), gzip-compressed base64. Per-point colours go to a
// companion file BASE.rgba.gii holding one NIFTI_INTENT_RGBA_VECTOR array (uint8, N x 4).
//
// Written through gifticlib. Read here with expat and zlib, not through the library: gifticlib
// trusts its file (it allocates what a DataArray's Dims declare before it sees the data, fills
// data that is missing, cut short or fails to decompress with zeros without saying so, and
// reads an ExternalFileName wherever it points). Each array's Data must decode to exactly the
// bytes its DataType and Dims declare (at most kMaxArrayBytes), no array may live in another
// file, and the surface built from the decoded bytes is checked again (shape, type, indices,
// finite points).
#include <expat.h>
#include <nifti1_io.h>
#include <zlib.h>
// gifticlib's header has no C++ guard (the headers it includes, above, have theirs).
extern "C" {
#include <gifti_io.h>
}

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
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
// plus 12 bytes): larger arrays are neither written nor read.
constexpr long long kMaxArrayBytes = 2'000'000'000;

// gifticlib keeps its writing state (and its compression level) in globals.
std::mutex gLibrary;

// gifticlib prints its complaints on stderr whatever its verbosity; our callers give the user
// one message of their own. glibc's stderr is a variable that may be set: it points at
// /dev/null while the library runs, under gLibrary. That stream is never closed, as another
// thread may still be printing to it.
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

// ---- reading

// The DataTypes read, by their exact names (the names gifticlib and nibabel write).
struct TypeName {
    const char* name;
    int type;
    int bytes;
};
constexpr TypeName kTypes[] = {
    {"NIFTI_TYPE_UINT8", NIFTI_TYPE_UINT8, 1},     {"NIFTI_TYPE_INT8", NIFTI_TYPE_INT8, 1},
    {"NIFTI_TYPE_INT16", NIFTI_TYPE_INT16, 2},     {"NIFTI_TYPE_UINT16", NIFTI_TYPE_UINT16, 2},
    {"NIFTI_TYPE_INT32", NIFTI_TYPE_INT32, 4},     {"NIFTI_TYPE_UINT32", NIFTI_TYPE_UINT32, 4},
    {"NIFTI_TYPE_FLOAT32", NIFTI_TYPE_FLOAT32, 4}, {"NIFTI_TYPE_INT64", NIFTI_TYPE_INT64, 8},
    {"NIFTI_TYPE_UINT64", NIFTI_TYPE_UINT64, 8},   {"NIFTI_TYPE_FLOAT64", NIFTI_TYPE_FLOAT64, 8},
};

// The intents this file reads; any other is NIFTI_INTENT_NONE here.
int IntentOf(std::string_view name) {
    if (name == "NIFTI_INTENT_POINTSET") return NIFTI_INTENT_POINTSET;
    if (name == "NIFTI_INTENT_TRIANGLE") return NIFTI_INTENT_TRIANGLE;
    if (name == "NIFTI_INTENT_RGBA_VECTOR") return NIFTI_INTENT_RGBA_VECTOR;
    return NIFTI_INTENT_NONE;
}

// A whole non-negative decimal number (blanks around it allowed), at most `max`.
bool ParseCount(std::string_view text, long long max, long long& out) {
    text = Trimmed(text);
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc{} && r.ptr == text.data() + text.size() && out >= 0 && out <= max;
}

// Base64 characters to their values; blanks and '=' marked, everything else stray.
constexpr uint8_t kBlank = 64, kPad = 65, kStray = 255;
constexpr std::array<uint8_t, 256> kBase64 = [] {
    std::array<uint8_t, 256> t{};
    t.fill(kStray);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (uint8_t v = 0; v < 64; ++v) t[uint8_t(alphabet[v])] = v;
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[uint8_t(c)] = kBlank;
    t[uint8_t('=')] = kPad;
    return t;
}();

// Where a kept array's bytes go: a buffer of its own that grows on demand without being zeroed
// first, or a vector of the caller's whose rows those bytes are as they lie in memory (the
// surface's points and triangles, decoded in place).
class Bytes {
  public:
    template <typename Row>
    void Into(std::vector<Row>& rows) {
        rows.clear();
        rows_ = &rows;
        rowBytes_ = sizeof(Row);
        resize_ = [](void* v, size_t bytes) {
            auto& r = *static_cast<std::vector<Row>*>(v);
            r.resize(bytes / sizeof(Row));
            return reinterpret_cast<uint8_t*>(r.data());
        };
    }
    bool intoRows() const { return rows_ != nullptr; }
    const uint8_t* data() const { return base_; }
    size_t size() const { return size_; }
    size_t room() const { return capacity_ - size_; }
    uint8_t* end() { return base_ + size_; }
    void Grew(size_t n) { size_ += n; }
    // At least one more byte of room (`wanted` at first), at most `limit` bytes in all, a
    // whole number of rows.
    void Reserve(size_t wanted, size_t limit) {
        if (size_ < capacity_) return;
        size_t capacity = std::min(limit, std::max({wanted, 2 * capacity_, size_ + 1}));
        if (rows_) {
            capacity = (capacity + rowBytes_ - 1) / rowBytes_ * rowBytes_;
            base_ = resize_(rows_, capacity);
        } else {
            std::unique_ptr<uint8_t[]> more(new uint8_t[capacity]);
            if (size_) std::memcpy(more.get(), base_, size_);
            own_ = std::move(more);
            base_ = own_.get();
        }
        capacity_ = capacity;
    }
    void Append(const uint8_t* p, size_t n, size_t wanted, size_t limit) {
        while (n > 0) {
            Reserve(wanted, limit);
            const size_t k = std::min(n, room());
            std::memcpy(end(), p, k);
            Grew(k);
            p += k;
            n -= k;
        }
    }

  private:
    std::unique_ptr<uint8_t[]> own_;
    void* rows_ = nullptr;
    size_t rowBytes_ = 1;
    uint8_t* (*resize_)(void*, size_t) = nullptr;
    uint8_t* base_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

// One DataArray as declared, with its decoded data when it was kept: the bytes as they stand
// in the file (ASCII values in this machine's order), `swap` when that order is not this
// machine's.
struct GiftiArray {
    int intent = NIFTI_INTENT_NONE;
    int type = 0, elementSize = 0;
    bool floating = false, columnMajor = false, swap = false;
    int dimensionality = 0;
    std::array<long long, 6> dims = {};
    long long bytes = 0;  // what DataType and Dims ask for
    bool kept = false;
    Bytes data;
};

// Called with each kept array once it is declared, before its data: may send the data Into
// rows of the caller's.
using PlaceArray = std::function<void(GiftiArray&)>;

// Walks a GIFTI file with expat and zlib and checks that the Data of every DataArray under the
// root holds exactly what the array declares, decoding it; keeps the data of the first array
// of each wanted intent.
class GiftiWalk {
  public:
    GiftiWalk(std::initializer_list<int> wanted, PlaceArray place)
        : wanted_(wanted), place_(std::move(place)), scratch_(64 * 1024) {}
    ~GiftiWalk() {
        if (zOpen_) inflateEnd(&zs_);
        if (parser_) XML_ParserFree(parser_);
    }
    GiftiWalk(const GiftiWalk&) = delete;
    GiftiWalk& operator=(const GiftiWalk&) = delete;

    // The problem found, empty when every array checks out.
    std::string Run(std::FILE* f) {
        struct stat st;
        fileBytes_ = fstat(fileno(f), &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
        parser_ = XML_ParserCreate(nullptr);
        if (!parser_) return "there is not enough memory";
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &GiftiWalk::OnStart, &GiftiWalk::OnEnd);
        XML_SetCharacterDataHandler(parser_, &GiftiWalk::OnText);
        constexpr int kChunk = 256 * 1024;
        for (;;) {
            void* buffer = XML_GetBuffer(parser_, kChunk);
            if (!buffer) return "there is not enough memory";
            const size_t n = std::fread(buffer, 1, kChunk, f);
            const bool last = n < size_t(kChunk);
            if (XML_ParseBuffer(parser_, int(n), last) == XML_STATUS_ERROR) {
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
    std::vector<GiftiArray>& arrays() { return arrays_; }

  private:
    // No exception may cross expat's C frames.
    template <typename F>
    static void Guarded(void* self, F&& work) {
        try {
            work(*static_cast<GiftiWalk*>(self));
        } catch (const std::bad_alloc&) {
            static_cast<GiftiWalk*>(self)->Fail("there is not enough memory");
        }
    }
    static void XMLCALL OnStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        Guarded(self, [&](GiftiWalk& w) { w.Start(name, attributes); });
    }
    static void XMLCALL OnEnd(void* self, const XML_Char* name) {
        Guarded(self, [&](GiftiWalk& w) { w.End(name); });
    }
    static void XMLCALL OnText(void* self, const XML_Char* text, int length) {
        Guarded(self, [&](GiftiWalk& w) { w.Text(std::string_view(text, size_t(length))); });
    }

    void Fail(std::string problem) {
        if (problem_.empty()) problem_ = std::move(problem);
        XML_StopParser(parser_, XML_FALSE);
    }
    int index() const { return int(arrays_.size()) - 1; }
    GiftiArray& array() { return arrays_.back(); }

    void Start(std::string_view name, const XML_Char** attributes) {
        ++depth_;
        if (depth_ == 1 && name != "GIFTI") return Fail("its root element is not GIFTI");
        // gifticlib, which other tools read with, takes a DataArray or Data anywhere for the
        // latest array: a file that places them otherwise is not taken.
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
            if (problem_.empty() && held_ != array().bytes)
                Fail(
                    Format("array %d holds %lld bytes of data where its Dims and DataType ask "
                           "for %lld",
                           index(), held_, array().bytes));
        }
        --depth_;
    }

    // DataType, Intent, ArrayIndexingOrder and Endian are taken by their exact names, as
    // gifticlib takes them: an order other than ColumnMajorOrder is row-major, an Endian other
    // than BigEndian little-endian.
    void StartArray(const XML_Char** attributes) {
        inArray_ = true;
        sawData_ = false;
        held_ = 0;
        arrays_.emplace_back();
        GiftiArray& a = array();
        std::string_view type, encoding, external;
        bool bigEndian = false;
        long long dimensionality = -1;
        std::array<std::string_view, 6> dims;
        std::array<bool, 6> hasDim = {};
        for (int i = 0; attributes[i] && attributes[i + 1]; i += 2) {
            const std::string_view key = attributes[i], value = attributes[i + 1];
            if (key == "DataType")
                type = value;
            else if (key == "Intent")
                a.intent = IntentOf(value);
            else if (key == "ArrayIndexingOrder")
                a.columnMajor = value == "ColumnMajorOrder";
            else if (key == "Endian")
                bigEndian = value == "BigEndian";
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
        for (const TypeName& t : kTypes)
            if (type == t.name) {
                a.type = t.type;
                a.elementSize = t.bytes;
            }
        if (a.elementSize == 0) return Fail(Format("array %d has an unknown DataType", index()));
        a.floating = a.type == NIFTI_TYPE_FLOAT32 || a.type == NIFTI_TYPE_FLOAT64;
        a.swap = encoding_ != Encoding::Ascii && a.elementSize > 1 &&
                 bigEndian != (std::endian::native == std::endian::big);
        if (dimensionality < 1) return Fail(Format("array %d has no Dimensionality", index()));
        a.dimensionality = int(dimensionality);
        long long bytes = a.elementSize;
        for (int d = 0; d < dimensionality; ++d) {
            long long n = 0;
            if (!hasDim[size_t(d)] || !ParseCount(dims[size_t(d)], INT32_MAX, n) || n == 0)
                return Fail(Format("array %d has a missing or bad Dim%d", index(), d));
            if (n > kMaxArrayBytes / bytes)
                return Fail(Format("array %d is larger than %lld bytes", index(), kMaxArrayBytes));
            bytes *= n;
            a.dims[size_t(d)] = n;
        }
        a.bytes = bytes;
        if (a.intent != NIFTI_INTENT_NONE &&
            std::find(wanted_.begin(), wanted_.end(), a.intent) != wanted_.end()) {
            a.kept = true;
            wanted_.erase(std::find(wanted_.begin(), wanted_.end(), a.intent));
            if (place_) place_(a);
        }
    }

    void StartData() {
        quad_ = 0;
        quadChars_ = padding_ = 0;
        decodedLength_ = 0;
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
                if (!problem_.empty()) return;
            }
            return;
        }
        const auto* p = reinterpret_cast<const uint8_t*>(text.data());
        const uint8_t* const end = p + text.size();
        uint8_t* const out = decoded_.data();
        while (p < end) {
            // Whole groups of four at once while none is open: the bulk of any array.
            if (quadChars_ == 0 && padding_ == 0) {
                size_t n = decodedLength_;
                for (; end - p >= 4 && n + 3 <= decoded_.size(); p += 4, n += 3) {
                    const uint32_t a = kBase64[p[0]], b = kBase64[p[1]], c = kBase64[p[2]],
                                   d = kBase64[p[3]];
                    if ((a | b | c | d) >= 64) break;
                    const uint32_t v = a << 18 | b << 12 | c << 6 | d;
                    out[n] = uint8_t(v >> 16);
                    out[n + 1] = uint8_t(v >> 8);
                    out[n + 2] = uint8_t(v);
                }
                decodedLength_ = n;
                if (n + 3 > decoded_.size()) {
                    Flush();
                    if (!problem_.empty()) return;
                    continue;
                }
                if (p == end) break;
            }
            const uint8_t v = kBase64[*p++];
            if (v == kBlank) continue;
            if (v == kPad) {
                ++padding_;
            } else if (padding_ > 0 || v == kStray) {
                return Fail(Format("the base64 data of array %d holds a stray character", index()));
            }
            quad_ = quad_ << 6 | (v == kPad ? 0u : v);
            if (++quadChars_ < 4) continue;
            if (padding_ > 2)
                return Fail(Format("the base64 data of array %d is damaged", index()));
            const uint8_t bytes[3] = {uint8_t(quad_ >> 16), uint8_t(quad_ >> 8), uint8_t(quad_)};
            std::memcpy(out + decodedLength_, bytes, size_t(3 - padding_));
            decodedLength_ += size_t(3 - padding_);
            quad_ = 0;
            quadChars_ = 0;
            if (decodedLength_ + 3 > decoded_.size()) Flush();
            if (!problem_.empty()) return;
        }
    }

    // One whitespace-separated value of an ASCII array, kept in the array's type.
    void Token() {
        if (token_.empty()) return;
        std::string_view t = token_;
        if (t.front() == '+') t.remove_prefix(1);
        GiftiArray& a = array();
        uint8_t bytes[8];
        bool ok, fits = true;
        if (a.floating) {
            double v;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            ok = r.ec == std::errc{} && r.ptr == t.data() + t.size();
            if (a.type == NIFTI_TYPE_FLOAT32) {
                const float f = float(v);
                std::memcpy(bytes, &f, 4);
            } else {
                std::memcpy(bytes, &v, 8);
            }
        } else {
            long long v;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            ok = r.ec == std::errc{} && r.ptr == t.data() + t.size();
            fits = ok && StoreInteger(a.type, v, bytes);
        }
        token_.clear();
        if (!ok) return Fail(Format("array %d holds a value that is not a number", index()));
        if (!fits) return Fail(Format("array %d holds a value its DataType cannot hold", index()));
        Held(a.elementSize);
        if (a.kept && problem_.empty()) Keep(bytes, size_t(a.elementSize));
    }

    // `v` as `type` in this machine's order; false when it does not fit.
    static bool StoreInteger(int type, long long v, uint8_t* bytes) {
        const auto store = [&](auto x) {
            using T = decltype(x);
            if (v < (long long)std::numeric_limits<T>::min() ||
                (v > 0 &&
                 (unsigned long long)v > (unsigned long long)std::numeric_limits<T>::max()))
                return false;
            x = T(v);
            std::memcpy(bytes, &x, sizeof x);
            return true;
        };
        switch (type) {
            case NIFTI_TYPE_INT8:
                return store(int8_t{});
            case NIFTI_TYPE_UINT8:
                return store(uint8_t{});
            case NIFTI_TYPE_INT16:
                return store(int16_t{});
            case NIFTI_TYPE_UINT16:
                return store(uint16_t{});
            case NIFTI_TYPE_INT32:
                return store(int32_t{});
            case NIFTI_TYPE_UINT32:
                return store(uint32_t{});
            case NIFTI_TYPE_INT64:
                return store(int64_t{});
            default:
                return store(uint64_t{});
        }
    }

    void Held(long long bytes) {
        held_ += bytes;
        if (held_ > array().bytes)
            Fail(Format("array %d holds more data than its Dims and DataType ask for", index()));
    }

    void Keep(const uint8_t* p, size_t n) {
        GiftiArray& a = array();
        a.data.Append(p, n, Wanted(), size_t(a.bytes));
    }
    // The room first set aside for a kept array's data: four times the file (more than base64
    // decodes to, what compressed surfaces usually inflate to) and at least a megabyte, never
    // more than the array declares. A small file declaring a huge array gets no huge buffer
    // before its data is there; data that compresses further makes the buffer grow.
    size_t Wanted() const {
        return size_t(std::min<long long>(arrays_.back().bytes,
                                          std::max<long long>(1 << 20, 4 * (long long)fileBytes_)));
    }

    // The decoded base64 bytes: counted and kept, or inflated and the output counted and kept.
    void Flush() {
        if (decodedLength_ == 0 || !problem_.empty()) return;
        GiftiArray& a = array();
        if (encoding_ == Encoding::Base64) {
            Held((long long)decodedLength_);
            if (a.kept && problem_.empty()) Keep(decoded_.data(), decodedLength_);
        } else {
            zs_.next_in = decoded_.data();
            zs_.avail_in = uInt(decodedLength_);
            while (zs_.avail_in > 0 && problem_.empty()) {
                if (zEnded_)
                    return Fail(Format("array %d has data after its compressed stream", index()));
                // Straight into the kept array while it is short of what it declares; past
                // that (which fails) and for other arrays into the scratch buffer.
                const bool direct = a.kept && a.data.size() < size_t(a.bytes);
                if (direct) a.data.Reserve(Wanted(), size_t(a.bytes));
                uint8_t* const to = direct ? a.data.end() : scratch_.data();
                const size_t room = direct
                                        ? std::min(a.data.room(), size_t(a.bytes) - a.data.size())
                                        : scratch_.size();
                zs_.next_out = to;
                zs_.avail_out = uInt(std::min<size_t>(room, 1u << 30));
                const size_t before = zs_.avail_out;
                const int r = inflate(&zs_, Z_NO_FLUSH);
                const size_t produced = before - zs_.avail_out;
                Held((long long)produced);
                if (direct) a.data.Grew(produced);
                if (r == Z_STREAM_END)
                    zEnded_ = true;
                else if (r != Z_OK)
                    return Fail(Format("the compressed data of array %d is damaged", index()));
            }
        }
        decodedLength_ = 0;
    }

    enum class Encoding { Ascii, Base64, GZipBase64 };

    std::vector<int> wanted_;
    PlaceArray place_;
    XML_Parser parser_ = nullptr;
    size_t fileBytes_ = 0;
    std::string problem_;
    std::vector<GiftiArray> arrays_;
    int depth_ = 0;
    bool inArray_ = false, inData_ = false, sawData_ = false;
    Encoding encoding_ = Encoding::Ascii;
    long long held_ = 0;
    uint32_t quad_ = 0;
    int quadChars_ = 0, padding_ = 0;
    std::array<uint8_t, 48 * 1024> decoded_;
    size_t decodedLength_ = 0;
    std::vector<uint8_t> scratch_;
    z_stream zs_{};
    bool zOpen_ = false, zEnded_ = false;
    std::string token_;
};

// The file's arrays, checked and decoded, the data kept of the first array of each of
// `wanted`; the problem, empty when the file checks out.
std::string ReadArrays(const std::string& path, std::initializer_list<int> wanted,
                       std::vector<GiftiArray>& arrays, PlaceArray place = {}) {
    File in(path, "rb");
    if (!in) return FileErrorTextOfErrno(in.openError());
    GiftiWalk walk(wanted, std::move(place));
    if (std::string problem = walk.Run(in.get()); !problem.empty()) return problem;
    arrays = std::move(walk.arrays());
    return {};
}

const GiftiArray* FindArray(const std::vector<GiftiArray>& arrays, int intent) {
    for (const GiftiArray& a : arrays)
        if (a.intent == intent) return a.kept ? &a : nullptr;
    return nullptr;
}

// The rows of an N x `columns` array, or -1 when it is not one.
long long Rows(const GiftiArray& a, int columns) {
    if (a.dimensionality != 2 || a.dims[1] != columns || a.dims[0] <= 0) return -1;
    return a.dims[0];
}

// Element (row, column) of an array of `rows` rows and `columns` columns, as a double.
double Element(const GiftiArray& a, long long row, int column, long long rows, int columns) {
    const long long i = a.columnMajor ? column * rows + row : row * columns + column;
    uint8_t p[8];
    std::memcpy(p, a.data.data() + i * a.elementSize, size_t(a.elementSize));
    if (a.swap) std::reverse(p, p + a.elementSize);
    const auto get = [&p](auto v) {
        std::memcpy(&v, p, sizeof v);
        return double(v);
    };
    switch (a.type) {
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

// Row-major and in this machine's order: the bytes are the values as they lie in memory.
bool AsInMemory(const GiftiArray& a, int type) {
    return a.type == type && !a.columnMajor && !a.swap;
}

// The colours of the companion file, when it is there, readable and of `points` rows of uint8
// RGBA; nothing otherwise.
std::vector<std::array<uint8_t, 3>> CompanionColours(const std::string& path, size_t points) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {};
    std::vector<GiftiArray> arrays;
    if (!ReadArrays(path, {NIFTI_INTENT_RGBA_VECTOR}, arrays).empty()) return {};
    const GiftiArray* da = FindArray(arrays, NIFTI_INTENT_RGBA_VECTOR);
    if (!da || da->type != NIFTI_TYPE_UINT8 || Rows(*da, 4) != (long long)points) return {};
    std::vector<std::array<uint8_t, 3>> colours(points);
    const uint8_t* rgba = da->data.data();
    for (size_t i = 0; i < points; ++i)
        for (size_t c = 0; c < 3; ++c)
            colours[i][c] = da->columnMajor ? rgba[c * points + i] : rgba[4 * i + c];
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
    // zlib's fastest level. On a surface the default level 6 (nibabel's too) takes about seven
    // times as long for a file no smaller: the low bits of coordinates do not compress at any
    // level, and indices of neighbouring points compress as well at level 1 (a sphere of 10^6
    // triangles: 7.3 MB at level 1, 7.5 MB at level 6). Only the colour file grows, from 0.5 to
    // 0.9 MB.
    gifti_set_zlevel(1);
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
    try {
        // Float32 points and int32 triangles as they lie in memory are decoded in place.
        IndexedSurface s;
        const auto place = [&s](GiftiArray& a) {
            if (a.intent == NIFTI_INTENT_POINTSET && AsInMemory(a, NIFTI_TYPE_FLOAT32) &&
                Rows(a, 3) >= 0)
                a.data.Into(s.points);
            else if (a.intent == NIFTI_INTENT_TRIANGLE && AsInMemory(a, NIFTI_TYPE_INT32) &&
                     Rows(a, 3) >= 0)
                a.data.Into(s.triangles);
        };
        std::vector<GiftiArray> arrays;
        if (std::string problem =
                ReadArrays(path, {NIFTI_INTENT_POINTSET, NIFTI_INTENT_TRIANGLE}, arrays, place);
            !problem.empty())
            return fail(problem);
        const GiftiArray* points = FindArray(arrays, NIFTI_INTENT_POINTSET);
        const GiftiArray* triangles = FindArray(arrays, NIFTI_INTENT_TRIANGLE);
        if (!points) return fail("it has no NIFTI_INTENT_POINTSET array");
        if (!triangles) return fail("it has no NIFTI_INTENT_TRIANGLE array");
        const long long n = Rows(*points, 3), t = Rows(*triangles, 3);
        if (n < 0 || !points->floating)
            return fail("its points are not an N x 3 array of floating-point numbers");
        if (t < 0 || triangles->floating)
            return fail("its triangles are not a T x 3 array of integers");

        const bool pointsInPlace = points->data.intoRows();
        if (!pointsInPlace) s.points.resize(size_t(n));
        if (s.points.size() != size_t(n)) return fail("its points were read short");
        for (long long i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) {
                float& v = s.points[size_t(i)][size_t(c)];
                if (!pointsInPlace) v = float(Element(*points, i, c, n, 3));
                if (!std::isfinite(v))
                    return fail(Format("point %lld has a coordinate that is not a number", i));
            }
        if (triangles->data.intoRows()) {
            if (s.triangles.size() != size_t(t)) return fail("its triangles were read short");
            for (long long i = 0; i < t; ++i)
                for (int32_t v : s.triangles[size_t(i)])
                    if (v < 0 || v >= n)
                        return fail(Format("triangle %lld names point %d of %lld", i, v, n));
        } else {
            s.triangles.resize(size_t(t));
            for (long long i = 0; i < t; ++i)
                for (int c = 0; c < 3; ++c) {
                    const double v = Element(*triangles, i, c, t, 3);
                    if (!(v >= 0 && v < double(n)))
                        return fail(Format("triangle %lld names point %.0f of %lld", i, v, n));
                    s.triangles[size_t(i)][size_t(c)] = int32_t(v);
                }
        }
        arrays.clear();
        s.colours = CompanionColours(CompanionPath(path), size_t(n));
        out = std::move(s);
        return {};
    } catch (const std::bad_alloc&) {
        return fail("there is not enough memory");
    }
}

}  // namespace sulcan
