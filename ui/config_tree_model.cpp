#include "ui/config_tree_model.h"

#include "ui/gbk_codec.h"

namespace gw {

ConfigTreeModel::ConfigTreeModel(ConfigTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {
    tree_.AddObserver(this);
}

ConfigTreeModel::~ConfigTreeModel() { tree_.RemoveObserver(this); }

Node* ConfigTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : nullptr;
}

QModelIndex ConfigTreeModel::IndexOf(const Node* node) const {
    if (!node) return {};
    return createIndex(tree_.SiblingIndex(node), 0, const_cast<Node*>(node));
}

void ConfigTreeModel::SetExpanded(const QModelIndex& index, bool expanded) {
    tree_.SetExpanded(NodeOf(index), expanded);
}

QModelIndex ConfigTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
    return createIndex(row, 0, tree_.ChildAt(NodeOf(parent), row));
}

QModelIndex ConfigTreeModel::parent(const QModelIndex& child) const {
    const Node* node = NodeOf(child);
    return node ? IndexOf(tree_.NodeParent(node)) : QModelIndex();
}

int ConfigTreeModel::rowCount(const QModelIndex& parent) const {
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

void ConfigTreeModel::BeforeInsert(Node* parent, int row) {
    if (!bulk_) beginInsertRows(IndexOf(parent), row, row);
}

void ConfigTreeModel::AfterInsert(Node*) {
    if (!bulk_) endInsertRows();
}

void ConfigTreeModel::BeforeRemove(Node* parent, int first, int last) {
    if (!bulk_) beginRemoveRows(IndexOf(parent), first, last);
}

void ConfigTreeModel::AfterRemove(Node*) {
    if (!bulk_) endRemoveRows();
}

void ConfigTreeModel::BeforeMove(Node* node, Node* newParent) {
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
    if (bulk_) return;
    if (moveAnnounced_) endMoveRows();
    moveAnnounced_ = false;
}

void ConfigTreeModel::BeforeClear() {
    if (!bulk_) beginResetModel();
}

void ConfigTreeModel::AfterClear() {
    if (!bulk_) endResetModel();
}

void ConfigTreeModel::TextChanged(Node* node) {
    if (bulk_) return;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole});
}

void ConfigTreeModel::ExpansionChanged(Node* node) {
    if (!bulk_) emit expansionChanged(node);
}

}  // namespace gw
