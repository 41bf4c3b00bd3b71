#pragma once

#include <functional>
#include <optional>
#include <string>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/tree_journal.h"

namespace gw::test {

// A small file of groups, subgroups, entries and property lines in a random order, `lines` long.
inline std::string RandomLayout(int lines, const std::function<int(int)>& pick) {
    std::string file;
    for (int line = 0; line < lines; ++line) {
        const std::string n = std::to_string(line);
        const int kind = pick(4);
        file += kind == 0   ? ";=============== g" + n + " ==============="
                : kind == 1 ? ";--------------- s" + n + " ---------------"
                : kind == 2 ? "[e" + n + "]"
                            : "k=" + n;
        file += "\r\n";
    }
    return file;
}

// One random change of every kind that moves roots and their first children around, where what
// is kept per root (its start, whether it has children) must follow: made through the journal
// and returned as its change, or (nothing returned) a whole document read from file, exchanged
// with other or cleared, out of the journal, after which its records name nodes of the old
// document. pick(n) is a random number below n.
inline std::optional<TreeChange> RandomRootLevelChange(ConfigTree& tree, TreeJournal& journal,
                                                       const std::function<int(int)>& pick,
                                                       const std::string& file,
                                                       DetachedRoots& other) {
    const int count = tree.NodeCount();
    const int rootCount = tree.RootCount();
    Node* root = rootCount ? tree.RootAt(pick(rootCount)) : nullptr;
    Node* some = count ? tree.NodeAt(pick(count)) : nullptr;
    Node* near = root && tree.ChildCount(root) && pick(2)
                     ? tree.ChildAt(root, pick(tree.ChildCount(root)))
                     : some;
    const int kind = pick(11);
    if (kind == 9) {
        if (pick(3) == 0) {
            tree.SwapRoots(other);
        } else {
            tree.ClearTree();
            if (pick(2)) ParseConfigText(SharedText(NormaliseLineBreaks(file)), tree, "banner");
        }
        return std::nullopt;
    }
    journal.Begin();
    switch (kind) {
        case 0: tree.AppendChild(pick(2) ? root : some, "c"); break;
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
            tree.PrependChild(pick(2) ? root : some, "p");
            break;
        default: {  // many rows in one run of changes
            const ConfigTree::Changes changes(tree);
            for (int row = 0; row < 6 && tree.RootCount(); ++row) {
                Node* r = tree.RootAt(pick(tree.RootCount()));
                if (tree.ChildCount(r) && pick(2))
                    tree.RemoveNode(tree.ChildAt(r, 0));
                else
                    tree.AppendChild(tree.ChildCount(r) ? tree.ChildAt(r, 0) : r, "x");
            }
            break;
        }
    }
    return journal.End();
}

}  // namespace gw::test
