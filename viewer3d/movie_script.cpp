#include "viewer3d/movie_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/format.h"
#include "platform/text.h"

namespace sulcan {

namespace {

constexpr int kLights = ViewerState::kLights;

struct ColumnRange {
    int first, count;
    float lo, hi;
};

// The ranges of the real columns; a light's w is limited on its own.
constexpr ColumnRange kRanges[] = {
    {kColRotation, 3, -360, 360},
    {kColPan, 2, -50, 50},
    {kColZoom, 1, 0.01f, 100},
    {kColGloss, 1, 0, 1},
    {kColAmbient, 4, 0, 1},
    {kColLightAmbient, 3 * 4 * kLights, 0, 1},  // ambient, diffuse and specular
    {kColLightDirection, 3 * kLights, -1000, 1000},
};

bool Limit(float& v, float lo, float hi) {
    if (v >= lo && v <= hi) return false;
    v = v > hi ? hi : lo;  // NaN as the lower bound
    return true;
}

// The number at the start of a token, as a scanf conversion would read it; none when the token
// does not start with one. Infinities and NaN are not numbers here.
std::optional<float> RealPrefix(std::string_view token) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // A number all the same: too small is 0, too large is out of range and gets limited.
        const std::string_view digits = token.substr(0, size_t(r.ptr - token.data()));
        const size_t e = digits.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-')
            return 0.0f;
        return token.front() == '-' ? -1e30f : 1e30f;
    }
    if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    // Beyond the float range it is simply out of range, and gets limited.
    return float(std::clamp(v, -1e30, 1e30));
}

// A flag: the integer at the start of the token, 0 off and anything else on ("1.5" is 1).
std::optional<float> FlagPrefix(std::string_view token) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    long long v = 0;
    const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
    if (r.ec == std::errc::result_out_of_range) return 1.0f;  // digits enough to be non-zero
    if (r.ec != std::errc()) return std::nullopt;
    return v != 0 ? 1.0f : 0.0f;
}

// Reads the columns of a frame line into `frame`, from the left: "*" keeps a value, the end of
// the line keeps the rest, and the first column that is not a number ends the reading.
void ReadColumns(std::string_view line, MovieFrame& frame) {
    size_t pos = 0;
    for (int column = 0; column < kMovieColumns; ++column) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
        if (pos == line.size()) return;
        size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        const std::string_view token = line.substr(pos, end - pos);
        pos = end;
        if (token == "*") continue;
        const std::optional<float> v =
            IsMovieFlagColumn(column) ? FlagPrefix(token) : RealPrefix(token);
        if (!v) return;
        frame.values[size_t(column)] = *v;
    }
}

// One line of the file without its line feed (and carriage return), at most kMovieLineChars
// characters of it; false at the end of the file.
bool NextLine(std::istream& in, std::string& line) {
    line.clear();
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        if (c == '\n') break;
        line.push_back(char(c));
        if (line.size() == kMovieLineChars) {
            // A line of exactly this length has no rest to read as another line.
            if (in.peek() == '\r') {
                in.get();
                if (in.peek() != '\n') in.unget();
            }
            if (in.peek() == '\n') in.get();
            break;
        }
    }
    if (line.empty() && !in) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool IsComment(const std::string& line) {
    return !line.empty() && line.front() == '%';
}

bool NextNonComment(std::istream& in, std::string& line) {
    while (NextLine(in, line))
        if (!IsComment(line)) return true;
    return false;
}

bool IsInterpolation(const std::string& line) {
    const size_t n = std::char_traits<char>::length(msg::movie::kInterpolate);
    return line.size() >= n &&
           ToLower(std::string_view(line).substr(0, n)) == msg::movie::kInterpolate;
}

// N of "interpolate N", read as an integer after the word (leading white space skipped); none
// when there is no integer there.
std::optional<long long> InterpolationCount(const std::string& line) {
    std::string_view rest =
        std::string_view(line).substr(std::char_traits<char>::length(msg::movie::kInterpolate));
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    long long n = 0;
    const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (r.ec == std::errc::result_out_of_range)
        return rest.front() == '-' ? 1 : kMaxMovieFrames + 1LL;
    if (r.ec != std::errc()) return std::nullopt;
    return n;
}

