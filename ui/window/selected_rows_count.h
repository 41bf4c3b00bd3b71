#pragma once

#include <QObject>

class QLabel;

namespace gw {

class OutputTreeView;

// Keeps the status bar's SelectedRowsLabel saying "已选中 N 行" while more than one row of the
// tree is selected, and hidden otherwise: the tree highlights rows out of view too, and a
// command over the selection (删除, 设置属性, a drag) acts on every one of them. Follows the
// selection however it changes, also when a new document clears it without telling.
class SelectedRowsCount : public QObject {
public:
    // The tree must have its model; the count follows that model and its selection.
    SelectedRowsCount(OutputTreeView& tree, QLabel& label);

private:
    void Update();

    OutputTreeView& tree_;
    QLabel& label_;
};

}  // namespace gw
