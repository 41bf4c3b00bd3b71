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
    std::vector<bool> starts(text.size() + 1, false);
    for (std::size_t i = 0; i < text.size(); i += gbk::CharLength(text, i)) starts[i] = true;
    starts[text.size()] = true;
    std::vector<std::size_t> out;
    if (needle.empty()) return out;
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
    std::mt19937 random(20261216);
    auto pick = [&](std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i) s += alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string text = pick(random() % 12);
        const std::string needle = pick(1 + random() % 3);
        const std::vector<std::size_t> expected = SlowMatches(text, needle);
        std::vector<std::size_t> found;
        const SearchText search(needle);
        for (std::size_t at = search.FindIn(text); at != npos; at = search.FindIn(text, at + 1))
            found.push_back(at);
        ASSERT_EQ(found, expected) << "text " << testing::PrintToString(text) << ", needle "
                                   << testing::PrintToString(needle);
        ASSERT_EQ(search.FindLastIn(text), expected.empty() ? npos : expected.back());
    }
}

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

// A tree of 40 nodes named n0 .. n39 in absolute-index order, of a ragged shape.
struct NumberedTree {
    ConfigTree tree;
    NumberedTree() {
        std::vector<Node*> path;  // the last node of each level
        std::mt19937 random(7);
        for (int i = 0; i < 40; ++i) {
            const std::size_t level = path.empty() ? 0 : random() % (path.size() + 1);
            path.resize(level);
            path.push_back(
                tree.AppendChild(level ? path[level - 1] : nullptr, "n" + std::to_string(i)));
        }
    }
};

TEST(FindNode, WalksInAbsoluteIndexOrderAndWrapsOnce) {
    NumberedTree numbered;
    const ConfigTree& tree = numbered.tree;
    const int count = tree.NodeCount();
    // "n1" is in n1 and n10 .. n19; "N3" in n3 and n30 .. n39; "n7" in n7 only.
    for (const char* needle : {"n1", "N3", "n7", "n2"}) {
        const SearchText text(needle);
        for (int from = -1; from < count; ++from) {
            for (SearchDirection direction :
                 {SearchDirection::Forward, SearchDirection::Backward}) {
                SCOPED_TRACE(std::string(needle) + " from " + std::to_string(from) +
                             (direction == SearchDirection::Forward ? " forward" : " backward"));
                // The answer found by stepping through NodeAt.
                const int step = direction == SearchDirection::Forward ? 1 : -1;
                int expected = -1;
                bool expectedWrap = false;
                int i = from < 0 ? (step > 0 ? 0 : count - 1) : from + step;
                for (int left = count; left > 0; --left, i += step) {
                    if (i == count || i < 0) i = step > 0 ? 0 : count - 1, expectedWrap = true;
                    if (text.FoundIn(tree.NodeAt(i)->Text())) {
                        expected = i;
                        break;
                    }
                }
                const auto match =
                    FindNode(tree, from < 0 ? nullptr : tree.NodeAt(from), text, direction);
                ASSERT_TRUE(match.has_value());
                EXPECT_EQ(tree.AbsoluteIndex(match->node), expected);
                EXPECT_EQ(match->wrapped, expectedWrap);
            }
        }
    }
}

TEST(FindNode, FindsTheStartNodeLastAndNothingWhenNoTextHolds) {
    NumberedTree numbered;
    const ConfigTree& tree = numbered.tree;
    Node* only = tree.NodeAt(7);
    for (SearchDirection direction : {SearchDirection::Forward, SearchDirection::Backward}) {
        const auto match = FindNode(tree, only, SearchText("n7"), direction);
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->node, only);
        EXPECT_TRUE(match->wrapped);
        EXPECT_FALSE(FindNode(tree, only, SearchText("n40"), direction));
        EXPECT_FALSE(FindNode(tree, only, SearchText(""), direction));
    }
    ConfigTree empty;
    EXPECT_FALSE(FindNode(empty, nullptr, SearchText("n"), SearchDirection::Forward));
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

