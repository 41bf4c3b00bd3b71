#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw {

class ConfigTree;

// One line of the configuration file. Nodes are owned by their parent (roots by the tree) and
// are only changed through ConfigTree, which keeps the derived bookkeeping in step.
class Node {
public:
    const std::string& Text() const { return text_; }
    bool Expanded() const { return expanded_; }
    // This node and all its descendants, kept exact also while the node is out of any tree.
    int SubtreeSize() const { return subtreeSize_; }

    // Nodes come from a pool: a document has a node per line, often a million of them, and
    // one heap block each would cost a header per node and most of the time spent reading.
    static void* operator new(std::size_t size);
    static void operator delete(void* node, std::size_t size) noexcept;

private:
    friend class ConfigTree;

    using Children = std::vector<std::unique_ptr<Node>>;
    const Children& Kids() const {
        static const Children none;
        return children_ ? *children_ : none;
    }
    Children& MutableKids() {
        if (!children_) children_ = std::make_unique<Children>();
        return *children_;
    }

    std::string text_;
    // Most nodes are leaves: children are held apart, and only while there are any.
    std::unique_ptr<Children> children_;
    Node* parent_ = nullptr;  // the tree's hidden root for a root node
    int subtreeSize_ = 1;     // this node and all its descendants
    // Kept exact so that sibling lookups take one step; shares its word with the flag, since a
    // document holds a node per line.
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
};

// Takes the subtrees that a removal detaches, instead of their being destroyed, so that an undo
// history can give them back. parent and row say where each one stood, the removals taken as
// made one after the other.
class RemovedNodeKeeper {
public:
    virtual ~RemovedNodeKeeper() = default;
    virtual void Keep(Node* parent, int row, std::unique_ptr<Node> node) = 0;
};

// A whole document's roots with their subtrees, held apart from any tree.
class DetachedRoots {
public:
    int NodeCount() const { return nodes_; }

private:
    friend class ConfigTree;
    std::unique_ptr<std::vector<std::unique_ptr<Node>>> roots_;
    int nodes_ = 0;
};

// The configuration document: an ordered tree of byte-string lines. Walking it in pre-order
// gives the lines of the file in order. An absent (null) node argument means the root level.
class ConfigTree {
public:
    ConfigTree();
    ~ConfigTree();
    ConfigTree(const ConfigTree&) = delete;
    ConfigTree& operator=(const ConfigTree&) = delete;

    Node* AppendChild(Node* parent, std::string_view text);
    Node* AppendSibling(Node* anchor, std::string_view text);
    Node* PrependChild(Node* parent, std::string_view text);
    void RemoveNode(Node* node);
    void RemoveChildren(Node* node);
    void MoveUnder(Node* node, Node* target);
    void SetNodeText(Node* node, std::string_view text);
    void ClearTree();
    void ExpandSubtree(Node* node);
    // The view's own expanding and collapsing writes the flag back through this.
    void SetExpanded(Node* node, bool expanded);

    // For an undo history: take a node out with its subtree, keeping it whole, and put such a
    // subtree back (parent null: the root level; row <= ChildCount(parent)). Observers hear a
    // removal and an insertion, then, for a subtree with children, an expansion change.
    std::unique_ptr<Node> TakeNode(Node* node);
    void InsertNode(Node* parent, int row, std::unique_ptr<Node> node);
    // Exchanges every root of the tree with those held in roots; observers hear a clear.
    void SwapRoots(DetachedRoots& roots);
    // Gives nodes back the Expanded flags they had; observers hear one change at top.
    void RestoreExpanded(Node* top, const std::vector<std::pair<Node*, bool>>& flags);
    // While a keeper is set, removals hand it what they detach. Not owned; null: none.
    void SetRemovedNodeKeeper(RemovedNodeKeeper* keeper) { keeper_ = keeper; }

    int NodeLevel(const Node* node) const;
    Node* NodeParent(const Node* node) const;
    int SiblingIndex(const Node* node) const;
    int AbsoluteIndex(const Node* node) const;
    int ChildCount(const Node* node) const;
    Node* ChildAt(const Node* node, int i) const;
    Node* FirstChild(const Node* node) const;
    int NodeCount() const;
    Node* NodeAt(int i) const;

    // The root level, for views and walks.
    int RootCount() const { return ChildCount(nullptr); }
    Node* RootAt(int i) const { return ChildAt(nullptr, i); }
    // True when node lies inside ancestor's subtree (ancestor itself excluded).
    bool IsDescendant(const Node* node, const Node* ancestor) const;

    // Observers hear every change in the order they were added (the view that mirrors the
    // tree, an index of texts). The tree does not own them.
    void AddObserver(TreeObserver* observer);
    void RemoveObserver(TreeObserver* observer);

private:
    Node* Resolve(Node* node) { return node ? node : &root_; }
    const Node* Resolve(const Node* node) const { return node ? node : &root_; }
    Node* Insert(Node* parent, int row, std::string_view text);
    void Detach(Node* parent, int row, std::unique_ptr<Node>& out);
    void Renumber(Node* parent, int from);
    void AddToSubtreeSizes(Node* from, int delta);
    static void Collapse(Node* node);
    void ForgetMemo() const { memoNode_ = nullptr; }
    Node* Successor(Node* node) const;
    Node* Predecessor(Node* node) const;
    Node* Descend(int index) const;

    Node root_;  // hidden: its children are the roots
    template <typename Call>
    void Notify(Call&& call) {
        for (TreeObserver* observer : observers_) call(*observer);
    }

    std::vector<TreeObserver*> observers_;
    RemovedNodeKeeper* keeper_ = nullptr;
    // The last answer of NodeAt: sequential lookups (flattening) take one step each.
    mutable Node* memoNode_ = nullptr;
    mutable int memoIndex_ = 0;
};

}  // namespace gw
