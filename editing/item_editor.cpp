#include "editing/item_editor.h"

#include <initializer_list>
#include <iterator>
#include <optional>
#include <string_view>

#include "document/config_tree.h"
#include "document/gbk_text.h"
#include "document/line_forms.h"
#include "editing/flag_lines.h"
#include "editing/property_lines.h"
#include "editing/selected_rows.h"

namespace gw {
namespace {

using enum PanelControl;

// "成功添加" and two blanks, in front of the name.
constexpr std::string_view kAddedMessage = "\xB3\xC9\xB9\xA6\xCC\xED\xBC\xD3  ";
// Two blanks, "未选择品质，没有写入 Level 行", behind the name, when add leaves the empty level
// line out.
constexpr std::string_view kNoLevelMessage =
    "  \xCE\xB4\xD1\xA1\xD4\xF1\xC6\xB7\xD6\xCA\xA3\xAC\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB Level "
    "\xD0\xD0";
// Two blanks, "已经存在！", three blanks, "跳过！", behind the name.
constexpr std::string_view kExistsMessage =
    "  \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xA1   \xCC\xF8\xB9\xFD\xA3\xA1";

// The field that holds the value of a key of this kind, if any.
std::optional<PanelControl> ValueField(PropertyKind kind) {
    switch (kind) {
        case PropertyKind::Code: return CodeEdit;
        case PropertyKind::Description: return DesMemo;
        case PropertyKind::Level: return LevelName;
        case PropertyKind::Flag:
        case PropertyKind::Unused: break;
    }
    return std::nullopt;
}

// The value of the first line whose key part equals key (ValueForKey).
std::optional<std::string_view> LookUpKey(const std::vector<std::string>& lines,
                                          std::string_view key) {
    for (const std::string& line : lines)
        if (const std::optional<std::string_view> value = ValueForKey(line, key)) return value;
    return std::nullopt;
}

// The selected level name, or empty with no selection.
std::string_view LevelText(const ItemPanel& panel) {
    const int index = panel.LevelIndex();
    if (index < 0 || index >= static_cast<int>(std::size(kLevelNames))) return {};
    return kLevelNames[index];
}

int LevelIndexIgnoringCase(std::string_view value) {
    for (int i = 0; i < static_cast<int>(std::size(kLevelNames)); ++i)
        if (gbk::EqualsIgnoringCase(kLevelNames[i], value)) return i;
    return -1;
}

}  // namespace

ItemEditor::ItemEditor(ConfigTree& tree, ItemPanel& panel, TreeSelection& selection,
                       MessageLog& log, DeleteConfirmation& confirmation)
    : tree_(tree), panel_(panel), selection_(selection), log_(log), confirmation_(confirmation) {}

void ItemEditor::TreeViewClickCheck() {
    Node* selected = selection_.SelectedNode();
    if (!selected) {
        panel_.SetEnabled(AddButton, false);
        return;
    }
    currentNode_ = selected;

    for (PanelControl control : {GroupNameEdit, AddGroupButton, SubGroupButton, ChangeGroupButton,
                                 AddButton, ModifyButton, ItemNameEdit, CheckListBox1})
        panel_.SetEnabled(control, false);
    panel_.SetFieldColour(ItemNameEdit, false);

    const int level = tree_.NodeLevel(currentNode_);
    const auto enable = [this](std::initializer_list<PanelControl> controls) {
        for (PanelControl control : controls) panel_.SetEnabled(control, true);
    };
    switch (level) {
        case 0: enable({GroupNameEdit, AddGroupButton, SubGroupButton, ChangeGroupButton}); break;
        case 1:
            enable({GroupNameEdit, SubGroupButton, ChangeGroupButton, AddButton, ItemNameEdit,
                    CheckListBox1});
            break;
        case 2: enable({AddButton, ModifyButton, ItemNameEdit, CheckListBox1}); break;
        case 3: enable({ModifyButton, ItemNameEdit, CheckListBox1}); break;
        default: break;
    }
    if (level >= 1 && level <= 3) panel_.SetFieldColour(ItemNameEdit, true);
    if (level == 2) LoadEntry(currentNode_);
    if (level == 3) LoadEntry(tree_.NodeParent(currentNode_));

    CheckList();
    if (level == 2 || level == 3) {
        LoadProperties();
        CheckList();
    }
}

void ItemEditor::LoadEntry(const Node* entry) {
    panel_.SetText(ItemNameEdit, gbk::StripFirstAndLast(entry->Text()));
    memo2_.clear();
    const int count = tree_.ChildCount(entry);
    for (int i = 0; i < count; ++i) memo2_.emplace_back(tree_.ChildAt(entry, i)->Text());
}

void ItemEditor::LoadProperties() {
    for (const PropertyKey& key : kPropertyKeys) {
        if (!key.Written()) continue;
        const std::optional<std::string_view> value = LookUpKey(memo2_, key.key);
        panel_.SetTicked(key.box, value.has_value());
        if (!value) continue;  // the value field keeps what it showed
        switch (key.kind) {
            // The value as written, "\"" + code + "\"", gives the code without its quotes.
            case PropertyKind::Code: panel_.SetText(CodeEdit, gbk::Mid(*value, 1, 3)); break;
            case PropertyKind::Description: panel_.SetText(DesMemo, *value); break;
            case PropertyKind::Level: panel_.SetLevelIndex(LevelIndexIgnoringCase(*value)); break;
            case PropertyKind::Flag:
            case PropertyKind::Unused: break;
        }
    }
}

void ItemEditor::CheckList() {
    const bool listEnabled = panel_.IsEnabled(CheckListBox1);
    for (const PropertyKey& key : kPropertyKeys) {
        const std::optional<PanelControl> field = ValueField(key.kind);
        if (!field) continue;
        const bool enabled = listEnabled && panel_.IsTicked(key.box);
        panel_.SetEnabled(*field, enabled);
        panel_.SetFieldColour(*field, enabled);
    }
}

void ItemEditor::ckCode() { panel_.SetTicked(kCodeBox, true); }
void ItemEditor::ckDescription() { panel_.SetTicked(kDescriptionBox, true); }
void ItemEditor::ckLevel() { panel_.SetTicked(kLevelBox, true); }
void ItemEditor::ckIdentified() { panel_.SetTicked(kIdentifiedBox, true); }
void ItemEditor::ckHasSockets() { panel_.SetTicked(kHasSocketsBox, true); }
void ItemEditor::ckIsEth() { panel_.SetTicked(kIsEtherealBox, true); }
void ItemEditor::ckPickup() { panel_.SetTicked(kPickupBox, true); }
void ItemEditor::ckLog() { panel_.SetTicked(kLogBox, true); }
void ItemEditor::Preset(PropertyBox box) { panel_.SetTicked(box, true); }
void ItemEditor::ckDisall() {
    for (const PropertyKey& key : kPropertyKeys)
        if (key.Written()) panel_.SetTicked(key.box, false);
}

// The line a ticked flag box writes: with the value the entry's own line of that key had (0 or
// 1, in the form the toggle writes) when it had one, else as the box names it.
static std::string FlagLine(const PropertyKey& key, const std::vector<std::string>* oldLines) {
    std::string_view value = key.boxValue;
    if (oldLines) {
        const std::optional<std::string_view> old = LookUpKey(*oldLines, key.key);
        if (old == "0" || old == "1") value = *old;
    }
    return std::string(key.key) + "=" + std::string(value);
}

bool ItemEditor::AppendPropertyLines(Node* entry, const std::vector<std::string>* oldLines) {
    bool levelLeftOut = false;
    // The fixed property order.
    for (const PropertyKey& key : kPropertyKeys) {
        if (!key.Written() || !panel_.IsTicked(key.box)) continue;
        const std::string prefix = std::string(key.key) + "=";
        switch (key.kind) {
            case PropertyKind::Code:
                tree_.AppendChild(entry, prefix + "\"" + panel_.Text(CodeEdit) + "\"");
                break;
            case PropertyKind::Description:
                tree_.AppendChild(entry, prefix + panel_.Text(DesMemo));
                break;
            case PropertyKind::Level:
                // An empty "Level=" names no level the module knows: a new entry gets no level
                // line at all. Modify keeps writing it, as the entry it rewrites may have had one.
                if (!oldLines && LevelText(panel_).empty()) {
                    levelLeftOut = true;
                    break;
                }
                tree_.AppendChild(entry, prefix + std::string(LevelText(panel_)));
                break;
            case PropertyKind::Flag: tree_.AppendChild(entry, FlagLine(key, oldLines)); break;
            case PropertyKind::Unused: break;
        }
    }
    tree_.AppendChild(entry, "");
    return levelLeftOut;
}

void ItemEditor::AddItem() {
    if (!currentNode_ || !selection_.SelectedNode()) return;
    if (tree_.AbsoluteIndex(currentNode_) < 2) return;

    const std::string name = panel_.Text(ItemNameEdit);
    const std::string entryLine = EntryLineText(name);
    // Reported before the tests below, which may still add nothing.
    if (!AdmitEntry(entryLine, name)) return;

    bool anyTicked = false;
    for (const PropertyKey& key : kPropertyKeys)
        anyTicked = anyTicked || (key.Written() && panel_.IsTicked(key.box));
    if (!anyTicked) return;

    Node* entry = nullptr;
    switch (tree_.NodeLevel(currentNode_)) {
        case 1: entry = tree_.AppendChild(currentNode_, entryLine); break;
        // Behind the last entry of the subgroup, not right behind CurrentNode.
        case 2: entry = tree_.AppendSibling(currentNode_, entryLine); break;
        default: return;
    }
    if (AppendPropertyLines(entry)) log_.AppendLine(name + std::string(kNoLevelMessage));
}

void ItemEditor::ModifyItem() {
    if (!currentNode_ || !selection_.SelectedNode()) return;
    if (tree_.NodeLevel(currentNode_) == 3) currentNode_ = tree_.NodeParent(currentNode_);
    // The flags the user set (by double-click) stay as they are for the boxes still ticked.
    std::vector<std::string> oldLines;
    for (int i = 0; i < tree_.ChildCount(currentNode_); ++i)
        oldLines.emplace_back(tree_.ChildAt(currentNode_, i)->Text());
    tree_.RemoveChildren(currentNode_);
    tree_.SetNodeText(currentNode_, EntryLineText(panel_.Text(ItemNameEdit)));
    AppendPropertyLines(currentNode_, &oldLines);
    tree_.ExpandSubtree(currentNode_);
}

bool ItemEditor::AdmitEntry(std::string_view entryLine, std::string_view name, bool quiet) {
    if (index_.Contains(entryLine)) {
        if (!quiet) log_.AppendLine(std::string(name) + std::string(kExistsMessage));
        return false;
    }
    if (!quiet) {
        // Built in memory kept from line to line: a paste tells as many as it has entries.
        told_.assign(kAddedMessage).append(name);
        log_.AppendLine(told_);
    }
    return true;
}

bool ItemEditor::IsProtected(const Node* node) const { return IsProtectedRow(tree_, node); }

void ItemEditor::DeleteItem() {
    if (!currentNode_ || !selection_.SelectedNode()) return;
    if (IsProtected(currentNode_)) return;

    panel_.SetEnabled(DeleteButton, false);
    if (confirmation_.ConfirmDelete(currentNode_->Text(), currentNode_->SubtreeSize() - 1)) {
        // Forget the node before it goes, so that CurrentNode never refers to a removed node,
        // also when the selection command below finds nothing selected.
        Node* doomed = currentNode_;
        currentNode_ = nullptr;
        tree_.RemoveNode(doomed);
    }
    panel_.SetEnabled(DeleteButton, true);
    TreeViewClickCheck();
}

void ItemEditor::AddGroup() {
    if (!currentNode_) return;
    // The button is enabled only at level 0, so the group always becomes the last root.
    tree_.AppendSibling(currentNode_, GroupLineText(panel_.Text(GroupNameEdit)));
    TreeViewClickCheck();
}

void ItemEditor::AddSubGroup() {
    if (!currentNode_ || IsProtected(currentNode_)) return;
    const std::string line = SubgroupLineText(panel_.Text(GroupNameEdit));
    switch (tree_.NodeLevel(currentNode_)) {
        case 0: tree_.AppendChild(currentNode_, line); break;
        // Behind the group's last subgroup, not right behind CurrentNode.
        case 1: tree_.AppendSibling(currentNode_, line); break;
        default: break;
    }
    TreeViewClickCheck();
}

void ItemEditor::ChangeGroup() {
    if (!currentNode_ || IsProtected(currentNode_)) return;
    // The form follows the node's level, never its old text.
    const std::string name = panel_.Text(GroupNameEdit);
    const int level = tree_.NodeLevel(currentNode_);
    if (level <= 1)
        tree_.SetNodeText(currentNode_, level == 0 ? GroupLineText(name) : SubgroupLineText(name));
    TreeViewClickCheck();
}

void ItemEditor::ToggleFlag(PreviewLines& preview) {
    if (!currentNode_ || !selection_.SelectedNode()) return;
    if (tree_.FirstChild(currentNode_)) return;
    const std::optional<std::string> toggled = ToggledFlagText(currentNode_->Text());
    if (!toggled) return;
    const int index = tree_.AbsoluteIndex(currentNode_);  // taken before anything changes
    tree_.SetNodeText(currentNode_, *toggled);
    preview.ReplaceLine(static_cast<std::size_t>(index), *toggled);
}

}  // namespace gw
