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

namespace {

// FoldCase(s) into out, which has room for s.size() bytes.
void FoldInto(std::string_view s, char* out) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t len = CharLength(s, i);
        char c = s[i];
        if (len == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        out[i] = c;
        if (len == 2) out[i + 1] = s[i + 1];
        i += len;
    }
}

}  // namespace

std::string FoldCase(std::string_view s) {
    std::string out(s.size(), '\0');
    FoldInto(s, out.data());
    return out;
}

namespace detail {

std::size_t FoldedHashOfFolding(std::string_view s) {
    // Folded into a buffer of its own (on the stack for a line of usual length), then hashed as
    // it is, as FoldedHash hashes a text that folding leaves as it is.
    char small[256];
    std::string large;
    char* folded = small;
    if (s.size() > sizeof small) {
        large.resize(s.size());
        folded = large.data();
    }
    FoldInto(s, folded);
    return HashWords(folded, s.size(), Unchanged, [](std::uint64_t) {});
}

}  // namespace detail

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
