#include "editing/text_search.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/gbk_text.h"

namespace gw {

namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr bool IsLower(unsigned char b) { return b >= 'a' && b <= 'z'; }

// Whether byte `at` starts a character, knowing that byte `known` (<= at) does. GBK does not
// resynchronise by itself, but every byte that is no lead byte ends a character (a single
// byte, or the trail of a pair), so a run of lead bytes behind such a byte pairs off from its
// start: `at` starts a character when an even number of lead bytes stands between them.
bool StartsCharacter(const unsigned char* text, std::size_t known, std::size_t at) {
    std::size_t run = at;
    while (run > known && gbk::IsLeadByte(text[run - 1])) --run;
    return (at - run) % 2 == 0;
}

// How common a byte is in configuration text, roughly: higher is more common. A letter that
// folds counts both its cases. The text's own layout makes "=", quotes and brackets common.
int ByteRank(unsigned char b, bool folds) {
    static constexpr std::string_view kLetters = "zqxjkvbpygfwmucldrhsnioate";  // rare first
    if (folds) return 10 + static_cast<int>(kLetters.find(static_cast<char>(b)));
    if (b >= 'A' && b <= 'Z')
        return 5 + static_cast<int>(kLetters.find(static_cast<char>(b | 0x20))) / 2;
    if (b == ' ' || b == '=' || b == '"' || b == '[' || b == ']' || b == '-' || b == ';') return 40;
    if (b >= '0' && b <= '9') return 20;
    if (b >= 0x80) return 15;
    return 3;  // other punctuation and control bytes
}

}  // namespace

SearchText::SearchText(std::string_view bytes) : folded_(gbk::FoldCase(bytes)) {
    // The last character is a lone lead byte when the bytes before it pair off.
    if (!folded_.empty()) {
        std::size_t last = 0;
        for (std::size_t i = 0; i < folded_.size(); i += gbk::CharLength(folded_, i)) last = i;
        endsInLoneLead_ = gbk::IsLeadByte(static_cast<unsigned char>(folded_[last])) &&
                          last + 1 == folded_.size();
        // The byte to look for first: the one rarest in such files, by a rough rank.
        int rarest = 1 << 30;
        for (std::size_t i = 0; i < folded_.size(); i += gbk::CharLength(folded_, i)) {
            for (std::size_t j = i; j < i + gbk::CharLength(folded_, i); ++j) {
                const unsigned char b = static_cast<unsigned char>(folded_[j]);
                const bool folds = j == i && IsLower(b) && gbk::CharLength(folded_, i) == 1;
                const int rank = ByteRank(b, folds);
                if (rank <= rarest) {  // ties go to the later byte
                    rarest = rank;
                    anchor_ = j;
                    anchorFolds_ = folds;
                }
            }
        }
    }
}

bool SearchText::MatchesAt(const unsigned char* text, std::size_t size, std::size_t at) const {
    const auto* needle = reinterpret_cast<const unsigned char*>(folded_.data());
    const std::size_t length = folded_.size();
    if (size - at < length) return false;
    // The text's characters line up with the needle's: `at` starts a character, and equal
    // bytes split into characters the same way. Only the needle's single-byte characters can
    // be letters to fold; the trail byte of a pair is compared exactly, whatever it is.
    for (std::size_t j = 0; j < length; ++j) {
        const unsigned char n = needle[j];
        const unsigned char t = text[at + j];
        if (gbk::IsLeadByte(n) && j + 1 < length) {
            if (t != n || text[at + j + 1] != needle[j + 1]) return false;
            ++j;
        } else if (IsLower(n)) {
            if ((t | 0x20) != n) return false;
        } else if (t != n) {
            return false;
        }
    }
    // A lone lead byte of the needle is one character: in the text it must be one as well,
    // not the first half of a pair.
    return !endsInLoneLead_ || at + length == size;
}

template <typename OnMatch>
std::size_t SearchText::Scan(std::string_view view, std::size_t from, std::size_t end,
                             OnMatch&& onMatch) const {
    if (folded_.empty()) return npos;
    const auto* text = reinterpret_cast<const unsigned char*>(view.data());
    const std::size_t size = view.size();
    if (size < folded_.size()) return npos;
    end = std::min(end, size - folded_.size() + 1);
    if (from >= end) return npos;
    // Candidates come from the needle's rarest byte, looked for with memchr, which is many
    // times faster than a loop over the bytes; a letter is looked for in both cases, the next
    // place of either kept and the nearer one taken. A candidate start is where the needle
    // would begin.
    const std::size_t k = anchor_;
    const unsigned char byte = static_cast<unsigned char>(folded_[k]);
    const unsigned char other = anchorFolds_ ? static_cast<unsigned char>(byte & ~0x20) : byte;
    const std::size_t stop = end + k;  // anchors of starts before `end`
    const auto next = [&](unsigned char b, std::size_t at) {
        const void* hit = at < stop ? std::memchr(text + at, b, stop - at) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - text) : stop;
    };
    std::size_t nextByte = next(byte, from + k);
    std::size_t nextOther = anchorFolds_ ? next(other, from + k) : stop;
    std::size_t known = 0;  // a character start at or before every candidate
    for (;;) {
        const std::size_t anchor = std::min(nextByte, nextOther);
        if (anchor >= stop) break;
        if (anchor == nextByte)
            nextByte = next(byte, anchor + 1);
        else
            nextOther = next(other, anchor + 1);
        const std::size_t at = anchor - k;
        if (!StartsCharacter(text, known, at)) {
            known = at + 1;  // `at` is a trail byte, so a character starts behind it
            continue;
        }
        known = at;
        if (MatchesAt(text, size, at) && onMatch(at)) return at;
    }
    return npos;
}

std::size_t SearchText::FindIn(std::string_view text, std::size_t from) const {
    return Scan(text, from, npos, [](std::size_t) { return true; });
}

std::size_t SearchText::FindLastIn(std::string_view text, std::size_t before) const {
    std::size_t last = npos;
    Scan(text, 0, before, [&](std::size_t at) {
        last = at;
        return false;
    });
    return last;
}

}  // namespace gw
