#pragma once
// A number typed into a dialog's edit, read with one rule for every dialog and checked against
// the field's range, with the prompt that refuses it.
//
// The rule: blanks around the text (IsBlank) are ignored, one leading '+' is allowed, and the
// rest must be the number and nothing else, with a decimal point whatever the locale. Text that
// reads as a number outside what the field can hold (an integer beyond 64 bits, a real beyond
// the double or float range) is refused with the range prompt like any number out of range; a
// real too small for a double reads as 0. "inf", "nan" and everything else are not numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sulcan {

class Ui;

// The standard prompts of a refused edit.
namespace msg::field {
inline constexpr const char* kEnterInteger = "Please enter an integer.";
inline constexpr const char* kEnterNumber = "Please enter a number.";
inline constexpr const char* kIntegerRange = "Please enter an integer between %d and %d.";
inline constexpr const char* kNumberRange = "Please enter a number between %s and %s.";
}  // namespace msg::field

// The whole text as an integer (beyond 64 bits: the nearer end of that range), or none.
std::optional<int64_t> ParseIntegerText(std::string_view text);
// The whole text as a real: finite, or an infinity when it lies beyond the double range; none
// when the text is not a number.
std::optional<double> ParseRealText(std::string_view text);
// A real as edits and prompts show it: "%g" (six significant digits), always with a point.
std::string RealText(double value);

// What an edit's text gives: the value when it lies in the range, else the prompt to show.
struct FieldInput {
    std::optional<double> value;
    std::string prompt;
};

class RangedField {
  public:
    static RangedField Integer(int32_t lo, int32_t hi);
    // The range is that of the float the field keeps: "0.1" passes a lower bound of 0.1f.
    static RangedField Real(float lo, float hi);
    // Any number a float holds.
    static RangedField AnyReal();

    bool integer() const { return kind_ == Kind::Integer; }
    // The value (an int32 or a float, as a double), or the prompt.
    FieldInput Read(std::string_view text) const;
    // The same; a refused text shows its prompt in an exclamation box with OK.
    std::optional<double> Read(std::string_view text, Ui& ui) const;
    // The prompt of a number outside the range ("... between 0.1 and 10.").
    std::string RangePrompt() const;

  private:
    enum class Kind { Integer, Real, AnyReal };
    RangedField(Kind kind, double lo, double hi) : kind_(kind), lo_(lo), hi_(hi) {}
    Kind kind_;
    double lo_, hi_;
};

}  // namespace sulcan
