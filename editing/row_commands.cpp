#include "editing/row_commands.h"

#include <optional>
#include <utility>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/gbk_text.h"
#include "document/shared_text.h"
#include "editing/item_editor.h"
#include "editing/ports.h"
#include "editing/property_lines.h"
#include "editing/selected_rows.h"

namespace gw {

namespace {

// "已修改 " and " 项" around the number of entries 设置属性 changed.
constexpr std::string_view kChangedBefore = "\xD2\xD1\xD0\xDE\xB8\xC4 ";
constexpr std::string_view kChangedAfter = " \xCF\xEE";

// "无法粘贴：条目只能粘贴到子类或条目下。" and the other reasons a paste goes nowhere.
constexpr std::string_view kNoPlaceForEntries =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xCC\xF5\xC4\xBF\xD6\xBB\xC4\xDC\xD5\xB3\xCC\xF9\xB5"
    "\xBD\xD7\xD3\xC0\xE0\xBB\xF2\xCC\xF5\xC4\xBF\xCF\xC2\xA1\xA3";
// "无法粘贴：子类只能粘贴到组或组内的行下。"
constexpr std::string_view kNoPlaceForSubgroups =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xD7\xD3\xC0\xE0\xD6\xBB\xC4\xDC\xD5\xB3\xCC\xF9\xB5"
    "\xBD\xD7\xE9\xBB\xF2\xD7\xE9\xC4\xDA\xB5\xC4\xD0\xD0\xCF\xC2\xA1\xA3";
// "无法粘贴：属性行只能粘贴到条目或条目的属性行上。"
constexpr std::string_view kNoPlaceForLines =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xCA\xF4\xD0\xD4\xD0\xD0\xD6\xBB\xC4\xDC\xD5\xB3\xCC"
    "\xF9\xB5\xBD\xCC\xF5\xC4\xBF\xBB\xF2\xCC\xF5\xC4\xBF\xB5\xC4\xCA\xF4\xD0\xD4\xD0\xD0\xC9\xCF"
    "\xA1\xA3";
// "无法粘贴：受保护的行不接受粘贴。"
constexpr std::string_view kProtectedTarget =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xCA\xDC\xB1\xA3\xBB\xA4\xB5\xC4\xD0\xD0\xB2\xBB\xBD"
    "\xD3\xCA\xDC\xD5\xB3\xCC\xF9\xA1\xA3";
// "无法粘贴：请先在树中选中要粘贴到的行。"
constexpr std::string_view kNoTarget =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xC7\xEB\xCF\xC8\xD4\xDA\xCA\xF7\xD6\xD0\xD1\xA1\xD6"
    "\xD0\xD2\xAA\xD5\xB3\xCC\xF9\xB5\xBD\xB5\xC4\xD0\xD0\xA1\xA3";
// "无法粘贴：剪贴板中没有可粘贴的行。"
constexpr std::string_view kNothingToPaste =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xBC\xF4\xCC\xF9\xB0\xE5\xD6\xD0\xC3\xBB\xD3\xD0\xBF"
    "\xC9\xD5\xB3\xCC\xF9\xB5\xC4\xD0\xD0\xA1\xA3";
// "已移动 " and " 项" around the number of rows a move by cut and paste put in.
constexpr std::string_view kMovedBefore = "\xD2\xD1\xD2\xC6\xB6\xAF ";
constexpr std::string_view kMovedAfter = " \xCF\xEE";
// "粘贴：新增 N 项，跳过 M 项（已经存在）", the summary of a paste that left out entries.
constexpr std::string_view kPasteSummaryBefore = "\xD5\xB3\xCC\xF9\xA3\xBA\xD0\xC2\xD4\xF6 ";
constexpr std::string_view kPasteSummaryMiddle = " \xCF\xEE\xA3\xAC\xCC\xF8\xB9\xFD ";
constexpr std::string_view kPasteSummaryAfter =
    " \xCF\xEE\xA3\xA8\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xA9";

// Where a pasted line goes, by what reading made of it: groups become roots, subgroups go
// under a group, entries and comments under a subgroup, every other line into an entry.
enum class PastedKind { Group, Subgroup, UnderSubgroup, IntoEntry };

PastedKind KindOf(std::string_view line) {
    if (IsGroupHeading(line)) return PastedKind::Group;
    if (IsSubgroupHeading(line)) return PastedKind::Subgroup;
    if (!line.empty() && (line[0] == '[' || line[0] == ';')) return PastedKind::UnderSubgroup;
    return PastedKind::IntoEntry;
}

// Reading puts only entry lines, and every one of them, into a tree starting with "[".
bool IsEntryLine(std::string_view line) { return !line.empty() && line[0] == '['; }

// The places around CurrentNode that take pasted lines; null where none does.
struct PastePlaces {
    bool roots = false;
    Node* group = nullptr;
    Node* subgroup = nullptr;
    Node* entry = nullptr;

