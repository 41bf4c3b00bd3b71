// Find through the real window: the find bar, the Edit menu's keys, and the three places it
// searches (the tree, the preview, the catalogue list).
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <vector>

#include "catalogue/item_catalogue.h"
#include "support/window_fixture.h"
#include "ui/catalogue/catalogue_filter.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/find/find_bar.h"
#include "ui/preview/preview_area.h"
#include "ui/text/gbk_codec.h"

using namespace gw;
using namespace gw::test;

namespace {

// Two groups; every subgroup and entry starts collapsed after Open.
const QByteArray kDocument =
    "[config]\r\n"
    "PickupRadius=12\r\n"
    ";=============== Runes ===============\r\n"
    ";--------------- Low Runes ---------------\r\n"
    "[El Rune]\r\n"
    "Code=\"r01\"\r\n"
    "Pickup=1\r\n"
    "\r\n"
    "[Eld Rune]\r\n"
    "Code=\"r02\"\r\n"
    "Pickup=1\r\n"
    "\r\n"
    ";=============== Gold ===============\r\n"
    ";--------------- Money ---------------\r\n"
    "[Gold]\r\n"
    "Code=\"gld\"\r\n"
    "Pickup=1\r\n"
    "\r\n";

// The Eld Rune entry exactly as it stands in the saved file, blank line included, so that deleting
// the entry must remove these bytes and no others.
const QByteArray kEldRuneLines = "[Eld Rune]\r\nCode=\"r02\"\r\nPickup=1\r\n\r\n";

// Text as an input method delivers it, the way Chinese characters arrive.
void Commit(QWidget* widget, const QString& text) {
    // QTest::keyClicks sends one key per character; a commit string reaches the field in one
    // piece.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Where every control of the client area stands in the window, and its size.
QMap<QObject*, QRect> ControlPlaces(TestForm* form) {
    // Positions are mapped to the form's coordinates, so a move of any parent shows as a change in
    // every child.
    QMap<QObject*, QRect> places;
    for (QWidget* widget : form->centralWidget()->findChildren<QWidget*>())
        places.insert(widget, QRect(widget->mapTo(form, QPoint(0, 0)), widget->size()));
    // findChildren leaves out the central widget itself, so it is added by its geometry.
    places.insert(form->centralWidget(), form->centralWidget()->geometry());
    return places;
}

}  // namespace

class FindTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void ctrlFShowsTheBarBelowTheControlsAndEscapeGivesTheFocusBack() {
        Window w;
        TestForm* form = w.form.get();
        QCOMPARE(form->MenuEdit->title(), QStringLiteral("编辑(&E)"));
        // The Edit menu must sit just before the MenuClose action on the menu bar, and hold Find,
        // Find Next and Find Previous in that order.
        QCOMPARE(form->menuBar()->actions().indexOf(form->MenuEdit->menuAction()),
                 form->menuBar()->actions().indexOf(form->MenuClose) - 1);
        const QList<QAction*> items = form->MenuEdit->actions();
        QCOMPARE(items.mid(items.indexOf(form->MenuFind), 3),
                 (QList<QAction*>{form->MenuFind, form->MenuFindNext, form->MenuFindPrevious}));
        // Taken before the bar first shows, to prove below that showing and hiding it moves no
        // control.
        const QMap<QObject*, QRect> before = ControlPlaces(form);
        const int height = form->height();
        QVERIFY(!form->FindBar1->isVisible());

