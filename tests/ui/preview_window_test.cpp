/*
 * Drives the preview page and the tree of a real window with simulated keys, checking that Alt
 * access keys and Ctrl shortcuts reach the menus while the preview has focus, without altering its
 * text or its changed flag. Each test builds its own Window fixture, so no state carries between
 * tests. The stray-byte test writes a file into a temporary directory and compares grabbed pixels
 * of two rows.
 */
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "support/window_fixture.h"
#include "ui/preview/preview_area.h"
#include "ui/tree/output_tree_delegate.h"

using namespace gw;
using namespace gw::test;

// The preview area inside the real window: the menu's access keys and shortcuts work while the
// preview has the focus, and its own keys act on its own text.
class PreviewWindowTest : public QObject {
    Q_OBJECT

private slots:
    void altLetterOpensTheMenu() {
        Window w;
        // Ctrl+W switches the page control to index 1, the preview, as the next check confirms.
        QTest::keyClick(w.form.get(), Qt::Key_W, Qt::ControlModifier);  // the preview page
        QCOMPARE(w.form->PageControl1->currentIndex(), 1);
        PreviewArea* memo = w.form->OutputMemo;
        memo->setFocus();
        QVERIFY(memo->hasFocus());
        // The snapshot lets the check after Alt+F prove that no letter was typed into the text.
        const std::string before = memo->Text();

        QTest::keyClick(memo, Qt::Key_F, Qt::AltModifier);
        // QTRY_VERIFY polls because the popup appears through the event loop, not within keyClick.
        QTRY_VERIFY(w.form->MenuFile->isVisible());
        QCOMPARE(memo->Text(), before);
        QVERIFY(!memo->Changed());
        w.form->MenuFile->close();
    }

    void altXClosesTheWindowFromThePreview() {
        Window w;
        w.form->PageControl1->setCurrentIndex(1);
        PreviewArea* memo = w.form->OutputMemo;
        memo->setFocus();
        const std::string before = memo->Text();
        QTest::keyClick(memo, Qt::Key_X, Qt::AltModifier);
        // The text check shows that the X reached the menu and was not inserted.
        QVERIFY(!w.form->isVisible());
        QCOMPARE(memo->Text(), before);
    }

    // Open a file whose lines start with different stray bytes: the tree shows each as its own
    // box.
    void treeShowsStrayBytesAsBoxes() {
        QTemporaryDir dir;
        // The literal is split so that each hex escape ends before the digit 0; "\xFF0" would be
        // read as one escape.
        WindowWithFile w(dir.filePath("stray.ini"),
                         "\xFF"
                         "0\r\n\x81"
                         "0\r\n");
        QVERIFY(qobject_cast<OutputTreeDelegate*>(w.form->OutputTree->itemDelegate()));
        const Node* ff = w.FindNode(
            "\xFF"
            "0");
        const Node* lead = w.FindNode(
            "\x81"
            "0");
        QVERIFY(ff && lead);
        QTreeView* tree = w.form->OutputTree;
        const QImage image = tree->viewport()->grab().toImage();
        const QRect ffRow = tree->visualRect(w.IndexOf(ff));
        const QRect leadRow = tree->visualRect(w.IndexOf(lead));
        // With equal sizes, any difference in the images comes from the drawn boxes, not from row
        // geometry.
        QCOMPARE(ffRow.size(), leadRow.size());
        QVERIFY(image.copy(ffRow) != image.copy(leadRow));
    }

    void undoInThePreview() {
        Window w;
        QTest::keyClick(w.form.get(), Qt::Key_W, Qt::ControlModifier);
        PreviewArea* memo = w.form->OutputMemo;
        memo->setFocus();
        const std::string before = memo->Text();
        // Ctrl+End puts the cursor at the end, so the redo result is exactly before + "typed".
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, "typed");
        QVERIFY(memo->Changed());
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->Text(), before);
        QVERIFY(!memo->Changed());
        QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(memo->Text(), before + "typed");
    }
};

QTEST_MAIN(PreviewWindowTest)
#include "preview_window_test.moc"
