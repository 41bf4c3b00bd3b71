#include "editing/existing_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "document/config_tree.h"
#include "document/gbk_text.h"
#include "document/large_block.h"

namespace gw {

bool TreeLineScan::Contains(std::string_view line) {
    scratch_.clear();
    const int count = tree_.NodeCount();
    scratch_.reserve(static_cast<std::size_t>(count));
    // Ascending NodeAt lookups take one step each.
    for (int i = 0; i < count; ++i) scratch_.emplace_back(tree_.NodeAt(i)->Text());
    return std::any_of(scratch_.begin(), scratch_.end(), [line](const std::string& text) {
        return gbk::EqualsIgnoringCase(text, line);
    });
}

namespace {

bool Indexed(std::string_view text) { return !text.empty() && text.front() == '['; }

}  // namespace

void EntryLineIndex::Table::Assign(std::size_t size) {
    if (size > capacity_) {
        Free();
        const std::size_t bytes = size * sizeof(Slot);
        large_ = bytes >= kLargeBlock;
        if (large_) {
            data_ = static_cast<Slot*>(AllocateLargeBlock(bytes));
            capacity_ = (bytes + kLargeBlock - 1) / kLargeBlock * kLargeBlock / sizeof(Slot);
        } else {
            data_ = static_cast<Slot*>(::operator new(bytes));
            capacity_ = size;
        }
    }
    size_ = size;
    std::fill(data_, data_ + size_, Slot{0, 0});
}

void EntryLineIndex::Table::Swap(Table& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(large_, other.large_);
}

void EntryLineIndex::Table::Free() noexcept {
    if (!data_) return;
    if (large_)
        FreeLargeBlock(data_, capacity_ * sizeof(Slot));
    else
        ::operator delete(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
    large_ = false;
}

EntryLineIndex::EntryLineIndex(ConfigTree& tree, std::vector<std::string>& scratch)
    : tree_(tree), scan_(tree, scratch) {
    tree_.AddObserver(this);
    Fill();
}

EntryLineIndex::~EntryLineIndex() { tree_.RemoveObserver(this); }

bool EntryLineIndex::Contains(std::string_view line) {
    if (!Indexed(line)) return scan_.Contains(line);
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t hash = KeptHash(gbk::FoldedHash(line));
    std::size_t at = hash & mask;
    for (; slots_[at].node; at = (at + 1) & mask)
        if (slots_[at].hash == hash &&
            gbk::EqualsIgnoringCase(ConfigTree::NodeWithNumber(slots_[at].node)->Text(), line))
            return true;
    missed_.valid = true;
    missed_.text.assign(line);
    missed_.hash = hash;
    missed_.slot = at;  // the first free slot from the hash's home: where Place would put it
    return false;
}

void EntryLineIndex::Prefetch(std::string_view line) const {
    if (Indexed(line))
        __builtin_prefetch(&slots_[KeptHash(gbk::FoldedHash(line)) & (slots_.size() - 1)]);
}

void EntryLineIndex::Fill() {
    // Sized at once from a count of the entry lines: growing the table would read every
    // indexed text again, from all over the document. A document just read comes with its
    // entry lines, noted by the reader; otherwise the texts' own bytes tell (every text of a
    // run starts the run or follows an LF) and a walk finds the nodes.
    const std::vector<EntryLine>* read = tree_.ReadEntryLines();
    std::size_t indexed = read ? read->size() : 0;
    if (!read) {
        tree_.ForEachTextRun([&indexed](const TextRun& run) {
            for (const char* at = run.begin; at < run.end; ++at) {
                at = static_cast<const char*>(
                    std::memchr(at, '[', static_cast<std::size_t>(run.end - at)));
                if (!at) break;
                if (at == run.begin || at[-1] == '\n') ++indexed;
            }
        });
    }
    std::size_t size = 16;
    while (4 * indexed > 3 * size) size *= 2;
    // The table of the document before is reused (its memory is at hand, a new one's pages
    // would each be a fault), unless it is far larger than this one needs. An empty tree is
    // one cleared to be read into: the next document is likely of the same size.
    if (slots_.Capacity() > 4 * size && tree_.NodeCount() > 0) Table().Swap(slots_);
    slots_.Assign(size);
    count_ = 0;
    missed_.valid = false;
    if (read)
        AddEntryLines(*read);
    else
        tree_.ForEachInPreorder(nullptr, [this](Node* node) { Add(node); });
}

void EntryLineIndex::AddEntryLines(const std::vector<EntryLine>& lines) {
    // The slots are far apart in a large table, each one a wait for memory: the slot of the
    // line kAhead places on is asked for (prefetched) while this one is placed, so that the
    // waits overlap.
    constexpr std::size_t kAhead = 16;
    const std::size_t mask = slots_.size() - 1;
    const std::size_t count = lines.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kAhead < count)
            __builtin_prefetch(&slots_[KeptHash(lines[i + kAhead].foldedHash) & mask], 1);
        Place(ConfigTree::NodeNumber(lines[i].node), KeptHash(lines[i].foldedHash));
    }
}

