#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/gbk_text.h"
#include "document/shared_text.h"

namespace gw {

class ConfigTree;
class NodeStore;
class NodeStores;

namespace detail {
// The start of the address range that every node and child list of the process lies in, set
// before the first node is made: they name each other by their offset from it in 8-byte steps,
// in 32 bits, which keeps a node at 24 bytes.
inline char* nodeRangeBase = nullptr;
}  // namespace detail

// One line of the configuration file. Nodes are made and changed only through ConfigTree, which
// keeps the derived bookkeeping in step. A document holds a node per line, often a million of
// them, so a node is a compact record from its document's store: its text is a span of bytes
// kept by the store (the text as read, or an append-only buffer for texts set later), and its
// children are a list of its own, allocated once it has any. Its parent and its list are named
// by 32-bit references into the process's node range.
class Node {
public:
    std::string_view Text() const { return {text_, size_}; }
    bool Expanded() const { return expanded_; }
    // This node and all its descendants, kept exact also while the node is out of any tree.
    int SubtreeSize() const { return kids_ ? static_cast<int>(KidList()->subtree) : 1; }

private:
    friend class ConfigTree;
    friend class NodeStore;
    friend class DetachedRoots;

    // A node or a child list: its offset from detail::nodeRangeBase in 8-byte steps; 0 is none.
    using Ref = std::uint32_t;
    static Ref RefOf(const void* at) {
        if (!at) return 0;
        const auto offset =
            static_cast<std::size_t>(static_cast<const char*>(at) - detail::nodeRangeBase);
        return static_cast<Ref>(offset >> 3);
    }
    template <typename T>
    static T* FromRef(Ref ref) {
        return ref ? reinterpret_cast<T*>(detail::nodeRangeBase + (std::size_t{ref} << 3))
                   : nullptr;
    }

    // The children of a node, allocated when it gets its first one. Either a run (capacity 0):
    // the children are `count` nodes side by side in memory from slot 0 on, as reading a file
    // makes the lines of an entry, so they need no list of references; or `capacity` slots (a
    // power of two), the first `count` naming the children in order.
    struct Kids {
        std::uint32_t count;
        std::uint32_t capacity;
        std::uint32_t subtree;  // the parent and all its descendants
        Ref* Slots() { return reinterpret_cast<Ref*>(this + 1); }
        // The block holds 2^SizeClass() slots.
        std::uint32_t SizeClass() const {
            return capacity ? static_cast<std::uint32_t>(std::countr_zero(capacity)) : 0;
        }
        Node* At(std::uint32_t i) {
            return capacity ? FromRef<Node>(Slots()[i]) : FromRef<Node>(Slots()[0]) + i;
        }
        // Whether node lies in memory right behind the last child of the run.
        bool RunEndsAt(const Node* node) { return FromRef<Node>(Slots()[0]) + count == node; }
    };

    Node* Parent() const { return FromRef<Node>(parent_); }
    void SetParent(const Node* parent) { parent_ = RefOf(parent); }
    Kids* KidList() const { return FromRef<Kids>(kids_); }
    void SetKids(const Kids* kids) { kids_ = RefOf(kids); }

