// The commands over several rows through the real window: extended selection with delete,
// drags of several rows, 设置属性, copy, cut and paste (also into a second window and from
// other programs), the context menu and the keys of the tree, and the catalogue filter.
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <random>

#include "catalogue/item_catalogue.h"
#include "document/config_text.h"
#include "document/line_forms.h"
#include "editing/item_editor.h"
#include "editing/property_lines.h"
#include "editing/selected_rows.h"
#include "support/window_fixture.h"
#include "ui/catalogue/catalogue_filter.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/find/find_bar.h"
#include "ui/preview/preview_area.h"
#include "ui/text/gbk_codec.h"
#include "ui/tree/tree_clipboard.h"
#include "ui/tree/tree_context_menu.h"

using namespace gw;
using namespace gw::test;
using Item = TreeContextMenu::Item;

namespace {

std::string Bytes(TestForm& form) { return PreviewTextOf(form.Tree()); }

// count entries "[E<first>]" ... under sub, each with a code line, a flag and its empty line.
std::vector<Node*> AddEntries(ConfigTree& tree, Node* sub, int count, int first = 0) {
    std::vector<Node*> entries;
    for (int i = first; i < first + count; ++i) {
        Node* entry = tree.AppendChild(sub, "[E" + std::to_string(i) + "]");
        tree.AppendChild(entry, "Code=\"e" + std::to_string(i % 100) + "\"");
        tree.AppendChild(entry, i % 2 ? "Log=1" : "Pickup=1");
        tree.AppendChild(entry, "");
        entries.push_back(entry);
    }
    return entries;
}

// The default document with entries E0 to E9 in its first subgroup and E10 and E11 in its
// second, both shown.
struct EntriesWindow : Window {
    Node* group = nullptr;
    Node* first = nullptr;   // "Aldur's Watchtower"
    Node* second = nullptr;  // "Bul Kathos' Children"
    std::vector<Node*> entries;
    EntriesWindow() {
        ConfigTree& tree = form->Tree();
        group = NodeAt(8);
        first = tree.ChildAt(group, 0);
        second = tree.ChildAt(group, 1);
        entries = AddEntries(tree, first, 10);
        for (Node* entry : AddEntries(tree, second, 2, 10)) entries.push_back(entry);
        form->OutputTree->expand(IndexOf(group));
        form->OutputTree->expand(IndexOf(first));
        form->OutputTree->expand(IndexOf(second));
        form->OutputTree->setFocus();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(form->OutputTree, key, modifiers);
    }
    void CtrlClick(const Node* node) {
        QTest::mouseClick(form->OutputTree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          PointOn(node));
    }
    std::vector<Node*> Selected() const {
        std::vector<Node*> rows = form->OutputTree->SelectedRowNodes();
        std::sort(rows.begin(), rows.end(), [this](const Node* a, const Node* b) {
            return form->Tree().AbsoluteIndex(a) < form->Tree().AbsoluteIndex(b);
        });
        return rows;
    }
    // Opens the context menu with a right-click on node, as the user does.
    QMenu* RightClick(const Node* node) {
        QWidget* viewport = form->OutputTree->viewport();
        const QPoint at = PointOn(node);
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        return form->TreeMenu().Menu();
    }
    // Opens it from the keyboard, with the menu key, as with nothing selected only a key can.
    QMenu* MenuKey() {
        QTest::keyClick(form->OutputTree, Qt::Key_Menu);
        return form->TreeMenu().Menu();
    }
    QAction* MenuAction(Item item) const { return form->TreeMenu().Action(item); }
    QAction* Setting(const QString& line) const {
        for (QAction* action : form->TreeMenu().PropertyMenu()->actions())
            if (action->text() == line) return action;
        return nullptr;
    }
    QStringList Messages() const {
        return form->MessageMemo->toPlainText().split('\n').mid(1);  // behind the start-up line
    }
};

// Sends the drag events a drag over the view would: to the viewport, in viewport positions.
void SendDrag(QWidget* viewport, QEvent::Type type, const QPoint& at) {
    QMimeData mime;
    mime.setData(OutputTreeView::kDragMimeType, QByteArray());
    if (type == QEvent::Drop) {
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
    } else {
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
    }
}

int CatalogueLine(std::string_view text) {
    for (std::size_t i = 0; i < ItemCatalogue::LineCount(); ++i)
        if (ItemCatalogue::LineAt(i) == text) return static_cast<int>(i);
    return -1;
}

}  // namespace

class RowsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void shiftDownSelectsRowsAndDeleteRemovesThemAsOneStep() {
        EntriesWindow w;
        TestForm& form = *w.form;
        const std::string before = Bytes(form);
        w.Click(w.entries[2]);
        for (int i = 0; i < 4; ++i) w.Key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(w.Selected(), std::vector(w.entries.begin() + 2, w.entries.begin() + 7));
        // The current row is CurrentNode, and the panel shows it.
        QCOMPARE(form.CurrentNode(), w.entries[6]);
        QCOMPARE(form.ItemNameEdit->text(), QStringLiteral("E6"));

        w.dialogs.deleteAnswers << false << true;
        w.Key(Qt::Key_Delete);
        QCOMPARE(w.dialogs.deleteRowsQuestions,
                 QStringList{"确定要删除选中的 5 项及其下的 15 行吗？（可用“撤销”恢复）"});
        QCOMPARE(Bytes(form), before);
        QTest::mouseClick(form.DeleteButton, Qt::LeftButton);  // the same with the button
        QCOMPARE(w.dialogs.deleteRowsQuestions.size(), 2);
        QCOMPARE(w.dialogs.deleteQuestions, 0);
        QVERIFY(!w.dialogs.deleteButtonEnabledWhileAsked);
        QVERIFY(form.DeleteButton->isEnabled());
        QCOMPARE(form.Tree().ChildCount(w.first), 5);
        QCOMPARE(form.Document().StepCount(), 1);
        // The row behind the removed ones is the one highlighted and acted on.
        QCOMPARE(w.Selected(), std::vector{w.entries[7]});
        QCOMPARE(form.CurrentNode(), w.entries[7]);
        const std::string after = Bytes(form);

