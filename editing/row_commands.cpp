#include "editing/row_commands.h"

#include <optional>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/gbk_text.h"
#include "editing/item_editor.h"
#include "editing/ports.h"
#include "editing/selected_rows.h"

namespace gw {

namespace {

// "已修改 " and " 项" around the number of entries 设置属性 changed.
constexpr std::string_view kChangedBefore = "\xD2\xD1\xD0\xDE\xB8\xC4 ";
constexpr std::string_view kChangedAfter = " \xCF\xEE";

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
void ReadPasted(std::string_view text, std::string_view banner, ConfigTree& scratch) {
    ParseConfigText(NormaliseLineBreaks(text), scratch, banner);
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

bool RowCommands::CanPaste(std::string_view text, std::string_view banner) const {
    const PastePlaces places(tree_, editor_.CurrentNode());
    ConfigTree scratch;
    ReadPasted(text, banner, scratch);
    Node* parent = nullptr;
    for (int i = 1; i < scratch.RootCount(); ++i)
        if (places.Takes(KindOf(scratch.RootAt(i)->Text()), parent)) return true;
    return false;
}

namespace {

// Puts node (of scratch) behind parent's last child: an entry whole once it passes the
// duplicate test, a group or subgroup as its line with each of its children put in the same
// way, any other line whole.
void PasteUnder(ConfigTree& tree, ItemEditor& editor, Node* parent, ConfigTree& scratch,
                Node* node) {
    if (IsEntryLine(node->Text())) {
        if (!editor.AdmitEntry(node->Text(), gbk::StripFirstAndLast(node->Text()))) return;
    } else if (scratch.FirstChild(node)) {
        Node* copy = tree.AppendChild(parent, node->Text());
        while (Node* child = scratch.FirstChild(node)) {
            PasteUnder(tree, editor, copy, scratch, child);
            if (scratch.FirstChild(node) == child) scratch.RemoveNode(child);  // refused
        }
        return;
    }
    tree.InsertNode(parent, tree.ChildCount(parent), scratch.TakeNode(node));
}

}  // namespace

void RowCommands::Paste(std::string_view text, std::string_view banner) {
    const PastePlaces places(tree_, editor_.CurrentNode());
    ConfigTree scratch;
    ReadPasted(text, banner, scratch);
    // Lines into the entry go in one after the other, in front of its closing empty line.
    const int firstEntryRow = places.entry ? RowBeforeClosingLine(tree_, places.entry) : 0;
    int entryRow = firstEntryRow;
    while (scratch.RootCount() > 1) {
        Node* root = scratch.RootAt(1);
        const PastedKind kind = KindOf(root->Text());
        Node* parent = nullptr;
        if (places.Takes(kind, parent)) {
            if (kind == PastedKind::IntoEntry)
                tree_.InsertNode(parent, entryRow++, scratch.TakeNode(root));
            else
                PasteUnder(tree_, editor_, parent, scratch, root);
        }
        if (scratch.RootCount() > 1 && scratch.RootAt(1) == root) scratch.RemoveNode(root);
    }
    // The panel shows the entry it took lines into as it now is.
    if (entryRow != firstEntryRow) editor_.TreeViewClickCheck();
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
