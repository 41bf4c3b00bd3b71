#include "editing/roots_with_children.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/tree_journal.h"

namespace gw {
namespace {

// The marks answer for every root as the tree itself does.
void ExpectMarksOfEveryRoot(const ConfigTree& tree, const RootsWithChildren& roots) {
    for (int row = 0; row < tree.RootCount(); ++row)
        ASSERT_EQ(roots.HasChildren(row), tree.ChildCount(tree.RootAt(row)) > 0) << "root " << row;
}

// A random walk of every kind of change, at the root level and below it, with undo and redo
// through the journal (whole subtrees taken out and put back) and whole documents read,
// exchanged and cleared: after each step the marks agree with the tree. A step that leaves a
// root with its first or without its last child, or adds, removes or reorders roots, is where
// a mark would go wrong.
TEST(RootsWithChildren, FollowEveryChangeOfTheTree) {
    std::mt19937 random(3);
    auto pick = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    for (int round = 0; round < 20; ++round) {
        ConfigTree tree;
        RootsWithChildren roots(tree);
        tree.AddObserver(&roots);
        std::string file;
        for (int line = 0; line < 30; ++line) {
            const int kind = pick(4);
            file += kind == 0   ? ";=============== g" + std::to_string(line) + " ==============="
                    : kind == 1 ? ";--------------- s" + std::to_string(line) + " ---------------"
                    : kind == 2 ? "[e" + std::to_string(line) + "]"
                                : "k=" + std::to_string(line);
            file += "\r\n";
        }
        ParseConfigText(SharedText(NormaliseLineBreaks(file)), tree, "banner");
        TreeJournal journal(tree);
        std::vector<TreeChange> done;
        DetachedRoots other;
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
            ExpectMarksOfEveryRoot(tree, roots);
            if (::testing::Test::HasFatalFailure()) return;
            const int count = tree.NodeCount();
            const int rootCount = tree.RootCount();
            // Roots and their children are where the marks change; any node now and then.
            Node* root = rootCount ? tree.RootAt(pick(rootCount)) : nullptr;
            Node* some = count ? tree.NodeAt(pick(count)) : nullptr;
            Node* near = root && tree.ChildCount(root) && pick(2)
                             ? tree.ChildAt(root, pick(tree.ChildCount(root)))
                             : some;
            const int kind = pick(11);
            if (kind == 9) {  // a whole document read, exchanged or cleared, out of the journal
                if (pick(3) == 0) {
                    tree.SwapRoots(other);
                } else {
                    tree.ClearTree();
                    if (pick(2))
                        ParseConfigText(SharedText(NormaliseLineBreaks(file)), tree, "banner");
                }
                done.clear();  // its records name nodes of the old document
                continue;
            }
            journal.Begin();
            switch (kind) {
                case 0: tree.AppendChild(root, "c"); break;
                case 1: tree.InsertChild(nullptr, rootCount ? pick(rootCount + 1) : 0, "r"); break;
                case 2:
                    if (near) tree.RemoveNode(near);
                    break;
                case 3:
                    if (root) tree.RemoveNode(root);
                    break;
                case 4: tree.RemoveChildren(pick(2) ? root : some); break;
                case 5:
                    if (near) tree.MoveUnder(near, pick(3) ? root : nullptr);
                    break;
                case 6:
                    if (root) tree.MoveUnder(root, pick(2) ? nullptr : some);
                    break;
                case 7: {  // an entry with its lines under a root, as the add commands make one
                    Node* entry = tree.AppendChild(root, "[n]");
                    tree.AppendChild(entry, "k=1");
                    break;
                }
                case 8:
                    if (some) tree.SetNodeText(some, "t");
                    if (root) tree.PrependChild(root, "p");
                    break;
                default: {  // many rows in one run of changes
                    ConfigTree::Changes changes(tree);
                    for (int row = 0; row < 6 && tree.RootCount(); ++row) {
                        Node* r = tree.RootAt(pick(tree.RootCount()));
                        if (tree.ChildCount(r))
                            tree.RemoveNode(tree.ChildAt(r, 0));
                        else
                            tree.AppendChild(r, "x");
                    }
                    break;
                }
            }
            done.push_back(journal.End());
            const int back = pick(5);
            if (back == 0 && !done.empty()) {
                done.back().Undo(tree);
                done.pop_back();
            } else if (back == 1) {
                done.back().Undo(tree);
                ExpectMarksOfEveryRoot(tree, roots);
                done.back().Redo(tree);
            }
        }
        tree.RemoveObserver(&roots);
    }
}

}  // namespace
}  // namespace gw
