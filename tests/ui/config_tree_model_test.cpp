// The tree's adapter for Qt's views, checked by Qt's own model tester through every kind of
// change the tree makes, with no window at all.
#include "ui/tree/config_tree_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <utility>
#include <vector>

#include "document/config_tree.h"
#include "document/default_document.h"
#include "document/tree_journal.h"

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

    // Many changes made as one are one layout change for Qt: afterwards every persistent index
    // (a view's selection, its current row, its expanded rows) points at its node again, and
    // one whose node left the tree is invalid; the model tester checks every step.
    void aRunOfChangesKeepsEveryPersistentIndex() {
        ConfigTree tree;
        AppendDefaultDocument(tree);
        TreeJournal journal(tree);
        ConfigTreeModel model(tree);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        Node* group = tree.NodeAt(7);
        Node* first = tree.ChildAt(group, 0);
        Node* second = tree.ChildAt(group, 1);
        Node* third = tree.ChildAt(group, 2);
        Node* entry = tree.AppendChild(first, "[x]");
        Node* line = tree.AppendChild(entry, "Code=\"abc\"");
        Node* gone = tree.AppendChild(second, "[gone]");
        Node* goneLine = tree.AppendChild(gone, "Code=\"def\"");
        std::vector<std::pair<QPersistentModelIndex, Node*>> kept;
        for (Node* node : {group, first, second, third, entry, line, tree.NodeAt(0)})
            kept.emplace_back(model.IndexOf(node), node);
        const QPersistentModelIndex goneIndex(model.IndexOf(gone));
        const QPersistentModelIndex goneLineIndex(model.IndexOf(goneLine));
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        journal.Begin();
        {
            const ConfigTree::Changes changes(tree);
            tree.SetNodeText(line, "Code=\"abd\"");  // the first change, heard as itself
            for (int i = 0; i < 50; ++i) tree.AppendChild(third, "[" + std::to_string(i) + "]");
            tree.PrependChild(nullptr, ";front");
            tree.MoveUnder(entry, third);
            tree.RemoveNode(gone);
            tree.SetNodeText(first, ";renamed");
            tree.ExpandSubtree(third);
        }
        TreeChange change = journal.End();
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(inserts.count(), 0);
        for (const auto& [index, node] : kept) {
            QVERIFY(index.isValid());
            QCOMPARE(model.NodeOf(index), node);
            QCOMPARE(QModelIndex(index), model.IndexOf(node));
        }
        QVERIFY(!goneIndex.isValid());
        QVERIFY(!goneLineIndex.isValid());
        QCOMPARE(model.data(model.IndexOf(first)).toString(), QStringLiteral(";renamed"));
        // Taking it back is a run of its own. It moves the entry back by taking it out and
        // putting it in, which lets go of the entry's indexes as a removal does; the others
        // stay.
        const auto expectKept = [&] {
            for (const auto& [index, node] : kept) {
                const bool moved = node == entry || node == line;
                QCOMPARE(index.isValid(), !moved);
                if (!moved) QCOMPARE(QModelIndex(index), model.IndexOf(node));
            }
        };
        change.Undo(tree);
        QCOMPARE(layouts.count(), 2);
        QCOMPARE(tree.ChildCount(third), 0);
        expectKept();
        change.Redo(tree);
        QCOMPARE(layouts.count(), 3);
        QCOMPARE(tree.ChildCount(third), 51);
        expectKept();
    }

    // A root's expander comes from marks the model keeps in step (the view asks every root at
    // each layout): after each change that gives a root its first child, takes its last one or
    // adds, removes or reorders roots, every root answers as its node does.
    void rootsHaveChildrenExactlyAsTheirNodes() {
        ConfigTree tree;
        AppendDefaultDocument(tree);
        ConfigTreeModel model(tree);
        const auto expectRootsAsNodes = [&](const char* step) {
            for (int row = 0; row < tree.RootCount(); ++row)
                QVERIFY2(model.hasChildren(model.index(row, 0)) ==
                             (tree.ChildCount(tree.RootAt(row)) > 0),
                         step);
        };
        expectRootsAsNodes("read");
        Node* group = tree.NodeAt(7);
        Node* lone = tree.AppendChild(nullptr, ";lone");
        expectRootsAsNodes("a new root");
        Node* child = tree.AppendChild(lone, ";child");
        expectRootsAsNodes("its first child");
        tree.MoveUnder(child, group);
        expectRootsAsNodes("its last child moved away");
        tree.MoveUnder(group, nullptr);
        expectRootsAsNodes("a root moved to the end");
        tree.MoveUnder(lone, group);
        expectRootsAsNodes("a root moved under another");
        HeldNode taken = tree.TakeNode(lone);
        expectRootsAsNodes("taken out");
        tree.InsertNode(nullptr, 0, std::move(taken));
        expectRootsAsNodes("put back as the first root");
        tree.RemoveChildren(group);
        expectRootsAsNodes("children removed");
        {
            const ConfigTree::Changes changes(tree);
            tree.AppendChild(group, ";again");
            tree.RemoveNode(tree.RootAt(1));
            tree.AppendChild(tree.RootAt(1), ";more");
        }
        expectRootsAsNodes("a run of changes");
        DetachedRoots other;
        tree.SwapRoots(other);
        tree.AppendChild(nullptr, ";new");
        expectRootsAsNodes("another document");
        tree.SwapRoots(other);
        expectRootsAsNodes("the document back");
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
