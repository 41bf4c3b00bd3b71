#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/config_tree.h"

namespace gw {

// What one command changed in a ConfigTree, kept so that the change can be taken back and done
// again exactly: the nodes it inserted, the subtrees it removed (moved in here, not copied), the
// places of the nodes it moved, the old and new texts and Expanded flags. Undo returns the tree
// to the state before the command, Redo to the state after it; nodes keep their identity, so
// later changes that refer to them stay valid.
class TreeChange {
public:
    TreeChange() = default;
    TreeChange(TreeChange&&) noexcept = default;
    TreeChange& operator=(TreeChange&&) noexcept = default;

    bool Empty() const { return records_.empty(); }
    // Makes later, a change made right after this one, part of it: undone, both go back.
    void Append(TreeChange&& later);
    void Undo(ConfigTree& tree);
    void Redo(ConfigTree& tree);
    // The nodes this change holds out of the tree (removed ones while done, inserted ones while
    // undone): what keeping it costs.
    std::size_t HeldNodes() const;

private:
    friend class TreeJournal;
    // InsertRun: several nodes put in one after the other as siblings, rows row, row + 1, ...
    // of parent, with nothing else changed between them (a paste of a million entries): one
    // record for them all.
    enum class Kind : std::uint8_t { Insert, InsertRun, Remove, Move, Text, Expansion };
    // One change of the tree. A command may make many records, so a record keeps only what
    // every kind needs; the texts and flags of the other kinds lie beside.
    struct Record {
        Kind kind = Kind::Insert;
        int row = 0;               // Insert, InsertRun, Remove: where (the first); Move: from
        int newRow = 0;            // Move: to
        std::uint32_t detail = 0;  // Text: its texts_; Expansion: its flags_; InsertRun: runs_
        Node* node = nullptr;
        Node* parent = nullptr;     // Insert, Remove: where; Move: from
        Node* newParent = nullptr;  // Move: to
        HeldNode held;              // the subtree while it is out of the tree
    };
    struct Texts {
        std::string oldText, newText;
    };
    struct Flags {
        std::vector<std::pair<Node*, bool>> before, after;
    };
    // The nodes of an InsertRun, and while it is undone the subtrees taken out, in row order.
    struct Run {
        int count = 0;
        std::vector<HeldNode> held;
    };
    std::vector<Record> records_;
    std::vector<Texts> texts_;
    std::vector<Flags> flags_;
    std::vector<Run> runs_;
};

// Records the changes a command makes to a tree between Begin and End. While recording, the
// tree hands removed subtrees to the journal instead of destroying them.
class TreeJournal final : private TreeObserver, private RemovedNodeKeeper {
public:
    explicit TreeJournal(ConfigTree& tree);
    ~TreeJournal() override;
    TreeJournal(const TreeJournal&) = delete;
    TreeJournal& operator=(const TreeJournal&) = delete;

    void Begin();
    TreeChange End();

private:
    using Kind = TreeChange::Kind;
    TreeChange::Record& Add(Kind kind, Node* node);
    void AfterInsert(Node* node) override;
    void BeforeMove(Node* node, Node* newParent) override;
    void AfterMove(Node* node) override;
    void BeforeTextChange(Node* node) override;
    void TextChanged(Node* node) override;
    void BeforeExpansionChange(Node* node, bool wholeSubtree) override;
    void Keep(Node* parent, int row, HeldNode node) override;

    ConfigTree& tree_;
    bool recording_ = false;
    TreeChange change_;
    // The node of the last insert recorded (the last of a run), while nothing but inserts
    // below it has followed.
    Node* openInsert_ = nullptr;
    Node* moveFrom_ = nullptr;
    int moveRow_ = 0;
    std::string oldText_;
};

}  // namespace gw
