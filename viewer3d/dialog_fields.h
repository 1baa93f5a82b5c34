#pragma once
// The edit fields of the viewer's dialogs: numbers typed as text, checked against a range with
// the platform's message when refused, and numbers shown with a few decimals.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace sulcan {

namespace msg::fields {
inline constexpr const char* kEnterNumber = "Please enter a number.";
inline constexpr const char* kNumberRange = "Please enter a number between %s and %s.";
inline constexpr const char* kEnterInteger = "Please enter an integer.";
inline constexpr const char* kIntegerRange = "Please enter an integer between %d and %d.";
}  // namespace msg::fields

// The whole text (blanks around it allowed) as a finite number, or none.
std::optional<double> ParseFieldNumber(std::string_view text);
// The whole text as an integer (beyond the long long range: its limit), or none.
std::optional<long long> ParseFieldInteger(std::string_view text);

// The field's number when it lies in lo..hi (compared as the float kept); otherwise the
// platform's message and none.
std::optional<float> ReadNumberField(const std::string& text, float lo, float hi, Ui& ui);
std::optional<int> ReadIntegerField(const std::string& text, int lo, int hi, Ui& ui);

// `value` truncated to `decimals` places, without trailing zeros ("0.75", "-3", "180").
std::string TruncatedText(double value, int decimals);

}  // namespace sulcan
