#include "editing/drop_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/config_tree.h"
#include "support/fake_ports.h"
#include "support/tree_outline.h"

namespace gw {
namespace {

using test::Find;
using test::Outline;

// The first eight nodes as in the default document (banner, "[config]", six settings), then
// G1 { S1 { E1 { P1, P1b }, E1b }, S2 { E2 { P2 } } } and G2 { S3 }.
struct DropTree {
    ConfigTree tree;
    DropTree() {
        tree.AppendChild(nullptr, "Banner");
        Node* config = tree.AppendChild(nullptr, "[config]");
        for (const char* setting : {"PickupRadius=12", "TelekinesisRadius=16", "",
                                    "PickupEnabled=1", "GoldEnabled=1", "GoldTelekinesis=1"})
            tree.AppendChild(config, setting);
        Node* g1 = tree.AppendChild(nullptr, "G1");
        Node* s1 = tree.AppendChild(g1, "S1");
        Node* e1 = tree.AppendChild(s1, "E1");
        tree.AppendChild(e1, "P1");
        tree.AppendChild(e1, "P1b");
        tree.AppendChild(s1, "E1b");
        tree.AppendChild(tree.AppendChild(tree.AppendChild(g1, "S2"), "E2"), "P2");
        tree.AppendChild(tree.AppendChild(nullptr, "G2"), "S3");
    }
};

TEST(DropRules, MoveOnlyOneLevelUpAndNeverAtTheFirstEightNodes) {
    struct Case {
        std::string dragged;
        std::string target;  // empty: none yet
        bool moves;
    };
    const Case cases[] = {
        {"S3", "G1", true},  // G1 is absolute index 8, the first that takes a drop
        {"E1", "S2", true},
        {"P1", "E2", true},
        {"E1", "S1", true},  // its own parent: to the end, behind E1b
        {"G2", "G1", false},
        {"G2", "E1", false},
        {"E1", "E2", false},
        {"P1", "S2", false},
        {"S1", "E2", false},
        {"S1", "[config]", false},
        {"E1", "GoldTelekinesis=1", false},  // index 7, one level above
        {"GoldTelekinesis=1", "G1", false},
        {"PickupRadius=12", "G1", false},
        {"S3", "Banner", false},
        {"E1", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragged + " onto " + c.target);
        DropTree t;
        ConfigTree& tree = t.tree;
        Node* dragged = Find(tree, c.dragged);
        Node* target = Find(tree, c.target);
        const std::vector<std::string> before = Outline(tree);
        const int childCount = tree.ChildCount(dragged);

        EXPECT_EQ(DropAllowed(tree, dragged, target), c.moves);
        EXPECT_EQ(ApplyDrop(tree, dragged, target), c.moves);
        if (c.moves) {
            EXPECT_EQ(tree.NodeParent(dragged), target);
            EXPECT_EQ(tree.ChildAt(target, tree.ChildCount(target) - 1), dragged);
            EXPECT_EQ(tree.ChildCount(dragged), childCount);
            EXPECT_TRUE(target->Expanded());
        } else {
            EXPECT_EQ(Outline(tree), before);
        }
    }
}

// Several rows dropped at once: those one level below the target move, in tree order, the
// rest stay where they were.
TEST(DropRules, SeveralRowsMoveInTreeOrderWhereAllowed) {
    DropTree t;
    ConfigTree& tree = t.tree;
    const std::vector<Node*> moved =
        ApplyDropOfRows(tree,
                        {Find(tree, "E1b"), Find(tree, "P2"), Find(tree, "E1"), Find(tree, "S3"),
                         Find(tree, "PickupRadius=12"), Find(tree, "E2")},
                        Find(tree, "S3"));
    EXPECT_EQ(moved, (std::vector{Find(tree, "E1"), Find(tree, "E1b"), Find(tree, "E2")}));
    EXPECT_EQ(
        Outline(tree),
        (std::vector<std::string>{
            "Banner", "[config]", "  PickupRadius=12", "  TelekinesisRadius=16", "  ",
            "  PickupEnabled=1", "  GoldEnabled=1", "  GoldTelekinesis=1", "G1", "  S1", "  S2",
            "G2", "  S3", "    E1", "      P1", "      P1b", "    E1b", "    E2", "      P2"}));
    EXPECT_TRUE(ApplyDropOfRows(tree, {Find(tree, "G1"), Find(tree, "P1")}, nullptr).empty());
}

}  // namespace
}  // namespace gw
