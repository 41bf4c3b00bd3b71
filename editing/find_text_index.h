#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "document/config_tree.h"
#include "editing/text_search.h"

namespace gw {

// A node whose text holds a match, and whether the search wrapped around to find it.
struct NodeMatch {
    Node* node = nullptr;
    bool wrapped = false;
};

// Find over a tree's texts, from the texts as they lie in the document's memory: most of a
// document read from a file is a few runs of bytes, every text followed by CR LF, so that a
// search runs at the speed of a scan over the document's bytes instead of hopping from node to
// node, and nothing is copied.
//
// Find gives the next (or previous) node in absolute-index order whose text holds a match. The
// search starts at the node after (before) `from`, or at the first (last) node when `from` is
// null, goes to the end (start) of the tree, then once around from the other end up to and
// including `from`.
//
// The runs follow the tree's changes while they are few (an insertion, removal or move cuts a
// run and puts the changed nodes' runs in; a new text is a run of its own), so that the first
// search after an edit costs what any search costs. A command over many rows would pay a walk
// over the runs for each of them: past a few changes the index lets the runs go and takes
// them again from the tree at the next search, one walk for the whole command, so that every
// change costs the same small constant.
class FindTextIndex final : private TreeObserver {
public:
    explicit FindTextIndex(ConfigTree& tree);
    ~FindTextIndex() override;
    FindTextIndex(const FindTextIndex&) = delete;
    FindTextIndex& operator=(const FindTextIndex&) = delete;

    std::optional<NodeMatch> Find(const Node* from, const SearchText& text,
                                  SearchDirection direction);

    // How many changes the runs follow before they are taken anew at the next search.
    static constexpr int kChangesFollowed = 32;

private:
    struct Run {
        int count;
        const char* begin;
        const char* end;
    };
    // The first (last) node in [first, last) holding a match, or -1.
    long FirstIn(int first, int last, const SearchText& text) const;
    long LastIn(int first, int last, const SearchText& text) const;
    // The match at byte `at` of run `run`, whose first node is `first`: the node holding it.
    int NodeHolding(int first, int count, const char* at) const;
    // Makes node index i (as the tree numbers its nodes now, shifted by `shift` for those
    // behind an insertion) start a run, and returns that run's place.
    std::size_t CutAt(int i, int shift = 0);
    std::vector<Run> Take(int first, int count);
    void Put(int at, std::vector<Run> runs);
    std::vector<Run> RunsOf(const Node* top) const;

    // Whether the runs are to follow the change about to be made: false once they are stale,
    // and once this change is one too many (then they become stale).
    bool Follows();
    void LetGo();
    void Rebuild();

    void AfterInsert(Node* node) override;
    void BeforeRemove(Node* parent, int first, int last) override;
    void BeforeMove(Node* node, Node* newParent) override;
    void AfterMove(Node* node) override;
    void AfterClear() override;
    void BeforeTextChange(Node* node) override;
    void TextChanged(Node* node) override;

    // Where the last insertion ended (or a removal began): a node, its index, and the place in
    // runs_ behind the run it ends. Commands insert and undo removes node after node in order,
    // so the next change usually lies right there and needs no walk to find its place.
    struct Last {
        const Node* node = nullptr;
        int index = 0;
        std::size_t runEnd = 0;
    };
    void Forget() { last_ = {}; }

    ConfigTree& tree_;
    std::vector<Run> runs_;    // in absolute-index order, covering every node, unless stale_
    std::vector<Run> moving_;  // the runs of a subtree being moved
    int changing_ = -1;        // the node whose text is being changed
    bool stale_ = true;        // runs_ no longer follow the tree; the next search takes them anew
    int changes_ = 0;          // changes followed since the runs were taken
    Last last_;
};

}  // namespace gw
