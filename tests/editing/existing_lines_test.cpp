#include "editing/existing_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/gbk_text.h"
#include "document/shared_text.h"

namespace gw {
namespace {

// The index must answer exactly as the full scan does, whatever happens to the tree between two
// questions: random insertions, removals, renames, moves, clears and texts read into the tree,
// over the given texts.
void AnswerAsTheScanThroughRandomChanges(const std::vector<std::string>& texts) {
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };

    ConfigTree tree;
    std::vector<std::string> scratch;
    TreeLineScan scan(tree, scratch);
    EntryLineIndex index(tree, scratch);
    for (int step = 0; step < 3000; ++step) {
        const int count = tree.NodeCount();
        Node* some = count ? tree.NodeAt(static_cast<int>(pick(count))) : nullptr;
        switch (pick(11)) {
            case 0:
            case 1:
            case 2:
            case 3: tree.AppendChild(some, texts[pick(texts.size())]); break;
            case 4:
                if (some) tree.SetNodeText(some, texts[pick(texts.size())]);
                break;
            case 5:
                if (some) tree.RemoveNode(some);
                break;
            case 6:
                if (some) tree.RemoveChildren(some);
                break;
            case 7:
                if (some && count) tree.MoveUnder(some, tree.NodeAt(static_cast<int>(pick(count))));
                break;
            case 8:
                if (pick(40) == 0) tree.ClearTree();
                break;
            case 9:
                // A text read into the cleared tree, as Open reads a file: the index takes its
                // entry lines from the reading. The banner is one of the texts, maybe an entry
                // line itself, and a long entry line is cut.
                if (pick(10) == 0) {
                    std::string text;
                    for (std::size_t n = pick(30); n > 0; --n)
                        text += texts[pick(texts.size())] + "\r\n";
                    tree.ClearTree();
                    ParseConfigText(SharedText(std::move(text)), tree, texts[pick(texts.size())]);
                }
                break;
            default: tree.PrependChild(nullptr, texts[pick(texts.size())]); break;
        }
        if (step % 7 == 0) {
            // An index made now fills itself from the tree as it stands.
            EntryLineIndex fresh(tree, scratch);
            for (const std::string& line : texts) {
                const bool there = scan.Contains(line);
                ASSERT_EQ(index.Contains(line), there) << "step " << step << " " << line;
                ASSERT_EQ(fresh.Contains(line), there) << "step " << step << " " << line;
            }
        }
    }
}

// Texts that differ only in letter case or in the trail byte of a two-byte character.
TEST(EntryLineIndex, AnswersAsTheScanThroughRandomChanges) {
    const std::string kLong = "[" + std::string(kMaxLineBytes, 'G') + "]";
    AnswerAsTheScanThroughRandomChanges({"[Gold]", "[gold]", "[GOLD]", "[Gold] ", "[config]",
                                         "[\x81\x41]", "[\x81\x61]", "[\xB1\xE0]", "[]", "Gold",
                                         "Code=\"gld\"", ";[Gold]", "", kLong,
                                         kLong.substr(0, kMaxLineBytes)});
}

// The table keeps 32 bits of each hash: among half a million entry lines some pairs share them,
// and so share their place in a table of any size. Each such line, in two spellings, must be
// told apart from its partner by its text, when put in, read, taken out or renamed.
TEST(EntryLineIndex, TellsApartLinesThatShareTheirKeptHash) {
    std::vector<std::pair<std::uint32_t, int>> kept;
    for (int i = 0; i < (1 << 19); ++i) {
        const std::string line = "[item " + std::to_string(i) + "]";
        kept.emplace_back(EntryLineIndex::KeptHash(gbk::FoldedHash(line)), i);
    }
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> texts{"[other]"};
    for (std::size_t i = 1; i < kept.size() && texts.size() < 1 + 4 * 4; ++i) {
        if (kept[i].first != kept[i - 1].first) continue;
        for (const int n : {kept[i - 1].second, kept[i].second}) {
            texts.push_back("[item " + std::to_string(n) + "]");
            texts.push_back("[ITEM " + std::to_string(n) + "]");
        }
    }
    ASSERT_EQ(texts.size(), 1u + 4 * 4) << "too few lines share their kept hash";
    AnswerAsTheScanThroughRandomChanges(texts);
}

// The add command and a paste ask about a line, then put in that very line: the index then
// places it by what the question found, unless the table changed meanwhile (another line put
// in or taken out, the table grown, or made room in for a paste's entries). Every line stays
// found where the scan finds it, and gone once taken out.
TEST(EntryLineIndex, PutsInTheLineJustAskedAboutAsIfAskedAnew) {
    std::mt19937 random(11);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    ConfigTree tree;
    std::vector<std::string> scratch;
    TreeLineScan scan(tree, scratch);
    // Made anew now and then, sized for the tree as it stands, so that room made for a paste
    // grows its table again.
    std::optional<EntryLineIndex> made;
    made.emplace(tree, scratch);
    EntryLineIndex* index = &*made;
    Node* sub = tree.AppendChild(tree.AppendChild(nullptr, "G"), "S");
    const auto line = [&] { return "[Item " + std::to_string(pick(600)) + "]"; };
    for (int step = 0; step < 2000; ++step) {
        if (step % 100 == 0) index = &made.emplace(tree, scratch);
        if (pick(40) == 0) tree.RemoveChildren(sub);  // an empty table now and then
        const std::string asked = line();
        if (index->Contains(asked)) continue;
        switch (pick(5)) {
            case 0: tree.AppendChild(sub, line()); break;  // another line first
            case 2: index->Reserve(pick(3000)); break;     // room for a paste's entries
            case 1:
                if (tree.ChildCount(sub) > 0)
                    tree.RemoveNode(
                        tree.ChildAt(sub, static_cast<int>(pick(tree.ChildCount(sub)))));
                break;
            default: break;
        }
        Node* added = tree.AppendChild(sub, asked);
        ASSERT_TRUE(index->Contains(asked)) << "step " << step;
        if (pick(5) == 0) {
            tree.RemoveNode(added);
            ASSERT_EQ(index->Contains(asked), scan.Contains(asked)) << "step " << step;
        }
        if (step % 50 == 0) {
            for (int i = 0; i < 600; i += 7) {
                const std::string probe = "[Item " + std::to_string(i) + "]";
                ASSERT_EQ(index->Contains(probe), scan.Contains(probe)) << "step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace gw
