#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editing/existing_lines.h"
#include "editing/ports.h"

namespace gw {

class ConfigTree;
class Node;

// The tree-editing commands of the item panel. They act on CurrentNode, the node that the
// user last clicked, read and fill the panel through ItemPanel and change the document only
// through the operations of ConfigTree. Each method is one named command of the window; none
// takes arguments from the window beyond what the ports give.
//
// CurrentNode never refers to a node that has left the tree: the delete command forgets it
// before removing it, and the window calls ClearCurrentNode when opening a file clears the
// tree. While it is empty, every command that acts on it does nothing.
class ItemEditor {
public:
    ItemEditor(ConfigTree& tree, ItemPanel& panel, TreeSelection& selection, MessageLog& log,
               DeleteConfirmation& confirmation);
    ItemEditor(const ItemEditor&) = delete;
    ItemEditor& operator=(const ItemEditor&) = delete;

    // The selection command: takes CurrentNode from the tree's selected node, enables the
    // controls that fit its level and, for an entry or one of its lines, loads the entry's name
    // and properties into the panel. With no node selected it only disables AddButton.
    void TreeViewClickCheck();
    // Enables CodeEdit, DesMemo and LevelName by the ticks of boxes 0, 1 and 3, and recolours
    // them; only while CheckListBox1 itself is enabled.
    void CheckList();

    // Presets: tick (or, for ckDisall, untick) property boxes and nothing else. None of them
    // touches box 2 or runs CheckList.
    void ckCode();
    void ckDescription();
    void ckLevel();
    void ckIdentified();
    void ckHasSockets();
    void ckIsEth();
    void ckPickup();
    void ckLog();
    void ckDisall();
    // The preset of a written key's box, as the key's row in kPropertyKeys names it: ticks box.
    void Preset(PropertyBox box);

    // Adds the entry named in ItemNameEdit under (level 1) or beside (level 2) CurrentNode,
    // refusing a line that already stands anywhere in the tree; one message per attempt.
    void AddItem();
    // The add command's duplicate test with its message, for entries that come from elsewhere
    // (a paste): "成功添加  " + name and true when no line equal to entryLine (ignoring ASCII
    // case) stands in the tree; name + "  已经存在！" + "   跳过！" and false when one does.
    // Whether a line equal to entryLine (ignoring ASCII case) stands in the tree.
    bool EntryStands(std::string_view entryLine) { return index_.Contains(entryLine); }
    // Readies the duplicate test of an entry line that is to be asked about soon.
    void PrefetchEntry(std::string_view entryLine) const { index_.Prefetch(entryLine); }
    // Readies the duplicate test for count entry lines more (those of a paste).
    void ReserveEntries(std::size_t count) { index_.Reserve(count); }
    // Quiet: the same test without a message (the paste that completes a move).
    bool AdmitEntry(std::string_view entryLine, std::string_view name, bool quiet = false);
    // Rewrites the entry of CurrentNode from the panel; moves CurrentNode from a property line
    // to its entry. A ticked flag box keeps the value (0 or 1) of the entry's own line of that
    // key, so flags set by double-click survive; a flag the entry did not have gets the box's.
    void ModifyItem();
    // Removes CurrentNode with its subtree after the confirmation box answers Yes, then runs
    // the selection command whatever the answer.
    void DeleteItem();

    // Group commands, named from GroupNameEdit.
    void AddGroup();
    void AddSubGroup();
    void ChangeGroup();

    // Flips the 0/1 flag line CurrentNode and puts the new text into the same line of
    // preview (the preview area's text), when it has that line.
    void ToggleFlag(PreviewLines& preview);

    // For the window when opening a file clears the tree.
    void ClearCurrentNode() { currentNode_ = nullptr; }
    // For the undo history, which puts CurrentNode back where it was.
    void SetCurrentNode(Node* node) { currentNode_ = node; }
    Node* CurrentNode() const { return currentNode_; }

private:
    void LoadEntry(const Node* entry);
    void LoadProperties();
    // The lines of the ticked boxes in the fixed property order, then the closing empty line.
    // With oldLines (the entry's lines before 修改), a flag keeps the value it had there.
    // True when it left out the empty level line of a new entry (no level selected).
    bool AppendPropertyLines(Node* entry, const std::vector<std::string>* oldLines = nullptr);
    bool IsProtected(const Node* node) const;

    ConfigTree& tree_;
    ItemPanel& panel_;
    TreeSelection& selection_;
    MessageLog& log_;
    DeleteConfirmation& confirmation_;

    Node* currentNode_ = nullptr;
    std::string told_;  // the message line being told, its memory kept from line to line
    std::vector<std::string> memo2_;
    EntryLineIndex index_{tree_, memo2_};  // the add command's duplicate test
};

}  // namespace gw
