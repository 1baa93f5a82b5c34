#include "viewer3d/dialog_fields.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/format.h"
#include "platform/text.h"

namespace sulcan {

namespace {

std::string_view Unsigned(std::string_view s) {
    s = Trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return s;
}

}  // namespace

std::optional<double> ParseFieldNumber(std::string_view s) {
    s = Unsigned(s);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ptr != s.data() + s.size()) return std::nullopt;
    if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> ParseFieldInteger(std::string_view s) {
    s = Unsigned(s);
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ptr != s.data() + s.size()) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) return s.front() == '-' ? LLONG_MIN : LLONG_MAX;
    return v;
}

std::optional<float> ReadNumberField(const std::string& text, float lo, float hi, Ui& ui) {
    const std::optional<double> v = ParseFieldNumber(text);
    if (v && float(*v) >= lo && float(*v) <= hi) return float(*v);
    ui.Message(
        v ? Format(msg::fields::kNumberRange, Format("%g", lo).c_str(), Format("%g", hi).c_str())
          : std::string(msg::fields::kEnterNumber),
        {}, Buttons::Ok, Icon::Exclamation);
    return std::nullopt;
}

std::optional<int> ReadIntegerField(const std::string& text, int lo, int hi, Ui& ui) {
    const std::optional<long long> v = ParseFieldInteger(text);
    if (v && *v >= lo && *v <= hi) return int(*v);
    ui.Message(
        v ? Format(msg::fields::kIntegerRange, lo, hi) : std::string(msg::fields::kEnterInteger),
        {}, Buttons::Ok, Icon::Exclamation);
    return std::nullopt;
}

std::string TruncatedText(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Float noise first: 0.3f is 0.30000001, not 0.29999.
    const double t = std::trunc(std::round(value * scale * 1000) / 1000) / scale;
    std::string s = Format("%.*f", decimals, t == 0 ? 0.0 : t);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace sulcan
