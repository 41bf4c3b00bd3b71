#include "editing/text_search.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/gbk_text.h"

namespace gw {

namespace {

constexpr std::size_t npos = std::string_view::npos;

constexpr bool IsLower(unsigned char b) { return b >= 'a' && b <= 'z'; }

// Whether byte `at` starts a character, knowing that byte `known` (<= at) does. GBK does not
// resynchronise by itself, but every byte that is no lead byte ends a character (a single
// byte, or the trail of a pair), so a run of lead bytes behind such a byte pairs off from its
// start: `at` starts a character when an even number of lead bytes stands between them.
bool StartsCharacter(const unsigned char* text, std::size_t known, std::size_t at) {
    std::size_t run = at;
    while (run > known && gbk::IsLeadByte(text[run - 1])) --run;
    return (at - run) % 2 == 0;
}

// How common a byte is in configuration text, roughly: higher is more common. A letter that
// folds counts both its cases. The text's own layout makes "=", quotes and brackets common.
int ByteRank(unsigned char b, bool folds) {
    static constexpr std::string_view kLetters = "zqxjkvbpygfwmucldrhsnioate";  // rare first
    if (folds) return 10 + static_cast<int>(kLetters.find(static_cast<char>(b)));
    if (b >= 'A' && b <= 'Z')
        return 5 + static_cast<int>(kLetters.find(static_cast<char>(b | 0x20))) / 2;
    if (b == ' ' || b == '=' || b == '"' || b == '[' || b == ']' || b == '-' || b == ';') return 40;
    if (b >= '0' && b <= '9') return 20;
    if (b >= 0x80) return 15;
    return 3;  // other punctuation and control bytes
}

}  // namespace

SearchText::SearchText(std::string_view bytes) : folded_(gbk::FoldCase(bytes)) {
    // The last character is a lone lead byte when the bytes before it pair off.
    if (!folded_.empty()) {
        std::size_t last = 0;
        for (std::size_t i = 0; i < folded_.size(); i += gbk::CharLength(folded_, i)) last = i;
        endsInLoneLead_ = gbk::IsLeadByte(static_cast<unsigned char>(folded_[last])) &&
                          last + 1 == folded_.size();
        // The byte to look for first: the one rarest in such files, by a rough rank.
        int rarest = 1 << 30;
        for (std::size_t i = 0; i < folded_.size(); i += gbk::CharLength(folded_, i)) {
            for (std::size_t j = i; j < i + gbk::CharLength(folded_, i); ++j) {
                const unsigned char b = static_cast<unsigned char>(folded_[j]);
                const bool folds = j == i && IsLower(b) && gbk::CharLength(folded_, i) == 1;
                const int rank = ByteRank(b, folds);
                if (rank <= rarest) {  // ties go to the later byte
                    rarest = rank;
                    anchor_ = j;
                    anchorFolds_ = folds;
                }
            }
        }
    }
}

bool SearchText::MatchesAt(const unsigned char* text, std::size_t size, std::size_t at) const {
    const auto* needle = reinterpret_cast<const unsigned char*>(folded_.data());
    const std::size_t length = folded_.size();
    if (size - at < length) return false;
    // The text's characters line up with the needle's: `at` starts a character, and equal
    // bytes split into characters the same way. Only the needle's single-byte characters can
    // be letters to fold; the trail byte of a pair is compared exactly, whatever it is.
    for (std::size_t j = 0; j < length; ++j) {
        const unsigned char n = needle[j];
        const unsigned char t = text[at + j];
        if (gbk::IsLeadByte(n) && j + 1 < length) {
            if (t != n || text[at + j + 1] != needle[j + 1]) return false;
            ++j;
        } else if (IsLower(n)) {
            if ((t | 0x20) != n) return false;
        } else if (t != n) {
            return false;
        }
    }
    // A lone lead byte of the needle is one character: in the text it must be one as well,
    // not the first half of a pair.
    return !endsInLoneLead_ || at + length == size;
}

template <typename OnMatch>
std::size_t SearchText::Scan(std::string_view view, std::size_t from, std::size_t end,
                             OnMatch&& onMatch) const {
    if (folded_.empty()) return npos;
    const auto* text = reinterpret_cast<const unsigned char*>(view.data());
    const std::size_t size = view.size();
    if (size < folded_.size()) return npos;
    end = std::min(end, size - folded_.size() + 1);
    if (from >= end) return npos;
    // Candidates come from the needle's rarest byte, looked for with memchr, which is many
    // times faster than a loop over the bytes; a letter is looked for in both cases, the next
    // place of either kept and the nearer one taken. A candidate start is where the needle
    // would begin.
    const std::size_t k = anchor_;
    const unsigned char byte = static_cast<unsigned char>(folded_[k]);
    const unsigned char other = anchorFolds_ ? static_cast<unsigned char>(byte & ~0x20) : byte;
    const std::size_t stop = end + k;  // anchors of starts before `end`
    const auto next = [&](unsigned char b, std::size_t at) {
        const void* hit = at < stop ? std::memchr(text + at, b, stop - at) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - text) : stop;
    };
    std::size_t nextByte = next(byte, from + k);
    std::size_t nextOther = anchorFolds_ ? next(other, from + k) : stop;
    std::size_t known = 0;  // a character start at or before every candidate
    for (;;) {
        const std::size_t anchor = std::min(nextByte, nextOther);
        if (anchor >= stop) break;
        if (anchor == nextByte)
            nextByte = next(byte, anchor + 1);
        else
            nextOther = next(other, anchor + 1);
        const std::size_t at = anchor - k;
        if (!StartsCharacter(text, known, at)) {
            known = at + 1;  // `at` is a trail byte, so a character starts behind it
            continue;
        }
        known = at;
        if (MatchesAt(text, size, at) && onMatch(at)) return at;
    }
    return npos;
}

