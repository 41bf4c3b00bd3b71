// The user's work is never lost or silently changed: the preview never brings back an old text
// over tree edits, Save As moves the document, the caption tells the truth, 修改 keeps flags,
// changes by other programs are noticed, and a crash leaves a copy that the next start offers.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "document/config_text.h"
#include "document/default_document.h"
#include "document/recovery_copy.h"
#include "document/save_text_file.h"
#include "support/window_fixture.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/files/file_watch.h"
#include "ui/files/recovery_keeper.h"
#include "ui/preview/preview_area.h"
#include "ui/window/command_line.h"

using namespace gw;
using namespace gw::test;
using Answer = Dialogs::OutsideChangeAnswer;

namespace {

// The settings, then two subgroups, the first holding an entry with a flag.
const QByteArray kFile = kBanner +
                         "\r\n[config]\r\nPickupRadius=12\r\nTelekinesisRadius=16\r\n\r\n"
                         "PickupEnabled=1\r\nGoldEnabled=1\r\nGoldTelekinesis=1\r\n"
                         ";=============== G ===============\r\n"
                         ";--------------- S1 ---------------\r\n"
                         "[E]\r\nCode=\"eee\"\r\nPickup=1\r\n\r\n"
                         ";--------------- S2 ---------------\r\n";
const QString kCaption = QStringLiteral("Tobrin's Grabwell.ini 编辑器");
const QString kCrashingWindow = QStringLiteral("--crashing-window");

QString Shown(const Window& w) { return w.form->windowHandle()->title(); }

void AddGroup(Window& w, const QString& name) {
    w.form->SelectTreeNode(w.NodeAt(0));
    w.form->GroupNameEdit->setText(name);
    w.form->AddGroupButton->click();
}

void TypeAtEndOfPreview(Window& w, const QString& text) {
    w.form->PageControl1->setCurrentIndex(1);
    QTest::keyClick(w.form->OutputMemo, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(w.form->OutputMemo, Qt::Key_Return);
    QTest::keyClicks(w.form->OutputMemo, text);
    w.form->PageControl1->setCurrentIndex(0);
}

// Writes bytes to the file the way another program would: appending, rewriting the same file,
// or putting a new file in its place by a rename.
enum class Outside { Append, Rewrite, Rename, Delete };
void ChangeOutside(const QString& path, Outside how, const QByteArray& bytes) {
    if (how == Outside::Delete) {
        QVERIFY(QFile::remove(path));
        return;
    }
    if (how == Outside::Rename) {
        // Over the file, as a rename does on both systems (QFile::rename would not replace it).
        const QString temp = path + ".tmp";
        WriteFile(temp, bytes);
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(temp.toStdU16String()),
                                std::filesystem::path(path.toStdU16String()), error);
        QVERIFY2(!error, error.message().c_str());
        return;
    }
    QFile file(path);
    QVERIFY(file.open(how == Outside::Append ? QIODevice::Append
                                             : QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

#ifndef _WIN32
// Saves bytes to path in a child process that is killed (as by kill -9) once half of the bytes
// went into the file itself, as a Save that writes in place (a file with a second link) does.
void KillSaveHalfwayThroughTheFile(const QString& path, const QByteArray& bytes) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FileSystemCalls calls = FileSystemCalls::System();
        calls.pwrite = [](int fd, const void* data, size_t size, off_t offset) {
            if (::pwrite(fd, data, size / 2, offset) >= 0) ::kill(::getpid(), SIGKILL);
            ::_exit(1);
            return ssize_t{-1};
        };
        SaveTextFile(QFile::encodeName(path).toStdString(), bytes.toStdString(), calls);
        ::_exit(2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}
#endif

QStringList NamesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

class WorkSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
#ifdef Q_OS_WIN
        // The recovery copies go under %LOCALAPPDATA%: a folder of this run's own, never the
        // user's; the child processes the test starts inherit it.
        QVERIFY(stateFolder.isValid());
        qputenv("LOCALAPPDATA", QDir::toNativeSeparators(stateFolder.path()).toLocal8Bit());
#else
        // The state folder is the test's own (see CMakeLists.txt); nothing of an earlier run.
        QVERIFY(!qEnvironmentVariableIsEmpty("XDG_STATE_HOME"));
#endif
        QDir(RecoveryKeeper::Folder()).removeRecursively();
    }
    void init() { QVERIFY(dir.isValid()); }

    // ---- The preview never throws away tree edits

    void previewAndTreeEditsBothReachTheFile_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("typed");
        for (const char* before : {"nothing", "Open", "Preview", "Save", "toggle"})
            for (const char* edit : {"add group", "move", "batch add"})
                for (bool typed : {false, true})
                    QTest::addRow("%s, %s%s", before, edit, typed ? ", typed" : "")
                        << before << edit << typed;
    }
    void previewAndTreeEditsBothReachTheFile() {
        QFETCH(QString, before);
        QFETCH(QString, edit);
        QFETCH(bool, typed);
        Window w;
        const QString path = dir.filePath("preview.ini");
        WriteFile(path, kFile);
        if (before != "nothing") w.Open(path);
        if (before == "Preview") {
            w.form->MenuPreeview->trigger();
            w.form->PageControl1->setCurrentIndex(0);
        } else if (before == "Save") {
            w.form->MenuSave->trigger();
            w.form->PageControl1->setCurrentIndex(0);
        } else if (before == "toggle") {
            w.form->OutputTree->expandAll();
            w.DoubleClick(w.FindNode("Pickup=1"));
            QVERIFY(w.FindNode("Pickup=0"));
        }
        // The edit, in the default document or in the file.
        const bool file = before != "nothing";
        const char* const sub1 = file ? ";--------------- S1 ---------------"
                                      : ";--------------- Aldur's Watchtower ---------------";
        const char* const sub2 = file ? ";--------------- S2 ---------------"
                                      : ";--------------- Bul Kathos' Children ---------------";
        std::string mark;
        if (edit == "add group") {
            AddGroup(w, QStringLiteral("Added"));
            mark = ";=============== Added ===============";
        } else if (edit == "move") {
            if (!file) {  // an entry to move
                w.form->SelectTreeNode(w.FindNode(sub1));
                w.form->ItemNameEdit->setText(QStringLiteral("E"));
                w.form->CheckListBox1->SetTicked(0, true);
                w.form->AddButton->click();
            }
            w.form->SelectTreeNode(w.FindNode("[E]"));
            w.form->OutputTreeDragOver(w.IndexOf(w.FindNode(sub2)));
            w.form->OutputTreeDragDrop();
            mark = std::string(sub2) + "\r\n[E]";
        } else {
            w.form->SelectTreeNode(w.FindNode(sub2));
            w.form->ItemsBox->SetTicked(CatalogueRowOf("Gold"), true);
            w.form->BatchAdd->click();
            mark = std::string(sub2) + "\r\n[Gold]";
        }
        if (typed) TypeAtEndOfPreview(w, QStringLiteral(";typed"));
        if (file) {
            w.form->MenuSave->trigger();
        } else {
            w.dialogs.saveAnswers.enqueue(path);
            w.dialogs.overwriteAnswers.enqueue(true);
            w.form->MenuSave->trigger();
        }
        const std::string saved = ReadFile(path).toStdString();
        QVERIFY(saved.find(mark) != std::string::npos);
        QCOMPARE(saved.find(";typed\r\n") != std::string::npos, typed);
        QCOMPARE(saved.rfind(kBanner.toStdString(), 0), std::size_t{0});
        QVERIFY(!w.form->IsModified());
    }

    void afterOpenThePreviewShowsTheFilesOwnLinesUntilAChange() {
        const QByteArray lines = "[config]\r\nPickupRadius=12\r\n";  // no banner: not the tree's
        WindowWithFile w(dir.filePath("own.ini"), lines);
        w.form->PageControl1->setCurrentIndex(1);
        QCOMPARE(w.form->PreviewBytes(), lines.toStdString());
        w.form->PageControl1->setCurrentIndex(0);
        AddGroup(w, QStringLiteral("X"));
        w.form->PageControl1->setCurrentIndex(1);
        QCOMPARE(w.form->PreviewBytes(), PreviewTextOf(w.form->Tree()));
        // Not Preview itself: the message area keeps its text.
        QCOMPARE(w.form->MessageMemo->toPlainText(), QStringLiteral("新添加了图像预览功能。"));
    }

    void undoWhileThePreviewIsShownShowsTheDocument() {
        Window w;
        AddGroup(w, QStringLiteral("X"));
        w.form->PageControl1->setCurrentIndex(1);
        w.form->MenuUndo->trigger();
        QCOMPARE(w.form->PreviewBytes(), PreviewTextOf(w.form->Tree()));
        TypeAtEndOfPreview(w, QStringLiteral(";t"));
        QVERIFY(!w.FindNode(";=============== X ==============="));  // the undo holds
        QVERIFY(w.FindNode(";t"));
    }

    // ---- Save As, Save and the caption

    void saveWithNoFileRunsSaveAsAndTheCaptionFollows() {
        Window w;
        QCOMPARE(Shown(w), kCaption);
        AddGroup(w, QStringLiteral("X"));
        QCOMPARE(Shown(w), kCaption + "*");
        const QString path = dir.filePath("new.ini");
        w.dialogs.saveAnswers.enqueue(path);
        w.form->MenuSave->trigger();
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(path));
        QCOMPARE(Shown(w), kCaption + "  " + QDir::toNativeSeparators(path));
        QCOMPARE(ReadFile(path).toStdString(), PreviewTextOf(w.form->Tree()));
        AddGroup(w, QStringLiteral("Y"));
        QCOMPARE(Shown(w), kCaption + "  " + QDir::toNativeSeparators(path) + "*");
        w.form->MenuSave->trigger();  // no dialog this time
        QCOMPARE(Shown(w), kCaption + "  " + QDir::toNativeSeparators(path));
        QVERIFY(w.dialogs.saveAnswers.isEmpty());
        QVERIFY(ReadFile(path).contains("Y ==="));
        // Undoing to the saved state takes the marker away; typing in the preview brings it.
        w.form->MenuUndo->trigger();
        QCOMPARE(Shown(w), kCaption + "  " + QDir::toNativeSeparators(path) + "*");
        w.form->MenuRedo->trigger();
        QCOMPARE(Shown(w), kCaption + "  " + QDir::toNativeSeparators(path));
        w.form->PageControl1->setCurrentIndex(1);
        QTest::keyClicks(w.form->OutputMemo, QStringLiteral("z"));
        QCOMPARE(Shown(w), kCaption + "  " + QDir::toNativeSeparators(path) + "*");
    }

