#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/config_tree.h"

namespace gw {

enum class SearchDirection { Forward, Backward };

// A search text as find matches it in GBK byte strings. Characters are counted the GBK way (a
// lead byte 0x81-0xFE and the byte after it are one character; every other byte, 0xFF and a
// lone lead byte at the end included, is one character), and a match always starts on a
// character: never on the trail byte of a pair. Single-byte ASCII letters ignore case, as the
// duplicate test folds them (gbk::FoldCase); every other byte must be equal, so two Chinese
// characters that differ only in their trail byte never match, even when one trail byte is an
// ASCII letter. An empty search text matches nowhere.
class SearchText {
public:
    explicit SearchText(std::string_view bytes);

    bool Empty() const { return folded_.empty(); }
    // Every match is this many bytes long.
    std::size_t Size() const { return folded_.size(); }

    // The byte offset of the first match in text that starts at or after byte `from`; npos
    // when there is none.
    std::size_t FindIn(std::string_view text, std::size_t from = 0) const;
    // The byte offset of the last match in text that starts before byte `before`; npos when
    // there is none.
    std::size_t FindLastIn(std::string_view text,
                           std::size_t before = std::string_view::npos) const;
    bool FoundIn(std::string_view text) const { return FindIn(text) != std::string_view::npos; }
    // The last character is a lone lead byte: such a text can only match at the end of a text.
    bool EndsInLoneLead() const { return endsInLoneLead_; }
    // The text holds a CR or an LF byte.
    bool HasLineBreakByte() const {
        return folded_.find_first_of("\r\n") != std::string::npos;
    }

private:
    // Calls onMatch(offset) for each match starting in [from, end), in order, until it
    // returns true; returns that offset, or npos.
    template <typename OnMatch>
    std::size_t Scan(std::string_view text, std::size_t from, std::size_t end,
                     OnMatch&& onMatch) const;
    bool MatchesAt(const unsigned char* text, std::size_t size, std::size_t at) const;

    std::string folded_;           // ASCII letters of single-byte characters in lower case
    bool endsInLoneLead_ = false;  // the last character is a lead byte without its trail
    std::size_t anchor_ = 0;       // the needle's byte that candidates are looked for by
    bool anchorFolds_ = false;     // that byte is a letter matched in either case
};

// One match in a list of lines: the line, the byte offset of the match in it, and whether the
// search went past the end (or, backwards, the start) and went on from the other end.
struct LineMatch {
    std::size_t line = 0;
    std::size_t offset = 0;
    bool wrapped = false;
};

// Finds text in lines 0 .. count-1, lineAt(i) giving the bytes of line i. Forward, the search
// starts at the first match at or after byte `offset` of line `line`; backward, at the last
// match before it. It goes on line by line to the end (the start), then once around from the
// other end back to where it began.
template <typename LineAt>
std::optional<LineMatch> FindInLines(const SearchText& text, std::size_t count, LineAt&& lineAt,
                                     std::size_t line, std::size_t offset,
                                     SearchDirection direction) {
    constexpr std::size_t npos = std::string_view::npos;
    if (text.Empty() || count == 0) return std::nullopt;
    if (line >= count) {
        line = count - 1;
        offset = npos;
    }
    const bool forward = direction == SearchDirection::Forward;
    // The line where the search starts is searched in two parts: behind the start first, the
    // part before it last, after wrapping around.
    if (const std::size_t at =
            forward ? text.FindIn(lineAt(line), offset) : text.FindLastIn(lineAt(line), offset);
        at != npos)
        return LineMatch{line, at, false};
    std::size_t i = line;
    bool wrapped = false;
    for (std::size_t step = 1; step < count; ++step) {
        if (forward) {
            if (++i == count) i = 0, wrapped = true;
        } else {
            if (i-- == 0) i = count - 1, wrapped = true;
        }
        if (const std::size_t at = forward ? text.FindIn(lineAt(i)) : text.FindLastIn(lineAt(i));
            at != npos)
            return LineMatch{i, at, wrapped};
    }
    // Back at the start line: a match left there lies in the part not searched yet.
    const std::string_view start = lineAt(line);
    const std::size_t at = forward ? text.FindIn(start) : text.FindLastIn(start);
    if (at == npos) return std::nullopt;
    return LineMatch{line, at, true};
}

// A node whose text holds a match, and whether the search wrapped around to find it.
struct NodeMatch {
    Node* node = nullptr;
    bool wrapped = false;
};

// The plain walk that FindTextIndex must agree with: tests and the benchmarks compare the two.
// Finds the next (or previous) node in absolute-index order whose text holds a match. The
// search starts at the node after (before) `from`, or at the first (last) node when `from` is
// null, goes to the end (start) of the tree, then once around from the other end up to and
// including `from`. It follows the tree's parent, child and sibling links and builds no string.
std::optional<NodeMatch> FindNode(const ConfigTree& tree, const Node* from, const SearchText& text,
                                  SearchDirection direction);

// The same answers as FindNode, from the texts as they lie in the document's memory: most of
// a document read from a file is a few runs of bytes, every text followed by CR LF, so that a
// search runs at the speed of a scan over the document's bytes instead of hopping from node to
// node, and nothing is copied. The runs are kept in step with every change of the tree (an
// insertion, removal or move cuts a run and puts the changed nodes' runs in; a new text is a
// run of its own), so the first search after an edit costs what any search costs.
class FindTextIndex final : private TreeObserver {
public:
    explicit FindTextIndex(ConfigTree& tree);
    ~FindTextIndex() override;
    FindTextIndex(const FindTextIndex&) = delete;
    FindTextIndex& operator=(const FindTextIndex&) = delete;

    std::optional<NodeMatch> Find(const Node* from, const SearchText& text,
                                  SearchDirection direction);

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
    std::vector<Run> runs_;    // in absolute-index order, covering every node
    std::vector<Run> moving_;  // the runs of a subtree being moved
    int changing_ = -1;        // the node whose text is being changed
    Last last_;
};

}  // namespace gw
