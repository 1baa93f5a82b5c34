#pragma once
// Small text rules shared by every layer. Letters and blanks are ASCII only, whatever the
// process locale: the texts compared are file extensions, option names and script keywords,
// and bytes of UTF-8 sequences must pass through untouched.
#include <cstddef>
#include <string>
#include <string_view>

namespace sulcan {

// Space, tab, line feed, vertical tab, form feed and carriage return.
bool IsBlank(char c);

// A..Z lowered; every other byte unchanged.
std::string ToLower(std::string_view s);

// Without the leading and trailing blanks (IsBlank). A view into `s`.
std::string_view Trimmed(std::string_view s);

// Whether `s` ends with `ending`, A..Z and a..z taken as the same.
bool EndsWithNoCase(std::string_view s, std::string_view ending);

// At most `maxBytes` bytes of `s` (fixed-size name fields of files and records), shortened
// further rather than ending inside a UTF-8 sequence.
std::string TruncateUtf8(std::string_view s, size_t maxBytes);

// At most `maxChars` characters (UTF-8 code points) of `s`, as an edit of that many
// characters keeps.
std::string TruncateUtf8Chars(std::string_view s, size_t maxChars);

}  // namespace sulcan
