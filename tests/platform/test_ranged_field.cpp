/*
 * Pins down how typed text becomes a field value. ParseIntegerText and ParseRealText read plain
 * decimal text, trimming ASCII blanks at both ends, and RealText prints reals back.
 * RangedField::Read combines parsing with a bound check, yielding either a value or the exact
 * prompt to show, and the overload taking a UI shows that prompt as an exclamation box.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/ranged_field.h"
#include "platform/testing/ScriptedUi.h"

namespace sulcan {
namespace {

// Huge integer texts saturate to these ends, and huge real texts to infinity.
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Integers allow at most one sign, leading zeros and decimal digits only; a point, an exponent, a
// hex prefix or inner blanks make the text unreadable.
TEST(RangedField, IntegerTexts) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    const Case cases[] = {
        {"5", 5},
        {" 5 ", 5},
        {"\t-12\r\n", -12},
        {"+7", 7},
        {"007", 7},
        {"-0", 0},
        {"2147483648", 2147483648LL},         // beyond int32: still read, the range refuses
        {"99999999999999999999", kInt64Max},  // beyond 64 bits: the nearer end
        {"-99999999999999999999", kInt64Min},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-7", std::nullopt},
        {"--7", std::nullopt},
        {"1 2", std::nullopt},
        {"2.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"12abc", std::nullopt},
        {"\xC2\xA0"
         "5",
         std::nullopt},  // a no-break space is not a blank
    };
    // The streamed text names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(ParseIntegerText(c.text), c.value) << '"' << c.text << '"';
}

// Reals accept a leading or trailing point and an exponent with or without a sign, but no words
// such as inf or nan, no hex and no comma.
TEST(RangedField, RealTexts) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"0.1", 0.1},
        {" 2.5 ", 2.5},
        {"+1", 1},
        {"-3.5", -3.5},
        {".5", 0.5},
        {"5.", 5},
        {"1E-3", 0.001},
        {"1e+3", 1000},
        {"1e39", 1e39},  // beyond float, not beyond double
        {"1e999", kInfinity},
        {"-1e999", -kInfinity},
        {"1e+999", kInfinity},
        {"0.5e309", kInfinity},
        {"1e99999999999999999999", kInfinity},
        {"1e-999", 0},
        {"123e-400", 0},
        {"", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"Infinity", std::nullopt},
        {"nan", std::nullopt},
        {"1,2", std::nullopt},  // the point, never the comma
        {"1e", std::nullopt},
        {"0x10", std::nullopt},
        {"+-1", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
    };
    // Overflow gives infinity of the matching sign, and underflow gives zero.
    for (const Case& c : cases) EXPECT_EQ(ParseRealText(c.text), c.value) << '"' << c.text << '"';
    // Too small for a double keeps its sign.
    EXPECT_TRUE(std::signbit(*ParseRealText("-1e-999")));
}

// Six significant digits hide float error, so 0.1f prints "0.1"; larger magnitudes switch to
// exponent form, as 1234567 gives "1.23457e+06".
TEST(RangedField, RealsShowAsSixSignificantDigits) {
    const std::pair<double, const char*> cases[] = {
        {0.1f, "0.1"},
        {0.01f, "0.01"},
        {180, "180"},
        {-1000, "-1000"},
        {0.75, "0.75"},
        {-3.5, "-3.5"},
        {1234567, "1.23457e+06"},
        {1e-5, "1e-05"},
        {2147483647, "2.14748e+09"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(RealText(value), text) << value;
}

TEST(RangedField, ValuesInRangeAndTheExactPromptOtherwise) {
    const RangedField layers = RangedField::Integer(0, 50);
    const RangedField count = RangedField::Integer(0, INT32_MAX);
    // Real bounds are kept as floats, so 0.1 is read back as double(0.1f) and still counts as
    // inside.
    const RangedField voxel = RangedField::Real(0.1f, 10);
    const RangedField angle = RangedField::Real(0, 180);
    const RangedField zoom = RangedField::Real(0.01f, 100);
    // With no range, the only limit is what a float can hold: 3e38 passes as double(3e38f), 1e39
    // does not.
    const RangedField any = RangedField::AnyReal();
    const char* enterInteger = "Please enter an integer.";
    const char* enterNumber = "Please enter a number.";
    // Range prompts print their bounds through RealText, so the zoom bound 0.01 prints as "0.01".
    const char* layersRange = "Please enter an integer between 0 and 50.";
    const char* countRange = "Please enter an integer between 0 and 2147483647.";
    const char* voxelRange = "Please enter a number between 0.1 and 10.";
    const char* angleRange = "Please enter a number between 0 and 180.";
    struct Case {
        const RangedField& field;
        const char* text;
        std::optional<double> value;
        const char* prompt;  // when refused
    };
    // An empty prompt means the text was accepted; otherwise the value is empty and the prompt
    // says whether the text was unreadable or out of range.
    const Case cases[] = {
        {layers, "0", 0, ""},
        {layers, " 50 ", 50, ""},
        {layers, "51", std::nullopt, layersRange},
        {layers, "-1", std::nullopt, layersRange},
        {layers, "2.5", std::nullopt, enterInteger},
        {layers, "", std::nullopt, enterInteger},
        {layers, "99999999999999999999", std::nullopt, layersRange},
        {count, "2147483647", 2147483647, ""},
        {count, "2147483648", std::nullopt, countRange},
        {voxel, "0.1", double(0.1f), ""},  // the bound as the float kept
        {voxel, "10", 10, ""},
        {voxel, "0.05", std::nullopt, voxelRange},
        {voxel, "10.001", std::nullopt, voxelRange},
        {voxel, "1e39", std::nullopt, voxelRange},
        {voxel, "1e999", std::nullopt, voxelRange},
        {voxel, "-1e999", std::nullopt, voxelRange},
        {voxel, "1e-999", std::nullopt, voxelRange},  // read as 0
        {voxel, "nan", std::nullopt, enterNumber},
        {voxel, "inf", std::nullopt, enterNumber},
        {voxel, "1,2", std::nullopt, enterNumber},
        {angle, "180", 180, ""},
        {angle, "1e-999", 0, ""},
        {angle, "180.5", std::nullopt, angleRange},
        {zoom, "0.001", std::nullopt, "Please enter a number between 0.01 and 100."},
        {any, "-3.5", -3.5, ""},
        {any, "3e38", double(3e38f), ""},
        {any, "1e39", std::nullopt, enterNumber},  // no range to name
        {any, "1e999", std::nullopt, enterNumber},
        {any, "nan", std::nullopt, enterNumber},
    };
    // Read returns the value and the prompt together, so both are checked for every case.
    for (const Case& c : cases) {
        const FieldInput in = c.field.Read(c.text);
        EXPECT_EQ(in.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(in.prompt, c.prompt) << '"' << c.text << '"';
    }
}

TEST(RangedField, ARefusedTextShowsItsPromptAsAnExclamation) {
    testing::ScriptedUi ui;
    const RangedField width = RangedField::Integer(160, 1600);
    // An accepted text shows no box.
    EXPECT_EQ(width.Read("800", ui), 800);
    EXPECT_TRUE(ui.prompts().empty());
    // The refusal box must carry exactly this text, or ScriptedUi fails the test.
    ui.Expect("Please enter an integer between 160 and 1600.");
    // A refused text gives an empty result after showing one Ok box with an exclamation icon and
    // no caption.
    EXPECT_FALSE(width.Read("1601", ui));
    ASSERT_EQ(ui.prompts().size(), 1u);
    EXPECT_EQ(ui.prompts()[0].caption, "");
    EXPECT_EQ(ui.prompts()[0].buttons, Buttons::Ok);
    EXPECT_EQ(ui.prompts()[0].icon, Icon::Exclamation);
}

}  // namespace
}  // namespace sulcan
