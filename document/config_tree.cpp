#include "document/config_tree.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include "document/large_block.h"

namespace gw {

static_assert(sizeof(Node) == 24, "a node per line: keep it small");

// ---- Storage -------------------------------------------------------------------------------

namespace {

// The address range that every node and child list of the process lies in, so that they name
// each other in 32 bits (Node::Ref: 8-byte steps, so 32 GiB at most). Stores take chunks of it,
// from 64 KiB to kLargeBlock (a power of two) or a multiple of kLargeBlock for one large list,
// and give them back when they go; memory stands behind a chunk only while a store holds it.
// Used from every thread: a store goes on the thread that lets go of it last (a snapshot's).
class NodeRange {
public:
    static NodeRange& Get() {
        // Never destroyed: a tree in a static object may go after it.
        static NodeRange* const range = new NodeRange;
        return *range;
    }

    // What a chunk of at least size bytes takes.
    static std::size_t ChunkSize(std::size_t size) {
        if (size > kLargeBlock) return (size + kLargeBlock - 1) / kLargeBlock * kLargeBlock;
        return std::max(kSmallest, std::bit_ceil(size));
    }

    // A chunk of ChunkSize(size) bytes with memory behind it. Throws std::bad_alloc.
    char* Take(std::size_t size) {
        size = ChunkSize(size);
        std::lock_guard lock(mutex_);
        if (size < kLargeBlock) {
            if (std::vector<char*>& warm = warm_[ClassOf(size)]; !warm.empty()) {
                char* chunk = warm.back();
                warm.pop_back();
                warmBytes_ -= size;
                return chunk;
            }
        }
        char* chunk = Find(size);
        if (!CommitAddressRange(chunk, size)) {
            Free(chunk, size);
            throw std::bad_alloc();
        }
        return chunk;
    }

    void GiveBack(char* chunk, std::size_t size) noexcept {
        size = ChunkSize(size);
        {
            // A few small chunks stay as they are for the next store, as the heap keeps what
            // is freed: a small tree made and dropped again and again pays no fresh pages.
            std::lock_guard lock(mutex_);
            if (size < kLargeBlock && warmBytes_ + size <= kWarmBytes) {
                warm_[ClassOf(size)].push_back(chunk);
                warmBytes_ += size;
                return;
            }
        }
        DecommitAddressRange(chunk, size);
        std::lock_guard lock(mutex_);
        Free(chunk, size);
    }

    // Room for one node that belongs to no store: a tree's hidden root.
    Node* TakeLoneNode() {
        std::lock_guard lock(mutex_);
        if (!loneNodes_.empty()) {
            Node* node = loneNodes_.back();
            loneNodes_.pop_back();
            return node;
        }
        if (loneNext_ == loneEnd_) {
            loneNext_ = Find(kSmallest);
            if (!CommitAddressRange(loneNext_, kSmallest)) {
                Free(loneNext_, kSmallest);
                loneNext_ = loneEnd_ = nullptr;
                throw std::bad_alloc();
            }
            loneEnd_ = loneNext_ + kSmallest / sizeof(Node) * sizeof(Node);
        }
        Node* node = reinterpret_cast<Node*>(loneNext_);
        loneNext_ += sizeof(Node);
        return node;
    }
    void GiveBackLoneNode(Node* node) {
        std::lock_guard lock(mutex_);
        loneNodes_.push_back(node);
    }

private:
    static constexpr std::size_t kSmallest = std::size_t{64} << 10;
    static constexpr std::size_t kMost = std::size_t{32} << 30;
    static_assert(kMost / 8 - 1 <= UINT32_MAX, "every offset in 8-byte steps fits a Node::Ref");
    static constexpr int kClasses = std::countr_zero(kLargeBlock / kSmallest) + 1;
    static constexpr std::size_t kWarmBytes = std::size_t{4} << 20;

    NodeRange() {
        // As much as the system grants, up to kMost; one large block more for the alignment.
        for (std::size_t size = kMost; size >= (std::size_t{256} << 20); size /= 2) {
            if (void* range = ReserveAddressRange(size)) {
                const auto start = reinterpret_cast<std::uintptr_t>(range);
                const std::uintptr_t aligned =
                    (start + kLargeBlock - 1) & ~(std::uintptr_t{kLargeBlock} - 1);
                base_ = reinterpret_cast<char*>(aligned);
                size_ = size - kLargeBlock;
                break;
            }
        }
        detail::nodeRangeBase = base_;
        // The first large block stays unused, so that no chunk starts at offset 0 (no Ref 0).
        used_ = kLargeBlock;
    }

    static int ClassOf(std::size_t size) {
        return std::countr_zero(size) - std::countr_zero(kSmallest);
    }

