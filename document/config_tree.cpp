#include "document/config_tree.h"

#include <cassert>
#include <utility>

namespace gw {

static_assert(sizeof(Node) <= 56, "a node per line: keep it small");

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolNodes = false;  // let AddressSanitizer see every node's lifetime
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolNodes = false;
#else
constexpr bool kPoolNodes = true;
#endif
#else
constexpr bool kPoolNodes = true;
#endif

// Hands out node-sized blocks from large chunks and keeps freed blocks on a list for reuse.
// The chunks live as long as the program; trees are used from one thread only.
class NodePool {
public:
    void* Take() {
        if (!free_) Grow();
        Block* block = free_;
        free_ = block->next;
        return block;
    }
    void Give(void* node) noexcept {
        auto* block = static_cast<Block*>(node);
        block->next = free_;
        free_ = block;
    }

private:
    union Block {
        Block* next;
        alignas(Node) unsigned char bytes[sizeof(Node)];
    };
    static constexpr std::size_t kChunkBlocks = 4096;

    void Grow() {
        chunks_.push_back(std::make_unique<Block[]>(kChunkBlocks));
        Block* chunk = chunks_.back().get();
        for (std::size_t i = kChunkBlocks; i-- > 0;) {
            chunk[i].next = free_;
            free_ = &chunk[i];
        }
    }

    std::vector<std::unique_ptr<Block[]>> chunks_;
    Block* free_ = nullptr;
};

NodePool& Pool() {
    static NodePool* pool = new NodePool;  // never destroyed: nodes may outlive static trees
    return *pool;
}

}  // namespace

void* Node::operator new(std::size_t size) {
    if (!kPoolNodes || size != sizeof(Node)) return ::operator new(size);
    return Pool().Take();
}

void Node::operator delete(void* node, std::size_t size) noexcept {
    if (!node) return;
    if (!kPoolNodes || size != sizeof(Node)) return ::operator delete(node);
    Pool().Give(node);
}

ConfigTree::ConfigTree() { root_.subtreeSize_ = 1; }

ConfigTree::~ConfigTree() = default;

void ConfigTree::AddObserver(TreeObserver* observer) { observers_.push_back(observer); }

void ConfigTree::RemoveObserver(TreeObserver* observer) { std::erase(observers_, observer); }

Node* ConfigTree::Insert(Node* parent, int row, std::string_view text) {
    ForgetMemo();
    Node* owner = Resolve(parent);
    Notify([&](TreeObserver& o) { o.BeforeInsert(parent, row); });
    auto node = std::make_unique<Node>();
    node->text_.assign(text);
    node->parent_ = owner;
    Node* raw = node.get();
    auto& kids = owner->MutableKids();
    kids.insert(kids.begin() + row, std::move(node));
    Renumber(owner, row);
    AddToSubtreeSizes(owner, 1);
    Notify([&](TreeObserver& o) { o.AfterInsert(raw); });
    return raw;
}

Node* ConfigTree::AppendChild(Node* parent, std::string_view text) {
    return Insert(parent, ChildCount(parent), text);
}

Node* ConfigTree::AppendSibling(Node* anchor, std::string_view text) {
    return AppendChild(anchor ? NodeParent(anchor) : nullptr, text);
}

Node* ConfigTree::PrependChild(Node* parent, std::string_view text) {
    return Insert(parent, 0, text);
}

void ConfigTree::Renumber(Node* parent, int from) {
    const auto& kids = parent->Kids();
    for (int i = from; i < static_cast<int>(kids.size()); ++i) kids[i]->indexInParent_ = i;
}

void ConfigTree::AddToSubtreeSizes(Node* from, int delta) {
    for (Node* n = from; n; n = n->parent_) n->subtreeSize_ += delta;
}

void ConfigTree::Detach(Node* parent, int row, std::unique_ptr<Node>& out) {
    auto& kids = *parent->children_;
    out = std::move(kids[row]);
    kids.erase(kids.begin() + row);
    if (kids.empty()) parent->children_.reset();
    Renumber(parent, row);
    AddToSubtreeSizes(parent, -out->subtreeSize_);
    out->parent_ = nullptr;
}

void ConfigTree::RemoveNode(Node* node) {
    if (!node) return;
    Node* parent = NodeParent(node);
    const int row = node->indexInParent_;
    std::unique_ptr<Node> gone = TakeNode(node);
    if (keeper_) keeper_->Keep(parent, row, std::move(gone));
}

