// The editing commands through the real window: clicks, the item panel, batch add, flag
// toggles, drag and drop and item pictures.
#include <unistd.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragMoveEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>
#include <random>

#include "catalogue/item_catalogue.h"
#include "document/config_text.h"
#include "document/default_document.h"
#include "editing/item_editor.h"
#include "support/stage_readers.h"
#include "support/window_fixture.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/preview/preview_area.h"
#include "ui/text/description_field.h"
#include "ui/text/field_text.h"
#include "ui/text/gbk_codec.h"
#include "ui/window/program_info.h"

using namespace gw;
using namespace gw::test;

namespace {

// Sends the drag events a drag over the view would: to the viewport, in viewport positions.
void SendDrag(QWidget* viewport, QEvent::Type type, const QPoint& at) {
    QMimeData mime;
    mime.setData(OutputTreeView::kDragMimeType, QByteArray());
    if (type == QEvent::DragLeave) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
    } else if (type == QEvent::Drop) {
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
    } else if (type == QEvent::DragEnter) {
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
    } else {
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
    }
}

// A window whose tree holds 200 rows more than the default document, laid out: far more than
// the view shows.
struct LongTreeWindow : Window {
    QWidget* viewport = nullptr;
    QScrollBar* bar = nullptr;
    LongTreeWindow() {
        for (int i = 0; i < 200; ++i)
            form->Tree().AppendChild(nullptr, ";row " + std::to_string(i));
        viewport = form->OutputTree->viewport();
        bar = form->OutputTree->verticalScrollBar();
        QCoreApplication::processEvents();  // the rows are laid out
    }
};

// The program's own style and font while it lives (row heights and text widths as users see
// them), the test program's look again afterwards.
struct ProgramLook {
    QFont font = QApplication::font();
    QString style = QApplication::style()->name();
    ProgramLook() { ApplyProgramLook(); }
    ~ProgramLook() {
        QApplication::setStyle(QStyleFactory::create(style));
        QApplication::setFont(font);
    }
};

// Counts how often a widget (a scroll bar) is shown or hidden.
struct ShowAndHideCount : QObject {
    int events = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) ++events;
        return false;
    }
};

}  // namespace

class EditingWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void batchAddEndToEndWritesTheEntries() {
        WindowWithFile w(dir.filePath("batch.ini"), "");  // a document holding only the banner
        const QString& path = w.path;
        ConfigTree& tree = w.form->Tree();
        Node* group = tree.AppendChild(nullptr, ";=============== G ===============");
        Node* sub = tree.AppendChild(group, ";--------------- S ---------------");
        w.Click(sub);
        QVERIFY(w.form->AddButton->isEnabled());
        w.form->PageControl2->setCurrentIndex(1);
        for (const char* item : {"{Aldur's Deception}", "Magic Amulets", "Gold"})
            TickByMouse(w.form->ItemsBox, CatalogueRowOf(item));
        QTest::mouseClick(w.form->BatchAdd, Qt::LeftButton);
        for (int i = 0; i < w.form->ItemsBox->LineCount(); ++i)
            QVERIFY(!w.form->ItemsBox->IsTicked(i));
        QCOMPARE(w.form->PageControl1->currentIndex(), 0);
        QCOMPARE(w.form->MessageMemo->toPlainText(),
                 QStringLiteral("新添加了图像预览功能。\n成功添加  {Aldur's Deception}\n"
                                "成功添加  Magic Amulets\n成功添加  Gold\n批量添加：新增 3 项"));
        w.form->MenuSave->trigger();
        const QByteArray expected =
            QByteArray(kBannerLine.data(), static_cast<qsizetype>(kBannerLine.size())) + "\r\n" +
            ";=============== G ===============\r\n;--------------- S ---------------\r\n"
            "[{Aldur's Deception}]\r\nCode=\"uul\"\r\n"
            "Description=\xFF"
            "c2Set Item {Aldur's Deception} Dropped!\r\nLevel=Set\r\n"
            "Pickup=1\r\nLog=1\r\n\r\n"
            "[Magic Amulets]\r\nCode=\"amu\"\r\nDescription=\xFF"
            "c3Magic Amulets Dropped!\r\n"
            "Level=Magic\r\nIdentified=0\r\nPickup=1\r\n\r\n"
            "[Gold]\r\nCode=\"gld\"\r\nPickup=1\r\n\r\n";
        QCOMPARE(ReadFile(path), expected);
    }

    void panelKeepsTheBytesOfADescription() {
        Window w;
        ConfigTree& tree = w.form->Tree();
        Node* sub = tree.ChildAt(w.NodeAt(8), 0);
        const std::string description =
            "Description=\xFF"
            "c4 \x81\x30 \xB1\xE0 Dropped!";
        Node* entry = tree.AppendChild(sub, "[\xB1\xE0\xBC\xAD]");
        tree.AppendChild(entry, description);
        tree.AppendChild(entry, "");
        w.Click(entry);
        QCOMPARE(w.form->ItemNameEdit->text(), QStringLiteral("编辑"));
        QVERIFY(w.form->DesMemo->isEnabled());
        QTest::mouseClick(w.form->ModifyButton, Qt::LeftButton);
        QCOMPARE(tree.ChildAt(entry, 0)->Text(), description);
        QCOMPARE(entry->Text(), std::string("[\xB1\xE0\xBC\xAD]"));
        QVERIFY(entry->Expanded());
        QVERIFY(w.form->OutputTree->isExpanded(w.IndexOf(entry)));

        // Enter inserts nothing; a pasted line break arrives as CR LF.
        w.form->DesMemo->setFocus();
        w.form->DesMemo->moveCursor(QTextCursor::End);
        QTest::keyClick(w.form->DesMemo, Qt::Key_Return);
        QTest::keyClick(w.form->DesMemo, Qt::Key_Enter);
        QTest::keyClicks(w.form->DesMemo, "x");
        w.form->DesMemo->insertPlainText("\nsecond");
        QTest::mouseClick(w.form->ModifyButton, Qt::LeftButton);
        QCOMPARE(tree.ChildAt(entry, 0)->Text(), description + "x\r\nsecond");
    }

    void tickingAPropertyBoxEnablesItsField() {
        Window w;
        Node* sub = w.form->Tree().ChildAt(w.NodeAt(8), 0);
        w.Click(sub);
        w.form->PageControl2->setCurrentIndex(0);
        QVERIFY(w.form->CheckListBox1->isEnabled());
        QVERIFY(!w.form->CodeEdit->isEnabled());
        TickByMouse(w.form->CheckListBox1, 0);  // "Code"
        QVERIFY(w.form->CheckListBox1->IsTicked(0));
        QVERIFY(w.form->CodeEdit->isEnabled());
        QCOMPARE(w.form->CodeEdit->palette().color(QPalette::Base),
                 w.form->OutputMemo->palette().color(QPalette::Base));
        TickByMouse(w.form->CheckListBox1, 2);  // "Type" can never be ticked
        QVERIFY(!w.form->CheckListBox1->IsTicked(2));
        TickByMouse(w.form->CheckListBox1, 0);
        QVERIFY(!w.form->CodeEdit->isEnabled());
        QCOMPARE(w.form->CodeEdit->palette().color(QPalette::Base),
                 w.form->palette().color(QPalette::Window));
    }

    // However the highlight moves, the highlighted node is the one the commands act on.
    void everySelectionChangeSetsTheCurrentNode_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("left click") << "left";
        QTest::newRow("right click") << "right";
        QTest::newRow("Down key") << "down";
        QTest::newRow("start of a drag") << "drag";
    }
    void everySelectionChangeSetsTheCurrentNode() {
        QFETCH(QString, how);
        Window w;
        Node* group = w.NodeAt(8);
        Node* first = w.form->Tree().ChildAt(group, 0);
        w.form->OutputTree->expand(w.IndexOf(group));
        w.Click(group);
        QCOMPARE(w.form->CurrentNode(), group);
        QWidget* viewport = w.form->OutputTree->viewport();
        const QPoint at = w.form->OutputTree->visualRect(w.IndexOf(first)).center();
        if (how == "left") {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        } else if (how == "right") {
            QTest::mouseClick(viewport, Qt::RightButton, {}, at);
            QVERIFY(!QApplication::activePopupWidget());  // no menu
        } else if (how == "down") {
            w.form->OutputTree->setFocus();
            QTest::keyClick(w.form->OutputTree, Qt::Key_Down);
        } else {
            QTest::mousePress(viewport, Qt::LeftButton, {}, at);
            // The drag's own event loop ends at once on the offscreen platform.
            QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, 30)),
                             QPointF(viewport->mapToGlobal(at + QPoint(0, 30))), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        }
        QCOMPARE(w.form->OutputTree->currentIndex(), w.IndexOf(first));
        QCOMPARE(w.form->CurrentNode(), first);
        // The panel shows the subgroup's level: the add button is on, the group button off.
        QVERIFY(w.form->AddButton->isEnabled());
        QVERIFY(!w.form->AddGroupButton->isEnabled());
        // 删除 + Yes removes the highlighted node and no other.
        Node* second = w.form->Tree().ChildAt(group, 1);
        const int removed =
            w.form->Tree().AbsoluteIndex(second) - w.form->Tree().AbsoluteIndex(first);
        const int before = w.form->Tree().NodeCount();
        w.dialogs.deleteAnswers.enqueue(true);
        QTest::mouseClick(w.form->DeleteButton, Qt::LeftButton);
        QCOMPARE(w.form->Tree().NodeCount(), before - removed);
        QCOMPARE(w.form->Tree().ChildAt(group, 0), second);
        // The selection command followed Qt's new selection after the removal.
        QCOMPARE(w.form->CurrentNode(), w.Model()->NodeOf(w.form->OutputTree->currentIndex()));
    }

    void clickOnEmptySpaceRerunsTheSelectionCommand() {
        Window w;
        w.Click(w.NodeAt(8));
        w.form->OutputTree->setFocus();
        QTest::keyClick(w.form->OutputTree, Qt::Key_End);
        Node* last = w.Model()->NodeOf(w.form->OutputTree->currentIndex());
        QCOMPARE(w.form->CurrentNode(), last);
        QTest::mouseClick(w.form->OutputTree->viewport(), Qt::LeftButton, {}, QPoint(200, 440));
        QCOMPARE(w.form->CurrentNode(), last);
    }

    // Rows that Qt selects while a command runs are followed only once it is done: a modify
    // from a property line reads the panel as the user left it.
    void modifyFromAPropertyLineKeepsThePanelInput() {
        Window w;
        ConfigTree& tree = w.form->Tree();
        Node* sub = tree.ChildAt(w.NodeAt(8), 0);
        Node* entry = tree.AppendChild(sub, "[Old]");
        Node* code = tree.AppendChild(entry, "Code=\"abc\"");
        tree.AppendChild(entry, "");
        tree.ExpandSubtree(w.NodeAt(8));
        w.Click(code);
        w.form->ItemNameEdit->setText("New");
        QTest::mouseClick(w.form->ModifyButton, Qt::LeftButton);
        QCOMPARE(entry->Text(), std::string("[New]"));
        QCOMPARE(w.form->CurrentNode(), entry);
        QCOMPARE(w.Model()->NodeOf(w.form->OutputTree->currentIndex()), entry);
    }

    // What a paste or a drop leaves in a single-line field.
    void singleLineFieldsStaySingleLine_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("after");
        const QString crEscape = QString::fromUcs4(U"a\U000F000Db");
        const QString longName(40000, u'n');
        QTest::newRow("name, CR LF") << "ItemNameEdit"
                                     << "" << 0 << "a\r\nb" << false << "a";
        QTest::newRow("group, LF mid-text") << "GroupNameEdit"
                                            << "xy" << 1 << "a\nb" << false << "xay";
        QTest::newRow("name, lone CR") << "ItemNameEdit"
                                       << "" << 0 << "one\rtwo" << false << "one";
        QTest::newRow("name, dropped") << "ItemNameEdit"
                                       << "z" << 1 << "a\r\nb" << true << "za";
        QTest::newRow("name, a CR byte's escape stays") << "ItemNameEdit"
                                                        << "" << 0 << crEscape << false << crEscape;
        QTest::newRow("name, no length limit") << "ItemNameEdit"
                                               << "" << 0 << longName << false << longName;
        QTest::newRow("code, first three") << "CodeEdit"
                                           << "" << 0 << "abcdef" << false << "abc";
        QTest::newRow("code, room for two") << "CodeEdit"
                                            << "a" << 1 << "xyz\r\nq" << false << "axy";
        QTest::newRow("code, break first") << "CodeEdit"
                                           << "" << 0 << "ab\r\ncd" << false << "ab";
        QTest::newRow("code, full") << "CodeEdit"
                                    << "abc" << 1 << "x" << false << "abc";
    }
    void singleLineFieldsStaySingleLine() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, inserted);
        QFETCH(bool, drop);
        QFETCH(QString, after);
        Window w;
        auto* edit = w.form->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->setEnabled(true);
        edit->setText(before);
        edit->setCursorPosition(cursor);
        edit->setFocus();
        if (drop) {
            QMimeData mime;
            mime.setText(inserted);
            const QPoint at(edit->width() - 2, edit->height() / 2);  // behind the text
            QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(edit, &enter);
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(edit, &dropped);
        } else {
            QGuiApplication::clipboard()->setText(inserted);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(edit->text(), after);
    }

    void aPastedTwoLineNameAddsOneLine() {
        Window w;
        Node* sub = w.form->Tree().ChildAt(w.NodeAt(8), 0);
        w.Click(sub);
        TickByMouse(w.form->CheckListBox1, kPickupBox);
        w.form->ItemNameEdit->selectAll();
        QGuiApplication::clipboard()->setText("Two\r\nLines");
        QTest::keyClick(w.form->ItemNameEdit, Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(w.form->AddButton, Qt::LeftButton);
        Node* entry = w.form->Tree().ChildAt(sub, w.form->Tree().ChildCount(sub) - 1);
        QCOMPARE(entry->Text(), std::string("[Two]"));
        // The whole document reads back with the same lines.
        const std::string text = PreviewTextOf(w.form->Tree());
        QCOMPARE(SplitPreviewLines(text).size(), std::size_t(w.form->Tree().NodeCount()));
    }

    void aLongNameLoadsWhole() {
        Window w;
        Node* sub = w.form->Tree().ChildAt(w.NodeAt(8), 0);
        const std::string name(40000, 'n');
        Node* entry = w.form->Tree().AppendChild(sub, "[" + name + "]");
        w.form->Tree().ExpandSubtree(w.NodeAt(8));
        w.Click(entry);
        QCOMPARE(w.form->ItemNameEdit->text().size(), qsizetype(40000));
    }

    void allPropertyBoxesShowWithoutScrolling() {
        Window w;
        CheckListBox* box = w.form->CheckListBox1;
        w.form->PageControl2->setCurrentIndex(0);  // the manual-add page
        QCoreApplication::processEvents();         // the rows are laid out
        QCOMPARE(box->size(), QSize(121, 125));
        QCOMPARE(box->verticalScrollBar()->maximum(), 0);
        for (int row = 0; row < box->LineCount(); ++row)
            QVERIFY2(box->viewport()->rect().contains(box->visualRect(box->model()->index(row, 0))),
                     qPrintable(box->item(row)->text()));
    }

    void longTreeLinesScrollInsteadOfBeingCut() {
        Window w;
        const std::string line = ";" + std::string(300, 'w');
        Node* node = w.form->Tree().AppendChild(nullptr, line);
        QTreeView* view = w.form->OutputTree;
        view->scrollTo(w.IndexOf(node));
        QCoreApplication::processEvents();
        const int textWidth = view->fontMetrics().horizontalAdvance(QString::fromStdString(line));
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        QVERIFY(view->visualRect(w.IndexOf(node)).width() >= textWidth);
    }

    // The column's width and the horizontal scroll bar must not size each other: when the bar
    // appears, fewer rows are in view, and a column measured from the rows in view alone
    // shrank and hid the bar again, without end (with the program's own style and font, the
    // widest row of the default document does that after these keys). The event loop must go
    // idle, with the row reached in view and the widest row seen still fitting the column.
    void theTreeGoesIdleWhenItsScrollBarComesAndGoes() {
        const ProgramLook look;
        Window w;
        QTreeView* view = w.form->OutputTree;
        for (const char* group : {";=============== Set Items ===============",
                                  ";=============== Elite Unique Items ==============="})
            view->expand(w.IndexOf(w.FindNode(group)));
        view->setFocus();
        view->setCurrentIndex(w.IndexOf(w.NodeAt(0)));
        QCoreApplication::processEvents();

        ShowAndHideCount bar;
        view->horizontalScrollBar()->installEventFilter(&bar);
        for (int i = 0; i < 30; ++i) QTest::keyClick(view, Qt::Key_Down);
        // Idle: a turn of the event loop leaves no measure of the column to come.
        QTRY_VERIFY((QCoreApplication::processEvents(), !w.form->OutputTree->ColumnWidthPending()));
        QVERIFY2(bar.events <= 2, qPrintable(QString::number(bar.events)));
        QCOMPARE(w.Model()->NodeOf(view->currentIndex())->Text(),
                 std::string(";=============== Charms & Runes ==============="));
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
        const QString widest =
            QStringLiteral(";=============== Exceptional Unique Items ===============");
        QVERIFY(view->columnWidth(0) >= view->fontMetrics().horizontalAdvance(widest));
    }

    // Random scrolling, expanding, selecting and resizing over rows of many widths: every
    // little while the event loop must go idle, the scroll bar staying as it is.
    void noSequenceMakesTheTreeMeasureItselfInALoop() {
        const ProgramLook look;
        Window w;
        ConfigTree& tree = w.form->Tree();
        std::mt19937 random(6);  // a seed that ran into the loop before the width only grew
        for (int g = 0; g < 6; ++g) {
            Node* group = tree.AppendChild(nullptr, ";== " + std::string(random() % 90, 'g'));
            for (int s = 0; s < 8; ++s)
                tree.AppendChild(group, ";-- " + std::string(random() % 70, 's'));
        }
        QTreeView* view = w.form->OutputTree;
        view->setFocus();
        view->setCurrentIndex(w.IndexOf(w.NodeAt(0)));

        ShowAndHideCount bar;
        view->horizontalScrollBar()->installEventFilter(&bar);
        const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up,       Qt::Key_PageDown, Qt::Key_PageUp,
                                Qt::Key_Home, Qt::Key_End,      Qt::Key_Right,    Qt::Key_Left,
                                Qt::Key_Plus, Qt::Key_Asterisk, Qt::Key_Minus};
        for (int step = 0; step < 400; ++step) {
            const unsigned action = random() % 20;
            if (action < 16)
                QTest::keyClick(view, keys[random() % std::size(keys)]);
            else if (action < 18)
                view->verticalScrollBar()->setValue(
                    static_cast<int>(random() % (view->verticalScrollBar()->maximum() + 1)));
            else
                view->resize(300 + static_cast<int>(random() % 200),
                             200 + static_cast<int>(random() % 300));
            if (step % 5 != 4) continue;
            QCoreApplication::processEvents();
            bar.events = 0;
            QTRY_VERIFY(
                (QCoreApplication::processEvents(), !w.form->OutputTree->ColumnWidthPending()));
            QVERIFY2(bar.events <= 1,
                     qPrintable(QStringLiteral("step %1: %2 show/hide").arg(step).arg(bar.events)));
        }
    }

    // While an entry is dragged, the tree scrolls near its edges and with the wheel, so the
    // entry can be dropped on a node out of view.
    void theTreeScrollsDuringADrag() {
        LongTreeWindow w;
        QWidget* viewport = w.viewport;
        QScrollBar* bar = w.bar;
        bar->setValue(bar->maximum());
        const int bottom = bar->value();
        QVERIFY(bottom > 0);
        // Near the top edge: Qt's auto-scroll follows the pointer.
        const QPoint nearTop(60, 3);
        QCursor::setPos(viewport->mapToGlobal(nearTop));
        SendDrag(viewport, QEvent::DragEnter, nearTop);
        SendDrag(viewport, QEvent::DragMove, nearTop);
        QTRY_VERIFY_WITH_TIMEOUT(bar->value() < bottom, 3000);
        SendDrag(viewport, QEvent::DragLeave, {});
        // The wheel: the toolkit's drag swallows wheel events while it runs, as this filter does.
        struct SwallowWheel : QObject {
            bool eventFilter(QObject*, QEvent* event) override {
                return event->type() == QEvent::Wheel;
            }
        } swallow;
        qApp->installEventFilter(&swallow);
        bar->setValue(bar->maximum());
        const QPoint middle(60, viewport->height() / 2);
        SendDrag(viewport, QEvent::DragEnter, middle);
        QWheelEvent wheel(QPointF(middle), QPointF(viewport->mapToGlobal(middle)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QVERIFY(bar->value() < bar->maximum());
        SendDrag(viewport, QEvent::DragLeave, {});
        qApp->removeEventFilter(&swallow);
    }

    // A new group, subgroup or entry added far below what the tree shows comes into view, its
    // parents expanded; the row the user acts on, CurrentNode and the panel stay as they were.
    void whatIsAddedIsScrolledIntoView_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("added");  // the last row added
        QTest::newRow("主类") << "group"
                              << ";=============== New ===============";
        QTest::newRow("子类") << "subgroup"
                              << ";--------------- New ---------------";
        QTest::newRow("添加") << "entry"
                              << "[New entry]";
        QTest::newRow("批量添加") << "batch"
                                  << "[Gold]";
    }
    void whatIsAddedIsScrolledIntoView() {
        QFETCH(QString, command);
        QFETCH(QString, added);
        Window w;
        ConfigTree& tree = w.form->Tree();
        Node* group = w.NodeAt(8);
        Node* subgroup = tree.FirstChild(group);
        // Far more rows than the view shows below each place something is added.
        for (int i = 0; i < 200; ++i) {
            const std::string n = std::to_string(i);
            tree.AppendChild(nullptr, ";=============== G" + n + " ===============");
            tree.AppendChild(group, ";--------------- S" + n + " ---------------");
            tree.AppendChild(subgroup, "[E" + n + "]");
        }
        w.form->Document().ClearHistory();
        Node* acted = command == "group" || command == "subgroup" ? group : subgroup;
        w.Click(acted);
        w.form->OutputTree->collapseAll();
        w.form->OutputTree->scrollToTop();
        w.form->GroupNameEdit->setText("New");
        w.form->ItemNameEdit->setText("New entry");
        w.form->CheckListBox1->SetTicked(0, true);
        const QModelIndex current = w.form->OutputTree->currentIndex();

        if (command == "group") w.form->AddGroupButton->click();
        if (command == "subgroup") w.form->SubGroupButton->click();
        if (command == "entry") w.form->AddButton->click();
        if (command == "batch") {
            for (std::string_view item : {"{Shako} Harlequin Crest", "Gold"})
                w.form->ItemsBox->SetTicked(CatalogueRowOf(item), true);
            w.form->BatchAdd->click();
        }
        Node* parent = command == "group" ? nullptr : acted;
        Node* last = parent ? tree.ChildAt(parent, tree.ChildCount(parent) - 1)
                            : tree.RootAt(tree.RootCount() - 1);
        QCOMPARE(QString::fromStdString(std::string(last->Text())), added);
        QTest::qWait(0);
        const QRect row = w.form->OutputTree->visualRect(w.IndexOf(last));
        QVERIFY(row.isValid());
        QVERIFY(row.top() >= 0 && row.bottom() < w.form->OutputTree->viewport()->height());
        if (parent) {
            QVERIFY(parent->Expanded());
            QVERIFY(w.form->OutputTree->isExpanded(w.IndexOf(parent)));
        }
        QVERIFY(!last->Expanded());  // an entry's own lines stay folded
        QCOMPARE(w.form->OutputTree->currentIndex(), current);
        QCOMPARE(w.form->CurrentNode(), acted);
        QCOMPARE(w.form->ItemNameEdit->text(),
                 command == "batch" ? QString("Gold") : QString("New entry"));
    }

    // Resting at the top or bottom edge keeps the tree scrolling, with no further pointer
    // movement, until the pointer moves away; the node under the pointer follows.
    void restingAtAnEdgeDuringADragKeepsScrolling() {
        LongTreeWindow w;
        ConfigTree& tree = w.form->Tree();
        QTreeView* view = w.form->OutputTree;
        QWidget* viewport = w.viewport;
        QScrollBar* bar = w.bar;
        const QPoint nearBottom(60, viewport->height() - 3);
        const QPoint middle(60, viewport->height() / 2);
        SendDrag(viewport, QEvent::DragEnter, middle);
        SendDrag(viewport, QEvent::DragMove, nearBottom);
        QTRY_VERIFY(bar->value() >= 10);  // ten rows and more from one resting pointer
        QTRY_COMPARE(bar->value(), bar->maximum());
        const QModelIndex under = view->indexAt(nearBottom);  // or space below the last row
        QCOMPARE(w.form->DropTarget(),
                 under.isValid() ? w.Model()->NodeOf(under) : tree.RootAt(tree.RootCount() - 1));
        // Moved away from the edge, it stops.
        SendDrag(viewport, QEvent::DragMove, QPoint(60, 5));
        SendDrag(viewport, QEvent::DragMove, middle);
        const int stopped = bar->value();
        QVERIFY(!w.form->OutputTree->DragScrolling());  // no further step is coming
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), stopped);
        // Up from the top edge; leaving the tree stops it too.
        SendDrag(viewport, QEvent::DragMove, QPoint(60, 2));
        QTRY_VERIFY(bar->value() <= stopped - 10);
        SendDrag(viewport, QEvent::DragLeave, {});
        const int left = bar->value();
        QVERIFY(!w.form->OutputTree->DragScrolling());
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), left);
    }

    // The description field shows each byte that is no GBK character as its hex box, in the
    // room of two figure spaces, and its context menu types the colour code's byte 0xFF.
    void theDescriptionShowsBytesAsBoxesAndTakesAColourCode() {
        Window w;
        Node* subgroup = w.form->Tree().FirstChild(w.NodeAt(8));
        w.Click(subgroup);
        w.form->PageControl2->setCurrentIndex(0);
        TickByMouse(w.form->CheckListBox1, kCodeBox);
        TickByMouse(w.form->CheckListBox1, kDescriptionBox);
        QPlainTextEdit* field = w.form->DesMemo;
        QVERIFY(field->isEnabled());
        auto shown = [&](const char* bytes) {
            field->setPlainText(ToMultiLineText(bytes));
            QCoreApplication::processEvents();
            return field->viewport()->grab().toImage();
        };
        const char* const ff =
            "\xFF"
            "c1";
        const char* const lead =
            "\x81"
            "c1";
        QVERIFY(shown(ff) != shown(lead));  // "FF" and "81" in their boxes
        shown(ff);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(0);
        const int start = field->cursorRect(cursor).left();
        cursor.setPosition(2);  // behind the escape, two UTF-16 units
        const int room = field->cursorRect(cursor).left() - start;
        const QFontMetricsF metrics(field->font());
        const int figures = qRound(2 * metrics.horizontalAdvance(QChar(0x2007)));
        QVERIFY2(std::abs(room - figures) <= 1, qPrintable(QString::number(room)));

        field->setPlainText("c2Set Item");
        cursor.setPosition(0);
        field->setTextCursor(cursor);
        auto* description = qobject_cast<DescriptionField*>(field);
        QVERIFY(description);
        const std::unique_ptr<QMenu> menu(description->CreateContextMenu());
        QAction* colourCode = menu->findChild<QAction*>("InsertColourCode");
        QVERIFY(colourCode && colourCode->isEnabled());
        QCOMPARE(colourCode->text(), QStringLiteral("插入颜色码 (FF)"));
        colourCode->trigger();
        w.form->ItemNameEdit->setText("Coloured");
        w.form->AddButton->click();
        Node* entry = w.FindNode("[Coloured]");
        QVERIFY(entry);
        QCOMPARE(w.form->Tree().ChildAt(entry, 1)->Text(),
                 std::string("Description=\xFF") + "c2Set Item");
    }

    void deleteAsksWithTheButtonDisabled() {
        Window w;
        Node* group = w.NodeAt(8);
        w.Click(group);
        w.dialogs.deleteAnswers.enqueue(false);
        QTest::mouseClick(w.form->DeleteButton, Qt::LeftButton);
        QCOMPARE(w.dialogs.deleteQuestions, 1);
        QVERIFY(!w.dialogs.deleteButtonEnabledWhileAsked);
        QVERIFY(w.form->DeleteButton->isEnabled());
        QCOMPARE(w.form->Tree().NodeCount(), 65);
        w.dialogs.deleteAnswers.enqueue(true);
        QTest::mouseClick(w.form->DeleteButton, Qt::LeftButton);
        QCOMPARE(w.form->Tree().NodeCount(), 52);
        QVERIFY(w.form->CurrentNode() != group);
        // The banner is protected: no box at all.
        w.Click(w.NodeAt(0));
        QTest::mouseClick(w.form->DeleteButton, Qt::LeftButton);
        QCOMPARE(w.dialogs.deleteQuestions, 2);
    }

    void doubleClickTogglesTheFlagInTreeAndPreview() {
        Window w;
        ConfigTree& tree = w.form->Tree();
        Node* entry = tree.AppendChild(tree.ChildAt(w.NodeAt(8), 0), "[Gold]");
        Node* flag = tree.AppendChild(entry, "PICKUP=1");
        tree.AppendChild(entry, "");
        tree.ExpandSubtree(entry);
        w.form->OutputTree->expand(w.IndexOf(w.NodeAt(8)));
        w.form->MenuPreeview->trigger();
        const std::size_t lineCount = SplitPreviewLines(w.form->PreviewBytes()).size();
        w.form->PageControl1->setCurrentIndex(0);
        w.DoubleClick(flag);
        QCOMPARE(flag->Text(), std::string("Pickup=0"));
        QCOMPARE(w.form->CurrentNode(), flag);
        const std::string preview = w.form->PreviewBytes();
        const auto lines = SplitPreviewLines(preview);
        QCOMPARE(lines.size(), lineCount);
        QCOMPARE(std::string(lines[tree.AbsoluteIndex(flag)]), std::string("Pickup=0"));
        QCOMPARE(preview, PreviewTextOf(tree));
        QCOMPARE(w.form->OutputMemo->DisplayText(), DecodeGbk(preview).replace("\r\n", "\n"));
        // A double-click on empty space acts on CurrentNode too: the flag, still selected.
        QTest::mouseDClick(w.form->OutputTree->viewport(), Qt::LeftButton, {}, QPoint(200, 440));
        QCOMPARE(flag->Text(), std::string("Pickup=1"));
    }

    void dragAndDropMovesUnderTheLastNodeUnderThePointer() {
        Window w;
        ConfigTree& tree = w.form->Tree();
        Node* group = w.NodeAt(8);
        Node* from = tree.ChildAt(group, 0);
        Node* to = tree.ChildAt(group, 2);
        Node* entry = tree.AppendChild(from, "[Moved]");
        tree.AppendChild(entry, "Code=\"abc\"");
        w.form->OutputTree->expand(w.IndexOf(group));
        w.form->OutputTree->expand(w.IndexOf(from));
        Node* clicked = w.NodeAt(21);
        w.Click(clicked);
        QWidget* viewport = w.form->OutputTree->viewport();
        // Press on the entry (never clicked) and move: the view starts the drag itself.
        const QPoint start = w.form->OutputTree->visualRect(w.IndexOf(entry)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 30)),
                         QPointF(viewport->mapToGlobal(start + QPoint(0, 30))), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(w.form->OutputTree->currentIndex(), w.IndexOf(entry));
        QVERIFY(!w.form->DropTarget());  // no node under the pointer yet during this drag
        // Over the target subgroup, then empty space, then out of the tree: the target stays.
        const QPoint over = w.form->OutputTree->visualRect(w.IndexOf(to)).center();
        SendDrag(viewport, QEvent::DragEnter, over);
        QCOMPARE(w.form->DropTarget(), to);
        SendDrag(viewport, QEvent::DragMove, QPoint(200, 440));
        SendDrag(viewport, QEvent::DragLeave, {});
        QCOMPARE(w.form->DropTarget(), to);
        SendDrag(viewport, QEvent::DragEnter, QPoint(200, 440));
        SendDrag(viewport, QEvent::Drop, QPoint(200, 440));
        QCOMPARE(tree.NodeParent(entry), to);
        QVERIFY(to->Expanded());
        QVERIFY(w.form->OutputTree->isExpanded(w.IndexOf(to)));
        QVERIFY(!w.form->OutputTree->isExpanded(w.IndexOf(entry)));
        QCOMPARE(w.form->OutputTree->currentIndex(), w.IndexOf(entry));
        // The start of the drag selected the entry, so it is the node the commands act on.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 440));
        QCOMPARE(w.form->CurrentNode(), entry);
        QVERIFY(clicked != entry);
    }

    // A drag resting on a collapsed row that would take what is dragged opens it, and the drop
    // lands there with the row left open; a row that would not take it, and an open row, stay
    // as they are.
    void aDragRestingOnACollapsedGroupOpensItForTheDrop() {
        Window w;
        ConfigTree& tree = w.form->Tree();
        OutputTreeView* view = w.form->OutputTree;
        Node* from = w.NodeAt(8);               // "Set Items", opened
        Node* dragged = tree.ChildAt(from, 0);  // a subgroup
        Node* holding = tree.ChildAt(from, 1);  // a subgroup with an entry, collapsed
        tree.AppendChild(holding, "[Entry]");
        Node* to = tree.RootAt(5);  // "Amulets & Rings", collapsed
        QVERIFY(tree.ChildCount(to) > 0 && !to->Expanded());
        view->expand(w.IndexOf(from));
        QVERIFY(!view->isExpanded(w.IndexOf(holding)));
        QWidget* viewport = view->viewport();
        const auto centre = [&](const Node* node) {
            return view->visualRect(w.IndexOf(node)).center();
        };
        const QPoint start = centre(dragged);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 30)),
                         QPointF(viewport->mapToGlobal(start + QPoint(0, 30))), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QCOMPARE(w.form->CurrentNode(), dragged);

        SendDrag(viewport, QEvent::DragEnter, centre(from));
        QCOMPARE(view->RowOpeningOnRest(), QModelIndex());  // open already
        SendDrag(viewport, QEvent::DragMove, centre(holding));
        QCOMPARE(view->RowOpeningOnRest(), QModelIndex());  // a subgroup takes no subgroup
        SendDrag(viewport, QEvent::DragMove, centre(to));
        QCOMPARE(view->RowOpeningOnRest(), QModelIndex(w.IndexOf(to)));
        // Moving inside the row keeps the wait; the rest opens it.
        SendDrag(viewport, QEvent::DragMove, centre(to) + QPoint(8, 1));
        QCOMPARE(view->RowOpeningOnRest(), QModelIndex(w.IndexOf(to)));
        QTRY_VERIFY(view->isExpanded(w.IndexOf(to)));
        QVERIFY(to->Expanded());
        QVERIFY(!view->isExpanded(w.IndexOf(holding)));
        SendDrag(viewport, QEvent::Drop, centre(to));
        QCOMPARE(tree.NodeParent(dragged), to);
        QCOMPARE(tree.ChildAt(to, tree.ChildCount(to) - 1), dragged);
        QVERIFY(view->isExpanded(w.IndexOf(to)) && to->Expanded());
        QCOMPARE(view->currentIndex(), w.IndexOf(dragged));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(to));
        QCOMPARE(w.form->CurrentNode(), dragged);
        QCOMPARE(view->RowOpeningOnRest(), QModelIndex());
    }

    void otherControlsRefuseTheDrag() {
        Window w;
        QMimeData mime;
        mime.setData(OutputTreeView::kDragMimeType, QByteArray());
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(w.form->OutputMemo->viewport(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    void picturesShowCentredAndUnscaled() {
        // The picture folder is fixed from the working directory when the window is created:
        // one named in Chinese, which the C library's getcwd on Windows would give in the
        // system's code page.
        const QString cwd = QDir::currentPath();
        const QString root = dir.filePath(QStringLiteral("工作 Ж"));
        QVERIFY(QDir(root).mkpath("Items"));
        QImage small(20, 30, QImage::Format_RGB32);
        small.fill(Qt::red);
        QVERIFY(small.save(root + "/Items/{Shako} Harlequin Crest.bmp", "BMP"));
        QImage large(100, 200, QImage::Format_RGB32);
        large.fill(Qt::blue);
        QVERIFY(large.save(root + "/Items/{Spired Helm} Veil of Steel.bmp", "BMP"));
        WriteFile(root + "/Items/{Wire Fleece} The Gladiator's Bane.bmp", "BM not a bitmap");
        QDir::setCurrent(root);
        Window w;
        QDir::setCurrent(cwd);
        QCOMPARE(QString::fromStdString(w.form->ImageFolder()), root + "/Items/");

        CheckListBox* box = w.form->ItemsBox;
        auto makeCurrent = [&](std::string_view text) {
            box->setCurrentRow(CatalogueRowOf(text));
            QTest::keyClick(box, Qt::Key_Shift);  // a key pressed and released in the list
        };
        makeCurrent("{Shako} Harlequin Crest");
        QVERIFY(w.form->Image1->isVisible());
        QCOMPARE(w.form->Image1->pixmap().size(), QSize(20, 30));
        QCOMPARE(w.form->Image1->size(), QSize(65, 121));
        makeCurrent("Gold");
        QVERIFY(!w.form->Image1->isVisible());
        makeCurrent("{Spired Helm} Veil of Steel");
        QVERIFY(w.form->Image1->isVisible());
        QCOMPARE(w.form->Image1->pixmap().size(), QSize(100, 200));  // cut off, never scaled
        QCOMPARE(w.form->Image1->size(), QSize(65, 121));
        makeCurrent("{Wire Fleece} The Gladiator's Bane");
        QCOMPARE(w.dialogs.errors.size(), 1);
        QVERIFY(w.dialogs.errors[0].startsWith("Cannot load picture"));
        QVERIFY(w.form->Image1->isVisible());
        QCOMPARE(w.form->Image1->pixmap().size(), QSize(100, 200));  // the old picture stays
        // A key released here that was pressed elsewhere (the Return that closed the error box)
        // refreshes nothing, so the box does not come back.
        QTest::keyRelease(box, Qt::Key_Return);
        QCOMPARE(w.dialogs.errors.size(), 1);
        makeCurrent("===== Set Items =====");
        QVERIFY(!w.form->Image1->isVisible());
        // A folder named like a picture is no picture: hidden, and no message.
        makeCurrent("{Shako} Harlequin Crest");
        QVERIFY(QDir(root).mkpath("Items/{Laying of Hands}.bmp"));
        makeCurrent("{Laying of Hands}");
        QVERIFY(!w.form->Image1->isVisible());
        QCOMPARE(w.dialogs.errors.size(), 1);
    }

#ifndef Q_OS_WIN
    // A picture missing under the working directory is looked for beside the open file, then
    // in the user's data folder, then in the system's; when none has it, the status bar says
    // where it was looked for, once for each line made current. Not on Windows: there the data
    // folders are the profile's known folders, which no test can point at a folder of its own
    // (the case below checks the first two folders there).
    void picturesAreLookedForInOrder() {
        struct BackToTheWorkingDirectory {
            QString cwd = QDir::currentPath();
            ~BackToTheWorkingDirectory() { QDir::setCurrent(cwd); }
        } back;
        const QString started = dir.filePath("started");
        const QString game = dir.filePath("game");
        const QString data = TemporaryUserFolder() + "/data/grabwell-editor/Items";
        const QString system = TemporaryUserFolder() + "/system-data/grabwell-editor/Items";
        const QString name = "{Shako} Harlequin Crest.bmp";
        // Each folder's picture has a size of its own.
        const QList<std::pair<QString, int>> folders{{started + "/Items", 14},
                                                     {game + "/Items", 13},
                                                     {data, 12},
                                                     { system,
                                                       11 }};
        for (const auto& [folder, size] : folders) {
            QVERIFY(QDir().mkpath(folder));
            QImage picture(size, size, QImage::Format_RGB32);
            picture.fill(Qt::green);
            QVERIFY(picture.save(folder + "/" + name, "BMP"));
        }
        WriteFile(game + "/Grabwell.ini", "[config]\r\n");
        QDir::setCurrent(started);
        Window w;
        QDir::setCurrent("/");  // the look-up keeps the folder of the start
        CheckListBox* box = w.form->ItemsBox;
        auto shownSize = [&](std::string_view line) {
            box->setCurrentRow(CatalogueRowOf(line));
            QTest::keyClick(box, Qt::Key_Shift);
            return w.form->Image1->isVisible() ? w.form->Image1->pixmap().width() : 0;
        };
        QCOMPARE(shownSize("{Shako} Harlequin Crest"), 14);
        QVERIFY(QFile::remove(started + "/Items/" + name));
        QCOMPARE(shownSize("{Shako} Harlequin Crest"), 12);  // no file open: the data folder
        w.Open(game + "/Grabwell.ini");
        QCOMPARE(shownSize("{Shako} Harlequin Crest"), 13);
        QVERIFY(QFile::remove(game + "/Items/" + name));
        QCOMPARE(shownSize("{Shako} Harlequin Crest"), 12);
        QVERIFY(QFile::remove(data + "/" + name));
        QCOMPARE(shownSize("{Shako} Harlequin Crest"), 11);
        const auto saysMissing = [&] {
            return w.form->StatusBar1->currentMessage().startsWith("未找到图片：");
        };
        QVERIFY(!saysMissing());
        // A line without a picture says so, naming the folders the first time; the next
        // picture found takes the message away.
        const QString said = "未找到图片：Gold.bmp（查找位置：" + started + "/Items/；" + game +
                             "/Items/；" + data + "/；" + system + "/）";
        QCOMPARE(shownSize("Gold"), 0);
        QCOMPARE(w.form->StatusBar1->currentMessage(), said);
        QCOMPARE(shownSize("{Shako} Harlequin Crest"), 11);
        QVERIFY(!saysMissing());

        QVERIFY(QFile::remove(system + "/" + name));
        QCOMPARE(shownSize("{Shako} Harlequin Crest"), 0);
        QVERIFY(!saysMissing());  // the line was current already: nothing is said
        QCOMPARE(shownSize("Gold"), 0);
        QCOMPARE(w.form->StatusBar1->currentMessage(), QStringLiteral("未找到图片：Gold.bmp"));
        w.form->StatusBar1->clearMessage();
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          box->visualItemRect(box->currentItem()).center());
        QVERIFY(!saysMissing());  // once per line
        QVERIFY(w.dialogs.errors.isEmpty());
    }
#endif

    // A heading names a section, not an item: no picture is looked for (not even one named
    // after it) and nothing is said, and a message about the line before goes. The folders are
    // named in full only while they are news: again after another file's folder joined them.
    // The picture area's hint says where pictures are looked for.
    void headingsHaveNoPictureAndTheFoldersAreNamedOnce() {
        struct BackToTheWorkingDirectory {
            QString cwd = QDir::currentPath();
            ~BackToTheWorkingDirectory() { QDir::setCurrent(cwd); }
        } back;
        const QString started = dir.filePath("headings");
        const QString heading = "===== Set Items =====";
        QVERIFY(QDir().mkpath(started + "/Items"));
        QImage picture(10, 10, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(started + "/Items/" + heading + ".bmp", "BMP"));
        QDir::setCurrent(started);
        Window w;
        QDir::setCurrent("/");
        TestForm& form = *w.form;
        CheckListBox* box = form.ItemsBox;
        form.PageControl2->setCurrentIndex(1);
        const auto makeCurrent = [&](std::string_view line) {
            box->setCurrentRow(CatalogueRowOf(line));
            QTest::keyClick(box, Qt::Key_Shift);  // a key released in the list
        };
        const auto message = [&] { return form.StatusBar1->currentMessage(); };

        // The folders as the window shows paths: with backslashes on Windows.
        const auto shown = [](const QString& folder) { return QDir::toNativeSeparators(folder); };
        makeCurrent("Gold");
        QVERIFY(message().startsWith("未找到图片：Gold.bmp（查找位置：" +
                                     shown(started + "/Items/") + "；"));
        makeCurrent(heading.toStdString());
        QVERIFY(!form.Image1->isVisible());
        QVERIFY(!message().startsWith("未找到图片"));  // the hint under the pointer, if any
        makeCurrent("Magic Amulets");
        QCOMPARE(message(), QStringLiteral("未找到图片：Magic Amulets.bmp"));

        const QString game = dir.filePath("headings-game");
        QVERIFY(QDir().mkpath(game));
        WriteFile(game + "/Grabwell.ini", "[config]\r\n");
        w.Open(game + "/Grabwell.ini");
        makeCurrent("Gold");
        QVERIFY(message().startsWith("未找到图片：Gold.bmp（查找位置：" +
                                     shown(started + "/Items/") + "；" + shown(game + "/Items/") +
                                     "；"));
        makeCurrent("Magic Amulets");
        QCOMPARE(message(), QStringLiteral("未找到图片：Magic Amulets.bmp"));
        QVERIFY(w.dialogs.errors.isEmpty());

        // Over the empty area (its frame) and over a picture alike.
        const QString hint = form.HintFor(form.Bevel1);
        QCOMPARE(form.HintFor(form.Image1), hint);
#ifdef Q_OS_WIN
        // The user's data folder is the profile's local application data there.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
        const QString data = TemporaryUserFolder() + "/data";
#endif
        QVERIFY2(hint.startsWith("物品图片（物品名.bmp）依次在这些文件夹中查找：" +
                                 shown(started + "/Items/") + "；打开的文件旁的 Items/；" +
                                 shown(data + "/grabwell-editor/Items/") + "；"),
                 qPrintable(hint));
        // The tooltip holds the same, a folder on each line.
        const QPoint at(10, 10);
        QHelpEvent event(QEvent::ToolTip, at, form.Bevel1->mapToGlobal(at));
        QApplication::sendEvent(form.Bevel1, &event);
        const qsizetype lead = hint.indexOf(QStringLiteral("：")) + 1;
        QCOMPARE(QToolTip::text(), hint.left(lead) + '\n' + hint.mid(lead).replace("；", "\n"));
        QToolTip::hideText();
    }

private:
    QTemporaryDir dir;
};

QTEST_MAIN(EditingWindowTest)
#include "editing_window_test.moc"
