#include <gtest/gtest.h>

#include "platform/text.h"

namespace sulcan {
namespace {

// Two-, three- and four-byte UTF-8 characters.
const std::string kUmlaut = "\xC3\xBC";         // u with diaeresis
const std::string kEuro = "\xE2\x82\xAC";       // euro sign
const std::string kSmile = "\xF0\x9F\x98\x80";  // an emoji, outside the 16-bit plane

TEST(Text, LowerCaseTouchesOnlyAsciiLetters) {
    const std::pair<std::string, std::string> cases[] = {
        {"Mesh.QxM", "mesh.qxm"},
        {"AZ@[`az{", "az@[`az{"},                  // the neighbours of the letter ranges stay
        {"\xC3\x9C" + kEuro, "\xC3\x9C" + kEuro},  // capital U-umlaut is not ASCII: unchanged
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ToLower(in), out) << in;
}

TEST(Text, TrimmedDropsAsciiBlanksAtBothEndsOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"},
        {"\t\n\v\f\r x \r\n", "x"},
        {"   ", ""},
        {"", ""},
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // a no-break space is not a blank
        {std::string("\0x", 2), std::string("\0x", 2)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Trimmed(in), out) << in;
}

TEST(Text, EndsWithNoCase) {
    struct Case {
        const char* s;
        const char* ending;
        bool ends;
    };
    const Case cases[] = {
        {"brain.WRL", ".wrl", true},      {"brain.wrl", ".WRL", true},
        {"brain.wrl.QxM", ".wrl", false}, {"rl", ".wrl", false},
        {".wrl", ".wrl", true},           {"x", "", true},
        {"a.gra", ".gray", false},        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(EndsWithNoCase(c.s, c.ending), c.ends) << c.s;
}

TEST(Text, TruncateUtf8NeverEndsInsideASequence) {
    struct Case {
        std::string in;
        size_t maxBytes;
        std::string out;
    };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a" + kUmlaut, 3, "a" + kUmlaut},  // ends exactly after the sequence
        {"a" + kUmlaut + "b", 2, "a"},      // would keep the first byte of two
        {"a" + kUmlaut + "b", 3, "a" + kUmlaut},
        {kEuro + kEuro, 4, kEuro},
        {kEuro + kEuro, 5, kEuro},
        {kEuro + kEuro, 6, kEuro + kEuro},
        {kSmile + "x", 3, ""},  // three bytes of four
        {kSmile + "x", 4, kSmile},
        {"ab\x80\x80\x80\x80\x80", 4, "ab\x80\x80"},  // not UTF-8: cut at the limit
        {"a" + kUmlaut + "\x80z", 3, "a" + kUmlaut},  // a stray byte after a whole character
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateUtf8(c.in, c.maxBytes), c.out) << c.in << " to " << c.maxBytes;
}

TEST(Text, TruncateUtf8CharsCountsCharactersNotBytes) {
    struct Case {
        std::string in;
        size_t maxChars;
        std::string out;
    };
    const Case cases[] = {
        {kUmlaut + kUmlaut + kUmlaut, 2, kUmlaut + kUmlaut}, {"abc", 3, "abc"},      {"abc", 0, ""},
        {kSmile + kEuro + "a", 2, kSmile + kEuro},           {"a" + kSmile, 1, "a"}, {"", 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateUtf8Chars(c.in, c.maxChars), c.out) << c.in << " to " << c.maxChars;
}

}  // namespace
}  // namespace sulcan
