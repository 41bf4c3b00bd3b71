#include "ui/window/selected_rows_count.h"

#include <QItemSelectionModel>
#include <QLabel>

#include "ui/tree/output_tree_view.h"

namespace gw {

SelectedRowsCount::SelectedRowsCount(OutputTreeView& tree, QLabel& label)
    : QObject(&label), tree_(tree), label_(label) {
    connect(tree.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectedRowsCount::Update);
    // A reset of the model clears the selection without a selectionChanged; rows removed
    // take their selection with them.
    QAbstractItemModel* model = tree.model();
    connect(model, &QAbstractItemModel::modelReset, this, &SelectedRowsCount::Update);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &SelectedRowsCount::Update);
    Update();
}

void SelectedRowsCount::Update() {
    const int rows = tree_.SelectedRowCount();
    if (rows > 1) label_.setText(QStringLiteral("已选中 %1 行").arg(rows));
    label_.setVisible(rows > 1);
}

}  // namespace gw
