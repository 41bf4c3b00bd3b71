// Qt's own texts read in Chinese once the program has loaded Qt's translations; the program's
// own texts stay exactly as written.
#include "ui/window/translations.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "support/window_fixture.h"
#include "ui/window/dialogs.h"
#include "ui/window/main_window.h"

using namespace gw;

namespace {

QString YesButtonText() {
    QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

QStringList ContextMenuTexts() {
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) texts << action->text().section('\t', 0, 0);
    return texts;
}

// What a modal box of the program showed: its title, text and button texts. The box is
// answered with its last button.
struct ShownBox {
    QString title;
    QString text;
    QStringList buttons;
};

template <typename Show>
ShownBox Capture(Show&& show) {
    ShownBox shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shown.title = box->windowTitle();
        shown.text = box->text();
        for (QAbstractButton* button : box->buttons()) shown.buttons << button->text();
        box->buttons().last()->click();
    });
    show();
    return shown;
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs first: before the call Qt's texts are English, after it Chinese.
    void qtTextsReadInChinese() {
        QCOMPARE(YesButtonText(), QStringLiteral("&Yes"));
        QVERIFY(ContextMenuTexts().contains(QStringLiteral("&Undo")));

        QVERIFY(InstallQtTranslations(*qApp));
        QCOMPARE(YesButtonText(), QStringLiteral("是(&Y)"));
        const QStringList menu = ContextMenuTexts();
        for (const QString& text :
             {QStringLiteral("撤消(&U)"), QStringLiteral("复制(&C)"), QStringLiteral("粘贴(&P)")})
            QVERIFY2(menu.contains(text), qPrintable(menu.join(" | ")));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(lookIn);
        QCOMPARE(lookIn->text(), QStringLiteral("查找范围："));
    }

    void programTextsStayAsWritten() {
        QtDialogs dialogs;
        const ShownBox overwrite =
            Capture([&] { QVERIFY(!dialogs.ConfirmOverwrite(nullptr, "/tmp/x.ini")); });
        QCOMPARE(overwrite.title, QStringLiteral("Confirm"));
        QCOMPARE(overwrite.text, "Overwrite " + QDir::toNativeSeparators("/tmp/x.ini") + "?");
        QCOMPARE(overwrite.buttons, (QStringList{"是(&Y)", "否(&N)"}));

        const QString message = "Cannot open file \"/nowhere/x.ini\". No such file or directory.";
        const ShownBox error = Capture([&] { dialogs.ShowError(nullptr, message); });
        QCOMPARE(error.title, kApplicationTitle);
        QCOMPARE(error.text, message);

        // The window's error box shows the error text of a failed Open unchanged.
        test::Window w;
        w.dialogs.openAnswers.enqueue("/nowhere/x.ini");
        w.form->MenuOpen->trigger();
        QCOMPARE(w.dialogs.errors, QStringList{message});
        QCOMPARE(w.form->windowHandle()->title(), QStringLiteral("Tobrin's Grabwell.ini 编辑器"));
    }
};

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
