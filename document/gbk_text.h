#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A hash of FoldCase(s), made without making it: texts that are EqualsIgnoringCase hash alike.
// Inline and eight bytes at a time for a text of single-byte characters alone (an entry line
// of ASCII letters and digits, hashed once for each entry read); a text with other bytes is
// folded first.
std::size_t FoldedHash(std::string_view s);

namespace detail {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t Load64(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// Eight bytes below 0x80 with 'A' to 'Z' made 'a' to 'z'. No byte carries into the next: each
// stays below 0x100 when 0x3F or 0x25 is added.
constexpr std::uint64_t LowerAsciiWord(std::uint64_t word) {
    const std::uint64_t fromA = word + kOnes * (0x80 - 'A');      // top bit: the byte >= 'A'
    const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);  // top bit: the byte > 'Z'
    return word | ((fromA & ~pastZ & kHighBits) >> 2);
}

constexpr std::uint64_t MixWord(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 32);
}

// The lanes (bytes) of word below 0x80 that are 'A' to 'Z', as their top bits.
constexpr std::uint64_t UpperAsciiLanes(std::uint64_t word) {
    const std::uint64_t low = word & ~kHighBits;
    const std::uint64_t fromA = low + kOnes * (0x80 - 'A');
    const std::uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
    return fromA & ~pastZ & ~word & kHighBits;
}

// A hash of the n bytes at p, each word of them first given to fold; what every word was
// before folding is given to see. The words are read eight bytes at a time, the last eight (or
// four, or the few) overlapping those before, so that no byte outside the text is read.
template <typename Fold, typename See>
std::size_t HashWords(const char* p, std::size_t n, Fold&& fold, See&& see) {
    std::uint64_t hash = n;
    const auto take = [&](std::uint64_t word) {
        see(word);
        hash = MixWord(hash, fold(word));
    };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) take(Load64(p + i));
        take(Load64(p + n - 8));
    } else if (n >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        take(std::uint64_t{first} << 32 | last);
    } else if (n > 0) {
        const auto byte = [p](std::size_t i) {
            return std::uint64_t{static_cast<unsigned char>(p[i])};
        };
        take(byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1));
    }
    hash = MixWord(hash, 0xD6E8FEB86659FD93ull);
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

constexpr std::uint64_t Unchanged(std::uint64_t word) { return word; }

// FoldedHash of a text that has a letter 'A' to 'Z' and a byte in the upper half.
std::size_t FoldedHashOfFolding(std::string_view s);

}  // namespace detail

inline std::size_t FoldedHash(std::string_view s) {
    // Without a byte in the upper half, FoldCase lowers every letter; without a letter 'A' to
    // 'Z', it changes nothing. Only a text with both is folded byte by byte.
    std::uint64_t high = 0;
    const std::size_t hash = detail::HashWords(s.data(), s.size(), detail::LowerAsciiWord,
                                               [&high](std::uint64_t word) { high |= word; });
    if (!(high & detail::kHighBits)) return hash;
    std::uint64_t upper = 0;
    const std::size_t same =
        detail::HashWords(s.data(), s.size(), detail::Unchanged,
                          [&upper](std::uint64_t word) { upper |= detail::UpperAsciiLanes(word); });
    return upper ? detail::FoldedHashOfFolding(s) : same;
}

}  // namespace gw::gbk
