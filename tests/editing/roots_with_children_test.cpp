#include "editing/roots_with_children.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/tree_journal.h"
#include "support/random_tree_changes.h"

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
    const std::function<int(int)> pick = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    for (int round = 0; round < 20; ++round) {
        ConfigTree tree;
        RootsWithChildren roots(tree);
        tree.AddObserver(&roots);
        const std::string file = test::RandomLayout(30, pick);
        ParseConfigText(SharedText(NormaliseLineBreaks(file)), tree, "banner");
        TreeJournal journal(tree);
        std::vector<TreeChange> done;
        DetachedRoots other;
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
            ExpectMarksOfEveryRoot(tree, roots);
            if (::testing::Test::HasFatalFailure()) return;
            std::optional<TreeChange> change =
                test::RandomRootLevelChange(tree, journal, pick, file, other);
            if (!change) {
                done.clear();  // its records name nodes of the old document
                continue;
            }
            done.push_back(std::move(*change));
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
