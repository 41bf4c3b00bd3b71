/*
 * Tests SearchText, a search that matches only runs of whole GBK characters, one byte or a lead
 * byte with its trail, and folds ASCII letters but not trail bytes that look like letters. The
 * table pins edge cases for FindIn from an offset and for FindLastIn. A random test compares both
 * with SlowMatches, a reference built from gbk::CharLength and gbk::EqualsIgnoringCase. The last
 * tests drive FindInLines, which searches line by line from a caret in either direction and wraps
 * past the ends at most once.
 */
#include "editing/text_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/gbk_text.h"
#include "document/tree_journal.h"

namespace gw {
namespace {

// Stands for "no match" in the expectations.
constexpr std::size_t npos = std::string_view::npos;

// 编 B1 E0, 边 B1 DF, 辑 BC AD; 亅 81 41 and 乤 81 61 have ASCII letters as trail bytes.
struct FindCase {
    const char* what;
    std::string text;
    std::string needle;
    std::size_t from;
    std::size_t first;  // FindIn(text, from)
    std::size_t last;   // FindLastIn(text) over the whole text
};

// The last column ignores from, so "search from behind the text" finds nothing forward yet 0
// backward. Four 0xB1 bytes pair into two characters at 0 and 2, so a search from 1 finds the one
// at 2. A lone lead byte at the end counts as a character, but a lead byte inside a pair is never
// matched alone.
const FindCase kFindCases[] = {
    {"ASCII letters ignore case", "Item GOLD ring", "gold", 0, 5, 5},
    {"needle in capitals", "item gold ring", "GoLD", 0, 5, 5},
    {"first and last of several", "gold Gold GOLD", "gold", 0, 0, 10},
    {"search from inside a match", "gold Gold GOLD", "gold", 1, 5, 10},
    {"search from a match start", "gold Gold GOLD", "gold", 5, 5, 10},
    {"search from behind the text", "gold", "gold", 9, npos, 0},
    {"letters fold, brackets do not", "[x]", "{x}", 0, npos, npos},
    {"@ and ` are no letters", "`", "@", 0, npos, npos},
    {"GBK character exactly", "\xB1\xE0\xBC\xAD", "\xBC\xAD", 0, 2, 2},
    {"trail bytes differ", "\xB1\xDF", "\xB1\xE0", 0, npos, npos},
    {"trail byte is a letter, not folded", "\x81\x61", "\x81\x41", 0, npos, npos},
    {"GBK then a letter in other case",
     "\xB1\xE0"
     "a",
     "\xB1\xE0"
     "A",
     0, 0, 0},
    {"would start on a trail byte", "\xB1\xE0\xBC\xAD", "\xE0\xBC", 0, npos, npos},
    {"a letter that is a trail byte",
     "\x81\x41"
     "A",
     "a", 0, 2, 2},
    {"run of lead bytes pairs off", "\xB1\xB1\xB1\xB1", "\xB1\xB1", 1, 2, 2},
    {"0xFF is one character", "\xFF\xB1\xE0", "\xB1\xE0", 0, 1, 1},
    {"0xFF as a trail byte", "\xB1\xFF", "\xFF", 0, npos, npos},
    {"0xFF then a colour code",
     "Description=\xFF"
     "c3 Item",
     "\xFF"
     "C3",
     0, 12, 12},
    {"lone lead byte at the end", "ab\xB1", "\xB1", 0, 2, 2},
    {"lone lead is no half of a pair", "ab\xB1\xE0", "\xB1", 0, npos, npos},
    {"needle longer than text", "go", "gold", 0, npos, npos},
    {"empty needle finds nothing", "gold", "", 0, npos, npos},
    {"empty text", "", "g", 0, npos, npos},
};

TEST(SearchText, MatchesByCharactersAndFoldsAsciiLetters) {
    for (const FindCase& c : kFindCases) {
        SCOPED_TRACE(c.what);
        const SearchText needle(c.needle);
        EXPECT_EQ(needle.FindIn(c.text, c.from), c.first);
        EXPECT_EQ(needle.FindLastIn(c.text), c.last);
    }
}

// A match counts only if it starts before the limit: 10 excludes the match at 10 and gives 5, 11
// keeps it, and 0 allows none. Overlapping matches count too, so "aa" is last found at 1 in "AAA".
TEST(SearchText, LastMatchStartsBeforeTheLimit) {
    const SearchText needle("gold");
    EXPECT_EQ(needle.FindLastIn("gold Gold GOLD", 10), 5u);
    EXPECT_EQ(needle.FindLastIn("gold Gold GOLD", 11), 10u);
    EXPECT_EQ(needle.FindLastIn("gold Gold GOLD", 0), npos);
    // Overlapping matches count, each from its own character.
    EXPECT_EQ(SearchText("aa").FindLastIn("AAA"), 1u);
}

// The rule spelled out slowly: a match is a run of whole characters of the text that equals
// the needle as the duplicate test compares lines.
std::vector<std::size_t> SlowMatches(const std::string& text, const std::string& needle) {
    // Marks each character start plus the text's end, so a candidate must begin and end on a
    // boundary.
    std::vector<bool> starts(text.size() + 1, false);
    for (std::size_t i = 0; i < text.size(); i += gbk::CharLength(text, i)) starts[i] = true;
    starts[text.size()] = true;
    std::vector<std::size_t> out;
    // An empty needle yields no matches, as SearchText does.
    if (needle.empty()) return out;
    // Tries every byte offset; offsets inside a two-byte character fail the boundary check.
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (starts[i] && starts[i + needle.size()] &&
            gbk::EqualsIgnoringCase(std::string_view(text).substr(i, needle.size()), needle))
            out.push_back(i);
    return out;
}

TEST(SearchText, AgreesWithTheCharacterRuleOnRandomBytes) {
    // Bytes that make trouble: letters of both cases, lead bytes, trail bytes that are letters,
    // 0xFF, and characters that fold into each other only as bytes.
    const std::string alphabet = "aAbB@`\x81\xB1\xE0\xFF";
    // A fixed seed makes any failing round repeat the same way.
    std::mt19937 random(20261216);
    auto pick = [&](std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
        return s;
    };
    // Texts of 0 to 11 bytes and needles of 1 to 3 bytes, drawn from the troublesome alphabet
    // above.
    for (int round = 0; round < 20000; ++round) {
        const std::string text = pick(random() % 12);
        const std::string needle = pick(1 + random() % 3);
        const std::vector<std::size_t> expected = SlowMatches(text, needle);
        std::vector<std::size_t> found;
        const SearchText search(needle);
        // Restarts one byte past each hit, so overlapping matches are collected and must equal the
        // reference list exactly.
        for (std::size_t at = search.FindIn(text); at != npos; at = search.FindIn(text, at + 1))
            found.push_back(at);
        ASSERT_EQ(found, expected) << "text " << testing::PrintToString(text) << ", needle "
                                   << testing::PrintToString(needle);
        ASSERT_EQ(search.FindLastIn(text), expected.empty() ? npos : expected.back());
    }
}

// foundLine is optional, but every case here sets it and the test asserts a match.
struct LinesCase {
    const char* what;
    std::size_t line, offset;
    SearchDirection direction;
    std::optional<std::size_t> foundLine;
    std::size_t foundOffset;
    bool wrapped;
};

TEST(FindInLines, StartsAtTheCaretAndWrapsOnce) {
    const std::vector<std::string> lines{"alpha", "beta gold", "gamma", "Gold"};
    using enum SearchDirection;
    const LinesCase cases[] = {
        {"forward from a line start", 1, 0, Forward, 1, 5, false},
        {"forward behind a match", 1, 6, Forward, 3, 0, false},
        {"forward past the end", 3, 1, Forward, 1, 5, true},
        {"forward from the first line", 0, 0, Forward, 1, 5, false},
        {"backward before a match", 3, 0, Backward, 1, 5, false},
        {"backward past the start", 1, 5, Backward, 3, 0, true},
        {"backward from the end of the last line", 3, npos, Backward, 3, 0, false},
        {"forward from behind a line", 1, npos, Forward, 3, 0, false},
    };
    const SearchText gold("gold");
    // FindInLines reads lines through this accessor and the line count rather than taking the
    // vector.
    const auto lineAt = [&](std::size_t i) { return std::string_view(lines[i]); };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto match = FindInLines(gold, lines.size(), lineAt, c.line, c.offset, c.direction);
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->line, *c.foundLine);
        EXPECT_EQ(match->offset, c.foundOffset);
        EXPECT_EQ(match->wrapped, c.wrapped);
    }
}

