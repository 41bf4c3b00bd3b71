#pragma once

#include <QAbstractItemModel>
#include <QModelIndexList>
#include <unordered_map>
#include <vector>

#include "document/config_tree.h"
#include "editing/roots_with_children.h"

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
    // The view asks this of every root row at each layout: a root's answer comes from roots_.
    bool hasChildren(const QModelIndex& parent = {}) const override;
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

    // Between these two every change reaches the view as part of one layout change, its first
    // change included (a run of changes as below, which an inner run joins): a paste of a
    // hundred thousand rows is laid out once. The view's current row, selection and expanded
    // rows stay on their nodes (persistent indexes follow their nodes; those of rows removed
    // meanwhile become invalid). Expansion changes meanwhile are told after the layout change.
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
    void BeforeChanges() override;
    void AfterChanges() override;

    // Many changes made as one (BeforeChanges .. AfterChanges) are shown as the rows they
    // are: the first change as itself, every later one as part of a single layout change, so
    // that Qt brings its persistent indexes (the view's selection, current row, expanded rows)
    // up to date once instead of once per row.
    enum class Run { None, Open, Laid };
    // The change about to be made: false when it is part of the layout change, which it starts
    // when it is the run's second change.
    bool Announces();
    void StartLayout();
    void FinishLayout();
    // Whether node stands in the tree: its parent's child at its sibling index, up to the root.
    bool Attached(const Node* node) const;

    Run run_ = Run::None;
    int runChanges_ = 0;
    QModelIndexList layoutFrom_;                     // the persistent indexes when the layout began
    std::unordered_map<const Node*, int> layoutAt_;  // their nodes, to their place in layoutFrom_
    std::vector<bool> layoutGone_;                   // their nodes left the tree meanwhile
    std::vector<Node*> runExpansions_;               // expansion changes heard during the layout

    ConfigTree& tree_;
    // Hears every structural change before the model tells the view of it.
    RootsWithChildren roots_{tree_};
    bool bulk_ = false;     // BeginBulkChange: one reset at the end
    bool grouped_ = false;  // BeginGroupedChange: one run, laid out from its first change
    bool moveAnnounced_ = false;
};

}  // namespace gw
