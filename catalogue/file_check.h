#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/config_tree.h"

// A check of the document for what the game's module would misread: an entry twice, a key
// twice in one entry, flag and level values it does not know, malformed codes, unknown keys,
// names and codes that differ from the catalogue's, entries left open, property lines under no
// entry, bytes that are no GBK character. No toolkit: the window and the command line only
// show its findings.
namespace gw {

// The kinds, numbered as the README lists them; the window shows one icon per kind.
enum class FindingKind : int {
    DuplicateEntry = 1,     // an entry line that stood before (letter case ignored)
    RepeatedKey = 2,        // a key more than once in one entry
    FlagValue = 3,          // a flag line whose value is not exactly 0 or 1
    LevelValue = 4,         // a level line whose value is none of the eight level names
    CodeForm = 5,           // a code line that is not Code="..." with one to three characters
    UnknownKey = 6,         // a key that no item knows
    CatalogueMismatch = 7,  // a catalogue item's name with another code, or a name near one
    OpenEntry = 8,          // an entry without its closing empty line; a line under no entry
    NotGbk = 9,             // bytes in a name or heading that are no GBK character
};

// A change that puts a finding right without a doubt.
struct FindingFix {
    enum class Action {
        SetText,          // the row gets text
        RemoveLine,       // the row goes (a line repeated with the same value)
        AppendEmptyLine,  // the row (an entry) gets an empty last line
    };
    Action action = Action::SetText;
    std::string text;
};

struct Finding {
    FindingKind kind = FindingKind::DuplicateEntry;
    Node* row = nullptr;
    // The row's line as the file holds it: its absolute index + 1, the line Preview and Save
    // give it.
    int line = 0;
    std::string message;  // GBK bytes, like every text of the document
    std::optional<FindingFix> fix;
};

// Whether a finding of this kind makes the module read the file other than its user meant
// (kinds 1 to 4), which Save reports.
constexpr bool Misreads(FindingKind kind) { return static_cast<int>(kind) <= 4; }

// The findings of a tree, kept in step with it through its observer: every change rechecks
// only the rows it touches (a changed line and its entry, an inserted or removed subtree), so a
// flag toggle in a document of a million lines costs as much as in one of ten. Reading a file
// (any clear) checks the whole tree again in one walk.
class FileCheck final : private TreeObserver {
public:
    explicit FileCheck(ConfigTree& tree);
    ~FileCheck() override;
    FileCheck(const FileCheck&) = delete;
    FileCheck& operator=(const FileCheck&) = delete;

    // Every finding in file order (by line, then kind). Costs the findings, not the document.
    // firstLine: the number of the tree's first line (0 when the file's own lines begin with
    // the second, behind a banner that reading put in front).
    std::vector<Finding> Findings(int firstLine = 1) const;
    // Grows with every change that may have changed the findings.
    std::uint64_t Version() const { return version_; }

    // A finding as the check keeps it: its line numbers are made when the findings are listed,
    // since every insertion above would change them. The numbers go into message at the given
    // offsets: the other row's line at otherAt, the row's own at ownAt.
    struct Kept {
        FindingKind kind;
        Node* row;
        Node* other = nullptr;
        std::string message;
        std::size_t otherAt = std::string::npos;
        std::size_t ownAt = std::string::npos;
        std::optional<FindingFix> fix{};
    };
    // What changed since the last call: the owners (entries, lines under no entry, entry lines
    // with a duplicate) whose findings may differ now, those still in the tree and those gone
    // from it, or all (the whole tree checked again). A list of the findings follows the check
    // by taking the rows of these owners away and putting in KeptFor each one still there.
    struct Changes {
        bool all = false;
        std::vector<const Node*> touched;  // still in the tree
        std::vector<const Node*> gone;     // out of the tree (perhaps deleted: not to be read)
    };
    Changes TakeChanges();
    // The findings owner holds now: an entry's with its lines', a loose line's, and the
    // duplicate found on an entry line itself. Costs owner's findings (a duplicate: the lines
    // of its name).
    std::vector<Kept> KeptFor(const Node* owner) const;
    // Every owner with the findings it holds, in no order.
    std::vector<std::pair<const Node*, Kept>> AllKept() const;
    // A kept finding with its line numbers, lineOf giving each node's line.
    template <typename LineOf>
    static Finding Resolve(const Kept& k, LineOf lineOf);

private:
    // The entry lines by the hash of their folded text, for the duplicate test.
    struct Slot {
        Node* node = nullptr;
        std::size_t hash = 0;
    };