        form->OutputTree->setFocus();
        QTest::keyClick(form->OutputTree, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(form->FindBar1->isVisible());
        QCOMPARE(QApplication::focusWidget(), form->FindBar1->FindField);
        QCOMPARE(form->FindBar1->FindLabel->text(), QStringLiteral("查找内容:"));
        QCOMPARE(form->FindBar1->NextButton->text(), QStringLiteral("下一个"));
        QCOMPARE(form->FindBar1->PreviousButton->text(), QStringLiteral("上一个"));
        QTest::qWait(0);  // the status bar lays its widgets out
        // No control moves or shrinks; the bar lies in the status bar, below all of them.
        QCOMPARE(ControlPlaces(form), before);
        const QRect bar(form->FindBar1->mapTo(form, QPoint(0, 0)), form->FindBar1->size());
        // The bar starts at or below the bottom of the client area.
        QVERIFY(bar.top() >= form->centralWidget()->geometry().bottom());
        QVERIFY(form->StatusBar1->geometry().contains(bar));
        // The field keeps at least its minimum height inside the status bar.
        QVERIFY(form->FindBar1->FindField->height() >=
                form->FindBar1->FindField->minimumSizeHint().height());

        // Escape hides the bar and hands the focus back to the tree, which had it before Ctrl+F.
        QTest::keyClick(form->FindBar1->FindField, Qt::Key_Escape);
        QVERIFY(!form->FindBar1->isVisible());
        QCOMPARE(QApplication::focusWidget(), form->OutputTree);
        // The window keeps its height whether the bar shows or not.
        QCOMPARE(form->height(), height);
        QTest::qWait(0);
        QCOMPARE(ControlPlaces(form), before);
    }

    void findsAnEntryInsideACollapsedSubtreeAndShowsItInThePanel() {
        Window w;
        OpenDocument(w);
        TestForm* form = w.form.get();
        // Eld Rune's parent is the Low Runes subgroup and its grandparent the Runes group; both
        // start collapsed in the view and in the nodes' own state.
        Node* eld = w.FindNode("[Eld Rune]");
        Node* low = form->Tree().NodeParent(eld);
        Node* runes = form->Tree().NodeParent(low);
        QVERIFY(!form->OutputTree->isExpanded(w.IndexOf(runes)) && !runes->Expanded());

        form->OutputTree->setFocus();
        QTest::keyClick(form->OutputTree, Qt::Key_F, Qt::ControlModifier);
        // Mixed case, so the match must ignore case.
        QTest::keyClicks(form->FindBar1->FindField, "eld RUNE");
        QTest::keyClick(form->FindBar1->FindField, Qt::Key_Return);

        // Each ancestor is expanded both in the view and in the node.
        for (Node* ancestor : {runes, low}) {
            QVERIFY(form->OutputTree->isExpanded(w.IndexOf(ancestor)));
            QVERIFY(ancestor->Expanded());
        }
        const QModelIndex index = w.IndexOf(eld);
        QCOMPARE(form->OutputTree->currentIndex(), index);
        QVERIFY(form->OutputTree->selectionModel()->isSelected(index));
        // The found row lies in the viewport, so it was scrolled into view.
        QVERIFY(
            form->OutputTree->viewport()->rect().intersects(form->OutputTree->visualRect(index)));
        QCOMPARE(form->CurrentNode(), eld);
        // The panel shows the entry name without its brackets, and Modify is available.
        QCOMPARE(form->ItemNameEdit->text(), QStringLiteral("Eld Rune"));
        QVERIFY(form->ModifyButton->isEnabled());
        // A first match sets no status message.
        QCOMPARE(form->StatusBar1->currentMessage(), QString());
        QCOMPARE(QApplication::focusWidget(), form->FindBar1->FindField);

        // The only match again, after wrapping around.
        QTest::keyClick(form->FindBar1->FindField, Qt::Key_Return);
        QCOMPARE(form->CurrentNode(), eld);
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral("已到达末尾，从头继续查找。"));
    }

