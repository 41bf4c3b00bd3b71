#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/config_tree.h"

namespace gw {

// The add command's duplicate question: does a line equal to the given one stand anywhere in
// the tree? Equal means equal after gbk::FoldCase: single-byte ASCII letters ignore case, every
// two-byte character must match byte for byte, so the trail bytes of two distinct Chinese
// characters never make two lines equal. An index keyed by gbk::FoldCase(text) gives exactly
// the same answers as the scan below.
class ExistingLines {
public:
    virtual ~ExistingLines() = default;
    virtual bool Contains(std::string_view line) = 0;
};

// The plain answer: copies the text of every node, in pre-order, into the scratch list (one
// whole text per list line) and compares the line with each.
class TreeLineScan final : public ExistingLines {
public:
    TreeLineScan(const ConfigTree& tree, std::vector<std::string>& scratch)
        : tree_(tree), scratch_(scratch) {}
    bool Contains(std::string_view line) override;

private:
    const ConfigTree& tree_;
    std::vector<std::string>& scratch_;
};

// The same answers from an index that the tree keeps in step, so that adding many entries to a
// large document does not walk the whole tree for each one. The line asked about is an entry
// line, which starts with "[": only texts that start with "[" can equal it, so only those are
// indexed. The index is a table of the nodes themselves, placed by a hash of their folded text
// (no copies), and kept up to date through the tree's observer: every insertion, removal and
// text change adds or takes out its nodes; a newly read document is filled in from the entry
// lines its reader noted with their hashes, and after any other clear the index is filled again
// in one walk. A question then costs a few probes of the table alone: each slot keeps 32 bits of
// its node's hash beside it, so only a node whose bits match is read (in a large document every
// other node read would be a wait for memory, several per question), and its text then tells
// whether the line is there. A line that does not start with "[" is answered by the scan.
class EntryLineIndex final : public ExistingLines, private TreeObserver {
public:
    EntryLineIndex(ConfigTree& tree, std::vector<std::string>& scratch);
    ~EntryLineIndex() override;
    EntryLineIndex(const EntryLineIndex&) = delete;
    EntryLineIndex& operator=(const EntryLineIndex&) = delete;

    bool Contains(std::string_view line) override;
    // Asks the memory for the table's slots where line would be, ahead of the question about
    // it: a paste asks about a million lines, each a wait for memory in a large table.
    void Prefetch(std::string_view line) const;
    // Makes room for more lines to come (a paste's entries) at once, instead of growing the
    // table step by step, each step placing every line again.
    void Reserve(std::size_t more);

    // The 32 bits of a text's folded hash (gbk::FoldedHash) that the table keeps and places
    // the text by: two texts that share them are told apart by their bytes alone.
    static std::uint32_t KeptHash(std::size_t foldedHash) {
        return static_cast<std::uint32_t>(foldedHash);
    }

private:
    void Add(Node* node);
    void Remove(const Node* node);
    void AddSubtree(const Node* top);
    void RemoveSubtree(const Node* top);
    void Fill();
    // Entry lines as reading noted them, into a table with room for them all.
    void AddEntryLines(const std::vector<EntryLine>& lines);
    void Grow() { Rehash(slots_.size() * 2); }
    // Every line placed again in a table of size slots.
    void Rehash(std::size_t size);
    // The node of that number, whose text's kept hash is hash, at the first free slot from that
    // hash's home on.
    void Place(std::uint32_t node, std::uint32_t hash);

    void AfterInsert(Node* node) override;
    void BeforeRemove(Node* parent, int first, int last) override;
    void BeforeClear() override;
    void AfterClear() override;
    void BeforeTextChange(Node* node) override;
    void TextChanged(Node* node) override;
    bool WantsEntryLines() const override { return true; }

    ConfigTree& tree_;
    TreeLineScan scan_;
    // Open addressing with linear probing: each node at the first free slot from its text's
    // kept hash on, with that hash; node 0 is a free slot. At most three slots in four are
    // taken. A slot is 8 bytes, the node named by its number (ConfigTree::NodeNumber): a
    // document of 10^7 lines has 2^21 slots. The kept hash has room for the home of any table:
    // a tree has fewer than 2^31 nodes, so a table has at most 2^32 slots.
    struct Slot {
        std::uint32_t node;
        std::uint32_t hash;
    };
    static_assert(sizeof(Slot) == 8);
    // The slots, a power of two of them. A table of a large document is tens of megabytes
    // asked for at random places: it lies in large pages where the system has them
    // (AllocateLargeBlock), so that a question is one wait for memory, not one more for the
    // page's address, and filling a new table costs a page fault per 2 MiB, not per 4 KiB.
    class Table {
    public:
        Table() = default;
        ~Table() { Free(); }
        Table(const Table&) = delete;
        Table& operator=(const Table&) = delete;
        // size free slots, in the memory held already when it has room (and not far more).
        void Assign(std::size_t size);
        void Swap(Table& other) noexcept;
        // The memory held, in slots.
        std::size_t Capacity() const { return capacity_; }
        std::size_t size() const { return size_; }
        Slot& operator[](std::size_t i) { return data_[i]; }
        const Slot& operator[](std::size_t i) const { return data_[i]; }
        Slot* begin() { return data_; }
        Slot* end() { return data_ + size_; }

    private:
        void Free() noexcept;
        Slot* data_ = nullptr;
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
        bool large_ = false;
    };
    Table slots_;
    std::size_t count_ = 0;
    // The last line asked about that was not there, while the table has not changed since:
    // the add command and a paste put in the very line they asked about, whose hash and free
    // slot are then known.
    struct Missed {
        bool valid = false;
        std::string text;
        std::uint32_t hash = 0;
        std::size_t slot = 0;
    } missed_;
};

}  // namespace gw
