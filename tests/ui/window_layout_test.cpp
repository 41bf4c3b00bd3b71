// The window's layout: every control where the fixed layout places it at the default size, the
// tree and the message area taking the room of a larger window, and a small window in which
// every control can still be reached.
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

#include "support/window_fixture.h"
#include "ui/catalogue/catalogue_filter.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/preview/preview_area.h"
#include "ui/tree/output_tree_view.h"
#include "ui/window/client_area_layout.h"
#include "ui/window/main_form_controls.h"
#include "ui/window/window_settings.h"

using namespace gw;
using namespace gw::test;

namespace {

// The fixed layout: each control's place and size in its parent's client area (for the three
// controls at the top level, in the window's client area).
struct Place {
    const char* name;
    QRect rect;
};
// clang-format off
const Place kFixedLayout[] = {
    {"PageControl1", {0, 0, 401, 481}},
    {"PageControl2", {400, 0, 353, 369}},
    {"GroupBox4", {400, 376, 353, 105}},
    {"OutputTree", {0, 0, 393, 449}},
    {"OutputMemo", {0, 0, 393, 449}},
    {"GroupBox3", {0, 0, 265, 169}},
    {"GroupNameEdit", {8, 16, 249, 21}},
    {"AddGroupButton", {16, 48, 73, 25}},
    {"SubGroupButton", {96, 48, 73, 25}},
    {"ChangeGroupButton", {176, 48, 73, 25}},
    {"ItemNameEdit", {16, 96, 233, 21}},
    {"AddButton", {16, 128, 73, 25}},
    {"ModifyButton", {96, 128, 73, 25}},
    {"DeleteButton", {176, 128, 73, 25}},
    {"GroupBox2", {0, 176, 265, 161}},
    {"CheckListBox1", {8, 22, 121, 125}},
    {"CodeEdit", {182, 16, 35, 21}},
    {"DesMemo", {136, 40, 121, 81}},
    {"LevelName", {136, 126, 121, 21}},
    // The catalogue below its filter field, with the buttons that tick the lines shown.
    {"ItemsFilter", {0, 0, 265, 21}},
    {"ItemsBox", {0, 24, 265, 305}},
    {"TickAllButton", {280, 240, 57, 25}},
    {"TickNoneButton", {280, 272, 57, 25}},
    {"StaticText1", {272, 0, 52, 17}},
    {"Bevel1", {272, 24, 65, 121}},
    {"Image1", {272, 24, 65, 121}},
    {"BatchAdd", {280, 304, 57, 25}},
    {"MessageMemo", {0, 16, 353, 89}},
};
// clang-format on
const char* const kTopLevel[] = {"PageControl1", "PageControl2", "GroupBox4"};

// The control by its object name, as the layout tables name it.
QWidget* Control(TestForm& form, const QString& name) {
    return Named<QWidget>(form, name.toLatin1().constData());
}

bool IsTopLevel(const QString& name) {
    for (const char* top : kTopLevel)
        if (name == QLatin1String(top)) return true;
    return false;
}

// Where a control stands as the layout tables give it.
QRect PlaceOf(TestForm& form, const QString& name) {
    QWidget* control = Control(form, name);
    if (!IsTopLevel(name)) return control->geometry();
    return QRect(control->mapTo(form.centralWidget(), QPoint(0, 0)), control->size());
}

QSize ClientSize(TestForm& form) { return form.centralWidget()->size(); }

// Resizes the window and lets it lay itself out.
void ResizeWindow(TestForm& form, QSize size) {
    form.resize(size);
    QTest::qWait(0);
}

// The page of the control (a tab sheet) made current, so that it can be seen.
void ShowPageOf(TestForm& form, QWidget* control) {
    for (QTabWidget* pages : {form.PageControl1, form.PageControl2}) {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(control)) pages->setCurrentIndex(i);
    }
}