std::size_t SearchText::FindIn(std::string_view text, std::size_t from) const {
    return Scan(text, from, npos, [](std::size_t) { return true; });
}

std::size_t SearchText::FindLastIn(std::string_view text, std::size_t before) const {
    std::size_t last = npos;
    Scan(text, 0, before, [&](std::size_t at) {
        last = at;
        return false;
    });
    return last;
}

namespace {

// Whether the node's text holds a match; the length test spares the call for short lines,
// which most lines of a document are.
bool Holds(const Node* node, const SearchText& text) {
    const std::string_view bytes = node->Text();
    return bytes.size() >= text.Size() && text.FoundIn(bytes);
}

// Walks the nodes forward in absolute-index order, from the one after `from` (null: from the
// first), until visit(node) returns true or the last node is passed. A stack of the levels
// being walked, each a parent and its next child, takes two calls into the tree per node,
// fewer than stepping to the next node by its links or by NodeAt.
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

// The node before `node` in absolute-index order, or null before the first one.
Node* PreviousNode(const ConfigTree& tree, const Node* node) {
    const int index = tree.SiblingIndex(node);
    Node* parent = tree.NodeParent(node);
    if (index == 0) return parent;
    Node* n = tree.ChildAt(parent, index - 1);
    for (int count = tree.ChildCount(n); count > 0; count = tree.ChildCount(n))
        n = tree.ChildAt(n, count - 1);
    return n;
}

// The last node of top's subtree in absolute-index order.
const Node* LastNodeOf(const ConfigTree& tree, const Node* top) {
    const Node* n = top;
    for (int count = tree.ChildCount(n); count > 0; count = tree.ChildCount(n))
        n = tree.ChildAt(n, count - 1);
    return n;
}

Node* LastNode(const ConfigTree& tree) {
    if (tree.RootCount() == 0) return nullptr;
    Node* n = tree.RootAt(tree.RootCount() - 1);
    for (int count = tree.ChildCount(n); count > 0; count = tree.ChildCount(n))
        n = tree.ChildAt(n, count - 1);
    return n;
}

}  // namespace

std::optional<NodeMatch> FindNode(const ConfigTree& tree, const Node* from, const SearchText& text,
                                  SearchDirection direction) {
    if (text.Empty() || tree.NodeCount() == 0) return std::nullopt;
    if (direction == SearchDirection::Forward) {
        if (Node* node = WalkForward(tree, from, [&](const Node* n) { return Holds(n, text); }))
            return NodeMatch{node, false};
        if (!from) return std::nullopt;
        // Around from the first node, up to and including `from`.
        Node* node =
            WalkForward(tree, nullptr, [&](const Node* n) { return n == from || Holds(n, text); });
        if (node && Holds(node, text)) return NodeMatch{node, true};
        return std::nullopt;
    }
    // Backward, by the tree's links: from the node before `from` to the first, then around
    // from the last node up to and including `from`.
    Node* wrapTo = LastNode(tree);
    Node* n = from ? PreviousNode(tree, from) : wrapTo;
    bool wrapped = false;
    for (int left = tree.NodeCount(); left > 0; --left) {
        if (!n) {
            n = wrapTo;
            wrapped = true;
        }
        if (Holds(n, text)) return NodeMatch{n, wrapped};
        n = PreviousNode(tree, n);
    }
    return std::nullopt;
}

FindTextIndex::FindTextIndex(ConfigTree& tree) : tree_(tree) {
    tree_.AddObserver(this);
    AfterClear();
}

FindTextIndex::~FindTextIndex() { tree_.RemoveObserver(this); }

// ---- Keeping the runs in step ------------------------------------------------------------

std::vector<FindTextIndex::Run> FindTextIndex::RunsOf(const Node* top) const {
    std::vector<Run> runs;
    tree_.ForEachTextRun(
        [&runs](const TextRun& run) { runs.push_back({run.count, run.begin, run.end}); }, top);
    return runs;
}

