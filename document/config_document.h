#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/config_tree.h"
#include "document/file_stamp.h"
#include "document/preview_text.h"
#include "document/recovery_copy.h"
#include "document/shared_text.h"
#include "document/tree_journal.h"

namespace gw {

// Where the user was when a step began or ended: the tree's selected node and CurrentNode,
// and the other rows selected with it.
struct TreePlace {
    Node* selected = nullptr;
    Node* current = nullptr;
    std::vector<Node*> alsoSelected{};
};

// A line of the preview that a step replaced (the flag toggle's), with what it held before.
struct PreviewLineChange {
    std::size_t line = 0;
    std::string before;
    std::string after;
};

// What the document asks of the window that shows it. Every hook does nothing unless
// overridden, so a document works without any window.
class DocumentView {
public:
    virtual ~DocumentView() = default;
    // The whole tree is about to be replaced and has been: Open, applied text, and the undo
    // and redo of applied text. fromHistory: by an undo or redo.
    virtual void BeforeReplace() {}
    virtual void AfterReplace(bool /*fromHistory*/) {}
    // Selects place.selected (or nothing) and makes place.current CurrentNode.
    virtual void RestorePlace(const TreePlace& /*place*/) {}
    // Puts bytes back into line `line` of the preview, as an undone or redone step had it.
    virtual void RestorePreviewLine(std::size_t /*line*/, const std::string& /*bytes*/) {}
    // What can be undone or redone, or whether the document is at its clean state, changed.
    virtual void HistoryChanged() {}
};

// The configuration document: its tree with the banner in front, the history of the steps
// that changed it (undo replays their journals), the clean state that tells whether it is
// modified, and the file it belongs to. It holds the steps of the file commands: reading a
// text into a new tree, as Open and applied preview edits do, and flattening the tree into
// the text that Preview shows and Save writes. No toolkit: the window shows it through a
// DocumentView.
//
// An editing command runs between BeginStep and EndStep; every change it makes to the tree is
// one step of the history. Steps nest: a command run by another (batch add's adds) joins the
// outer one. A step that changes nothing is no step.
class ConfigDocument {
public:
    // Steps that hold a whole old document (applied text) are bounded: once they hold more than
    // kDocumentsKept times the document (at least 4,096 nodes), the oldest of them goes, with
    // every step before it.
    static constexpr std::size_t kDocumentsKept = 4;

    // Starts with the stored default document; the banner comes in front of it with
    // PutBannerFirst.
    ConfigDocument();
    ~ConfigDocument();
    ConfigDocument(const ConfigDocument&) = delete;
    ConfigDocument& operator=(const ConfigDocument&) = delete;

    // Not owned; null: none.
    void SetView(DocumentView* view) { view_ = view ? view : &noView_; }

    ConfigTree& Tree() { return tree_; }
    const ConfigTree& Tree() const { return tree_; }
    const std::string& BannerLine() const { return banner_; }
    // Keeps banner as the document's banner line and inserts it as the first root.
    void PutBannerFirst(std::string_view banner);

    // ---- The file
    // The file the document belongs to (empty: none yet), as a local path: the one last
    // opened or saved.
    const std::string& FilePath() const { return filePath_; }
    // Reads the file as Open does: its text first, so that a file that cannot be read throws
    // and changes nothing; then the tree is replaced, the history cleared and the document is
    // clean and belongs to path. Returns the file's normalised text, which the tree's nodes
    // share; lines, when given, receives where its display lines are, noted while reading, so
    // that the preview can take the text without a pass of its own.
    SharedText Open(const std::string& path, DisplayLineMarks* lines = nullptr);
    // Reads the file at path (the document's, or the one it belonged to before a Save As) again
    // after another program changed it: as Open reads it, but as one step of the history that keeps
    // the document it replaces, like applied text, within the same bound; afterwards the document
    // is clean against the file as it is now, and undoing the step gives back the editor's version,
    // modified against it. before: where the user was. Throws, changing nothing, when the file
    // cannot be read.
    SharedText Reload(const std::string& path, const TreePlace& before,
                      DisplayLineMarks* lines = nullptr);
    // Replaces the tree with the document of start-up (the stored default document behind the
    // banner), belonging to path (empty: to no file yet); nothing to undo, nothing unsaved, and
    // nothing known of a file at path.
    void New(const std::string& path);
    // Writes text (Preview's, see Flatten) to path safely; afterwards the document belongs to
    // path and is clean there.
    void Save(const std::string& path, std::string text);
    // The same with the text shared: the stamp keeps it without a copy.
    void Save(const std::string& path, SharedText text);

