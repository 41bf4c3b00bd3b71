#include "editing/existing_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/shared_text.h"

namespace gw {
namespace {

// The index must answer exactly as the full scan does, whatever happens to the tree between two
// questions: random insertions, removals, renames, moves, clears and texts read into the tree,
// over texts that differ only in letter case or in the trail byte of a two-byte character.
TEST(EntryLineIndex, AnswersAsTheScanThroughRandomChanges) {
    const std::string kLong = "[" + std::string(kMaxLineBytes, 'G') + "]";
    const std::vector<std::string> texts{
        "[Gold]",       "[gold]",     "[GOLD]",     "[Gold] ", "[config]",
        "[\x81\x41]",   "[\x81\x61]", "[\xB1\xE0]", "[]",      "Gold",
        "Code=\"gld\"", ";[Gold]",    "",           kLong,     kLong.substr(0, kMaxLineBytes)};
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

}  // namespace
}  // namespace gw