        w.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(form), before);
        QCOMPARE(w.Selected(), std::vector(w.entries.begin() + 2, w.entries.begin() + 7));
        QCOMPARE(form.CurrentNode(), w.entries[6]);
        w.Key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(Bytes(form), after);

        // One row selected: the single row's question, as always.
        w.Click(w.entries[0]);
        w.dialogs.deleteAnswers << true;
        w.Key(Qt::Key_Delete);
        QCOMPARE(w.dialogs.deleteQuestions, 1);
        QCOMPARE(w.dialogs.deleteRowsQuestions.size(), 2);
        QCOMPARE(form.Tree().ChildCount(w.first), 4);
    }

    // While several rows are selected the status bar says how many, however they came to be
    // selected or unselected; a new document takes the count away with its rows.
    void theStatusBarSaysHowManyRowsAreSelected() {
        EntriesWindow w;
        TestForm& form = *w.form;
        QLabel* count = form.SelectedRowsLabel;
        QVERIFY(count && form.StatusBar1->isAncestorOf(count));
        const auto shown = [&] { return count->isVisible() ? count->text() : QString(); };
        w.Click(w.entries[2]);
        QCOMPARE(shown(), QString());
        w.Key(Qt::Key_Down, Qt::ShiftModifier);
        w.Key(Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(shown(), QStringLiteral("已选中 3 行"));
        w.CtrlClick(w.entries[8]);
        QCOMPARE(shown(), QStringLiteral("已选中 4 行"));
        w.dialogs.deleteAnswers.enqueue(true);
        w.Key(Qt::Key_Delete);
        QCOMPARE(shown(), QString());  // the row after them alone
        w.Key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(shown(), QStringLiteral("已选中 %1 行").arg(form.OutputTree->SelectedRowCount()));
        QVERIFY(form.OutputTree->SelectedRowCount() > 10);
        form.MenuNew->trigger();
        QCOMPARE(form.OutputTree->SelectedRowCount(), 0);
        QCOMPARE(shown(), QString());
    }

    void ctrlClickShiftClickAndCtrlASelect() {
        EntriesWindow w;
        TestForm& form = *w.form;
        w.Click(w.entries[1]);
        w.CtrlClick(w.entries[3]);
        w.CtrlClick(w.entries[5]);
        QCOMPARE(w.Selected(), (std::vector{w.entries[1], w.entries[3], w.entries[5]}));
        QCOMPARE(form.CurrentNode(), w.entries[5]);
        w.CtrlClick(w.entries[3]);  // out again; it is the current row now, not highlighted
        QCOMPARE(w.Selected(), (std::vector{w.entries[1], w.entries[5]}));
        QCOMPARE(form.CurrentNode(), w.entries[1]);  // the first highlighted row
        // Shift+click: from the current row, 3, to 8.
        QTest::mouseClick(form.OutputTree->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          w.PointOn(w.entries[8]));
        QCOMPARE(w.Selected(), (std::vector{w.entries[1], w.entries[3], w.entries[4], w.entries[5],
                                            w.entries[6], w.entries[7], w.entries[8]}));
        QCOMPARE(form.CurrentNode(), w.entries[8]);
        // A right-click on a selected row keeps the selection and makes that row current.
        w.RightClick(w.entries[6])->close();
        QCOMPARE(w.Selected().size(), 7u);
        QCOMPARE(form.CurrentNode(), w.entries[6]);
        // Ctrl+A: every row shown (9 roots, 12 subgroups, 12 entries), the current one stays.
        w.Key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(form.OutputTree->SelectedRowCount(), 9 + 12 + 12);
        QCOMPARE(form.CurrentNode(), w.entries[6]);
        // The program's own selecting names one row, whatever keys are held.
        form.OutputTree->RevealNode(w.entries[0]);
        QCOMPARE(w.Selected(), std::vector{w.entries[0]});
    }

    void aDragOfSeveralRowsMovesThoseTheRulesAllow() {
        EntriesWindow w;
        TestForm& form = *w.form;
        const std::string before = Bytes(form);
        Node* third = form.Tree().ChildAt(w.group, 2);
        w.Click(w.entries[4]);
        w.CtrlClick(w.entries[1]);
        w.CtrlClick(w.second);  // a subgroup: it cannot go under a subgroup
        w.CtrlClick(w.entries[7]);
        QWidget* viewport = form.OutputTree->viewport();
        const QPoint start = w.PointOn(w.entries[4]);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 30)),
                         QPointF(viewport->mapToGlobal(start + QPoint(0, 30))), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(form.OutputTree->SelectedRowCount(), 4);  // the press kept them all
        SendDrag(viewport, QEvent::DragEnter, w.PointOn(third));
        SendDrag(viewport, QEvent::Drop, w.PointOn(third));

        QCOMPARE(form.Tree().ChildCount(third), 3);
        QCOMPARE(form.Tree().ChildAt(third, 0), w.entries[1]);  // in tree order
        QCOMPARE(form.Tree().ChildAt(third, 1), w.entries[4]);
        QCOMPARE(form.Tree().ChildAt(third, 2), w.entries[7]);
        QCOMPARE(form.Tree().NodeParent(w.second), w.group);
        QCOMPARE(w.Selected(), (std::vector{w.entries[1], w.entries[4], w.entries[7]}));
        QCOMPARE(form.Document().StepCount(), 1);
        form.MenuUndo->trigger();
        QCOMPARE(Bytes(form), before);
    }

    void setPropertySetsTheLineInEveryEntryOfAMixedSelection() {
        EntriesWindow w;
        TestForm& form = *w.form;
        const std::string before = Bytes(form);
        // Entries with and without a log line, a property line of one of them, its own entry,
        // a subgroup and the protected head.
        w.Click(w.entries[0]);
        w.CtrlClick(w.entries[1]);
        form.OutputTree->expand(w.IndexOf(w.entries[3]));
        w.CtrlClick(form.Tree().ChildAt(w.entries[3], 0));
        w.CtrlClick(w.entries[3]);
        w.CtrlClick(w.second);
        w.CtrlClick(w.NodeAt(0));
        w.CtrlClick(w.NodeAt(1));
        QMenu* menu = w.RightClick(w.entries[1]);
        QVERIFY(menu->isVisible());
        QVERIFY(w.MenuAction(Item::Delete)->isEnabled());
        QVERIFY(w.Setting("Log=0")->isEnabled());
        w.Setting("Log=0")->trigger();
        menu->close();

        ConfigTree& tree = form.Tree();
        QCOMPARE(tree.ChildAt(w.entries[0], 2)->Text(), std::string("Log=0"));  // inserted
        QCOMPARE(tree.ChildAt(w.entries[0], 3)->Text(), std::string(""));
        QCOMPARE(tree.ChildAt(w.entries[1], 1)->Text(), std::string("Log=0"));  // set
        QCOMPARE(tree.ChildAt(w.entries[3], 1)->Text(), std::string("Log=0"));
        QCOMPARE(tree.ChildCount(w.entries[3]), 3);
        QCOMPARE(tree.ChildCount(w.entries[2]), 3);  // not selected
        // The subgroup stands for its entries.
        QCOMPARE(tree.ChildAt(w.entries[10], 2)->Text(), std::string("Log=0"));
        QCOMPARE(tree.ChildAt(w.entries[11], 1)->Text(), std::string("Log=0"));
        QCOMPARE(w.Messages(), QStringList{"已修改 5 项"});
        QCOMPARE(form.Document().StepCount(), 1);
        QCOMPARE(form.OutputTree->SelectedRowCount(), 7);
        // Level from the menu, into the same selection.
        w.RightClick(w.entries[1]);
        w.Setting("Level=Rare")->trigger();
        w.form->TreeMenu().Menu()->close();
        QCOMPARE(tree.ChildAt(w.entries[0], 1)->Text(), std::string("Level=Rare"));
        QCOMPARE(w.Messages().last(), QStringLiteral("已修改 5 项"));
        form.MenuUndo->trigger();
        form.MenuUndo->trigger();
        QCOMPARE(Bytes(form), before);
    }

    // 设置属性 on one subgroup row, its entries folded away, sets every entry under it and no
    // other, as one step that one Ctrl+Z takes back byte for byte.
    void setPropertyOnASubgroupRowSetsEveryEntryUnderIt() {
        EntriesWindow w;
        TestForm& form = *w.form;
        ConfigTree& tree = form.Tree();
        form.OutputTree->collapse(w.IndexOf(w.first));
        const std::string before = Bytes(form);
        w.Click(w.first);
        QMenu* menu = w.RightClick(w.first);
        QVERIFY(form.TreeMenu().PropertyMenu()->menuAction()->isEnabled());
        QVERIFY(w.Setting("Log=0")->isEnabled());
        w.Setting("Log=0")->trigger();
        menu->close();
        for (int i = 0; i < 12; ++i) {
            const Node* entry = w.entries[static_cast<std::size_t>(i)];
            int logLines = 0;
            for (int j = 0; j < tree.ChildCount(entry); ++j)
                logLines += tree.ChildAt(entry, j)->Text() == "Log=0";
            QCOMPARE(logLines, i < 10 ? 1 : 0);
        }
        QCOMPARE(w.Messages(), QStringList{"已修改 10 项"});
        QCOMPARE(form.Document().StepCount(), 1);
        QCOMPARE(w.Selected(), std::vector{w.first});
        QCOMPARE(form.CurrentNode(), w.first);
        QVERIFY(!form.OutputTree->isExpanded(w.IndexOf(w.first)));
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(form), before);
    }

    // Which items of the menu are on, by what is selected and what the clipboard holds.
    void theContextMenuEnablesWhatWouldAct_data() {
        QTest::addColumn<QString>("rows");       // what is selected, the last one right-clicked
        QTest::addColumn<QString>("clipboard");  // "" nothing, "entry", "lines"
        QTest::addColumn<QString>("enabled");    // the items that act
        QTest::newRow("banner") << "banner"
                                << "entry"
                                << "copy expand collapse";
        QTest::newRow("group, an entry to paste") << "group"
                                                  << "entry"
                                                  << "delete copy cut property expand collapse";
        QTest::newRow("group, a subgroup to paste")
            << "group"
            << "subgroup"
            << "delete copy cut paste property expand collapse";
        QTest::newRow("subgroup") << "subgroup"
                                  << "entry"
                                  << "add delete copy cut paste property expand collapse";
        QTest::newRow("entry, nothing to paste")
            << "entry"
            << ""
            << "add modify delete copy cut property expand collapse";
        QTest::newRow("property line, lines to paste")
            << "line"
            << "lines"
            << "modify delete copy cut paste property expand collapse";
        // The only selected row Ctrl+clicked out again, then the menu key.
        QTest::newRow("nothing selected") << "none"
                                          << "entry"
                                          << "modify paste expand collapse";
        QTest::newRow("entry and banner") << "banner entry"
                                          << "entry"
                                          << "add modify delete copy cut paste property expand "
                                             "collapse";
    }
    void theContextMenuEnablesWhatWouldAct() {
        QFETCH(QString, rows);
        QFETCH(QString, clipboard);
        QFETCH(QString, enabled);
        EntriesWindow w;
        QGuiApplication::clipboard()->clear();
        if (clipboard == "entry") QGuiApplication::clipboard()->setText("[New]\r\nLog=1\r\n");
        if (clipboard == "subgroup")
            QGuiApplication::clipboard()->setText(QString::fromStdString(SubgroupLineText("New")));
        if (clipboard == "lines") QGuiApplication::clipboard()->setText("Log=0\r\n");
        const QHash<QString, Node*> nodes{{"banner", w.NodeAt(0)},
                                          {"group", w.group},
                                          {"subgroup", w.first},
                                          {"entry", w.entries[0]},
                                          {"line", w.form->Tree().ChildAt(w.entries[0], 0)}};
        const QStringList names = rows.split(' ');
        w.form->OutputTree->expand(w.IndexOf(w.entries[0]));
        QMenu* menu = nullptr;
        if (rows == "none") {
            w.Click(w.entries[0]);
            w.CtrlClick(w.entries[0]);
            QCOMPARE(w.form->OutputTree->SelectedRowCount(), 0);
            menu = w.MenuKey();
            QCOMPARE(w.form->OutputTree->SelectedRowCount(), 0);
        } else {
            w.Click(nodes.value(names.first()));
            for (const QString& name : names.mid(1)) w.CtrlClick(nodes.value(name));
            menu = w.RightClick(nodes.value(names.last()));
        }
        QVERIFY(menu->isVisible());
        const std::pair<Item, QString> items[] = {
            {Item::Add, "add"},          {Item::Modify, "modify"},
            {Item::Delete, "delete"},    {Item::Copy, "copy"},
            {Item::Cut, "cut"},          {Item::Paste, "paste"},
            {Item::ExpandAll, "expand"}, {Item::CollapseAll, "collapse"}};
        QStringList on;
        for (const auto& [item, name] : items) {
            if (w.MenuAction(item)->isEnabled()) on << name;
            if (name == "paste" && w.form->TreeMenu().PropertyMenu()->menuAction()->isEnabled())
                on << "property";
        }
        menu->close();
        QCOMPARE(on.join(' '), enabled);
        // The 编辑 menu, opened with Alt+E, enables the same of those it holds.
        QTest::keyClick(w.form->OutputTree, Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(w.form->MenuEdit));
        QStringList editOn;
        for (const auto& [item, name] : items) {
            QAction* inEdit = w.form->TreeMenu().EditMenuAction(item);
            if (inEdit ? inEdit->isEnabled() : w.MenuAction(item)->isEnabled()) editOn << name;
            if (name == "paste" && w.form->TreeMenu().EditPropertyMenu()->menuAction()->isEnabled())
                editOn << "property";
        }
        w.form->MenuEdit->close();
        QCOMPARE(editOn.join(' '), enabled);
    }

    // Each row command that the 编辑 menu holds, from each place it is offered, on one row and on
    // several: the 编辑 menu opened with Alt+E and the item's letter, the context menu, and its
    // key in the tree. Each does the same, and is offered enabled exactly when it acts.
    void eachRowCommandActsFromEveryPlace_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("several");
        const std::pair<Item, const char*> items[] = {
            {Item::Delete, "删除"}, {Item::Copy, "复制"},          {Item::Cut, "剪切"},
            {Item::Paste, "粘贴"},  {Item::ExpandAll, "展开全部"}, {Item::CollapseAll, "折叠全部"}};
        for (const auto& [item, name] : items) {
            for (const char* way : {"edit menu", "context menu", "key"}) {
                const bool hasKey = item != Item::ExpandAll && item != Item::CollapseAll;
                if (QByteArray(way) == "key" && !hasKey) continue;
                for (bool several : {false, true})
                    QTest::addRow("%s, %s, %s", name, way, several ? "three rows" : "one row")
                        << int(item) << QString(way) << several;
            }
        }
    }
    void eachRowCommandActsFromEveryPlace() {
        QFETCH(int, item);
        QFETCH(QString, way);
        QFETCH(bool, several);
        const auto command = static_cast<Item>(item);
        EntriesWindow w;
        TestForm& form = *w.form;
        QGuiApplication::clipboard()->setText("[New]\r\nLog=1\r\n");
        const std::vector<Node*> rows = several
                                            ? std::vector{w.entries[1], w.entries[2], w.entries[3]}
                                            : std::vector{w.entries[1]};
        w.Click(rows.front());
        for (std::size_t i = 1; i < rows.size(); ++i) w.CtrlClick(rows[i]);
        if (command == Item::CollapseAll || command == Item::ExpandAll)
            form.OutputTree->expand(w.IndexOf(rows.front()));
        w.dialogs.deleteAnswers.enqueue(true);
        const int lines = form.Tree().NodeCount();

        // The item, as the place shows it, is enabled.
        QAction* shown = nullptr;
        if (way == "edit menu") {
            QTest::keyClick(form.OutputTree, Qt::Key_E, Qt::AltModifier);
            QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(form.MenuEdit));
            shown = form.TreeMenu().EditMenuAction(command);
            QVERIFY(shown && shown->isEnabled());
            QCOMPARE(shown->text(), form.TreeMenu().Action(command)->text());
            QCOMPARE(shown->shortcut(), form.TreeMenu().Action(command)->shortcut());
            const qsizetype amp = shown->text().indexOf('&');
            QTest::keyClick(form.MenuEdit, shown->text().at(amp + 1).toLower().toLatin1());
        } else if (way == "context menu") {
            QMenu* menu = w.RightClick(rows.back());
            QVERIFY(menu->isVisible());
            shown = form.TreeMenu().Action(command);
            QVERIFY(shown->isEnabled());
            const qsizetype amp = shown->text().indexOf('&');
            QTest::keyClick(menu, shown->text().at(amp + 1).toLower().toLatin1());
        } else {
            const QKeySequence key = form.TreeMenu().Action(command)->shortcut();
            QTest::keyClick(form.OutputTree, key[0].key(), key[0].keyboardModifiers());
        }

        const QString clipboard = QGuiApplication::clipboard()->text();
        switch (command) {
            case Item::Delete:
            case Item::Cut:
                QTRY_COMPARE(form.Tree().NodeCount(), lines - 4 * static_cast<int>(rows.size()));
                QVERIFY(!w.FindNode("[E1]"));
                if (command == Item::Cut) QVERIFY(clipboard.startsWith("[E1]\r\n"));
                break;
            case Item::Copy:
                QTRY_VERIFY(QGuiApplication::clipboard()->text().startsWith("[E1]\r\n"));
                QCOMPARE(QGuiApplication::clipboard()->text().contains("[E3]"), several);
                QCOMPARE(form.Tree().NodeCount(), lines);
                break;
            case Item::Paste: QTRY_VERIFY(w.FindNode("[New]")); break;
            case Item::ExpandAll: QTRY_VERIFY(!form.OutputTree->HasCollapsedRows()); break;
            case Item::CollapseAll: QTRY_VERIFY(!form.OutputTree->HasExpandedRows()); break;
            default: QFAIL("no such command in the 编辑 menu");
        }
    }

    // Each item of the 编辑 menu has a letter of its own, so Alt+E and a letter always reach
    // one item; the row commands stand between 撤销/重做 and the find items.
    void theEditMenusLettersAreDistinct() {
        Window w;
        QStringList texts;
        QSet<QChar> letters;
        for (QAction* action : w.form->MenuEdit->actions()) {
            if (action->isSeparator()) {
                texts << "|";
                continue;
            }
            texts << action->text();
            const qsizetype amp = action->text().indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(action->text()));
            const QChar letter = action->text().at(amp + 1).toUpper();
            QVERIFY2(!letters.contains(letter), qPrintable(action->text()));
            letters.insert(letter);
        }
        QCOMPARE(texts.join(' '),
                 QStringLiteral("撤销(&U) 重做(&R) | 删除(&D) | 复制(&C) 剪切(&T) 粘贴(&P) | "
                                "设置属性(&S) | 展开全部(&E) 折叠全部(&L) | 查找(&F)... "
                                "查找下一个(&N) 查找上一个(&V) | 检查文件(&K) "
                                "下一个问题(&X) 上一个问题(&B)"));
        QStringList bar;
        for (QAction* action : w.form->menuBar()->actions()) bar << action->text();
        QCOMPARE(bar.join(' '), QStringLiteral("文件(&F) 编辑(&E) 退出 (&X)"));
        QStringList file;
        for (QAction* action : w.form->MenuFile->actions()) file << action->text();
        QCOMPARE(file.join(' '),
                 QStringLiteral("新建(&N) 打开 (&O)... 最近打开的文件(&R) 保存 (&S) "
                                "预览 (&W)... 另存为 (&A)..."));
    }

    // Over the preview page the tree's rows are out of sight: the 编辑 menu offers none of the
    // row commands, whatever the tree has selected.
    void theEditMenuOffersNoRowCommandOverThePreview() {
        EntriesWindow w;
        QGuiApplication::clipboard()->setText("[New]\r\nLog=1\r\n");
        w.Click(w.entries[1]);
        w.form->PageControl1->setCurrentIndex(1);
        QTest::keyClick(w.form->OutputMemo, Qt::Key_E, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(w.form->MenuEdit));
        for (Item item :
             {Item::Delete, Item::Copy, Item::Cut, Item::Paste, Item::ExpandAll, Item::CollapseAll})
            QVERIFY(!w.form->TreeMenu().EditMenuAction(item)->isEnabled());
        QVERIFY(!w.form->TreeMenu().EditPropertyMenu()->menuAction()->isEnabled());
        QVERIFY(w.form->MenuFind->isEnabled());
        w.form->MenuEdit->close();
    }

    void copyAndPasteKeepEveryByteWithinADocumentAndIntoAnotherWindow() {
        EntriesWindow w;
        ConfigTree& tree = w.form->Tree();
        // Bytes that are no GBK characters, the 0xFF of batch add and a two-byte name.
        Node* odd = tree.AppendChild(w.second, "[\xB1\xE0\xBC\xAD]");
        tree.AppendChild(odd,
                         "Description=\xFF"
                         "c4 \x81\x30 x\xFF");
        tree.AppendChild(odd, "");
        w.Click(w.entries[10]);
        w.Key(Qt::Key_Down, Qt::ShiftModifier);
        w.Key(Qt::Key_Down, Qt::ShiftModifier);
        w.Key(Qt::Key_C, Qt::ControlModifier);
        const std::string copied =
            "[E10]\r\nCode=\"e10\"\r\nPickup=1\r\n\r\n[E11]\r\nCode=\"e11\"\r\nLog=1\r\n\r\n"
            "[\xB1\xE0\xBC\xAD]\r\nDescription=\xFF"
            "c4 \x81\x30 x\xFF\r\n\r\n";
        QCOMPARE(TreeLinesOnClipboard().value(), copied);
        QCOMPARE(QGuiApplication::clipboard()->text(), DecodeGbk(copied));  // for other programs

        // Pasted into the same document: every entry is there already.
        w.Click(w.first);
        const std::string before = Bytes(*w.form);
        w.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Bytes(*w.form), before);
        QCOMPARE(w.Messages(), (QStringList{"E10  已经存在！   跳过！", "E11  已经存在！   跳过！",
                                            "编辑  已经存在！   跳过！",
                                            "粘贴：新增 0 项，跳过 3 项（已经存在）"}));
        QCOMPARE(w.form->Document().StepCount(), 0);

        // Into a second window, under a subgroup with an entry: behind its last entry.
        Window other;
        Node* target = other.form->Tree().ChildAt(other.NodeAt(8), 4);
        AddEntries(other.form->Tree(), target, 1, 50);
        other.form->OutputTree->RevealNode(other.form->Tree().ChildAt(target, 0));
        other.form->OutputTree->setFocus();
        QTest::keyClick(other.form->OutputTree, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(other.form->Tree().ChildCount(target), 4);
        std::vector<Node*> pasted;
        for (int i = 1; i < 4; ++i) pasted.push_back(other.form->Tree().ChildAt(target, i));
        QCOMPARE(RowsText(other.form->Tree(), pasted), copied);
        QCOMPARE(other.form->MessageMemo->toPlainText().split('\n').mid(1),
                 (QStringList{"成功添加  E10", "成功添加  E11", "成功添加  编辑"}));
        QCOMPARE(other.form->Document().StepCount(), 1);
    }

    void cutAndPasteMoveTheRowsAsOneStep() {
        EntriesWindow w;
        TestForm& form = *w.form;
        const std::string before = Bytes(form);
        w.Click(w.entries[2]);
        w.Key(Qt::Key_Down, Qt::ShiftModifier);
        w.Key(Qt::Key_Down, Qt::ShiftModifier);
        w.Key(Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(form.Tree().ChildCount(w.first), 7);
        QCOMPARE(form.Document().StepCount(), 1);
        QVERIFY(w.dialogs.deleteRowsQuestions.isEmpty());  // a cut asks nothing
        w.Click(w.second);
        w.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.Tree().ChildCount(w.second), 5);
        QCOMPARE(form.Tree().ChildAt(w.second, 2)->Text(), std::string("[E2]"));
        QCOMPARE(form.Tree().ChildAt(w.second, 4)->Text(), std::string("[E4]"));
        QCOMPARE(w.Messages(), QStringList{"已移动 3 项"});  // once, not an add per entry
        QCOMPARE(form.Document().StepCount(), 1);            // the cut and the paste: one move
        const std::string moved = Bytes(form);
        form.MenuUndo->trigger();
        QCOMPARE(Bytes(form), before);
        QVERIFY(!form.Document().CanUndo());
        form.MenuRedo->trigger();
        QCOMPARE(Bytes(form), moved);

        // A paste that does not follow its cut at once is a step of its own; so is a second
        // paste of the same lines (every entry is there then).
        w.Click(w.entries[0]);
        w.Key(Qt::Key_X, Qt::ControlModifier);
        w.Click(w.first);
        form.GroupNameEdit->setText("Z");
        form.ChangeGroupButton->click();
        w.Click(w.second);
        w.Key(Qt::Key_V, Qt::ControlModifier);
        w.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.Document().StepCount(), 4);
        QCOMPARE(w.Messages().mid(w.Messages().size() - 2),
                 (QStringList{"成功添加  E0", "E0  已经存在！   跳过！"}));
        while (form.Document().CanUndo()) form.MenuUndo->trigger();
        QCOMPARE(Bytes(form), before);
    }

    void textFromATextEditorPastesAsOpenReadsIt() {
        EntriesWindow w;
        TestForm& form = *w.form;
        w.Click(w.entries[9]);
        // LF line breaks, an entry already there in other letter case, the colour-code byte as
        // a Latin-1 editor shows it, and no empty line at the end.
        QGuiApplication::clipboard()->setText(
            "[e1]\nCode=\"xxx\"\n\n[Brand New]\nCode=\"bnw\"\nDescription=\u00FFc2a\nPickup=1");
        w.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.Messages(), (QStringList{"e1  已经存在！   跳过！", "成功添加  Brand New",
                                            "粘贴：新增 1 项，跳过 1 项（已经存在）"}));
        Node* added = form.Tree().ChildAt(w.first, 10);
        QCOMPARE(RowsText(form.Tree(), {added}),
                 std::string("[Brand New]\r\nCode=\"bnw\"\r\nDescription=\xFF"
                             "c2a\r\nPickup=1\r\n\r\n"));
        QCOMPARE(form.Tree().ChildCount(w.first), 11);
    }

    // A paste shows what it put in: the rows selected, the first current, their parents
    // expanded and the first in view; rows merged into a heading that stood already count.
    void aPasteSelectsAndShowsTheRowsItPutIn() {
        EntriesWindow w;
        TestForm& form = *w.form;
        ConfigTree& tree = form.Tree();
        Node* third = tree.ChildAt(w.group, 2);
        form.OutputTree->collapse(w.IndexOf(w.group));
        form.SelectTreeNode(third);
        form.OutputTree->collapse(w.IndexOf(third));
        form.OutputTree->collapse(w.IndexOf(w.group));
        QVERIFY(!form.OutputTree->isExpanded(w.IndexOf(third)));
        QGuiApplication::clipboard()->setText("[P1]\nPickup=1\n\n[P2]\nPickup=1\n");
        form.OutputTree->setFocus();
        w.Key(Qt::Key_V, Qt::ControlModifier);
        Node* p1 = w.FindNode("[P1]");
        Node* p2 = w.FindNode("[P2]");
        QVERIFY(p1 && p2);
        QCOMPARE(w.Selected(), (std::vector<Node*>{p1, p2}));
        QCOMPARE(form.CurrentNode(), p1);
        QVERIFY(form.OutputTree->isExpanded(w.IndexOf(w.group)));
        QVERIFY(form.OutputTree->isExpanded(w.IndexOf(third)));
        QVERIFY(form.OutputTree->viewport()->rect().contains(
            form.OutputTree->visualRect(w.IndexOf(p1)).center()));

        // The subgroup's heading and a new entry under it, pasted on the first subgroup: the
        // heading stands, so the new entry alone is selected.
        form.SelectTreeNode(w.first);
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(std::string(third->Text()) + "\r\n[P3]\r\n[P1]\r\n"));
        w.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.Selected(), std::vector<Node*>{w.FindNode("[P3]")});
    }

    // Many pasted rows reach the view as one layout change, not one insertion each; the rows
    // around them keep their expansion, the pasted ones are selected and shown, and undo gives
    // the bytes back.
    void manyPastedRowsReachTheViewAsOneChange() {
        EntriesWindow w;
        TestForm& form = *w.form;
        QAbstractItemModel* model = form.OutputTree->model();
        const std::string before = Bytes(form);
        const int rowsBefore = model->rowCount(w.IndexOf(w.first));
        QString text;
        for (int i = 0; i < 300; ++i) text += QStringLiteral("[Many %1]\r\n").arg(i);
        QGuiApplication::clipboard()->setText(text);
        w.Click(w.entries[9]);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
        w.Key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(model->rowCount(w.IndexOf(w.first)), rowsBefore + 300);
        QVERIFY(form.OutputTree->isExpanded(w.IndexOf(w.first)));
        QVERIFY(form.OutputTree->isExpanded(w.IndexOf(w.second)));
        Node* firstPasted = w.FindNode("[Many 0]");
        QVERIFY(firstPasted);
        QCOMPARE(w.Selected().size(), std::size_t{300});
        QCOMPARE(form.CurrentNode(), firstPasted);
        QCOMPARE(form.OutputTree->currentIndex(), w.IndexOf(firstPasted));
        QVERIFY(form.OutputTree->viewport()->rect().contains(
            form.OutputTree->visualRect(w.IndexOf(firstPasted)).center()));
        // The row after the pasted ones still shows its own node.
        QCOMPARE(model->data(w.IndexOf(w.second)).toString(),
                 QString::fromStdString(std::string(w.second->Text())));
        w.Key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Bytes(form), before);
        QCOMPARE(model->rowCount(w.IndexOf(w.first)), rowsBefore);
    }

    // Every entry a paste puts in is told in the message area, in order, as its own line, also
    // when the message area takes them as one edit: a name in GBK among them, and the lines
    // as the area shows and copies them. A paste of a few thousand entries keeps a paragraph
    // per line (a triple click takes one line); a larger one is put in as paragraphs of many.
    void everyEntryOfALargePasteIsToldInTheMessageArea_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("paragraphPerLine");
        QTest::newRow("300 entries") << 300 << true;
        QTest::newRow("5,000 entries") << 5000 << false;
    }
    void everyEntryOfALargePasteIsToldInTheMessageArea() {
        QFETCH(int, count);
        QFETCH(bool, paragraphPerLine);
        EntriesWindow w;
        TestForm& form = *w.form;
        std::string lines;
        QStringList told = w.Messages();
        const int blocksBefore = form.MessageMemo->document()->blockCount();
        for (int i = 0; i < count; ++i) {
            std::string name = "Told " + std::to_string(i);
            if (i == 7) name = "\xB1\xE0\xBC\xAD 7";  // 编辑 7
            lines += "[" + name + "]\r\n";
            told << QStringLiteral("成功添加  ") + DecodeGbk(name);
        }
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(kTreeLinesMimeType), QByteArray::fromStdString(lines));
        QGuiApplication::clipboard()->setMimeData(mime);
        w.Click(w.entries[9]);
        w.Key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY(w.FindNode("[Told " + std::to_string(count - 1) + "]"));
        QCOMPARE(w.Messages(), told);
        QPlainTextEdit& area = *form.MessageMemo;
        const int blocksAdded = area.document()->blockCount() - blocksBefore;
        QCOMPARE(blocksAdded >= count, paragraphPerLine);
        area.selectAll();
        area.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), area.toPlainText());
        // Scrolled to the end, the area's last line shows the last entry's message.
        QTextCursor bottom = area.cursorForPosition(QPoint(4, area.viewport()->height() - 4));
        bottom.select(QTextCursor::LineUnderCursor);
        QCOMPARE(bottom.selectedText(), told.last());
    }

    // A paste that runs past the threshold shows its progress dialog; its 取消 leaves the bytes,
    // the history and the modified state as they were, and says so. The threshold is lowered
    // to nothing, so the test does not hang on the machine's speed.
    void aLongPasteShowsProgressAndItsCancelLeavesTheDocumentAsItWas() {
        EntriesWindow w;
        TestForm& form = *w.form;
        const std::string before = Bytes(form);
        const bool modifiedBefore = form.Document().IsModified();
        QString text;
        for (int i = 0; i < 2000; ++i) text += QStringLiteral("[Long %1]\r\n").arg(i);
        QGuiApplication::clipboard()->setText(text);
        w.Click(w.entries[9]);
        form.SetPasteLimits({kPreviewCapacity, 0});
        int shown = 0;
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            auto* dialog = form.findChild<QProgressDialog*>(QStringLiteral("PasteProgress"));
            if (!dialog || !dialog->isVisible()) return;
            ++shown;
            QCOMPARE(dialog->labelText(), QStringLiteral("正在粘贴…"));
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("取消"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        cancel.start(0);
        w.Key(Qt::Key_V, Qt::ControlModifier);
        cancel.stop();
        QVERIFY(shown > 0);
        QCOMPARE(Bytes(form), before);
        QCOMPARE(form.Document().StepCount(), 0);
        QVERIFY(!form.Document().CanRedo());
        QCOMPARE(form.Document().IsModified(), modifiedBefore);
        QVERIFY(!w.FindNode("[Long 0]"));
        const QString said = QStringLiteral("已取消粘贴，没有做任何修改。");
        QCOMPARE(w.Messages().last(), said);
        QVERIFY(!w.Messages().join(u'\n').contains(QStringLiteral("Long")));
        QCOMPARE(form.StatusBar1->currentMessage(), said);

        // Under the usual threshold the same paste goes in whole.
        form.SetPasteLimits({});
        QApplication::setActiveWindow(&form);
        form.OutputTree->setFocus();
        QTRY_VERIFY(form.OutputTree->hasFocus());
        w.Key(Qt::Key_V, Qt::ControlModifier);
        QVERIFY2(w.FindNode("[Long 1999]"), qPrintable(w.Messages().last()));
        QCOMPARE(form.Document().StepCount(), 1);
    }

    // A character that GBK cannot hold is never written as "?": the paste is refused, naming
    // the line and the character, and nothing changes.
    void textWithACharacterGbkLacksIsRefused() {
        EntriesWindow w;
        TestForm& form = *w.form;
        w.Click(w.entries[9]);
        const std::string before = Bytes(form);
        const QString text =
            QStringLiteral("[Brand New]\nCode=\"bnw\"\nDescription=smile \u263A\n");
        QGuiApplication::clipboard()->setText(text);
        w.Key(Qt::Key_V, Qt::ControlModifier);
        const QString refusal = QStringLiteral("第 3 行含有 GBK 无法表示的字符“☺”，未粘贴。");
        QCOMPARE(w.Messages(), QStringList{refusal});
        QCOMPARE(form.StatusBar1->currentMessage(), refusal);
        QCOMPARE(Bytes(form), before);
        QCOMPARE(form.Document().StepCount(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // A clipboard larger than the preview holds is refused as Open refuses such a file, for
    // text from another program and for this program's own rows alike, and nothing changes;
    // just within the capacity it goes in.
    void clipboardLargerThanThePreviewHoldsIsRefusedAsOpenRefusesIt() {
        EntriesWindow w;
        TestForm& form = *w.form;
        w.Click(w.entries[9]);
        const std::string before = Bytes(form);
        const QString text = QStringLiteral("[Too Big]\r\nCode=\"tbg\"\r\n\r\n");
        const auto encoded = static_cast<std::size_t>(text.toLatin1().size());
        const auto paste = [&](std::size_t capacity) {
            form.SetPasteLimits({capacity});
            w.Key(Qt::Key_V, Qt::ControlModifier);
        };

        QGuiApplication::clipboard()->setText(text);
        paste(encoded - 1);
        QCOMPARE(w.dialogs.errors, QStringList{QStringLiteral("Text exceeds memo capacity.")});
        QCOMPARE(Bytes(form), before);
        QCOMPARE(form.Document().StepCount(), 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);

        PutTreeLines(text.toStdString());
        paste(encoded - 1);
        QCOMPARE(w.dialogs.errors.size(), 2);
        QCOMPARE(w.dialogs.errors.last(), QStringLiteral("Text exceeds memo capacity."));
        QCOMPARE(Bytes(form), before);

        paste(encoded);
        QCOMPARE(w.dialogs.errors.size(), 2);
        QCOMPARE(form.Document().StepCount(), 1);
        QVERIFY(Bytes(form).find("[Too Big]") != std::string::npos);
    }

    // Everywhere typed text becomes the document's bytes, "ÿ" is the colour-code byte 0xFF and
    // a character that GBK cannot hold refuses the command, naming it, with nothing changed.
    void typedTextTakesTheColourCodeAndRefusesWhatGbkLacks() {
        EntriesWindow w;
        TestForm& form = *w.form;
        const QString smile = QStringLiteral("\u263A");
        const auto refusedWith = [&](const QString& message, const std::string& before) {
            QCOMPARE(w.Messages().last(), message);
            QCOMPARE(form.StatusBar1->currentMessage(), message);
            QCOMPARE(Bytes(form), before);
        };

        // The item panel: the entry's name (beside an entry, whose lines the panel ticks).
        w.Click(w.entries[0]);
        std::string before = Bytes(form);
        form.ItemNameEdit->setText(QStringLiteral("Smile ") + smile);
        form.AddButton->click();
        refusedWith(QStringLiteral("“物品名称”含有 GBK 无法表示的字符“☺”，未添加。"), before);
        form.ItemNameEdit->setText(QStringLiteral("\u00FFc1Red"));
        form.AddButton->click();
        QVERIFY(
            w.FindNode("[\xFF"
                       "c1Red]"));

        // The group name.
        w.Click(w.first);
        before = Bytes(form);
        form.GroupNameEdit->setText(smile);
        form.ChangeGroupButton->click();
        refusedWith(QStringLiteral("“分类名称”含有 GBK 无法表示的字符“☺”，未修改。"), before);

        // The preview: typed at the start of its second line.
        form.PageControl1->setCurrentIndex(1);
        QTest::keyClick(form.OutputMemo, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(form.OutputMemo, Qt::Key_Down);
        const std::string shown = form.OutputMemo->Text();
        const auto type = [&](const QString& text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(form.OutputMemo, &press);
        };
        type(smile);
        QCOMPARE(form.OutputMemo->Text(), shown);
        QCOMPARE(w.Messages().last(),
                 QStringLiteral("第 2 行含有 GBK 无法表示的字符“☺”，未插入。"));
        type(QStringLiteral("\u00FF"));
        QCOMPARE(form.OutputMemo->Text().substr(0, shown.find("\r\n") + 3),
                 shown.substr(0, shown.find("\r\n") + 2) + "\xFF");
        form.OutputMemo->Undo();
        form.PageControl1->setCurrentIndex(0);

        // Find: "ÿc" finds the colour code; a character GBK lacks is found nowhere.
        form.MenuFind->trigger();
        form.FindBar1->FindField->setText(QStringLiteral("\u00FFc1"));
        QTest::keyClick(form.FindBar1->FindField, Qt::Key_Return);
        QCOMPARE(form.CurrentNode()->Text(), std::string("[\xFF"
                                                         "c1Red]"));
        form.FindBar1->FindField->setText(QStringLiteral("Smile ") + smile);
        QTest::keyClick(form.FindBar1->FindField, Qt::Key_Return);
        QCOMPARE(form.StatusBar1->currentMessage(), QStringLiteral("找不到“Smile ☺”。"));
    }

    void spaceAndReturnToggleAFlagLineAndTheMenuKeyOpensTheMenu() {
        EntriesWindow w;
        TestForm& form = *w.form;
        form.OutputTree->expand(w.IndexOf(w.entries[1]));
        Node* flag = form.Tree().ChildAt(w.entries[1], 1);
        w.Click(flag);
        w.Key(Qt::Key_Space);
        QCOMPARE(flag->Text(), std::string("Log=0"));
        w.Key(Qt::Key_Return);
        QCOMPARE(flag->Text(), std::string("Log=1"));
        QCOMPARE(form.Document().StepCount(), 2);
        w.Click(w.entries[1]);
        w.Key(Qt::Key_Space);  // an entry is no flag line
        QCOMPARE(form.Document().StepCount(), 2);
        for (const auto& [key, modifiers] :
             {std::pair(Qt::Key_Menu, Qt::KeyboardModifiers()),
              std::pair(Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier))}) {
            w.Key(key, modifiers);
            QMenu* menu = form.TreeMenu().Menu();
            QVERIFY(menu->isVisible());
            QVERIFY(w.MenuAction(Item::Modify)->isEnabled());
            menu->close();
        }
        // 折叠全部 and 展开全部 from the menu, view and flags alike.
        w.RightClick(w.entries[1]);
        w.MenuAction(Item::CollapseAll)->trigger();
        form.TreeMenu().Menu()->close();
        QVERIFY(!form.OutputTree->isExpanded(w.IndexOf(w.group)) && !w.group->Expanded());
        QVERIFY(!w.first->Expanded());
        form.OutputTree->RevealNode(w.group);
        w.RightClick(w.group);
        QVERIFY(w.MenuAction(Item::ExpandAll)->isEnabled());
        w.MenuAction(Item::ExpandAll)->trigger();
        form.TreeMenu().Menu()->close();
        QVERIFY(form.OutputTree->isExpanded(w.IndexOf(w.entries[5])) && w.entries[5]->Expanded());
        QVERIFY(!form.OutputTree->HasCollapsedRows());
    }

    void theCatalogueFilterShowsMatchingLinesAndKeepsTicks() {
        EntriesWindow w;
        TestForm& form = *w.form;
        CheckListBox* box = form.ItemsBox;
        form.PageControl2->setCurrentIndex(1);
        box->SetTicked(CatalogueLine("Gold"), true);
        QCOMPARE(form.ItemsFilter->placeholderText(), QStringLiteral("筛选…"));
        form.ItemsFilter->setFocus();
        QTest::keyClicks(form.ItemsFilter, "rune");
        int shown = 0;
        for (int i = 0; i < box->LineCount(); ++i) shown += box->isRowHidden(i) ? 0 : 1;
        QCOMPARE(shown, 44);
        QVERIFY(box->isRowHidden(CatalogueLine("Gold")));
        QVERIFY(!box->isRowHidden(CatalogueLine("----- Runes -----")));
        QTest::mouseClick(form.TickAllButton, Qt::LeftButton);
        int ticked = 0;
        for (int i = 0; i < box->LineCount(); ++i) ticked += box->IsTicked(i) ? 1 : 0;
        QCOMPARE(ticked, 37 + 1);  // the shown entries, and Gold that stays ticked while hidden

        // A double-click on a heading unticks its section's lines shown, then ticks them again.
        const int runes = CatalogueLine("----- Runes -----");
        const QRect heading = box->visualRect(box->model()->index(runes, 0));
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, heading.center());
        QVERIFY(!box->IsTicked(runes + 1) && !box->IsTicked(runes + 33));
        QVERIFY(box->IsTicked(CatalogueLine("{Rune Bow} Magewrath")));
        QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, heading.center());
        QVERIFY(box->IsTicked(runes + 1) && box->IsTicked(runes + 33));

        QTest::keyClick(form.ItemsFilter, Qt::Key_Escape);
        QCOMPARE(form.ItemsFilter->text(), QString());
        QVERIFY(!box->isRowHidden(CatalogueLine("Gold")));
        // The label beside the buttons counts the ticked lines, and those the filter hides.
        QCOMPARE(form.TickCountLabel->text(), QStringLiteral("已选 38 项"));
        QTest::keyClicks(form.ItemsFilter, "Potion");
        int hidden = 0;
        for (int i = 0; i < box->LineCount(); ++i)
            hidden += box->IsTicked(i) && box->isRowHidden(i) ? 1 : 0;
        QVERIFY(hidden > 0);
        QCOMPARE(form.TickCountLabel->text(),
                 QStringLiteral("已选 38 项（其中 %1 项未显示）").arg(hidden));
        // 全不选 clears every tick, shown or hidden; 全选 above took only the lines shown.
        QTest::mouseClick(form.TickNoneButton, Qt::LeftButton);
        for (int i = 0; i < box->LineCount(); ++i) QVERIFY(!box->IsTicked(i));
        QCOMPARE(form.TickCountLabel->text(), QString());
        QTest::keyClick(form.ItemsFilter, Qt::Key_Escape);
        TickByMouse(box, CatalogueLine("Rejuvenation Potion"));
        QCOMPARE(form.TickCountLabel->text(), QStringLiteral("已选 1 项"));

        // Batch add takes what is ticked, and nothing hidden from an earlier filter; it says
        // how many it added.
        w.Click(w.second);
        const int before = form.Tree().ChildCount(w.second);
        QTest::mouseClick(form.BatchAdd, Qt::LeftButton);
        QCOMPARE(form.Tree().ChildCount(w.second), before + 1);
        QCOMPARE(w.Messages(),
                 (QStringList{"成功添加  Rejuvenation Potion", "批量添加：新增 1 项"}));
        for (int i = 0; i < box->LineCount(); ++i) QVERIFY(!box->IsTicked(i));
        QCOMPARE(form.TickCountLabel->text(), QString());

        // Lines that stand already are counted as left out.
        box->SetTicked(CatalogueLine("Rejuvenation Potion"), true);
        box->SetTicked(CatalogueLine("Gold"), true);
        QTest::mouseClick(form.BatchAdd, Qt::LeftButton);
        QCOMPARE(w.Messages().last(), QStringLiteral("批量添加：新增 1 项，跳过 1 项"));

        // Find in the catalogue passes over the lines the filter hides.
        form.ItemsFilter->setText(QStringLiteral("Gold"));
        form.PageControl2->setCurrentIndex(1);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(form.FindBar1->FindField, "Rune");
        QTest::keyClick(form.FindBar1->FindField, Qt::Key_Return);
        QCOMPARE(form.StatusBar1->currentMessage(), QStringLiteral("找不到“Rune”。"));
        form.FindBar1->FindField->selectAll();
        QTest::keyClicks(form.FindBar1->FindField, "gold");
        QTest::keyClick(form.FindBar1->FindField, Qt::Key_Return);
        // From the current line (the potion ticked above, now hidden) on.
        QCOMPARE(box->CurrentLine(), CatalogueLine("Gold"));
    }

    void theRowsDeleteBoxDefaultsToNo() {
        QtDialogs dialogs;
        QWidget parent;
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::Critical;
        QAbstractButton* chosen = nullptr;
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown) return;
            caption = shown->windowTitle();
            text = shown->text();
            icon = shown->icon();
            chosen = shown->defaultButton();
            QTest::keyClick(shown, Qt::Key_Return);
        });
        QVERIFY(!dialogs.ConfirmDeleteRows(&parent, 12, 70));
        QCOMPARE(caption, QStringLiteral("警告！"));
        QCOMPARE(text,
                 QStringLiteral("确定要删除选中的 12 项及其下的 70 行吗？（可用“撤销”恢复）"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QVERIFY(chosen);
    }

    // Random commands over random selections, then every step undone and redone: the bytes
    // of the start and of the end come back exactly.
    void randomCommandsOverSeveralRowsUndoToTheByte() {
        EntriesWindow w;
        TestForm& form = *w.form;
        // Eighty catalogue entries more, so that most random rows are entries or their lines.
        form.SelectTreeNode(w.first);
        for (int line = 0, ticked = 0; line < form.ItemsBox->LineCount() && ticked < 80; ++line)
            if (form.ItemsBox->IsEntryEnabled(line)) form.ItemsBox->SetTicked(line, true), ++ticked;
        form.BatchAdd->click();
        form.Document().ClearHistory();
        form.OutputTree->SetAllRowsExpanded(true);
        std::mt19937 random(20);
        const std::string start = Bytes(form);
        // Mostly entries and their lines: a group deleted early would leave little to work on.
        const auto pick = [&] {
            ConfigTree& tree = form.Tree();
            Node* node = nullptr;
            for (int tries = 0; tries < 3 && (!node || tree.NodeLevel(node) < 2); ++tries)
                node = tree.NodeAt(
                    static_cast<int>(random() % static_cast<unsigned>(tree.NodeCount())));
            return node;
        };
        const std::vector<PropertySetting> settings = PropertySettings();
        for (int i = 0; i < 300; ++i) {
            std::vector<Node*> rows;
            for (int k = 1 + static_cast<int>(random() % 6); k > 0; --k) rows.push_back(pick());
            form.OutputTree->SelectRows(rows, rows.front());
            QCoreApplication::processEvents();
            switch (random() % 7) {
                case 0:
                    w.dialogs.deleteAnswers.enqueue(random() % 4 != 0);
                    form.DeleteButton->click();
                    w.dialogs.deleteAnswers.clear();
                    break;
                case 1: form.CutActionExecute(); break;
                case 2: form.CopyActionExecute(); break;
                case 3:
                    form.SelectTreeNode(pick());
                    form.PasteActionExecute();
                    break;
                case 4: form.SetPropertyExecute(settings[random() % settings.size()]); break;
                default:
                    form.OutputTreeDragOver(w.IndexOf(pick()));
                    form.OutputTreeDragDrop();
                    break;
            }
        }
        QVERIFY(form.Document().StepCount() > 100);
        QVERIFY(w.dialogs.errors.isEmpty());
        const std::string end = Bytes(form);
        while (form.Document().CanUndo()) form.MenuUndo->trigger();
        QCOMPARE(Bytes(form), start);
        while (form.Document().CanRedo()) form.MenuRedo->trigger();
        QCOMPARE(Bytes(form), end);
    }
};

QTEST_MAIN(RowsWindowTest)
#include "rows_window_test.moc"
