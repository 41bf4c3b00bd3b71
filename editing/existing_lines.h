#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace gw {

class ConfigTree;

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

}  // namespace gw
