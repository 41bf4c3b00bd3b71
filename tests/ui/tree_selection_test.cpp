#include "ui/tree/tree_selection.h"

#include <QStandardItemModel>
#include <QTest>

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
