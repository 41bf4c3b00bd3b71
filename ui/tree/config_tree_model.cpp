#include "ui/tree/config_tree_model.h"

#include "ui/text/gbk_codec.h"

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

bool ConfigTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return tree_.RootCount() > 0;
    if (parent.column() != 0) return false;
    // A root is the node at its row of the root level: known without reading the node.
    const Node* node = NodeOf(parent);
    if (parent.row() < tree_.RootCount() && tree_.RootAt(parent.row()) == node)
        return roots_.HasChildren(parent.row());
    return tree_.ChildCount(node) > 0;
}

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
    if (bulk_ || grouped_ || run_ != Run::None) return;
    grouped_ = true;
    run_ = Run::Open;
    runChanges_ = 1;  // so that the first change already starts the layout change
}

void ConfigTreeModel::EndGroupedChange() {
    if (!grouped_) return;
    grouped_ = false;
    AfterChanges();
}

void ConfigTreeModel::BeforeInsert(Node* parent, int row) {
    if (!bulk_ && Announces()) beginInsertRows(IndexOf(parent), row, row);
}

void ConfigTreeModel::AfterInsert(Node* node) {
    roots_.AfterInsert(node);
    if (!bulk_ && run_ != Run::Laid) endInsertRows();
}

void ConfigTreeModel::BeforeRemove(Node* parent, int first, int last) {
    roots_.BeforeRemove(parent, first, last);
    if (bulk_) return;
    if (Announces()) {
        beginRemoveRows(IndexOf(parent), first, last);
        return;
    }
    // The removed nodes' persistent indexes become invalid at the end; a removed node is not
    // looked at again, as its memory may be given back.
    if (layoutAt_.empty()) return;
    for (int row = first; row <= last; ++row)
        tree_.ForEachInPreorder(tree_.ChildAt(parent, row), [this](const Node* node) {
            if (const auto at = layoutAt_.find(node); at != layoutAt_.end()) {
                layoutGone_[static_cast<std::size_t>(at->second)] = true;
                layoutAt_.erase(at);
            }
        });
}

void ConfigTreeModel::AfterRemove(Node* parent) {
    roots_.AfterRemove(parent);
    if (!bulk_ && run_ != Run::Laid) endRemoveRows();
}

void ConfigTreeModel::BeforeMove(Node* node, Node* newParent) {
    roots_.BeforeMove(node, newParent);
    if (bulk_ || !Announces()) return;
    // The destination row counts the rows before the move, so moving down inside one parent
    // names the row behind the last one. Qt refuses a move that changes no place (the last
    // child onto its own parent); then nothing is announced and nothing is finished.
    const Node* oldParent = tree_.NodeParent(node);
    const int row = tree_.SiblingIndex(node);
    moveAnnounced_ = beginMoveRows(IndexOf(oldParent), row, row, IndexOf(newParent),
                                   tree_.ChildCount(newParent));
}

void ConfigTreeModel::AfterMove(Node* node) {
    roots_.AfterMove(node);
    if (bulk_ || run_ == Run::Laid) return;
    if (moveAnnounced_) endMoveRows();
    moveAnnounced_ = false;
}

void ConfigTreeModel::BeforeClear() {
    roots_.BeforeClear();
    if (bulk_) return;
    // A reset cannot happen inside a layout change: the layout ends first, the tree being
    // whole between two changes.
    if (run_ == Run::Laid) FinishLayout();
    beginResetModel();
}

void ConfigTreeModel::AfterClear() {
    roots_.AfterClear();
    if (!bulk_) endResetModel();
}

void ConfigTreeModel::TextChanged(Node* node) {
    if (bulk_ || !Announces()) return;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole});
}

void ConfigTreeModel::ExpansionChanged(Node* node) {
    if (bulk_) return;
    if (run_ == Run::Laid)
        runExpansions_.push_back(node);  // the view follows once the layout is done
    else
        emit expansionChanged(node);
}

// ---- Many changes as one -------------------------------------------------------------------

void ConfigTreeModel::BeforeChanges() {
    if (bulk_ || grouped_) return;  // a run inside a grouped change is part of it
    run_ = Run::Open;
    runChanges_ = 0;
}

void ConfigTreeModel::AfterChanges() {
    if (grouped_) return;  // EndGroupedChange ends it
    if (run_ == Run::Laid) FinishLayout();
    run_ = Run::None;
}

bool ConfigTreeModel::Announces() {
    if (run_ == Run::None) return true;
    if (run_ == Run::Laid) return false;
    if (++runChanges_ == 1) return true;
    StartLayout();
    return false;
}

void ConfigTreeModel::StartLayout() {
    emit layoutAboutToBeChanged();
    run_ = Run::Laid;
    layoutFrom_ = persistentIndexList();
    layoutAt_.clear();
    layoutAt_.reserve(static_cast<std::size_t>(layoutFrom_.size()));
    layoutGone_.assign(static_cast<std::size_t>(layoutFrom_.size()), false);
    for (int i = 0; i < layoutFrom_.size(); ++i) layoutAt_.emplace(NodeOf(layoutFrom_[i]), i);
}

void ConfigTreeModel::FinishLayout() {
    QModelIndexList to;
    to.reserve(layoutFrom_.size());
    for (qsizetype i = 0; i < layoutFrom_.size(); ++i) {
        const Node* node =
            layoutGone_[static_cast<std::size_t>(i)] ? nullptr : NodeOf(layoutFrom_[i]);
        to.push_back(node && Attached(node) ? IndexOf(node) : QModelIndex());
    }
    changePersistentIndexList(layoutFrom_, to);
    layoutFrom_.clear();
    layoutAt_.clear();
    layoutGone_.clear();
    run_ = Run::Open;
    runChanges_ = 1;  // what follows in the same run is part of a layout change again
    emit layoutChanged();
    const std::vector<Node*> expansions = std::move(runExpansions_);
    runExpansions_.clear();
    for (Node* node : expansions)
        if (Attached(node)) emit expansionChanged(node);
}

bool ConfigTreeModel::Attached(const Node* node) const {
    for (const Node* n = node; n; n = tree_.NodeParent(n)) {
        const Node* parent = tree_.NodeParent(n);
        const int row = tree_.SiblingIndex(n);
        if (row < 0 || row >= tree_.ChildCount(parent) || tree_.ChildAt(parent, row) != n)
            return false;
    }
    return true;
}

}  // namespace gw