    const char* text_ = "";
    std::uint32_t size_ = 0;
    Ref parent_ = 0;  // the tree's hidden root for a root node
    Ref kids_ = 0;
    // Kept exact so that sibling lookups take one step; shares its word with the flag.
    std::uint32_t indexInParent_ : 31 = 0;
    std::uint32_t expanded_ : 1 = 0;
};

// Told about every change of a ConfigTree, so that a view or an index can mirror the tree
// without copying it. Structural changes come in pairs around the change itself; a null parent
// means the root level. Rows are sibling indexes. Every hook does nothing unless overridden.
class TreeObserver {
public:
    virtual ~TreeObserver() = default;
    virtual void BeforeInsert(Node* /*parent*/, int /*row*/) {}
    virtual void AfterInsert(Node* /*node*/) {}
    // Children first..last of parent are about to leave, with their subtrees.
    virtual void BeforeRemove(Node* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void AfterRemove(Node* /*parent*/) {}
    // node is about to become the last child of newParent (null: the last root).
    virtual void BeforeMove(Node* /*node*/, Node* /*newParent*/) {}
    virtual void AfterMove(Node* /*node*/) {}
    // Around anything that may change every node: clearing, exchanging the whole document,
    // reading a file into the tree.
    virtual void BeforeClear() {}
    virtual void AfterClear() {}
    // node still holds its old text.
    virtual void BeforeTextChange(Node* /*node*/) {}
    virtual void TextChanged(Node* /*node*/) {}
    // The Expanded flag of node (and, with wholeSubtree, of every node below it) is about to
    // change; ExpansionChanged follows once the change is done.
    virtual void BeforeExpansionChange(Node* /*node*/, bool /*wholeSubtree*/) {}
    // The Expanded flag of node, or of nodes in its subtree, may have changed.
    virtual void ExpansionChanged(Node* /*node*/) {}
    // Around many changes made as one (a command over many rows, taking one back): a view may
    // show them as one change of its layout instead of row by row. The changes between are
    // heard as usual; the tree is whole again at AfterChanges. Never nested.
    virtual void BeforeChanges() {}
    virtual void AfterChanges() {}
    // True: reading a text into an empty tree notes the nodes of its entry lines for this
    // observer (ConfigTree::ReadEntryLines), which reading for nobody else does not.
    virtual bool WantsEntryLines() const { return false; }
};

// A subtree taken out of a tree, kept whole (with the memory its nodes and texts live in) so
// that an undo history can put it back. Dropping it gives its nodes back to their document.
class HeldNode {
public:
    HeldNode() = default;
    HeldNode(HeldNode&& other) noexcept;
    HeldNode& operator=(HeldNode&& other) noexcept;
    ~HeldNode();

    Node* get() const { return node_; }
    Node* operator->() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }

private:
    friend class ConfigTree;
    void Drop();
    Node* node_ = nullptr;
    std::shared_ptr<NodeStores> stores_;
};

// Takes the subtrees that a removal detaches, instead of their being dropped, so that an undo
// history can give them back. parent and row say where each one stood, the removals taken as
// made one after the other.
class RemovedNodeKeeper {
public:
    virtual ~RemovedNodeKeeper() = default;
    virtual void Keep(Node* parent, int row, HeldNode node) = 0;
};

// A whole document's roots with their subtrees, held apart from any tree.
class DetachedRoots {
public:
    DetachedRoots() = default;
    DetachedRoots(DetachedRoots&& other) noexcept;
    DetachedRoots& operator=(DetachedRoots&& other) noexcept;
    ~DetachedRoots();
    int NodeCount() const { return nodes_; }

private:
    friend class ConfigTree;
    Node::Ref roots_ = 0;  // the list of the roots
    std::shared_ptr<NodeStores> stores_;
    int nodes_ = 0;
};

// An entry line (a text that starts with "[") as reading noted it: its node, and the hash of
// its folded text (gbk::FoldedHash) made while the text was at hand.
struct EntryLine {
    Node* node;
    std::size_t foldedHash;
};

// Nodes first .. first + count - 1 (absolute indexes) whose texts lie one behind the other in
// one buffer, each but the last followed by CR LF: bytes that can be searched in one go.
struct TextRun {
    int first = 0;
    int count = 0;
    const char* begin = nullptr;
    const char* end = nullptr;  // the end of the last text
};

// The texts of a tree's nodes at one moment, in absolute-index order, as the runs of bytes
// ForEachTextRun gives, with the memory they lie in. A tree never changes a text's bytes in
// place and gives a store's memory back only once nothing holds it, so a snapshot may be read
// on another thread while the tree goes on changing, or after it is cleared or gone. Taking one
// costs a walk over the nodes (none right after reading a file), not a copy of the bytes.
class TextSnapshot {
public:
    // The texts as flattening writes them (PreviewTextOf): each one followed by CR LF.
    std::string Joined() const;

private:
    friend class TextSnapshotCursor;
    std::vector<std::string_view> runs_;
    std::shared_ptr<const NodeStores> memory_;
};

// Takes a tree's TextSnapshot a slice at a time, a bounded number of nodes each, so that the
// walk over a large document can be spread over many turns of an event loop that answers the
// user between them. A change of the tree between two slices (ConfigTree::Version) makes the
// next slice start the walk over: what the cursor gives is always the texts of one moment,
// exactly what ConfigTree::Snapshot would have given then. Right after reading a file it
// takes the runs reading found, a handful.
class TextSnapshotCursor {
public:
    // Slices read the tree, which must be alive when they are taken; the cursor itself may
    // outlive it.
    explicit TextSnapshotCursor(const ConfigTree& tree);

