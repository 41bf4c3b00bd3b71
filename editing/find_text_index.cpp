/*
 * Keeps runs_, a list of byte ranges in the document's memory in absolute-index order, each
 * covering consecutive nodes whose texts lie end to end with CR LF between them. Find scans these
 * ranges. The tree's observer calls keep the runs in step: they cut runs with CutAt, lift them out
 * with Take and set them back with Put. Follows counts each change and drops the runs past
 * kChangesFollowed, so the next Find takes them again in one walk. last_ remembers where the
 * latest insertion ended, so that an insertion or removal right there needs no walk over runs_.
 */
#include "editing/find_text_index.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace gw {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool Holds(const Node* node, const SearchText& text) { return text.FoundIn(node->Text()); }

// The last node of top's subtree in absolute-index order.
const Node* LastNodeOf(const ConfigTree& tree, const Node* top) {
    // Following the last child down to a leaf gives the subtree's last node in pre-order; a leaf
    // top is its own last node.
    const Node* n = top;
    for (int count = tree.ChildCount(n); count > 0; count = tree.ChildCount(n))
        n = tree.ChildAt(n, count - 1);
    return n;
}

}  // namespace

FindTextIndex::FindTextIndex(ConfigTree& tree) : tree_(tree) { tree_.AddObserver(this); }

FindTextIndex::~FindTextIndex() { tree_.RemoveObserver(this); }

// ---- Keeping the runs in step ------------------------------------------------------------

std::vector<FindTextIndex::Run> FindTextIndex::RunsOf(const Node* top) const {
    std::vector<Run> runs;
    tree_.ForEachTextRun(
        [&runs](const TextRun& run) {
            runs.push_back({run.count, run.begin, run.end});
        },
        top);
    return runs;
}

bool FindTextIndex::Follows() {
    if (stale_) return false;
    // The 33rd change since the runs were taken (kChangesFollowed is 32) lets them go; every later
    // change stops at the stale_ test until a Find rebuilds them.
    if (++changes_ <= kChangesFollowed) return true;
    LetGo();
    return false;
}

void FindTextIndex::LetGo() {
    stale_ = true;
    Forget();
    runs_.clear();
    moving_.clear();
}

void FindTextIndex::Rebuild() {
    runs_ = RunsOf(nullptr);
    stale_ = false;
    changes_ = 0;
    Forget();
}

void FindTextIndex::AfterClear() { LetGo(); }

// Walks the runs summing their counts. Example: one run of 5 nodes and 2 nodes just inserted at
// index 3, so CutAt(3, 2). Node 3 in the runs' numbering is NodeAt(5) in the tree. The run splits
// into 3 nodes ending 2 bytes before that text and a run of 2 starting at it. An i past every run
// returns runs_.size().
std::size_t FindTextIndex::CutAt(int i, int shift) {
    int first = 0;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        if (i == first) return r;
        Run& run = runs_[r];
        if (i < first + run.count) {
            // The run's nodes lie side by side: the cut falls on the CR LF before node i.
            const char* start = tree_.NodeAt(i + shift)->Text().data();
            const Run behind{first + run.count - i, start, run.end};
            run.count = i - first;
            run.end = start - 2;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, behind);
            return r + 1;
        }
        first += run.count;
    }
    return runs_.size();
}

std::vector<FindTextIndex::Run> FindTextIndex::Take(int first, int count) {
    const auto from = static_cast<std::ptrdiff_t>(CutAt(first));
    // The second cut counts in the same numbering as the first, since cutting changes no total;
    // the runs between the two places then cover exactly nodes [first, first + count).
    const auto to = static_cast<std::ptrdiff_t>(CutAt(first + count));
    std::vector<Run> taken(runs_.begin() + from, runs_.begin() + to);
    runs_.erase(runs_.begin() + from, runs_.begin() + to);
    return taken;
}

void FindTextIndex::Put(int at, std::vector<Run> runs) {
    // The tree holds the new nodes already: the node that stood at `at` now stands behind them.
    int count = 0;
    for (const Run& run : runs) count += run.count;
    // Shifting by count reads the node that stood at `at` from its place behind the new nodes, as
    // in CutAt's example.
    const auto place = static_cast<std::ptrdiff_t>(CutAt(at, count));
    runs_.insert(runs_.begin() + place, runs.begin(), runs.end());
}

