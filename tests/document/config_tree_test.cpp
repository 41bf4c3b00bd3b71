#include "document/config_tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/default_document.h"
#include "document/tree_journal.h"
#include "support/random_tree_changes.h"
#include "support/tree_outline.h"

namespace gw {
namespace {

using test::Outline;
using Lines = std::vector<std::string>;

// A small tree: group g with subgroups s1 (entries e1, e2 with a property each) and s2.
struct SmallTree : ::testing::Test {
    ConfigTree tree;
    Node* g = tree.AppendChild(nullptr, "g");
    Node* s1 = tree.AppendChild(g, "s1");
    Node* e1 = tree.AppendChild(s1, "e1");
    Node* p1 = tree.AppendChild(e1, "p1");
    Node* e2 = tree.AppendChild(s1, "e2");
    Node* p2 = tree.AppendChild(e2, "p2");
    Node* s2 = tree.AppendChild(g, "s2");
};

TEST_F(SmallTree, InsertionsPlaceNodesAtTheEndsOfTheirLevel) {
    tree.AppendSibling(nullptr, "root-by-absent-anchor");
    tree.AppendSibling(g, "root-by-root-anchor");
    tree.AppendSibling(e1, "sibling-of-e1");  // last of s1's children, not behind e1
    tree.PrependChild(s1, "first-of-s1");
    tree.AppendChild(e2, "");  // an empty text is a node like any other
    tree.PrependChild(nullptr, "first-root");
    EXPECT_EQ(Outline(tree), (Lines{"first-root", "g", "  s1", "    first-of-s1", "    e1",
                                    "      p1", "    e2", "      p2", "      ", "    sibling-of-e1",
                                    "  s2", "root-by-absent-anchor", "root-by-root-anchor"}));
}

TEST_F(SmallTree, QueriesDeriveLevelsAndIndexes) {
    EXPECT_EQ(tree.NodeCount(), 7);
    EXPECT_EQ(tree.NodeLevel(g), 0);
    EXPECT_EQ(tree.NodeLevel(p2), 3);
    EXPECT_EQ(tree.NodeParent(g), nullptr);
    EXPECT_EQ(tree.NodeParent(p2), e2);
    EXPECT_EQ(tree.SiblingIndex(e2), 1);
    EXPECT_EQ(tree.SiblingIndex(s2), 1);
    EXPECT_EQ(tree.ChildCount(s1), 2);
    EXPECT_EQ(tree.ChildCount(nullptr), 1);
    EXPECT_EQ(tree.ChildAt(s1, 1), e2);
    EXPECT_EQ(tree.FirstChild(e1), p1);
    EXPECT_EQ(tree.FirstChild(p1), nullptr);
    const std::vector<Node*> preorder{g, s1, e1, p1, e2, p2, s2};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(tree.AbsoluteIndex(preorder[i]), i);
    }
    tree.PrependChild(nullptr, "banner");
    EXPECT_EQ(tree.AbsoluteIndex(s2), 7);  // every node shifts by one
}

TEST_F(SmallTree, NodeAtWalksBothWaysAndAfterChanges) {
    const std::vector<Node*> preorder{g, s1, e1, p1, e2, p2, s2};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(tree.NodeAt(i), preorder[i]) << i;
    for (int i = 6; i >= 0; --i) EXPECT_EQ(tree.NodeAt(i), preorder[i]) << i;
    for (int i : {5, 0, 6, 3, 3, 2}) EXPECT_EQ(tree.NodeAt(i), preorder[i]) << i;
    EXPECT_EQ(tree.NodeAt(7), nullptr);
    // The memo must not survive a structural change.
    tree.NodeAt(4);
    tree.RemoveNode(e1);
    EXPECT_EQ(tree.NodeAt(4), s2);
    EXPECT_EQ(tree.NodeAt(3), p2);
    EXPECT_EQ(tree.AbsoluteIndex(e2), 2);
}

TEST_F(SmallTree, RemovalTakesWholeSubtrees) {
    tree.AppendChild(nullptr, "next-root");
    tree.RemoveChildren(e1);
    EXPECT_EQ(e1->Text(), "e1");
    EXPECT_EQ(tree.ChildCount(e1), 0);
    tree.RemoveNode(g);
    EXPECT_EQ(Outline(tree), (Lines{"next-root"}));
    tree.ClearTree();
    EXPECT_EQ(tree.NodeCount(), 0);
    EXPECT_EQ(tree.NodeAt(0), nullptr);
}

TEST_F(SmallTree, MoveUnderFollowsItsRules) {
    tree.ExpandSubtree(g);
    // Onto the parent that already holds it: to the end of its siblings, lines in order.
    tree.MoveUnder(e1, s1);
    EXPECT_EQ(Outline(tree),
              (Lines{"g", "  s1", "    e2", "      p2", "    e1", "      p1", "  s2"}));
    EXPECT_FALSE(e1->Expanded());
    EXPECT_TRUE(s1->Expanded());
    // Into its own subtree, or onto itself: nothing moves.
    tree.MoveUnder(s1, e1);
    tree.MoveUnder(e2, e2);
    EXPECT_EQ(Outline(tree),
              (Lines{"g", "  s1", "    e2", "      p2", "    e1", "      p1", "  s2"}));
    // To another parent: the target is expanded, the moved subtree collapsed, and a parent
    // left without children collapses.
    tree.MoveUnder(e1, s2);
    tree.MoveUnder(e2, s2);
    EXPECT_EQ(Outline(tree),
              (Lines{"g", "  s1", "  s2", "    e1", "      p1", "    e2", "      p2"}));
    EXPECT_TRUE(s2->Expanded());
    EXPECT_FALSE(s1->Expanded());
    EXPECT_FALSE(e2->Expanded());
    EXPECT_FALSE(p2->Expanded());
    EXPECT_TRUE(g->Expanded());  // only the old parent and the moved subtree collapse
    // No target: the last root, nothing expanded.
    tree.MoveUnder(p1, nullptr);
    EXPECT_EQ(tree.NodeLevel(p1), 0);
    EXPECT_EQ(tree.AbsoluteIndex(p1), 6);
}

TEST_F(SmallTree, MoveOntoItselfExpandsTheParent) {
    tree.MoveUnder(e1, e1);
    EXPECT_TRUE(s1->Expanded());
    EXPECT_FALSE(e1->Expanded());
}

TEST_F(SmallTree, ExpandedChangesOnlyWhereTheRulesSay) {
    tree.ExpandSubtree(s1);
    for (Node* n : {s1, e1, p1, e2, p2}) EXPECT_TRUE(n->Expanded());
    EXPECT_FALSE(g->Expanded());
    tree.SetNodeText(e1, "renamed");
    tree.AppendChild(e1, "new");
    tree.RemoveNode(p2);
    EXPECT_TRUE(e1->Expanded());
    EXPECT_TRUE(e2->Expanded());
    EXPECT_FALSE(tree.ChildAt(e1, 1)->Expanded());  // new nodes start collapsed
    tree.RemoveChildren(e1);
    EXPECT_FALSE(e1->Expanded());
}

// Records what the tree tells its observer, checking that each change is announced before and
// confirmed after, with the tree in the right state at both moments.
struct RecordingObserver : TreeObserver {
    ConfigTree* tree = nullptr;
    std::vector<std::string> log;
    int countBefore = 0;
    void BeforeInsert(Node*, int row) override {
        countBefore = tree->NodeCount();
        log.push_back("before-insert " + std::to_string(row));
    }
    void AfterInsert(Node* node) override {
        EXPECT_EQ(tree->NodeCount(), countBefore + 1);
        log.push_back("after-insert " + std::string(node->Text()));
    }
    void BeforeRemove(Node*, int first, int last) override {
        countBefore = tree->NodeCount();
        log.push_back("before-remove " + std::to_string(first) + "-" + std::to_string(last));
    }
    void AfterRemove(Node*) override {
        EXPECT_LT(tree->NodeCount(), countBefore);
        log.push_back("after-remove");
    }
    void BeforeMove(Node* node, Node* newParent) override {
        log.push_back("before-move " + std::string(node->Text()) + " to " +
                      (newParent ? std::string(newParent->Text()) : "root"));
    }
    void AfterMove(Node* node) override {
        log.push_back("after-move " + std::string(node->Text()));
    }
    void BeforeClear() override { log.push_back("before-clear"); }
    void AfterClear() override { log.push_back("after-clear"); }
    void TextChanged(Node* node) override { log.push_back("text " + std::string(node->Text())); }
    void ExpansionChanged(Node* node) override {
        log.push_back("expansion " + std::string(node->Text()));
    }
};

TEST_F(SmallTree, ObserverHearsEveryChangeInPairs) {
    RecordingObserver observer;
    observer.tree = &tree;
    tree.AddObserver(&observer);
    tree.AppendChild(s2, "e3");
    tree.SetNodeText(p1, "q1");
    tree.RemoveChildren(e2);
    tree.RemoveNode(e1);
    tree.MoveUnder(e2, s2);
    tree.ClearTree();
    tree.RemoveObserver(&observer);
    tree.AppendChild(nullptr, "unheard");
    EXPECT_EQ(
        observer.log,
        (Lines{"before-insert 0", "after-insert e3", "text q1", "before-remove 0-0", "after-remove",
               "before-remove 0-0", "after-remove", "before-move e2 to s2", "after-move e2",
               "expansion e2", "expansion s1", "expansion s2", "before-clear", "after-clear"}));
}

// Texts of every size, short and longer than the store's chunks, keep their bytes through
// insertions, text changes, removals and a clear, and the old document's memory is given back.
// The roots' starts behind AbsoluteIndex and NodeAt are kept from one question to the next:
// after every kind of change (at the root level and below it, taken back and made again through
// the journal, whole documents read, exchanged and cleared) both answer as a plain walk over the
// nodes does. Between two changes only some nodes are asked about, so that a change meets starts
// summed part of the way as well as all of it.
TEST(ConfigTreeIndexes, AgreeWithTheWalkAfterEveryChange) {
    std::mt19937 random(9);
    const std::function<int(int)> pick = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    const std::string file = test::RandomLayout(80, pick);
    ConfigTree tree;
    TreeJournal journal(tree);
    DetachedRoots other;
    ParseConfigText(SharedText(NormaliseLineBreaks(file)), tree, "banner");
    for (int step = 0; step < 2000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::vector<Node*> walk;
        tree.ForEachInPreorder(nullptr, [&](Node* node) { walk.push_back(node); });
        const int count = static_cast<int>(walk.size());
        ASSERT_EQ(count, tree.NodeCount());
        if (step % 3 == 0) {
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(tree.AbsoluteIndex(walk[static_cast<std::size_t>(i)]), i);
                ASSERT_EQ(tree.NodeAt(i), walk[static_cast<std::size_t>(i)]);
            }
        } else {
            for (int k = 0; k < 3 && count; ++k) {
                const int i = pick(count);
                if (pick(2))
                    ASSERT_EQ(tree.AbsoluteIndex(walk[static_cast<std::size_t>(i)]), i);
                else
                    ASSERT_EQ(tree.NodeAt(i), walk[static_cast<std::size_t>(i)]);
            }
        }
        std::optional<TreeChange> change =
            test::RandomRootLevelChange(tree, journal, pick, file, other);
        if (change && pick(3) == 0) {
            change->Undo(tree);
            if (pick(2)) change->Redo(tree);
        }
    }
}

