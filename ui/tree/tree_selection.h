#pragma once

#include <QModelIndex>
#include <vector>

class QAbstractItemModel;
class QItemSelectionModel;

namespace gw {

class ConfigTreeModel;
class Node;

// The selected rows of a tree view over a ConfigTreeModel, as nodes. selection may be null
// (a view without a model), and then nothing is selected.

// The selected row the commands act on: the current row when it is selected, else the first
// selected row in tree order; null when none is selected.
Node* SelectedRowNode(const ConfigTreeModel& document, const QItemSelectionModel* selection);
// Every selected row, in no particular order, and how many there are.
std::vector<Node*> SelectedRowNodes(const ConfigTreeModel& document,
                                    const QItemSelectionModel* selection);
int SelectedRowCount(const QItemSelectionModel* selection);
// Selects exactly rows (none: nothing selected, no current row) and makes current the current
// row.
void SelectRows(const ConfigTreeModel& document, QItemSelectionModel& selection,
                const std::vector<Node*>& rows, const Node* current);

// Rows start to end of parent are about to go: the row that becomes current instead of
// current when it is among them (the next row of its parent that stays, else the one before
// it, else the parent), or an invalid index when current stays or no row can take its place.
QModelIndex CurrentAfterRemoval(const QAbstractItemModel& model, const QModelIndex& current,
                                const QModelIndex& parent, int start, int end);

}  // namespace gw
