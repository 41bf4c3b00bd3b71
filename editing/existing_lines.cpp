#include "editing/existing_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "document/config_tree.h"
#include "document/gbk_text.h"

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

// A hash of gbk::FoldCase(text) without making it: single-byte ASCII letters count in lower
// case, two-byte characters as they are.
std::size_t FoldedHash(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char b = p[i];
        if (gbk::IsLeadByte(b) && i + 1 < n) {
            hash = (hash ^ b) * 1099511628211ull;
            b = p[++i];
        } else if (b >= 'A' && b <= 'Z') {
            b = static_cast<unsigned char>(b + 32);
        }
        hash = (hash ^ b) * 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

}  // namespace

EntryLineIndex::EntryLineIndex(ConfigTree& tree, std::vector<std::string>& scratch)
    : tree_(tree), scan_(tree, scratch) {
    tree_.AddObserver(this);
    Fill();
}

EntryLineIndex::~EntryLineIndex() { tree_.RemoveObserver(this); }

bool EntryLineIndex::Contains(std::string_view line) {
    if (!Indexed(line)) return scan_.Contains(line);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = FoldedHash(line) & mask; slots_[at]; at = (at + 1) & mask)
        if (gbk::EqualsIgnoringCase(slots_[at]->Text(), line)) return true;
    return false;
}

void EntryLineIndex::Fill() {
    // Counted first, so that the table gets its size at once: growing it would read every
    // indexed text again, from all over the document.
    // The texts' own bytes tell: every text of a run starts the run or follows an LF.
    std::size_t indexed = 0;
    tree_.ForEachTextRun([&indexed](const TextRun& run) {
        for (const char* at = run.begin; at < run.end; ++at) {
            at = static_cast<const char*>(std::memchr(at, '[', static_cast<std::size_t>(run.end - at)));
            if (!at) break;
            if (at == run.begin || at[-1] == '\n') ++indexed;
        }
    });
    std::size_t size = 16;
    while (4 * indexed > 3 * size) size *= 2;
    std::vector<Node*>(size, nullptr).swap(slots_);
    count_ = 0;
    tree_.ForEachInPreorder(nullptr, [this](Node* node) { Add(node); });
}

void EntryLineIndex::Grow() {
    std::vector<Node*> old(slots_.size() * 2, nullptr);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (Node* node : old) {
        if (!node) continue;
        std::size_t at = FoldedHash(node->Text()) & mask;
        while (slots_[at]) at = (at + 1) & mask;
        slots_[at] = node;
    }
}

void EntryLineIndex::Add(Node* node) {
    if (!Indexed(node->Text())) return;
    if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = FoldedHash(node->Text()) & mask;
    while (slots_[at]) at = (at + 1) & mask;
    slots_[at] = node;
    ++count_;
}

void EntryLineIndex::Remove(const Node* node) {
    if (!Indexed(node->Text())) return;
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = FoldedHash(node->Text()) & mask;
    while (slots_[at] && slots_[at] != node) at = (at + 1) & mask;
    if (!slots_[at]) return;
    // Take it out and move up the nodes behind it that would no longer be found.
    slots_[at] = nullptr;
    --count_;
    for (std::size_t next = (at + 1) & mask; slots_[next]; next = (next + 1) & mask) {
        const std::size_t home = FoldedHash(slots_[next]->Text()) & mask;
        // The node at next may move to the gap when its home does not lie in (at, next].
        if (((next - home) & mask) >= ((next - at) & mask)) {
            slots_[at] = slots_[next];
            slots_[next] = nullptr;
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

// An undo puts back whole subtrees.
void EntryLineIndex::AfterInsert(Node* node) { AddSubtree(node); }

void EntryLineIndex::BeforeRemove(Node* parent, int first, int last) {
    for (int row = first; row <= last; ++row) RemoveSubtree(tree_.ChildAt(parent, row));
}

void EntryLineIndex::BeforeClear() {
    std::vector<Node*>(16, nullptr).swap(slots_);
    count_ = 0;
}

void EntryLineIndex::AfterClear() { Fill(); }

void EntryLineIndex::BeforeTextChange(Node* node) { Remove(node); }

void EntryLineIndex::TextChanged(Node* node) { Add(node); }

}  // namespace gw