// Frame k of N between `from` and `to`: reals in a straight line (rotations as plain numbers),
// flags those of `from` up to N / 2 and those of `to` after.
MovieFrame Interpolated(const MovieFrame& from, const MovieFrame& to, int k, int n) {
    MovieFrame f;
    for (int c = 0; c < kMovieColumns; ++c) {
        const float a = from.values[size_t(c)], b = to.values[size_t(c)];
        if (IsMovieFlagColumn(c))
            f.values[size_t(c)] = k <= n / 2 ? a : b;
        else
            f.values[size_t(c)] = float(a + double(k) * (double(b) - a) / n);
    }
    return f;
}

}  // namespace

bool IsMovieFlagColumn(int column) {
    return (column >= kColUseLighting && column <= kColPointsOnly) ||
           (column >= kColLightOn && column < kColLightOn + kLights);
}

MovieFrame MovieFrameOf(const ViewerState& s, const Camera& camera) {
    MovieFrame f;
    auto* v = f.values.data();
    const Angles r = camera.GetRotation();
    v[kColRotation] = r.x, v[kColRotation + 1] = r.y, v[kColRotation + 2] = r.z;
    v[kColPan] = camera.GetPanX(), v[kColPan + 1] = camera.GetPanY();
    v[kColZoom] = camera.GetZoom();
    const int32_t flags[] = {s.useLighting,      s.showLights,    s.showCurrentPoint,
                             s.showCurrentSlice, s.smoothShading, s.pointsOnly};
    for (int i = 0; i < 6; ++i) v[kColUseLighting + i] = flags[i] ? 1 : 0;
    v[kColGloss] = s.gloss;
    std::copy_n(s.globalAmbient, 4, v + kColAmbient);
    for (int l = 0; l < kLights; ++l) {
        v[kColLightOn + l] = s.lightOn[l] ? 1 : 0;
        std::copy_n(s.lightAmbient[l], 4, v + kColLightAmbient + 4 * l);
        std::copy_n(s.lightDiffuse[l], 4, v + kColLightDiffuse + 4 * l);
        std::copy_n(s.lightSpecular[l], 4, v + kColLightSpecular + 4 * l);
        std::copy_n(s.lightPosition[l], 6, v + kColLightPosition + 6 * l);
        std::copy_n(s.lightDirection[l], 3, v + kColLightDirection + 3 * l);
    }
    return f;
}

void ApplyMovieFrame(const MovieFrame& f, Camera& camera, ViewerState& s) {
    const auto* v = f.values.data();
    camera.SetZoom(v[kColZoom]);
    camera.SetPan(v[kColPan], v[kColPan + 1]);
    camera.SetRotation(v[kColRotation], v[kColRotation + 1], v[kColRotation + 2]);
    std::copy_n(v + kColRotation, 3, s.rotation);
    std::copy_n(v + kColPan, 2, s.pan);
    s.zoom = v[kColZoom];
    int32_t* flags[] = {&s.useLighting,      &s.showLights,    &s.showCurrentPoint,
                        &s.showCurrentSlice, &s.smoothShading, &s.pointsOnly};
    for (int i = 0; i < 6; ++i) *flags[i] = v[kColUseLighting + i] != 0 ? 1 : 0;
    s.gloss = v[kColGloss];
    std::copy_n(v + kColAmbient, 4, s.globalAmbient);
    for (int l = 0; l < kLights; ++l) {
        s.lightOn[l] = v[kColLightOn + l] != 0 ? 1 : 0;
        std::copy_n(v + kColLightAmbient + 4 * l, 4, s.lightAmbient[l]);
        std::copy_n(v + kColLightDiffuse + 4 * l, 4, s.lightDiffuse[l]);
        std::copy_n(v + kColLightSpecular + 4 * l, 4, s.lightSpecular[l]);
        std::copy_n(v + kColLightPosition + 6 * l, 6, s.lightPosition[l]);
        std::copy_n(v + kColLightDirection + 3 * l, 3, s.lightDirection[l]);
    }
}

