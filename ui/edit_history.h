#pragma once

#include <QObject>
#include <QUndoStack>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "document/config_tree.h"
#include "document/tree_journal.h"

namespace gw {

// Where the user was: the tree's selected node and CurrentNode.
struct TreePlace {
    Node* selected = nullptr;
    Node* current = nullptr;
};

// A line of the preview that a step replaced (the flag toggle's), with what it held before.
struct PreviewLineChange {
    std::size_t line = 0;
    std::string before;
    std::string after;
};

// What the history's steps need from the window.
class HistoryHost {
public:
    virtual ~HistoryHost() = default;
    virtual ConfigTree& HistoryTree() = 0;
    // Selects place.selected (or nothing) and makes place.current CurrentNode.
    virtual void RestorePlace(const TreePlace& place) = 0;
    virtual void ReplacePreviewLine(std::size_t line, const std::string& bytes) = 0;
    // Exchanges the whole document with roots, as reading a file replaces it.
    virtual void SwapDocument(DetachedRoots& roots) = 0;
};

// The window's undo history: one QUndoStack whose steps are tree changes (every editing
// command) and document replacements (applying preview edits). A step is pushed once its
// command has run, so pushing does not run it again. Steps that hold a whole old document are
// bounded: once they hold more than kDocumentsKept times the document, the oldest of them goes,
// with every step before it.
class EditHistory : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kDocumentsKept = 4;

    explicit EditHistory(HistoryHost& host, QObject* parent = nullptr);
    ~EditHistory() override;

    QUndoStack& Stack() { return stack_; }
    void PushTreeStep(const QString& text, TreeChange change, const TreePlace& before,
                      const TreePlace& after, std::optional<PreviewLineChange> line);
    // roots hold the document as it was before the replacement.
    void PushReplacement(const QString& text, DetachedRoots roots, const TreePlace& before);

    // The nodes that replacement steps hold out of the tree.
    std::size_t HeldDocumentNodes() const;

private:
    class Step;
    class TreeStep;
    class Replacement;
    void Bound();
    void DropOldest(int keepFrom);

    HistoryHost& host_;
    QUndoStack stack_;
    bool replaying_ = false;  // re-pushing kept steps: they neither undo nor redo
};

}  // namespace gw
