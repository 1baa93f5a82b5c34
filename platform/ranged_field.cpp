/*
 * Reads an edit's text as a number under one rule and checks it against a field's range.
 * NumberPart trims the text and drops one leading '+', which std::from_chars would refuse.
 * ParseIntegerText and ParseRealText then pass it to from_chars and accept it only when the whole
 * text is consumed. RangedField::Read picks the parser by kind and turns reals into floats before
 * the range test. It returns either the value as a double or the prompt to show, and the overload
 * taking a Ui shows that prompt itself.
 */
#include "platform/ranged_field.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "platform/Ui.h"
#include "platform/format.h"
#include "platform/text.h"

namespace sulcan {

namespace {

// The number's text without the blanks around it and without a single leading '+'; none when
// the '+' is followed by another sign.
std::optional<std::string_view> NumberPart(std::string_view text) {
    std::string_view s = Trimmed(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // A second sign after the '+' is refused here; a lone '-' is left for from_chars, which
        // reads it.
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
    }
    return s;
}

// from_chars says "out of range" both above and below the double range: whether this number
// (already read as one) is the large kind, from its decimal order of magnitude.
bool BeyondDoubleRange(std::string_view s) {
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    const size_t e = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, e);
    long long exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view x = s.substr(e + 1);
        if (!x.empty() && x.front() == '+') x.remove_prefix(1);
        const auto r = std::from_chars(x.data(), x.data() + x.size(), exponent);
        // An exponent too long for long long is pinned at half its range, so adding the order
        // below cannot overflow and the exponent's sign still decides the answer.
        if (r.ec == std::errc::result_out_of_range)
            exponent = x.front() == '-' ? LLONG_MIN / 2 : LLONG_MAX / 2;
    }
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    // No nonzero digit means a zero mantissa, which never lies above the range.
    if (first == std::string_view::npos) return false;
    // The value is 0.d... x 10^(order + exponent).
    const long long order =
        first < point ? (long long)(point - first) : -(long long)(first - point - 1);
    return order + exponent > 0;
}

// float(v) is undefined beyond the float range: such values become infinities.
float AsFloat(double v) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The magnitude is compared with the largest float first, so the conversion below only sees
    // values a float can hold.
    if (std::fabs(v) > double(std::numeric_limits<float>::max()))
        return v < 0 ? -kInfinity : kInfinity;
    return float(v);
}

}  // namespace

std::optional<int64_t> ParseIntegerText(std::string_view text) {
    const std::optional<std::string_view> s = NumberPart(text);
    if (!s || s->empty()) return std::nullopt;
    int64_t v = 0;
    const auto r = std::from_chars(s->data(), s->data() + s->size(), v);
    // Any character after the number refuses the text; invalid input lands here too, because ptr
    // then stays at the start.
    if (r.ptr != s->data() + s->size()) return std::nullopt;
    // Out-of-range text becomes the nearer int64 limit, which lies outside every int32 range, so
    // Read refuses it with the range prompt.
    if (r.ec == std::errc::result_out_of_range)
        return s->front() == '-' ? std::numeric_limits<int64_t>::min()
                                 : std::numeric_limits<int64_t>::max();
    if (r.ec != std::errc()) return std::nullopt;
    return v;
}

std::optional<double> ParseRealText(std::string_view text) {
    const std::optional<std::string_view> s = NumberPart(text);
    if (!s || s->empty()) return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(s->data(), s->data() + s->size(), v);
    if (r.ptr != s->data() + s->size()) return std::nullopt;
    // from_chars gives the same error for too large and too small; BeyondDoubleRange tells which,
    // giving a signed infinity or a signed zero.
    if (r.ec == std::errc::result_out_of_range) {
        const double magnitude =
            BeyondDoubleRange(*s) ? std::numeric_limits<double>::infinity() : 0.0;
        return s->front() == '-' ? -magnitude : magnitude;
    }
    // from_chars accepts spellings of infinity and NaN, so only a finite reading is taken.
    if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;  // "inf", "nan"
    return v;
}

std::string RealText(double value) {
    char buf[64];
    // Six significant digits in general format, as printf's %.6g gives; 64 bytes hold any double
    // written this way.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}

RangedField RangedField::Integer(int32_t lo, int32_t hi) {
    return RangedField(Kind::Integer, lo, hi);
}

RangedField RangedField::Real(float lo, float hi) {
    return RangedField(Kind::Real, lo, hi);
}

RangedField RangedField::AnyReal() {
    // The bounds are not used by this kind.
    return RangedField(Kind::AnyReal, 0, 0);
}

std::string RangedField::RangePrompt() const {
    if (kind_ == Kind::Integer) return Format(msg::field::kIntegerRange, int(lo_), int(hi_));
    return Format(msg::field::kNumberRange, RealText(lo_).c_str(), RealText(hi_).c_str());
}

FieldInput RangedField::Read(std::string_view text) const {
    if (kind_ == Kind::Integer) {
        const std::optional<int64_t> v = ParseIntegerText(text);
        if (!v) return {std::nullopt, msg::field::kEnterInteger};
        // The test is done in 64 bits, so a clamped out-of-range reading also gets the range
        // prompt.
        if (*v < int64_t(lo_) || *v > int64_t(hi_)) return {std::nullopt, RangePrompt()};
        return {double(*v), {}};
    }
    const std::optional<double> v = ParseRealText(text);
    if (!v) return {std::nullopt, msg::field::kEnterNumber};
    // The value is narrowed to float before the test so that typing a float bound back passes.
    // With lo 0.1f, "0.1" becomes 0.1f and equals float(lo_). Compared as a double, 0.1 would fall
    // below double(0.1f).
    const float f = AsFloat(*v);
    if (kind_ == Kind::AnyReal) {
        // No range to name: a number the float cannot hold is simply not taken.
        if (!std::isfinite(f)) return {std::nullopt, msg::field::kEnterNumber};
        return {double(f), {}};
    }
    // An infinity from text beyond the double or float range fails this test and gets the range
    // prompt.
    if (!(f >= float(lo_) && f <= float(hi_))) return {std::nullopt, RangePrompt()};
    return {double(f), {}};
}

std::optional<double> RangedField::Read(std::string_view text, Ui& ui) const {
    FieldInput in = Read(text);
    // The box has an empty caption; the returned value is none in that case.
    if (!in.value) ui.Message(in.prompt, {}, Buttons::Ok, Icon::Exclamation);
    return in.value;
}

}  // namespace sulcan
