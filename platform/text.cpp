#include "platform/text.h"

namespace sulcan {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The second and later bytes of a UTF-8 sequence are 10xxxxxx.
bool ContinuesSequence(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length a sequence's first byte announces (1 for ASCII and for bytes that cannot start
// a sequence).
size_t SequenceBytes(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xC0 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF7) return 4;
    return 1;
}

}  // namespace

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string ToLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool EndsWithNoCase(std::string_view s, std::string_view ending) {
    if (s.size() < ending.size()) return false;
    s.remove_prefix(s.size() - ending.size());
    for (size_t i = 0; i < s.size(); ++i)
        if (LowerAscii(s[i]) != LowerAscii(ending[i])) return false;
    return true;
}

std::string TruncateUtf8(std::string_view s, size_t maxBytes) {
    if (s.size() <= maxBytes) return std::string(s);
    // Back to the first byte of the sequence the limit falls in, when that sequence does not
    // fit. Bytes that are not UTF-8 (a stray continuation byte) are cut where the limit says.
    size_t lead = maxBytes;
    while (lead > 0 && maxBytes - lead < 3 && ContinuesSequence(s[lead])) --lead;
    const bool cutsSequence =
        !ContinuesSequence(s[lead]) && lead < maxBytes && lead + SequenceBytes(s[lead]) > maxBytes;
    return std::string(s.substr(0, cutsSequence ? lead : maxBytes));
}

std::string TruncateUtf8Chars(std::string_view s, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (!ContinuesSequence(s[i]) && chars++ == maxChars) return std::string(s.substr(0, i));
    return std::string(s);
}

}  // namespace sulcan
