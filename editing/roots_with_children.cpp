/*
 * Keeps the per-root has-children marks in step with the tree. HasChildren builds them from the
 * tree on the first question after a clear, the observer hooks then patch single marks, and each
 * Before hook records what its After hook needs.
 */
#include "editing/roots_with_children.h"

namespace gw {

bool RootsWithChildren::HasChildren(int row) const {
    // While the marks are unknown, every change hook returns early, so the first question reads
    // each root once.
    if (!known_) {
        const int count = tree_.RootCount();
        marks_.resize(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r)
            marks_[static_cast<std::size_t>(r)] = tree_.ChildCount(tree_.RootAt(r)) > 0;
        known_ = true;
    }
    return marks_[static_cast<std::size_t>(row)] != 0;
}

void RootsWithChildren::Recount(const Node* root) {
    marks_[static_cast<std::size_t>(tree_.SiblingIndex(root))] = tree_.ChildCount(root) > 0;
}

void RootsWithChildren::AfterInsert(Node* node) {
    if (!known_) return;
    const Node* parent = tree_.NodeParent(node);
    if (!parent) {
        // A new root, maybe with its subtree already.
        marks_.insert(marks_.begin() + tree_.SiblingIndex(node), tree_.ChildCount(node) > 0);
    } else if (IsRoot(parent)) {
        // A node put under a root means that root now has a child.
        marks_[static_cast<std::size_t>(tree_.SiblingIndex(parent))] = 1;
    }
}

void RootsWithChildren::BeforeRemove(Node* parent, int first, int last) {
    // Only root removals shift marks; a removal under a parent is settled by a recount in
    // AfterRemove.
    removedFirst_ = parent ? -1 : first;
    removedLast_ = parent ? -1 : last;
}

void RootsWithChildren::AfterRemove(Node* parent) {
    if (!known_) return;
    if (!parent) {
        marks_.erase(marks_.begin() + removedFirst_, marks_.begin() + removedLast_ + 1);
    } else if (IsRoot(parent)) {
        Recount(parent);
    }
}

void RootsWithChildren::BeforeMove(Node* node, Node*) {
    movedFrom_ = tree_.NodeParent(node);
    movedRow_ = tree_.SiblingIndex(node);
}

void RootsWithChildren::AfterMove(Node* node) {
    if (!known_) return;
    // The old place first, so that the marks follow the roots' order again before any root
    // is looked up by its row.
    if (!movedFrom_) marks_.erase(marks_.begin() + movedRow_);
    const Node* parent = tree_.NodeParent(node);
    if (!parent)
        marks_.insert(marks_.begin() + tree_.SiblingIndex(node), tree_.ChildCount(node) > 0);
    // The recounts find marks by current sibling index. For example, a root moved under another
    // root loses its own mark and sets its new parent's.
    if (IsRoot(movedFrom_)) Recount(movedFrom_);
    if (IsRoot(parent)) Recount(parent);
}

}  // namespace gw
