#include "ui/tree/tree_expansion.h"

#include <QTreeView>
#include <utility>
#include <vector>

#include "ui/tree/config_tree_model.h"

namespace gw {

void TreeExpansion::Show(const QModelIndex& top) {
    if (!document_) return;
    const bool wasShowing = std::exchange(showing_, true);
    std::vector<QModelIndex> pending{top};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        const int rows = document_->rowCount(index);
        if (rows == 0) continue;
        const bool expanded = document_->NodeOf(index)->Expanded();
        if (view_.isExpanded(index) != expanded) view_.setExpanded(index, expanded);
        if (!expanded) continue;  // what lies below shows when this row is expanded
        for (int row = 0; row < rows; ++row) pending.push_back(document_->index(row, 0, index));
    }
    showing_ = wasShowing;
}

void TreeExpansion::ShowAll() {
    // Only the roots whose flags say expanded have anything to show.
    if (!document_) return;
    for (int row = 0; row < document_->rowCount(); ++row) {
        const QModelIndex index = document_->index(row, 0);
        if (document_->NodeOf(index)->Expanded()) Show(index);
    }
}

void TreeExpansion::Expanded(const QModelIndex& index, bool expanded) {
    if (!document_ || showing_) return;
    // The user's own expanding and collapsing is the node's Expanded flag; rows now in sight
    // show as their own flags say.
    document_->SetExpanded(index, expanded);
    if (!expanded) return;
    // A row without children, or collapsed by its flag and in the view alike, has nothing to
    // show: Show would leave it as it is. Passed over here, without Show's walk, since a row
    // may have a million such children (a large paste into a subgroup).
    const int rows = document_->rowCount(index);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = document_->index(row, 0, index);
        if (document_->rowCount(child) == 0) continue;
        if (!document_->NodeOf(child)->Expanded() && !view_.isExpanded(child)) continue;
        Show(child);
    }
}

void TreeExpansion::OpenAncestors(const Node* node) {
    if (!document_ || !node) return;
    // Outermost ancestor first, so that each one is shown when it is expanded. The flag is set
    // first, so that it is set even for an ancestor the view already shows expanded.
    std::vector<QModelIndex> ancestors;
    for (QModelIndex up = document_->IndexOf(node).parent(); up.isValid(); up = up.parent())
        ancestors.push_back(up);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        document_->SetExpanded(*it, true);
        view_.expand(*it);
    }
}

bool TreeExpansion::AnyParentRow(bool onlyShown,
                                 const std::function<bool(const QModelIndex&)>& visit) const {
    if (!document_) return false;
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        const int rows = document_->rowCount(index);
        if (rows == 0) continue;
        if (index.isValid()) {
            if (visit(index)) return true;
            if (onlyShown && !document_->NodeOf(index)->Expanded()) continue;
        }
        for (int row = 0; row < rows; ++row) pending.push_back(document_->index(row, 0, index));
    }
    return false;
}

void TreeExpansion::SetAll(bool expanded) {
    if (!document_) return;
    AnyParentRow(false, [this, expanded](const QModelIndex& index) {
        document_->SetExpanded(index, expanded);
        return false;
    });
    // One layout for every row instead of one per row expanded or collapsed.
    const bool wasShowing = std::exchange(showing_, true);
    if (expanded)
        view_.expandAll();
    else
        view_.collapseAll();
    showing_ = wasShowing;
}

bool TreeExpansion::HasCollapsedRows() const {
    // Only rows in sight count: those under a collapsed row show nothing either way.
    return AnyParentRow(
        true, [this](const QModelIndex& index) { return !document_->NodeOf(index)->Expanded(); });
}

bool TreeExpansion::HasExpandedRows() const {
    if (!document_) return false;
    for (int row = 0; row < document_->rowCount(); ++row) {
        const QModelIndex index = document_->index(row, 0);
        if (document_->rowCount(index) > 0 && document_->NodeOf(index)->Expanded()) return true;
    }
    return false;
}

}  // namespace gw