    void deleteAfterFindRemovesTheFoundEntry() {
        Window w;
        const QString path = OpenDocument(w);
        TestForm* form = w.form.get();
        // Save first, so the file holds the document in the program's own output bytes to compare
        // against.
        form->MenuSave->trigger();
        const QByteArray saved = ReadFile(path);
        QVERIFY(saved.contains(kEldRuneLines));
        // Back to page 0 so that Ctrl+F finds in the tree.
        form->PageControl1->setCurrentIndex(0);  // Save showed the preview

        QTest::keyClick(form, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(form->FindBar1->FindField, "Eld Rune");
        QTest::keyClick(form->FindBar1->FindField, Qt::Key_Return);
        w.dialogs.deleteAnswers.enqueue(true);
        // One delete question answered yes removes the found entry.
        QTest::mouseClick(form->DeleteButton, Qt::LeftButton);
        QCOMPARE(w.dialogs.deleteQuestions, 1);
        QVERIFY(!w.FindNode("[Eld Rune]"));
        form->MenuSave->trigger();
        // The second save differs from the first only by the entry's lines.
        QCOMPARE(ReadFile(path), QByteArray(saved).replace(kEldRuneLines, ""));
    }

    void stepsWithF3AndShiftF3AndTellsWrapsAndMisses() {
        Window w;
        OpenDocument(w);
        TestForm* form = w.form.get();
        QStatusBar* status = form->StatusBar1;
        QLineEdit* field = form->FindBar1->FindField;
        form->OutputTree->setFocus();

        // F3 with nothing to look for opens the bar; Return on an empty field says so.
        QTest::keyClick(form->OutputTree, Qt::Key_F3);
        QVERIFY(form->FindBar1->isVisible());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(status->currentMessage(), QStringLiteral("请输入要查找的内容。"));
        QCOMPARE(form->CurrentNode(), nullptr);

        // The text stays when the bar closes; F3 and Shift+F3 go on with it.
        QTest::keyClicks(field, "rune");
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), form->OutputTree);
        const auto current = [&] { return form->CurrentNode()->Text(); };
        QTest::keyClick(form->OutputTree, Qt::Key_F3);
        // Matches in order: the Runes heading, the Low Runes heading, [El Rune], [Eld Rune];
        // [config] and the Gold part hold no "rune", so the first F3 lands on the Runes heading.
        QCOMPARE(current(), ";=============== Runes ===============");
        QTest::keyClick(form->OutputTree, Qt::Key_F3);
        QCOMPARE(current(), ";--------------- Low Runes ---------------");
        QTest::keyClick(form->OutputTree, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(current(), ";=============== Runes ===============");
        QCOMPARE(status->currentMessage(), QString());
        // Shift+F3 from the first match wraps to the last, [Eld Rune], and says it wrapped past
        // the beginning.
        QTest::keyClick(form->OutputTree, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(current(), "[Eld Rune]");
        QCOMPARE(status->currentMessage(), QStringLiteral("已到达开头，从末尾继续查找。"));
        // F3 from the last match wraps to the first.
        QTest::keyClick(form->OutputTree, Qt::Key_F3);
        QCOMPARE(current(), ";=============== Runes ===============");
        QCOMPARE(status->currentMessage(), QStringLiteral("已到达末尾，从头继续查找。"));

        // Ctrl+F brings the last searched text back, selected; a miss names the text as typed.
        QTest::keyClick(form->OutputTree, Qt::Key_F, Qt::ControlModifier);
        // Ctrl+F restores "rune" selected, so the next typing replaces it.
        QCOMPARE(field->text(), QStringLiteral("rune"));
        QCOMPARE(field->selectedText(), QStringLiteral("rune"));
        QTest::keyClicks(field, "Silver Rune");
        QTest::mouseClick(form->FindBar1->NextButton, Qt::LeftButton);
        // The miss message quotes the text as typed; the current node and the focus stay put.
        QCOMPARE(status->currentMessage(), QStringLiteral("找不到“Silver Rune”。"));
        QCOMPARE(current(), ";=============== Runes ===============");
        QCOMPARE(QApplication::focusWidget(), field);
        // The close button acts as Escape does.
        QTest::mouseClick(form->FindBar1->CloseButton, Qt::LeftButton);
        QVERIFY(!form->FindBar1->isVisible());
        QCOMPARE(QApplication::focusWidget(), form->OutputTree);
    }

    void findsInThePreviewFromTheCaret() {
        Window w;
        TestForm* form = w.form.get();
        std::string text;
        const std::string word = EncodeGbk(u"编辑");
        for (int i = 0; i < 300; ++i) {
            // Line 7 holds the bytes of 编辑 from the trail byte of a pair on: no match.
            if (i == 7) text += "\xB1\xB1\xE0\xBC\xAD";
            if (i == 10 || i == 250)
                text +=
                    "Description=\xFF"
                    "c3 " +
                    word;
            text += "\r\n";
        }
        form->PageControl1->setCurrentIndex(1);
        // The preview gets the bytes directly, with the caret at the start.
        form->SetPreviewBytes(text);
        form->OutputMemo->setFocus();
        QTest::keyClick(form->OutputMemo, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(form->FindBar1->isVisible());
        // The field shows the committed characters unchanged.
        Commit(form->FindBar1->FindField, QStringLiteral("编辑"));
        QLineEdit* field = form->FindBar1->FindField;
        QCOMPARE(field->text(), QStringLiteral("编辑"));

        const auto selection = [&] {
            // SelectionBytes gives both ends as a line number and a byte offset within it.
            const auto [start, end] = form->OutputMemo->SelectionBytes();
            return std::vector<std::size_t>{start.line, start.offset, end.line, end.offset};
        };
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(selection(), (std::vector<std::size_t>{10, 16, 10, 20}));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(selection(), (std::vector<std::size_t>{250, 16, 250, 20}));
        const int top = form->OutputMemo->verticalScrollBar()->value();
        QVERIFY(top > 200 && top <= 250);
        QCOMPARE(form->StatusBar1->currentMessage(), QString());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(selection(), (std::vector<std::size_t>{10, 16, 10, 20}));
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral("已到达末尾，从头继续查找。"));
        // Shift+Return searches backwards, wrapping from the first match to the last.
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(selection(), (std::vector<std::size_t>{250, 16, 250, 20}));
        QCOMPARE(form->StatusBar1->currentMessage(),
                 QStringLiteral("已到达开头，从末尾继续查找。"));
        QCOMPARE(form->PreviewBytes(), text);  // finding changes no byte
    }

    void findsInTheCatalogueWhenItHadTheFocus() {
        // A picture for the line to be found, so that the refreshed picture shows.
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir(dir.path()).mkpath("Items"));
        QImage picture(20, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.filePath("Items/{Shako} Harlequin Crest.bmp"), "BMP"));
        QDir::setCurrent(dir.path());
        Window w;
        QDir::setCurrent(cwd);
        TestForm* form = w.form.get();
        CheckListBox* box = form->ItemsBox;
        int shako = -1;
        // The row of the catalogue line that the search should reach.
        for (std::size_t i = 0; i < ItemCatalogue::LineCount(); ++i)
            if (ItemCatalogue::LineAt(i) == "{Shako} Harlequin Crest") shako = static_cast<int>(i);
        // Found, and not on the first row.
        QVERIFY(shako > 0);

