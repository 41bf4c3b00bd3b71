#include "editing/find_text_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/tree_journal.h"
#include "support/find_walk.h"

namespace gw {
namespace {

using test::FindNode;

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
// as the walk does while every kind of change cuts those runs (and after a command too large
// for it to follow, whose runs it takes anew), and across the CR LF between two texts no match
// may be found.
TEST(FindTextIndex, FollowsEveryChangeOfADocumentReadFromText) {
    std::mt19937 random(5);
    const std::string alphabet = std::string("aA=[] ;") + "\x81\xB0\xA1\xFF\r\n";
    auto randomText = [&](std::size_t most) {
        std::string text;
        const std::size_t length = random() % (most + 1);
        for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        return text;
    };
    const std::vector<std::string> needles{"a",        "A=",   "a\r\n[", "\r\n", "\n", "]\r",
                                           "\xB0\xA1", "\x81", "[a]",    "=a",   "Aa"};
    for (int round = 0; round < 12; ++round) {
        // Entries with properties, groups and comments, as a file holds them.
        std::string file;
        for (int line = 0; line < 60; ++line) {
            const int kind = static_cast<int>(random() % 6);
            if (kind == 0)
                file += "[" + randomText(3) + "]";
            else if (kind == 1)
                file += ";=============== " + randomText(2) + " ===============";
            else if (kind == 2)
                file += ";--------------- " + randomText(2) + " ---------------";
            else
                file += randomText(5);
            file += "\r\n";
        }
        ConfigTree tree;
        ParseConfigText(SharedText(NormaliseLineBreaks(file)), tree, "banner");
        FindTextIndex index(tree);
        TreeJournal journal(tree);
        std::vector<TreeChange> done;
        for (int edit = 0; edit < 14; ++edit) {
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
            switch (edit % 7) {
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
                case 5: tree.PrependChild(nullptr, randomText(5)); break;
                default:  // a command over many rows, more than the index follows one by one
                    for (int row = 0; row < 2 * FindTextIndex::kChangesFollowed; ++row) {
                        const int at = static_cast<int>(random() % static_cast<unsigned>(count));
                        tree.SetNodeText(tree.NodeAt(at), randomText(5));
                        if (row % 3 == 0) tree.AppendSibling(tree.NodeAt(at), randomText(5));
                    }
                    break;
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
