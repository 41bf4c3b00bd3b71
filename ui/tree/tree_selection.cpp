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
    // rows as fast as about one. Each row's parent is looked up once, not in every comparison
    // of the sort; rows that come in order (a paste's, a batch add's) are not sorted at all.
    struct Row {
        std::uintptr_t parent;
        int row;
        QModelIndex index;
        bool operator<(const Row& other) const {
            return std::pair(parent, row) < std::pair(other.parent, other.row);
        }
        bool operator==(const Row& other) const {
            return parent == other.parent && row == other.row;
        }
    };
    std::vector<Row> ordered;
    ordered.reserve(rows.size());
    for (const Node* node : rows) {
        const QModelIndex index = document.IndexOf(node);
        ordered.push_back({reinterpret_cast<std::uintptr_t>(index.parent().internalPointer()),
                           index.row(), index});
    }
    if (!std::is_sorted(ordered.begin(), ordered.end())) std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    QItemSelection ranges;
    for (std::size_t i = 0; i < ordered.size();) {
        std::size_t last = i;
        while (last + 1 < ordered.size() && ordered[last + 1].parent == ordered[i].parent &&
               ordered[last + 1].row == ordered[last].row + 1)
            ++last;
        ranges.select(ordered[i].index, ordered[last].index);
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
