/*
 * Adapts the ConfigTree to a Qt item model: each index points at its Node, and rows, parents and
 * counts are read straight from the tree on demand. The tree's observer calls become Qt's insert,
 * remove, move and reset notifications in one of three modes. In the plain mode each change is
 * announced row by row. In bulk mode single changes are ignored and one reset covers them. In
 * grouped mode the first change opens one layout change, and the end moves the recorded persistent
 * indexes onto their nodes' new places.
 */
#include "ui/config_tree_model.h"

#include <algorithm>

#include "ui/gbk_codec.h"

namespace gw {

ConfigTreeModel::ConfigTreeModel(ConfigTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {
    // Registered for the model's whole life; the destructor unregisters it.
    tree_.AddObserver(this);
}

ConfigTreeModel::~ConfigTreeModel() { tree_.RemoveObserver(this); }

Node* ConfigTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex ConfigTreeModel::IndexOf(const Node* node) const {
    if (!node) return {};
    // The row is the node's place among its siblings and the column is always 0; the const_cast is
    // needed because createIndex stores a non-const pointer.
    return createIndex(tree_.SiblingIndex(node), 0, const_cast<Node*>(node));
}

void ConfigTreeModel::SetExpanded(const QModelIndex& index, bool expanded) {
    tree_.SetExpanded(NodeOf(index), expanded);
}

QModelIndex ConfigTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // A negative or too-large row, or any column but 0, gives an invalid index instead of asking
    // the tree for a child it lacks.
    if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
    return createIndex(row, 0, tree_.ChildAt(NodeOf(parent), row));
}

QModelIndex ConfigTreeModel::parent(const QModelIndex& child) const {
    const Node* node = NodeOf(child);
    return node ? IndexOf(tree_.NodeParent(node)) : QModelIndex();
}

int ConfigTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, as Qt expects of a one-column tree.
    if (parent.isValid() && parent.column() != 0) return 0;
    return tree_.ChildCount(NodeOf(parent));
}

int ConfigTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant ConfigTreeModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return DecodeGbk(NodeOf(index)->Text());
}

Qt::ItemFlags ConfigTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void ConfigTreeModel::BeginBulkChange() {
    beginResetModel();
    bulk_ = true;
}

void ConfigTreeModel::EndBulkChange() {
    bulk_ = false;
    endResetModel();
}

void ConfigTreeModel::BeginGroupedChange() {
    // Inside a bulk change the final reset already covers everything, so no grouping starts.
    if (bulk_ || grouped_) return;
    grouped_ = true;
    groupedChanged_ = false;
    groupedExpansions_.clear();
}

void ConfigTreeModel::EndGroupedChange() {
    if (!grouped_) return;
    grouped_ = false;
    // A layout change is closed only if one was opened. Each persistent index recorded at its
    // start moves to its node's current place, or becomes invalid if its node was nulled as
    // removed.
    if (groupedChanged_) {
        QModelIndexList now;
        now.reserve(groupedIndexes_.size());
        for (std::size_t i = 0; i < groupedNodes_.size(); ++i)
            now.push_back(groupedNodes_[i] ? IndexOf(groupedNodes_[i]) : QModelIndex());
        changePersistentIndexList(groupedIndexes_, now);
        emit layoutChanged();
    }
    groupedIndexes_.clear();
    groupedNodes_.clear();
    // The list is taken out of the member before emitting, so a slot that starts another grouped
    // change or reports expansions cannot alter the list being walked.
    std::vector<Node*> expansions = std::move(groupedExpansions_);
    groupedExpansions_.clear();
    for (Node* node : expansions) emit expansionChanged(node);
}

// The first change of a grouped change announces the layout change and notes which node each
// persistent index stands for, so that the end can put each back on its node.
void ConfigTreeModel::StartGroupedLayout() {
    if (groupedChanged_) return;
    groupedChanged_ = true;
    emit layoutAboutToBeChanged();
    groupedIndexes_ = persistentIndexList();
    groupedNodes_.clear();
    groupedNodes_.reserve(groupedIndexes_.size());
    for (const QModelIndex& index : groupedIndexes_) groupedNodes_.push_back(NodeOf(index));
}

// Runs before the removal, while rows are still the old ones. For each recorded node it climbs to
// the ancestor that is a direct child of parent and nulls the node if that ancestor's row lies in
// first..last. Example: removing rows 2 to 3 under P nulls a node below P's row-3 child and keeps
// one below row 5.
void ConfigTreeModel::ForgetRemoved(const Node* parent, int first, int last) {
    for (const Node*& node : groupedNodes_) {
        if (!node) continue;
        for (const Node* up = node; up; up = tree_.NodeParent(up)) {
            if (tree_.NodeParent(up) != parent) continue;
            const int row = tree_.SiblingIndex(up);
            if (row >= first && row <= last) node = nullptr;
            // Only the first ancestor found under parent decides; nodes outside parent's subtree
            // never match and stay.
            break;
        }
    }
}

void ConfigTreeModel::BeforeInsert(Node* parent, int row) {
    if (grouped_) return StartGroupedLayout();
    // Each insertion is announced as a single row at the new node's place.
    if (!bulk_) beginInsertRows(IndexOf(parent), row, row);
}

void ConfigTreeModel::AfterInsert(Node*) {
    if (!bulk_ && !grouped_) endInsertRows();
}

void ConfigTreeModel::BeforeRemove(Node* parent, int first, int last) {
    if (grouped_) {
        StartGroupedLayout();
        return ForgetRemoved(parent, first, last);
    }
    if (!bulk_) beginRemoveRows(IndexOf(parent), first, last);
}

void ConfigTreeModel::AfterRemove(Node*) {
    if (!bulk_ && !grouped_) endRemoveRows();
}

void ConfigTreeModel::BeforeMove(Node* node, Node* newParent) {
    if (grouped_) return StartGroupedLayout();
    if (bulk_) return;
    // The destination row counts the rows before the move, so moving down inside one parent
    // names the row behind the last one. Qt refuses a move that changes no place (the last
    // child onto its own parent); then nothing is announced and nothing is finished.
    const Node* oldParent = tree_.NodeParent(node);
    const int row = tree_.SiblingIndex(node);
    moveAnnounced_ = beginMoveRows(IndexOf(oldParent), row, row, IndexOf(newParent),
                                   tree_.ChildCount(newParent));
}

void ConfigTreeModel::AfterMove(Node*) {
    if (bulk_ || grouped_) return;
    // Only a move that Qt accepted is ended; the flag is cleared so the next move starts
    // unannounced.
    if (moveAnnounced_) endMoveRows();
    moveAnnounced_ = false;
}

void ConfigTreeModel::BeforeClear() {
    if (grouped_) {
        StartGroupedLayout();
        // A clear removes every node, so every recorded index is invalidated at the end.
        std::fill(groupedNodes_.begin(), groupedNodes_.end(), nullptr);
        return;
    }
    if (!bulk_) beginResetModel();
}

void ConfigTreeModel::AfterClear() {
    if (!bulk_ && !grouped_) endResetModel();
}

void ConfigTreeModel::TextChanged(Node* node) {
    if (bulk_) return;
    // A changed text inside a grouped change is repainted by its layout change; outside one
    // (nothing inserted yet) it is told as ever.
    if (grouped_ && groupedChanged_) return;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole});
}

void ConfigTreeModel::ExpansionChanged(Node* node) {
    // Collected for EndGroupedChange to emit, duplicates included.
    if (grouped_) return groupedExpansions_.push_back(node);
    if (!bulk_) emit expansionChanged(node);
}

}  // namespace gw
