#pragma once

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/gbk_text.h"
#include "document/line_forms.h"
#include "editing/item_editor.h"
#include "editing/ports.h"
#include "editing/row_commands.h"

// Plain-struct stand-ins for the window's controls, for the tests of the editing rules and of
// batch add. Their fields are public so that a test can set up and read any state directly.
namespace gw::test {

// The add command's two messages around the name, as the user reads them (GBK).
// "成功添加" and two blanks.
inline const std::string kAdded = "\xB3\xC9\xB9\xA6\xCC\xED\xBC\xD3  ";
// Two blanks, "已经存在！", three blanks, "跳过！".
inline const std::string kExists =
    "  \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xA1   \xCC\xF8\xB9\xFD\xA3\xA1";

struct FakePanel : ItemPanel {
    // As at start-up: everything disabled but DeleteButton, no box ticked, "Unique" selected.
    std::map<PanelControl, bool> enabled{{PanelControl::DeleteButton, true}};
    // Last colour given to a field (true: its enabled colour); absent until first recoloured.
    std::map<PanelControl, std::optional<bool>> colour;
    std::map<PanelControl, std::string> texts;
    std::array<bool, kPropertyBoxCount> ticks{};
    int levelIndex = 1;

    void SetEnabled(PanelControl control, bool on) override { enabled[control] = on; }
    bool IsEnabled(PanelControl control) const override {
        const auto it = enabled.find(control);
        return it != enabled.end() && it->second;
    }
    void SetFieldColour(PanelControl field, bool enabledColour) override {
        colour[field] = enabledColour;
    }
    std::string Text(PanelControl field) const override {
        const auto it = texts.find(field);
        return it == texts.end() ? std::string() : it->second;
    }
    void SetText(PanelControl field, std::string_view text) override {
        // Like the real field, CodeEdit keeps at most three characters.
        texts[field] = field == PanelControl::CodeEdit ? gbk::Mid(text, 0, 3) : text;
    }
    int LevelIndex() const override { return levelIndex; }
    void SetLevelIndex(int index) override { levelIndex = index; }
    bool IsTicked(int box) const override { return ticks.at(box); }
    void SetTicked(int box, bool ticked) override { ticks.at(box) = ticked; }

    std::vector<int> TickedBoxes() const {
        std::vector<int> boxes;
        for (int box = 0; box < kPropertyBoxCount; ++box)
            if (ticks[box]) boxes.push_back(box);
        return boxes;
    }
};

// A preview text held as one string, as the preview area holds it line by line.
struct StringPreview : PreviewLines {
    explicit StringPreview(std::string& text) : text(text) {}
    bool ReplaceLine(std::size_t i, std::string_view line) override {
        return ReplacePreviewLine(text, i, line);
    }
    std::string& text;
};

// The tree view's selection. Like the view, it lets go of a node that leaves the tree.
struct FakeSelection : TreeSelection, TreeObserver {
    explicit FakeSelection(ConfigTree& tree) : tree(tree) { tree.AddObserver(this); }
    ~FakeSelection() override { tree.RemoveObserver(this); }

    Node* SelectedNode() const override { return selected; }

    void BeforeRemove(Node* parent, int first, int last) override {
        for (int row = first; row <= last && selected; ++row) {
            const Node* gone = tree.ChildAt(parent, row);
            if (selected == gone || tree.IsDescendant(selected, gone)) selected = nullptr;
        }
    }
    void BeforeClear() override { selected = nullptr; }

