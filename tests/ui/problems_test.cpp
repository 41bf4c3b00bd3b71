// 检查文件 through the real window: the problems list under the tree, its keys, its fixes in
// one undo step, and what Save says of the findings.
#include <QDockWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <random>
#include <tuple>

#include "catalogue/file_check.h"
#include "document/config_text.h"
#include "support/window_fixture.h"
#include "ui/check/problems_panel.h"

using namespace gw;
using namespace gw::test;

namespace {

// A misspelt key, a conflicting Log, a flag with a zero in front, an entry without its closing
// empty line, and an entry twice.
const QByteArray kProblems = kBanner +
                             "\r\n[config]\r\n"
                             ";=============== G ===============\r\n"
                             ";--------------- S ---------------\r\n"
                             "[Axe]\r\n"      // 5
                             "Log=1\r\n"      // 6
                             "Log=0\r\n"      // 7: conflict
                             "Pikcup=1\r\n"   // 8: unknown key
                             "Pickup=01\r\n"  // 9: flag value, fixable
                             "\r\n"           // 10
                             "[Bow]\r\n"      // 11: not closed, fixable
                             "Pickup=1\r\n"   // 12
                             "[axe]\r\n"      // 13: duplicate
                             "\r\n";
const QByteArray kFixed = kBanner +
                          "\r\n[config]\r\n"
                          ";=============== G ===============\r\n"
                          ";--------------- S ---------------\r\n"
                          "[Axe]\r\nLog=1\r\nLog=0\r\nPikcup=1\r\nPickup=1\r\n\r\n"
                          "[Bow]\r\nPickup=1\r\n\r\n"
                          "[axe]\r\n\r\n";

// Chooses the entry of the problems list's context menu by its object name once the menu is
// open (looked for on every round of the menu's own event loop).
void ChooseInMenu(const QString& name) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, name] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions()) {
            if (action->objectName() != name) continue;
            QVERIFY(action->isEnabled());
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
        menu->close();
        QFAIL(qPrintable(name));
    });
    timer->start(0);
}

QString Cell(QTreeView* list, int row, int column) {
    return list->model()->index(row, column).data().toString();
}

}  // namespace

class ProblemsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString WriteProblems() {
        const QString path = dir.filePath(QStringLiteral("problems.ini"));
        WriteFile(path, kProblems);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void f7ListsTheFindingsAndReturnAndF8GoToTheirRows() {
        Window w;
        w.Open(WriteProblems());
        TestForm* form = w.form.get();
        auto* panel = form->findChild<ProblemsPanel*>();
        auto* list = form->findChild<QTreeView*>(QStringLiteral("ProblemsList"));
        QVERIFY(panel && list);
        QVERIFY(!panel->isVisible());

        form->OutputTree->setFocus();
        QTest::keyClick(form->OutputTree, Qt::Key_F7);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->windowTitle(), QStringLiteral("问题（5）"));
        QStringList lines;
        for (int i = 0; i < list->model()->rowCount(); ++i) lines << Cell(list, i, 0);
        QCOMPARE(lines, (QStringList{"7", "8", "9", "11", "13"}));
        QCOMPARE(Cell(list, 0, 1), QStringLiteral("Log 的值互相矛盾：第 6 行为 1，第 7 行为 0"));
        QVERIFY(list->hasFocus());

