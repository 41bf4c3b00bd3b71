#include "document/gbk_text.h"

namespace gw::gbk {

std::size_t CharCount(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += CharLength(s, i)) ++count;
    return count;
}

std::string_view Mid(std::string_view s, std::size_t first, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t skipped = 0; skipped < first && i < s.size(); ++skipped) i += CharLength(s, i);
    std::size_t end = i;
    for (std::size_t taken = 0; taken < count && end < s.size(); ++taken) end += CharLength(s, end);
    return s.substr(i, end - i);
}

std::string_view StripFirstAndLast(std::string_view s) {
    if (s.empty()) return {};
    const std::size_t first = CharLength(s, 0);
    std::size_t last = first;  // start of the last character
    for (std::size_t i = first; i < s.size(); i += CharLength(s, i)) last = i;
    if (last == first) return {};  // one or two characters
    return s.substr(first, last - first);
}

bool EndsWithRun(std::string_view s, char c, std::size_t n) {
    // Find where the last n characters start, then test that they are all c.
    std::size_t total = CharCount(s);
    if (total < n) return false;
    std::size_t i = 0;
    for (std::size_t k = 0; k < total - n; ++k) i += CharLength(s, i);
    for (; i < s.size(); ++i)
        if (s[i] != c) return false;
    return true;
}

std::string FoldCase(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size();) {
        const std::size_t len = CharLength(out, i);
        if (len == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
        i += len;
    }
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size();) {
        const std::size_t la = CharLength(a, i);
        if (la != CharLength(b, i)) return false;
        if (la == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
        } else {
            char x = a[i], y = b[i];
            if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
            if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
            if (x != y) return false;
        }
        i += la;
    }
    return true;
}

std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return out;
}

}  // namespace gw::gbk