    void theCaptionNamesOnlyTheFileOpenedLast() {
        Window w;
        const QString first = dir.filePath("first.ini");
        const QString second = dir.filePath("second.ini");
        WriteFile(first, kFile);
        WriteFile(second, kFile);
        w.Open(first);
        w.Open(second);
        QCOMPARE(Shown(w), kCaption + "  " + QDir::toNativeSeparators(second));
    }

    // ---- 修改 keeps the flags the user set

    void modifyAfterTogglesKeepsEveryFlag() {
        Window w;
        const QString path = dir.filePath("flags.ini");
        WriteFile(path, kBanner +
                            "\r\n[config]\r\n;=============== G ===============\r\n"
                            ";--------------- S ---------------\r\n[E]\r\nIdentified=0\r\n"
                            "HasSockets=1\r\nisEthereal=1\r\nPickup=1\r\nLog=1\r\n\r\n");
        w.Open(path);
        w.form->OutputTree->expandAll();
        const char* const lines[] = {"Identified=0", "HasSockets=1", "isEthereal=1", "Pickup=1",
                                     "Log=1"};
        for (const char* line : lines) w.DoubleClick(w.FindNode(line));
        w.Click(w.FindNode("[E]"));
        w.form->DesMemo->setPlainText(QStringLiteral("new"));
        w.form->ModifyButton->click();
        for (const char* line :
             {"Identified=1", "HasSockets=0", "isEthereal=0", "Pickup=0", "Log=0"})
            QVERIFY2(w.FindNode(line), line);
    }