void FindTextIndex::AfterInsert(Node* node) {
    if (!Follows()) return;
    std::vector<Run> runs = RunsOf(node);
    const std::size_t added = runs.size();
    const Node* end = LastNodeOf(tree_, node);
    const int size = node->SubtreeSize();
    if (last_.node && tree_.Predecessor(node) == last_.node) {
        // Right behind the node the last insertion ended with, which ends a run.
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(last_.runEnd), runs.begin(),
                     runs.end());
        // The fast path's index matches the other path's: here at equals last_.index + 1, so at +
        // size - 1 is last_.index + size.
        last_ = {end, last_.index + size, last_.runEnd + added};
        return;
    }
    const int at = tree_.AbsoluteIndex(node);
    const auto place = static_cast<std::ptrdiff_t>(CutAt(at, size));
    runs_.insert(runs_.begin() + place, runs.begin(), runs.end());
    // place + added is the place behind the inserted runs, where an insertion right behind end
    // will go next.
    last_ = {end, at + size - 1, static_cast<std::size_t>(place) + added};
}

void FindTextIndex::BeforeRemove(Node* parent, int first, int last) {
    if (!Follows()) return;
    Node* node = tree_.ChildAt(parent, first);
    if (first == last && node == last_.node && tree_.ChildCount(node) == 0) {
        // The node an insertion ended with, the last of its run: the run loses it.
        Run& run = runs_[last_.runEnd - 1];
        const Node* before = tree_.Predecessor(node);
        if (run.count == 1) {
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(last_.runEnd) - 1);
            last_ = {before, last_.index - 1, last_.runEnd - 1};
        } else {
            --run.count;
            // The run now ends at the CR LF in front of the removed text, which is right behind
            // its predecessor's text.
            run.end = node->Text().data() - 2;
            last_ = {before, last_.index - 1, last_.runEnd};
        }
        // With no predecessor there is no node left for last_ to name, so it is cleared.
        if (!before) Forget();
        return;
    }
    Forget();
    int count = 0;
    // The subtree sizes of rows first to last add up to the nodes removed, which stand
    // consecutively from node's absolute index on.
    for (int row = first; row <= last; ++row) count += tree_.ChildAt(parent, row)->SubtreeSize();
    Take(tree_.AbsoluteIndex(node), count);
}

void FindTextIndex::BeforeMove(Node* node, Node*) {
    if (!Follows()) return;
    Forget();
    // The subtree's runs wait in moving_ until AfterMove puts them back at the new index.
    moving_ = Take(tree_.AbsoluteIndex(node), node->SubtreeSize());
}

void FindTextIndex::AfterMove(Node* node) {
    // When Follows let the runs go in BeforeMove, stale_ is set and this call does nothing.
    if (stale_) return;
    Put(tree_.AbsoluteIndex(node), std::move(moving_));
    moving_.clear();
}

void FindTextIndex::BeforeTextChange(Node* node) {
    if (!Follows()) return;
    Forget();
    changing_ = tree_.AbsoluteIndex(node);
    // The node's one-node run comes out while the tree still holds the old text. TextChanged then
    // puts in a run of the new text alone, since its bytes need not lie beside its neighbours'.
    Take(changing_, 1);
}

void FindTextIndex::TextChanged(Node* node) {
    if (stale_) return;
    const std::string_view text = node->Text();
    // Put shifts by 1 because runs_ now lacks the changed node: index changing_ in the runs'
    // numbering is changing_ + 1 in the tree.
    Put(changing_, {Run{1, text.data(), text.data() + text.size()}});
}

// ---- Searching ---------------------------------------------------------------------------