    // ---- Changes by other programs
    // How the file the document belongs to stands against what the document last read or
    // wrote: Same also when there is no file yet.
    DiskState CheckFile();
    // True once for each change by another program that has not been reported yet.
    bool TakeUnreportedChange();

    // ---- Recovery
    // A copy of the document holding text (the bytes Save would write), made at time.
    RecoveryCopy MakeRecoveryCopy(std::string text, std::string time) const;
    // The copy becomes the document: its text read as Open reads a file, belonging to the
    // copy's file with what that file was then, with no history and modified.
    void Restore(const RecoveryCopy& copy);
    // The tree as Preview shows it and Save writes it: every node's text in pre-order, each
    // followed by CR LF.
    std::string Flatten() const;
    // The same, with where its display lines are (for the preview), noted as it is written.
    std::string Flatten(DisplayLineMarks& lines) const;
    // Replaces the tree with what text reads into, as one step of the history (the preview's
    // applied edits). before: where the user was.
    void ApplyText(const SharedText& text, const TreePlace& before);

    // ---- Steps
    void BeginStep(const TreePlace& before);
    // The running step replaced a line of the preview.
    void RecordPreviewLine(PreviewLineChange line);
    // Ends the step begun last; the outermost one becomes a step of the history when it
    // changed anything. after: where the user is now.
    void EndStep(const TreePlace& after);
    bool InStep() const { return depth_ > 0; }
    // Makes the running step take back what it changed when it ends, and leave no step: the
    // tree, the history and the modified state stay as they were before it began.
    void CancelStep() { cancelStep_ = true; }
    // Where the history stands: every step, undo, redo, save and clearing moves it on.
    std::uint64_t HistoryMark() const { return mark_; }
    // The running step becomes part of the last step of the history, so that one undo takes
    // both back (a cut and the paste that follows it make one move), provided the history
    // still stands at mark when the step ends and neither step replaced the whole document or
    // a line of the preview. Otherwise the step stays a step of its own.
    void JoinLastStep(std::uint64_t mark) { joinMark_ = mark; }

    // ---- History
    bool CanUndo() const { return index_ > 0; }
    bool CanRedo() const { return index_ < steps_.size(); }
    void Undo();
    void Redo();
    // Steps kept, and how many of them are done.
    int StepCount() const { return static_cast<int>(steps_.size()); }
    int StepIndex() const { return static_cast<int>(index_); }
    void ClearHistory();
    // Whether the document is as it was last opened or saved (undoing back to it counts).
    bool IsModified() const { return !clean_ || *clean_ != index_; }
    // The nodes that steps of applied text hold out of the tree.
    std::size_t HeldDocumentNodes() const;
    // Grows with every change of the tree, so that a text made from it can tell whether it
    // still shows the document.
    std::uint64_t Version() const { return versions_.version; }

private:
    struct Step {
        TreeChange change;
        TreePlace before;
        TreePlace after;
        std::optional<PreviewLineChange> line;
        // Applied text: the document not in the tree (the old one while the step is done).
        std::optional<DetachedRoots> other;
    };
    // Replaces the tree with what text reads into; old receives the old document, or it is
    // destroyed when old is null. lines: as for Open.
    void ReadIntoTree(const SharedText& text, DetachedRoots* old,
                      DisplayLineMarks* lines = nullptr);
    void Push(Step step);
    void Replay(Step& step, bool undo);
    void Bound();
    bool JoinsLastStep() const;
    void Changed() {
        ++mark_;
        view_->HistoryChanged();
    }

    // Counts the tree's changes.
    struct VersionCounter : TreeObserver {
        std::uint64_t version = 0;
        void AfterInsert(Node*) override { ++version; }
        void AfterRemove(Node*) override { ++version; }
        void AfterMove(Node*) override { ++version; }
        void AfterClear() override { ++version; }
        void TextChanged(Node*) override { ++version; }
    };

    ConfigTree tree_;
    VersionCounter versions_;
    std::string banner_;
    TreeJournal journal_{tree_};
    DocumentView noView_;
    DocumentView* view_ = &noView_;

    std::vector<Step> steps_;
    std::size_t index_ = 0;                // steps done
    std::optional<std::size_t> clean_{0};  // the index that is the saved state, if any is kept
    int depth_ = 0;                        // steps begun and not ended
    bool cancelStep_ = false;              // the running step is taken back when it ends
    TreePlace stepBefore_;
    std::optional<PreviewLineChange> stepLine_;
    std::uint64_t mark_ = 0;
    std::optional<std::uint64_t> joinMark_;  // the running step joins the last one

    std::string filePath_;
    FileStamp stamp_;     // the file as the document last read or wrote it
    FileStamp reported_;  // the file's state when a change was last reported
};

}  // namespace gw
