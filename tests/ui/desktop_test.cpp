// The window as a desktop program: files from the command line, files dropped from the file
// manager, the command line itself and the program icon.
#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#endif

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>

#include "document/default_document.h"
#include "support/window_fixture.h"
#include "ui/files/file_drop.h"
#include "ui/preview/preview_area.h"
#include "ui/tree/output_tree_view.h"
#include "ui/window/command_line.h"
#include "ui/window/program_info.h"

using namespace gw;
using namespace gw::test;

namespace {

// The caption with no file open. Opening a file appends two spaces and its native path.
const QString kStartCaption = QStringLiteral("Tobrin's Grabwell.ini 编辑器");
// What the message area shows at start-up, before any unopened files are listed below it.
const QString kStartMessage = QStringLiteral("新添加了图像预览功能。");
// Two CRLF lines, so an opened copy gives the three nodes VerifyOpened expects and previews as
// exactly these bytes.
const QByteArray kFile = "[config]\r\nPickupRadius=12\r\n";

// Whether the window still shows what it showed at start-up.
void VerifyStartUpDocument(const Window& w) {
    // Read from the native window handle, the title a title bar would show.
    QCOMPARE(w.form->windowHandle()->title(), kStartCaption);
    QVERIFY(w.form->CurrentFileName().isEmpty());
    // 65 is the node count of the start-up document, whose first node is the banner line.
    QCOMPARE(w.form->Tree().NodeCount(), 65);
    QCOMPARE(w.form->Tree().NodeAt(0)->Text(), std::string(kBannerLine));
    QCOMPARE(w.form->OutputMemo->DisplayText(), QStringLiteral("预览结果"));
}

void VerifyOpened(const Window& w, const QString& path) {
    // The window reports the path with native separators, so on Windows a/b.ini reads back as
    // a\b.ini.
    QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(path));
    QCOMPARE(w.form->windowHandle()->title(),
             kStartCaption + "  " + QDir::toNativeSeparators(path));
    QVERIFY(w.form->MenuSave->isEnabled());
    QCOMPARE(w.form->Tree().NodeCount(), 3);  // the banner and the file's two lines
    QCOMPARE(w.form->PreviewBytes(), kFile.toStdString());
    // Opening makes the first page current even if another page was current before.
    QCOMPARE(w.form->PageControl1->currentIndex(), 0);
}

// A drag that enters the widget at a point, then is dropped there; whether each was accepted.
struct DragResult {
    bool enterAccepted = false;
    bool dropAccepted = false;
    // Stays IgnoreAction when the enter event is refused, because the drop is then never sent.
    Qt::DropAction action = Qt::IgnoreAction;
};

DragResult DragOnto(QWidget* widget, const QMimeData& mime, QPoint at = {10, 10},
                    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    DragResult result;
    // Events are sent straight to the widget, so no platform drag is involved.
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &enter);
    result.enterAccepted = enter.isAccepted();
    // A refused enter ends the drag, as in Qt: no move or drop follows.
    if (!result.enterAccepted) return result;
    // A move is sent between enter and drop, the order a real drag follows.
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(QPointF(at), actions, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &drop);
    result.dropAccepted = drop.isAccepted();
    result.action = drop.dropAction();
    QCoreApplication::processEvents();  // the file opens once the drop has ended
    return result;
}