    // ---- Changes by other programs

    void saveAsksWhenAnotherProgramChangedTheFile_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("answer");
        const std::pair<Outside, const char*> changes[] = {{Outside::Append, "appended"},
                                                           {Outside::Rewrite, "rewritten in place"},
                                                           {Outside::Rename, "replaced by rename"}};
        const std::pair<Answer, const char*> answers[] = {
            {Answer::Overwrite, "覆盖"}, {Answer::Reload, "重新载入"}, {Answer::Cancel, "取消"}};
        for (const auto& [how, change] : changes)
            for (const auto& [answer, name] : answers)
                QTest::addRow("%s, %s", change, name) << int(how) << int(answer);
    }
    void saveAsksWhenAnotherProgramChangedTheFile() {
        QFETCH(int, answer);
        QFETCH(int, how);
        WindowWithFile w(dir.filePath("outside.ini"), kFile);
        const QString& path = w.path;
        AddGroup(w, QStringLiteral("Mine"));
        const QByteArray theirs =
            Outside(how) == Outside::Append ? kFile + ";theirs\r\n" : kFile + ";other\r\n";
        ChangeOutside(path, Outside(how), Outside(how) == Outside::Append ? ";theirs\r\n" : theirs);
        w.dialogs.outsideChangeAnswers.enqueue(Answer(answer));
        w.dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Discard);  // for 重新载入
        w.form->MenuSave->trigger();
        QCOMPARE(w.dialogs.outsideChangeQuestions, QStringList{QDir::toNativeSeparators(path)});
        switch (Answer(answer)) {
            case Answer::Overwrite:
                QVERIFY(ReadFile(path).contains("Mine"));
                QVERIFY(!w.form->IsModified());
                break;
            case Answer::Reload:
                QCOMPARE(ReadFile(path), theirs);
                QCOMPARE(PreviewTextOf(w.form->Tree()).find("Mine"), std::string::npos);
                QVERIFY(w.FindNode(Outside(how) == Outside::Append ? ";theirs" : ";other"));
                QVERIFY(!w.form->IsModified());
                QCOMPARE(w.dialogs.saveChangesQuestions, 1);
                break;
            case Answer::Cancel:
                QCOMPARE(ReadFile(path), theirs);
                QVERIFY(w.form->IsModified());
                break;
        }
    }

    void aDeletedFileIsSavedWithoutAsking() {
        WindowWithFile w(dir.filePath("gone.ini"), kFile);
        const QString& path = w.path;
        ChangeOutside(path, Outside::Delete, {});
        w.form->MenuSave->trigger();
        QVERIFY(w.dialogs.outsideChangeQuestions.isEmpty());
        QCOMPARE(ReadFile(path), kFile);
    }

    void aNoticedChangeReloadsACleanDocumentAndAsksOnceForAModifiedOne() {
        WindowWithFile w(dir.filePath("notice.ini"), kFile);
        const QString& path = w.path;
        ChangeOutside(path, Outside::Append, ";one\r\n");
        w.form->NoticeOutsideChange();
        QVERIFY(w.FindNode(";one"));
        QCOMPARE(w.form->StatusBar1->currentMessage(),
                 QStringLiteral("已重新载入：") + QDir::toNativeSeparators(path));
        QVERIFY(w.form->Document().CanUndo());  // the reload is a step (see the next test)
        QVERIFY(w.dialogs.outsideChangeQuestions.isEmpty());

        AddGroup(w, QStringLiteral("Mine"));
        ChangeOutside(path, Outside::Append, ";two\r\n");
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Overwrite);  // keep my version
        w.form->NoticeOutsideChange();
        w.form->NoticeOutsideChange();  // the same change: asked once
        QCOMPARE(w.dialogs.outsideChangeQuestions.size(), 1);
        QVERIFY(w.FindNode(";=============== Mine ==============="));
        w.form->MenuSave->trigger();  // kept: no second question
        QCOMPARE(w.dialogs.outsideChangeQuestions.size(), 1);
        QVERIFY(ReadFile(path).contains("Mine"));
        QVERIFY(!ReadFile(path).contains(";two"));

        AddGroup(w, QStringLiteral("More"));
        ChangeOutside(path, Outside::Rename, kFile + ";three\r\n");
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Reload);
        w.dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Cancel);  // not dropped after all
        w.form->NoticeOutsideChange();
        QVERIFY(w.FindNode(";=============== More ==============="));
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Reload);
        w.dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Discard);
        w.form->MenuSave->trigger();
        QVERIFY(w.FindNode(";three"));
        QVERIFY(!w.form->IsModified());
    }

    // Save, then another program puts the older file back: the reload is a step that undo
    // takes back to the saved bytes, which are then unsaved work against the file; the same
    // for 重新载入 chosen in the box about a modified document.
    void aReloadIsAStepThatUndoTakesBack_data() {
        QTest::addColumn<bool>("modified");
        QTest::newRow("unmodified: read again at once") << false;
        QTest::newRow("modified: 重新载入 in the box") << true;
    }
    void aReloadIsAStepThatUndoTakesBack() {
        QFETCH(bool, modified);
        WindowWithFile w(dir.filePath("revert.ini"), kFile);
        const QString& path = w.path;
        w.Click(w.FindNode("[E]"));
        w.dialogs.deleteAnswers.enqueue(true);
        w.form->DeleteButton->click();
        w.form->MenuSave->trigger();
        const QByteArray saved = ReadFile(path);
        QVERIFY(!saved.contains("[E]"));
        if (modified) AddGroup(w, QStringLiteral("Unsaved"));
        const std::string beforeReload = PreviewTextOf(w.form->Tree());
        ChangeOutside(path, Outside::Rename, kFile);  // the older file back
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Reload);
        w.dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Discard);
        w.form->NoticeOutsideChange();
        QCOMPARE(w.dialogs.outsideChangeQuestions.size(), modified ? 1 : 0);
        QCOMPARE(QByteArray::fromStdString(PreviewTextOf(w.form->Tree())), kFile);
        QVERIFY(!w.form->IsModified());
        QCOMPARE(w.form->StatusBar1->currentMessage(),
                 QStringLiteral("已重新载入：") + QDir::toNativeSeparators(path));

        w.form->MenuUndo->trigger();
        QCOMPARE(PreviewTextOf(w.form->Tree()), beforeReload);
        QVERIFY(w.form->IsModified());  // the editor's version, against the file as it is now
        QVERIFY(w.form->windowTitle().endsWith(QStringLiteral("[*]")) &&
                w.form->isWindowModified());
        w.form->MenuRedo->trigger();
        QCOMPARE(QByteArray::fromStdString(PreviewTextOf(w.form->Tree())), kFile);
        QVERIFY(!w.form->IsModified());
        w.form->MenuUndo->trigger();
        w.form->MenuSave->trigger();  // the file is known: no question
        QCOMPARE(w.dialogs.outsideChangeQuestions.size(), modified ? 1 : 0);
        QCOMPARE(ReadFile(path), QByteArray::fromStdString(beforeReload));
    }

    // 覆盖 in the box about an outside change writes the document at once, the bytes Save
    // writes; 取消 changes nothing, and the next Save asks again.
    void overwriteInTheBoxSavesAtOnceAndCancelAsksAgainOnSave() {
        WindowWithFile w(dir.filePath("overwrite.ini"), kFile);
        const QString& path = w.path;
        AddGroup(w, QStringLiteral("Mine"));
        const QByteArray mine = QByteArray::fromStdString(PreviewTextOf(w.form->Tree()));
        ChangeOutside(path, Outside::Append, ";theirs\r\n");
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Overwrite);
        w.form->NoticeOutsideChange();
        QCOMPARE(ReadFile(path), mine);
        QVERIFY(!w.form->IsModified());
        QCOMPARE(w.form->StatusBar1->currentMessage(),
                 QStringLiteral("已保存：") + QDir::toNativeSeparators(path) +
                     QStringLiteral("（覆盖了其他程序的修改）"));

        AddGroup(w, QStringLiteral("More"));
        ChangeOutside(path, Outside::Append, ";again\r\n");
        const QByteArray theirs = ReadFile(path);
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Cancel);
        w.form->NoticeOutsideChange();
        QCOMPARE(ReadFile(path), theirs);
        QVERIFY(w.form->IsModified());
        QVERIFY(w.FindNode(";=============== More ==============="));
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Overwrite);
        w.form->MenuSave->trigger();
        QCOMPARE(w.dialogs.outsideChangeQuestions.size(), 3);  // asked again
        QCOMPARE(ReadFile(path), QByteArray::fromStdString(PreviewTextOf(w.form->Tree())));
    }

    // 取消 leaves the outside change standing: noticing it again asks nothing, a new change
    // asks again, and Save still asks before it writes over the other program's bytes.
    void aChangeLeftStandingIsAskedAboutOnce() {
        WindowWithFile w(dir.filePath("once.ini"), kFile);
        const QString& path = w.path;
        AddGroup(w, QStringLiteral("Mine"));
        ChangeOutside(path, Outside::Append, ";one\r\n");
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Cancel);
        w.form->NoticeOutsideChange();
        w.form->NoticeOutsideChange();
        QCOMPARE(w.dialogs.outsideChangeQuestions.size(), 1);
        ChangeOutside(path, Outside::Append, ";two\r\n");
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Cancel);
        w.form->NoticeOutsideChange();
        QCOMPARE(w.dialogs.outsideChangeQuestions.size(), 2);
        w.dialogs.outsideChangeAnswers.enqueue(Answer::Cancel);
        w.form->MenuSave->trigger();
        QCOMPARE(w.dialogs.outsideChangeQuestions.size(), 3);
        QVERIFY(ReadFile(path).endsWith(";one\r\n;two\r\n"));
        QVERIFY(w.form->IsModified());
    }

    void theWatchNoticesChangesButNotTheEditorsOwnSaves() {
        WindowWithFile w(dir.filePath("watched.ini"), kFile);
        const QString& path = w.path;
        AddGroup(w, QStringLiteral("Mine"));
        auto* watch = w.form->findChild<FileWatch*>(QStringLiteral("FileWatch"));
        QVERIFY(watch);
        QSignalSpy reported(watch, &FileWatch::reported);
        w.form->MenuSave->trigger();
        // Another file in the folder: the file system reports its folder's events in order, so
        // once the window has been told to look after this one, it has looked after whatever
        // the editor's own save made the file system report too, and nothing more is coming.
        WriteFile(dir.filePath("watched-marker"), "marker");
        QTRY_VERIFY_WITH_TIMEOUT(!reported.isEmpty() && !watch->Pending(), 5000);
        QVERIFY(w.dialogs.outsideChangeQuestions.isEmpty());
        QVERIFY(w.form->StatusBar1->currentMessage().isEmpty() ||
                !w.form->StatusBar1->currentMessage().startsWith(QStringLiteral("已重新载入")));
        ChangeOutside(path, Outside::Rename, kFile + ";renamed\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(w.FindNode(";renamed"), 5000);
        ChangeOutside(path, Outside::Rewrite,
                      kFile + ";again\r\n");  // watched again after the rename
        QTRY_VERIFY_WITH_TIMEOUT(w.FindNode(";again"), 5000);
    }

    void aSecondWindowOnTheSameFileAsksBeforeSaving() {
        Window first;
        Window second;
        const QString path = dir.filePath("shared.ini");
        WriteFile(path, kFile);
        first.Open(path);
        second.Open(path);
        AddGroup(first, QStringLiteral("First"));
        first.form->MenuSave->trigger();
        AddGroup(second, QStringLiteral("Second"));
        second.dialogs.outsideChangeAnswers.enqueue(Answer::Cancel);
        second.form->MenuSave->trigger();
        QCOMPARE(second.dialogs.outsideChangeQuestions,
                 QStringList{QDir::toNativeSeparators(path)});
        QVERIFY(ReadFile(path).contains("First"));
        QVERIFY(first.dialogs.outsideChangeQuestions.isEmpty());
    }

    // ---- The delete box says what it does

    void theDeleteBoxNamesWhatGoes() {
        WindowWithFile w(dir.filePath("delete.ini"), kFile);
        w.form->SelectTreeNode(w.FindNode("[E]"));
        w.form->DeleteButton->click();
        w.form->SelectTreeNode(w.FindNode("Code=\"eee\""));
        w.form->DeleteButton->click();
        QCOMPARE(w.dialogs.deleteTexts,
                 (QStringList{QStringLiteral("确定要删除“[E]”及其下的 3 行吗？（可用“撤销”恢复）"),
                              QStringLiteral("确定要删除这一行吗？（可用“撤销”恢复）")}));
    }

    // ---- Work survives a crash

    // A Save killed halfway through writing a file in place leaves a mix of old and new bytes
    // and the new bytes kept beside it. Opening the file, from the menu or as a start does, asks;
    // 完成保存 writes the kept bytes, 保留现状 leaves the file as it is, and the next Save leaves
    // no temporary file behind.
    void aSaveKilledHalfwayIsFinishedWhenTheUserSays_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<bool>("finish");
        QTest::newRow("menu, 完成保存") << true << true;
        QTest::newRow("menu, 保留现状") << true << false;
        QTest::newRow("start, 完成保存") << false << true;
    }
    void aSaveKilledHalfwayIsFinishedWhenTheUserSays() {
#ifdef _WIN32
        QSKIP("the Windows save keeps no copy of the new bytes beside a file it writes in place");
#else
        QFETCH(bool, fromMenu);
        QFETCH(bool, finish);
        const QString folder = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/Grabwell.ini";
        WriteFile(path, kFile);
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(folder + "/second.ini").constData()) == 0);
        QByteArray newBytes = kFile;
        for (int i = 0; i < 200; ++i)
            newBytes += "[N" + QByteArray::number(i) + "]\r\nCode=\"n\"\r\n\r\n";
        KillSaveHalfwayThroughTheFile(path, newBytes);
        const QByteArray mix = ReadFile(path);
        QVERIFY(mix != kFile && mix != newBytes);
        QCOMPARE(NamesIn(folder).size(), 3);  // the kept copy beside the two links

        Window w;
        w.dialogs.finishSaveAnswers.enqueue(finish);
        if (fromMenu)
            w.Open(path);
        else
            OpenFromCommandLine(*w.form, {path});
        QCOMPARE(w.dialogs.finishSaveQuestions, QStringList{QDir::toNativeSeparators(path)});
        QCOMPARE(w.dialogs.errors, QStringList());
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(path));
        QCOMPARE(ReadFile(path), finish ? newBytes : mix);
        QCOMPARE(ReadFile(folder + "/second.ini"), ReadFile(path));
        QCOMPARE(w.form->PreviewBytes(), ReadFile(path).toStdString());
        QCOMPARE(NamesIn(folder).size(), finish ? 2 : 3);

        // The next Save writes what the window shows and leaves only the two links.
        AddGroup(w, QStringLiteral("Later"));
        w.form->MenuSave->trigger();
        QCOMPARE(w.dialogs.errors, QStringList());
        QCOMPARE(NamesIn(folder), QStringList({"Grabwell.ini", "second.ini"}));
        QCOMPARE(ReadFile(folder + "/second.ini"), ReadFile(path));
