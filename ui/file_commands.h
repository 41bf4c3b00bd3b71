#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QMainWindow;

namespace gw {

class ConfigDocument;
class Dialogs;
class FileWatch;
class PreviewPage;
class RecentFiles;
class RecoveryKeeper;
struct MainFormControls;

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
    };
    FileCommands(QMainWindow& window, MainFormControls& controls, ConfigDocument& document,
                 PreviewPage& preview, Dialogs& dialogs, Hooks hooks);
    ~FileCommands();

    RecentFiles& Recent() { return *recent_; }
    // The file the document belongs to, empty when it belongs to none.
    QString CurrentFileName() const;
    // The document differs from what was last opened or saved (typing in the preview counts).
    bool IsModified() const;
    // The document or the preview changed: the caption and the recovery copy follow.
    void DocumentChanged();

    void New();
    void Open();
    void OpenPath(const QString& path);
    // Asks about unsaved work first, then opens path and shows the tree page.
    void OpenAfterAsking(const QString& path);
    void OpenRecent(const QString& path);
    void ClearRecent();
    void StartNewDocument(const QString& path);
    void Save();
    // True when the file was written.
    bool SaveAs();
    bool ConfirmDiscardChanges();
    void NoticeOutsideChange();
    void OfferRecovery();

private:
    bool SaveDocument();
    bool SaveToOwnFile();
    bool ReloadFile();
    void FileChanged();
    void UpdateCaption();
    void ShowTreePage();

    QMainWindow& window_;
    MainFormControls& c_;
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