    // A chunk of size bytes (a ChunkSize), not yet committed.
    char* Find(std::size_t size) {
        if (size > kLargeBlock) {
            for (auto it = freeLarge_.begin(); it != freeLarge_.end(); ++it) {
                if (it->second < size) continue;
                char* chunk = it->first;
                const std::size_t rest = it->second - size;
                freeLarge_.erase(it);
                if (rest) Free(chunk + size, rest);
                return chunk;
            }
            return Fresh(size);
        }
        const int wanted = ClassOf(size);
        // The smallest free chunk of this size or larger, split down to the size.
        int from = wanted;
        while (from < kClasses && free_[from].empty()) ++from;
        char* chunk;
        if (from == kClasses) {
            chunk = Fresh(kLargeBlock);
            from = kClasses - 1;
        } else {
            chunk = free_[from].back();
            free_[from].pop_back();
        }
        for (int c = from; c > wanted; --c) free_[c - 1].push_back(chunk + (kSmallest << (c - 1)));
        return chunk;
    }

    char* Fresh(std::size_t size) {
        if (!base_ || size > size_ - used_) throw std::bad_alloc();
        char* chunk = base_ + used_;
        used_ += size;
        return chunk;
    }

    void Free(char* chunk, std::size_t size) {
        if (size > kLargeBlock)
            freeLarge_.emplace_back(chunk, size);
        else
            free_[ClassOf(size)].push_back(chunk);
    }

    std::mutex mutex_;
    char* base_ = nullptr;  // aligned to kLargeBlock
    std::size_t size_ = 0;
    std::size_t used_ = 0;                           // from base_ on, handed out at least once
    std::array<std::vector<char*>, kClasses> free_;  // by ClassOf
    std::array<std::vector<char*>, kClasses> warm_;  // given back, still committed
    std::size_t warmBytes_ = 0;
    std::vector<std::pair<char*, std::size_t>> freeLarge_;  // above kLargeBlock
    std::vector<Node*> loneNodes_;
    char* loneNext_ = nullptr;
    char* loneEnd_ = nullptr;
};

// A block a store took: from operator new, from AllocateLargeBlock (largeSize > 0), or a chunk
// of the node range (inRange, largeSize its size).
struct Block {
    void* memory;
    std::size_t largeSize;
    bool inRange = false;
};

// Hands out memory, 8-byte aligned, from chunks that grow from small to large, so that a small
// tree costs little and a large one a few dozen chunks; chunks of kLargeBlock come from
// AllocateLargeBlock, which may back them with large pages, or (inRange) every chunk from the
// node range. Chunks are not zero-filled: everything taken is written before it is read.
class Bump {
public:
    explicit Bump(bool inRange) : inRange_(inRange), chunk_(inRange ? kFirstInRange : kFirst) {}

    void* Take(std::size_t size, std::vector<Block>& blocks) {
        size = (size + 7) & ~std::size_t{7};
        if (static_cast<std::size_t>(end_ - next_) < size) {
            if (size > kMaxChunk / 4) {  // a block of its own, leaving the chunk as it is
                if (inRange_) {
                    char* block = NodeRange::Get().Take(size);
                    blocks.push_back({block, NodeRange::ChunkSize(size), true});
                    return block;
                }
                void* block = ::operator new(size);
                blocks.push_back({block, 0});
                return block;
            }
            do chunk_ = std::min(chunk_ * 2, kMaxChunk);
            while (chunk_ < size);
            if (inRange_) {
                next_ = NodeRange::Get().Take(chunk_);
                blocks.push_back({next_, chunk_, true});
            } else if (chunk_ == kMaxChunk) {
                next_ = static_cast<char*>(AllocateLargeBlock(chunk_));
                blocks.push_back({next_, chunk_});
            } else {
                next_ = static_cast<char*>(::operator new(chunk_));
                blocks.push_back({next_, 0});
            }
            end_ = next_ + chunk_;
        }
        void* taken = next_;
        next_ += size;
        return taken;
    }

    // The bytes left in the chunk being filled.
    std::size_t Left() const { return static_cast<std::size_t>(end_ - next_); }

    // Takes back what Take handed out last, or the end of it.
    void GiveBack(void* from, std::size_t size) {
        if (static_cast<char*>(from) + size == next_) next_ = static_cast<char*>(from);
    }

private:
    static constexpr std::size_t kMaxChunk = kLargeBlock;
    static constexpr std::size_t kFirst = std::size_t{1} << 11;
    static constexpr std::size_t kFirstInRange = std::size_t{32} << 10;
    bool inRange_;
    std::size_t chunk_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace

// The memory of one document: its nodes, their child lists and the bytes of texts set after
// reading, with the texts it was read from. Nodes of a subtree that is dropped while the
// document lives are reused; everything goes back at once when the store goes.
class NodeStore {
public:
    NodeStore() = default;
    NodeStore(const NodeStore&) = delete;
    NodeStore& operator=(const NodeStore&) = delete;
    ~NodeStore() {
        for (const Block& block : blocks_) {
            if (block.inRange)
                NodeRange::Get().GiveBack(static_cast<char*>(block.memory), block.largeSize);
            else if (block.largeSize)
                FreeLargeBlock(block.memory, block.largeSize);
            else
                ::operator delete(block.memory);
        }
    }

