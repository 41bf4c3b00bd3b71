#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/recovery_copy.h"

namespace gw {

class ConfigDocument;

// Keeps the window's unsaved work safe from a crash: while the document is modified, a copy of
// it (ConfigDocument::MakeRecoveryCopy) is kept in the user's state folder, written as saves
// are written, a moment after the change that made it differ and never while a modal box is
// open; the copy goes when the work is saved or dropped and when the window closes normally.
//
// Every window has a copy and a lock file of its own in that folder, named by an id of its
// own; the lock is held while the window lives, so a copy whose lock nobody holds was left by a
// window that is no longer running: only those are offered at start-up, and no window ever
// touches the copy of one still running.
class RecoveryKeeper : public QObject {
public:
    // The copies' folder: $XDG_STATE_HOME/grabwell-editor, or ~/.local/state/grabwell-editor.
    static QString Folder();

    // text gives the document as Save would write it; modified whether there is unsaved work;
    // report shows a line in the status bar when a copy cannot be written.
    RecoveryKeeper(QObject* parent, const ConfigDocument& document,
                   std::function<std::string()> text, std::function<bool()> modified,
                   std::function<void(const QString&)> report);
    ~RecoveryKeeper() override;

    // The document or the preview changed: the copy follows in a moment.
    void DocumentChanged();
    // The work was saved or dropped: the copy goes at once.
    void Remove();

    // A copy that a window no longer running left, held (locked) while it is offered.
    struct LeftCopy {
        QString file;
        std::unique_ptr<QLockFile> lock;
        RecoveryCopy copy;
    };
    // Those copies, oldest first.
    std::vector<LeftCopy> TakeLeftCopies() const;
    // Removes a left copy for good (restored or dropped).
    static void Forget(LeftCopy& left);

private:
    void WriteOrRemove();

    const ConfigDocument& document_;
    std::function<std::string()> text_;
    std::function<bool()> modified_;
    std::function<void(const QString&)> report_;
    QString folder_;
    QString file_;  // this window's copy
    std::unique_ptr<QLockFile> lock_;
    QTimer timer_;
    bool failing_ = false;  // the last write failed and was reported
};

}  // namespace gw