    // Takes the texts of up to `nodes` (at least one) more nodes, starting over first when
    // the tree changed since the last slice. True once the snapshot is whole.
    bool Step(std::size_t nodes);
    // The snapshot of the tree as it is now: what the slices took, and the rest at once (all
    // of it, when the tree changed since). The cursor starts over afterwards.
    TextSnapshot Take();
    // How many times a change of the tree made it start over.
    int Restarts() const { return restarts_; }

private:
    void Start();

    const ConfigTree& tree_;
    std::uint64_t version_ = 0;       // the tree's, when the walk started
    TextSnapshot snapshot_;           // the runs so far
    bool fromRead_ = false;           // the tree has the runs reading found: they are taken
    std::size_t readRun_ = 0;         // the next of them
    const Node* next_ = nullptr;      // the next node of the walk; null at the end
    const char* runBegin_ = nullptr;  // the run being grown, unless null
    const char* runEnd_ = nullptr;
    bool done_ = false;
    bool started_ = false;  // a slice has been taken since the walk started
    int restarts_ = 0;
};

// The configuration document: an ordered tree of byte-string lines. Walking it in pre-order
// gives the lines of the file in order. An absent (null) node argument means the root level.
class ConfigTree {
public:
    ConfigTree();
    ~ConfigTree();
    ConfigTree(const ConfigTree&) = delete;
    ConfigTree& operator=(const ConfigTree&) = delete;
    // It walks the nodes a slice at a time.
    friend class TextSnapshotCursor;

    Node* AppendChild(Node* parent, std::string_view text);
    Node* AppendSibling(Node* anchor, std::string_view text);
    Node* PrependChild(Node* parent, std::string_view text);
    // A new node with text as child number row of parent (row <= ChildCount(parent)).
    Node* InsertChild(Node* parent, int row, std::string_view text) {
        return Insert(parent, row, text);
    }
    void RemoveNode(Node* node);
    void RemoveChildren(Node* node);
    void MoveUnder(Node* node, Node* target);
    void SetNodeText(Node* node, std::string_view text);
    // Empties the tree. The old document's memory is given back by ReleaseRetired (or the next
    // ClearTree), so that whoever clears a large document to show a new one can let that wait
    // until the new one is on screen.
    void ClearTree();
    void ExpandSubtree(Node* node);
    // The view's own expanding and collapsing writes the flag back through this.
    void SetExpanded(Node* node, bool expanded);

    // For an undo history: take a node out with its subtree, keeping it whole, and put such a
    // subtree back (parent null: the root level; row <= ChildCount(parent)). Observers hear a
    // removal and an insertion, then, for a subtree with children, an expansion change.
    HeldNode TakeNode(Node* node);
    void InsertNode(Node* parent, int row, HeldNode node);
    // Exchanges every root of the tree with those held in roots; observers hear a clear.
    void SwapRoots(DetachedRoots& roots);
    // Gives nodes back the Expanded flags they had; observers hear one change at top.
    void RestoreExpanded(Node* top, const std::vector<std::pair<Node*, bool>>& flags);
    // While a keeper is set, removals hand it what they detach. Not owned; null: none.
    void SetRemovedNodeKeeper(RemovedNodeKeeper* keeper) { keeper_ = keeper; }

    // The memory of documents cleared away and not given back yet.
    bool HasRetired() const { return retired_ != nullptr; }
    void ReleaseRetired();

    // A number of 32 bits that names a node of any tree of the process for as long as the node
    // exists, for a table that keeps many nodes in half the room of pointers; 0 names none.
    // NodeWithNumber(NodeNumber(node)) == node, null included.
    static std::uint32_t NodeNumber(const Node* node) { return Node::RefOf(node); }
    static Node* NodeWithNumber(std::uint32_t number) { return Node::FromRef<Node>(number); }