// The index answers exactly as the walk over the nodes, from every node, both ways, for texts
// full of the bytes that make GBK matching hard, and again after the tree changes.
TEST(FindTextIndex, AnswersAsTheWalkOverTheNodes) {
    std::mt19937 random(11);
    const std::string alphabet = std::string("aAbB=[] ") + "\x81\x82\xB0\xA1\xFF" + "\x61";
    auto randomText = [&](std::size_t most) {
        std::string text;
        const std::size_t length = random() % (most + 1);
        for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 30; ++round) {
        ConfigTree tree;
        std::vector<Node*> nodes;
        for (int i = 0; i < 40; ++i) {
            Node* parent =
                nodes.empty() || random() % 3 == 0 ? nullptr : nodes[random() % nodes.size()];
            nodes.push_back(tree.AppendChild(parent, randomText(6)));
        }
        FindTextIndex index(tree);
        for (int edit = 0; edit < 3; ++edit) {
            for (int k = 0; k < 10; ++k) {
                const std::string needle = randomText(3);
                const SearchText text(needle);
                SCOPED_TRACE(::testing::PrintToString(needle));
                for (int from = -1; from < tree.NodeCount(); ++from) {
                    const Node* start = from < 0 ? nullptr : tree.NodeAt(from);
                    for (SearchDirection direction :
                         {SearchDirection::Forward, SearchDirection::Backward}) {
                        const auto walked = FindNode(tree, start, text, direction);
                        const auto indexed = index.Find(start, text, direction);
                        ASSERT_EQ(walked.has_value(), indexed.has_value())
                            << "from " << from << " node "
                            << ::testing::PrintToString(walked ? walked->node->Text() : "");
                        if (!walked) continue;
                        ASSERT_EQ(walked->node, indexed->node);
                        ASSERT_EQ(walked->wrapped, indexed->wrapped);
                    }
                }
            }
            // A change of the tree: the index follows it.
            tree.SetNodeText(nodes[random() % nodes.size()], randomText(6));
            tree.AppendChild(nodes[random() % nodes.size()], randomText(6));
        }
    }
}

// From every node, both ways, the index finds what the walk over the nodes finds.
void ExpectAnswersAsTheWalk(const ConfigTree& tree, FindTextIndex& index, const SearchText& text) {
    for (int from = -1; from < tree.NodeCount(); ++from) {
        const Node* start = from < 0 ? nullptr : tree.NodeAt(from);
        for (SearchDirection direction : {SearchDirection::Forward, SearchDirection::Backward}) {
            const auto walked = FindNode(tree, start, text, direction);
            const auto indexed = index.Find(start, text, direction);
            ASSERT_EQ(walked.has_value(), indexed.has_value()) << "from " << from;
            if (!walked) continue;
            ASSERT_EQ(walked->node, indexed->node) << "from " << from;
            ASSERT_EQ(walked->wrapped, indexed->wrapped);
        }
    }
}

// A document read from a file is searched as runs of its bytes: the index must keep answering
// as the walk does while every kind of change cuts those runs, and across the CR LF between two
// texts no match may be found.
TEST(FindTextIndex, FollowsEveryChangeOfADocumentReadFromText) {
    std::mt19937 random(5);
    const std::string alphabet = std::string("aA=[] ;") + "\x81\xB0\xA1\xFF\r\n";
    auto randomText = [&](std::size_t most) {
        std::string text;
        const std::size_t length = random() % (most + 1);
        for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        return text;
    };
    const std::vector<std::string> needles{"a",     "A=",   "a\r\n[", "\r\n", "\n",  "]\r",
                                           "\xB0\xA1", "\x81", "[a]",   "=a",   "Aa"};
    for (int round = 0; round < 12; ++round) {
        // Entries with properties, groups and comments, as a file holds them.
        std::string file;
        for (int line = 0; line < 60; ++line) {
            const int kind = static_cast<int>(random() % 6);
            if (kind == 0) file += "[" + randomText(3) + "]";
            else if (kind == 1) file += ";=============== " + randomText(2) + " ===============";
            else if (kind == 2) file += ";--------------- " + randomText(2) + " ---------------";
            else file += randomText(5);
            file += "\r\n";
        }
        ConfigTree tree;
        ParseConfigText(SharedText(NormaliseLineBreaks(file)), tree, "banner");
        FindTextIndex index(tree);
        TreeJournal journal(tree);
        std::vector<TreeChange> done;
        for (int edit = 0; edit < 12; ++edit) {
            for (const std::string& needle : needles) {
                const SearchText text(needle);
                SCOPED_TRACE(::testing::PrintToString(needle) + " edit " + std::to_string(edit));
                ExpectAnswersAsTheWalk(tree, index, text);
                if (::testing::Test::HasFatalFailure()) return;
            }
            const int count = tree.NodeCount();
            Node* some = tree.NodeAt(static_cast<int>(random() % static_cast<unsigned>(count)));
            Node* other = tree.NodeAt(static_cast<int>(random() % static_cast<unsigned>(count)));
            journal.Begin();
            switch (edit % 6) {
                case 0: tree.SetNodeText(some, randomText(5)); break;
                case 1: {  // an entry with its lines, as the add commands make them
                    Node* entry = tree.AppendChild(some, "[" + randomText(3) + "]");
                    for (int line = 0; line < 3; ++line) tree.AppendChild(entry, randomText(5));
                    break;
                }
                case 2:
                    if (count > 10) tree.RemoveNode(some);
                    break;
                case 3: tree.MoveUnder(some, other); break;
                case 4: tree.RemoveChildren(some); break;
                default: tree.PrependChild(nullptr, randomText(5)); break;
            }
            done.push_back(journal.End());
            // Now and then the last change is taken back (whole subtrees come back in), or
            // taken back and made again.
            if (edit % 4 == 3) {
                done.back().Undo(tree);
                done.pop_back();
            } else if (edit % 4 == 1) {
                done.back().Undo(tree);
                done.back().Redo(tree);
            }
        }
    }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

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
