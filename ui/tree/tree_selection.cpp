#include "ui/tree/tree_selection.h"

#include <QItemSelectionModel>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "ui/tree/config_tree_model.h"

namespace gw {

namespace {

// Whether a comes before b in the tree's order.
bool ComesFirst(const QModelIndex& a, const QModelIndex& b) {
    const auto path = [](QModelIndex index) {
        std::vector<int> rows;
        for (; index.isValid(); index = index.parent()) rows.push_back(index.row());
        return std::vector<int>(rows.rbegin(), rows.rend());
    };
    return path(a) < path(b);
}

}  // namespace

Node* SelectedRowNode(const ConfigTreeModel& document, const QItemSelectionModel* selection) {
    if (!selection) return nullptr;
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isSelected(current)) return document.NodeOf(current);
    QModelIndex first;
    for (const QItemSelectionRange& range : selection->selection())
        if (range.isValid() && (!first.isValid() || ComesFirst(range.topLeft(), first)))
            first = range.topLeft();
    return document.NodeOf(first);
}

std::vector<Node*> SelectedRowNodes(const ConfigTreeModel& document,
                                    const QItemSelectionModel* selection) {
    std::vector<Node*> rows;
    if (!selection) return rows;
    for (const QItemSelectionRange& range : selection->selection()) {
        if (!range.isValid()) continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(document.NodeOf(document.index(row, 0, range.parent())));
    }
    return rows;
}

int SelectedRowCount(const QItemSelectionModel* selection) {
    int count = 0;
    if (selection)
        for (const QItemSelectionRange& range : selection->selection())
            if (range.isValid()) count += range.height();
    return count;
}

void SelectRows(const ConfigTreeModel& document, QItemSelectionModel& selection,
                const std::vector<Node*>& rows, const Node* current) {
    if (rows.empty()) {
        selection.clear();
        return;
    }
    // Neighbouring rows of one parent as one range: the view draws and asks about a range of
    // rows as fast as about one.
    std::vector<QModelIndex> indexes;
    indexes.reserve(rows.size());
    for (const Node* row : rows) indexes.push_back(document.IndexOf(row));
    const auto key = [](const QModelIndex& index) {
        return std::pair(reinterpret_cast<std::uintptr_t>(index.parent().internalPointer()),
                         index.row());
    };
    std::sort(indexes.begin(), indexes.end(),
              [&key](const QModelIndex& a, const QModelIndex& b) { return key(a) < key(b); });
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    QItemSelection ranges;
    for (std::size_t i = 0; i < indexes.size();) {
        std::size_t last = i;
        while (last + 1 < indexes.size() && indexes[last + 1].parent() == indexes[i].parent() &&
               indexes[last + 1].row() == indexes[last].row() + 1)
            ++last;
        ranges.select(indexes[i], indexes[last]);
        i = last + 1;
    }
    // Cleared first: the selection model compares an old selection with a new one range by
    // range, which for thousands of ranges on each side takes long.
    selection.clearSelection();
    selection.select(ranges, QItemSelectionModel::Select);
    selection.setCurrentIndex(document.IndexOf(current), QItemSelectionModel::NoUpdate);
}

QModelIndex CurrentAfterRemoval(const QAbstractItemModel& model, const QModelIndex& current,
                                const QModelIndex& parent, int start, int end) {
    if (!current.isValid() || current.parent() != parent || current.row() < start ||
        current.row() > end)
        return {};
    if (end + 1 < model.rowCount(parent)) return model.index(end + 1, 0, parent);
    if (start > 0) return model.index(start - 1, 0, parent);
    return parent;
}

}  // namespace gw
