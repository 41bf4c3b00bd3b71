#include "editing/existing_lines.h"

#include <algorithm>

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
}  // namespace

TreeLineIndex::TreeLineIndex(ConfigTree& tree, std::vector<std::string>& scratch)
    : tree_(tree), scan_(tree, scratch) {
    tree_.AddObserver(this);
}

TreeLineIndex::~TreeLineIndex() { tree_.RemoveObserver(this); }

bool TreeLineIndex::Contains(std::string_view line) {
    if (!Indexed(line)) return scan_.Contains(line);
    if (!built_) {
        const int count = tree_.NodeCount();
        for (int i = 0; i < count; ++i) Add(tree_.NodeAt(i));
        built_ = true;
    }
    return counts_.contains(gbk::FoldCase(line));
}

void TreeLineIndex::Add(const Node* node) {
    if (Indexed(node->Text())) ++counts_[gbk::FoldCase(node->Text())];
}

void TreeLineIndex::Remove(const Node* node) {
    if (!Indexed(node->Text())) return;
    const auto found = counts_.find(gbk::FoldCase(node->Text()));
    if (found != counts_.end() && --found->second == 0) counts_.erase(found);
}

void TreeLineIndex::RemoveSubtree(const Node* node) {
    std::vector<const Node*> pending{node};
    while (!pending.empty()) {
        const Node* n = pending.back();
        pending.pop_back();
        Remove(n);
        for (int i = 0; i < tree_.ChildCount(n); ++i) pending.push_back(tree_.ChildAt(n, i));
    }
}

void TreeLineIndex::AfterInsert(Node* node) {
    if (!built_) return;
    // An undo puts back whole subtrees.
    std::vector<const Node*> pending{node};
    while (!pending.empty()) {
        const Node* n = pending.back();
        pending.pop_back();
        Add(n);
        for (int i = 0; i < tree_.ChildCount(n); ++i) pending.push_back(tree_.ChildAt(n, i));
    }
}

void TreeLineIndex::BeforeRemove(Node* parent, int first, int last) {
    if (!built_) return;
    for (int row = first; row <= last; ++row) RemoveSubtree(tree_.ChildAt(parent, row));
}

void TreeLineIndex::BeforeClear() {
    built_ = false;
    counts_.clear();
}

void TreeLineIndex::BeforeTextChange(Node* node) {
    if (built_) Remove(node);
}

void TreeLineIndex::TextChanged(Node* node) {
    if (built_) Add(node);
}

}  // namespace gw