int FindTextIndex::NodeHolding(int first, int count, const char* at) const {
    // The last node of the run whose text starts at or before `at`.
    int low = first;
    int high = first + count - 1;
    while (low < high) {
        // Rounding the middle up keeps low moving when high is low + 1. The comparison needs a
        // run's texts to lie in rising address order.
        const int middle = low + (high - low + 1) / 2;
        if (tree_.NodeAt(middle)->Text().data() <= at)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

long FindTextIndex::FirstIn(int first, int last, const SearchText& text) const {
    // A search text that would not find its matches in texts laid end to end is looked for
    // text by text.
    const bool byNode = !text.SearchableJoined();
    int runFirst = 0;
    for (const Run& run : runs_) {
        // runLast is exclusive: the run covers nodes [runFirst, runLast).
        const int runLast = runFirst + run.count;
        if (runFirst >= last) break;
        if (runLast > first) {
            const int low = std::max(first, runFirst);
            const int high = std::min(last, runLast);
            if (byNode) {
                for (int node = low; node < high; ++node)
                    if (Holds(tree_.NodeAt(node), text)) return node;
            } else {
                const char* begin = low == runFirst ? run.begin : tree_.NodeAt(low)->Text().data();
                // Stopping 2 bytes before node high's text leaves out the CR LF in front of the
                // first node outside the range.
                const char* end = high == runLast ? run.end : tree_.NodeAt(high)->Text().data() - 2;
                const std::string_view bytes(begin, static_cast<std::size_t>(end - begin));
                if (const std::size_t at = text.FindIn(bytes); at != npos)
                    return NodeHolding(low, high - low, begin + at);
            }
        }
        runFirst = runLast;
    }
    return -1;
}

long FindTextIndex::LastIn(int first, int last, const SearchText& text) const {
    const bool byNode = !text.SearchableJoined();
    // Counting down from the node count needs runs_ to cover every node; Find ensures this by
    // rebuilding when stale.
    int runLast = tree_.NodeCount();
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        const int runFirst = runLast - run->count;
        if (runLast <= first) break;
        if (runFirst < last) {
            const int low = std::max(first, runFirst);
            const int high = std::min(last, runLast);
            if (byNode) {
                for (int node = high; node-- > low;)
                    if (Holds(tree_.NodeAt(node), text)) return node;
            } else {
                const char* begin = low == runFirst ? run->begin : tree_.NodeAt(low)->Text().data();
                const char* end =
                    high == runLast ? run->end : tree_.NodeAt(high)->Text().data() - 2;
                const std::string_view bytes(begin, static_cast<std::size_t>(end - begin));
                if (const std::size_t at = text.FindLastIn(bytes); at != npos)
                    return NodeHolding(low, high - low, begin + at);
            }
        }
        runLast = runFirst;
    }
    return -1;
}

std::optional<NodeMatch> FindTextIndex::Find(const Node* from, const SearchText& text,
                                             SearchDirection direction) {
    if (text.Empty() || tree_.NodeCount() == 0) return std::nullopt;
    // The runs are stale before the first search and after too many changes; one walk takes them
    // again.
    if (stale_) Rebuild();
    const int count = tree_.NodeCount();
    // The start node's place; none: before the first (forward) or behind the last (backward).
    const int start = from ? tree_.AbsoluteIndex(from) : -1;
    // From node 4 of 10 forward, nodes 5 to 9 are tried, then on wrapping 0 to 4, so from itself
    // comes last.
    if (direction == SearchDirection::Forward) {
        if (const long node = FirstIn(start + 1, count, text); node >= 0)
            return NodeMatch{tree_.NodeAt(static_cast<int>(node)), false};
        // With no start node, the first pass already covered every node, so there is nothing to
        // wrap to.
        if (start < 0) return std::nullopt;
        if (const long node = FirstIn(0, start + 1, text); node >= 0)
            return NodeMatch{tree_.NodeAt(static_cast<int>(node)), true};
        return std::nullopt;
    }
    // From node 4 of 10 backward, nodes 3 down to 0 are tried, then on wrapping 9 down to 4.
    const int before = start < 0 ? count : start;
    if (const long node = LastIn(0, before, text); node >= 0)
        return NodeMatch{tree_.NodeAt(static_cast<int>(node)), false};
    if (start < 0) return std::nullopt;
    if (const long node = LastIn(before, count, text); node >= 0)
        return NodeMatch{tree_.NodeAt(static_cast<int>(node)), true};
    return std::nullopt;
}

}  // namespace gw