void FindTextIndex::AfterClear() {
    Forget();
    runs_ = RunsOf(nullptr);
}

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
    const auto to = static_cast<std::ptrdiff_t>(CutAt(first + count));
    std::vector<Run> taken(runs_.begin() + from, runs_.begin() + to);
    runs_.erase(runs_.begin() + from, runs_.begin() + to);
    return taken;
}

void FindTextIndex::Put(int at, std::vector<Run> runs) {
    // The tree holds the new nodes already: the node that stood at `at` now stands behind them.
    int count = 0;
    for (const Run& run : runs) count += run.count;
    const auto place = static_cast<std::ptrdiff_t>(CutAt(at, count));
    runs_.insert(runs_.begin() + place, runs.begin(), runs.end());
}

void FindTextIndex::AfterInsert(Node* node) {
    std::vector<Run> runs = RunsOf(node);
    const std::size_t added = runs.size();
    const Node* end = LastNodeOf(tree_, node);
    const int size = node->SubtreeSize();
    if (last_.node && PreviousNode(tree_, node) == last_.node) {
        // Right behind the node the last insertion ended with, which ends a run.
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(last_.runEnd), runs.begin(),
                     runs.end());
        last_ = {end, last_.index + size, last_.runEnd + added};
        return;
    }
    const int at = tree_.AbsoluteIndex(node);
    const auto place = static_cast<std::ptrdiff_t>(CutAt(at, size));
    runs_.insert(runs_.begin() + place, runs.begin(), runs.end());
    last_ = {end, at + size - 1, static_cast<std::size_t>(place) + added};
}

void FindTextIndex::BeforeRemove(Node* parent, int first, int last) {
    Node* node = tree_.ChildAt(parent, first);
    if (first == last && node == last_.node && tree_.ChildCount(node) == 0) {
        // The node an insertion ended with, the last of its run: the run loses it.
        Run& run = runs_[last_.runEnd - 1];
        const Node* before = PreviousNode(tree_, node);
        if (run.count == 1) {
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(last_.runEnd) - 1);
            last_ = {before, last_.index - 1, last_.runEnd - 1};
        } else {
            --run.count;
            run.end = node->Text().data() - 2;
            last_ = {before, last_.index - 1, last_.runEnd};
        }
        if (!before) Forget();
        return;
    }
    Forget();
    int count = 0;
    for (int row = first; row <= last; ++row) count += tree_.ChildAt(parent, row)->SubtreeSize();
    Take(tree_.AbsoluteIndex(node), count);
}

void FindTextIndex::BeforeMove(Node* node, Node*) {
    Forget();
    moving_ = Take(tree_.AbsoluteIndex(node), node->SubtreeSize());
}

void FindTextIndex::AfterMove(Node* node) {
    Put(tree_.AbsoluteIndex(node), std::move(moving_));
    moving_.clear();
}

void FindTextIndex::BeforeTextChange(Node* node) {
    Forget();
    changing_ = tree_.AbsoluteIndex(node);
    Take(changing_, 1);
}

void FindTextIndex::TextChanged(Node* node) {
    const std::string_view text = node->Text();
    Put(changing_, {Run{1, text.data(), text.data() + text.size()}});
}

// ---- Searching ---------------------------------------------------------------------------

int FindTextIndex::NodeHolding(int first, int count, const char* at) const {
    // The last node of the run whose text starts at or before `at`.
    int low = first;
    int high = first + count - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (tree_.NodeAt(middle)->Text().data() <= at)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

long FindTextIndex::FirstIn(int first, int last, const SearchText& text) const {
    // A text with a CR or LF byte could match across the CR LF between two texts, and one that
    // ends in a lone lead byte matches only at the very end of a text: those are searched text
    // by text.
    const bool byNode = text.EndsInLoneLead() || text.HasLineBreakByte();
    int runFirst = 0;
    for (const Run& run : runs_) {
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
    const bool byNode = text.EndsInLoneLead() || text.HasLineBreakByte();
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
                const char* end = high == runLast ? run->end : tree_.NodeAt(high)->Text().data() - 2;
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
    const int count = tree_.NodeCount();
    // The start node's place; none: before the first (forward) or behind the last (backward).
    const int start = from ? tree_.AbsoluteIndex(from) : -1;
    if (direction == SearchDirection::Forward) {
        if (const long node = FirstIn(start + 1, count, text); node >= 0)
            return NodeMatch{tree_.NodeAt(static_cast<int>(node)), false};
        if (start < 0) return std::nullopt;
        if (const long node = FirstIn(0, start + 1, text); node >= 0)
            return NodeMatch{tree_.NodeAt(static_cast<int>(node)), true};
        return std::nullopt;
    }
    const int before = start < 0 ? count : start;
    if (const long node = LastIn(0, before, text); node >= 0)
        return NodeMatch{tree_.NodeAt(static_cast<int>(node)), false};
    if (start < 0) return std::nullopt;
    if (const long node = LastIn(before, count, text); node >= 0)
        return NodeMatch{tree_.NodeAt(static_cast<int>(node)), true};
    return std::nullopt;
}

}  // namespace gw