        // Page 1 shows the catalogue list, which takes the focus before Ctrl+F.
        form->PageControl2->setCurrentIndex(1);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(form->FindBar1->FindField, "HARLEQUIN");
        QTest::keyClick(form->FindBar1->FindField, Qt::Key_Return);
        // The found line becomes current without being ticked, and its picture shows at its own
        // size.
        QCOMPARE(box->CurrentLine(), shako);
        QVERIFY(!box->IsTicked(shako));
        QVERIFY(form->Image1->isVisible());
        QCOMPARE(form->Image1->pixmap().size(), QSize(20, 30));
        QCOMPARE(form->CurrentNode(), nullptr);  // the tree is left alone
        // The only match again, reached by wrapping.
        QTest::keyClick(form->FindBar1->FindField, Qt::Key_Return);
        QCOMPARE(box->CurrentLine(), shako);
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral("已到达末尾，从头继续查找。"));

        // Back in the tree, find searches the tree again.
        QTest::keyClick(form->FindBar1->FindField, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), box);
        form->OutputTree->setFocus();
        QTest::keyClick(form->OutputTree, Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(form->FindBar1->FindField, Qt::Key_Return);
        QCOMPARE(form->StatusBar1->currentMessage(), QStringLiteral("找不到“HARLEQUIN”。"));
        // The miss in the tree does not move the catalogue's current line.
        QCOMPARE(box->CurrentLine(), shako);
    }

    // After a find, Escape gives the keyboard to the place where the text was found, whatever
    // had the focus before (here the catalogue filter, which the keys would otherwise reach),
    // so that the next keys act on what was found: the tree with the found row current, the
    // preview at the found text, the catalogue on the found line. F3 without the bar does the
    // same at once.
    void theKeysActOnWhatWasFoundAfterEscape_data() {
        QTest::addColumn<QString>("place");
        QTest::newRow("tree") << "tree";
        QTest::newRow("preview") << "preview";
        QTest::newRow("catalogue") << "catalogue";
    }
    void theKeysActOnWhatWasFoundAfterEscape() {
        QFETCH(QString, place);
        Window w;
        OpenDocument(w);
        TestForm* form = w.form.get();
        QLineEdit* field = form->FindBar1->FindField;
        form->PageControl2->setCurrentIndex(1);
        if (place == "preview") form->PageControl1->setCurrentIndex(1);
        // Tree and preview start from the catalogue filter, the catalogue from its own list.
        QWidget* before = place == "catalogue" ? static_cast<QWidget*>(form->ItemsBox)
                                               : static_cast<QWidget*>(form->ItemsFilter);
        before->setFocus();
        // Keys go wherever the focus is, as the user's keys do.
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), k, modifiers);
        };
        key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), field);
        // "El Rune" is not within "Eld Rune", so it matches the one El Rune entry, and HARLEQUIN
        // matches the Shako line.
        QTest::keyClicks(field, place == "catalogue" ? "HARLEQUIN" : "El Rune");
        key(Qt::Key_Return);
        key(Qt::Key_Escape);
        QVERIFY(!form->FindBar1->isVisible());

        if (place == "tree") {
            QCOMPARE(QApplication::focusWidget(), form->OutputTree);
            Node* el = w.FindNode("[El Rune]");
            QCOMPARE(form->OutputTree->currentIndex(), w.IndexOf(el));
            // F3 from the filter finds the same row again, and the keyboard is on it.
            form->ItemsFilter->setFocus();
            // F3 from the filter finds the same row again, the only match, and moves the focus to
            // the tree.
            key(Qt::Key_F3);
            QCOMPARE(QApplication::focusWidget(), form->OutputTree);
            QCOMPARE(form->CurrentNode(), el);
            // Shift+Down extends the selection to [Eld Rune].
            key(Qt::Key_Down, Qt::ShiftModifier);
            QCOMPARE(form->OutputTree->SelectedRowCount(), 2);
            w.dialogs.deleteAnswers.enqueue(true);
            // Delete reaches the tree, not the filter: both selected entries go after one
            // question, Gold stays, and the filter text stays empty.
            key(Qt::Key_Delete);
            QCOMPARE(w.dialogs.deleteRowsQuestions.size(), 1);
            QVERIFY(!w.FindNode("[El Rune]") && !w.FindNode("[Eld Rune]"));
            QVERIFY(w.FindNode("[Gold]"));
            QCOMPARE(form->ItemsFilter->text(), QString());
        } else if (place == "preview") {
            QCOMPARE(QApplication::focusWidget(), form->OutputMemo);
            // The typed keys replace the selected "El Rune", giving "[Ash]".
            QTest::keyClicks(static_cast<QWidget*>(nullptr), "Ash");  // over the found text
            const std::string bytes = form->PreviewBytes();
            QVERIFY(bytes.find("[Ash]\r\n") != std::string::npos);
            QVERIFY(bytes.find("El Rune") == std::string::npos);
            QCOMPARE(form->ItemsFilter->text(), QString());
        } else {
            CheckListBox* box = form->ItemsBox;
            QCOMPARE(QApplication::focusWidget(), box);
            const int shako = CatalogueRowOf("{Shako} Harlequin Crest");
            QCOMPARE(box->CurrentLine(), shako);
            // Space ticks the found line, so the list has the keyboard on that line.
            key(Qt::Key_Space);
            QVERIFY(box->IsTicked(shako));
        }
    }

private:
    // Every test writes kDocument to the same find.ini and opens it, so no test sees another's
    // changes.
    QString OpenDocument(Window& w) {
        const QString path = dir.filePath("find.ini");
        WriteFile(path, kDocument);
        w.Open(path);
        return path;
    }

    // One directory for the whole test object.
    QTemporaryDir dir;
};

QTEST_MAIN(FindTest)
#include "find_test.moc"
