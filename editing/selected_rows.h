#pragma once

#include <string>
#include <vector>

// Rows of the tree taken together, as the commands over a selection of several rows see them.
namespace gw {

class ConfigTree;
class Node;

// The rows that deleting, renaming and adding a subgroup leave alone, whatever they hold: the
// banner and the root behind it (absolute indexes 0 and 1) and the settings lines (level 1
// under the root at sibling index 1). Asked without counting the nodes before the row, so that
// asking it of a thousand rows costs nothing for a large document.
bool IsProtectedRow(const ConfigTree& tree, const Node* node);

// Whether a comes before b in pre-order (the file's order).
bool ComesBefore(const ConfigTree& tree, const Node* a, const Node* b);
void SortInTreeOrder(const ConfigTree& tree, std::vector<Node*>& rows);

// The rows in tree order without those inside another one's subtree: what copying, cutting and
// deleting take, each with its subtree.
std::vector<Node*> OutermostRows(const ConfigTree& tree, std::vector<Node*> rows);
// The outermost rows that deleting may take: protected rows are left out.
std::vector<Node*> RemovableRows(const ConfigTree& tree, std::vector<Node*> rows);
// The lines below the rows: the sum of their subtrees without the rows themselves.
int LinesBelow(const std::vector<Node*>& rows);

// The entries that the rows stand for, each once, in tree order: the rows at level 2, the
// entries of the property lines (level 3), and every entry line (level 2, "[" first) under a
// group or subgroup row (levels 0 and 1).
std::vector<Node*> EntriesOf(const ConfigTree& tree, std::vector<Node*> rows);

// The lines the file would hold for the rows with their subtrees, in the order given, every
// line followed by CR LF.
std::string RowsText(const ConfigTree& tree, const std::vector<Node*>& rows);

// The row that is current once rows (outermost, in tree order) have been removed, as a single
// delete leaves it: current itself when it stays; else, of the removed row that holds it, the
// nearest sibling after it that stays, else the nearest one before it, else its parent.
Node* CurrentAfterRemoval(const ConfigTree& tree, const std::vector<Node*>& rows, Node* current);

// The ancestor of node at level (node itself at its own level); null when node lies higher.
Node* AncestorAtLevel(const ConfigTree& tree, Node* node, int level);

}  // namespace gw
