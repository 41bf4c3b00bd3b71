// The tree's adapter for Qt's views, checked by Qt's own model tester through every kind of
// change the tree makes, with no window at all.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "document/config_tree.h"
#include "document/default_document.h"
#include "ui/config_tree_model.h"

using namespace gw;

class ConfigTreeModelTest : public QObject {
    Q_OBJECT
private slots:
    void everyChangeKeepsTheModelConsistent() {
        ConfigTree tree;
        AppendDefaultDocument(tree);
        ConfigTreeModel model(tree);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        Node* group = tree.NodeAt(7);
        Node* first = tree.ChildAt(group, 0);
        Node* second = tree.ChildAt(group, 1);
        Node* entry = tree.AppendChild(first, "[x]");
        tree.AppendChild(entry, "Code=\"abc\"");
        tree.PrependChild(nullptr, ";banner");
        tree.AppendSibling(entry, "[y]");
        tree.MoveUnder(entry, second);
        tree.MoveUnder(tree.ChildAt(group, 0), group);  // down inside its own parent
        tree.MoveUnder(entry, second);  // already the last child: no row changes place
        tree.SetNodeText(entry, "[z]");
        tree.ExpandSubtree(group);
        HeldNode taken = tree.TakeNode(entry);
        tree.InsertNode(first, 0, std::move(taken));
        tree.RemoveChildren(entry);
        tree.RemoveNode(second);
        DetachedRoots other;
        tree.SwapRoots(other);
        QCOMPARE(model.rowCount(), 0);
        tree.SwapRoots(other);
        model.BeginBulkChange();
        tree.ClearTree();
        for (int i = 0; i < 5; ++i) tree.AppendChild(nullptr, ";" + std::to_string(i));
        model.EndBulkChange();
        QCOMPARE(model.rowCount(), 5);
    }

    void indexesPointAtTheirNodesAndShowTheirText() {
        ConfigTree tree;
        AppendDefaultDocument(tree);
        ConfigTreeModel model(tree);
        Node* sub = tree.ChildAt(tree.NodeAt(7), 2);
        const QModelIndex index = model.IndexOf(sub);
        QCOMPARE(model.NodeOf(index), sub);
        QCOMPARE(index.row(), 2);
        QCOMPARE(model.NodeOf(index.parent()), tree.NodeAt(7));
        QCOMPARE(model.data(index).toString(),
                 QStringLiteral(";--------------- The Disciple ---------------"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        tree.SetNodeText(sub, ";--");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<QModelIndex>(), index);
    }
};

QTEST_GUILESS_MAIN(ConfigTreeModelTest)
#include "config_tree_model_test.moc"