std::unique_ptr<Node> ConfigTree::TakeNode(Node* node) {
    ForgetMemo();
    Node* parent = NodeParent(node);
    const int row = node->indexInParent_;
    Notify([&](TreeObserver& o) { o.BeforeRemove(parent, row, row); });
    std::unique_ptr<Node> taken;
    Detach(node->parent_, row, taken);
    Notify([&](TreeObserver& o) { o.AfterRemove(parent); });
    return taken;
}

void ConfigTree::InsertNode(Node* parent, int row, std::unique_ptr<Node> node) {
    ForgetMemo();
    Node* owner = Resolve(parent);
    Notify([&](TreeObserver& o) { o.BeforeInsert(parent, row); });
    Node* raw = node.get();
    raw->parent_ = owner;
    auto& kids = owner->MutableKids();
    kids.insert(kids.begin() + row, std::move(node));
    Renumber(owner, row);
    AddToSubtreeSizes(owner, raw->subtreeSize_);
    Notify([&](TreeObserver& o) { o.AfterInsert(raw); });
    // The view shows an inserted subtree collapsed until told its flags.
    if (raw->children_) Notify([&](TreeObserver& o) { o.ExpansionChanged(raw); });
}

void ConfigTree::SwapRoots(DetachedRoots& roots) {
    ForgetMemo();
    Notify([&](TreeObserver& o) { o.BeforeClear(); });
    std::swap(root_.children_, roots.roots_);
    const int held = roots.nodes_;
    roots.nodes_ = root_.subtreeSize_ - 1;
    root_.subtreeSize_ = held + 1;
    for (const auto& child : root_.Kids()) child->parent_ = &root_;
    Notify([&](TreeObserver& o) { o.AfterClear(); });
}

void ConfigTree::RestoreExpanded(Node* top, const std::vector<std::pair<Node*, bool>>& flags) {
    for (const auto& [node, expanded] : flags) node->expanded_ = expanded;
    Notify([&](TreeObserver& o) { o.ExpansionChanged(top); });
}

void ConfigTree::RemoveChildren(Node* node) {
    if (!node) return;
    ForgetMemo();
    const int count = ChildCount(node);
    if (count > 0) {
        Notify([&](TreeObserver& o) { o.BeforeRemove(node, 0, count - 1); });
        const std::unique_ptr<Node::Children> gone = std::move(node->children_);
        AddToSubtreeSizes(node, -(node->subtreeSize_ - 1));
        Notify([&](TreeObserver& o) { o.AfterRemove(node); });
        // As if removed one by one from the front.
        if (keeper_)
            for (auto& child : *gone) keeper_->Keep(node, 0, std::move(child));
    }
    if (node->expanded_) {
        Notify([&](TreeObserver& o) { o.BeforeExpansionChange(node, false); });
        node->expanded_ = false;
        Notify([&](TreeObserver& o) { o.ExpansionChanged(node); });
    }
}

void ConfigTree::Collapse(Node* node) {
    node->expanded_ = false;
    for (const auto& child : node->Kids()) Collapse(child.get());
}

void ConfigTree::MoveUnder(Node* node, Node* target) {
    if (!node) return;
    if (target && IsDescendant(target, node)) return;
    if (target == node) {
        if (Node* parent = NodeParent(node); parent && !parent->expanded_) {
            Notify([&](TreeObserver& o) { o.BeforeExpansionChange(parent, false); });
            parent->expanded_ = true;
            Notify([&](TreeObserver& o) { o.ExpansionChanged(parent); });
        }
        return;
    }
    ForgetMemo();
    Node* oldParent = node->parent_;
    Notify([&](TreeObserver& o) {
        o.BeforeExpansionChange(node, true);
        if (oldParent != &root_) o.BeforeExpansionChange(oldParent, false);
        if (target) o.BeforeExpansionChange(target, false);
        o.BeforeMove(node, target);
    });
    std::unique_ptr<Node> moving;
    Detach(oldParent, node->indexInParent_, moving);
    Node* owner = Resolve(target);
    moving->parent_ = owner;
    moving->indexInParent_ = static_cast<int>(owner->Kids().size());
    AddToSubtreeSizes(owner, moving->subtreeSize_);
    owner->MutableKids().push_back(std::move(moving));
    // The moved subtree is shown collapsed; a parent left without children shows as a leaf.
    Collapse(node);
    if (oldParent != &root_ && oldParent->Kids().empty()) oldParent->expanded_ = false;
    if (target) target->expanded_ = true;
    Notify([&](TreeObserver& o) {
        o.AfterMove(node);
        o.ExpansionChanged(node);
        if (oldParent != &root_) o.ExpansionChanged(oldParent);
        if (target) o.ExpansionChanged(target);
    });
}

