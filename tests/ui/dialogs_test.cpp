#include "ui/window/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

// The real boxes of the window, shown and answered with real key presses: for each box its
// caption, text, icon, buttons and default button, and the answer that Return, Escape and each
// button's Alt key give. A box that answers the wrong way loses the user's work (保存 that
// discards it, a delete that Return confirms), so every answer of every box is here.
namespace gw {
namespace {

// A key press on the shown box, as the user makes it.
struct Press {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString answer;
};

struct Box {
    const char* name;
    // Shows the box and names the answer it gave.
    std::function<QString(QtDialogs&, QWidget*)> show;
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;
    QString defaultButton;
    std::vector<Press> presses;
};

const QString kPath = QStringLiteral("/tmp/a.ini");

QString YesNo(bool yes) { return yes ? QStringLiteral("yes") : QStringLiteral("no"); }

std::vector<Box> Boxes() {
    using Save = Dialogs::SaveAnswer;
    using Outside = Dialogs::OutsideChangeAnswer;
    using Recovery = Dialogs::RecoveryAnswer;
    const Press kReturnNo{"Return", Qt::Key_Return, {}, "no"};
    const Press kEscapeNo{"Escape", Qt::Key_Escape, {}, "no"};
    return {
        {"unsaved work",
         [](QtDialogs& d, QWidget* p) {
             switch (d.AskSaveChanges(p)) {
                 case Save::Save: return QStringLiteral("save");
                 case Save::Discard: return QStringLiteral("discard");
                 case Save::Cancel: break;
             }
             return QStringLiteral("cancel");
         },
         kApplicationTitle,
         QStringLiteral("当前配置已修改，是否保存？"),
         QMessageBox::Question,
         {QStringLiteral("保存(&S)"), QStringLiteral("不保存(&N)"), QStringLiteral("取消")},
         QStringLiteral("保存(&S)"),
         {{"Return", Qt::Key_Return, {}, "save"},
          {"Escape", Qt::Key_Escape, {}, "cancel"},
          {"Alt+S", Qt::Key_S, Qt::AltModifier, "save"},
          {"Alt+N", Qt::Key_N, Qt::AltModifier, "discard"}}},
        {"outside change",
         [](QtDialogs& d, QWidget* p) {
             switch (d.AskOutsideChange(p, kPath)) {
                 case Outside::Overwrite: return QStringLiteral("overwrite");
                 case Outside::Reload: return QStringLiteral("reload");
                 case Outside::Cancel: break;
             }
             return QStringLiteral("cancel");
         },
         kApplicationTitle,
         QStringLiteral("文件“/tmp/a.ini”已被其他程序修改。"),
         QMessageBox::Warning,
         {QStringLiteral("重新载入(&R)"), QStringLiteral("覆盖(&O)"), QStringLiteral("取消")},
         QStringLiteral("取消"),
         {{"Return", Qt::Key_Return, {}, "cancel"},
          {"Escape", Qt::Key_Escape, {}, "cancel"},
          {"Alt+O", Qt::Key_O, Qt::AltModifier, "overwrite"},
          {"Alt+R", Qt::Key_R, Qt::AltModifier, "reload"}}},
        {"recovery",
         [](QtDialogs& d, QWidget* p) {
             switch (d.AskRecover(p, kPath, QStringLiteral("12:00"))) {
                 case Recovery::Restore: return QStringLiteral("restore");
                 case Recovery::Discard: return QStringLiteral("discard");
                 case Recovery::Later: break;
             }
             return QStringLiteral("later");
         },
         kApplicationTitle,
         QStringLiteral("上次未保存的修改可以恢复：/tmp/a.ini（12:00）"),
         QMessageBox::Question,
         {QStringLiteral("恢复(&R)"), QStringLiteral("丢弃(&D)"), QStringLiteral("稍后")},
         QStringLiteral("恢复(&R)"),
         {{"Return", Qt::Key_Return, {}, "restore"},
          {"Escape", Qt::Key_Escape, {}, "later"},
          {"Alt+R", Qt::Key_R, Qt::AltModifier, "restore"},
          {"Alt+D", Qt::Key_D, Qt::AltModifier, "discard"}}},
        {"delete one row",
         [](QtDialogs& d, QWidget* p) {
             return YesNo(d.ConfirmDelete(p, QStringLiteral("确定要删除 [A] 吗？")));
         },
         QStringLiteral("警告！"),
         QStringLiteral("确定要删除 [A] 吗？"),
         QMessageBox::NoIcon,
         {QStringLiteral("&Yes"), QStringLiteral("&No")},
         QStringLiteral("&No"),
         {kReturnNo,
          kEscapeNo,
          {"Alt+Y", Qt::Key_Y, Qt::AltModifier, "yes"},
          {"Alt+N", Qt::Key_N, Qt::AltModifier, "no"}}},
        {"delete several rows",
         [](QtDialogs& d, QWidget* p) { return YesNo(d.ConfirmDeleteRows(p, 3, 7)); },
         QStringLiteral("警告！"),
         QStringLiteral("确定要删除选中的 3 项及其下的 7 行吗？（可用“撤销”恢复）"),
         QMessageBox::NoIcon,
         {QStringLiteral("&Yes"), QStringLiteral("&No")},
         QStringLiteral("&No"),
         {kReturnNo,
          kEscapeNo,
          {"Alt+Y", Qt::Key_Y, Qt::AltModifier, "yes"},
          {"Alt+N", Qt::Key_N, Qt::AltModifier, "no"}}},
        {"overwrite",
         [](QtDialogs& d, QWidget* p) { return YesNo(d.ConfirmOverwrite(p, kPath)); },
         QStringLiteral("Confirm"),
         // The path as the system writes it ("\tmp\a.ini" on Windows).
         "Overwrite " + QDir::toNativeSeparators(kPath) + "?",
         QMessageBox::Question,
         {QStringLiteral("&Yes"), QStringLiteral("&No")},
         QStringLiteral("&Yes"),
         {{"Return", Qt::Key_Return, {}, "yes"},
          kEscapeNo,
          {"Alt+Y", Qt::Key_Y, Qt::AltModifier, "yes"},
          {"Alt+N", Qt::Key_N, Qt::AltModifier, "no"}}},
        {"recent file gone",
         [](QtDialogs& d, QWidget* p) { return YesNo(d.ConfirmForgetRecentFile(p, kPath)); },
         kApplicationTitle,
         QStringLiteral("文件不存在：\n/tmp/a.ini\n\n要从最近打开的文件列表中删除它吗？"),
         QMessageBox::Question,
         {QStringLiteral("删除(&D)"), QStringLiteral("保留(&K)")},
         QStringLiteral("删除(&D)"),
         {{"Return", Qt::Key_Return, {}, "yes"},
          kEscapeNo,
          {"Alt+D", Qt::Key_D, Qt::AltModifier, "yes"},
          {"Alt+K", Qt::Key_K, Qt::AltModifier, "no"}}},
        {"error",
         [](QtDialogs& d, QWidget* p) {
             d.ShowError(p, QStringLiteral("无法写入。"));
             return QStringLiteral("ok");
         },
         kApplicationTitle,
         QStringLiteral("无法写入。"),
         QMessageBox::Critical,
         {QStringLiteral("OK")},
         QStringLiteral("OK"),
         {{"Return", Qt::Key_Return, {}, "ok"}, {"Escape", Qt::Key_Escape, {}, "ok"}}},
    };
}

// What the box showed while it was up.
struct Shown {
    bool seen = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void eachBoxShowsItsWordsAndAnswersEachKey_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("press");
        const std::vector<Box> boxes = Boxes();
        for (int b = 0; b < static_cast<int>(boxes.size()); ++b)
            for (int p = 0; p < static_cast<int>(boxes[b].presses.size()); ++p)
                QTest::addRow("%s, %s", boxes[b].name, boxes[b].presses[p].name) << b << p;
    }
    void eachBoxShowsItsWordsAndAnswersEachKey() {
        QFETCH(int, box);
        QFETCH(int, press);
        const Box row = Boxes().at(box);
        const Press key = row.presses.at(press);
        QWidget parent;
        parent.show();
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        Shown shown;
        // Runs once the box is up: notes what it shows, then presses the key on the widget
        // that has the focus in it, as the keyboard would.
        std::function<void()> answer;
        answer = [&] {
            auto* up = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!up || !up->isActiveWindow()) {
                QTimer::singleShot(10, answer);
                return;
            }
            shown.seen = true;
            shown.caption = up->windowTitle();
            shown.text = up->text();
            shown.icon = up->icon();
            // Left to right, as the user reads them.
            QList<QAbstractButton*> buttons = up->buttons();
            std::sort(buttons.begin(), buttons.end(), [up](QAbstractButton* a, QAbstractButton* b) {
                return a->mapTo(up, QPoint()).x() < b->mapTo(up, QPoint()).x();
            });
            for (QAbstractButton* button : buttons) shown.buttons << button->text();
            if (up->defaultButton()) shown.defaultButton = up->defaultButton()->text();
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : up;
            QTest::keyClick(target, static_cast<Qt::Key>(key.key), key.modifiers);
            // A mnemonic clicks its button a moment later (an animated click); a key that answers
            // nothing would leave the box up, so it closes after a while and the test fails.
            QTimer::singleShot(5000, QPointer<QMessageBox>(up), [up = QPointer<QMessageBox>(up)] {
                if (up) up->reject();
            });
        };
        QTimer::singleShot(0, answer);
        QtDialogs dialogs;
        const QString given = row.show(dialogs, &parent);

        QVERIFY(shown.seen);
        QCOMPARE(shown.caption, row.caption);
        QCOMPARE(shown.text, row.text);
        QCOMPARE(shown.icon, row.icon);
        QCOMPARE(shown.buttons, row.buttons);
        QCOMPARE(shown.defaultButton, row.defaultButton);
        QCOMPARE(given, key.answer);
    }
};

}  // namespace gw

QTEST_MAIN(gw::DialogsTest)
#include "dialogs_test.moc"