#endif
    }

    void aKilledWindowsWorkIsOfferedAndRestoredToTheByte() {
        const QString path = dir.filePath("crash.ini");
        WriteFile(path, kFile);
        // The window that crashes is this program again, in a process of its own, killed with
        // SIGKILL once it says its copy is written.
        QProcess crashing;
        crashing.start(QCoreApplication::applicationFilePath(), {kCrashingWindow, path});
        QVERIFY(crashing.waitForReadyRead(20000));
        QCOMPARE(crashing.readLine().trimmed(), QByteArray("copy written"));  // LF or CR LF
        crashing.kill();
        QVERIFY(crashing.waitForFinished(5000));

        {
            Window running;  // a window still running: its copy is never offered or touched
            AddGroup(running, QStringLiteral("Running"));
            QTRY_COMPARE_WITH_TIMEOUT(CopiesIn(RecoveryKeeper::Folder()), 2, 5000);

            Window later;
            later.dialogs.recoveryAnswers.enqueue(Dialogs::RecoveryAnswer::Later);
            later.form->OfferRecovery();
            QCOMPARE(later.dialogs.recoveryQuestions.size(), 1);
            QVERIFY(later.dialogs.recoveryQuestions.first().startsWith(
                QDir::toNativeSeparators(path) + "（"));

            Window next;
            next.dialogs.recoveryAnswers.enqueue(Dialogs::RecoveryAnswer::Restore);
            next.form->OfferRecovery();
            QCOMPARE(next.dialogs.recoveryQuestions.size(), 1);  // kept for it by 稍后
            QVERIFY(next.form->IsModified());
            QCOMPARE(next.form->CurrentFileName(), QDir::toNativeSeparators(path));
            QVERIFY(next.FindNode(";=============== Unsaved ==============="));
            // The same file named on the command line is the restored document already.
            OpenFromCommandLine(*next.form, {path});
            QCOMPARE(next.dialogs.saveChangesQuestions, 0);
            QVERIFY(next.form->IsModified());
            // Exactly what Save would have written in the crashed window: the group added, then
            // the preview shown and typed into at its start.
            ConfigTree crashed;
            ParseConfigText(kFile.toStdString(), crashed, kBannerLine);
            crashed.AppendChild(nullptr, ";=============== Unsaved ===============");
            ConfigTree typed;
            ParseConfigText(NormaliseLineBreaks(";typed " + PreviewTextOf(crashed)), typed,
                            kBannerLine);
            next.form->MenuSave->trigger();
            QCOMPARE(ReadFile(path).toStdString(), PreviewTextOf(typed));
            QCOMPARE(CopiesIn(RecoveryKeeper::Folder()), 1);  // the running window's
        }
        QCOMPARE(CopiesIn(RecoveryKeeper::Folder()), 0);  // closed normally: gone
    }

    void discardingAnOfferedCopyRemovesIt() {
        const QString folder = RecoveryKeeper::Folder();
        QDir().mkpath(folder);
        const QString copy = folder + "/4000000-dead.recovery";
        WriteFile(copy,
                  "grabwell-editor recovery 1\npath 2f74\ntime t\nstamp 0 0 0 0 0 0\n\n;x\r\n");
        Window w;
        w.dialogs.recoveryAnswers.enqueue(Dialogs::RecoveryAnswer::Discard);
        w.form->OfferRecovery();
        QCOMPARE(w.dialogs.recoveryQuestions,
                 QStringList{QDir::toNativeSeparators("/t") + "（t）"});
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!w.form->IsModified());
    }

    // 不保存 gives the work up: its copy goes at once, not only when the window closes, so that
    // no later start offers what the user chose to drop.
    void discardingTheWorkRemovesItsCopy_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("新建") << "new";
        QTest::newRow("打开") << "open";
    }
    void discardingTheWorkRemovesItsCopy() {
        QFETCH(QString, command);
        const QString path = dir.filePath("other.ini");
        WriteFile(path, kFile);
        Window w;
        w.form->findChild<RecoveryKeeper*>(QStringLiteral("RecoveryKeeper"))->SetDelays(100, 500);
        AddGroup(w, QStringLiteral("Dropped"));
        QTRY_COMPARE_WITH_TIMEOUT(CopiesIn(RecoveryKeeper::Folder()), 1, 5000);
        w.dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Discard);
        w.dialogs.openAnswers.enqueue(path);
        (command == "new" ? w.form->MenuNew : w.form->MenuOpen)->trigger();
        QCOMPARE(w.dialogs.saveChangesQuestions, 1);
        QVERIFY(!w.form->IsModified());
        QCOMPARE(CopiesIn(RecoveryKeeper::Folder()), 0);
    }

    // A state folder that cannot hold the copy (here its place is taken by a file, which no
    // user, root included, can write into): the work stays, one line in the status bar says so,
    // and the copy is written once the folder can hold it.
    void aCopyThatCannotBeWrittenLosesNothingAndSaysSoOnce() {
#ifdef Q_OS_WIN
        const char* const variable = "LOCALAPPDATA";
        const QString copies = QStringLiteral("/grabwell-editor/recovery");
#else
        const char* const variable = "XDG_STATE_HOME";
        const QString copies = QStringLiteral("/grabwell-editor");
#endif
        const QByteArray state = qgetenv(variable);
        const QString blocked = dir.filePath("blocked");
        QVERIFY(QDir().mkpath(blocked));
        WriteFile(blocked + "/grabwell-editor", "not a folder");
        qputenv(variable, QFile::encodeName(QDir::toNativeSeparators(blocked)));
        Window w;
        qputenv(variable, state);
        auto* keeper = w.form->findChild<RecoveryKeeper*>(QStringLiteral("RecoveryKeeper"));
        QVERIFY(keeper);
        keeper->SetDelays(100, 500);
        AddGroup(w, QStringLiteral("X"));
        QTRY_VERIFY_WITH_TIMEOUT(
            w.form->StatusBar1->currentMessage().startsWith(QStringLiteral("未能写入恢复副本：")),
            5000);
        w.form->StatusBar1->clearMessage();
        QSignalSpy written(keeper, &RecoveryKeeper::written);
        AddGroup(w, QStringLiteral("Y"));
        // The next write (the keeper's retry, which also takes the new change) has failed too.
        QVERIFY(written.wait(15000));
        QCOMPARE(written.first().first().toBool(), false);
        QVERIFY2(w.form->StatusBar1->currentMessage().isEmpty(),  // said once
                 qPrintable(w.form->StatusBar1->currentMessage()));
        QVERIFY(w.form->IsModified());
        QVERIFY(w.dialogs.errors.isEmpty());
        QCOMPARE(ReadFile(blocked + "/grabwell-editor"), QByteArray("not a folder"));
        // Once the folder can hold it, the copy is written without another change: the keeper
        // tries again by itself.
        QVERIFY(QFile::remove(blocked + "/grabwell-editor"));
        QVERIFY(QDir().mkpath(blocked + copies));
        QTRY_COMPARE_WITH_TIMEOUT(CopiesIn(blocked + copies), 1, 15000);
        QVERIFY(w.form->StatusBar1->currentMessage().isEmpty());
    }

    // Save, and closing the window with 保存, wait for a copy that is being written: a copy of
    // the work as it was before the save cannot land after it, for the next start to offer.
    // The copy goes to a slow disk: its write does not end before the file holds the saved work
    // (so it still runs when the window saves, however late the test presses Save), and then
    // takes half a second more, far longer than what Save has left to do.
    void aSaveWaitsForTheCopyBeingWritten_data() {
        QTest::addColumn<bool>("close");
        QTest::newRow("保存") << false;
        QTest::newRow("关闭窗口，保存") << true;
    }
    void aSaveWaitsForTheCopyBeingWritten() {
        QFETCH(bool, close);
        const QString path = dir.filePath("held.ini");
        WriteFile(path, kFile);
        std::atomic<bool> held = false;
        std::atomic<bool> written = false;
        std::string copied;  // the text of the copy, once written
        auto w = std::make_unique<Window>();
        w->Open(path);
        auto* keeper = w->form->findChild<RecoveryKeeper*>(QStringLiteral("RecoveryKeeper"));
        keeper->SetDelays(100, 500);
        keeper->SetWriter([&, path](const std::string& file, const RecoveryCopy& copy) {
            held = true;
            const QDeadlineTimer deadline(20000);  // a window that never saves fails below
            while (ReadFile(path) == kFile && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            WriteRecoveryCopy(file, copy);
            copied = copy.text;
            written = true;
        });
        AddGroup(*w, QStringLiteral("Held"));
        QTRY_VERIFY_WITH_TIMEOUT(held, 5000);
        QVERIFY(keeper->Writing());
        if (close) {
            w->dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Save);
            QVERIFY(w->form->close());
            QCOMPARE(w->dialogs.saveChangesQuestions, 1);
        } else {
            w->form->MenuSave->trigger();
        }
        // Looked at before any event is handled, so that the keeper's next turn cannot tidy up
        // what the window left behind.
        QVERIFY(written);
        QCOMPARE(CopiesIn(RecoveryKeeper::Folder()), 0);
        QVERIFY(!w->form->IsModified());
        w.reset();
        QCOMPARE(CopiesIn(RecoveryKeeper::Folder()), 0);
        // The file holds the work, and so did the copy until it went.
        ConfigTree work;
        ParseConfigText(kFile.toStdString(), work, kBannerLine);
        work.AppendChild(nullptr, ";=============== Held ===============");
        QCOMPARE(ReadFile(path).toStdString(), PreviewTextOf(work));
        QCOMPARE(copied, PreviewTextOf(work));
    }

    // Opens path in w with every row shown, its keeper taking a copy's snapshot a node a turn,
    // `delay` ms after a change; every copy is written as usual and its text kept in copies.
    static RecoveryKeeper* OpenWithCopiesInSlices(Window& w, const QString& path, int delay,
                                                  std::vector<std::string>& copies) {
        auto* keeper = w.form->findChild<RecoveryKeeper*>(QStringLiteral("RecoveryKeeper"));
        keeper->SetDelays(delay, 500);
        keeper->SetSlice(1);
        w.Open(path);
        w.form->OutputTree->expandAll();
        keeper->SetWriter([&copies](const std::string& file, const RecoveryCopy& copy) {
            WriteRecoveryCopy(file, copy);
            copies.push_back(copy.text);
        });
        return keeper;
    }

    // The copy's snapshot is taken a node a turn here; the change of each row comes between two
    // slices, after the walk has passed the nodes it changes. The copy then written holds the
    // work as it stands after that change, to the byte; after Save or the work dropped, none
    // is written from the snapshot that was in progress: the next copy is that of the next
    // change.
    void aChangeWhileTheCopyIsTakenInSlicesReachesTheCopy_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("旗标切换") << "toggle";
        QTest::newRow("移动条目") << "move";
        QTest::newRow("在预览中输入") << "typed";
        QTest::newRow("保存") << "save";
        QTest::newRow("不保存，打开另一个文件") << "open";
    }
    void aChangeWhileTheCopyIsTakenInSlicesReachesTheCopy() {
        QFETCH(QString, change);
        const QString path = dir.filePath("sliced.ini");
        WriteFile(path, kFile);
        Window w;
        TestForm& form = *w.form;
        std::vector<std::string> copies;  // the texts of the copies, as they were written
        RecoveryKeeper* keeper = OpenWithCopiesInSlices(w, path, 100, copies);
        QSignalSpy written(keeper, &RecoveryKeeper::written);
        // Past every node of the file (15) but the group added below.
        int slices = 0;
        const int changeAfter = 15;
        connect(keeper, &RecoveryKeeper::sliceTaken, keeper, [&] {
            if (++slices != changeAfter) return;
            QVERIFY(keeper->Taking());
            if (change == "toggle") {
                w.DoubleClick(w.FindNode("Pickup=1"));
                QVERIFY(w.FindNode("Pickup=0"));
            } else if (change == "move") {
                form.SelectTreeNode(w.FindNode("[E]"));
                form.OutputTreeDragOver(
                    w.IndexOf(w.FindNode(";--------------- S2 ---------------")));
                form.OutputTreeDragDrop();
            } else if (change == "typed") {
                form.PageControl1->setCurrentIndex(1);
                QTest::keyClick(form.OutputMemo, Qt::Key_Home, Qt::ControlModifier);
                QTest::keyClicks(form.OutputMemo, QStringLiteral(";typed"));
            } else if (change == "save") {
                form.MenuSave->trigger();
                QVERIFY(!form.IsModified());
                QVERIFY(!keeper->Taking());
            } else {
                w.dialogs.openAnswers.enqueue(path);
                form.MenuOpen->trigger();
                QCOMPARE(w.dialogs.saveChangesQuestions, 1);  // answered 不保存
                QVERIFY(!form.IsModified());
                QVERIFY(!keeper->Taking());
            }
        });
        AddGroup(w, QStringLiteral("First"));
        const bool kept = change != "save" && change != "open";
        if (!kept) {
            QTRY_VERIFY_WITH_TIMEOUT(slices >= changeAfter, 5000);
            QCOMPARE(CopiesIn(RecoveryKeeper::Folder()), 0);
            // Nothing comes of the snapshot that was in progress: the next copy written is
            // that of the next change.
            form.PageControl1->setCurrentIndex(0);
            AddGroup(w, QStringLiteral("Next"));
        }
        QVERIFY(written.wait(10000));
        QCOMPARE(written.first().first().toBool(), true);
        QCOMPARE(slices >= changeAfter, true);
        QCOMPARE(copies.size(), 1u);
        const std::string work =
            change == "typed" ? form.PreviewBytes() : PreviewTextOf(form.Tree());
        QCOMPARE(copies.front(), work);
        QVERIFY(work.find(change == "toggle"  ? "Pickup=0"
                          : change == "typed" ? ";typed"
                          : change == "move"  ? "S2 ---------------\r\n[E]"
                                              : "Next") != std::string::npos);
        QCOMPARE(CopiesIn(RecoveryKeeper::Folder()), 1);
    }

    // A document that changes again between every two slices of its copy's snapshot still gets
    // its copy: once the walk has been started over and the copy is a delay late, the rest is
    // taken at once. Here every slice is followed by a toggle, for as long as no copy is
    // written (a bounded number, so that a keeper that never writes fails instead of hanging).
    void aDocumentChangingBetweenEverySliceStillGetsItsCopy() {
        const QString path = dir.filePath("busy.ini");
        WriteFile(path, kFile);
        Window w;
        TestForm& form = *w.form;
        std::vector<std::string> copies;
        RecoveryKeeper* keeper = OpenWithCopiesInSlices(w, path, 20, copies);
        QSignalSpy written(keeper, &RecoveryKeeper::written);
        QAction* toggle = form.Action(QStringLiteral("TreeViewDblClickAction"));
        int toggles = 0;
        constexpr int kMost = 3000;
        connect(keeper, &RecoveryKeeper::sliceTaken, keeper, [&] {
            if (toggles == kMost || !written.isEmpty()) return;
            toggle->trigger();
            ++toggles;
        });
        w.Click(w.FindNode("Pickup=1"));
        toggle->trigger();
        QVERIFY(w.FindNode("Pickup=0"));
        QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty() || toggles == kMost, 60000);
        QVERIFY2(toggles < kMost, "no copy while the document kept changing");
        QVERIFY(toggles > 1);
        QVERIFY(w.FindNode(toggles % 2 ? "Pickup=1" : "Pickup=0"));  // each one a change
        QVERIFY(!keeper->Taking());
        QCOMPARE(copies.size(), 1u);
        QCOMPARE(copies.front(), PreviewTextOf(form.Tree()));
    }

