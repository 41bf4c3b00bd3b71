// The file commands through the real menu: Open, Save, Save As and the caption that names the
// file, the refusals of files that cannot be read or written, and the question before unsaved
// work goes. What another program does to the open file, and the recovery copies of unsaved
// work, are work_safety_test's.
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWindow>

#include "document/config_text.h"
#include "document/default_document.h"
#include "support/stage_readers.h"
#include "support/window_fixture.h"
#include "ui/files/recent_files.h"
#include "ui/preview/preview_area.h"
#include "ui/text/gbk_codec.h"

using namespace gw;
using namespace gw::test;

class FileCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // dir is one temporary directory for the whole test object; init only checks it exists, so
    // files made by earlier functions remain, and each function writes the files it reads before
    // using them.
    void init() { QVERIFY(dir.isValid()); }

    void captionShowsThePathExactly() {
#ifdef Q_OS_WIN
        // Skipped on Windows, where a file name cannot hold the mark.
        QSKIP("a Windows file name cannot hold the \"*\" of Qt's caption mark \"[*]\"");
#endif
        // Both the folder and the file name hold Qt's "[*]" mark, so the check proves the caption
        // shows the path literally instead of treating the mark as the modified flag.
        QVERIFY(QDir(dir.path()).mkpath("odd [*] name"));
        const WindowWithFile w(dir.filePath("odd [*] name/a[*]b.ini"), kLayoutFile);
        const QString& path = w.path;
        QCOMPARE(w.form->windowHandle()->title(),
                 QStringLiteral("Tobrin's Grabwell.ini 编辑器  ") + QDir::toNativeSeparators(path));
    }
    void openThenPreviewShowsTheBannerFirst() {
        WindowWithFile w(dir.filePath("nobanner.ini"), "[config]\nPickupRadius=12\n");
        // Before a Preview the preview holds the file's own lines, breaks made CR LF.
        QCOMPARE(w.form->PreviewBytes(), std::string("[config]\r\nPickupRadius=12\r\n"));
        // MenuPreeview runs Preview, which rebuilds the preview from the tree; the file had no
        // banner, so the result is three lines: the banner, then the file's two lines.
        w.form->MenuPreeview->trigger();
        const std::string preview = w.form->PreviewBytes();
        const auto lines = SplitPreviewLines(preview);
        QCOMPARE(lines.size(), 3u);
        QCOMPARE(std::string(lines[0]), std::string(kBannerLine));
        // The display's first line is the banner bytes decoded the way the program decodes them.
        QCOMPARE(w.form->OutputMemo->DisplayText().section('\n', 0, 0), DecodeGbk(kBannerLine));
    }

    void openTwiceShowsTheLastFileInTheCaption() {
        Window w;
        const QString first = dir.filePath("first.ini");
        const QString second = dir.filePath("second.ini");
        WriteFile(first, kLayoutFile);
        WriteFile(second, "");
        w.Open(first);
        w.Open(second);
        QCOMPARE(w.form->windowHandle()->title(), QStringLiteral("Tobrin's Grabwell.ini 编辑器  ") +
                                                      QDir::toNativeSeparators(second));
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(second));
        // second.ini is empty, so after the second Open the tree keeps only the banner node.
        QCOMPARE(w.form->Tree().NodeCount(), 1);  // only the banner
        // The dialog starts with the path it returned last.
        QCOMPARE(w.dialogs.openStartPaths, (QStringList{"", first}));
        // Cancelled: only the page changes.
        w.form->PageControl1->setCurrentIndex(1);
        // No path is queued for the open dialog, so it returns none; Open still switches to page 0
        // and keeps the current file.
        w.form->MenuOpen->trigger();
        QCOMPARE(w.form->PageControl1->currentIndex(), 0);
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(second));
    }

    void saveAfterOpenGivesBackTheSameBytes() {
        WindowWithFile w(dir.filePath("layout.ini"), kLayoutFile);
        const QString& path = w.path;
        QCOMPARE(w.form->Tree().NodeCount(), 11);
        // Emptying the file behind the window's back makes Save ask about the outside change; the
        // queued Overwrite lets Save write, and the bytes must equal the opened file, CR LF breaks
        // included.
        WriteFile(path, "");
        w.dialogs.outsideChangeAnswers.enqueue(Dialogs::OutsideChangeAnswer::Overwrite);
        w.form->MenuSave->trigger();
        QCOMPARE(ReadFile(path), kLayoutFile);
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    void saveAsAsksBeforeOverwritingAndMovesTheDocument() {
        Window w;
        const QString opened = dir.filePath("opened.ini");
        const QString other = dir.filePath("other.ini");
        WriteFile(opened, kLayoutFile);
        WriteFile(other, "keep me");
        w.Open(opened);
        // The save dialog returns a file that exists, and the overwrite question is answered no,
        // so other.ini must keep its bytes.
        w.dialogs.saveAnswers.enqueue(other);
        w.dialogs.overwriteAnswers.enqueue(false);
        w.form->MenuSaveas->trigger();
        QCOMPARE(w.dialogs.overwriteQuestions, QStringList{other});
        QCOMPARE(ReadFile(other), QByteArray("keep me"));
        // Save As shows the preview page even though nothing was written.
        QCOMPARE(w.form->PageControl1->currentIndex(), 1);

        QCOMPARE(w.form->CurrentFileName(),
                 QDir::toNativeSeparators(opened));  // refused: the document stays

        w.dialogs.saveAnswers.enqueue(other);
        w.dialogs.overwriteAnswers.enqueue(true);
        w.form->MenuSaveas->trigger();
        QCOMPARE(ReadFile(other), kLayoutFile);
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(other));
        const QString fresh = dir.filePath("fresh");  // no extension is added, no question asked
        w.dialogs.saveAnswers.enqueue(fresh);
        // fresh did not exist, so no overwrite question is added and the count stays at two.
        w.form->MenuSaveas->trigger();
        QCOMPARE(ReadFile(fresh), kLayoutFile);
        QCOMPARE(w.dialogs.overwriteQuestions.size(), 2);
        // The document now belongs to the file saved last: Save writes there, the file first
        // opened stays as it was, and the caption names the new file.
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(fresh));
        QCOMPARE(w.form->windowHandle()->title(), QStringLiteral("Tobrin's Grabwell.ini 编辑器  ") +
                                                      QDir::toNativeSeparators(fresh));
        // opened is emptied so that any write to it would show; a group G added behind the banner
        // must reach only fresh, as one heading line appended in CR LF form.
        WriteFile(opened, "");
        w.form->GroupNameEdit->setText(QStringLiteral("G"));
        w.form->SelectTreeNode(w.NodeAt(0));
        w.form->AddGroupButton->click();
        w.form->MenuSave->trigger();
        QCOMPARE(ReadFile(opened), QByteArray());
        QCOMPARE(ReadFile(fresh), kLayoutFile + ";=============== G ===============\r\n");
    }

    void failuresShowTheExactErrorAndChangeNothing() {
        WindowWithFile w(dir.filePath("good.ini"), kLayoutFile);
        const QString& good = w.path;
        const QString title = w.form->windowHandle()->title();
        const QString missing = dir.filePath("missing.ini");
        // A path that does not exist; the message quotes the path as given, with a period after
        // the system's reason.
        w.Open(missing);
        QCOMPARE(w.dialogs.errors,
                 QStringList{"Cannot open file \"" + missing + "\". No such file or directory."});
        // A failed Open changes nothing at all, so a Save cannot wipe the last good file.
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(good));
        QCOMPARE(w.form->windowHandle()->title(), title);
        QCOMPARE(w.form->Tree().NodeCount(), 11);
        // Save still writes the last good file, with its original bytes.
        w.form->MenuSave->trigger();
        QCOMPARE(ReadFile(good), kLayoutFile);

        // A target that cannot be written: the message ends in a letter, so it gets a period.
        const QString inMissingFolder = dir.filePath("nowhere/x.ini");
        w.dialogs.saveAnswers.enqueue(inMissingFolder);
        w.form->MenuSaveas->trigger();
        // Here the quoted path is in native separators.
        QCOMPARE(w.dialogs.errors.last(), "Cannot create file \"" +
                                              QDir::toNativeSeparators(inMissingFolder) +
                                              "\". No such file or directory.");
        // The tree, the preview and the message area stay as the Preview left them.
        QCOMPARE(w.form->PageControl1->currentIndex(), 1);
        QCOMPARE(w.form->Tree().NodeCount(), 11);
        // The preview still holds the tree's text, so the failed write altered neither.
        QCOMPARE(w.form->PreviewBytes(), PreviewTextOf(w.form->Tree()));
        // The message area still holds its standing advice text, so nothing about the failure was
        // written there.
        QCOMPARE(w.form->MessageMemo->toPlainText(),
                 QStringLiteral("如果你不确定你所作的修改是正确的，请不要更改，保持其默认值。"));
    }
    void strangeFilesOpenPreviewAndSave_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray binary;
        // 64 KiB of values from a multiply-and-shift sequence masked to one byte, giving a spread
        // of byte values, many of them outside GBK.
        for (int i = 0; i < 64 * 1024; ++i) binary += char((i * 7919 + i / 251) & 0xFF);
        QTest::newRow("binary") << binary;
        // Large inputs: 100000 stray bytes, one line of 10 MiB, and a million line breaks.
        QTest::newRow("0xFF bytes") << QByteArray(100000, '\xFF');
        QTest::newRow("one 10 MiB line") << QByteArray(10 << 20, 'a');
        QTest::newRow("a million empty lines") << QByteArray(1000000, '\n');
    }
    void strangeFilesOpenPreviewAndSave() {
        QFETCH(QByteArray, bytes);
        WindowWithFile w(dir.filePath("strange.bin"), bytes);
        const QString& path = w.path;
        QVERIFY(w.dialogs.errors.isEmpty());
        // The tree holds what the reading rules make of the bytes.
        ConfigTree expected;
        // The expected tree comes from the same reading steps run on the bytes: line breaks
        // normalised, lines read, then parsed with the banner.
        const std::string text = NormaliseLineBreaks(bytes.toStdString());
        ParseConfigLines(ReadConfigLines(text), expected, kBannerLine);
        QCOMPARE(w.form->Tree().NodeCount(), expected.NodeCount());
        // Before a Preview the preview holds the normalised text, not the tree's output.
        QCOMPARE(w.form->PreviewBytes(), text);
        w.form->MenuPreeview->trigger();
        w.form->MenuSave->trigger();
        QVERIFY(w.dialogs.errors.isEmpty());
        // After Preview and Save the file holds the expected tree's text, whatever the bytes were.
        QCOMPARE(ReadFile(path).toStdString(), PreviewTextOf(expected));
    }
    // The question before unsaved work goes: each answer for each way of leaving the work.
    void aQuestionBeforeUnsavedWorkIsDropped_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");  // Dialogs::SaveAnswer
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("saved");
        using A = Dialogs::SaveAnswer;
        // Each way of leaving is crossed with an unchanged document, where no question is asked
        // and the queued answer is never read, and with each of the three answers; only Cancel
        // stops the action and only Save writes.
        for (const char* how : {"close", "exit", "open", "recent", "new"}) {
            QTest::addRow("%s, unchanged", how) << how << false << int(A::Cancel) << true << false;
            QTest::addRow("%s, 保存", how) << how << true << int(A::Save) << true << true;
            QTest::addRow("%s, 不保存", how) << how << true << int(A::Discard) << true << false;
            QTest::addRow("%s, 取消", how) << how << true << int(A::Cancel) << false << false;
        }
    }
    void aQuestionBeforeUnsavedWorkIsDropped() {
        QFETCH(QString, how);
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, saved);
        Window w;
        TestForm& form = *w.form;
        const QString path = dir.filePath("work.ini");
        const QString other = dir.filePath("other.ini");
        WriteFile(path, "");
        WriteFile(other, ";other\r\n");
        // For the recent case other.ini is opened first so that it is on the recent list; work.ini
        // is then the open file.
        if (how == "recent") w.Open(other);  // on the list of recent files
        w.Open(path);
        const QByteArray opened = ReadFile(path);
        if (changed) {
            form.SelectTreeNode(w.NodeAt(0));  // the banner: a group goes behind it
            form.GroupNameEdit->setText("G");
            form.AddGroupButton->click();
            QVERIFY(form.IsModified());
        }
        // One answer is queued even when nothing changed; the question count below proves it was
        // not asked then.
        w.dialogs.saveChangesAnswers.enqueue(static_cast<Dialogs::SaveAnswer>(answer));
        if (how == "close") form.close();
        if (how == "exit") form.MenuClose->trigger();
        if (how == "open") w.Open(other);
        if (how == "recent") RecentEntry(form, other)->trigger();
        if (how == "new") form.MenuNew->trigger();
        QCOMPARE(w.dialogs.saveChangesQuestions, changed ? 1 : 0);
        // Open and recent move to other.ini only when the action goes on; New leaves no file name;
        // close and exit must hide the window.
        if (how == "open" || how == "recent")
            QCOMPARE(form.CurrentFileName(), QDir::toNativeSeparators(goesOn ? other : path));
        else if (how == "new")
            QCOMPARE(form.CurrentFileName(), goesOn ? QString() : QDir::toNativeSeparators(path));
        else
            QCOMPARE(form.isVisible(), !goesOn);
        // work.ini starts empty, so a save always changes its bytes and no other path does.
        QCOMPARE(ReadFile(path) != opened, saved);
    }

    void undoingBackToTheSavedStateAsksNothing() {
        WindowWithFile w(dir.filePath("clean.ini"), "");
        TestForm& form = *w.form;
        QVERIFY(!form.IsModified());
        form.SelectTreeNode(w.NodeAt(0));
        form.AddGroupButton->click();
        QVERIFY(form.IsModified());
        // Undo back to the saved state clears the modified mark, so closing asks nothing and the
        // window hides.
        form.MenuUndo->trigger();
        QVERIFY(!form.IsModified());
        form.close();
        QCOMPARE(w.dialogs.saveChangesQuestions, 0);
        QVERIFY(!form.isVisible());
    }

    void saveWithNoFileOpenedAsksWhere() {
        Window w;
        TestForm& form = *w.form;
        // No file was opened, so answering Save to the close question leads to the save dialog,
        // which returns new.ini.
        form.SelectTreeNode(w.NodeAt(8));
        form.AddGroupButton->click();
        const QString path = dir.filePath("new.ini");
        w.dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Save);
        w.dialogs.saveAnswers.enqueue(path);
        form.close();
        QVERIFY(!form.isVisible());
        // The new file holds the tree's text as Preview renders it.
        QCOMPARE(ReadFile(path), QByteArray::fromStdString(PreviewTextOf(form.Tree())));
        // A cancelled Save As keeps the window open.
        Window v;
        v.form->SelectTreeNode(v.NodeAt(8));
        v.form->AddGroupButton->click();
        // Save is chosen but no path is queued for the save dialog, so Save As is cancelled and
        // the close is called off.
        v.dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Save);
        v.form->close();
        QVERIFY(v.form->isVisible());
    }

private:
    // Shared by every test function; QTemporaryDir removes it with its files when the test object
    // goes.
    QTemporaryDir dir;
};

QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
