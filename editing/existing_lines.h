#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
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
// indexed, by their folded text. The index is built at the first question and dropped when the
// tree is cleared, so reading a file pays nothing for it. A line that does not start with "["
// is answered by the scan.
class TreeLineIndex final : public ExistingLines, private TreeObserver {
public:
    TreeLineIndex(ConfigTree& tree, std::vector<std::string>& scratch);
    ~TreeLineIndex() override;
    TreeLineIndex(const TreeLineIndex&) = delete;
    TreeLineIndex& operator=(const TreeLineIndex&) = delete;

    bool Contains(std::string_view line) override;

private:
    void Add(const Node* node);
    void Remove(const Node* node);
    void RemoveSubtree(const Node* node);

    void AfterInsert(Node* node) override;
    void BeforeRemove(Node* parent, int first, int last) override;
    void BeforeClear() override;
    void BeforeTextChange(Node* node) override;
    void TextChanged(Node* node) override;

    ConfigTree& tree_;
    TreeLineScan scan_;
    bool built_ = false;
    std::unordered_map<std::string, int> counts_;  // folded text -> how many nodes hold it
};

}  // namespace gw
