#pragma once

#include <QModelIndex>
#include <functional>

class QTreeView;

namespace gw {

class ConfigTreeModel;
class Node;

// Keeps a tree view's expanded rows in step with the nodes' Expanded flags: a change of the
// flags shows at once, the user's own expanding and collapsing is written back to the nodes, and
// a new document shows as its flags say. Only rows that can be seen are visited: the rows under
// a collapsed node follow their flags when it is expanded. Without a document it does nothing.
class TreeExpansion {
public:
    explicit TreeExpansion(QTreeView& view) : view_(view) {}

    void SetDocument(ConfigTreeModel* document) { document_ = document; }
    // Shows top and the rows under it that can be seen as their nodes' flags say.
    void Show(const QModelIndex& top);
    // The view has just been given its rows (a new model or a reset) and has none expanded.
    void ShowAll();
    // The view expanded or collapsed index: by the user, unless it is this class's own doing.
    void Expanded(const QModelIndex& index, bool expanded);
    // Sets the flags of node's ancestors and expands them, outermost first.
    void OpenAncestors(const Node* node);
    // Every row expanded, or every row collapsed, flags and view alike; and whether that would
    // change what the view shows.
    void SetAll(bool expanded);
    bool HasCollapsedRows() const;
    bool HasExpandedRows() const;

private:
    // Calls visit for the rows that have children (with onlyShown, not below a collapsed
    // one) until it returns true; returns whether it did.
    bool AnyParentRow(bool onlyShown, const std::function<bool(const QModelIndex&)>& visit) const;

    QTreeView& view_;
    ConfigTreeModel* document_ = nullptr;
    bool showing_ = false;  // the view's expanding is this class's own, not the user's
};

}  // namespace gw
