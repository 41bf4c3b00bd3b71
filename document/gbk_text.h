#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Character-wise helpers for GBK (code page 936) byte strings. A lead byte 0x81-0xFE and the
// byte after it are one character; every other byte is a character of its own. GBK is not
// self-synchronising, so every helper that needs character boundaries walks from the start.
namespace gw::gbk {

constexpr bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Length in bytes of the character that starts at offset i of s (1 or 2; 1 at the end).
inline std::size_t CharLength(std::string_view s, std::size_t i) {
    return IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

std::size_t CharCount(std::string_view s);

// The characters from index first on (0-based), at most count of them.
std::string_view Mid(std::string_view s, std::size_t first, std::size_t count);

// s without its first and its last character; empty when s has fewer than three characters.
std::string_view StripFirstAndLast(std::string_view s);

// True when the last n characters of s are all the single-byte character c.
bool EndsWithRun(std::string_view s, char c, std::size_t n);

// Folds the single-byte ASCII letters A-Z to a-z and leaves every two-byte character alone,
// so that the trail bytes of two distinct Chinese characters never compare equal.
std::string FoldCase(std::string_view s);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Lower-cases every byte A-Z, whatever character it belongs to.
std::string AsciiLower(std::string_view s);

}  // namespace gw::gbk