    int NodeLevel(const Node* node) const;
    Node* NodeParent(const Node* node) const;
    int SiblingIndex(const Node* node) const;
    int AbsoluteIndex(const Node* node) const;
    int ChildCount(const Node* node) const;
    Node* ChildAt(const Node* node, int i) const;
    Node* FirstChild(const Node* node) const;
    int NodeCount() const;
    Node* NodeAt(int i) const;
    // The node before node in absolute-index order, or null before the first one.
    Node* Predecessor(const Node* node) const;

    // The root level, for views and walks.
    int RootCount() const { return ChildCount(nullptr); }
    Node* RootAt(int i) const { return ChildAt(nullptr, i); }
    // True when node lies inside ancestor's subtree (ancestor itself excluded).
    bool IsDescendant(const Node* node, const Node* ancestor) const;

    // Calls visit(node) for top and every node below it in pre-order (top null: every node of
    // the tree), reading the child lists directly.
    template <typename Visit>
    void ForEachInPreorder(const Node* top, Visit&& visit) const;
    // The same walk over every node of the tree, where visit(node) returns whether to go on
    // below node: a walk that takes a node's children in one go skips them.
    template <typename Visit>
    void ForEachInPreorderPruned(Visit&& visit) const;
    // Calls visit(child) for every child of node (null: the roots) in order, reading the child
    // list directly.
    template <typename Visit>
    void ForEachChild(const Node* node, Visit&& visit) const {
        Node::Kids* kids = Resolve(node)->KidList();
        if (!kids) return;
        if (kids->capacity) {
            for (std::uint32_t i = 0; i < kids->count; ++i)
                visit(Node::FromRef<Node>(kids->Slots()[i]));
        } else {
            Node* const first = kids->At(0);
            for (std::uint32_t i = 0; i < kids->count; ++i) visit(first + i);
        }
    }

    // Calls visit(run) for the texts of every node in absolute-index order as runs of bytes
    // side by side. Right after reading a file these are what reading found (a few runs for
    // the whole document); otherwise it takes a walk over the nodes. With a top node, the runs
    // of its subtree alone, numbered from 0 at top.
    template <typename Visit>
    void ForEachTextRun(Visit&& visit, const Node* top = nullptr) const;

    // The texts of every node as they are now, for reading elsewhere (TextSnapshot; in slices
    // with TextSnapshotCursor).
    TextSnapshot Snapshot() const;
    // Grows with every change of a text or of the tree's shape (not with Expanded flags), so
    // that what was taken from the tree can tell whether it still shows it.
    std::uint64_t Version() const { return version_; }

    // While observers hear the AfterClear that ends a reading into an empty tree (Appender)
    // and one of them WantsEntryLines: every entry line of the tree, in order, as the reader
    // noted them, so that an index of them is filled without a walk or a look at a text. Null
    // at any other time.
    const std::vector<EntryLine>* ReadEntryLines() const {
        return entryLinesShown_ ? &entryLines_ : nullptr;
    }

    // Marks the changes made while it lives as one run of changes (TreeObserver's BeforeChanges
    // and AfterChanges); inner ones inside an outer one add nothing.
    class Changes {
    public:
        explicit Changes(ConfigTree& tree);
        ~Changes();
        Changes(const Changes&) = delete;
        Changes& operator=(const Changes&) = delete;

    private:
        ConfigTree& tree_;
    };

    // Observers hear every change in the order they were added (the view that mirrors the
    // tree, an index of texts). The tree does not own them.
    void AddObserver(TreeObserver* observer);
    void RemoveObserver(TreeObserver* observer);

