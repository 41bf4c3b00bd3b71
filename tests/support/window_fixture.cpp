/*
 * Implements the test support: a Dialogs replacement that answers from queues and records each
 * question, a temporary folder that isolates settings, and a Window wrapper that builds, shows and
 * drives a TestForm. Window's constructor first points settings into the temporary folder,
 * clearing them when the window is to start fresh. Only then does it build the form and link it
 * back into the dialogs, so that delete confirmations can read the window's Delete button while
 * the question is open. The mouse helpers scroll the target row into view before taking its
 * rectangle, so that clicks land on visible pixels.
 */
#include "support/window_fixture.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>

#include "catalogue/item_catalogue.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/files/recent_files.h"
#include "ui/window/window_settings.h"

namespace gw::test {

QString QueuedDialogs::OpenFileName(QWidget*, const QString& startPath) {
    openStartPaths << startPath;
    // Each start path is recorded whether or not an answer is queued. An empty queue yields a null
    // QString, the cancel answer.
    return openAnswers.isEmpty() ? QString() : openAnswers.dequeue();
}

QString QueuedDialogs::SaveFileName(QWidget*, const QString&) {
    // Unlike OpenFileName, this does not record the suggested path.
    return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
}

bool QueuedDialogs::ConfirmOverwrite(QWidget*, const QString& path) {
    overwriteQuestions << path;
    // The && short-circuits: with an empty queue dequeue is never called and the answer is false.
    // The same pattern is used by every bool question below.
    return !overwriteAnswers.isEmpty() && overwriteAnswers.dequeue();
}

bool QueuedDialogs::ConfirmDelete(QWidget*, const QString& question) {
    ++deleteQuestions;
    deleteTexts << question;
    // Records whether the Delete button is enabled at the moment of asking. While window is still
    // null, the field keeps its last value.
    if (window) deleteButtonEnabledWhileAsked = window->DeleteButton->isEnabled();
    return !deleteAnswers.isEmpty() && deleteAnswers.dequeue();
}

bool QueuedDialogs::ConfirmDeleteRows(QWidget*, int rows, int linesBelow) {
    // Shares deleteAnswers with ConfirmDelete, so one queue serves both kinds of delete question
    // in the order they are asked. deleteQuestions counts only the single-item kind.
    deleteRowsQuestions << DeleteRowsQuestion(rows, linesBelow);
    if (window) deleteButtonEnabledWhileAsked = window->DeleteButton->isEnabled();
    return !deleteAnswers.isEmpty() && deleteAnswers.dequeue();
}

void QueuedDialogs::ShowError(QWidget*, const QString& message) { errors << message; }

Dialogs::SaveAnswer QueuedDialogs::AskSaveChanges(QWidget*) {
    ++saveChangesQuestions;
    // An empty queue answers Discard rather than Cancel, so an unexpected question lets the
    // operation continue.
    return saveChangesAnswers.isEmpty() ? SaveAnswer::Discard : saveChangesAnswers.dequeue();
}

Dialogs::OutsideChangeAnswer QueuedDialogs::AskOutsideChange(QWidget*, const QString& path) {
    outsideChangeQuestions << path;
    return outsideChangeAnswers.isEmpty() ? OutsideChangeAnswer::Cancel
                                          : outsideChangeAnswers.dequeue();
}

Dialogs::RecoveryAnswer QueuedDialogs::AskRecover(QWidget*, const QString& path,
                                                  const QString& time) {
    // Path and time are joined into one entry, with the time in full-width parentheses. For
    // example, path a.ini and time t give "a.ini（t）".
    recoveryQuestions << path + "（" + time + "）";
    return recoveryAnswers.isEmpty() ? RecoveryAnswer::Later : recoveryAnswers.dequeue();
}

bool QueuedDialogs::AskFinishSave(QWidget*, const QString& path) {
    finishSaveQuestions << path;
    return !finishSaveAnswers.isEmpty() && finishSaveAnswers.dequeue();
}

bool QueuedDialogs::ConfirmForgetRecentFile(QWidget*, const QString& path) {
    forgetRecentQuestions << path;
    return !forgetRecentAnswers.isEmpty() && forgetRecentAnswers.dequeue();
}

QString TemporaryUserFolder() {
    // The function-local static runs this lambda once per process. Every later call returns the
    // same folder, and the paths and environment are set only on the first call.
    static const QString folder = [] {
        // Static, so the directory lives until the program exits. A local QTemporaryDir would
        // delete the folder as soon as the lambda returned.
        static QTemporaryDir dir;
        const QString root = dir.path();
        for (const char* sub : {"config", "system-config", "data", "system-data"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        // Both formats are redirected, because QSettings keeps a separate path for each format and
        // scope.
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, root + "/config");
            QSettings::setPath(format, QSettings::SystemScope, root + "/system-config");
        }
        // These variables send other lookups that honour them, such as QStandardPaths on Unix-like
        // systems, into the same folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root + "/system-data"));
        return root;
    }();
    return folder;
}

void ForgetSettings() {
    // Called first so that OpenProgramSettings already resolves inside the temporary folder.
    // Otherwise the clear below could reach the user's real settings.
    TemporaryUserFolder();
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    settings->clear();
    // sync writes the cleared state to storage before any window opens its own QSettings.
    settings->sync();
}

Window::Window(Settings settings) {
    // Kept still calls TemporaryUserFolder, so even a first window that keeps settings stays
    // inside the temporary folder.
    if (settings == Settings::Fresh)
        ForgetSettings();
    else
        TemporaryUserFolder();
    form = std::make_unique<TestForm>(dialogs);
    // Linked only after the form exists, so a delete question asked during TestForm's constructor
    // would find window null.
    dialogs.window = form.get();
    form->show();
    // Activating the window and waiting until it is exposed lets key and mouse events sent to it
    // be delivered. The wait's result is discarded.
    QApplication::setActiveWindow(form.get());
    (void)QTest::qWaitForWindowExposed(form.get());
}

ConfigTreeModel* Window::Model() const {
    // The cast relies on the tree view's model being the window's ConfigTreeModel.
    return static_cast<ConfigTreeModel*>(form->OutputTree->model());
}

void Window::Click(const Node* node) {
    QTest::mouseClick(form->OutputTree->viewport(), Qt::LeftButton, {}, PointOn(node));
}

void Window::DoubleClick(const Node* node) {
    Click(node);
    // Clicks first, so that the double click follows a single click, as a real press sequence
    // does.
    QTest::mouseDClick(form->OutputTree->viewport(), Qt::LeftButton, {}, PointOn(node));
}

QPoint Window::PointOn(const Node* node) {
    const QModelIndex index = IndexOf(node);
    form->OutputTree->scrollTo(index);
    const QRect rect = form->OutputTree->visualRect(index);
    // x is the item's left edge plus half its width, capped at 12. A rectangle 300 wide starting
    // at x 40 gives x 52; one 10 wide gives x 45.
    return QPoint(rect.left() + std::min(rect.width() / 2, 12), rect.center().y());
}

Node* Window::FindNode(std::string_view text) const {
    // Searches in NodeAt order and returns the first exact match, so of two nodes with the same
    // text the earlier one wins.
    for (int i = 0; i < form->Tree().NodeCount(); ++i)
        if (form->Tree().NodeAt(i)->Text() == text) return form->Tree().NodeAt(i);
    return nullptr;
}

void Window::Open(const QString& path) {
    // The path is queued before the trigger, so the file dialog the action opens returns it at
    // once.
    dialogs.openAnswers.enqueue(path);
    form->MenuOpen->trigger();
}

WindowWithFile::WindowWithFile(const QString& path, const QByteArray& bytes, Settings settings)
    : Window(settings), path(path) {
    // The file is written before Open triggers the menu, so the window reads these bytes.
    WriteFile(path, bytes);
    Open(path);
}

ShownPreviewArea::ShownPreviewArea(QSize size) {
    resize(size);
    show();
    // Stored rather than checked, because QVERIFY cannot be used in a constructor. The test checks
    // exposed itself.
    exposed = QTest::qWaitForWindowExposed(this);
}

QAction* RecentEntry(TestForm& form, const QString& path) {
    // Refill rebuilds the entries as the menu would when it opens, so the search sees the current
    // list.
    form.MenuRecent->Refill();
    for (QAction* entry : form.MenuRecent->actions())
        if (entry->data().toString() == path) return entry;
    return nullptr;
}

void TickByMouse(CheckListBox* box, int row) {
    const QModelIndex index = box->model()->index(row, 0);
    box->scrollTo(index);
    const QRect rect = box->visualRect(index);
    // Eight pixels in from the row's left edge, where this box draws the check square.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 8, rect.center().y()));
}

int CatalogueRowOf(std::string_view text) {
    for (std::size_t i = 0; i < ItemCatalogue::LineCount(); ++i)
        if (ItemCatalogue::LineAt(i) == text) return static_cast<int>(i);
    return -1;
}

QWidget* TabStopBefore(QWidget* target) {
    // Walks the focus chain backwards from target and stops on wrapping back to it. Null means no
    // other widget qualifies.
    for (QWidget* w = target->previousInFocusChain(); w != target; w = w->previousInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) return w;
    return nullptr;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed open writes nothing and reports nothing; the test then finds the file missing or
    // unchanged.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

}  // namespace gw::test