bool LimitMovieFrame(MovieFrame& f) {
    bool changed = false;
    for (const ColumnRange& r : kRanges)
        for (int c = r.first; c < r.first + r.count; ++c)
            changed |= Limit(f.values[size_t(c)], r.lo, r.hi);
    for (int l = 0; l < kLights; ++l) {
        float* p = &f.values[size_t(kColLightPosition + 6 * l)];
        for (int a = 0; a < 3; ++a) changed |= Limit(p[a], -9, 9);
        if (p[3] != 0 && p[3] != 1) {
            p[3] = p[3] > 0 ? 1 : 0;  // NaN too
            changed = true;
        }
        changed |= Limit(p[4], 0, 180);
        changed |= Limit(p[5], 0, 128);
    }
    return changed;
}

MovieScript ParseMovieScript(std::istream& in, const MovieFrame& start) {
    MovieScript script;
    std::string line;
    if (!NextNonComment(in, line)) {
        script.status = ScriptStatus::NoLines;
        return script;
    }
    if (ToLower(Trimmed(line)) != msg::movie::kHeader) {
        script.status = ScriptStatus::BadHeader;
        return script;
    }
    std::vector<MovieFrame>& frames = script.frames;
    const auto previous = [&]() -> const MovieFrame& {
        return frames.empty() ? start : frames.back();
    };
    const auto tooMany = [&](long long more) {
        if (static_cast<long long>(frames.size()) + more <= kMaxMovieFrames) return false;
        frames.clear();
        script.status = ScriptStatus::TooManyFrames;
        return true;
    };
    while (NextNonComment(in, line)) {
        if (!IsInterpolation(line)) {
            if (tooMany(1)) return script;
            MovieFrame f = previous();
            ReadColumns(line, f);
            script.limited |= LimitMovieFrame(f);
            frames.push_back(f);
            continue;
        }
        const std::optional<long long> count = InterpolationCount(line);
        if (!count) continue;
        const int n = int(std::clamp<long long>(*count, 1, kMaxMovieFrames + 1LL));
        if (tooMany(n + 1LL)) return script;
        const MovieFrame from = previous();
        MovieFrame target = from;
        if (NextNonComment(in, line)) ReadColumns(line, target);
        script.limited |= LimitMovieFrame(target);
        // Only a light's type can leave its range between two limited frames: not a value of
        // the file, so no warning for it.
        for (int k = 0; k < n; ++k) {
            MovieFrame f = Interpolated(from, target, k, n);
            LimitMovieFrame(f);
            frames.push_back(f);
        }
        frames.push_back(target);
    }
    return script;
}

MovieScript ReadMovieScript(const std::string& path, const MovieFrame& start) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        MovieScript script;
        script.status = ScriptStatus::CannotOpen;
        return script;
    }
    return ParseMovieScript(in, start);
}

std::string ScriptStatusMessage(ScriptStatus status) {
    switch (status) {
        case ScriptStatus::CannotOpen:
            return msg::movie::kCannotOpen;
        case ScriptStatus::NoLines:
            return msg::movie::kCannotRead;
        case ScriptStatus::BadHeader:
            return msg::movie::kInvalid;
        case ScriptStatus::TooManyFrames:
            return Format(msg::movie::kTooManyFrames, kMaxMovieFrames);
        case ScriptStatus::Ok:
            break;
    }
    return {};
}

FrameNamePattern MovieFramePattern(const std::string& base) {
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos) {
        const std::string ext = ToLower(std::string_view(base).substr(dot));
        if (ext == ".tif" || ext == ".tiff") return {base.substr(0, dot), base.substr(dot)};
    }
    return {base, ".tif"};
}

std::string MovieFrameName(const FrameNamePattern& pattern, int frame) {
    return pattern.prefix + Format("%04d", frame) + pattern.suffix;
}

}  // namespace sulcan