// The only match is found again after a full wrap, with wrapped set, in both directions; an absent
// or empty needle gives no result.
TEST(FindInLines, TheOnlyMatchIsFoundAgainAfterWrappingAndNothingIsNotFound) {
    const std::vector<std::string> lines{"x", "gold"};
    const auto lineAt = [&](std::size_t i) { return std::string_view(lines[i]); };
    const SearchText gold("gold");
    for (SearchDirection direction : {SearchDirection::Forward, SearchDirection::Backward}) {
        // The caret stands behind the match, or at its start going backwards.
        const std::size_t offset = direction == SearchDirection::Forward ? 1 : 0;
        const auto match = FindInLines(gold, lines.size(), lineAt, 1, offset, direction);
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->line, 1u);
        EXPECT_EQ(match->offset, 0u);
        EXPECT_TRUE(match->wrapped);
        EXPECT_FALSE(FindInLines(SearchText("silver"), lines.size(), lineAt, 1, 0, direction));
        EXPECT_FALSE(FindInLines(SearchText(""), lines.size(), lineAt, 1, 0, direction));
    }
}

// A start of npos or the line's size finds nothing. From 8 the match at 8 is found, and from 9
// nothing, since the text holds only one.
TEST(SearchText, StartsBehindTheEndFindNothing) {
    const SearchText text("harlequin");
    const std::string_view line = "{Shako} Harlequin Crest";
    EXPECT_EQ(text.FindIn(line, std::string_view::npos), std::string_view::npos);
    EXPECT_EQ(text.FindIn(line, line.size()), std::string_view::npos);
    EXPECT_EQ(text.FindIn(line, 8), 8u);
    EXPECT_EQ(text.FindIn(line, 9), std::string_view::npos);
}

}  // namespace
}  // namespace gw
