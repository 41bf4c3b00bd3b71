#pragma once

#include <QMetaObject>
#include <QPersistentModelIndex>

namespace gw {

class ConfigTreeModel;
class OutputTreeView;

// Shows what a command added to the tree. While it lives it notes the rows added; when it
// goes, the last of them that is not a line under another added row (a new group, subgroup
// or entry, not the entry's own lines) is shown: its ancestors expanded and scrolled into
// view. The current and selected rows stay as they were, and so do CurrentNode and the panel.
class AddedRowsShown {
public:
    AddedRowsShown(OutputTreeView& view, ConfigTreeModel& model);
    ~AddedRowsShown();
    AddedRowsShown(const AddedRowsShown&) = delete;
    AddedRowsShown& operator=(const AddedRowsShown&) = delete;

private:
    OutputTreeView& view_;
    ConfigTreeModel& model_;
    QMetaObject::Connection connection_;
    QPersistentModelIndex last_;
};

}  // namespace gw
