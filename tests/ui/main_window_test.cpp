// The window at start-up: its controls, menus, boxes and shortcuts, driven through the real
// widgets (the file commands have file_commands_test of their own).
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include "document/config_text.h"
#include "document/default_document.h"
#include "editing/item_editor.h"
#include "editing/property_keys.h"
#include "support/stage_readers.h"
#include "support/window_fixture.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/preview/preview_area.h"
#include "ui/text/gbk_codec.h"

using namespace gw;
using namespace gw::test;

// Qt Test class: QTEST_MAIN runs each private slot as a test function, and a slot ending in _data
// supplies the rows that the slot of the same name reads with QFETCH. Most tests build their own
// Window from the support fixture, so no state carries over between tests except the temporary
// directory held in dir.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and each data row. A failure here skips that
    // test, so no test writes into a directory that could not be created.
    void init() { QVERIFY(dir.isValid()); }

    // One row per control, giving whether it is enabled at start and the text it shows. In this
    // table DeleteButton, BatchAdd, OutputMemo and MessageMemo are the only enabled controls, and
    // CheckListBox1 is expected to show empty text.
    void startUpState_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::newRow("GroupNameEdit") << "GroupNameEdit" << false << "分类名称";
        QTest::newRow("AddGroupButton") << "AddGroupButton" << false << "主类";
        QTest::newRow("SubGroupButton") << "SubGroupButton" << false << "子类";
        QTest::newRow("ChangeGroupButton") << "ChangeGroupButton" << false << "修改";
        QTest::newRow("ItemNameEdit") << "ItemNameEdit" << false << "不重复的物品名称";
        QTest::newRow("AddButton") << "AddButton" << false << "添加";
        QTest::newRow("ModifyButton") << "ModifyButton" << false << "修改";
        QTest::newRow("DeleteButton") << "DeleteButton" << true << "删除";
        QTest::newRow("CodeEdit") << "CodeEdit" << false << "abc";
        QTest::newRow("DesMemo") << "DesMemo" << false << "编辑物品描述";
        QTest::newRow("LevelName") << "LevelName" << false << "Unique";
        QTest::newRow("CheckListBox1") << "CheckListBox1" << false << "";
        QTest::newRow("BatchAdd") << "BatchAdd" << true << "批量添加";
        QTest::newRow("OutputMemo") << "OutputMemo" << true << "预览结果";
        QTest::newRow("MessageMemo") << "MessageMemo" << true << "新添加了图像预览功能。";
    }
    // Each row builds a fresh Window, looks up the control named by the row, then reads its text
    // through whichever widget cast matches. A widget that matches none of the casts leaves shown
    // empty, so an expected "" passes for it.
    void startUpState() {
        QFETCH(QString, control);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        Window w;
        // The hash keys must spell the row names exactly. A misspelled row makes value() return
        // nullptr, and the QVERIFY after it fails instead of dereferencing null.
        const QHash<QString, QWidget*> controls{{"GroupNameEdit", w.form->GroupNameEdit},
                                                {"AddGroupButton", w.form->AddGroupButton},
                                                {"SubGroupButton", w.form->SubGroupButton},
                                                {"ChangeGroupButton", w.form->ChangeGroupButton},
                                                {"ItemNameEdit", w.form->ItemNameEdit},
                                                {"AddButton", w.form->AddButton},
                                                {"ModifyButton", w.form->ModifyButton},
                                                {"DeleteButton", w.form->DeleteButton},
                                                {"CodeEdit", w.form->CodeEdit},
                                                {"DesMemo", w.form->DesMemo},
                                                {"LevelName", w.form->LevelName},
                                                {"CheckListBox1", w.form->CheckListBox1},
                                                {"BatchAdd", w.form->BatchAdd},
                                                {"OutputMemo", w.form->OutputMemo},
                                                {"MessageMemo", w.form->MessageMemo}};
        QWidget* widget = controls.value(control);
        QVERIFY(widget);
        QCOMPARE(widget->isEnabled(), enabled);
        // These are separate ifs, not else-ifs: if a widget matched more than one cast, the last
        // matching read would win.
        QString shown;
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) shown = edit->text();
        if (auto* button = qobject_cast<QPushButton*>(widget)) shown = button->text();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) shown = memo->toPlainText();
        if (auto* preview = qobject_cast<PreviewArea*>(widget)) shown = preview->DisplayText();
        if (auto* combo = qobject_cast<QComboBox*>(widget)) shown = combo->currentText();
        QCOMPARE(shown, text);
    }

    // Checks the default document the window loads at start: node count, banner line, empty
    // selection, which tab pages are shown, the preview bytes, and which entries of both
    // check-list boxes are disabled.
    void startUpDocumentAndLists() {
        Window w;
        QCOMPARE(w.form->windowHandle()->title(), QStringLiteral("Tobrin's Grabwell.ini 编辑器"));
        // The boxes' caption, the application title, is another text than the window's.
        QVERIFY(w.form->windowHandle()->title() != kApplicationTitle);
        QCOMPARE(w.form->Tree().NodeCount(), 65);
        QCOMPARE(w.NodeAt(0)->Text(), std::string(kBannerLine));
        QVERIFY(w.form->OutputTree->selectionModel()->selectedIndexes().isEmpty());
        QVERIFY(!w.form->CurrentNode());
        QVERIFY(w.form->MenuSave->isEnabled());  // Save of the default document asks where
        QCOMPARE(w.form->PageControl1->currentIndex(), 0);
        QCOMPARE(w.form->PageControl2->currentIndex(), 1);
        // The preview is compared as GBK-encoded bytes, not as a QString. It holds the same start
        // text OutputMemo shows.
        QCOMPARE(w.form->PreviewBytes(), EncodeGbk(u"预览结果"));
        // "Type" and every heading can become current but never be ticked by the user.
        QVERIFY(!w.form->CheckListBox1->IsEntryEnabled(2));
        QCOMPARE(w.form->ItemsBox->LineCount(), 310);
        int disabled = 0;
        for (int i = 0; i < 310; ++i) disabled += w.form->ItemsBox->IsEntryEnabled(i) ? 0 : 1;
        QCOMPARE(disabled, 65);
        QVERIFY(!w.form->ItemsBox->IsEntryEnabled(0));
        QVERIFY(!w.form->ItemsBox->IsEntryEnabled(283));  // "===== Potions & Miscs ===="
        QVERIFY(w.form->ItemsBox->IsEntryEnabled(296));   // "Gold"
        // -1 means no line is current at start, even though the box has lines.
        QCOMPARE(w.form->ItemsBox->CurrentLine(), -1);
        // ends_with checks the trailing slash too, so a folder path without it fails.
        QVERIFY(w.form->ImageFolder().ends_with("/Items/"));
    }

    // Clicks are aimed 8 pixels in from a row's left edge at its vertical centre, where the check
    // square is expected. A heading row must take the click as making it current, never as a tick.
    // A normal entry toggles by both click and Space.
    void userCannotTickDisabledEntries() {
        Window w;
        CheckListBox* box = w.form->ItemsBox;
        // Brings the items page forward before row rectangles are taken from visualRect and
        // clicked.
        w.form->PageControl2->setCurrentIndex(1);
        const QRect heading = box->visualRect(box->model()->index(0, 0));
        const QPoint square(heading.left() + 8, heading.center().y());
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, square);
        QVERIFY(!box->IsTicked(0));
        QCOMPARE(box->CurrentLine(), 0);  // a heading can still become current
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->IsTicked(0));
        // Space on a heading ticks the entries of its section instead; once more unticks them.
        QVERIFY(box->IsTicked(2));
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->IsTicked(0) && !box->IsTicked(2));
        const QRect entry = box->visualRect(box->model()->index(2, 0));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          QPoint(entry.left() + 8, entry.center().y()));
        QVERIFY(box->IsTicked(2));
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(!box->IsTicked(2));
    }

    // Under a dark theme the check squares keep a frame that stands out from the list's base
    // colour, and the tick stands out from the square; a disabled entry's frame is dimmer.
    void checkSquaresFollowThePalette_data() {
        // Two rows: "dark" overrides the Fusion palette with dark colours, and "light" keeps
        // Fusion's standard palette as it is.
        QTest::addColumn<QString>("palette");
        QTest::newRow("dark") << "dark";
        QTest::newRow("light") << "light";
    }
    // The box is declared after the style's unique_ptr, so it is destroyed first and never
    // outlives the QStyle it was given.
    void checkSquaresFollowThePalette() {
        QFETCH(QString, palette);
        const bool dark = palette == "dark";
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        CheckListBox box;
        box.setStyle(fusion.get());
        QPalette colours = fusion->standardPalette();
        if (dark) {
            // Adwaita's dark colours: window and base nearly alike, light text.
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                colours.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
                colours.setColor(group, QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
                colours.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xee));
                colours.setColor(group, QPalette::WindowText, QColor(0xee, 0xee, 0xee));
            }
            // The Disabled group is set on its own. Its base matches the active base, and its grey
            // text is what should make the disabled row's frame dimmer.
            colours.setColor(QPalette::Disabled, QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
            colours.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
        }
        box.setPalette(colours);
        // Row 0 is ticked, row 1 is left plain, and row 2 is disabled. These three cases are what
        // the contrast checks below compare.
        box.AddLine("ticked");
        box.AddLine("not ticked");
        box.AddLine("disabled");
        box.SetTicked(0, true);
        box.SetEntryEnabled(2, false);
        box.resize(160, 80);
        box.show();
        // Waiting for exposure makes grab() capture pixels the style has really painted, not an
        // unpainted buffer.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QImage shot = box.viewport()->grab().toImage();
        // Every measurement is taken against the Active base colour, also for the disabled row.
        const QColor base = colours.color(QPalette::Active, QPalette::Base);
        // The strongest difference from the base colour along a square's frame and inside it.
        auto contrast = [&](int row, bool inside) {
            QStyleOptionViewItem option;
            option.initFrom(&box);
            option.rect = box.visualRect(box.model()->index(row, 0));
            option.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect square =
                box.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &box);
            int strongest = 0;
            for (int y = square.top(); y <= square.bottom(); ++y) {
                for (int x = square.left(); x <= square.right(); ++x) {
                    const bool edge = x == square.left() || x == square.right() ||
                                      y == square.top() || y == square.bottom();
                    if (edge == inside) continue;
                    const QColor c = shot.pixelColor(x, y);
                    strongest = std::max(strongest, std::abs(qGray(c.rgb()) - qGray(base.rgb())));
                }
            }
            return strongest;
        };
        // QVERIFY2 prints the measured value on failure. Enabled frames need 80 or more, a ticked
        // interior 80 or more, and an unticked interior under 20. The disabled frame must lie
        // between 20 and the enabled frame.
        QVERIFY2(contrast(0, false) >= 80, qPrintable(QString::number(contrast(0, false))));
        QVERIFY2(contrast(1, false) >= 80, qPrintable(QString::number(contrast(1, false))));
        QVERIFY(contrast(0, true) >= 80);   // the tick
        QVERIFY(contrast(1, true) < 20);    // no tick
        QVERIFY(contrast(2, false) >= 20);  // dimmer, still there
        QVERIFY(contrast(2, false) < contrast(1, false));
    }

    // The presets among the named actions: each ticks one box of its own, every written
    // property key has one, and ckDisall unticks them all; none touches the Type box.
    void everyPropertyBoxHasItsPreset() {
        // Every action must have a non-empty objectName that Action() maps back to the same
        // action. Only actions whose "category" property is "CheckList" are tried as presets.
        // ckDisall runs before each preset, so what is ticked afterwards comes from that preset
        // alone.
        Window w;
        CheckListBox* boxes = w.form->CheckListBox1;
        QSet<int> ticked;
        for (QAction* action : w.form->Actions()) {
            QVERIFY(!action->objectName().isEmpty());
            QCOMPARE(w.form->Action(action->objectName()), action);
            if (action->property("category").toString() != "CheckList") continue;
            w.form->Action("ckDisall")->trigger();
            action->trigger();
            // Only the first kPropertyBoxCount boxes are scanned. A preset that ticked only a box
            // past that range would give an empty list and fail the size check.
            QList<int> now;
            for (int box = 0; box < kPropertyBoxCount; ++box)
                if (boxes->IsTicked(box)) now << box;
            if (action->objectName() == "ckDisall") {
                QVERIFY(now.isEmpty());
                continue;
            }
            QCOMPARE(now.size(), 1);
            // A second preset ticking an already-claimed box fails, and the message names that
            // preset's action.
            QVERIFY2(!ticked.contains(now.first()), qPrintable(action->objectName()));
            ticked.insert(now.first());
        }
        QSet<int> written;
        // Written keys that share a box collapse into one set entry. So the compare asks for one
        // preset per box, not one per key.
        for (const PropertyKey& key : kPropertyKeys)
            if (key.Written()) written.insert(key.box);
        QCOMPARE(ticked, written);
    }

    // Uses the fixture's dialog answers: the open dialog takes queued paths, and the
    // outside-change question takes queued answers. The file a.ini holds kLayoutFile so Ctrl+O has
    // something to load.
    void shortcutsRunTheMenuCommands() {
        Window w;
        const QString path = dir.filePath("a.ini");
        WriteFile(path, kLayoutFile);
        // Ctrl+S with no file yet asks where, as Save As does (cancelled here); Ctrl+W
        // previews; Ctrl+O opens.
        QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);
        // Ctrl+S switches PageControl1 to page 1 even though the save is cancelled. No file name
        // is set afterwards.
        QCOMPARE(w.form->PageControl1->currentIndex(), 1);
        QVERIFY(w.form->CurrentFileName().isEmpty());
        QVERIFY(!QFile::exists(path + ".never"));
        // Returns to page 0 so that Ctrl+W's switch to page 1 can be seen.
        w.form->PageControl1->setCurrentIndex(0);
        QTest::keyClick(w.form.get(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(w.form->PageControl1->currentIndex(), 1);
        // The preview of the default document splits into 65 lines, the same count as its nodes.
        QCOMPARE(SplitPreviewLines(w.form->PreviewBytes()).size(), 65u);
        QCOMPARE(w.form->MessageMemo->toPlainText(),
                 QStringLiteral("如果你不确定你所作的修改是正确的，请不要更改，保持其默认值。"));
        w.dialogs.openAnswers.enqueue(path);
        QTest::keyClick(w.form.get(), Qt::Key_O, Qt::ControlModifier);
        // The current file name is kept with the system's native separators, not the path as
        // written.
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(path));
        QCOMPARE(w.form->PageControl1->currentIndex(), 0);
        QVERIFY(w.form->MenuSave->isEnabled());
        // Changing the file on disk makes the next save meet the outside-change question. The
        // queued Overwrite answer lets it go on, and the file then holds the bytes that were
        // opened.
        WriteFile(path, "changed on disk");
        w.dialogs.outsideChangeAnswers.enqueue(Dialogs::OutsideChangeAnswer::Overwrite);
        QTest::keyClick(w.form.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadFile(path), kLayoutFile);
    }

    // The real boxes, inspected while they are shown: their text is never markup.
    void boxesShowTheirTextAsPlainText_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("error box") << "error";
        QTest::newRow("overwrite question") << "overwrite";
        QTest::newRow("delete warning") << "delete";
        QTest::newRow("outside change question") << "outside change";
        QTest::newRow("recovery question") << "recovery";
        QTest::newRow("recent file that is gone") << "forget";
        QTest::newRow("stopped save question") << "finish save";
    }
    // Uses the real QtDialogs. The path contains HTML tags, so a box showing rich text would
    // render them instead of showing them. format starts as RichText, so if no box appears the
    // plain-text check fails.
    void boxesShowTheirTextAsPlainText() {
        QFETCH(QString, box);
        QtDialogs dialogs;
        QWidget parent;
        const QString path = QStringLiteral("/tmp/<b>bold</b>.ini");
        Qt::TextFormat format = Qt::RichText;
        QString text;
        // A zero-delay timer fires inside the modal box's own event loop. It records the box's
        // format and text, then rejects the box so the call returns. If no modal QMessageBox is
        // active, nothing is recorded.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown) return;
            format = shown->textFormat();
            text = shown->text();
            shown->reject();
        });
        // The final else covers the "delete" row.
        if (box == "error")
            dialogs.ShowError(&parent, path);
        else if (box == "overwrite")
            dialogs.ConfirmOverwrite(&parent, path);
        else if (box == "outside change")
            dialogs.AskOutsideChange(&parent, path);
        else if (box == "recovery")
            dialogs.AskRecover(&parent, path, QStringLiteral("<i>now</i>"));
        else if (box == "forget")
            dialogs.ConfirmForgetRecentFile(&parent, path);
        else if (box == "finish save")
            dialogs.AskFinishSave(&parent, path);
        else
            dialogs.ConfirmDelete(&parent, path);
        // The delete row checks only the format; every other row must also show the path. The
        // overwrite row must show it with native separators.
        QCOMPARE(format, Qt::PlainText);
        // The overwrite question names the path with the system's separators.
        if (box != "delete")
            QVERIFY(text.contains(box == "overwrite" ? QDir::toNativeSeparators(path) : path));
    }

    // The question after a Save that was stopped halfway: its words, and the answer of each
    // button (Escape keeps the file as it is).
    void theStoppedSaveQuestionAnswersByItsButtons_data() {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("finish");
        QTest::newRow("完成保存") << QStringLiteral("完成保存(&F)") << true;
        QTest::newRow("保留现状") << QStringLiteral("保留现状(&K)") << false;
        QTest::newRow("Escape") << QString() << false;
    }
    // The timer records the text and every button label of the live box. It clicks the button
    // whose label equals the row's press value. When press is empty, no label matches and Escape
    // is sent instead. The result must be true only for the finish button.
    void theStoppedSaveQuestionAnswersByItsButtons() {
        QFETCH(QString, press);
        QFETCH(bool, finish);
        QtDialogs dialogs;
        QWidget parent;
        QString text;
        QStringList buttons;
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown) return;
            text = shown->text();
            for (QAbstractButton* button : shown->buttons()) {
                buttons << button->text();
                // Labels are still collected after the click, so the list compare sees both
                // buttons in every row.
                if (button->text() == press) button->click();
            }
            if (press.isEmpty()) QTest::keyClick(shown, Qt::Key_Escape);
        });
        QCOMPARE(dialogs.AskFinishSave(&parent, QStringLiteral("/a/Grabwell.ini")), finish);
        QCOMPARE(text, QStringLiteral("上次保存“/a/Grabwell.ini”时程序中断，文件可能不完整。"));
        QCOMPARE(buttons, QStringList({"完成保存(&F)", "保留现状(&K)"}));
    }

    // A box captioned with the application title is wide enough for a title bar to show the
    // whole caption (in a bold, somewhat larger font) beside the window's icon and buttons.
    void boxesKeepTheApplicationTitleWhole_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("error box") << "error";
        QTest::newRow("unsaved work") << "save";
        QTest::newRow("recent file that is gone") << "forget";
        QTest::newRow("outside change question") << "outside change";
        QTest::newRow("recovery question") << "recovery";
    }
    // Opens each box captioned with the application title, then checks that its width leaves room
    // for the title text plus 150 pixels. The if chain is not else-if, but each row matches only
    // one branch.
    void boxesKeepTheApplicationTitleWhole() {
        QFETCH(QString, box);
        QtDialogs dialogs;
        QWidget parent;
        QString caption;
        int width = 0;
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown) return;
            caption = shown->windowTitle();
            width = shown->width();
            shown->reject();
        });
        if (box == "error") dialogs.ShowError(&parent, "x.");
        if (box == "save") dialogs.AskSaveChanges(&parent);
        if (box == "forget") dialogs.ConfirmForgetRecentFile(&parent, "/a.ini");
        if (box == "outside change") dialogs.AskOutsideChange(&parent, "/a.ini");
        if (box == "recovery") dialogs.AskRecover(&parent, "/a.ini", "now");
        QCOMPARE(caption, kApplicationTitle);
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        // If the font is sized in pixels it is enlarged by 6/5, for example 15 to 18. A
        // point-sized font reports pixelSize of -1 and 14 pixels is used instead.
        titleFont.setPixelSize(titleFont.pixelSize() > 0 ? titleFont.pixelSize() * 6 / 5 : 14);
        const int needed = QFontMetrics(titleFont).horizontalAdvance(caption) + 150;
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    // The item panel's keyboard order is its reading order: each name field before the buttons
    // that use it, the property boxes before the fields they enable.
    void theTabKeyFollowsThePanelsReadingOrder() {
        // All listed controls are enabled first, since most start disabled and disabled widgets
        // are skipped by Tab. Starting on GroupNameEdit, eleven Tab presses must visit the rest in
        // list order.
        Window w;
        w.form->PageControl2->setCurrentIndex(0);
        const QList<QWidget*> order{
            w.form->GroupNameEdit,     w.form->AddGroupButton, w.form->SubGroupButton,
            w.form->ChangeGroupButton, w.form->ItemNameEdit,   w.form->AddButton,
            w.form->ModifyButton,      w.form->DeleteButton,   w.form->CheckListBox1,
            w.form->CodeEdit,          w.form->DesMemo,        w.form->LevelName};
        for (QWidget* control : order) control->setEnabled(true);
        order.front()->setFocus();
        QList<QWidget*> visited{QApplication::focusWidget()};
        for (qsizetype i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, order);
    }

    // A field that still holds its start text selects it all when it gets the focus, so that
    // what is typed replaces it; a field holding other text keeps it.
    void typingReplacesTheStartText_data() {
        // Four fields times two ways of focusing gives eight rows. The start texts are the same
        // ones startUpState expects.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("byMouse");
        for (bool byMouse : {true, false}) {
            const char* how = byMouse ? "mouse" : "Tab";
            QTest::addRow("GroupNameEdit, %s", how) << "GroupNameEdit"
                                                    << "分类名称" << byMouse;
            QTest::addRow("ItemNameEdit, %s", how) << "ItemNameEdit"
                                                   << "不重复的物品名称" << byMouse;
            QTest::addRow("CodeEdit, %s", how) << "CodeEdit"
                                               << "abc" << byMouse;
            QTest::addRow("DesMemo, %s", how) << "DesMemo"
                                              << "编辑物品描述" << byMouse;
        }
    }
    // text() treats any field that is not a QLineEdit as a QPlainTextEdit. focus() clicks near the
    // top right of the field, using a scroll area's viewport because that widget receives the
    // mouse. Otherwise it tabs in from the preceding tab stop.
    void typingReplacesTheStartText() {
        QFETCH(QString, field);
        QFETCH(QString, start);
        QFETCH(bool, byMouse);
        Window w;
        w.form->PageControl2->setCurrentIndex(0);
        auto* widget = w.form->findChild<QWidget*>(field);
        QVERIFY(widget);
        const auto text = [&] {
            if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
            return static_cast<QPlainTextEdit*>(widget)->toPlainText();
        };
        QCOMPARE(text(), start);
        const auto focus = [&] {
            if (byMouse) {
                auto* area = qobject_cast<QAbstractScrollArea*>(widget);
                QWidget* target = area ? area->viewport() : widget;
                QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() - 4, 6));
            } else {
                TabStopBefore(widget)->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            QCOMPARE(QApplication::focusWidget(), widget);
            // Processes pending events so that whatever the field does on gaining focus has
            // happened before typing starts.
            QTest::qWait(0);
        };
        // Enables the four fields and neighbouring tab stops, since all of them except
        // DeleteButton start disabled.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 w.form->GroupNameEdit, w.form->AddGroupButton, w.form->ItemNameEdit,
                 w.form->DeleteButton, w.form->CheckListBox1, w.form->CodeEdit, w.form->DesMemo})
            control->setEnabled(true);
        focus();
        // "xy" must replace the whole start text, which only happens if focusing selected it.
        QTest::keyClicks(widget, "xy");
        QCOMPARE(text(), QStringLiteral("xy"));
        // Typed text is no start text: a click that brings the focus back selects nothing (the
        // Tab key selects a line edit's text whatever it holds).
        if (!byMouse) return;
        // Moves focus away so the following click is a new focus-in, now with text that is no
        // longer the start text.
        w.form->OutputTree->setFocus();
        focus();
        QTest::keyClicks(widget, "z");
        // The typed "z" must not replace "xy". Where the caret lands is not checked.
        QVERIFY(text().contains("xy"));
        QVERIFY(text().contains("z"));
    }

    // The menu's access keys work wherever the focus is.
    void menuAccessKeysWorkWhereverTheFocusIs_data() {
        QTest::addColumn<QString>("control");
        for (const char* name :
             {"OutputTree", "OutputMemo", "GroupNameEdit", "DesMemo", "ItemsBox", "MessageMemo"})
            QTest::newRow(name) << name;
    }
    // Enables the control (GroupNameEdit and DesMemo start disabled) and shows the page holding it
    // before focusing it. Alt+F must open MenuFile as the active popup, and QTRY_COMPARE waits for
    // it. The preview bytes captured beforehand show the keystroke was not also typed into
    // OutputMemo.
    void menuAccessKeysWorkWhereverTheFocusIs() {
        QFETCH(QString, control);
        Window w;
        auto* widget = w.form->findChild<QWidget*>(control);
        QVERIFY(widget);
        widget->setEnabled(true);
        if (control == "OutputMemo") w.form->PageControl1->setCurrentIndex(1);
        if (control == "ItemsBox") w.form->PageControl2->setCurrentIndex(1);
        if (control == "GroupNameEdit" || control == "DesMemo")
            w.form->PageControl2->setCurrentIndex(0);
        widget->setFocus();
        QCOMPARE(QApplication::focusWidget(), widget);
        const std::string preview = w.form->PreviewBytes();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(w.form->MenuFile));
        w.form->MenuFile->close();
        QCOMPARE(w.form->PreviewBytes(), preview);  // nothing typed
    }

    // With nothing unsaved, Alt+X ends the program at once and asks nothing.
    void exitClosesAtOnceWhenNothingIsUnsaved() {
        // Alt+X is sent to OutputTree. The fake dialogs' counters must show no save question, no
        // overwrite question and no error.
        Window w;
        QTest::keyClick(w.form->OutputTree, Qt::Key_X, Qt::AltModifier);
        QVERIFY(!w.form->isVisible());
        QCOMPARE(w.dialogs.saveChangesQuestions, 0);
        QVERIFY(w.dialogs.overwriteQuestions.isEmpty() && w.dialogs.errors.isEmpty());
    }

    // In these cases, text ending in a letter or a digit gains a period. Text ending in a period,
    // blank or comma is returned unchanged.
    void errorBoxPeriodFollowsByteOrder() {
        QCOMPARE(ErrorBoxText("Stream write error"), QStringLiteral("Stream write error."));
        QCOMPARE(ErrorBoxText("ends in a period."), QStringLiteral("ends in a period."));
        QCOMPARE(ErrorBoxText("ends in a blank "), QStringLiteral("ends in a blank "));
        QCOMPARE(ErrorBoxText("ends in a comma,"), QStringLiteral("ends in a comma,"));
        QCOMPARE(ErrorBoxText("digit 7"), QStringLiteral("digit 7."));
    }

    // HintFor gives the status-bar hint for a widget. Scroll areas are asked through their
    // viewports. A disabled control, a control without a hint, null, and a widget outside the
    // window all give an empty string. The hint is not stored in the widget's statusTip or
    // toolTip.
    void statusHintsFollowThePointer() {
        Window w;
        QCOMPARE(w.form->HintFor(w.form->ItemsBox->viewport()),
                 QStringLiteral("现有物品代码，可在添加后手动更改默认代码。"));
        QCOMPARE(w.form->HintFor(w.form->OutputTree->viewport()),
                 QStringLiteral("双击可更改 [0/1] 的配置。"));
        QCOMPARE(w.form->HintFor(w.form->GroupNameEdit), QString());  // disabled at start
        QCOMPARE(w.form->HintFor(w.form->DeleteButton), QStringLiteral("删除选中的项目。"));
        QCOMPARE(w.form->HintFor(w.form->MessageMemo), QString());
        QCOMPARE(w.form->HintFor(nullptr), QString());
        QWidget outside;
        QCOMPARE(w.form->HintFor(&outside), QString());
        QVERIFY(w.form->GroupNameEdit->statusTip().isEmpty());
        QVERIFY(w.form->GroupNameEdit->toolTip().isEmpty());
    }

    // The control's tooltip is its status-bar hint, decided the same way: a disabled control
    // counts as its box, which has none.
    void tooltipsAreTheHints_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("tip");
        QTest::newRow("ItemsBox") << "ItemsBox"
                                  << "现有物品代码，可在添加后手动更改默认代码。";
        QTest::newRow("OutputTree") << "OutputTree"
                                    << "双击可更改 [0/1] 的配置。";
        QTest::newRow("DeleteButton") << "DeleteButton"
                                      << "删除选中的项目。";
        QTest::newRow("BatchAdd") << "BatchAdd"
                                  << "将选中的物品批量添加到配置文件中。";
        QTest::newRow("disabled GroupNameEdit") << "GroupNameEdit"
                                                << "";
        QTest::newRow("MessageMemo, no hint") << "MessageMemo"
                                              << "";
    }
    // Shows the page that holds the control: index 0 for controls inside TabSheet3, otherwise 1.
    // For scroll areas the viewport is used, because that widget receives the help event. An old
    // tip is put up first so that an empty-hint row can prove it is taken down.
    void tooltipsAreTheHints() {
        QFETCH(QString, control);
        QFETCH(QString, tip);
        Window w;
        QWidget* widget = w.form->findChild<QWidget*>(control);
        QVERIFY(widget);
        w.form->PageControl2->setCurrentIndex(w.form->TabSheet3->isAncestorOf(widget) ? 0 : 1);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) widget = area->viewport();
        QCOMPARE(w.form->HintFor(widget), tip);
        QToolTip::showText(QPoint(), QStringLiteral("an old tip"));
        const QPoint at(widget->width() / 2, widget->height() / 2);
        // A ToolTip help event at the widget's centre, in both local and global coordinates,
        // stands in for the pointer resting there.
        QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
        if (tip.isEmpty())
            QTRY_VERIFY(!QToolTip::isVisible());  // the old tip goes, no new one comes
        else
            QCOMPARE(QToolTip::text(), tip);
        // Hides the tip so the next row starts with none shown.
        QToolTip::hideText();
        QVERIFY(widget->toolTip().isEmpty());  // no Qt tooltip of its own
    }

    // The model's own changes are checked without a window (config_tree_model_test); here what
    // only the window does to it: Open and 新建 replace the whole tree under the shown view.
    void modelStaysSoundWhenTheWindowReplacesTheTree() {
        // QAbstractItemModelTester watches the model from before the tree is replaced. It reports
        // any inconsistent signal or index as a QtTest failure.
        Window w;
        QAbstractItemModelTester tester(w.Model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString path = dir.filePath("m.ini");
        WriteFile(path, kLayoutFile);
        w.Open(path);
        // The layout file gives 3 top-level rows. MenuNew brings back the default document with 9.
        QCOMPARE(w.Model()->rowCount(), 3);
        w.form->MenuNew->trigger();
        QCOMPARE(w.Model()->rowCount(), 9);
    }

    // Node 8 is a group. A "[x]" entry with one child is added under the group's first child, so
    // the entry has something to expand.
    void viewFollowsExpandedFlags() {
        Window w;
        ConfigTree& tree = w.form->Tree();
        Node* group = w.NodeAt(8);
        Node* sub = tree.ChildAt(group, 0);
        Node* entry = tree.AppendChild(sub, "[x]");
        tree.AppendChild(entry, "Pickup=1");
        // Expanding the subtree in the tree must show in the view, down to the new entry.
        tree.ExpandSubtree(group);
        QVERIFY(w.form->OutputTree->isExpanded(w.IndexOf(group)));
        QVERIFY(w.form->OutputTree->isExpanded(w.IndexOf(entry)));
        // After being moved under the group's second child, the entry shows collapsed while its
        // new parent shows expanded.
        tree.MoveUnder(entry, tree.ChildAt(group, 1));
        QVERIFY(!w.form->OutputTree->isExpanded(w.IndexOf(entry)));
        QVERIFY(w.form->OutputTree->isExpanded(w.IndexOf(tree.ChildAt(group, 1))));
        // The user's collapsing is written back to the node.
        w.form->OutputTree->collapse(w.IndexOf(group));
        QVERIFY(!group->Expanded());
        // Expanded again by the user, the rows below show as their own flags say, also where
        // the view had them otherwise while they were hidden.
        Node* second = tree.ChildAt(group, 1);
        tree.SetExpanded(second, false);
        w.form->OutputTree->expand(w.IndexOf(group));
        QVERIFY(!w.form->OutputTree->isExpanded(w.IndexOf(second)));
        w.form->OutputTree->collapse(w.IndexOf(group));
        tree.SetExpanded(second, true);
        w.form->OutputTree->expand(w.IndexOf(group));
        QVERIFY(w.form->OutputTree->isExpanded(w.IndexOf(second)));
    }

private:
    // Created once with the test object and shared by all test functions, so files written by one
    // test stay for the later ones until the object is destroyed.
    QTemporaryDir dir;
};

// QTEST_MAIN creates the application object and runs every test slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
