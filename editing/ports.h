#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "editing/property_keys.h"

// The small interfaces through which the editing rules reach the window ("passive view"). The
// window implements them with its real controls; tests implement them with plain structs, so
// the same rules run under both. All texts are GBK byte strings.
namespace gw {

class Node;

// The controls of the item panel that the rules enable, disable, read or fill.
enum class PanelControl {
    GroupNameEdit,
    AddGroupButton,
    SubGroupButton,
    ChangeGroupButton,
    ItemNameEdit,
    AddButton,
    ModifyButton,
    DeleteButton,
    CheckListBox1,
    CodeEdit,
    DesMemo,
    LevelName,
};

class ItemPanel {
public:
    virtual ~ItemPanel() = default;
    virtual void SetEnabled(PanelControl control, bool enabled) = 0;
    virtual bool IsEnabled(PanelControl control) const = 0;
    // Gives ItemNameEdit, CodeEdit, DesMemo or LevelName its enabled or its disabled
    // background colour; the window decides which colours those are.
    virtual void SetFieldColour(PanelControl field, bool enabledColour) = 0;

    // GroupNameEdit, ItemNameEdit, CodeEdit, DesMemo (its whole text).
    virtual std::string Text(PanelControl field) const = 0;
    // ItemNameEdit, CodeEdit, DesMemo. CodeEdit keeps at most three characters.
    virtual void SetText(PanelControl field, std::string_view text) = 0;

    // The selected entry of LevelName (0-7), or -1 for no selection.
    virtual int LevelIndex() const = 0;
    virtual void SetLevelIndex(int index) = 0;

    virtual bool IsTicked(int box) const = 0;
    // Program ticks: no check-toggled event follows.
    virtual void SetTicked(int box, bool ticked) = 0;
};

// The tree view's selected node, which the commands test and which is not CurrentNode.
class TreeSelection {
public:
    virtual ~TreeSelection() = default;
    virtual Node* SelectedNode() const = 0;
};

// The message area: the add command appends one line per attempt.
class MessageLog {
public:
    virtual ~MessageLog() = default;
    virtual void AppendLine(std::string_view line) = 0;
};

// The preview area's text, line by line: the flag toggle replaces one line of it in place.
class PreviewLines {
public:
    virtual ~PreviewLines() = default;
    // Replaces the content of line i (lines counted from 0, separated by CR LF) and leaves the
    // line breaks and every other line alone; false, changing nothing, when there is no line i.
    virtual bool ReplaceLine(std::size_t i, std::string_view text) = 0;
};

// The modal delete confirmation box; true only for the answer Yes. text is the line that would
// go, linesBelow how many lines under it would go with it.
class DeleteConfirmation {
public:
    virtual ~DeleteConfirmation() = default;
    virtual bool ConfirmDelete(std::string_view text, int linesBelow) = 0;
};

}  // namespace gw
