/*
 * Gives the commands over several selected rows their shared view of that selection: pre-order
 * sorting without duplicates, the outermost rows with or without protected ones, the entries a mix
 * of rows stands for, the file text of whole subtrees, and the row left current after removal.
 * Tree order comes from ComesBefore, which climbs both nodes to a shared parent instead of
 * counting positions. OutermostRows, RemovableRows and EntriesOf sort their own input;
 * CurrentAfterRemoval expects outermost rows in tree order.
 */
#include "editing/selected_rows.h"

#include <algorithm>
#include <unordered_set>

#include "document/config_tree.h"

namespace gw {

bool IsProtectedRow(const ConfigTree& tree, const Node* node) {
    const Node* parent = tree.NodeParent(node);
    const int row = tree.SiblingIndex(node);
    if (!parent) {
        // Absolute index 0, or 1 when the first root has no children.
        return row == 0 || (row == 1 && tree.ChildCount(tree.RootAt(0)) == 0);
    }
    const Node* grandparent = tree.NodeParent(parent);
    if (grandparent) return false;
    // Absolute index 1 as the first root's first child, or a settings line.
    const int parentRow = tree.SiblingIndex(parent);
    return (parentRow == 0 && row == 0) || parentRow == 1;
}

bool ComesBefore(const ConfigTree& tree, const Node* a, const Node* b) {
    if (a == b) return false;
    int levelA = tree.NodeLevel(a);
    int levelB = tree.NodeLevel(b);
    // An ancestor comes before everything in its subtree.
    for (; levelA > levelB; --levelA) {
        a = tree.NodeParent(a);
        if (a == b) return false;
    }
    for (; levelB > levelA; --levelB) {
        b = tree.NodeParent(b);
        if (a == b) return true;
    }
    // Both now stand at one level and neither holds the other, so they climb in step until their
    // parents match; two top-level rows both have a null parent, which ends the loop too.
    while (tree.NodeParent(a) != tree.NodeParent(b)) {
        a = tree.NodeParent(a);
        b = tree.NodeParent(b);
    }
    // For example, an entry under the second subgroup against one under the first: both climb to
    // their subgroups, sibling indexes 1 and 0, so the answer is false.
    return tree.SiblingIndex(a) < tree.SiblingIndex(b);
}

void SortInTreeOrder(const ConfigTree& tree, std::vector<Node*>& rows) {
    std::sort(rows.begin(), rows.end(),
              [&tree](const Node* a, const Node* b) { return ComesBefore(tree, a, b); });
    // std::unique drops only neighbouring equal pointers; the sort puts repeats side by side,
    // since a node never comes before itself.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

std::vector<Node*> OutermostRows(const ConfigTree& tree, std::vector<Node*> rows) {
    SortInTreeOrder(tree, rows);
    std::vector<Node*> outermost;
    // In pre-order a row's subtree follows it at once, so a row inside a kept row's subtree
    // lies inside the last one kept.
    for (Node* row : rows)
        if (outermost.empty() || !tree.IsDescendant(row, outermost.back()))
            outermost.push_back(row);
    return outermost;
}

std::vector<Node*> RemovableRows(const ConfigTree& tree, std::vector<Node*> rows) {
    std::erase_if(rows, [&tree](const Node* row) { return IsProtectedRow(tree, row); });
    return OutermostRows(tree, std::move(rows));
}

int LinesBelow(const std::vector<Node*>& rows) {
    int lines = 0;
    // SubtreeSize counts the row itself, hence the minus one: an entry with three property lines
    // adds 3.
    for (const Node* row : rows) lines += row->SubtreeSize() - 1;
    return lines;
}

std::vector<Node*> EntriesOf(const ConfigTree& tree, std::vector<Node*> rows) {
    std::vector<Node*> entries;
    // A heading stands for the entry lines below it; only lines that reading takes for an
    // entry ("[" first) count there, not the comments that stand among them.
    const auto addEntriesOf = [&](const Node* subgroup) {
        for (int i = 0; i < tree.ChildCount(subgroup); ++i) {
            Node* child = tree.ChildAt(subgroup, i);
            if (!child->Text().empty() && child->Text().front() == '[') entries.push_back(child);
        }
    };
    for (Node* row : rows) {
        // A row at any other level adds no entry.
        switch (tree.NodeLevel(row)) {
            case 0:
                for (int i = 0; i < tree.ChildCount(row); ++i) addEntriesOf(tree.ChildAt(row, i));
                break;
            case 1: addEntriesOf(row); break;
            case 2: entries.push_back(row); break;
            case 3: entries.push_back(tree.NodeParent(row)); break;
        }
    }
    SortInTreeOrder(tree, entries);  // also takes out the entries reached twice
    return entries;
}

std::string RowsText(const ConfigTree& tree, const std::vector<Node*>& rows) {
    std::string text;
    std::vector<const Node*> pending;
    for (const Node* row : rows) {
        pending.push_back(row);
        // An explicit stack walks the subtree; children go on in reverse so the first child comes
        // off first, giving pre-order: a heading with children A and B yields heading, A with its
        // lines, then B.
        while (!pending.empty()) {
            const Node* node = pending.back();
            pending.pop_back();
            text += node->Text();
            text += "\r\n";
            for (int i = tree.ChildCount(node); i-- > 0;) pending.push_back(tree.ChildAt(node, i));
        }
    }
    return text;
}

Node* CurrentAfterRemoval(const ConfigTree& tree, const std::vector<Node*>& rows, Node* current) {
    if (!current) return nullptr;
    const std::unordered_set<const Node*> removed(rows.begin(), rows.end());
    Node* holder = current;
    while (holder && !removed.contains(holder)) holder = tree.NodeParent(holder);
    if (!holder) return current;
    Node* parent = tree.NodeParent(holder);
    const int count = tree.ChildCount(parent);
    const int row = tree.SiblingIndex(holder);
    for (int i = row + 1; i < count; ++i)
        if (!removed.contains(tree.ChildAt(parent, i))) return tree.ChildAt(parent, i);
    for (int i = row - 1; i >= 0; --i)
        if (!removed.contains(tree.ChildAt(parent, i))) return tree.ChildAt(parent, i);
    // Every sibling went as well, so the parent takes over.
    return parent;
}

Node* AncestorAtLevel(const ConfigTree& tree, Node* node, int level) {
    int at = tree.NodeLevel(node);
    if (at < level) return nullptr;
    // For example, a property line (level 3) asked for level 1 climbs twice, to its subgroup.
    for (; at > level; --at) node = tree.NodeParent(node);
    return node;
}

}  // namespace gw