// Whether the control can be seen whole in the window's client area.
bool SeenWhole(TestForm& form, QWidget* control) {
    QWidget* client = form.centralWidget();
    QRect rect(control->mapTo(client, QPoint(0, 0)), control->size());
    for (QWidget* up = control->parentWidget(); up && up != client; up = up->parentWidget()) {
        const QRect shown(up->mapTo(client, QPoint(0, 0)), up->size());
        if (!shown.contains(rect)) return false;
    }
    return control->isVisible() && client->rect().contains(rect);
}

}  // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void theDefaultSizeKeepsTheFixedLayout_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("place");
        for (const Place& place : kFixedLayout)
            QTest::newRow(place.name) << place.name << place.rect;
    }
    void theDefaultSizeKeepsTheFixedLayout() {
        QFETCH(QString, control);
        QFETCH(QRect, place);
        Window w;
        QCOMPARE(ClientSize(*w.form), QSize(760, 483));
        QCOMPARE(PlaceOf(*w.form, control), place);
        // The status bar lies along the bottom edge, 19 high.
        QCOMPARE(w.form->StatusBar1->height(), 19);
        QCOMPARE(w.form->StatusBar1->geometry().bottom(), w.form->height() - 1);
        QCOMPARE(w.form->height(), w.form->menuBar()->height() + 483 + 19);
        QCOMPARE(w.form->RightPanel->verticalScrollBar()->isVisible(), false);
    }

    // A larger window gives its room to the tree and the preview, and the extra height on the
    // right to the catalogue list (its buttons staying at its foot); the item panel and the
    // message area keep their size beside the tree.
    void aLargerWindowGrowsTheTreeAndTheCatalogue() {
        Window w;
        TestForm& form = *w.form;
        QHash<QString, QRect> before;
        for (const Place& place : kFixedLayout)
            before.insert(place.name, PlaceOf(form, place.name));
        ResizeWindow(form, QSize(1200, 850));
        const QSize extra = ClientSize(form) - QSize(760, 483);
        QVERIFY(extra.width() > 0 && extra.height() > 0);

        QCOMPARE(PlaceOf(form, "PageControl1"),
                 QRect(0, 0, 401, 481) + QMargins(0, 0, extra.width(), extra.height()));
        QCOMPARE(form.OutputTree->size(), QSize(393, 449) + extra);
        QCOMPARE(form.OutputMemo->size(), QSize(393, 449) + extra);
        QVERIFY(form.OutputTree->width() > 393 && form.OutputTree->height() > 449);
        QCOMPARE(PlaceOf(form, "PageControl2"),
                 QRect(400 + extra.width(), 0, 353, 369 + extra.height()));
        QCOMPARE(PlaceOf(form, "GroupBox4"),
                 QRect(400 + extra.width(), 376 + extra.height(), 353, 105));
        QCOMPARE(form.MessageMemo->geometry(), QRect(0, 16, 353, 89));
        QCOMPARE(form.ItemsBox->geometry(), QRect(0, 24, 265, 305 + extra.height()));
        for (const char* button : {"TickAllButton", "TickNoneButton", "BatchAdd"})
            QCOMPARE(PlaceOf(form, button), before.value(button).translated(0, extra.height()));
        // Page Down in the catalogue moves by the lines the taller list shows.
        form.PageControl2->setCurrentIndex(1);
        form.ItemsBox->setFocus();
        form.ItemsBox->setCurrentRow(0);
        const int rowsShown =
            form.ItemsBox->viewport()->height() / form.ItemsBox->sizeHintForRow(0);
        QVERIFY2(rowsShown > 25, qPrintable(QString::number(rowsShown)));
        QTest::keyClick(form.ItemsBox, Qt::Key_PageDown);
        QVERIFY2(form.ItemsBox->currentRow() >= rowsShown - 3,
                 qPrintable(QString::number(form.ItemsBox->currentRow())));
        // Beside the tree: the right-hand column overlaps the pages by one pixel, as before.
        QCOMPARE(PlaceOf(form, "PageControl2").left(), PlaceOf(form, "PageControl1").right());
        for (const Place& place : kFixedLayout) {
            const QString name = place.name;
            if (IsTopLevel(name) || name == "OutputTree" || name == "OutputMemo" ||
                name == "ItemsBox" || name == "TickAllButton" || name == "TickNoneButton" ||
                name == "BatchAdd")
                continue;
            QCOMPARE(PlaceOf(form, name), before.value(name));
        }
        QCOMPARE(form.StatusBar1->geometry().bottom(), form.height() - 1);
        QCOMPARE(form.StatusBar1->width(), form.width());

        // Back at the default size, everything is where it was.
        ResizeWindow(form, QSize(760, form.menuBar()->height() + 483 + 19));
        for (const Place& place : kFixedLayout) QCOMPARE(PlaceOf(form, place.name), place.rect);
    }

    // The handle between the catalogue and the message area gives the message area the height
    // the user drags it to; it keeps it as the window grows and shrinks, and at the next start.
    void theMessageAreaKeepsTheHeightTheUserGaveIt() {
        int given = 0;
        {
            Window w;
            TestForm& form = *w.form;
            ResizeWindow(form, QSize(1000, 800));
            QSplitterHandle* handle = form.RightSplitter->handle(1);
            QVERIFY(handle->isVisible());
            QCOMPARE(handle->cursor().shape(), Qt::SplitVCursor);
            const QPoint middle = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, middle);
            QTest::mouseMove(handle, middle - QPoint(0, 120));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, middle - QPoint(0, 120));
            given = form.GroupBox4->height();
            QVERIFY2(given > 105 + 100, qPrintable(QString::number(given)));
            QCOMPARE(form.MessageMemo->height(), given - 16);
            const int catalogue = form.ItemsBox->height();

            ResizeWindow(form, QSize(1000, 900));
            QCOMPARE(form.GroupBox4->height(), given);
            QCOMPARE(form.ItemsBox->height(), catalogue + 100);
            QCOMPARE(PlaceOf(form, "GroupBox4").bottom(), PlaceOf(form, "PageControl1").bottom());
            // At the default size the catalogue keeps its own height and the message area
            // gives way, until the window is tall again.
            ResizeWindow(form, QSize(760, form.menuBar()->height() + 483 + 19));
            for (const Place& place : kFixedLayout) QCOMPARE(PlaceOf(form, place.name), place.rect);
            ResizeWindow(form, QSize(1000, 800));
            QCOMPARE(form.GroupBox4->height(), given);
            form.close();
        }
        Window next(Window::Settings::Kept);
        ResizeWindow(*next.form, QSize(1000, 800));
        QCOMPARE(next.form->GroupBox4->height(), given);
    }

    // The smallest window still fits a screen of 640 x 450 (1280 x 900 at twice the size), and
    // every control in it can be reached: the tree and the preview shrink, the right-hand column
    // scrolls, the Tab key brings the control it moves to into view.
    void theSmallestWindowKeepsEveryControlReachable() {
        Window w;
        TestForm& form = *w.form;
        ResizeWindow(form, QSize(100, 100));
        const QSize smallest = form.size();
        QCOMPARE(smallest, form.minimumSize());
        QVERIFY2(
            smallest.width() <= 640 && smallest.height() <= 450,
            qPrintable(QStringLiteral("%1 x %2").arg(smallest.width()).arg(smallest.height())));
        QVERIFY(form.OutputTree->width() >= 190 && form.OutputTree->height() >= 160);
        QCOMPARE(form.OutputMemo->size(), form.OutputTree->size());
        QVERIFY(SeenWhole(form, form.OutputTree));
        QCOMPARE(form.StatusBar1->geometry().bottom(), form.height() - 1);

        QScrollArea* column = form.RightPanel;
        auto* layout = form.centralWidget()->findChild<ClientAreaLayout*>();
        QVERIFY(layout);
        QScrollBar* bar = column->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(column->viewport()->width(), 353);  // nothing of the column cut off sideways
        QCOMPARE(bar->maximum(), column->widget()->height() - column->viewport()->height());
        QCOMPARE(PlaceOf(form, "PageControl2").left(), PlaceOf(form, "PageControl1").right());
        QVERIFY(column->geometry().right() < ClientSize(form).width());
        for (const Place& place : kFixedLayout) {
            QWidget* control = Control(form, place.name);
            ShowPageOf(form, control);
            if (column->widget()->isAncestorOf(control)) layout->ShowWhole(control);
            QVERIFY2(SeenWhole(form, control), place.name);
            if (!IsTopLevel(place.name) && place.rect.size() != QSize(393, 449) &&
                QLatin1String(place.name) != "MessageMemo")
                QCOMPARE(PlaceOf(form, place.name), place.rect);
        }

        // Tab from the catalogue page into the message area scrolls it into view.
        bar->setValue(0);
        form.PageControl2->setCurrentIndex(1);
        QVERIFY(!SeenWhole(form, form.MessageMemo));
        QWidget* before = TabStopBefore(form.MessageMemo);
        QVERIFY(before);
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.MessageMemo));
        QVERIFY(SeenWhole(form, form.MessageMemo));
    }

    // A window placed on a screen that is too small for the default size fits inside it, never
    // below its smallest size; it is centred where it can be.
    void theWindowFitsTheScreen_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("room to spare") << QSize(760, 546) << QSize(600, 260)
                                       << QRect(0, 0, 1280, 900) << QRect(260, 177, 760, 546);
        QTest::newRow("twice the size on 1280 x 900")
            << QSize(760, 546) << QSize(600, 260) << QRect(0, 0, 640, 450) << QRect(0, 0, 640, 450);
        QTest::newRow("a screen beside the first, with a panel on top")
            << QSize(760, 546) << QSize(600, 260) << QRect(1280, 30, 1000, 500)
            << QRect(1400, 30, 760, 500);
        QTest::newRow("smaller than the smallest window")
            << QSize(760, 546) << QSize(600, 260) << QRect(10, 20, 500, 200)
            << QRect(10, 20, 600, 260);
    }
    void theWindowFitsTheScreen() {
        QFETCH(QSize, size);
        QFETCH(QSize, minimum);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(FitIntoArea(size, minimum, available), placed);
    }
};

QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
