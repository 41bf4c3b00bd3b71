// The window's history: every editing command undone and redone to the byte, and edits typed
// into the preview applied to the document.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <random>

#include "catalogue/item_catalogue.h"
#include "document/config_text.h"
#include "editing/ports.h"
#include "support/window_fixture.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/files/recent_files.h"
#include "ui/preview/preview_area.h"

using namespace gw;
using namespace gw::test;

namespace {

// A file with bytes that are no GBK characters, a lone CR and a lone LF.
const std::string kOddBytes =
    ";\xFF\x81\r\n[config]\r\na=\x81\x30\r\n;== x\rz\n[q\xFF]\r\nPickup=1\r\n";

std::string DocumentBytes(TestForm& form) { return PreviewTextOf(form.Tree()); }

// Types text at the very end of the preview, on a line of its own when asked.
void TypeAtEnd(PreviewArea* preview, const QString& text, bool newLine = false) {
    QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
    if (newLine) QTest::keyClick(preview, Qt::Key_Return);
    QTest::keyClicks(preview, text);
}

// Ticks the catalogue lines from first on that can be ticked, count of them.
void TickCatalogue(CheckListBox* box, int first, int count) {
    for (int row = first; row < box->LineCount() && count > 0; ++row) {
        if (!box->IsEntryEnabled(row)) continue;
        box->SetTicked(row, true);
        --count;
    }
}

// One random command through the window's own handlers, on a random node.
void RandomCommand(Window& w, std::mt19937& random) {
    TestForm& form = *w.form;
    ConfigTree& tree = form.Tree();
    Node* node = tree.NodeAt(static_cast<int>(random() % static_cast<unsigned>(tree.NodeCount())));
    form.SelectTreeNode(node);
    const std::string name = "n" + std::to_string(random() % 100000);
    switch (random() % 10) {
        case 0:
        case 1:
            for (int box = 0; box < kPropertyBoxCount; ++box)
                if (box != kTypeBox) form.CheckListBox1->SetTicked(box, random() % 2);
            form.ItemNameEdit->setText(QString::fromStdString(name));
            form.AddButton->click();
            break;
        case 2:
            form.ItemNameEdit->setText(QString::fromStdString(name));
            form.ModifyButton->click();
            break;
        case 3:
            w.dialogs.deleteAnswers.enqueue(random() % 4 != 0);
            form.DeleteButton->click();
            break;
        case 4:
            TickCatalogue(form.ItemsBox, static_cast<int>(random() % 300), 3);
            form.BatchAdd->click();
            break;
        case 5:
            form.GroupNameEdit->setText(QString::fromStdString(name));
            (random() % 2 ? form.AddGroupButton : form.SubGroupButton)->click();
            break;
        case 6:
            form.GroupNameEdit->setText(QString::fromStdString(name));
            form.ChangeGroupButton->click();
            break;
        case 7: form.Action("TreeViewDblClickAction")->trigger(); break;
        case 8: {
            Node* target =
                tree.NodeAt(static_cast<int>(random() % static_cast<unsigned>(tree.NodeCount())));
            form.OutputTreeDragOver(w.IndexOf(target));
            form.OutputTreeDragDrop();
            break;
        }
        default: {
            // Now and then (each keeps a whole old document) type into the preview, then go
            // back to the tree, which applies it.
            if (random() % 5 != 0) break;
            form.MenuPreeview->trigger();
            TypeAtEnd(form.OutputMemo, ";typed " + QString::fromStdString(name), true);
            form.PageControl1->setCurrentIndex(0);
            break;
        }
    }
}

void UndoAll(TestForm& form) {
    while (form.Document().CanUndo()) form.MenuUndo->trigger();
}
void RedoAll(TestForm& form) {
    while (form.Document().CanRedo()) form.MenuRedo->trigger();
}

}  // namespace

class HistoryTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir.isValid()); }

    void undoAndRedoAllGiveTheExactBytes_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("batchAddAll");
        QTest::newRow("default document") << QByteArray() << false;
        QTest::newRow("1,600 lines from batch add") << QByteArray() << true;
        QTest::newRow("odd bytes") << QByteArray::fromStdString(kOddBytes) << false;
    }
    void undoAndRedoAllGiveTheExactBytes() {
        QFETCH(QByteArray, file);
        QFETCH(bool, batchAddAll);
        Window w;
        TestForm& form = *w.form;
        if (!file.isEmpty()) {
            const QString path = dir.filePath("odd.ini");
            WriteFile(path, file);
            w.Open(path);
        }
        if (batchAddAll) {
            form.SelectTreeNode(form.Tree().ChildAt(w.NodeAt(8), 0));
            TickCatalogue(form.ItemsBox, 0, 245);
            form.BatchAdd->click();
            QVERIFY(form.Tree().NodeCount() > 1600);
            form.Document().ClearHistory();
        }
        std::mt19937 random(7);
        const std::string start = DocumentBytes(form);
        for (int i = 0; i < 400; ++i) {
            RandomCommand(w, random);
            // Now and then undo a few and go on from there: the undone steps are dropped.
            if (random() % 20 == 0)
                for (int k = 0; k < 2; ++k) form.MenuUndo->trigger();
        }
        QVERIFY(form.Document().StepCount() > 40);
        const std::string end = DocumentBytes(form);
        UndoAll(form);
        QCOMPARE(DocumentBytes(form), start);
        RedoAll(form);
        QCOMPARE(DocumentBytes(form), end);
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    // Steps that hold a whole old document are bounded: the oldest go, with all before them.
    void documentStepsAreBounded() {
        Window w;
        TestForm& form = *w.form;
        form.SelectTreeNode(form.Tree().ChildAt(w.NodeAt(8), 0));
        TickCatalogue(form.ItemsBox, 0, 245);
        form.BatchAdd->click();
        const std::size_t nodes = static_cast<std::size_t>(form.Tree().NodeCount());
        for (int i = 0; i < 30; ++i) {
            form.MenuPreeview->trigger();
            TypeAtEnd(form.OutputMemo, ";x");
            form.PageControl1->setCurrentIndex(0);
        }
        QVERIFY(form.Document().HeldDocumentNodes() <=
                ConfigDocument::kDocumentsKept * std::max<std::size_t>(nodes, 4096));
        QVERIFY(form.Document().StepCount() < 30);
        const std::string end = DocumentBytes(form);
        UndoAll(form);
        RedoAll(form);
        QCOMPARE(DocumentBytes(form), end);
        QVERIFY(form.IsModified());
    }

    void undoPutsBackTheSelectionAndTheNodeActedOn() {
        Window w;
        TestForm& form = *w.form;
        Node* group = w.NodeAt(8);
        w.Click(group);
        QVERIFY(!form.MenuUndo->isEnabled());
        w.dialogs.deleteAnswers.enqueue(true);
        QTest::mouseClick(form.DeleteButton, Qt::LeftButton);
        QVERIFY(form.MenuUndo->isEnabled());
        QVERIFY(form.CurrentNode() != group);
        QTest::keyClick(form.OutputTree, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.NodeAt(8), group);  // the very node, moved back
        QCOMPARE(form.CurrentNode(), group);
        QCOMPARE(w.Model()->NodeOf(form.OutputTree->currentIndex()), group);
        QVERIFY(form.MenuRedo->isEnabled());
        QTest::keyClick(form.OutputTree, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(w.NodeAt(8) != group);
        // A delete answered No, a refused add: no step.
        const int steps = form.Document().StepCount();
        w.Click(w.NodeAt(8));
        w.dialogs.deleteAnswers.enqueue(false);
        QTest::mouseClick(form.DeleteButton, Qt::LeftButton);
        QCOMPARE(form.Document().StepCount(), steps);
    }

    // A text field's Ctrl+Z undoes its own typing first, and the document's step when it has
    // none of its own.
    void textFieldsUndoTheirOwnTypingFirst() {
        Window w;
        TestForm& form = *w.form;
        w.Click(w.NodeAt(8));
        form.GroupNameEdit->setText("G");
        QTest::mouseClick(form.AddGroupButton, Qt::LeftButton);
        QCOMPARE(form.Document().StepIndex(), 1);
        form.PageControl2->setCurrentIndex(0);
        form.GroupNameEdit->setFocus();
        QTest::keyClick(form.GroupNameEdit, Qt::Key_End);
        QTest::keyClicks(form.GroupNameEdit, "x");
        QTest::keyClick(form.GroupNameEdit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.GroupNameEdit->text(), QStringLiteral("G"));
        QCOMPARE(form.Document().StepIndex(), 1);
        QTest::keyClick(form.GroupNameEdit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.Document().StepIndex(), 0);
        QTest::keyClick(form.GroupNameEdit, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(form.GroupNameEdit->text(), QStringLiteral("Gx"));  // the field's redo first
        QTest::keyClick(form.GroupNameEdit, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(form.Document().StepIndex(), 1);
    }

    void theToggleLineOfThePreviewComesBack() {
        Window w;
        TestForm& form = *w.form;
        ConfigTree& tree = form.Tree();
        Node* entry = tree.AppendChild(tree.ChildAt(w.NodeAt(8), 0), "[Gold]");
        Node* flag = tree.AppendChild(entry, "Pickup=1");
        form.MenuPreeview->trigger();
        const std::string before = form.PreviewBytes();
        form.PageControl1->setCurrentIndex(0);
        form.SelectTreeNode(flag);
        form.Action("TreeViewDblClickAction")->trigger();
        QVERIFY(form.PreviewBytes() != before);
        form.MenuUndo->trigger();
        QCOMPARE(flag->Text(), std::string("Pickup=1"));
        QCOMPARE(form.PreviewBytes(), before);
    }

    // What is typed into the preview is part of the document.
    void previewEditsAreApplied() {
        Window w;
        TestForm& form = *w.form;
        const QString path = dir.filePath("typed.ini");
        WriteFile(path, "[config]\r\n");
        w.Open(path);
        QTest::keyClick(&form, Qt::Key_W, Qt::ControlModifier);  // the preview page
        TypeAtEnd(form.OutputMemo, ";typed");
        QVERIFY(form.IsModified());
        // Undone in the preview: nothing to apply.
        QTest::keyClick(form.OutputMemo, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!form.IsModified());
        form.PageControl1->setCurrentIndex(0);
        QCOMPARE(form.Document().StepCount(), 0);
        // Typed, then the tree page: the tree shows it, as one step.
        form.PageControl1->setCurrentIndex(1);
        TypeAtEnd(form.OutputMemo, ";typed");
        form.PageControl1->setCurrentIndex(0);
        QCOMPARE(form.Tree().RootAt(form.Tree().RootCount() - 1)->Text(), std::string(";typed"));
        QCOMPARE(form.Document().StepCount(), 1);
        // Typed, then Save: the file holds it.
        form.PageControl1->setCurrentIndex(1);
        TypeAtEnd(form.OutputMemo, ";more", true);
        QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(ReadFile(path).endsWith(";typed\r\n;more\r\n"));
        QVERIFY(!form.IsModified());
    }

    // 编辑 › 撤销 and 重做 with the preview shown take back its own typing first, as its
    // Ctrl+Z does, and the document's steps only after that.
    void theMenuUndoesThePreviewsTypingFirst() {
        Window w;
        TestForm& form = *w.form;
        form.SelectTreeNode(w.NodeAt(0));
        form.GroupNameEdit->setText("G");
        form.AddGroupButton->click();
        QCOMPARE(form.Document().StepIndex(), 1);
        form.PageControl1->setCurrentIndex(1);
        const std::string shown = form.OutputMemo->Text();
        TypeAtEnd(form.OutputMemo, ";typed");

        form.MenuUndo->trigger();
        QCOMPARE(form.OutputMemo->Text(), shown);
        QCOMPARE(form.Document().StepIndex(), 1);
        form.MenuRedo->trigger();
        QCOMPARE(form.OutputMemo->Text(), shown + ";typed");
        QCOMPARE(form.Document().StepIndex(), 1);
        form.MenuUndo->trigger();
        form.MenuUndo->trigger();
        QCOMPARE(form.Document().StepIndex(), 0);
        QVERIFY(!form.OutputMemo->Text().ends_with(";typed"));
    }

    // A command run while typing in the preview waits to be applied takes that typing in
    // first, as a step of its own. Applied only later, when the tree page comes back, the
    // typed text (the document from before the command) would replace what the command did.
    void aCommandAppliesThePreviewsTypingBeforeItRuns() {
        Window w;
        TestForm& form = *w.form;
        w.Click(w.NodeAt(0));
        form.PageControl1->setCurrentIndex(1);
        TypeAtEnd(form.OutputMemo, ";typed", true);
        form.GroupNameEdit->setText("G");
        form.AddGroupButton->click();
        QVERIFY(w.FindNode(";typed"));
        const std::string afterCommand = DocumentBytes(form);
        const int steps = form.Document().StepCount();
        form.PageControl1->setCurrentIndex(0);
        QCOMPARE(DocumentBytes(form), afterCommand);
        QCOMPARE(form.Document().StepCount(), steps);
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(HistoryTest)
#include "history_test.moc"