    // Builds nodes from the lines of a text in one pass, as reading a file does: each text is a
    // span of `kept`, which the tree keeps as long as any node refers to it, so nothing is
    // copied. Observers hear one clear around the whole of it instead of an insertion per node;
    // between the two the tree must not be looked at.
    class Appender {
    public:
        Appender(ConfigTree& tree, SharedText kept);
        ~Appender();
        Appender(const Appender&) = delete;
        Appender& operator=(const Appender&) = delete;
        // The last child of parent (null: the last root); text lies inside the kept bytes.
        // Inline: reading calls it for every line.
        Node* Append(Node* parent, std::string_view text) {
            Node* owner = parent ? parent : tree_.root_;
            if (next_ == end_) Refill();
            Node* node = new (next_++) Node;
            node->text_ = text.data();
            node->size_ = static_cast<std::uint32_t>(text.size());
            node->SetParent(owner);
            // Behind the last child: a run goes on when the node lies right behind it, a list
            // of slots when it has room; anything else the tree's own linking does.
            Node::Kids* kids = owner->KidList();
            if (kids && (kids->capacity ? kids->count < kids->capacity : kids->RunEndsAt(node))) {
                if (kids->capacity) kids->Slots()[kids->count] = Node::RefOf(node);
                node->indexInParent_ = kids->count++;
                // Every node on the way up has children; the range's start read once.
                char* const base = detail::nodeRangeBase;
                for (Node* n = owner;;) {
                    ++reinterpret_cast<Node::Kids*>(base + (std::size_t{n->kids_} << 3))->subtree;
                    if (!n->parent_) break;
                    n = reinterpret_cast<Node*>(base + (std::size_t{n->parent_} << 3));
                }
            } else {
                LinkLast(owner, node);
            }
            if (inOrder_) Note(node, owner);
            return node;
        }
        // The first child of parent, with a copy of text.
        Node* PrependCopy(Node* parent, std::string_view text);
        // node, appended by this reader, is an entry line (its text starts with "["): the
        // reader tells of every one, for ReadEntryLines.
        void NoteEntryLine(Node* node) {
            if (noteEntries_) tree_.entryLines_.push_back({node, gbk::FoldedHash(node->Text())});
        }

    private:
        void Refill();
        void LinkLast(Node* owner, Node* node);
        void Note(Node* node, Node* owner) {
            // Behind the last node only when its parent lies on the way to the last node.
            std::size_t depth = depth_;
            while (depth > 0 && path_[depth - 1] != owner) --depth;
            if (depth == 0 || depth == path_.size()) {
                inOrder_ = false;
                return;
            }
            path_[depth] = node;
            depth_ = depth + 1;
            const char* begin = node->text_;
            if (run_.count && begin == run_.end + 2 && run_.end >= keptBegin_ &&
                begin <= keptEnd_ && run_.end[0] == '\r' && run_.end[1] == '\n') {
                ++run_.count;
                run_.end = begin + node->size_;
                return;
            }
            NewRun(begin, begin + node->size_);
        }
        void NewRun(const char* begin, const char* end);

        ConfigTree& tree_;
        NodeStore& store_;
        SharedText kept_;
        const char* keptBegin_;
        const char* keptEnd_;
        // Nodes are taken side by side from a block of the store.
        Node* next_ = nullptr;
        Node* end_ = nullptr;
        std::size_t block_ = 64;
        // The nodes on the way from the root to the last node in absolute-index order: a node
        // appended under one of them is the new last node.
        std::array<Node*, 32> path_{};
        std::size_t depth_ = 1;
        std::vector<TextRun> runs_;
        TextRun run_;           // the run the last node belongs to
        bool inOrder_ = false;  // every node so far went behind the last one
        // The tree was empty before (every node is this reader's) and an observer wants the
        // entry lines.
        bool noteEntries_ = false;
    };

private:
    Node* Resolve(Node* node) { return node ? node : root_; }
    const Node* Resolve(const Node* node) const { return node ? node : root_; }
    NodeStores& Stores();
    Node* NewNode(Node* owner, std::string_view text, bool copy);
    Node* Insert(Node* parent, int row, std::string_view text);
    Node::Kids* Relist(Node* owner, std::uint32_t slots);
    void Link(Node* owner, int row, Node* node);
    Node* Unlink(Node* owner, int row);
    void Renumber(Node* parent, int from);
    void AddToSubtreeSizes(Node* from, int delta);
    // The absolute index of root number row, and the root that holds absolute index i.
    int RootStart(std::uint32_t row) const;
    std::uint32_t RootHolding(int i) const;
    // Roots row and later may have moved: their starts are summed again when asked for.
    void ForgetRootStartsFrom(std::uint32_t row) const;
    // The subtree of root number row grew by delta nodes (shrank, when negative).
    void AddToRootStarts(std::uint32_t row, int delta) const;
    // Adds the pending changes of size into the starts.
    void FoldRootStarts() const;
    void Collapse(Node* node) const;
    void Changed() const;
    Node* Successor(Node* node) const;
    Node* Descend(int index) const;
    HeldNode Hold(Node* node);
    // Whether a text that starts at begin follows one that ends at end, CR LF between them,
    // in one text kept as read.
    bool SideBySide(const char* end, const char* begin) const;