void ConfigTree::SetNodeText(Node* node, std::string_view text) {
    if (!node) return;
    Notify([&](TreeObserver& o) { o.BeforeTextChange(node); });
    node->text_.assign(text);
    Notify([&](TreeObserver& o) { o.TextChanged(node); });
}

void ConfigTree::ClearTree() {
    ForgetMemo();
    Notify([&](TreeObserver& o) { o.BeforeClear(); });
    std::unique_ptr<Node::Children> gone = std::move(root_.children_);
    root_.subtreeSize_ = 1;
    gone.reset();
    Notify([&](TreeObserver& o) { o.AfterClear(); });
}

void ConfigTree::ExpandSubtree(Node* node) {
    if (!node) return;
    Notify([&](TreeObserver& o) { o.BeforeExpansionChange(node, true); });
    // Iterative: a deep chain of nodes must not exhaust the stack.
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        n->expanded_ = true;
        for (const auto& child : n->Kids()) pending.push_back(child.get());
    }
    Notify([&](TreeObserver& o) { o.ExpansionChanged(node); });
}

void ConfigTree::SetExpanded(Node* node, bool expanded) {
    if (node) node->expanded_ = expanded;
}

int ConfigTree::NodeLevel(const Node* node) const {
    int level = 0;
    for (const Node* n = node->parent_; n && n != &root_; n = n->parent_) ++level;
    return level;
}

Node* ConfigTree::NodeParent(const Node* node) const {
    return node->parent_ == &root_ ? nullptr : node->parent_;
}

int ConfigTree::SiblingIndex(const Node* node) const { return node->indexInParent_; }

int ConfigTree::ChildCount(const Node* node) const {
    return static_cast<int>(Resolve(node)->Kids().size());
}

Node* ConfigTree::ChildAt(const Node* node, int i) const { return Resolve(node)->Kids()[i].get(); }

Node* ConfigTree::FirstChild(const Node* node) const {
    const auto& kids = Resolve(node)->Kids();
    return kids.empty() ? nullptr : kids.front().get();
}

int ConfigTree::NodeCount() const { return root_.subtreeSize_ - 1; }

bool ConfigTree::IsDescendant(const Node* node, const Node* ancestor) const {
    for (const Node* n = node->parent_; n && n != &root_; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

int ConfigTree::AbsoluteIndex(const Node* node) const {
    if (node == memoNode_) return memoIndex_;
    // Everything before a node in pre-order is its ancestors and the subtrees of the earlier
    // siblings of it and of each ancestor.
    int index = -1;
    for (const Node* n = node; n != &root_; n = n->parent_) {
        ++index;
        const auto& siblings = n->parent_->Kids();
        for (int i = 0; i < n->indexInParent_; ++i) index += siblings[i]->subtreeSize_;
    }
    return index;
}

Node* ConfigTree::Successor(Node* node) const {
    if (!node->Kids().empty()) return node->Kids().front().get();
    for (Node* n = node; n != &root_; n = n->parent_) {
        const auto& siblings = n->parent_->Kids();
        if (n->indexInParent_ + 1 < static_cast<int>(siblings.size()))
            return siblings[n->indexInParent_ + 1].get();
    }
    return nullptr;
}

Node* ConfigTree::Predecessor(Node* node) const {
    if (node->indexInParent_ == 0) return node->parent_ == &root_ ? nullptr : node->parent_;
    Node* n = node->parent_->Kids()[node->indexInParent_ - 1].get();
    while (!n->Kids().empty()) n = n->Kids().back().get();
    return n;
}

Node* ConfigTree::Descend(int index) const {
    // Skips whole subtrees by their sizes instead of stepping node by node.
    const Node* n = &root_;
    for (;;) {
        Node* next = nullptr;
        for (const auto& child : n->Kids()) {
            if (index < child->subtreeSize_) {
                next = child.get();
                break;
            }
            index -= child->subtreeSize_;
        }
        if (!next || index == 0) return next;
        --index;
        n = next;
    }
}

Node* ConfigTree::NodeAt(int i) const {
    if (i < 0 || i >= NodeCount()) return nullptr;
    Node* found = nullptr;
    if (memoNode_ && i == memoIndex_) {
        found = memoNode_;
    } else if (memoNode_ && i == memoIndex_ + 1) {
        found = Successor(memoNode_);
    } else if (memoNode_ && i == memoIndex_ - 1) {
        found = Predecessor(memoNode_);
    } else {
        found = Descend(i);
    }
    memoNode_ = found;
    memoIndex_ = i;
    return found;
}

}  // namespace gw
