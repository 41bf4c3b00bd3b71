// Undo and redo of recorded tree changes give back the exact tree: texts, shape, Expanded
// flags and the very same nodes.
#include "document/tree_journal.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "document/config_tree.h"
#include "document/default_document.h"

namespace gw {
namespace {

// Every node in pre-order with its level, text, flag and identity.
struct NodeState {
    const Node* node;
    int level;
    std::string text;
    bool expanded;
    bool operator==(const NodeState&) const = default;
    friend void PrintTo(const NodeState& s, std::ostream* os) {
        *os << std::string(2 * s.level, ' ') << s.text << (s.expanded ? " +" : "") << " @"
            << s.node;
    }
};

std::vector<NodeState> StateOf(const ConfigTree& tree) {
    std::vector<NodeState> state;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const Node* n = tree.NodeAt(i);
        state.push_back({n, tree.NodeLevel(n), std::string(n->Text()), n->Expanded()});
    }
    return state;
}

// The steps of a history as a journal made them, each with the tree it left.
struct Steps {
    explicit Steps(ConfigTree& tree) : states{StateOf(tree)}, tree_(tree) {}

    // The command just ended: a step of its own, or joined to the step before (as a cut and the
    // paste that moves its rows make one). An empty one is no step.
    void Keep(TreeChange change, bool join) {
        if (change.Empty()) return;
        if (join && !changes.empty()) {
            changes.back().Append(std::move(change));
            states.back() = StateOf(tree_);
        } else {
            changes.push_back(std::move(change));
            states.push_back(StateOf(tree_));
        }
    }

    // Takes every step back, then makes them again, checking the whole tree after each one.
    void UndoAllRedoAll() {
        for (std::size_t i = changes.size(); i-- > 0;) {
            changes[i].Undo(tree_);
            ASSERT_EQ(StateOf(tree_), states[i]) << "after undoing change " << i;
        }
        for (std::size_t i = 0; i < changes.size(); ++i) {
            changes[i].Redo(tree_);
            ASSERT_EQ(StateOf(tree_), states[i + 1]) << "after redoing change " << i;
        }
    }

    std::vector<TreeChange> changes;
    std::vector<std::vector<NodeState>> states;  // before the first step, then after each

private:
    ConfigTree& tree_;
};

// Runs a random history on the default document once for each seed 1..seeds, with a journal
// and the steps it makes; stops at the first fatal failure.
void ForEachSeed(unsigned seeds,
                 const std::function<void(std::mt19937&, ConfigTree&, TreeJournal&, Steps&)>& run) {
    for (unsigned seed = 1; seed <= seeds && !::testing::Test::HasFatalFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        ConfigTree tree;
        AppendDefaultDocument(tree);
        TreeJournal journal(tree);
        Steps steps(tree);
        run(random, tree, journal, steps);
    }
}

// One random command: a few tree operations, as the editing commands make them.
void RandomCommand(ConfigTree& tree, std::mt19937& random) {
    auto pick = [&]() -> Node* {
        if (tree.NodeCount() == 0) return nullptr;
        return tree.NodeAt(static_cast<int>(random() % static_cast<unsigned>(tree.NodeCount())));
    };
    const int operations = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < operations; ++k) {
        Node* a = pick();
        Node* b = pick();
        const std::string text = "n" + std::to_string(random() % 1000);
        switch (random() % 8) {
            case 0: tree.AppendChild(a, text); break;
            case 1: tree.AppendSibling(a, text); break;
            case 2: tree.PrependChild(a, text); break;
            case 3:
                if (tree.NodeCount() > 20) tree.RemoveNode(a);
                break;
            case 4:
                if (tree.NodeCount() > 20) tree.RemoveChildren(a);
                break;
            case 5: tree.MoveUnder(a, b); break;
            case 6: tree.SetNodeText(a, text); break;
            default: tree.ExpandSubtree(a); break;
        }
    }
}

TEST(TreeJournal, UndoAndRedoGiveBackTheExactTrees) {
    ForEachSeed(20, [](std::mt19937& random, ConfigTree& tree, TreeJournal& journal, Steps& steps) {
        std::vector<TreeChange>& changes = steps.changes;
        std::vector<std::vector<NodeState>>& states = steps.states;
        for (int step = 0; step < 40; ++step) {
            journal.Begin();
            RandomCommand(tree, random);
            TreeChange change = journal.End();
            if (change.Empty()) continue;
            changes.push_back(std::move(change));
            states.push_back(StateOf(tree));
            // Now and then undo a few and go another way: the undone ones are dropped.
            if (random() % 5 == 0) {
                const std::size_t back = std::min<std::size_t>(changes.size(), 1 + random() % 3);
                for (std::size_t i = 0; i < back; ++i) {
                    changes.back().Undo(tree);
                    changes.pop_back();
                    states.pop_back();
                    ASSERT_EQ(StateOf(tree), states.back());
                }
            }
        }
        steps.UndoAllRedoAll();
    });
}