    Node* NewNode() {
        void* memory;
        if (freeNodes_) {
            memory = freeNodes_;
            freeNodes_ = freeNodes_->Parent();
        } else {
            memory = nodes_.Take(sizeof(Node), blocks_);
        }
        return new (memory) Node;
    }

    // How many nodes the chunk being filled still has room for.
    std::size_t NodesLeft() const { return nodes_.Left() / sizeof(Node); }
    // Room for `count` nodes side by side, not yet made.
    Node* TakeNodes(std::size_t count) {
        return static_cast<Node*>(nodes_.Take(count * sizeof(Node), blocks_));
    }
    void GiveBackNodes(Node* from, std::size_t count) {
        if (count) nodes_.GiveBack(from, count * sizeof(Node));
    }

    // A list for `slots` children (0: a run, which keeps one reference).
    Node::Kids* NewKids(std::uint32_t slots) {
        const auto sizeClass = static_cast<std::uint32_t>(std::bit_width(std::max(slots, 1u) - 1));
        Node::Kids* kids = freeKids_[sizeClass];
        if (kids) {
            freeKids_[sizeClass] = Node::FromRef<Node::Kids>(kids->Slots()[0]);
        } else {
            kids = static_cast<Node::Kids*>(kids_.Take(
                sizeof(Node::Kids) + sizeof(Node::Ref) * (std::size_t{1} << sizeClass), blocks_));
        }
        kids->count = 0;
        kids->capacity = slots ? 1u << sizeClass : 0;
        kids->subtree = 1;
        return kids;
    }

    void Recycle(Node* node) {
        node->SetParent(freeNodes_);
        freeNodes_ = node;
    }

    // Gives a dropped subtree's nodes and lists back for reuse.
    void RecycleSubtree(Node* top);

    void Recycle(Node::Kids* kids) {
        const std::uint32_t sizeClass = kids->SizeClass();
        kids->Slots()[0] = Node::RefOf(freeKids_[sizeClass]);
        freeKids_[sizeClass] = kids;
    }

    const char* CopyText(std::string_view text) {
        if (text.empty()) return "";
        auto* bytes = static_cast<char*>(texts_.Take(text.size(), blocks_));
        std::memcpy(bytes, text.data(), text.size());
        return bytes;
    }

    void Keep(const SharedText& text) {
        for (const SharedText& kept : kept_)
            if (kept.data() == text.data() && kept.size() == text.size()) return;
        kept_.push_back(text);
    }

    // Whether both spans lie in the same text kept as read.
    bool InOneKeptText(const char* a, const char* b) const {
        for (const SharedText& kept : kept_) {
            const char* begin = kept.data();
            const char* end = begin + kept.size();
            if (a >= begin && a <= end && b >= begin && b <= end) return true;
        }
        return false;
    }