TEST(ConfigTreeTexts, KeepTheirBytesWhateverTheirSize) {
    ConfigTree tree;
    std::vector<std::pair<Node*, std::string>> expected;
    for (std::size_t size : {0u, 1u, 15u, 16u, 300u, 5000u, 40000u, 300000u, 3u}) {
        std::string text(size, static_cast<char>('a' + size % 26));
        if (size) text.back() = '!';
        Node* node = tree.AppendChild(expected.empty() ? nullptr : expected[0].first, text);
        expected.emplace_back(node, text);
    }
    tree.SetNodeText(expected[2].first, std::string(70000, 'q'));
    expected[2].second = std::string(70000, 'q');
    tree.RemoveNode(expected[4].first);
    expected.erase(expected.begin() + 4);
    tree.AppendChild(nullptr, "after the removal");
    for (const auto& [node, text] : expected) EXPECT_EQ(node->Text(), text);
    tree.ClearTree();
    EXPECT_TRUE(tree.HasRetired());
    tree.ReleaseRetired();
    EXPECT_FALSE(tree.HasRetired());
    EXPECT_EQ(tree.NodeCount(), 0);
    EXPECT_EQ(tree.AppendChild(nullptr, "again")->Text(), "again");
}

TEST(DefaultDocument, HoldsTheStoredNodesBehindTheBanner) {
    ConfigTree tree;
    AppendDefaultDocument(tree);
    tree.PrependChild(nullptr, kBannerLine);
    EXPECT_EQ(tree.NodeCount(), 65);
    EXPECT_EQ(tree.RootCount(), 9);
    EXPECT_EQ(tree.NodeAt(0)->Text(), kBannerLine);
    EXPECT_EQ(tree.NodeAt(8)->Text(), ";=============== Set Items ===============");
    EXPECT_EQ(tree.NodeAt(9)->Text(), ";--------------- Aldur's Watchtower ---------------");
    EXPECT_EQ(tree.NodeAt(64)->Text(), ";--------------- Miscs ---------------");
    const Node* config = tree.RootAt(1);
    ASSERT_EQ(config->Text(), "[config]");
    std::vector<std::string> settings;
    for (int i = 0; i < tree.ChildCount(config); ++i)
        settings.emplace_back(tree.ChildAt(config, i)->Text());
    EXPECT_EQ(settings, (Lines{"PickupRadius=12", "TelekinesisRadius=16", "", "PickupEnabled=1",
                               "GoldEnabled=1", "GoldTelekinesis=1"}));
    const std::vector<std::pair<int, int>> groupsAndSubgroupCounts{
        {8, 12}, {21, 11}, {33, 18}, {52, 2}, {55, 3}, {59, 2}, {62, 2}};
    for (auto [index, subgroups] : groupsAndSubgroupCounts) {
        EXPECT_EQ(tree.NodeLevel(tree.NodeAt(index)), 0) << index;
        EXPECT_EQ(tree.ChildCount(tree.NodeAt(index)), subgroups) << index;
    }
    for (int i = 0; i < 65; ++i) EXPECT_FALSE(tree.NodeAt(i)->Expanded());
    // The banner's title is GBK: "编辑器".
    EXPECT_NE(kBannerLine.find("Grabwell.ini \xB1\xE0\xBC\xAD\xC6\xF7 ="), std::string_view::npos);
}

}  // namespace
}  // namespace gw