    ConfigTree& tree;
    Node* selected = nullptr;
};

struct FakeLog : MessageLog {
    void AppendLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Answers from a queue (No once it is empty) and notes what the panel showed while asked.
struct FakeConfirmation : DeleteConfirmation {
    explicit FakeConfirmation(const ItemPanel& panel) : panel(panel) {}
    bool ConfirmDelete(std::string_view text, int linesBelow) override {
        ++shown;
        asked.emplace_back(std::string(text), linesBelow);
        deleteButtonEnabledWhileShown = panel.IsEnabled(PanelControl::DeleteButton);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    const ItemPanel& panel;
    std::deque<bool> answers;
    int shown = 0;
    std::vector<std::pair<std::string, int>> asked;  // the line and the lines below it
    std::optional<bool> deleteButtonEnabledWhileShown;
};

// The selection of several rows over a FakeSelection: the row the commands act on is the
// current one, as in the tree view; rows that leave the tree leave the selection.
struct FakeRowSelection : RowSelection, TreeObserver {
    FakeRowSelection(ConfigTree& tree, FakeSelection& single) : tree(tree), single(single) {
        tree.AddObserver(this);
    }
    ~FakeRowSelection() override { tree.RemoveObserver(this); }

    std::vector<Node*> SelectedRows() const override { return rows; }
    void SelectRows(const std::vector<Node*>& selected, Node* current) override {
        rows = selected;
        single.selected = current;
        ++selections;
    }
    // Selects rows, the first of them current, and runs the selection command as a click would.
    void Select(ItemEditor& editor, std::vector<Node*> selected) {
        SelectRows(selected, selected.empty() ? nullptr : selected.front());
        editor.TreeViewClickCheck();
    }
    void BeforeRemove(Node* parent, int first, int last) override {
        for (int row = first; row <= last; ++row) {
            const Node* gone = tree.ChildAt(parent, row);
            std::erase_if(rows, [&](Node* n) { return n == gone || tree.IsDescendant(n, gone); });
        }
    }

    ConfigTree& tree;
    FakeSelection& single;
    std::vector<Node*> rows;
    int selections = 0;
};

// Answers the question before several rows are deleted in the order of answers (No once they
// are used up).
struct FakeRowsConfirmation : RowsDeleteConfirmation {
    explicit FakeRowsConfirmation(const ItemPanel& panel) : panel(panel) {}
    bool ConfirmDeleteRows(int rows, int linesBelow) override {
        asked.emplace_back(rows, linesBelow);
        deleteButtonEnabledWhileShown = panel.IsEnabled(PanelControl::DeleteButton);
        return asked.size() <= answers.size() && answers[asked.size() - 1];
    }

    const ItemPanel& panel;
    std::vector<bool> answers;
    std::vector<std::pair<int, int>> asked;  // the rows and the lines below them
    std::optional<bool> deleteButtonEnabledWhileShown;
};

// The text of an entry followed by the texts of its children.
inline std::vector<std::string> EntryLines(const ConfigTree& tree, const Node* entry) {
    std::vector<std::string> lines{std::string(entry->Text())};
    for (int i = 0; i < tree.ChildCount(entry); ++i)
        lines.emplace_back(tree.ChildAt(entry, i)->Text());
    return lines;
}

// The first node in pre-order whose text is text; the tests give their nodes distinct texts.
// An empty text stands for no node.
inline Node* Find(const ConfigTree& tree, std::string_view text) {
    if (text.empty()) return nullptr;
    for (int i = 0; i < tree.NodeCount(); ++i)
        if (tree.NodeAt(i)->Text() == text) return tree.NodeAt(i);
    return nullptr;
}

// An editor over a tree with fake controls around it.
struct EditorRig {
    ConfigTree tree;
    FakePanel panel;
    FakeSelection selection{tree};
    FakeLog log;
    FakeConfirmation confirmation{panel};
    ItemEditor editor{tree, panel, selection, log, confirmation};

    // A mouse click: the node becomes the selected one, then the selection command runs.
    void Click(Node* node) {
        selection.selected = node;
        editor.TreeViewClickCheck();
    }
    void Click(std::string_view text) { Click(Find(tree, text)); }

    // The two protected roots as a file read into the tree has them: "Banner", and "[config]"
    // with one setting. Returns a new group named name behind them.
    Node* AddHeadAndGroup(std::string_view name) {
        tree.AppendChild(nullptr, "Banner");
        tree.AppendChild(tree.AppendChild(nullptr, "[config]"), "PickupRadius=12");
        return tree.AppendChild(nullptr, GroupLineText(name));
    }
};

}  // namespace gw::test