    // Set once the document has been cleared away: its nodes are not worth reusing.
    bool retired = false;

private:
    std::vector<Block> blocks_;
    // Nodes apart from the lists, so that nodes made one after the other lie side by side; both
    // in the node range.
    Bump nodes_{true};
    Bump kids_{true};
    Bump texts_{false};
    Node* freeNodes_ = nullptr;  // linked through parent_
    std::array<Node::Kids*, 33> freeKids_{};
    std::vector<SharedText> kept_;
};

// The stores a tree's nodes come from: its own first, then any that a subtree put back from
// elsewhere brought along.
class NodeStores {
public:
    NodeStores() : stores_{std::make_shared<NodeStore>()} {}
    NodeStore& Own() { return *stores_.front(); }
    bool OnlyOne() const { return stores_.size() == 1; }
    void Add(const NodeStores& other) {
        for (const auto& store : other.stores_)
            if (std::find(stores_.begin(), stores_.end(), store) == stores_.end())
                stores_.push_back(store);
    }
    void Retire() {
        for (const auto& store : stores_) store->retired = true;
    }
    bool InOneKeptText(const char* a, const char* b) const {
        for (const auto& store : stores_)
            if (store->InOneKeptText(a, b)) return true;
        return false;
    }

private:
    std::vector<std::shared_ptr<NodeStore>> stores_;
};

void NodeStore::RecycleSubtree(Node* top) {
    std::vector<Node*> pending{top};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (Node::Kids* kids = node->KidList()) {
            for (std::uint32_t i = 0; i < kids->count; ++i) pending.push_back(kids->At(i));
            Recycle(kids);
        }
        Recycle(node);
    }
}

HeldNode::HeldNode(HeldNode&& other) noexcept
    : node_(std::exchange(other.node_, nullptr)), stores_(std::move(other.stores_)) {}

HeldNode& HeldNode::operator=(HeldNode&& other) noexcept {
    if (this != &other) {
        Drop();
        node_ = std::exchange(other.node_, nullptr);
        stores_ = std::move(other.stores_);
    }
    return *this;
}

HeldNode::~HeldNode() { Drop(); }

void HeldNode::Drop() {
    // Reused only while someone else still uses the store; otherwise it goes as a whole.
    if (node_ && stores_ && stores_.use_count() > 1 && stores_->OnlyOne() &&
        !stores_->Own().retired)
        stores_->Own().RecycleSubtree(node_);
    node_ = nullptr;
    stores_.reset();
}

DetachedRoots::DetachedRoots(DetachedRoots&& other) noexcept
    : roots_(std::exchange(other.roots_, 0)),
      stores_(std::move(other.stores_)),
      nodes_(std::exchange(other.nodes_, 0)) {}

DetachedRoots& DetachedRoots::operator=(DetachedRoots&& other) noexcept {
    if (this != &other) {
        roots_ = std::exchange(other.roots_, 0);
        stores_ = std::move(other.stores_);
        nodes_ = std::exchange(other.nodes_, 0);
    }
    return *this;
}

DetachedRoots::~DetachedRoots() = default;

// ---- The tree ------------------------------------------------------------------------------

ConfigTree::ConfigTree() : root_(new (NodeRange::Get().TakeLoneNode()) Node) {}

ConfigTree::~ConfigTree() { NodeRange::Get().GiveBackLoneNode(root_); }

void ConfigTree::AddObserver(TreeObserver* observer) { observers_.push_back(observer); }

void ConfigTree::RemoveObserver(TreeObserver* observer) { std::erase(observers_, observer); }

ConfigTree::Changes::Changes(ConfigTree& tree) : tree_(tree) {
    if (tree_.changesDepth_++ == 0) tree_.Notify([](TreeObserver& o) { o.BeforeChanges(); });
}

ConfigTree::Changes::~Changes() {
    if (--tree_.changesDepth_ == 0) tree_.Notify([](TreeObserver& o) { o.AfterChanges(); });
}

NodeStores& ConfigTree::Stores() {
    if (!stores_) stores_ = std::make_shared<NodeStores>();
    return *stores_;
}

void ConfigTree::Changed() const {
    ++version_;
    memoNode_ = nullptr;
    if (readRunsValid_) {
        readRunsValid_ = false;
        std::vector<TextRun>().swap(readRuns_);
    }
}

Node* ConfigTree::NewNode(Node* owner, std::string_view text, bool copy) {
    Node* node = Stores().Own().NewNode();
    node->text_ = copy ? Stores().Own().CopyText(text) : text.data();
    node->size_ = static_cast<std::uint32_t>(text.size());
    node->SetParent(owner);
    return node;
}

Node::Kids* ConfigTree::Relist(Node* owner, std::uint32_t slots) {
    // The children copied into a list of slots, in place of the old list or run.
    Node::Kids* kids = owner->KidList();
    Node::Kids* listed = Stores().Own().NewKids(slots);
    listed->count = kids->count;
    listed->subtree = kids->subtree;
    for (std::uint32_t i = 0; i < kids->count; ++i) listed->Slots()[i] = Node::RefOf(kids->At(i));
    Stores().Own().Recycle(kids);
    owner->SetKids(listed);
    return listed;
}

void ConfigTree::Link(Node* owner, int row, Node* node) {
    Node::Kids* kids = owner->KidList();
    const auto at = static_cast<std::uint32_t>(row);
    node->SetParent(owner);
    if (!kids) {
        kids = Stores().Own().NewKids(0);
        owner->SetKids(kids);
        kids->Slots()[0] = Node::RefOf(node);
        kids->count = 1;
    } else if (!kids->capacity && at == kids->count && kids->RunEndsAt(node)) {
        ++kids->count;  // the run goes on
    } else if (kids->count == kids->capacity || !kids->capacity) {
        kids = Relist(owner, std::max<std::uint32_t>(4, kids->count * 2));  // room to grow
    }
    if (kids->capacity) {
        Node::Ref* slots = kids->Slots();
        std::memmove(slots + at + 1, slots + at, sizeof(Node::Ref) * (kids->count - at));
        slots[at] = Node::RefOf(node);
        ++kids->count;
    }
    Renumber(owner, row);
    if (owner == root_) ForgetRootStartsFrom(at + 1);
    AddToSubtreeSizes(owner, node->SubtreeSize());
}

Node* ConfigTree::Unlink(Node* owner, int row) {
    Node::Kids* kids = owner->KidList();
    const auto at = static_cast<std::uint32_t>(row);
    Node* node = kids->At(at);
    const int size = node->SubtreeSize();
    if (owner == root_) ForgetRootStartsFrom(at + 1);
    if (kids->count == 1) {
        AddToSubtreeSizes(owner, -size);
        Stores().Own().Recycle(kids);
        owner->SetKids(nullptr);
    } else {
        if (!kids->capacity) {
            if (at == 0) {
                kids->Slots()[0] = Node::RefOf(kids->At(1));  // the run now starts one node later
            } else if (at + 1 != kids->count) {
                kids = Relist(owner, kids->count);  // out of the middle of a run
            }
        }
        if (kids->capacity) {
            Node::Ref* slots = kids->Slots();
            std::memmove(slots + at, slots + at + 1, sizeof(Node::Ref) * (kids->count - at - 1));
        }
        --kids->count;
        Renumber(owner, row);
        AddToSubtreeSizes(owner, -size);
    }
    node->SetParent(nullptr);
    return node;
}

Node* ConfigTree::Insert(Node* parent, int row, std::string_view text) {
    Changed();
    Node* owner = Resolve(parent);
    Notify([&](TreeObserver& o) { o.BeforeInsert(parent, row); });
    Node* node = NewNode(owner, text, true);
    Link(owner, row, node);
    Changed();  // observers may have looked nodes up before the change
    Notify([&](TreeObserver& o) { o.AfterInsert(node); });
    return node;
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
    Node::Kids* kids = parent->KidList();
    if (!kids) return;
    for (auto i = static_cast<std::uint32_t>(from); i < kids->count; ++i)
        kids->At(i)->indexInParent_ = i;
}

void ConfigTree::AddToSubtreeSizes(Node* from, int delta) {
    for (Node* n = from; n; n = n->Parent()) {
        if (Node::Kids* kids = n->KidList())
            kids->subtree = static_cast<std::uint32_t>(kids->subtree + delta);
        if (n->Parent() == root_) AddToRootStarts(n->indexInParent_, delta);
    }
}

HeldNode ConfigTree::Hold(Node* node) {
    HeldNode held;
    held.node_ = node;
    held.stores_ = stores_;
    return held;
}

void ConfigTree::RemoveNode(Node* node) {
    if (!node) return;
    Node* parent = NodeParent(node);
    const int row = SiblingIndex(node);
    HeldNode gone = TakeNode(node);
    if (keeper_) keeper_->Keep(parent, row, std::move(gone));
}

HeldNode ConfigTree::TakeNode(Node* node) {
    Changed();
    Node* parent = NodeParent(node);
    const int row = SiblingIndex(node);
    Notify([&](TreeObserver& o) { o.BeforeRemove(parent, row, row); });
    Unlink(node->Parent(), row);
    Changed();
    Notify([&](TreeObserver& o) { o.AfterRemove(parent); });
    return Hold(node);
}

void ConfigTree::InsertNode(Node* parent, int row, HeldNode held) {
    Changed();
    Node* owner = Resolve(parent);
    Notify([&](TreeObserver& o) { o.BeforeInsert(parent, row); });
    Node* node = held.node_;
    // A subtree from another document brings that document's memory along.
    if (!stores_) {
        stores_ = held.stores_;
    } else if (held.stores_ && held.stores_ != stores_) {
        auto merged = std::make_shared<NodeStores>(Stores());
        merged->Add(*held.stores_);
        stores_ = std::move(merged);
    }
    held.node_ = nullptr;
    Link(owner, row, node);
    Changed();
    Notify([&](TreeObserver& o) { o.AfterInsert(node); });
    // The view shows an inserted subtree collapsed until told its flags.
    if (node->KidList()) Notify([&](TreeObserver& o) { o.ExpansionChanged(node); });
}

void ConfigTree::SwapRoots(DetachedRoots& roots) {
    Changed();
    Notify([&](TreeObserver& o) { o.BeforeClear(); });
    const int held = roots.nodes_;
    roots.nodes_ = NodeCount();
    std::swap(root_->kids_, roots.roots_);
    ForgetRootStartsFrom(0);
    std::swap(stores_, roots.stores_);
    if (Node::Kids* kids = root_->KidList()) {
        for (std::uint32_t i = 0; i < kids->count; ++i) kids->At(i)->SetParent(root_);
        assert(kids->subtree == static_cast<std::uint32_t>(held) + 1);
    }
    (void)held;
    Changed();
    Notify([&](TreeObserver& o) { o.AfterClear(); });
}

void ConfigTree::RestoreExpanded(Node* top, const std::vector<std::pair<Node*, bool>>& flags) {
    for (const auto& [node, expanded] : flags) node->expanded_ = expanded;
    Notify([&](TreeObserver& o) { o.ExpansionChanged(top); });
}

void ConfigTree::RemoveChildren(Node* node) {
    if (!node) return;
    Changed();
    const int count = ChildCount(node);
    if (count > 0) {
        Notify([&](TreeObserver& o) { o.BeforeRemove(node, 0, count - 1); });
        Node::Kids* kids = node->KidList();
        std::vector<Node*> gone(count);
        for (int i = 0; i < count; ++i) gone[i] = kids->At(static_cast<std::uint32_t>(i));
        AddToSubtreeSizes(node, -(node->SubtreeSize() - 1));
        Stores().Own().Recycle(kids);
        node->SetKids(nullptr);
        for (Node* child : gone) child->SetParent(nullptr);
        Changed();
        Notify([&](TreeObserver& o) { o.AfterRemove(node); });
        // As if removed one by one from the front.
        for (Node* child : gone) {
            HeldNode held = Hold(child);
            if (keeper_) keeper_->Keep(node, 0, std::move(held));
        }
    }
    if (node->expanded_) {
        Notify([&](TreeObserver& o) { o.BeforeExpansionChange(node, false); });
        node->expanded_ = false;
        Notify([&](TreeObserver& o) { o.ExpansionChanged(node); });
    }
}

void ConfigTree::Collapse(Node* node) const {
    ForEachInPreorder(node, [](Node* n) { n->expanded_ = false; });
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
    Changed();
    Node* oldParent = node->Parent();
    Notify([&](TreeObserver& o) {
        o.BeforeExpansionChange(node, true);
        if (oldParent != root_) o.BeforeExpansionChange(oldParent, false);
        if (target) o.BeforeExpansionChange(target, false);
        o.BeforeMove(node, target);
    });
    Unlink(oldParent, static_cast<int>(node->indexInParent_));
    Node* owner = Resolve(target);
    Link(owner, ChildCount(target), node);
    // The moved subtree is shown collapsed; a parent left without children shows as a leaf.
    Collapse(node);
    if (oldParent != root_ && !oldParent->KidList()) oldParent->expanded_ = false;
    if (target) target->expanded_ = true;
    Changed();
    Notify([&](TreeObserver& o) {
        o.AfterMove(node);
        o.ExpansionChanged(node);
        if (oldParent != root_) o.ExpansionChanged(oldParent);
        if (target) o.ExpansionChanged(target);
    });
}

void ConfigTree::SetNodeText(Node* node, std::string_view text) {
    if (!node) return;
    Changed();
    Notify([&](TreeObserver& o) { o.BeforeTextChange(node); });
    // The old bytes stay where they are: observers told before may still hold them.
    node->text_ = Stores().Own().CopyText(text);
    node->size_ = static_cast<std::uint32_t>(text.size());
    Changed();
    Notify([&](TreeObserver& o) { o.TextChanged(node); });
}

void ConfigTree::ClearTree() {
    Changed();
    Notify([&](TreeObserver& o) { o.BeforeClear(); });
    ReleaseRetired();
    if (stores_) {
        stores_->Retire();
        retired_ = std::move(stores_);
    }
    root_->SetKids(nullptr);
    ForgetRootStartsFrom(0);
    Changed();
    Notify([&](TreeObserver& o) { o.AfterClear(); });
}

void ConfigTree::ReleaseRetired() { retired_.reset(); }

void ConfigTree::ExpandSubtree(Node* node) {
    if (!node) return;
    Notify([&](TreeObserver& o) { o.BeforeExpansionChange(node, true); });
    ForEachInPreorder(node, [](Node* n) { n->expanded_ = true; });
    Notify([&](TreeObserver& o) { o.ExpansionChanged(node); });
}

void ConfigTree::SetExpanded(Node* node, bool expanded) {
    if (node) node->expanded_ = expanded;
}

int ConfigTree::NodeLevel(const Node* node) const {
    int level = 0;
    for (const Node* n = node->Parent(); n && n != root_; n = n->Parent()) ++level;
    return level;
}

Node* ConfigTree::NodeParent(const Node* node) const {
    return node->Parent() == root_ ? nullptr : node->Parent();
}

int ConfigTree::SiblingIndex(const Node* node) const {
    return static_cast<int>(node->indexInParent_);
}

int ConfigTree::ChildCount(const Node* node) const {
    const Node::Kids* kids = Resolve(node)->KidList();
    return kids ? static_cast<int>(kids->count) : 0;
}

Node* ConfigTree::ChildAt(const Node* node, int i) const {
    return Resolve(node)->KidList()->At(static_cast<std::uint32_t>(i));
}

Node* ConfigTree::FirstChild(const Node* node) const {
    Node::Kids* kids = Resolve(node)->KidList();
    return kids && kids->count ? kids->At(0) : nullptr;
}

int ConfigTree::NodeCount() const { return root_->SubtreeSize() - 1; }

bool ConfigTree::IsDescendant(const Node* node, const Node* ancestor) const {
    for (const Node* n = node->Parent(); n && n != root_; n = n->Parent())
        if (n == ancestor) return true;
    return false;
}

int ConfigTree::AbsoluteIndex(const Node* node) const {
    if (node == memoNode_) return memoIndex_;
    // Everything before a node in pre-order is its ancestors and the subtrees of the earlier
    // siblings of it and of each ancestor.
    // The root level's part comes from the roots' starts.
    int index = 0;
    const Node* n = node;
    for (; n->Parent() != root_; n = n->Parent()) {
        ++index;
        Node::Kids* siblings = n->Parent()->KidList();
        for (std::uint32_t i = 0; i < n->indexInParent_; ++i)
            index += siblings->At(i)->SubtreeSize();
    }
    return index + RootStart(n->indexInParent_);
}

int ConfigTree::RootStart(std::uint32_t row) const {
    if (row < rootStarts_.size()) {
        int start = rootStarts_[row];
        for (const RootGrowth& growth : rootGrowths_)
            if (growth.row < row) start += growth.delta;
        return start;
    }
    // Summed on from the nodes, which hold every change of size already.
    FoldRootStarts();
    if (rootStarts_.empty()) rootStarts_.push_back(0);
    Node::Kids* roots = root_->KidList();
    while (rootStarts_.size() <= row) {
        const auto known = static_cast<std::uint32_t>(rootStarts_.size());
        rootStarts_.push_back(rootStarts_.back() + roots->At(known - 1)->SubtreeSize());
    }
    return rootStarts_[row];
}

std::uint32_t ConfigTree::RootHolding(int i) const {
    // The starts summed on until one lies past i, or every root's is known.
    FoldRootStarts();
    const std::uint32_t count = root_->KidList()->count;
    if (rootStarts_.empty()) rootStarts_.push_back(0);
    while (rootStarts_.back() <= i && rootStarts_.size() < count)
        RootStart(static_cast<std::uint32_t>(rootStarts_.size()));
    const auto after = std::upper_bound(rootStarts_.begin(), rootStarts_.end(), i);
    return static_cast<std::uint32_t>(after - rootStarts_.begin() - 1);
}

void ConfigTree::ForgetRootStartsFrom(std::uint32_t row) const {
    if (row >= rootStarts_.size()) return;
    rootStarts_.resize(row);
    // A change of size behind the starts kept touches none of them.
    std::erase_if(rootGrowths_, [row](const RootGrowth& growth) { return growth.row + 1 >= row; });
}

void ConfigTree::AddToRootStarts(std::uint32_t row, int delta) const {
    if (row + 1 >= rootStarts_.size()) return;  // no start kept behind the root
    rootGrowths_.push_back({row, delta});
    if (rootGrowths_.size() > kRootGrowthsHeld) FoldRootStarts();
}

void ConfigTree::FoldRootStarts() const {
    if (rootGrowths_.empty()) return;
    // One pass from the first root that changed, adding each change from the root behind it.
    std::sort(rootGrowths_.begin(), rootGrowths_.end(),
              [](const RootGrowth& a, const RootGrowth& b) { return a.row < b.row; });
    int added = 0;
    std::size_t next = 0;
    for (std::size_t r = rootGrowths_.front().row + 1; r < rootStarts_.size(); ++r) {
        while (next < rootGrowths_.size() && rootGrowths_[next].row < r)
            added += rootGrowths_[next++].delta;
        rootStarts_[r] += added;
    }
    rootGrowths_.clear();
}

Node* ConfigTree::Successor(Node* node) const {
    if (node->KidList() && node->KidList()->count) return node->KidList()->At(0);
    for (Node* n = node; n != root_; n = n->Parent()) {
        Node::Kids* siblings = n->Parent()->KidList();
        const std::uint32_t next = n->indexInParent_ + 1u;
        if (next < siblings->count) return siblings->At(next);
    }
    return nullptr;
}

Node* ConfigTree::Predecessor(const Node* node) const {
    if (node->indexInParent_ == 0) return node->Parent() == root_ ? nullptr : node->Parent();
    Node* n = node->Parent()->KidList()->At(node->indexInParent_ - 1);
    while (n->KidList() && n->KidList()->count) n = n->KidList()->At(n->KidList()->count - 1);
    return n;
}

Node* ConfigTree::Descend(int index) const {
    // The root from the roots' starts; below it, skips whole subtrees by their sizes instead
    // of stepping node by node.
    const std::uint32_t row = RootHolding(index);
    const Node* n = root_->KidList()->At(row);
    index -= RootStart(row);
    if (index == 0) return const_cast<Node*>(n);
    --index;
    for (;;) {
        Node* next = nullptr;
        if (Node::Kids* kids = n->KidList()) {
            for (std::uint32_t i = 0; i < kids->count; ++i) {
                Node* child = kids->At(i);
                const int size = child->SubtreeSize();
                if (index < size) {
                    next = child;
                    break;
                }
                index -= size;
            }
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

TextSnapshot ConfigTree::Snapshot() const { return TextSnapshotCursor(*this).Take(); }

TextSnapshotCursor::TextSnapshotCursor(const ConfigTree& tree) : tree_(tree) { Start(); }

void TextSnapshotCursor::Start() {
    version_ = tree_.Version();
    snapshot_ = TextSnapshot();
    // Every text lies in a store of the tree's stores (or is empty): holding them holds every
    // byte.
    snapshot_.memory_ = tree_.stores_;
    fromRead_ = tree_.readRunsValid_;
    readRun_ = 0;
    next_ = fromRead_ ? nullptr : tree_.FirstChild(nullptr);
    runBegin_ = runEnd_ = nullptr;
    done_ = false;
    started_ = false;
}

bool TextSnapshotCursor::Step(std::size_t nodes) {
    if (version_ != tree_.Version()) {
        if (started_) ++restarts_;
        Start();
    }
    started_ = true;
    if (done_) return true;
    std::vector<std::string_view>& runs = snapshot_.runs_;
    std::size_t left = std::max<std::size_t>(nodes, 1);
    if (fromRead_) {
        // Reading's runs stay until the first change, which would have started the walk over.
        const std::vector<TextRun>& read = tree_.readRuns_;
        for (; left && readRun_ < read.size(); --left, ++readRun_)
            runs.emplace_back(read[readRun_].begin,
                              static_cast<std::size_t>(read[readRun_].end - read[readRun_].begin));
        done_ = readRun_ == read.size();
        return done_;
    }
    // As ForEachTextRun walks: the texts of nodes side by side in a text as read make one run.
    for (; left && next_; --left) {
        const std::string_view text = next_->Text();
        const char* begin = text.data();
        if (!runBegin_ || !tree_.SideBySide(runEnd_, begin)) {
            if (runBegin_)
                runs.emplace_back(runBegin_, static_cast<std::size_t>(runEnd_ - runBegin_));
            runBegin_ = begin;
        }
        runEnd_ = begin + text.size();
        next_ = tree_.Successor(const_cast<Node*>(next_));
    }
    if (next_) return false;
    if (runBegin_) runs.emplace_back(runBegin_, static_cast<std::size_t>(runEnd_ - runBegin_));
    runBegin_ = nullptr;
    done_ = true;
    return true;
}

TextSnapshot TextSnapshotCursor::Take() {
    while (!Step(SIZE_MAX)) {
    }
    TextSnapshot snapshot = std::move(snapshot_);
    Start();
    return snapshot;
}

std::string TextSnapshot::Joined() const {
    std::size_t size = 0;
    for (std::string_view run : runs_) size += run.size() + 2;
    std::string text;
    text.reserve(size);
    for (std::string_view run : runs_) {
        text.append(run);
        text += "\r\n";
    }
    return text;
}

bool ConfigTree::SideBySide(const char* end, const char* begin) const {
    return begin == end + 2 && stores_ && stores_->InOneKeptText(end, begin) && end[0] == '\r' &&
           end[1] == '\n';
}

// ---- Reading -------------------------------------------------------------------------------

ConfigTree::Appender::Appender(ConfigTree& tree, SharedText kept)
    : tree_(tree),
      store_(tree.Stores().Own()),
      kept_(std::move(kept)),
      keptBegin_(kept_.data()),
      keptEnd_(kept_.data() + kept_.size()) {
    tree_.Changed();
    // Appending adds to the subtree sizes itself, past AddToSubtreeSizes.
    tree_.ForgetRootStartsFrom(0);
    tree_.Notify([](TreeObserver& o) { o.BeforeClear(); });
    store_.Keep(kept_);
    // The runs and the entry lines are known only when every node is new.
    inOrder_ = tree_.NodeCount() == 0;
    noteEntries_ =
        inOrder_ && std::any_of(tree_.observers_.begin(), tree_.observers_.end(),
                                [](const TreeObserver* o) { return o->WantsEntryLines(); });
    tree_.entryLines_.clear();
    path_[0] = tree_.root_;
}

ConfigTree::Appender::~Appender() {
    store_.GiveBackNodes(next_, static_cast<std::size_t>(end_ - next_));
    if (inOrder_) {
        if (run_.count) runs_.push_back(run_);
        tree_.readRuns_ = std::move(runs_);
        tree_.readRunsValid_ = true;
    }
    tree_.entryLinesShown_ = noteEntries_;
    tree_.Notify([](TreeObserver& o) { o.AfterClear(); });
    tree_.entryLinesShown_ = false;
    std::vector<EntryLine>().swap(tree_.entryLines_);
}

void ConfigTree::Appender::NewRun(const char* begin, const char* end) {
    if (run_.count) runs_.push_back(run_);
    run_ = {run_.first + run_.count, 1, begin, end};
}

void ConfigTree::Appender::Refill() {
    // The rest of the store's chunk first: a chunk need not hold a whole number of blocks, and a
    // chunk backed by a large page is resident as a whole once touched.
    const std::size_t left = store_.NodesLeft();
    const std::size_t count = left ? std::min(left, block_) : block_;
    next_ = store_.TakeNodes(count);
    end_ = next_ + count;
    block_ = std::min<std::size_t>(block_ * 2, 8192);
}

void ConfigTree::Appender::LinkLast(Node* owner, Node* node) {
    tree_.Link(owner, owner->KidList() ? static_cast<int>(owner->KidList()->count) : 0, node);
}

Node* ConfigTree::Appender::PrependCopy(Node* parent, std::string_view text) {
    Node* owner = tree_.Resolve(parent);
    Node* node = tree_.NewNode(owner, text, true);
    const bool first = tree_.ChildCount(parent) == 0;
    tree_.Link(owner, 0, node);
    if (first)
        Note(node, owner);
    else
        inOrder_ = false;
    return node;
}

}  // namespace gw
