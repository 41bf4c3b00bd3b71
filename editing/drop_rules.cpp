/*
 * Decides and performs drops: both nodes must lie past the fixed leading ones and the dragged one
 * a level below the target, which then takes it as its last child.
 */
#include "editing/drop_rules.h"

#include "document/config_tree.h"
#include "editing/selected_rows.h"

namespace gw {

bool DropAllowed(const ConfigTree& tree, const Node* dragged, const Node* target) {
    if (!target || !dragged) return false;
    if (tree.AbsoluteIndex(target) <= kLastFixedIndex) return false;
    if (tree.AbsoluteIndex(dragged) <= kLastFixedIndex) return false;
    // Dragged at level 3 onto a level-2 target passes; level 4 or 2 fails.
    return tree.NodeLevel(dragged) - tree.NodeLevel(target) == 1;
}

bool ApplyDrop(ConfigTree& tree, Node* dragged, Node* target) {
    if (!DropAllowed(tree, dragged, target)) return false;
    tree.MoveUnder(dragged, target);
    return true;
}

std::vector<Node*> ApplyDropOfRows(ConfigTree& tree, std::vector<Node*> rows, Node* target) {
    // Each moved row goes last, so sorting first keeps their tree order.
    SortInTreeOrder(tree, rows);
    std::vector<Node*> moved;
    for (Node* row : rows)
        if (ApplyDrop(tree, row, target)) moved.push_back(row);
    return moved;
}

}  // namespace gw
