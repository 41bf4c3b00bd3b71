#include "editing/drop_rules.h"

#include "document/config_tree.h"

namespace gw {

bool DropAllowed(const ConfigTree& tree, const Node* dragged, const Node* target) {
    if (!target || !dragged) return false;
    if (tree.AbsoluteIndex(target) <= kLastFixedIndex) return false;
    if (tree.AbsoluteIndex(dragged) <= kLastFixedIndex) return false;
    return tree.NodeLevel(dragged) - tree.NodeLevel(target) == 1;
}

bool ApplyDrop(ConfigTree& tree, Node* dragged, Node* target) {
    if (!DropAllowed(tree, dragged, target)) return false;
    tree.MoveUnder(dragged, target);
    return true;
}

}  // namespace gw