    PastePlaces(const ConfigTree& tree, Node* current) {
        if (!current || IsProtectedRow(tree, current)) return;
        const auto taking = [&tree, current](int level) {
            Node* node = AncestorAtLevel(tree, current, level);
            return node && !IsProtectedRow(tree, node) ? node : nullptr;
        };
        roots = true;
        group = taking(0);
        subgroup = taking(1);
        entry = taking(2);
    }

    // Whether a line of this kind has a place; parent: where it goes (null: the root level).
    bool Takes(PastedKind kind, Node*& parent) const {
        switch (kind) {
            case PastedKind::Group: parent = nullptr; return roots;
            case PastedKind::Subgroup: parent = group; break;
            case PastedKind::UnderSubgroup: parent = subgroup; break;
            case PastedKind::IntoEntry: parent = entry; break;
        }
        return parent != nullptr;
    }
};

// The text read as Open reads a file: line breaks made CR LF, the text ended at a NUL, lines
// cut to their first 4,096 bytes, banner lines left out (the scratch tree's first root is the
// banner itself).
// Text whose line breaks are CR LF already is taken as it is, as Open takes such a file, and
// not even copied: the scratch tree lives only while the paste reads it (every row put in the
// document is a copy), and text outlives it, so its bytes are borrowed (16 MB not copied for a
// million entry lines).
void ReadPasted(std::string_view text, std::string_view banner, ConfigTree& scratch) {
    ParseConfigText(
        InNormalForm(text) ? SharedText(nullptr, text) : SharedText(NormaliseLineBreaks(text)),
        scratch, banner);
}

// The row in front of an entry's closing empty line, or behind its last line.
int RowBeforeClosingLine(const ConfigTree& tree, const Node* entry) {
    const int count = tree.ChildCount(entry);
    return count > 0 && tree.ChildAt(entry, count - 1)->Text().empty() ? count - 1 : count;
}

}  // namespace

RowCommands::RowCommands(ConfigTree& tree, ItemEditor& editor, ItemPanel& panel,
                         RowSelection& selection, MessageLog& log,
                         RowsDeleteConfirmation& confirmation)
    : tree_(tree),
      editor_(editor),
      panel_(panel),
      selection_(selection),
      log_(log),
      confirmation_(confirmation) {}

bool RowCommands::CanRemove() const {
    return editor_.CurrentNode() && !RemovableRows(tree_, selection_.SelectedRows()).empty();
}

void RowCommands::DeleteRows() {
    if (!editor_.CurrentNode()) return;
    const std::vector<Node*> rows = RemovableRows(tree_, selection_.SelectedRows());
    if (rows.empty()) return;
    panel_.SetEnabled(PanelControl::DeleteButton, false);
    if (confirmation_.ConfirmDeleteRows(static_cast<int>(rows.size()), LinesBelow(rows)))
        Remove(rows);
    panel_.SetEnabled(PanelControl::DeleteButton, true);
    editor_.TreeViewClickCheck();
}

void RowCommands::Remove(const std::vector<Node*>& rows) {
    Node* current = CurrentAfterRemoval(tree_, rows, editor_.CurrentNode());
    // The view lets go of the rows first: removing a selected or current row one at a time
    // would make it move its selection, and measure itself, once per row.
    selection_.SelectRows({}, nullptr);
    editor_.ClearCurrentNode();
    {
        const ConfigTree::Changes changes(tree_);
        for (Node* row : rows) tree_.RemoveNode(row);
    }
    if (current) selection_.SelectRows({current}, current);
}

std::string RowCommands::CopyRows() const {
    return RowsText(tree_, OutermostRows(tree_, selection_.SelectedRows()));
}

std::string RowCommands::CutRows() {
    if (!editor_.CurrentNode()) return {};
    const std::vector<Node*> rows = RemovableRows(tree_, selection_.SelectedRows());
    if (rows.empty()) return {};
    std::string text = RowsText(tree_, rows);
    Remove(rows);
    editor_.TreeViewClickCheck();
    return text;
}

namespace {

// Why a pasted line of this kind has no place around CurrentNode.
std::string_view NoPlaceFor(PastedKind kind) {
    switch (kind) {
        case PastedKind::Group: break;  // the roots take groups whenever anything is taken
        case PastedKind::Subgroup: return kNoPlaceForSubgroups;
        case PastedKind::UnderSubgroup: return kNoPlaceForEntries;
        case PastedKind::IntoEntry: return kNoPlaceForLines;
    }
    return kNoTarget;
}

// Appends a copy of node of scratch with its subtree behind parent's last child (parent null:
// as the last root); returns the copy. Copying leaves scratch as it is: taking its rows out one
// by one from the front would renumber the rows behind each, which costs the square of a large
// paste. Every entry (not within another) ends as an added entry ends: with exactly one closing
// empty line; of its trailing empty lines only the first is copied, and one is added to an
// entry that has none.
Node* AppendCopy(ConfigTree& tree, Node* parent, const ConfigTree& scratch, const Node* node,
                 bool inEntry = false) {
    Node* copy = tree.AppendChild(parent, node->Text());
    const int count = scratch.ChildCount(node);
    const bool entry = !inEntry && IsEntryLine(node->Text());
    int copied = count;
    bool closed = true;
    if (entry) {
        int lines = count;  // the children before the trailing empty lines
        while (lines > 0 && scratch.ChildAt(node, lines - 1)->Text().empty()) --lines;
        closed = lines < count;
        copied = closed ? lines + 1 : count;
    }
    for (int i = 0; i < copied; ++i)
        AppendCopy(tree, copy, scratch, scratch.ChildAt(node, i), inEntry || entry);
    if (!closed) tree.AppendChild(copy, "");
    return copy;
}

// A copy of the line text put in at row of parent; returns it.
Node* InsertLine(ConfigTree& tree, Node* parent, int row, std::string_view text) {
    ConfigTree line;
    HeldNode held = line.TakeNode(line.AppendChild(nullptr, text));
    Node* inserted = held.get();
    tree.InsertNode(parent, row, std::move(held));
    return inserted;
}

// The child of parent (null: a root) whose text is text, or null.
Node* ChildWithText(const ConfigTree& tree, const Node* parent, std::string_view text) {
    const int count = parent ? tree.ChildCount(parent) : tree.RootCount();
    for (int i = 0; i < count; ++i) {
        Node* child = parent ? tree.ChildAt(parent, i) : tree.RootAt(i);
        if (child->Text() == text) return child;
    }
    return nullptr;
}

}  // namespace

// The pasted text as Paste places it: read as Open reads a file, the banner and empty lines at
// the top level left out. Each entry is ended with one empty line as it is copied (AppendCopy).
// It may borrow the text's bytes (ReadPasted): it must not outlive the text, and no node of it
// goes into another tree.
struct RowCommands::PastedRows {
    ConfigTree scratch;
    PastedRows(std::string_view text, std::string_view banner) {
        ReadPasted(text, banner, scratch);
        scratch.RemoveNode(scratch.RootAt(0));  // the banner
        for (int i = scratch.RootCount() - 1; i >= 0; --i)
            if (scratch.RootAt(i)->Text().empty()) scratch.RemoveNode(scratch.RootAt(i));
    }
};

std::string RowCommands::Refusal(const PastedRows& pasted) const {
    const ConfigTree& scratch = pasted.scratch;
    if (scratch.RootCount() == 0) return std::string(kNothingToPaste);
    Node* current = editor_.CurrentNode();
    if (!current) return std::string(kNoTarget);
    if (IsProtectedRow(tree_, current)) return std::string(kProtectedTarget);
    const PastePlaces places(tree_, current);
    for (int i = 0; i < scratch.RootCount(); ++i) {
        const std::string_view line = scratch.RootAt(i)->Text();
        const PastedKind kind = KindOf(line);
        Node* parent = nullptr;
        if (places.Takes(kind, parent)) continue;
        // An entry that already stands would stay out wherever it went.
        if (IsEntryLine(line) && editor_.EntryStands(line)) continue;
        return std::string(NoPlaceFor(kind));
    }
    return {};
}

std::string RowCommands::PasteRefusal(std::string_view text, std::string_view banner) const {
    return Refusal(PastedRows(text, banner));
}

bool RowCommands::CanPaste(std::string_view text, std::string_view banner) const {
    return PasteRefusal(text, banner).empty();
}

// Puts node (of scratch) behind parent's last child (parent null: as the last root): an entry
// whole once it passes the duplicate test; a group or subgroup whose heading already stands
// there takes the node's children into the standing one, a new one comes in as its line with
// its children put in the same way; any other line whole, unless it goes into a standing heading
// (merging) that holds the same line already. Returns the row put in, or null when none was (a
// merged heading, a refused entry).
Node* RowCommands::PasteUnder(Node* parent, const ConfigTree& scratch, const Node* node,
                              Tally& tally, bool merging) {
    const std::string_view text = node->Text();
    if (IsEntryLine(text)) {
        if (!editor_.AdmitEntry(text, gbk::StripFirstAndLast(text), tally.quiet)) {
            ++tally.skipped;
            return nullptr;
        }
        ++tally.added;
    } else if (IsGroupHeading(text) || IsSubgroupHeading(text)) {
        Node* standing = ChildWithText(tree_, parent, text);
        Node* added = standing ? nullptr : tree_.AppendChild(parent, text);
        Node* into = standing ? standing : added;
        const int count = scratch.ChildCount(node);
        for (int i = 0; i < count; ++i) {
            Node* put =
                PasteUnder(into, scratch, scratch.ChildAt(node, i), tally, standing != nullptr);
            if (standing && put) tally.rows.push_back(put);
        }
        return added;
    } else if (merging && ChildWithText(tree_, parent, text)) {
        return nullptr;
    }
    return AppendCopy(tree_, parent, scratch, node);
}

RowCommands::PasteResult RowCommands::Paste(std::string_view text, std::string_view banner,
                                            PasteKind kind, const PasteProgress& progress) {
    PastedRows pasted(text, banner);
    PasteResult result;
    result.refusal = Refusal(pasted);
    if (!result.refusal.empty()) {
        log_.AppendLine(result.refusal);
        return result;
    }
    ConfigTree& scratch = pasted.scratch;
    const PastePlaces places(tree_, editor_.CurrentNode());
    Tally tally;
    tally.quiet = kind == PasteKind::Move;
    Node* entry = places.entry;
    bool intoEntry = false;
    int moved = 0;
    const auto total = static_cast<std::size_t>(scratch.RootCount());
    // Room for every pasted entry in the duplicate test's index at once.
    std::size_t entries = 0;
    scratch.ForEachChild(nullptr, [&entries](const Node* root) {
        if (IsEntryLine(root->Text())) ++entries;
    });
    editor_.ReserveEntries(entries);
    for (int i = 0; i < scratch.RootCount(); ++i) {
        if (progress && i % 256 == 0 && !progress(static_cast<std::size_t>(i), total)) {
            result.stopped = true;
            return result;
        }
        // The duplicate test of a line some rows on is readied while this one goes in.
        constexpr int kAhead = 8;
        if (i + kAhead < scratch.RootCount())
            editor_.PrefetchEntry(scratch.RootAt(i + kAhead)->Text());
        Node* root = scratch.RootAt(i);
        const PastedKind where = KindOf(root->Text());
        Node* parent = nullptr;
        const int before = tree_.NodeCount();
        if (!places.Takes(where, parent)) {
            // An entry that stands already: its test says so, and it stays out.
            if (!editor_.AdmitEntry(root->Text(), gbk::StripFirstAndLast(root->Text()),
                                    tally.quiet))
                ++tally.skipped;
        } else if (where == PastedKind::IntoEntry) {
            intoEntry = true;
            // A line with a key the entry has replaces that line's value; a line of the
            // panel's keys goes where the property order puts it; others in front of the
            // entry's closing empty line, one after the other.
            if (!PastePropertyLine(tree_, entry, root->Text())) {
                const int row = RowBeforeClosingLine(tree_, entry);
                tally.rows.push_back(InsertLine(tree_, entry, row, root->Text()));
            }
            ++moved;
        } else if (Node* added = PasteUnder(parent, scratch, root, tally, false)) {
            tally.rows.push_back(added);
        }
        if (where != PastedKind::IntoEntry && tree_.NodeCount() != before) ++moved;
    }
    result.added = std::move(tally.rows);
    if (kind == PasteKind::Move) {
        log_.AppendLine(std::string(kMovedBefore) + std::to_string(moved) +
                        std::string(kMovedAfter));
    } else if (tally.skipped > 0 && tally.added + tally.skipped > 1) {
        log_.AppendLine(std::string(kPasteSummaryBefore) + std::to_string(tally.added) +
                        std::string(kPasteSummaryMiddle) + std::to_string(tally.skipped) +
                        std::string(kPasteSummaryAfter));
    }
    // The panel shows the entry it took lines into as it now is.
    if (intoEntry) editor_.TreeViewClickCheck();
    return result;
}

bool RowCommands::HasEntries() const {
    return !EntriesOf(tree_, selection_.SelectedRows()).empty();
}

bool RowCommands::CanSetProperty(const PropertySetting& setting) const {
    for (const Node* entry : EntriesOf(tree_, selection_.SelectedRows()))
        if (WouldChange(tree_, entry, setting)) return true;
    return false;
}

void RowCommands::SetProperty(const PropertySetting& setting) {
    const std::vector<Node*> rows = selection_.SelectedRows();
    const std::vector<Node*> entries = EntriesOf(tree_, rows);
    if (entries.empty()) return;
    // The view keeps every selected range up to date through each line put in; without the
    // selection meanwhile, a line costs the same however many rows are selected.
    Node* current = editor_.CurrentNode();
    selection_.SelectRows({}, nullptr);
    int changed = 0;
    {
        const ConfigTree::Changes changes(tree_);
        for (Node* entry : entries)
            if (SetPropertyLine(tree_, entry, setting)) ++changed;
    }
    selection_.SelectRows(rows, current);
    log_.AppendLine(std::string(kChangedBefore) + std::to_string(changed) +
                    std::string(kChangedAfter));
    editor_.TreeViewClickCheck();
}

}  // namespace gw
