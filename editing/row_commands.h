#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/property_lines.h"

namespace gw {

class ConfigTree;
class ItemEditor;
class ItemPanel;
class MessageLog;
class Node;

// The tree view's selection of rows, as the commands over several rows read and set it.
class RowSelection {
public:
    virtual ~RowSelection() = default;
    // Every selected row, in any order.
    virtual std::vector<Node*> SelectedRows() const = 0;
    // Selects exactly rows (none: nothing) and makes current the current row (null: none).
    virtual void SelectRows(const std::vector<Node*>& rows, Node* current) = 0;
};

// The modal box before several rows are deleted at once; true only for the answer Yes.
class RowsDeleteConfirmation {
public:
    virtual ~RowsDeleteConfirmation() = default;
    // rows: how many rows go; linesBelow: how many lines go with them.
    virtual bool ConfirmDeleteRows(int rows, int linesBelow) = 0;
};

// The commands over the selected rows of the tree: delete, copy, cut and paste of rows, and
// 设置属性. They change the document only through ConfigTree, reach CurrentNode, the panel's
// refresh and the add command's duplicate test through ItemEditor, and leave every command of
// a single row to ItemEditor.
class RowCommands {
public:
    RowCommands(ConfigTree& tree, ItemEditor& editor, ItemPanel& panel, RowSelection& selection,
                MessageLog& log, RowsDeleteConfirmation& confirmation);
    RowCommands(const RowCommands&) = delete;
    RowCommands& operator=(const RowCommands&) = delete;

    // 删除 with several rows selected: asks once, naming how many rows go (protected rows and
    // rows inside another selected row's subtree are not counted; the latter go with it) and
    // how many lines below them, and removes them on Yes. DeleteButton is disabled while the
    // box is open; the selection command runs afterwards whatever the answer. Nothing at all
    // when no selected row may go.
    void DeleteRows();

    // The lines of the selected rows with their subtrees, as the file would hold them.
    std::string CopyRows() const;
    // The lines of the selected rows that may go (as DeleteRows counts them), which are then
    // removed without a question; empty, changing nothing, when none may go.
    std::string CutRows();

    // Reads text exactly as Open reads a file (behind banner, which is left out as Open leaves
    // it out; so are empty lines at the top level) and inserts what it finds at CurrentNode's
    // place: groups as new last roots, subgroups as the last ones of CurrentNode's group,
    // entries and comments as the last ones of its subgroup, other lines into its entry. A
    // group or subgroup whose heading already stands at its place is not added again: its rows
    // go into the standing one (where a comment line that it holds already stays out). Every
    // entry, also one inside a pasted group or subgroup, passes the add command's duplicate
    // test with its message; an entry that already stands in the tree stays out; each pasted
    // entry ends with exactly one closing empty line. A line into the entry whose key the entry
    // has replaces that line, as 设置属性 does; a line of a key the panel writes goes where the
    // property order puts it, any other in front of the entry's closing empty line.
    //
    // When a line that would go in has no place (an entry with no subgroup around CurrentNode,
    // a property line with no entry, anything at a protected row or with no CurrentNode), or
    // nothing is left to paste, nothing is pasted at all: the reason goes to the message area
    // and is returned. After the per-entry lines, a paste of several entries that left some out
    // says how many it added and left out; a Move (the paste that completes a cut) says only
    // "已移动 N 项", N the rows it put in.
    enum class PasteKind { Copy, Move };
    struct PasteResult {
        std::string refusal;  // empty: pasted
        // The rows put in, in order: each one outermost (a new heading stands for its rows),
        // the rows put into a heading that stood already listed themselves.
        std::vector<Node*> added;
        bool stopped = false;  // progress answered false: only part was put in
    };
    // progress, when given, is told now and then how many of the text's top-level rows are
    // done of how many; when it answers false the paste stops where it is (the caller takes
    // back what it put in so far) and the result says so.
    using PasteProgress = std::function<bool(std::size_t done, std::size_t total)>;
    PasteResult Paste(std::string_view text, std::string_view banner,
                      PasteKind kind = PasteKind::Copy, const PasteProgress& progress = {});
    // The reason Paste would refuse text, empty when it would paste it.
    std::string PasteRefusal(std::string_view text, std::string_view banner) const;
    bool CanPaste(std::string_view text, std::string_view banner) const;

    // 设置属性: gives every selected entry, the entry of every selected property line and every
    // entry under a selected group or subgroup row the setting's line, each entry once; writes
    // "已修改 N 项", N the entries that changed, and runs the selection command. Nothing when
    // the selection holds no entry and no heading with one.
    void SetProperty(const PropertySetting& setting);
    // Whether SetProperty would change any entry.
    bool CanSetProperty(const PropertySetting& setting) const;
    // Whether the selection holds an entry, a property line or a heading with an entry.
    bool HasEntries() const;
    // Whether DeleteRows and CutRows would remove anything.
    bool CanRemove() const;

private:
    struct PastedRows;
    // What a paste added and left out, and whether it says so per entry.
    struct Tally {
        int added = 0;
        int skipped = 0;
        bool quiet = false;
        std::vector<Node*> rows;  // the rows put in, as PasteResult::added lists them
    };
    void Remove(const std::vector<Node*>& rows);
    std::string Refusal(const PastedRows& pasted) const;
    Node* PasteUnder(Node* parent, const ConfigTree& scratch, const Node* node, Tally& tally,
                     bool merging);

    ConfigTree& tree_;
    ItemEditor& editor_;
    ItemPanel& panel_;
    RowSelection& selection_;
    MessageLog& log_;
    RowsDeleteConfirmation& confirmation_;
};

}  // namespace gw