    // Hidden: its children are the roots. It lies in the node range like every node, so that
    // they can name it.
    Node* const root_;
    template <typename Call>
    void Notify(Call&& call) {
        for (TreeObserver* observer : observers_) call(*observer);
    }

    std::shared_ptr<NodeStores> stores_;   // where this tree's nodes and texts live
    std::shared_ptr<NodeStores> retired_;  // a document cleared away, given back later
    std::vector<TreeObserver*> observers_;
    RemovedNodeKeeper* keeper_ = nullptr;
    int changesDepth_ = 0;  // Changes alive
    // The last answer of NodeAt: sequential lookups (flattening) take one step each.
    mutable Node* memoNode_ = nullptr;
    mutable int memoIndex_ = 0;
    // The absolute index of each of the first roots, summed from their subtree sizes as far as
    // asked for and kept until a change reaches them (entry r stands on roots 0 .. r-1): finding
    // where a root starts would otherwise cost two cache misses for every root before it.
    mutable std::vector<int> rootStarts_;
    // Changes of a root's size not added into the starts behind it yet, up to kRootGrowthsHeld
    // of them (a question adds those in front of its root; one sorted pass adds them all): a
    // command that removes a thousand entries near the top would otherwise have the starts of
    // every later root summed again from the nodes afterwards.
    struct RootGrowth {
        std::uint32_t row;
        int delta;
    };
    mutable std::vector<RootGrowth> rootGrowths_;
    static constexpr std::size_t kRootGrowthsHeld = 256;
    // What the last reading found, until the next change.
    mutable std::vector<TextRun> readRuns_;
    mutable bool readRunsValid_ = false;
    mutable std::uint64_t version_ = 0;  // Version(), bumped by Changed()
    // The entry lines of the last reading while ReadEntryLines shows them; afterwards the list
    // and its memory are given back (16 bytes an entry line, a tenth of the file's size, that
    // would otherwise stay for as long as the document is open).
    std::vector<EntryLine> entryLines_;
    bool entryLinesShown_ = false;
};

template <typename Visit>
void ConfigTree::ForEachInPreorder(const Node* top, Visit&& visit) const {
    // Iterative: a deep chain of nodes must not exhaust the stack. Each level is a child list
    // and the next child to visit in it.
    struct Level {
        Node::Kids* kids;
        std::uint32_t next;
    };
    std::vector<Level> levels;
    if (top) {
        visit(const_cast<Node*>(top));
        if (top->kids_ && top->KidList()->count) levels.push_back({top->KidList(), 0});
    } else if (root_->kids_ && root_->KidList()->count) {
        levels.push_back({root_->KidList(), 0});
    }
    while (!levels.empty()) {
        Level& level = levels.back();
        Node* node = level.kids->At(level.next);
        if (++level.next == level.kids->count) levels.pop_back();
        visit(node);
        if (node->kids_ && node->KidList()->count) levels.push_back({node->KidList(), 0});
    }
}

template <typename Visit>
void ConfigTree::ForEachInPreorderPruned(Visit&& visit) const {
    struct Level {
        Node::Kids* kids;
        std::uint32_t next;
    };
    std::vector<Level> levels;
    if (root_->kids_ && root_->KidList()->count) levels.push_back({root_->KidList(), 0});
    while (!levels.empty()) {
        Level& level = levels.back();
        Node* node = level.kids->At(level.next);
        if (++level.next == level.kids->count) levels.pop_back();
        if (visit(node) && node->kids_ && node->KidList()->count)
            levels.push_back({node->KidList(), 0});
    }
}

template <typename Visit>
void ConfigTree::ForEachTextRun(Visit&& visit, const Node* top) const {
    if (readRunsValid_ && !top) {
        for (const TextRun& run : readRuns_) visit(run);
        return;
    }
    TextRun run;
    int index = 0;
    ForEachInPreorder(top, [&](const Node* node) {
        const char* begin = node->text_;
        if (run.count && SideBySide(run.end, begin)) {
            ++run.count;
        } else {
            if (run.count) visit(run);
            run = {index, 1, begin, begin};
        }
        run.end = begin + node->size_;
        ++index;
    });
    if (run.count) visit(run);
}

}  // namespace gw
