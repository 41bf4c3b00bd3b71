#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "document/config_tree.h"
#include "editing/find_text_index.h"
#include "editing/text_search.h"

namespace gw::test {

// The plain walk that FindTextIndex must agree with: the tests and the benchmarks compare the
// two. Finds the next (or previous) node in absolute-index order whose text holds a match. The
// search starts at the node after (before) `from`, or at the first (last) node when `from` is
// null, goes to the end (start) of the tree, then once around from the other end up to and
// including `from`. It follows the tree's parent, child and sibling links and builds no string.
namespace walk {

// Walks the nodes forward in absolute-index order, from the one after `from` (null: from the
// first), until visit(node) returns true or the last node is passed. A stack of the levels
// being walked, each a parent and its next child, takes two calls into the tree per node.
template <typename Visit>
Node* WalkForward(const ConfigTree& tree, const Node* from, Visit&& visit) {
    struct Level {
        const Node* parent;
        int next;
        int count;
    };
    std::vector<Level> levels;
    if (from) {
        for (const Node* n = from; n; n = tree.NodeParent(n)) {
            const Node* parent = tree.NodeParent(n);
            levels.push_back({parent, tree.SiblingIndex(n) + 1, tree.ChildCount(parent)});
        }
        std::reverse(levels.begin(), levels.end());
        levels.push_back({from, 0, tree.ChildCount(from)});
    } else {
        levels.push_back({nullptr, 0, tree.RootCount()});
    }
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.count) {
            levels.pop_back();
            continue;
        }
        Node* node = tree.ChildAt(level.parent, level.next++);
        if (visit(node)) return node;
        if (const int children = tree.ChildCount(node); children > 0)
            levels.push_back({node, 0, children});
    }
    return nullptr;
}

inline Node* LastNode(const ConfigTree& tree) {
    if (tree.RootCount() == 0) return nullptr;
    Node* n = tree.RootAt(tree.RootCount() - 1);
    for (int count = tree.ChildCount(n); count > 0; count = tree.ChildCount(n))
        n = tree.ChildAt(n, count - 1);
    return n;
}

inline bool Holds(const Node* node, const SearchText& text) { return text.FoundIn(node->Text()); }

}  // namespace walk

inline std::optional<NodeMatch> FindNode(const ConfigTree& tree, const Node* from,
                                         const SearchText& text, SearchDirection direction) {
    using walk::Holds;
    if (text.Empty() || tree.NodeCount() == 0) return std::nullopt;
    if (direction == SearchDirection::Forward) {
        if (Node* node =
                walk::WalkForward(tree, from, [&](const Node* n) { return Holds(n, text); }))
            return NodeMatch{node, false};
        if (!from) return std::nullopt;
        // Around from the first node, up to and including `from`.
        Node* node = walk::WalkForward(tree, nullptr,
                                       [&](const Node* n) { return n == from || Holds(n, text); });
        if (node && Holds(node, text)) return NodeMatch{node, true};
        return std::nullopt;
    }
    // Backward, by the tree's links: from the node before `from` to the first, then around
    // from the last node up to and including `from`.
    Node* wrapTo = walk::LastNode(tree);
    Node* n = from ? tree.Predecessor(from) : wrapTo;
    bool wrapped = false;
    for (int left = tree.NodeCount(); left > 0; --left) {
        if (!n) {
            n = wrapTo;
            wrapped = true;
        }
        if (Holds(n, text)) return NodeMatch{n, wrapped};
        n = tree.Predecessor(n);
    }
    return std::nullopt;
}

}  // namespace gw::test
