#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw {

enum class SearchDirection { Forward, Backward };

// A search text as find matches it in GBK byte strings. Characters are counted the GBK way (a
// lead byte 0x81-0xFE and the byte after it are one character; every other byte, 0xFF and a
// lone lead byte at the end included, is one character), and a match always starts on a
// character: never on the trail byte of a pair. Single-byte ASCII letters ignore case, as the
// duplicate test folds them (gbk::FoldCase); every other byte must be equal, so two Chinese
// characters that differ only in their trail byte never match, even when one trail byte is an
// ASCII letter. An empty search text matches nowhere.
class SearchText {
public:
    explicit SearchText(std::string_view bytes);

    bool Empty() const { return folded_.empty(); }
    // Every match is this many bytes long.
    std::size_t Size() const { return folded_.size(); }

    // The byte offset of the first match in text that starts at or after byte `from`; npos
    // when there is none.
    std::size_t FindIn(std::string_view text, std::size_t from = 0) const;
    // The byte offset of the last match in text that starts before byte `before`; npos when
    // there is none.
    std::size_t FindLastIn(std::string_view text,
                           std::size_t before = std::string_view::npos) const;
    bool FoundIn(std::string_view text) const { return FindIn(text) != std::string_view::npos; }
    // Whether a search over texts laid end to end with CR LF between them finds exactly the
    // matches of the texts one by one, so that many short texts can be searched in one pass.
    // It does not when the search text holds a CR or an LF byte (it could match across the
    // CR LF between two texts), nor when it ends in a lone lead byte (such a character matches
    // only at the very end of a text).
    bool SearchableJoined() const {
        return !endsInLoneLead_ && folded_.find_first_of("\r\n") == std::string::npos;
    }

private:
    // Calls onMatch(offset) for each match starting in [from, end), in order, until it
    // returns true; returns that offset, or npos.
    template <typename OnMatch>
    std::size_t Scan(std::string_view text, std::size_t from, std::size_t end,
                     OnMatch&& onMatch) const;
    bool MatchesAt(const unsigned char* text, std::size_t size, std::size_t at) const;

    std::string folded_;           // ASCII letters of single-byte characters in lower case
    bool endsInLoneLead_ = false;  // the last character is a lead byte without its trail
    std::size_t anchor_ = 0;       // the needle's byte that candidates are looked for by
    bool anchorFolds_ = false;     // that byte is a letter matched in either case
};

// One match in a list of lines: the line, the byte offset of the match in it, and whether the
// search went past the end (or, backwards, the start) and went on from the other end.
struct LineMatch {
    std::size_t line = 0;
    std::size_t offset = 0;
    bool wrapped = false;
};

// Finds text in lines 0 .. count-1, lineAt(i) giving the bytes of line i. Forward, the search
// starts at the first match at or after byte `offset` of line `line`; backward, at the last
// match before it. It goes on line by line to the end (the start), then once around from the
// other end back to where it began.
template <typename LineAt>
std::optional<LineMatch> FindInLines(const SearchText& text, std::size_t count, LineAt&& lineAt,
                                     std::size_t line, std::size_t offset,
                                     SearchDirection direction) {
    constexpr std::size_t npos = std::string_view::npos;
    if (text.Empty() || count == 0) return std::nullopt;
    if (line >= count) {
        line = count - 1;
        offset = npos;
    }
    const bool forward = direction == SearchDirection::Forward;
    // The line where the search starts is searched in two parts: behind the start first, the
    // part before it last, after wrapping around.
    if (const std::size_t at =
            forward ? text.FindIn(lineAt(line), offset) : text.FindLastIn(lineAt(line), offset);
        at != npos)
        return LineMatch{line, at, false};
    std::size_t i = line;
    bool wrapped = false;
    for (std::size_t step = 1; step < count; ++step) {
        if (forward) {
            if (++i == count) i = 0, wrapped = true;
        } else {
            if (i-- == 0) i = count - 1, wrapped = true;
        }
        if (const std::size_t at = forward ? text.FindIn(lineAt(i)) : text.FindLastIn(lineAt(i));
            at != npos)
            return LineMatch{i, at, wrapped};
    }
    // Back at the start line: a match left there lies in the part not searched yet.
    const std::string_view start = lineAt(line);
    const std::size_t at = forward ? text.FindIn(start) : text.FindLastIn(start);
    if (at == npos) return std::nullopt;
    return LineMatch{line, at, true};
}

}  // namespace gw