// Commands that build below what they have just put in, as a paste copies an entry with its
// lines, then change things there (a move, a removal, a text, a flag) or elsewhere; and
// commands joined to the one before, as a cut and the paste that moves its rows make one step.
TEST(TreeJournal, SubtreesBuiltInOneCommandAndJoinedCommandsUndoExactly) {
    ForEachSeed(40, [](std::mt19937& random, ConfigTree& tree, TreeJournal& journal, Steps& steps) {
        std::vector<TreeChange>& changes = steps.changes;
        std::vector<std::vector<NodeState>>& states = steps.states;
        for (int step = 0; step < 30; ++step) {
            journal.Begin();
            Node* built = nullptr;  // the top of what this command put in, or null
            const auto pick = [&]() -> Node* {
                // Mostly within what was just built, otherwise anywhere.
                if (built && random() % 4 != 0) {
                    std::vector<Node*> below;
                    tree.ForEachInPreorder(built, [&below](Node* n) { below.push_back(n); });
                    return below[random() % below.size()];
                }
                return tree.NodeAt(
                    static_cast<int>(random() % static_cast<unsigned>(tree.NodeCount())));
            };
            const int operations = 2 + static_cast<int>(random() % 8);
            for (int k = 0; k < operations; ++k) {
                Node* a = pick();
                const std::string text = "n" + std::to_string(random() % 1000);
                switch (random() % 10) {
                    case 0:
                    case 1:
                    case 2:
                    case 3: {
                        Node* added = tree.AppendChild(a, text);
                        if (!built) built = added;
                        break;
                    }
                    case 4: tree.PrependChild(a, text); break;
                    case 5:
                        if (a != built && tree.NodeCount() > 20) tree.RemoveNode(a);
                        break;
                    case 6: tree.MoveUnder(a, pick()); break;
                    case 7: tree.SetNodeText(a, text); break;
                    case 8: tree.ExpandSubtree(a); break;
                    default: built = nullptr; break;
                }
            }
            steps.Keep(journal.End(), random() % 4 == 0);
        }
        steps.UndoAllRedoAll();
        ASSERT_FALSE(HasFatalFailure());
        for (std::size_t i = changes.size(); i-- > 0;) changes[i].Undo(tree);
        ASSERT_EQ(StateOf(tree), states.front()) << "after undoing all again";
    });
}

// Commands that put in runs of siblings one behind the other, as a paste of many entries does
// (one record for the run), with lines put in below the run's nodes, the last or an earlier
// one, and rows put in, removed, moved or renamed within and around the run meanwhile, at the
// root level too; some commands joined to the one before.
TEST(TreeJournal, RunsOfSiblingsPutInOneAfterTheOtherUndoExactly) {
    ForEachSeed(60, [](std::mt19937& random, ConfigTree& tree, TreeJournal& journal, Steps& steps) {
        const auto anyNode = [&]() {
            return tree.NodeAt(
                static_cast<int>(random() % static_cast<unsigned>(tree.NodeCount())));
        };
        for (int step = 0; step < 25; ++step) {
            journal.Begin();
            Node* parent = random() % 4 == 0 ? nullptr : anyNode();
            std::vector<Node*> run;  // what this command put in under parent
            const int operations = 2 + static_cast<int>(random() % 14);
            for (int k = 0; k < operations; ++k) {
                const std::string text = "n" + std::to_string(random() % 1000);
                Node* member = run.empty() ? nullptr : run[random() % run.size()];
                switch (random() % 12) {
                    case 7:
                        if (member) {
                            tree.AppendChild(member, text);
                            break;
                        }
                        [[fallthrough]];
                    case 8:
                        if (!run.empty()) {
                            tree.AppendChild(run.back(), text);
                            break;
                        }
                        [[fallthrough]];
                    default: run.push_back(tree.AppendChild(parent, text)); break;
                    case 9:
                        tree.InsertChild(
                            parent,
                            static_cast<int>(random() %
                                             static_cast<unsigned>(tree.ChildCount(parent) + 1)),
                            text);
                        break;
                    case 10:
                        if (member && member != parent) {
                            std::erase(run, member);
                            if (random() % 2)
                                tree.RemoveNode(member);
                            else
                                tree.MoveUnder(member, anyNode());
                        }
                        break;
                    case 11:
                        if (member) tree.SetNodeText(member, text);
                        break;
                }
            }
            steps.Keep(journal.End(), random() % 4 == 0);
        }
        for (int round = 0; round < 2 && !HasFatalFailure(); ++round) steps.UndoAllRedoAll();
    });
}

TEST(TreeJournal, KeepsOnlyWhatChanged) {
    ConfigTree tree;
    AppendDefaultDocument(tree);
    TreeJournal journal(tree);
    Node* group = tree.RootAt(2);
    journal.Begin();
    tree.RemoveNode(group);
    TreeChange removal = journal.End();
    EXPECT_GT(removal.HeldNodes(), 1u);  // the removed subtree, moved into the change
    removal.Undo(tree);
    EXPECT_EQ(removal.HeldNodes(), 0u);
    EXPECT_EQ(tree.RootAt(2), group);

    journal.Begin();
    tree.SetNodeText(tree.NodeAt(3), "x");
    TreeChange text = journal.End();
    EXPECT_EQ(text.HeldNodes(), 0u);

    // Nothing changed, nothing recorded; a flag set by the view is not recorded either.
    journal.Begin();
    tree.SetExpanded(group, true);
    EXPECT_TRUE(journal.End().Empty());
}

}  // namespace
}  // namespace gw