        // Return on the second finding makes its row, inside a collapsed entry, current.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(form->CurrentNode(), w.FindNode("Pikcup=1"));
        QVERIFY(form->OutputTree->isExpanded(w.IndexOf(w.FindNode("[Axe]"))));
        // F8 goes on to the next, Shift+F8 back, wrapping round at the ends.
        QTest::keyClick(list, Qt::Key_F8);
        QCOMPARE(form->CurrentNode(), w.FindNode("Pickup=01"));
        QTest::keyClick(form->OutputTree, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(form->CurrentNode(), w.FindNode("Pikcup=1"));
        QTest::keyClick(form->OutputTree, Qt::Key_F8, Qt::ShiftModifier);
        QTest::keyClick(form->OutputTree, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(form->CurrentNode(), w.FindNode("[axe]"));

        // An edit follows into the list: the flag toggle on the conflicting line.
        w.DoubleClick(w.FindNode("Log=0"));
        QCOMPARE(panel->windowTitle(), QStringLiteral("问题（5）"));
        QCOMPARE(Cell(list, 0, 1), QStringLiteral("Log 重复：与第 6 行相同"));
    }

    void fixAllIsOneStepThatOneUndoTakesBack() {
        Window w;
        const QString path = WriteProblems();
        w.Open(path);
        TestForm* form = w.form.get();
        auto* panel = form->findChild<ProblemsPanel*>();
        auto* list = form->findChild<QTreeView*>(QStringLiteral("ProblemsList"));
        form->MenuCheck->trigger();
        QCOMPARE(list->model()->rowCount(), 5);

        ChooseInMenu(QStringLiteral("FixAllFindings"));
        emit list->customContextMenuRequested(
            list->visualRect(list->model()->index(0, 0)).center());
        QCOMPARE(form->MessageMemo->toPlainText().split('\n').last(),
                 QStringLiteral("已修复 2 处"));
        QCOMPARE(panel->windowTitle(), QStringLiteral("问题（3）"));
        QCOMPARE(PreviewTextOf(form->Tree()), kFixed.toStdString());

        form->MenuUndo->trigger();
        QCOMPARE(panel->windowTitle(), QStringLiteral("问题（5）"));
        QCOMPARE(PreviewTextOf(form->Tree()), kProblems.toStdString());
        QVERIFY(!form->MenuUndo->isEnabled());

        // One fix alone, from the finding's own menu.
        ChooseInMenu(QStringLiteral("FixFinding"));
        emit list->customContextMenuRequested(
            list->visualRect(list->model()->index(2, 0)).center());
        QCOMPARE(form->MessageMemo->toPlainText().split('\n').last(),
                 QStringLiteral("已修复 1 处"));
        QCOMPARE(w.FindNode("Pickup=01"), nullptr);
        QVERIFY(w.FindNode("[Bow]"));
        QCOMPARE(panel->windowTitle(), QStringLiteral("问题（4）"));
    }

    // The list follows the check row by row through the window's own commands (flag toggles
    // by double-click, 删除, 全部修复, undo, redo): after each, its rows are what a fresh check
    // of the document finds, line numbers and messages too.
    void theListStaysInStepWithAFreshCheckThroughRandomEdits() {
        QByteArray file = kBanner + "\r\n[config]\r\n";
        const char* names[] = {"Axe", "Bow", "axe", "Cap", "Orb", "bow", "Gem", "Cap"};
        for (int g = 0; g < 3; ++g) {
            file += ";=============== G" + QByteArray::number(g) + " ===============\r\n";
            file += ";--------------- S ---------------\r\n";
            for (int e = 0; e < 8; ++e) {
                file += QByteArray("[") + names[e] + "]\r\nLog=1\r\n";
                if (e % 2) file += "Log=0\r\n";
                if (e % 3 == 0) file += "Pickup=01\r\n";
                if (e % 4 == 1) file += "Pikcup=1\r\n";
                file += "Identified=1\r\n";
                if (e != 5) file += "\r\n";
            }
        }
        WindowWithFile w(dir.filePath(QStringLiteral("many.ini")), file);
        TestForm* form = w.form.get();
        auto* panel = form->findChild<ProblemsPanel*>();
        auto* list = form->findChild<QTreeView*>(QStringLiteral("ProblemsList"));
        form->MenuCheck->trigger();
        auto key = [](const Finding& f) { return std::tuple(f.line, int(f.kind), f.message); };
        auto sorted = [&](std::vector<Finding> findings) {
            std::vector<std::tuple<int, int, std::string>> keys;
            for (const Finding& f : findings) keys.push_back(key(f));
            std::sort(keys.begin(), keys.end());
            return keys;
        };
        std::mt19937 random(30);
        for (int step = 0; step < 300; ++step) {
            ConfigTree& tree = form->Tree();
            const int choice = static_cast<int>(random() % 10);
            if (choice < 5) {
                // A flag line, toggled as the user does.
                std::vector<Node*> flags;
                tree.ForEachInPreorder(nullptr, [&](Node* n) {
                    if (n->Text().rfind("Log=", 0) == 0 || n->Text().rfind("Identified=", 0) == 0)
                        flags.push_back(n);
                });
                if (!flags.empty()) w.DoubleClick(flags[random() % flags.size()]);
            } else if (choice == 5 && tree.NodeCount() > 20) {
                Node* node = tree.NodeAt(static_cast<int>(3 + random() % (tree.NodeCount() - 3)));
                w.Click(node);
                w.dialogs.deleteAnswers.enqueue(true);
                if (form->DeleteButton->isEnabled())
                    QTest::mouseClick(form->DeleteButton, Qt::LeftButton);
                w.dialogs.deleteAnswers.clear();
            } else if (choice == 6 && step % 7 == 0) {
                form->MenuCheck->trigger();
                if (list->model()->rowCount() == 0) continue;
                ChooseInMenu(QStringLiteral("FixAllFindings"));
                // Only when some finding has a fix: otherwise the menu item is off.
                const auto shown = panel->Shown();
                if (std::none_of(shown.begin(), shown.end(),
                                 [](const Finding& f) { return f.fix.has_value(); })) {
                    QApplication::processEvents();
                    continue;
                }
                emit list->customContextMenuRequested(
                    list->visualRect(list->model()->index(0, 0)).center());
            } else if (choice < 9) {
                if (form->MenuUndo->isEnabled()) form->MenuUndo->trigger();
            } else {
                if (form->MenuRedo->isEnabled()) form->MenuRedo->trigger();
            }
            const std::vector<Finding> fresh = CheckTree(form->Tree());
            const std::vector<Finding> shown = panel->Shown();
            if (sorted(shown) != sorted(fresh))
                QFAIL(qPrintable(QStringLiteral("step %1").arg(step)));
            // What the list paints: its rows in file order with their numbers.
            QCOMPARE(list->model()->rowCount(), static_cast<int>(fresh.size()));
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                QCOMPARE(Cell(list, row, 0).toInt(), shown[static_cast<std::size_t>(row)].line);
                if (row) QVERIFY(shown[row - 1].line <= shown[row].line);
            }
            QCOMPARE(panel->windowTitle(), QStringLiteral("问题（%1）").arg(fresh.size()));
        }
    }

    void saveSaysHowManyFindingsTheModuleWouldMisread() {
        Window w;
        const QString path = WriteProblems();
        w.Open(path);
        TestForm* form = w.form.get();
        // Nothing checked yet: Save starts the check. Kinds 1 to 4: the conflict, the flag
        // value and the duplicate.
        form->MenuSave->trigger();
        QCOMPARE(ReadFile(path), kProblems);
        QCOMPARE(form->StatusBar1->currentMessage(),
                 QStringLiteral("已保存；文件中有 3 处问题（F7 查看）"));
    }
};

QTEST_MAIN(ProblemsTest)
#include "problems_test.moc"