QMimeData* UrlsOf(const QStringList& paths) {
    // The caller takes ownership of the returned object; the tests hold it in a unique_ptr.
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

}  // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // init runs before each test function, so each one starts with start.ini freshly written
        // in the shared temporary folder.
        QVERIFY(dir.isValid());
        path = dir.filePath("start.ini");
        WriteFile(path, kFile);
    }

    void startWithAFileOpensItAsOpenDoes() {
        Window w;
        // Another page is made current first, so VerifyOpened's check for page 0 shows that
        // opening switched back.
        w.form->PageControl1->setCurrentIndex(1);
        OpenFromCommandLine(*w.form, {path});
        VerifyOpened(w, path);
        QVERIFY(w.dialogs.errors.isEmpty());
        QCOMPARE(w.form->MessageMemo->toPlainText(), kStartMessage);
        // The dialog's own memory is not the command line's.
        w.form->MenuOpen->trigger();
        // One empty start path: the dialog was not given the folder of the command-line file.
        QCOMPARE(w.dialogs.openStartPaths, QStringList{""});
    }

    void aRelativePathIsTakenFromTheWorkingDirectory() {
        const QString cwd = QDir::currentPath();
        // The working directory is restored before the checks, so a failing check cannot leave it
        // changed for later tests.
        QDir::setCurrent(dir.path());
        Window w;
        OpenFromCommandLine(*w.form, {"start.ini"});
        QDir::setCurrent(cwd);
        VerifyOpened(w, path);
    }

    void aFileThatCannotBeReadShowsTheErrorBoxOverTheDefaultDocument() {
        Window w;
        const QString folder = dir.filePath("folder.ini");
        // A directory with an ini name makes the open fail when reading, rather than as a missing
        // file.
        QVERIFY(QDir(dir.path()).mkpath("folder.ini"));
        OpenFromCommandLine(*w.form, {folder});
        QCOMPARE(w.dialogs.errors,
                 QStringList{"Cannot open file \"" + folder + "\". Is a directory."});
        // The failed open leaves the start-up document in place.
        VerifyStartUpDocument(w);
    }

    // As in text editors, a file that does not exist yet is begun: the document of start-up
    // belongs to it, the caption names it and Save writes it.
    void aMissingFileStartsTheDefaultDocumentBelongingToIt() {
        Window w;
        const QString missing = dir.filePath("begun.ini");
        OpenFromCommandLine(*w.form, {missing});
        QVERIFY(w.dialogs.errors.isEmpty());
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(missing));
        QCOMPARE(w.form->windowHandle()->title(),
                 kStartCaption + "  " + QDir::toNativeSeparators(missing));
        QVERIFY(w.form->MenuSave->isEnabled());
        QCOMPARE(w.form->Tree().NodeCount(), 65);
        QVERIFY(!w.form->IsModified());
        // Nothing is written until Save, so the file still does not exist after it has been begun.
        QVERIFY(!QFile::exists(missing));
        w.form->MenuSave->trigger();
        // Save writes exactly the flattened document.
        QCOMPARE(ReadFile(missing).toStdString(), w.form->Document().Flatten());
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    // Unsaved work open already (work restored after a crash): beginning the file asks first.
    void beginningAMissingFileAsksAboutUnsavedWork() {
        Window w;
        // Adding a group modifies the document, which is what makes the next open ask about
        // unsaved work.
        w.form->SelectTreeNode(w.NodeAt(0));
        w.form->AddGroupButton->click();
        QVERIFY(w.form->IsModified());
        const QString missing = dir.filePath("begun-later.ini");
        // Cancel first: the open must stop, with the document still modified and no file named.
        w.dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Cancel);
        OpenFromCommandLine(*w.form, {missing});
        QCOMPARE(w.dialogs.saveChangesQuestions, 1);
        QVERIFY(w.form->IsModified());
        QVERIFY(w.form->CurrentFileName().isEmpty());
        // Discard second: the open goes ahead and the begun document starts unmodified.
        w.dialogs.saveChangesAnswers.enqueue(Dialogs::SaveAnswer::Discard);
        OpenFromCommandLine(*w.form, {missing});
        QCOMPARE(w.form->CurrentFileName(), QDir::toNativeSeparators(missing));
        QVERIFY(!w.form->IsModified());
    }

    // 文件 › 新建 (Ctrl+N): the document of start-up again, belonging to no file.
    void newGivesTheDocumentOfStartUp() {
        Window w;
        OpenFromCommandLine(*w.form, {path});
        w.form->PageControl1->setCurrentIndex(1);
        QCOMPARE(w.form->MenuNew->text(), QStringLiteral("新建(&N)"));
        // Sent to the window as a key press, so the shortcut itself is tested rather than a direct
        // trigger.
        QTest::keyClick(w.form.get(), Qt::Key_N, Qt::ControlModifier);
        VerifyStartUpDocument(w);
        QCOMPARE(w.form->PageControl1->currentIndex(), 0);
        QVERIFY(!w.form->IsModified());
        QVERIFY(!w.form->Document().CanUndo());
        QCOMPARE(w.dialogs.saveChangesQuestions, 0);  // nothing was changed
        // Save As still asks where.
        const QString saved = dir.filePath("saved-new.ini");
        w.dialogs.saveAnswers.enqueue(saved);
        w.form->MenuSaveas->trigger();
        QCOMPARE(ReadFile(saved).toStdString(), w.form->Document().Flatten());
    }

    void moreFilesOpenTheFirstAndNameTheOthers() {
        Window w;
        const QString second = dir.filePath("second.ini");
        WriteFile(second, "[other]\r\n");
        // Files after the first are listed as given, one per line, whether they exist or not;
        // third.ini exists nowhere.
        OpenFromCommandLine(*w.form, {path, second, "third.ini"});
        VerifyOpened(w, path);
        QCOMPARE(w.form->MessageMemo->toPlainText(),
                 kStartMessage + "\n一次只能打开一个文件，以下文件没有打开：\n" + second +
                     "\nthird.ini");
    }

    void noFilesChangeNothing() {
        Window w;
        OpenFromCommandLine(*w.form, {});
        VerifyStartUpDocument(w);
        QCOMPARE(w.form->MessageMemo->toPlainText(), kStartMessage);
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    void commandLineParsing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QStringList>("files");
        // The first argument is the program name and never counts as a file.
        QTest::newRow("nothing") << QStringList{"grabwell-editor"} << true << false << false
                                 << QStringList{};
        QTest::newRow("files") << QStringList{"grabwell-editor", "a.ini", "b c.ini"} << true
                               << false << false << QStringList{"a.ini", "b c.ini"};
        QTest::newRow("-h") << QStringList{"grabwell-editor", "-h"} << true << true << false
                            << QStringList{};
        QTest::newRow("--help") << QStringList{"grabwell-editor", "--help"} << true << true << false
                                << QStringList{};
        QTest::newRow("-v") << QStringList{"grabwell-editor", "-v"} << true << false << true
                            << QStringList{};
        // --version with a file still keeps the file in Files().
        QTest::newRow("--version") << QStringList{"grabwell-editor", "--version", "a.ini"} << true
                                   << false << true << QStringList{"a.ini"};
        // After -- every argument is a file, even one shaped like an option.
        QTest::newRow("after --") << QStringList{"grabwell-editor", "--", "--help"} << true << false
                                  << false << QStringList{"--help"};
        // An unknown option fails the parse, and the error text names it.
        QTest::newRow("unknown") << QStringList{"grabwell-editor", "--bogus"} << false << false
                                 << false << QStringList{};
    }
    void commandLineParsing() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, parsed);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(QStringList, files);
        CommandLine commandLine;
        QCOMPARE(commandLine.Parse(arguments), parsed);
        if (!parsed) {
            QVERIFY(commandLine.ErrorText().contains("bogus"));
            return;
        }
        QCOMPARE(commandLine.HelpRequested(), help);
        QCOMPARE(commandLine.VersionRequested(), version);
        QCOMPARE(commandLine.Files(), files);
    }

    // Qt's own options are the window's application object's: the program's parser never sees
    // them, with or without their values.
    void qtOptionsAreLeftToQt_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("left");
        // -platform takes the next argument as its value, so offscreen is removed along with it.
        QTest::newRow("value after")
            << QStringList{"p", "-platform", "offscreen", "a.ini"} << QStringList{"p", "a.ini"};
        // --style=fusion carries its value inside the same argument. --bogus is not Qt's, so it
        // stays for the program's parser.
        QTest::newRow("two dashes, value after =")
            << QStringList{"p", "--style=fusion", "-reverse", "--bogus", "b.ini"}
            << QStringList{"p", "--bogus", "b.ini"};
        QTest::newRow("ours stay") << QStringList{"p", "-h", "--version", "-v"}
                                   << QStringList{"p", "-h", "--version", "-v"};
        // After -- nothing is taken out, not even a Qt option name.
        QTest::newRow("after --") << QStringList{"p", "--", "-platform", "x"}
                                  << QStringList{"p", "--", "-platform", "x"};
        QTest::newRow("a flag takes no value")
            << QStringList{"p", "-reverse", "c.ini"} << QStringList{"p", "c.ini"};
    }
    void qtOptionsAreLeftToQt() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, left);
        QCOMPARE(WithoutQtOptions(arguments), left);
    }

    void helpAndVersionTexts() {
        CommandLine commandLine;
        QVERIFY(commandLine.Parse({"grabwell-editor", "--help"}));
        const QString help = commandLine.HelpText();
        for (const char* part : {"-h, --help", "-v, --version", "[文件...]"})
            QVERIFY2(help.contains(QString::fromUtf8(part)), part);
        QCOMPARE(CommandLine::VersionText(),
                 QStringLiteral("Grabwell.ini 编辑器 ") + ProgramVersion() + "\n");
        // The version must be exactly three dot-separated numbers, such as 1.2.3.
        QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(ProgramVersion()).hasMatch());
    }

    void oneLocalFileDropsOpenIt_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("window") << "window";
        QTest::newRow("tree") << "tree";
        QTest::newRow("preview") << "preview";
        QTest::newRow("message area") << "message";
        QTest::newRow("enabled text field") << "field";
    }
    void oneLocalFileDropsOpenIt() {
        QFETCH(QString, target);
        Window w;
        // Enabled here so that the field case tests a drop on an enabled text field.
        w.form->GroupNameEdit->setEnabled(true);
        const QHash<QString, QWidget*> targets{{"window", w.form.get()},
                                               {"tree", w.form->OutputTree->viewport()},
                                               {"preview", w.form->OutputMemo->viewport()},
                                               {"message", w.form->MessageMemo->viewport()},
                                               {"field", w.form->GroupNameEdit}};
        // Page 1 is made current for the preview case, since that is where the preview area lies.
        w.form->PageControl1->setCurrentIndex(target == "preview" ? 1 : 0);
        std::unique_ptr<QMimeData> mime(UrlsOf({path}));
        // A file manager also offers the path as text: it must not land in a text field.
        mime->setText(path);
        const DragResult result = DragOnto(targets.value(target), *mime);
        QVERIFY(result.enterAccepted && result.dropAccepted);
        QCOMPARE(result.action, Qt::CopyAction);  // never a move: the file manager keeps it
        VerifyOpened(w, path);
        // The field keeps its text: the path offered as text was not inserted.
        QCOMPARE(w.form->GroupNameEdit->text(), QStringLiteral("分类名称"));
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    void otherDropsAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("two files") << "two files";
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing file") << "missing";
#ifndef _WIN32
        QTest::newRow("fifo") << "fifo";  // Windows has no FIFO in a folder
#endif
        QTest::newRow("remote address") << "remote";
        QTest::newRow("text only") << "text";
        QTest::newRow("move only") << "move only";
    }
    void otherDropsAreRefused() {
        QFETCH(QString, kind);
        Window w;
        const QString second = dir.filePath("second.ini");
        WriteFile(second, kFile);
        const QString fifo = dir.filePath("fifo.ini");
#ifndef _WIN32
        // exists() lets later data rows reuse the FIFO an earlier row made in the shared folder.
        QVERIFY(QFileInfo::exists(fifo) ||
                ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
#endif
        std::unique_ptr<QMimeData> mime;
        // Copy and move are offered by default; the move-only case offers move alone.
        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        if (kind == "two files") mime.reset(UrlsOf({path, second}));
        if (kind == "folder") mime.reset(UrlsOf({dir.path()}));
        if (kind == "missing") mime.reset(UrlsOf({dir.filePath("missing.ini")}));
        if (kind == "fifo") mime.reset(UrlsOf({fifo}));
        if (kind == "remote") {
            mime = std::make_unique<QMimeData>();
            mime->setUrls({QUrl("https://example.org/start.ini")});
        }
        if (kind == "text") {
            mime = std::make_unique<QMimeData>();
            mime->setText(path);
        }
        if (kind == "move only") {
            mime.reset(UrlsOf({path}));
            actions = Qt::MoveAction;
        }
        // Each row must have built its data; an unknown kind would leave mime null.
        QVERIFY(mime);
        for (QWidget* target : std::initializer_list<QWidget*>{
                 w.form.get(), w.form->OutputTree->viewport(), w.form->MessageMemo->viewport()}) {
            const DragResult result = DragOnto(target, *mime, {10, 10}, actions);
            // Every kind is refused as early as the enter event, on all three targets, so no drop
            // is ever sent.
            QVERIFY(!result.enterAccepted);
        }
        VerifyStartUpDocument(w);
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    void theTreesOwnDragStaysTheTrees() {
        Window w;
        QMimeData mime;
        // The tree's own MIME type with empty data; only the type takes part in acceptance here.
        mime.setData(OutputTreeView::kDragMimeType, QByteArray());
        QWidget* viewport = w.form->OutputTree->viewport();
        const QPoint over = w.form->OutputTree->visualRect(w.IndexOf(w.NodeAt(1))).center();
        QDragEnterEvent enter(over, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        // While the drag hovers, the window records the node under the cursor as the drop target.
        QCOMPARE(w.form->DropTarget(), w.NodeAt(1));
        // Over the rest of the window it is refused, as before.
        QDragEnterEvent elsewhere(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(w.form.get(), &elsewhere);
        QVERIFY(!elsewhere.isAccepted());
    }

    void draggedFileIsOneLocalRegularFile() {
        const QString link = dir.filePath("link.ini");
        // A link to the real file; DraggedFile returns the link's own path, not its target's.
        QVERIFY(QFile::link(path, link));
        std::unique_ptr<QMimeData> viaLink(UrlsOf({link}));
        QCOMPARE(DraggedFile(viaLink.get()), link);
        std::unique_ptr<QMimeData> one(UrlsOf({path}));
        QCOMPARE(DraggedFile(one.get()), path);
        // A null MIME object gives an empty path.
        QCOMPARE(DraggedFile(nullptr), QString());
    }

    void theWindowCarriesTheInstalledIcon() {
#ifdef Q_OS_WIN
        // The Windows build's Qt has no SVG support, so the window's own icon (drawn from the
        // SVG) is empty there; the title bar, the task bar and Explorer show the exe's .ico.
        QSKIP("the Windows build's Qt draws no SVG icon");
#endif
        Window w;
        const QImage shown = w.form->windowIcon().pixmap(64, 64).toImage();
        QVERIFY(!shown.isNull());
        QImage drawn(64, 64, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        // EDITOR_SOURCE_DIR is a compile-time string joined to the literal. The SVG in the source
        // tree must match the installed icon file byte for byte.
        QFile svg(QStringLiteral(EDITOR_SOURCE_DIR "/desktop/") + DesktopId() + ".svg");
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QCOMPARE(ReadFile(ProgramIconPath()), svg.readAll());
        // Both images are converted to one format, so the comparison sees pixels rather than how
        // each pixmap was stored.
        QCOMPARE(
            shown.convertToFormat(QImage::Format_ARGB32),
            QIcon(svg.fileName()).pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32));
    }

private:
    // Lives as long as the test object, so files made in one test function, such as the FIFO,
    // remain for later ones.
    QTemporaryDir dir;
    QString path;
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