    void CheckAll();
    // Checks node again as what it is now: an entry with its lines, or a line that stands
    // under no entry. A line of an entry is checked with its entry.
    void Recheck(Node* node);
    void CheckEntry(Node* entry, std::vector<Kept>& out) const;
    // The full pass's way through an entry: true when CheckEntry would find nothing in it,
    // found in one pass over its lines' bytes; false when it might find something (CheckEntry
    // then says what). hash: the FoldedHash of the entry's text. nested: whether a line of it
    // has lines of its own or is an entry line, which the walk must then visit.
    bool EntryIsClean(const Node* entry, std::size_t hash, bool& nested) const;
    void CheckLoose(Node* node, std::vector<Kept>& out) const;
    void Forget(const Node* node) {
        kept_.erase(node);
        Touch(node);
    }
    void Touch(const Node* node) {
        if (!checkingAll_) touched_.insert(node);
    }
    std::optional<Kept> DuplicateOn(const Node* node) const;

    void AddEntryLine(Node* node, std::size_t hash);
    void RemoveEntryLine(const Node* node);
    void Place(Node* node, std::size_t hash);
    void CountShared(std::size_t hash);

    void AfterInsert(Node* node) override;
    void BeforeRemove(Node* parent, int first, int last) override;
    void AfterRemove(Node* parent) override;
    void BeforeMove(Node* node, Node* newParent) override;
    void AfterMove(Node* node) override;
    void BeforeClear() override;
    void AfterClear() override;
    void BeforeTextChange(Node* node) override;
    void TextChanged(Node* node) override;
    bool WantsEntryLines() const override { return true; }

    ConfigTree& tree_;
    std::unordered_map<const Node*, std::vector<Kept>> kept_;
    // Open addressing with linear probing; at most three slots in four are taken.
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    // The hashes that more than one entry line has, with how many have each.
    std::unordered_map<std::size_t, int> shared_;
    Node* movedFrom_ = nullptr;  // the parent a moving node leaves
    bool wasEntry_ = false;      // the node whose text changes was an entry line
    std::uint64_t version_ = 0;
    // Since the last TakeChanges.
    std::unordered_set<const Node*> touched_;
    std::unordered_set<const Node*> gone_;
    bool all_ = false;
    bool checkingAll_ = false;
};

template <typename LineOf>
Finding FileCheck::Resolve(const Kept& k, LineOf lineOf) {
    Finding f{k.kind, k.row, lineOf(k.row), k.message, k.fix};
    // The numbers go in from the back, so that the front offset stays right.
    const int other = k.otherAt != std::string::npos ? lineOf(k.other) : 0;
    if (k.otherAt != std::string::npos && k.ownAt != std::string::npos && k.ownAt > k.otherAt) {
        f.message.insert(k.ownAt, std::to_string(f.line));
        f.message.insert(k.otherAt, std::to_string(other));
    } else {
        if (k.otherAt != std::string::npos) f.message.insert(k.otherAt, std::to_string(other));
        if (k.ownAt != std::string::npos) f.message.insert(k.ownAt, std::to_string(f.line));
    }
    return f;
}

// The findings of tree as a fresh check makes them.
std::vector<Finding> CheckTree(ConfigTree& tree);

// Applies the fixes of findings (those that have one) to tree; a row that goes takes no other
// fix. Returns how many findings were fixed. The findings must be of tree as it is.
int ApplyFixes(ConfigTree& tree, const std::vector<Finding>& findings);

}  // namespace gw
