#include "ui/files/file_commands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <exception>
#include <optional>
#include <vector>

#include "document/config_document.h"
#include "document/preview_text.h"
#include "document/save_text_file.h"
#include "ui/files/file_watch.h"
#include "ui/files/recent_files.h"
#include "ui/files/recovery_keeper.h"
#include "ui/platform/platform.h"
#include "ui/preview/preview_page.h"
#include "ui/window/dialogs.h"

namespace gw {

namespace {

const QString kStartCaption = QStringLiteral("Tobrin's Grabwell.ini 编辑器");

// A caption shows "[*]" as Qt's modified marker; doubled, it shows as itself.
QString CaptionText(QString text) {
    return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

}  // namespace

FileCommands::FileCommands(QMainWindow& window, QTabWidget& documentPages, QStatusBar& statusBar,
                           ConfigDocument& document, PreviewPage& preview, Dialogs& dialogs,
                           Hooks hooks)
    : window_(window),
      documentPages_(documentPages),
      statusBar_(statusBar),
      document_(document),
      preview_(preview),
      dialogs_(dialogs),
      hooks_(std::move(hooks)),
      recent_(std::make_unique<RecentFiles>()),
      watch_(std::make_unique<FileWatch>(window, hooks_.outsideChange)),
      recovery_(std::make_unique<RecoveryKeeper>(
          &window_, document_,
          [this] {
              return preview_.Changed() ? RecoverySource{nullptr, &preview_.Content()}
                                        : RecoverySource{&document_.Tree(), nullptr};
          },
          [this] { return IsModified(); },
          [this](const QString& line) { statusBar_.showMessage(line); })) {
    window_.setWindowTitle(kStartCaption + QStringLiteral("[*]"));
}

FileCommands::~FileCommands() = default;

QString FileCommands::CurrentFileName() const { return DisplayPath(document_.FilePath()); }

bool FileCommands::IsModified() const { return document_.IsModified() || preview_.Changed(); }

void FileCommands::DocumentChanged() {
    UpdateCaption();
    recovery_->DocumentChanged();
}

void FileCommands::ShowTreePage() { documentPages_.setCurrentIndex(0); }

void FileCommands::New() {
    if (ConfirmDiscardChanges()) StartNewDocument({});
}

void FileCommands::StartNewDocument(const QString& path) {
    document_.New(LocalPath(path));
    preview_.ShowStartText();
    ShowTreePage();
    FileChanged();
}

void FileCommands::Open() {
    if (!ConfirmDiscardChanges()) return;
    const QString path = dialogs_.OpenFileName(&window_, lastOpenPath_);
    if (!path.isEmpty()) {
        lastOpenPath_ = path;
        OpenPath(path);
    }
    ShowTreePage();
}

void FileCommands::FinishStoppedSave(const QString& path) {
    const std::string local = LocalPath(path);
    const std::optional<UnfinishedSave> unfinished = TidySaveTemporaries(local);
    if (unfinished && dialogs_.AskFinishSave(&window_, QFileInfo(path).absoluteFilePath()))
        SaveTextFile(local, unfinished->text);
}

void FileCommands::OpenPath(const QString& path) {
    FinishStoppedSave(path);
    // A file that cannot be read changes nothing at all, so a Save after a failed Open cannot
    // wipe the last good file. A new document: nothing to undo, and nothing unsaved.
    DisplayLineMarks lines;
    SharedText text = document_.Open(LocalPath(path), &lines);
    recent_->Add(QFileInfo(path).absoluteFilePath());
    // The file's own lines, until the document changes, found where reading found them.
    preview_.ShowText(std::move(text), std::move(lines));
    FileChanged();
}

void FileCommands::OpenAfterAsking(const QString& path) {
    if (!ConfirmDiscardChanges()) return;
    OpenPath(path);
    ShowTreePage();
}

void FileCommands::OpenRecent(const QString& path) {
    if (!QFileInfo::exists(path)) {
        if (dialogs_.ConfirmForgetRecentFile(&window_, path)) recent_->Remove(path);
        return;
    }
    OpenAfterAsking(path);
}

void FileCommands::ClearRecent() { recent_->Clear(); }

void FileCommands::FileChanged() {
    UpdateCaption();
    watch_->Watch(CurrentFileName());
}

void FileCommands::UpdateCaption() {
    const QString path = CurrentFileName();
    window_.setWindowTitle(
        kStartCaption +
        (path.isEmpty() ? QString() : "  " + CaptionText(QDir::toNativeSeparators(path))) +
        QStringLiteral("[*]"));
    window_.setWindowModified(IsModified());
}

void FileCommands::Save() {
    // The default document belongs to no file yet: Save asks where, as Save As does.
    if (document_.FilePath().empty())
        SaveAs();
    else
        SaveToOwnFile();
}

bool FileCommands::SaveToOwnFile() {
    if (document_.CheckFile() == DiskState::Changed) {
        switch (dialogs_.AskOutsideChange(&window_, CurrentFileName())) {
            case Dialogs::OutsideChangeAnswer::Overwrite: break;
            case Dialogs::OutsideChangeAnswer::Reload: return ReloadFile() && !IsModified();
            case Dialogs::OutsideChangeAnswer::Cancel: return false;
        }
    }
    hooks_.preview();
    document_.Save(document_.FilePath(), preview_.SaveBytes());
    recovery_->Remove();
    FileChanged();
    return true;
}

bool FileCommands::SaveAs() {
    hooks_.preview();
    const QString path = dialogs_.SaveFileName(&window_, lastSavePath_);
    if (path.isEmpty()) return false;
    lastSavePath_ = path;
    if (QFileInfo::exists(path) && !dialogs_.ConfirmOverwrite(&window_, path)) return false;
    // The document moves to the file it was saved as: the caption and Save follow it.
    document_.Save(LocalPath(path), preview_.SaveBytes());
    recovery_->Remove();
    FileChanged();
    return true;
}

bool FileCommands::ReloadFile() {
    // What the other program wrote replaces the document; the user's own work is dropped only
    // when the user says so, or saved under another name first.
    const QString path = CurrentFileName();
    if (IsModified()) {
        switch (dialogs_.AskSaveChanges(&window_)) {
            case Dialogs::SaveAnswer::Save:
                if (!SaveAs()) return false;
                break;
            case Dialogs::SaveAnswer::Discard: break;
            case Dialogs::SaveAnswer::Cancel: return false;
        }
    }
    ReadAgain(path);
    return true;
}

void FileCommands::ReadAgain(const QString& path) {
    // What was typed in the preview becomes a step of its own first: undo gives it back too.
    preview_.ApplyEdits(hooks_.place());
    DisplayLineMarks lines;
    SharedText text = document_.Reload(LocalPath(path), hooks_.place(), &lines);
    preview_.ShowText(std::move(text), std::move(lines));
    ShowTreePage();
    FileChanged();
    statusBar_.showMessage(QStringLiteral("已重新载入：") + CurrentFileName());
}

void FileCommands::Overwrite() {
    hooks_.preview();
    document_.Save(document_.FilePath(), preview_.SaveBytes());
    recovery_->Remove();
    FileChanged();
    statusBar_.showMessage(QStringLiteral("已保存：") + CurrentFileName() +
                           QStringLiteral("（覆盖了其他程序的修改）"));
}

void FileCommands::NoticeOutsideChange() {
    if (!document_.TakeUnreportedChange()) return;
    if (!IsModified()) {
        // Nothing of the user's is lost: the file as it is now, and undo gives back the
        // document as it was.
        ReadAgain(CurrentFileName());
        return;
    }
    switch (dialogs_.AskOutsideChange(&window_, CurrentFileName())) {
        case Dialogs::OutsideChangeAnswer::Overwrite: Overwrite(); break;
        case Dialogs::OutsideChangeAnswer::Reload: ReloadFile(); break;
        case Dialogs::OutsideChangeAnswer::Cancel: break;
    }
}

void FileCommands::OfferRecovery() {
    std::vector<RecoveryKeeper::LeftCopy> left = recovery_->TakeLeftCopies();
    for (RecoveryKeeper::LeftCopy& copy : left) {
        const QString path = DisplayPath(copy.copy.path);
        switch (dialogs_.AskRecover(&window_,
                                    path.isEmpty() ? QStringLiteral("未保存的新配置") : path,
                                    QString::fromStdString(copy.copy.time))) {
            case Dialogs::RecoveryAnswer::Restore:
                document_.Restore(copy.copy);
                preview_.ShowText(SharedText(copy.copy.text));
                ShowTreePage();
                FileChanged();
                RecoveryKeeper::Forget(copy);
                return;  // the others stay for a later start
            case Dialogs::RecoveryAnswer::Discard: RecoveryKeeper::Forget(copy); break;
            case Dialogs::RecoveryAnswer::Later: copy.lock->unlock(); break;
        }
    }
}

bool FileCommands::SaveDocument() {
    // Save writes the opened file; with none opened yet, Save As asks where.
    try {
        if (document_.FilePath().empty()) return SaveAs();
        return SaveToOwnFile();
    } catch (const std::exception& error) {
        hooks_.showError(error.what());
        return false;
    }
}

bool FileCommands::ConfirmDiscardChanges() {
    if (!IsModified()) return true;
    switch (dialogs_.AskSaveChanges(&window_)) {
        case Dialogs::SaveAnswer::Save: return SaveDocument();
        case Dialogs::SaveAnswer::Discard: recovery_->Remove(); return true;
        case Dialogs::SaveAnswer::Cancel: return false;
    }
    return false;
}

}  // namespace gw
