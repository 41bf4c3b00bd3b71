#pragma once

#include <cstdint>
#include <vector>

#include "document/config_tree.h"

namespace gw {

// Whether each root of a ConfigTree has children, one byte per root side by side, kept in step
// with the tree's changes. The tree view asks this of every root each time it lays out its rows
// (once after each command); read from the nodes, the answer costs two cache misses per root
// (the node, then its list of children), which in a document of 10^7 lines (15,000 roots) came
// to 5 ms a command whatever the command touched.
//
// Unknown after a clear (reading a file, exchanging the whole document): the first question
// then reads every root once. A view that must be told of a change only after this has heard it
// forwards the tree's calls itself instead of adding this as an observer of its own.
class RootsWithChildren : public TreeObserver {
public:
    explicit RootsWithChildren(const ConfigTree& tree) : tree_(tree) {}

    // Whether root number row has children (row < RootCount()).
    bool HasChildren(int row) const;

    void AfterInsert(Node* node) override;
    void BeforeRemove(Node* parent, int first, int last) override;
    void AfterRemove(Node* parent) override;
    void BeforeMove(Node* node, Node* newParent) override;
    void AfterMove(Node* node) override;
    void BeforeClear() override { known_ = false; }
    void AfterClear() override { known_ = false; }

private:
    bool IsRoot(const Node* node) const { return node && !tree_.NodeParent(node); }
    // Reads root row's children count again, after a change among its children.
    void Recount(const Node* root);

    const ConfigTree& tree_;
    mutable std::vector<std::uint8_t> marks_;
    mutable bool known_ = false;
    // Between the two halves of a removal or a move: what the first half saw.
    int removedFirst_ = -1;  // roots removed: first .. removedLast_
    int removedLast_ = -1;
    const Node* movedFrom_ = nullptr;  // the moved node's parent, null at the root level
    int movedRow_ = -1;                // its row there
};

}  // namespace gw
