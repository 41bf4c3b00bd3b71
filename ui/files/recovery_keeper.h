#pragma once

#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "document/config_tree.h"
#include "document/preview_text.h"
#include "document/recovery_copy.h"

namespace gw {

class ConfigDocument;

// Where a copy's bytes are taken from at this moment, exactly one of the two: the tree, or the
// preview's text while it holds typing the tree has not read yet.
struct RecoverySource {
    const ConfigTree* tree = nullptr;
    const PreviewText* preview = nullptr;
    bool operator==(const RecoverySource&) const = default;
};

// The document's bytes for a copy, as cheaply as the window's thread can take them: a snapshot
// of the tree's texts, which the writing thread joins as flattening does; or a snapshot of the
// preview's typed text as it stands (typed), whose line breaks the writing thread makes CR LF
// as reading a file does, so that a restored copy reads as Save would have written the text.
struct RecoveryText {
    TextSnapshot tree;
    PreviewTextSnapshot preview;
    bool typed = false;
};

// Keeps the window's unsaved work safe from a crash: while the document is modified, a copy of
// it (ConfigDocument::MakeRecoveryCopy) is kept in the user's state folder, written as saves
// are written, a moment after the change that made it differ and never while a modal box is
// open; the copy goes when the work is saved or dropped and when the window closes normally.
//
// The window's thread only takes the bytes (RecoveryText: a snapshot of the tree's or the preview's
// texts, not a copy of them); a thread of the keeper's own joins and writes them, so that a large
// document's copy never stops the window. A change while a write runs waits for the next turn. A
// write that fails is reported once and tried again a while later. Removing the copy (a save, the
// work dropped, the window closed) waits for a running write first, so that no copy of old work
// comes back behind it.
//
// Even the snapshot is a walk over every node (or preview line) once the document changed, tens
// of milliseconds for ten million lines, so it is taken in slices of a bounded number of nodes,
// one per turn of the event loop, input and paint running between them. A change between two
// slices starts the walk over, so the copy is always the work of one moment, and the latest: a
// change while slices are taken starts no turn of its own. A document that keeps changing
// faster than its slices can be taken would never get its copy, so once a walk has been started
// over and the copy is a whole delay late, the rest is taken in one go. Removing the copy drops
// a snapshot in progress.
//
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    // The copies' folder: $XDG_STATE_HOME/grabwell-editor, or ~/.local/state/grabwell-editor.
    static QString Folder();

    // A child of parent, found there under the object name "RecoveryKeeper". source tells
    // where the document as Save would write it stands now; modified whether there is unsaved
    // work; report shows a line in the status bar when a copy cannot be written.
    RecoveryKeeper(QObject* parent, const ConfigDocument& document,
                   std::function<RecoverySource()> source, std::function<bool()> modified,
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

    // How long after a change the copy is written, and after a failed write it is tried again,
    // in milliseconds (shorter in tests).
    void SetDelays(int changeMs, int retryMs) {
        delayMs_ = changeMs;
        retryMs_ = retryMs;
    }
    // How many nodes (or preview lines) a turn takes of the snapshot: kSliceNodes, unless a
    // test wants a small document's snapshot to take many turns.
    static constexpr std::size_t kSliceNodes = std::size_t{1} << 16;
    void SetSlice(std::size_t nodes) { slice_ = nodes; }
    // Whether a snapshot is being taken in slices.
    bool Taking() const { return treeCursor_ || previewCursor_; }
    // Whether a write is running on the keeper's thread.
    bool Writing() const { return writing_; }
    // How a copy is written, on the keeper's thread: WriteRecoveryCopy, unless a test holds the
    // write there to see what waits for it. Taken by the next write.
    using Writer = std::function<void(const std::string& file, const RecoveryCopy& copy)>;
    void SetWriter(Writer writer) { write_ = std::move(writer); }

signals:
    // A slice of the snapshot has been taken and more are to come, on a later turn.
    void sliceTaken();
    // A write of the copy has ended and been heard (ok: it succeeded); a write waited for by
    // a removal is not heard.
    void written(bool ok);

private:
    void WriteOrRemove();
    // Takes the next slice of the snapshot: the whole of it once the last slice is taken.
    std::optional<RecoveryText> TakeSlice();
    void DropSnapshot();
    // On the window's thread, once the write has ended: error is empty when it succeeded.
    void Written(unsigned generation, const QString& error);
    // Waits for a running write; what it reports then is not heard.
    void WaitForWrite();

    const ConfigDocument& document_;
    std::function<RecoverySource()> source_;
    std::function<bool()> modified_;
    std::function<void(const QString&)> report_;
    Writer write_ = WriteRecoveryCopy;
    QString folder_;
    QString file_;  // this window's copy
    std::unique_ptr<QLockFile> lock_;
    QTimer timer_;
    int delayMs_;
    int retryMs_;
    // The snapshot being taken, of taking_, since snapshotSince_.
    RecoverySource taking_;
    std::optional<TextSnapshotCursor> treeCursor_;
    std::optional<PreviewTextSnapshotCursor> previewCursor_;
    QElapsedTimer snapshotSince_;
    std::size_t slice_ = kSliceNodes;
    bool switched_ = false;    // the snapshot went from the tree to the preview or back
    bool failing_ = false;     // the last write failed and was reported
    std::thread writer_;       // the last write, joined before the next one starts
    bool writing_ = false;     // it has not reported yet
    unsigned generation_ = 0;  // counts the waits, so that a report from before one is dropped
};

}  // namespace gw
