#pragma once

#include <vector>

// The rules of moving a node by drag and drop in the tree view.
namespace gw {

class ConfigTree;
class Node;

// The nodes at absolute indexes 0 to 7 (the banner and the settings section of the default
// document) never move and never receive a drop, whatever they hold.
inline constexpr int kLastFixedIndex = 7;

// Whether dropping dragged onto target moves it, tested in this order: there is a target; the
// target's absolute index is above 7; so is the dragged node's; the dragged node lies exactly
// one level below the target. Such a target is never dragged itself nor inside its subtree.
bool DropAllowed(const ConfigTree& tree, const Node* dragged, const Node* target);

// Makes dragged the last child of target when DropAllowed says so (also when target already
// holds it: it then moves behind its siblings). Returns whether it moved.
bool ApplyDrop(ConfigTree& tree, Node* dragged, Node* target);

// The drop of several dragged rows: each one that DropAllowed lets onto target becomes its last
// child, in the rows' tree order; the rest stay. Returns the rows that moved, in that order.
std::vector<Node*> ApplyDropOfRows(ConfigTree& tree, std::vector<Node*> rows, Node* target);

}  // namespace gw