void EntryLineIndex::Reserve(std::size_t more) {
    std::size_t size = slots_.size();
    while (4 * (count_ + more) > 3 * size) size *= 2;
    if (size != slots_.size()) Rehash(size);
}

void EntryLineIndex::Rehash(std::size_t size) {
    missed_.valid = false;
    Table old;
    old.Assign(size);
    old.Swap(slots_);
    count_ = 0;
    for (const Slot& slot : old)
        if (slot.node) Place(slot.node, slot.hash);
}

void EntryLineIndex::Add(Node* node) {
    const std::string_view text = node->Text();
    if (!Indexed(text)) return;
    const bool asked = missed_.valid && text == missed_.text;
    const std::uint32_t hash = asked ? missed_.hash : KeptHash(gbk::FoldedHash(text));
    const std::uint32_t number = ConfigTree::NodeNumber(node);
    if (4 * (count_ + 1) > 3 * slots_.size()) Grow();  // which forgets the free slot
    if (asked && missed_.valid) {
        missed_.valid = false;
        slots_[missed_.slot] = Slot{number, hash};
        ++count_;
        return;
    }
    Place(number, hash);
}

void EntryLineIndex::Place(std::uint32_t node, std::uint32_t hash) {
    missed_.valid = false;
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].node) at = (at + 1) & mask;
    slots_[at] = Slot{node, hash};
    ++count_;
}

void EntryLineIndex::Remove(const Node* node) {
    if (!Indexed(node->Text())) return;
    missed_.valid = false;
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t number = ConfigTree::NodeNumber(node);
    std::size_t at = KeptHash(gbk::FoldedHash(node->Text())) & mask;
    while (slots_[at].node && slots_[at].node != number) at = (at + 1) & mask;
    if (!slots_[at].node) return;
    // Take it out and move up the nodes behind it that would no longer be found.
    slots_[at] = Slot{0, 0};
    --count_;
    for (std::size_t next = (at + 1) & mask; slots_[next].node; next = (next + 1) & mask) {
        const std::size_t home = slots_[next].hash & mask;
        // The node at next may move to the gap when its home does not lie in (at, next].
        if (((next - home) & mask) >= ((next - at) & mask)) {
            slots_[at] = slots_[next];
            slots_[next] = Slot{0, 0};
            at = next;
        }
    }
}

void EntryLineIndex::AddSubtree(const Node* top) {
    tree_.ForEachInPreorder(top, [this](Node* node) { Add(node); });
}

void EntryLineIndex::RemoveSubtree(const Node* top) {
    tree_.ForEachInPreorder(top, [this](const Node* node) { Remove(node); });
}

// An undo puts back whole subtrees; a new line has none.
void EntryLineIndex::AfterInsert(Node* node) {
    if (tree_.ChildCount(node) == 0)
        Add(node);
    else
        AddSubtree(node);
}

void EntryLineIndex::BeforeRemove(Node* parent, int first, int last) {
    for (int row = first; row <= last; ++row) {
        const Node* node = tree_.ChildAt(parent, row);
        if (tree_.ChildCount(node) == 0)
            Remove(node);
        else
            RemoveSubtree(node);
    }
}

void EntryLineIndex::BeforeClear() {
    std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
    count_ = 0;
    missed_.valid = false;
}

void EntryLineIndex::AfterClear() { Fill(); }

void EntryLineIndex::BeforeTextChange(Node* node) { Remove(node); }

void EntryLineIndex::TextChanged(Node* node) { Add(node); }

}  // namespace gw
