#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QMainWindow;
class QStatusBar;
class QTabWidget;

namespace gw {

class ConfigDocument;
struct TreePlace;
class Dialogs;
class FileWatch;
class PreviewPage;
class RecentFiles;
class RecoveryKeeper;

// The window's file commands and the order of their steps: New, Open (from the dialog, the
// recent files, the command line or a drop), Save and Save As, the unsaved-work question, a
// change that another program made to the file, the recovery copy of unsaved work and the
// caption that names the file. The document reads and writes; this decides when, and asks.
class FileCommands {
public:
    struct Hooks {
        // Runs the window's Preview command (whose failure ends the caller's command).
        std::function<void()> preview;
        // Shows a failure in the error box.
        std::function<void(const std::string&)> showError;
        // The watched file may have been changed by another program (see NoticeOutsideChange);
        // runs as a handler of its own.
        std::function<void()> outsideChange;
        // Where the user is in the tree, for the history step of a reload.
        std::function<TreePlace()> place;
    };
    // The window's caption names the file and the boxes belong to it; documentPages shows the
    // tree's page (its first) after a file is opened; statusBar tells what a command did.
    FileCommands(QMainWindow& window, QTabWidget& documentPages, QStatusBar& statusBar,
                 ConfigDocument& document, PreviewPage& preview, Dialogs& dialogs, Hooks hooks);
    ~FileCommands();

    RecentFiles& Recent() { return *recent_; }
    // The file the document belongs to, empty when it belongs to none.
    QString CurrentFileName() const;
    // The document differs from what was last opened or saved (typing in the preview counts).
    bool IsModified() const;
    // The document or the preview changed: the caption and the recovery copy follow.
    void DocumentChanged();

    // 新建: the document of start-up, after the unsaved-work question.
    void New();
    // 打开: the unsaved-work question, the file dialog, then OpenPath.
    void Open();
    // Reads path first, so a file that cannot be read throws and changes nothing; then the
    // document belongs to it, the recent files, the preview and the caption follow.
    void OpenPath(const QString& path);
    // Asks about unsaved work first, then opens path and shows the tree page.
    void OpenAfterAsking(const QString& path);
    // A recent file: opened as OpenAfterAsking does; one that is gone is offered for removal.
    void OpenRecent(const QString& path);
    void ClearRecent();
    // The document of start-up belonging to path (empty: to no file yet).
    void StartNewDocument(const QString& path);
    // 保存: the document's own file, or Save As when it belongs to none.
    void Save();
    // 另存为; true when the file was written, and the document then belongs to it.
    bool SaveAs();
    // Asks "当前配置已修改，是否保存？" when there is unsaved work; true when the caller may go on.
    bool ConfirmDiscardChanges();
    // Another program may have changed the file: an unmodified document is read again, a
    // modified one asks, once for each such change.
    void NoticeOutsideChange();
    // At start-up: offers the unsaved work of windows no longer running.
    void OfferRecovery();

private:
    // Save or Save As for the unsaved-work question; a failure is shown and counts as false.
    bool SaveDocument();
    // Writes the document to its own file, after asking when another program changed the file
    // meanwhile; true when the document is unmodified afterwards (saved, or read again).
    bool SaveToOwnFile();
    // 重新载入: reads the document's file again as Open does, asking first about unsaved work.
    bool ReloadFile();
    // A Save of path that wrote the file in place and was stopped halfway is finished when the
    // user says so, and the temporary files that stopped Saves left beside it are removed.
    void FinishStoppedSave(const QString& path);
    // Reads the file at path into the document as one step of the history, which undo takes
    // back; says so in the status bar.
    void ReadAgain(const QString& path);
    // 覆盖 in the box about an outside change: saves the document over the file at once, as
    // Save does, and says so in the status bar.
    void Overwrite();
    // After the document was read or written: the caption and the watch over its file.
    void FileChanged();
    // The caption names the document's file and shows whether the document is modified.
    void UpdateCaption();
    void ShowTreePage();

    QMainWindow& window_;
    QTabWidget& documentPages_;
    QStatusBar& statusBar_;
    ConfigDocument& document_;
    PreviewPage& preview_;
    Dialogs& dialogs_;
    Hooks hooks_;
    std::unique_ptr<RecentFiles> recent_;
    std::unique_ptr<FileWatch> watch_;
    std::unique_ptr<RecoveryKeeper> recovery_;
    QString lastOpenPath_;
    QString lastSavePath_;
};

}  // namespace gw
