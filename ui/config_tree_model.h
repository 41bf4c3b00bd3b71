#pragma once

#include <QAbstractItemModel>
#include <vector>

#include "document/config_tree.h"

namespace gw {

// Shows a ConfigTree to a Qt view without copying it: every index points at its Node, and the
// tree's observer calls become the model's begin/end notifications. Texts are shown through the
// lossless GBK codec.
class ConfigTreeModel : public QAbstractItemModel, private TreeObserver {
    Q_OBJECT
public:
    explicit ConfigTreeModel(ConfigTree& tree, QObject* parent = nullptr);
    ~ConfigTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const Node* node) const;
    // Writes the view's expanding or collapsing of a row to its node's Expanded flag.
    void SetExpanded(const QModelIndex& index, bool expanded);

    // Between these two the model ignores single changes and resets once at the end: reading
    // a file adds a million nodes, which one reset shows far faster than a million inserts.
    void BeginBulkChange();
    void EndBulkChange();

    // Between these two the rows inserted reach the view as one layout change at the end
    // instead of one insertion each: a paste of a hundred thousand rows is laid out once. The
    // view's current row, selection and expanded rows stay on their nodes (persistent indexes
    // follow their nodes; those of rows removed meanwhile become invalid). Text and expansion
    // changes meanwhile are told after the layout change.
    void BeginGroupedChange();
    void EndGroupedChange();

signals:
    // The Expanded flags in node's subtree may have changed; the view should follow them.
    void expansionChanged(gw::Node* node);

private:
    void BeforeInsert(Node* parent, int row) override;
    void AfterInsert(Node* node) override;
    void BeforeRemove(Node* parent, int first, int last) override;
    void AfterRemove(Node* parent) override;
    void BeforeMove(Node* node, Node* newParent) override;
    void AfterMove(Node* node) override;
    void BeforeClear() override;
    void AfterClear() override;
    void TextChanged(Node* node) override;
    void ExpansionChanged(Node* node) override;

    // While grouped: whether the tree changed, the nodes of the persistent indexes as they
    // stood (null once removed), and the expansion changes to tell at the end.
    void StartGroupedLayout();
    void ForgetRemoved(const Node* parent, int first, int last);

    ConfigTree& tree_;
    bool bulk_ = false;
    bool grouped_ = false;
    bool groupedChanged_ = false;
    QModelIndexList groupedIndexes_;
    std::vector<const Node*> groupedNodes_;
    std::vector<Node*> groupedExpansions_;
    bool moveAnnounced_ = false;
};

}  // namespace gw
