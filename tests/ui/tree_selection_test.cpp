#include "ui/tree/tree_selection.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTest>
#include <algorithm>

#include "ui/tree/config_tree_model.h"

namespace gw {

// Which row becomes current when rows of the tree go: the window relies on one row staying
// highlighted after a removal (the commands act on it), and on the row next to the removed
// ones, not a row further away.
class TreeSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void currentAfterRemoval_data() {
        QTest::addColumn<int>("currentRow");  // in the group; -1: the group itself
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("expected");  // a row of the group; -1: the group; -2: none
        QTest::newRow("middle row: the next one") << 2 << 2 << 2 << 3;
        QTest::newRow("run of rows: the one after the run") << 1 << 1 << 3 << 4;
        QTest::newRow("current at the run's end") << 3 << 1 << 3 << 4;
        QTest::newRow("last row: the one before") << 4 << 4 << 4 << 3;
        QTest::newRow("last rows: the one before them") << 3 << 2 << 4 << 1;
        QTest::newRow("every row: the parent") << 2 << 0 << 4 << -1;
        QTest::newRow("current before the run stays") << 0 << 1 << 2 << -2;
        QTest::newRow("current after the run stays") << 4 << 1 << 2 << -2;
        QTest::newRow("current is the parent") << -1 << 0 << 1 << -2;
    }
    void currentAfterRemoval() {
        QFETCH(int, currentRow);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, expected);
        QStandardItemModel model;
        auto* group = new QStandardItem("group");
        auto* other = new QStandardItem("other");
        for (int row = 0; row < 5; ++row) {
            group->appendRow(new QStandardItem(QString::number(row)));
            other->appendRow(new QStandardItem(QString::number(row)));
        }
        model.appendRow(group);
        model.appendRow(other);
        const QModelIndex parent = group->index();
        const auto in = [&](int row) { return row < 0 ? parent : model.index(row, 0, parent); };
        const QModelIndex next = CurrentAfterRemoval(model, in(currentRow), parent, start, end);
        QCOMPARE(next, expected == -2 ? QModelIndex() : in(expected));
        // The same rows of another parent leave the current row alone.
        QCOMPARE(CurrentAfterRemoval(model, in(currentRow), other->index(), start, end),
                 QModelIndex());
    }

    // Rows given in any order, some twice, become the selection exactly, neighbours of one
    // parent as one range, with the current row as given.
    void selectsTheRowsGivenAsRangesOfNeighbours_data() {
        QTest::addColumn<QList<int>>("rows");  // 0..4: rows of subgroup a, 10..14 of b
        QTest::addColumn<int>("ranges");
        QTest::newRow("in order") << QList<int>{0, 1, 2, 3, 4} << 1;
        QTest::newRow("scrambled, twice, two parents")
            << QList<int>{13, 1, 2, 14, 1, 4, 10, 2} << 4;
        QTest::newRow("one row") << QList<int>{12} << 1;
        QTest::newRow("every other row, backwards") << QList<int>{14, 12, 10, 4, 2, 0} << 6;
    }
    void selectsTheRowsGivenAsRangesOfNeighbours() {
        QFETCH(QList<int>, rows);
        QFETCH(int, ranges);
        ConfigTree tree;
        Node* group = tree.AppendChild(nullptr, "group");
        Node* subgroups[] = {tree.AppendChild(group, "a"), tree.AppendChild(group, "b")};
        std::vector<Node*> nodes;
        for (Node* subgroup : subgroups)
            for (int row = 0; row < 5; ++row)
                nodes.push_back(tree.AppendChild(subgroup, "[" + std::to_string(row) + "]"));
        ConfigTreeModel model(tree);
        QItemSelectionModel selection(&model);
        selection.select(model.IndexOf(group), QItemSelectionModel::Select);
        std::vector<Node*> given;
        for (int row : rows)
            given.push_back(nodes[static_cast<std::size_t>(row / 10 * 5 + row % 10)]);
        SelectRows(model, selection, given, given.front());
        QCOMPARE(selection.selection().size(), ranges);
        std::vector<Node*> selected = SelectedRowNodes(model, &selection);
        std::vector<Node*> expected = given;
        for (auto* list : {&selected, &expected}) {
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        QCOMPARE(selected, expected);
        QCOMPARE(model.NodeOf(selection.currentIndex()), given.front());
    }

    void currentAfterRemovingEveryTopRowIsNone() {
        // No parent to fall back on: the view keeps no current row.
        QStandardItemModel model;
        model.appendRow(new QStandardItem("only"));
        QCOMPARE(CurrentAfterRemoval(model, model.index(0, 0), QModelIndex(), 0, 0), QModelIndex());
    }
};

}  // namespace gw

QTEST_MAIN(gw::TreeSelectionTest)
#include "tree_selection_test.moc"