private:
    static int CopiesIn(const QString& folder) {
        return static_cast<int>(
            QDir(folder).entryList({QStringLiteral("*.recovery")}, QDir::Files).size());
    }

    QTemporaryDir dir;
#ifdef Q_OS_WIN
    QTemporaryDir stateFolder;
#endif
};

// The crashing window of aKilledWindowsWorkIsOfferedAndRestoredToTheByte: opens path, adds a
// group, types into the preview, says so on standard output once its recovery copy is written,
// and waits to be killed.
int RunCrashingWindow(const QString& path) {
    Window w;
    auto* keeper = w.form->findChild<RecoveryKeeper*>(QStringLiteral("RecoveryKeeper"));
    keeper->SetDelays(100, 500);
    w.Open(path);
    AddGroup(w, QStringLiteral("Unsaved"));
    w.form->PageControl1->setCurrentIndex(1);
    QTest::keyClicks(w.form->OutputMemo, QStringLiteral(";typed "));
    const QDir folder(RecoveryKeeper::Folder());
    QSignalSpy written(keeper, &RecoveryKeeper::written);
    while (folder.entryList({QStringLiteral("*.recovery")}).isEmpty() && written.wait(10000)) {
    }
    std::fputs("copy written\n", stdout);
    std::fflush(stdout);
    for (;;) QTest::qWait(1000);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == kCrashingWindow)
        return RunCrashingWindow(QString::fromLocal8Bit(argv[2]));
    WorkSafetyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "work_safety_test.moc"
