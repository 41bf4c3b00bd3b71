/*
 * While it lives, it remembers the last inserted row that lies under no row it has already
 * remembered. Its destructor disconnects and scrolls the view to that row's node.
 */
#include "ui/tree/added_rows.h"

#include "ui/tree/config_tree_model.h"
#include "ui/tree/output_tree_view.h"

namespace gw {

AddedRowsShown::AddedRowsShown(OutputTreeView& view, ConfigTreeModel& model)
    : view_(view), model_(model) {
    connection_ = QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                                   [this](const QModelIndex& parent, int, int last) {
                                       // Lines added under the row noted last belong to it.
                                       for (QModelIndex up = parent; up.isValid(); up = up.parent())
                                           if (up == QModelIndex(last_)) return;
                                       // Being persistent, this index follows the row through
                                       // later inserts, and it turns invalid if the row is
                                       // removed.
                                       last_ = model_.index(last, 0, parent);
                                   });
}

AddedRowsShown::~AddedRowsShown() {
    QObject::disconnect(connection_);
    if (last_.isValid()) view_.ScrollToNode(model_.NodeOf(last_));
}

}  // namespace gw
