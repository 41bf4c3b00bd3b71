/*
 * Drives the item editor's add, modify and delete commands through the fake panel, selection, log
 * and confirmation of EditorRig, then checks the tree outline, the log lines and the current node.
 * Each case builds a fresh EntriesRig and clicks a node, which runs the selection command: it sets
 * the current node and fills the panel from that node. The case then changes panel ticks or texts
 * and runs one command. Add puts a new entry last under the subgroup reached from the current node
 * and refuses names already in the tree. Modify rewrites the current entry in place, and delete
 * asks once before removing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/default_document.h"
#include "document/line_forms.h"
#include "support/fake_ports.h"
#include "support/tree_outline.h"

namespace gw {
namespace {

using enum PanelControl;
using test::EditorRig;
using test::EntryLines;
using test::Find;
using test::Outline;
using Lines = std::vector<std::string>;

using test::kAdded;
using test::kExists;

// Banner, a second root with one setting, a group G with subgroup S1 holding [A] (with a code
// line), [B] and [C], and an empty subgroup S2.
struct EntriesRig : EditorRig {
    // AddHeadAndGroup leaves the banner, "[config]" with its PickupRadius=12 setting and the group
    // G, as the outline the delete test expects after removing G shows; the entries are hung below
    // G.
    EntriesRig() {
        Node* group = AddHeadAndGroup("G");
        Node* s1 = tree.AppendChild(group, SubgroupLineText("S1"));
        Node* a = tree.AppendChild(s1, "[A]");
        tree.AppendChild(a, "Code=\"aaa\"");
        // Each entry closes with an empty line, the same form kGoldEntry ends with.
        tree.AppendChild(a, "");
        tree.AppendChild(tree.AppendChild(s1, "[B]"), "");
        tree.AppendChild(tree.AppendChild(s1, "[C]"), "");
        // S2 stays childless, so an add under it makes the new entry its only child, which the
        // empty-name test counts on.
        tree.AppendChild(group, SubgroupLineText("S2"));
    }

    // Fills the panel as the user would for Gold: boxes 0 and 7 only, code "gld".
    void FillGold() {
        // Clearing every tick first drops whatever the click read back, so exactly the code and
        // pickup boxes are ticked.
        panel.ticks.fill(false);
        panel.ticks[kCodeBox] = panel.ticks[kPickupBox] = true;
        panel.texts[ItemNameEdit] = "Gold";
        panel.texts[CodeEdit] = "gld";
    }
    void ClickAndFillGold(std::string_view node) {
        Click(node);
        FillGold();
    }
};

// The header, then the ticked lines in property order, then the closing empty line; "Pickup=1" is
// the form the ticked pickup box writes.
const Lines kGoldEntry{"[Gold]", "Code=\"gld\"", "Pickup=1", ""};

// Only called after an add, so the parent has at least one child and the index is never -1.
Node* LastChild(const ConfigTree& tree, const Node* parent) {
    return tree.ChildAt(parent, tree.ChildCount(parent) - 1);
}

TEST(AddCommand, PutsTheEntryLastUnderTheSubgroupOfCurrentNode) {
    struct Case {
        std::string current;
        std::string parent;
    };
    // The first two cases reach S2 directly and S1 through one of its entries. The third expects
    // the entry under the settings line itself, which sits at the same depth as a subgroup.
    const Case cases[] = {
        {SubgroupLineText("S2"), SubgroupLineText("S2")},
        {"[B]", SubgroupLineText("S1")},  // behind [C], not right behind [B]
        {"PickupRadius=12", "PickupRadius=12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        EntriesRig rig;
        rig.ClickAndFillGold(c.current);
        Node* current = rig.editor.CurrentNode();
        rig.editor.AddItem();

        // The parent is found again by text after the add, and its last child is the new entry.
        EXPECT_EQ(EntryLines(rig.tree, LastChild(rig.tree, Find(rig.tree, c.parent))), kGoldEntry);
        // The new entry is left collapsed.
        EXPECT_FALSE(LastChild(rig.tree, Find(rig.tree, c.parent))->Expanded());
        EXPECT_EQ(rig.log.lines, Lines{kAdded + "Gold"});
        // The add does not move the current node or the selection onto the new entry.
        EXPECT_EQ(rig.editor.CurrentNode(), current);
        EXPECT_EQ(rig.selection.selected, current);
    }
}

TEST(AddCommand, WritesTheTickedLinesInPropertyOrder) {
    struct Case {
        const char* what;
        bool allBoxes;
        int level;
        Lines lines;
        Lines log = {kAdded + "N"};
    };
    // The first case ticks every box and picks level index 3, which the expected lines show as
    // "Level=Set". The second ticks only the level box with no level chosen, so only the header
    // and the closing empty line are written, and a second message follows the added one.
    const Case cases[] = {
        {"every box, box 2 writing nothing",
         true,
         3,
         {"[N]", "Code=\"abc\"", "Description=two words", "Level=Set", "Identified=0",
          "HasSockets=1", "isEthereal=1", "Pickup=1", "Log=1", ""}},
        // An empty "Level=" names no level: a new entry gets none, and the message area says
        // so (the file check would report the line).
        // "  未选择品质，没有写入 Level 行"
        {"level with no selection",
         false,
         -1,
         {"[N]", ""},
         {kAdded + "N",
          "N  \xCE\xB4\xD1\xA1\xD4\xF1\xC6\xB7\xD6\xCA\xA3\xAC\xC3\xBB\xD3\xD0\xD0\xB4\xC8\xEB "
          "Level \xD0\xD0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntriesRig rig;
        rig.Click(SubgroupLineText("S2"));
        // The level box is ticked in both cases, so in the second it is the only ticked box.
        if (c.allBoxes) rig.panel.ticks.fill(true);
        rig.panel.ticks[kLevelBox] = true;
        // The text map is replaced as a whole, so no field left over from the click stays filled.
        rig.panel.texts = {{ItemNameEdit, "N"}, {CodeEdit, "abc"}, {DesMemo, "two words"}};
        rig.panel.levelIndex = c.level;
        rig.editor.AddItem();
        // S2 was clicked and stays current, so the new entry is its last child.
        EXPECT_EQ(EntryLines(rig.tree, LastChild(rig.tree, rig.editor.CurrentNode())), c.lines);
        EXPECT_EQ(rig.log.lines, c.log);
    }
}

TEST(AddCommand, RefusesALineAnywhereInTheTreeIgnoringAsciiCaseOnly) {
    struct Case {
        std::string name;
        bool refused;
    };
    // Every ASCII case spelling of "config" hits the "[config]" root, and "gold" hits the "[Gold]"
    // entry added below. "Gol" is only a prefix and goes in; the two-byte names are compared as
    // they stand.
    const Case cases[] = {
        {"config", true},
        {"CONFIG", true},
        {"CoNfIg", true},
        {"gold", true},
        {"\x81\x41", true},  // 丄, as it stands
        // 乤 differs from 丄 only in its trail byte, 'a' against 'A': another character.
        {"\x81\x61", false},
        {"Gol", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRig rig;
        // The default document is built, the banner is put in front of it, and "[Gold]" and a
        // two-byte name are added under Miscs as names that already exist.
        AppendDefaultDocument(rig.tree);
        rig.tree.PrependChild(nullptr, kBannerLine);
        Node* miscs = Find(rig.tree, SubgroupLineText("Miscs"));
        rig.tree.AppendChild(rig.tree.AppendChild(miscs, "[Gold]"), "");
        rig.tree.AppendChild(rig.tree.AppendChild(miscs, "[\x81\x41]"), "");
        rig.Click(miscs);
        // A box must be ticked, or the add writes nothing (see
        // ReportsSuccessButAddsNothingWithoutBoxOrAtOtherLevels).
        rig.editor.ckPickup();
        rig.panel.texts[ItemNameEdit] = c.name;
        const Lines before = Outline(rig.tree);

        rig.editor.AddItem();
        if (c.refused) {
            // A refusal logs the name followed by kExists and leaves the outline byte for byte as
            // it was.
            EXPECT_EQ(rig.log.lines, Lines{c.name + kExists});
            EXPECT_EQ(Outline(rig.tree), before);
        } else {
            EXPECT_EQ(rig.log.lines, Lines{kAdded + c.name});
            EXPECT_EQ(LastChild(rig.tree, miscs)->Text(), "[" + c.name + "]");
        }
    }
}

TEST(AddCommand, StopsSilentlyWithoutSelectionOrAtTheFirstTwoNodes) {
    struct Case {
        const char* what;
        std::string clicked;   // empty: a click with nothing selected
        std::string selected;  // at the time of the add; empty: none
    };
    // The banner and "[config]" are the first two nodes. In the third case the selection is
    // cleared after the click. In the fourth a node is selected, but no click ever set the current
    // node.
    const Case cases[] = {
        {"banner", "Banner", "Banner"},
        {"second root", "[config]", "[config]"},
        {"nothing selected", SubgroupLineText("S2"), ""},
        {"no CurrentNode yet", "", SubgroupLineText("S2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntriesRig rig;
        rig.Click(c.clicked);
        rig.FillGold();
        // An empty text finds no node, which leaves the selection empty.
        rig.selection.selected = Find(rig.tree, c.selected);
        const Lines before = Outline(rig.tree);
        rig.editor.AddItem();
        EXPECT_TRUE(rig.log.lines.empty());
        EXPECT_EQ(Outline(rig.tree), before);
    }
}

TEST(AddCommand, ReportsSuccessButAddsNothingWithoutBoxOrAtOtherLevels) {
    struct Case {
        const char* what;
        std::string current;
        bool untickAll;
    };
    // With no box ticked, or from a group line or a property line, the add still logs success but
    // inserts nothing.
    const Case cases[] = {
        {"no box ticked", SubgroupLineText("S2"), true},
        {"group line", GroupLineText("G"), false},
        {"property line", "Code=\"aaa\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntriesRig rig;
        rig.ClickAndFillGold(c.current);
        // ckDisall unticks every box after FillGold ticked two.
        if (c.untickAll) rig.editor.ckDisall();
        const Lines before = Outline(rig.tree);
        rig.editor.AddItem();
        EXPECT_EQ(rig.log.lines, Lines{kAdded + "Gold"});
        EXPECT_EQ(Outline(rig.tree), before);

        // The name is still free: with a box ticked under a subgroup it goes in.
        rig.ClickAndFillGold(SubgroupLineText("S2"));
        rig.editor.AddItem();
        EXPECT_EQ(rig.log.lines.back(), kAdded + "Gold");
        // Four more nodes than before: the header, the code line, the pickup line and the closing
        // empty line of kGoldEntry.
        EXPECT_EQ(rig.tree.NodeCount(), static_cast<int>(before.size()) + 4);
    }
}

// The first add writes "[]" and logs kAdded followed by the empty name. The second finds "[]" in
// the tree and logs the empty name followed by kExists.
TEST(AddCommand, EmptyNameAddsBracketsOnceThenIsRefused) {
    EntriesRig rig;
    rig.ClickAndFillGold(SubgroupLineText("S2"));
    rig.panel.texts[ItemNameEdit] = "";
    rig.editor.AddItem();
    rig.editor.AddItem();  // pressed again at once: the panel still shows the same
    EXPECT_EQ(rig.log.lines, (Lines{kAdded, kExists}));
    EXPECT_EQ(EntryLines(rig.tree, LastChild(rig.tree, rig.editor.CurrentNode())),
              (Lines{"[]", "Code=\"gld\"", "Pickup=1", ""}));
    // S2 holds a single entry because the second add was refused.
    EXPECT_EQ(rig.tree.ChildCount(rig.editor.CurrentNode()), 1);
}

TEST(ModifyCommand, RewritesTheEntryOfAPropertyLineInPlace) {
    // The byte 0xFF of a batch-added description comes back unchanged.
    const std::string description =
        "Description=\xFF"
        "c2Set Item X Dropped!";
    struct Case {
        const char* what;
        bool untickAll;
        Lines lines;
    };
    // With boxes as the click left them, "Type=x" and the comment line are dropped and the header
    // takes the panel's name. With no box ticked, only the header and the closing empty line
    // remain.
    const Case cases[] = {
        {"boxes as the click set them, the flag with the value it had",
         false,
         {"[A]", "Code=\"gld\"", description, "Pickup=0", ""}},
        {"no box ticked", true, {"[A]", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntriesRig rig;
        // [Old] is appended last among S1's entries, and [C] is then moved to the end, leaving
        // [A], [B], [Old], [C].
        Node* entry = rig.tree.AppendSibling(Find(rig.tree, "[A]"), "[Old]");
        rig.tree.MoveUnder(Find(rig.tree, "[C]"), rig.tree.NodeParent(entry));  // [Old] between
        // The entry holds lines no box writes, a comment and a key outside the panel, so the case
        // shows that they are gone afterwards.
        for (const std::string& line :
             {std::string("Code=\"gld\""), std::string("Type=x"), std::string("; comment"),
              description, std::string("Pickup=0"), std::string()})
            rig.tree.AppendChild(entry, line);
        // Clicking a property line makes its entry the one that modify rewrites and ticks the
        // boxes from the entry's lines.
        rig.Click("Pickup=0");
        // A name that [A] has already: modify does not check.
        rig.panel.texts[ItemNameEdit] = "A";
        if (c.untickAll) rig.editor.ckDisall();

        rig.editor.ModifyItem();
        // The current node is the entry, not the property line that was clicked.
        EXPECT_EQ(rig.editor.CurrentNode(), entry);
        EXPECT_EQ(EntryLines(rig.tree, entry), c.lines);
        EXPECT_EQ(rig.tree.SiblingIndex(entry), 2);  // still between [B] and [C]
        // The rewritten entry and its first line are left expanded.
        EXPECT_TRUE(entry->Expanded());
        EXPECT_TRUE(rig.tree.FirstChild(entry)->Expanded());
        // Modify writes nothing to the message area.
        EXPECT_TRUE(rig.log.lines.empty());
    }
}

// 修改 writes a ticked flag box's line with the value of the entry's own line of that key when
// it is 0 or 1 (as a double-click left it), in the form the toggle writes; any other value, or
// no such line, gives the box's own form.
TEST(ModifyCommand, KeepsTheFlagsTheUserSet) {
    struct Case {
        const char* what;
        Lines before;  // the entry's lines
        Lines after;
    };
    // In the last case the first "Pickup=0" is kept and the later "Pickup=1" is dropped.
    // "Identified=1" keeps its value, and the other flags take the box forms.
    const Case cases[] = {
        {"every flag toggled",
         {"Identified=1", "HasSockets=0", "isEthereal=0", "Pickup=0", "Log=0", ""},
         {"Identified=1", "HasSockets=0", "isEthereal=0", "Pickup=0", "Log=0", ""}},
        {"every flag as the boxes write it",
         {"Identified=0", "HasSockets=1", "isEthereal=1", "Pickup=1", "Log=1", ""},
         {"Identified=0", "HasSockets=1", "isEthereal=1", "Pickup=1", "Log=1", ""}},
        {"keys in other letter case take the toggle's form",
         {"IDENTIFIED=1", "hassockets=0", "ISETHEREAL=0", "pickup=0", "LOG=0", ""},
         {"Identified=1", "HasSockets=0", "isEthereal=0", "Pickup=0", "Log=0", ""}},
        {"values that are no flag and a missing line take the box's form",
         {"Identified=2", "HasSockets= 0", "Pickup=", "Log=0 ", ""},
         {"Identified=0", "HasSockets=1", "isEthereal=1", "Pickup=1", "Log=1", ""}},
        {"the first line of a key counts",
         {"Pickup=0", "Pickup=1", "Identified=1", ""},
         {"Identified=1", "HasSockets=1", "isEthereal=1", "Pickup=0", "Log=1", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntriesRig rig;
        Node* entry = Find(rig.tree, "[B]");
        // [B] is emptied and rebuilt from the case's lines before the click reads them.
        rig.tree.RemoveChildren(entry);
        for (const std::string& line : c.before) rig.tree.AppendChild(entry, line);
        rig.Click("[B]");
        // All boxes are cleared, then exactly the five flag boxes are ticked.
        rig.editor.ckDisall();
        for (int box : {kIdentifiedBox, kHasSocketsBox, kIsEtherealBox, kPickupBox, kLogBox})
            rig.panel.SetTicked(box, true);
        rig.editor.ModifyItem();
        Lines expected{"[B]"};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(EntryLines(rig.tree, entry), expected);
    }
}

TEST(ModifyCommand, DoesNothingWithNothingSelected) {
    EntriesRig rig;
    rig.Click("[B]");
    // The current node from the click remains, but with the selection cleared modify changes
    // nothing.
    rig.selection.selected = nullptr;
    rig.panel.texts[ItemNameEdit] = "Z";
    const Lines before = Outline(rig.tree);
    rig.editor.ModifyItem();
    EXPECT_EQ(Outline(rig.tree), before);
}

TEST(DeleteCommand, ShowsNoBoxForTheProtectedNodes) {
    // The first two nodes and the setting under the second root are protected, so no box appears
    // even with a Yes ready.
    for (const char* protectedNode : {"Banner", "[config]", "PickupRadius=12"}) {
        SCOPED_TRACE(protectedNode);
        EntriesRig rig;
        rig.confirmation.answers = {true};
        rig.Click(protectedNode);
        const Lines before = Outline(rig.tree);
        rig.editor.DeleteItem();
        EXPECT_EQ(rig.confirmation.shown, 0);
        EXPECT_EQ(Outline(rig.tree), before);
    }
}

TEST(DeleteCommand, RemovesCurrentNodeOnYesAndRefreshesFromTheSelectionEitherWay) {
    const Lines kWithoutGroup{"Banner", "[config]", "  PickupRadius=12"};
    struct Case {
        const char* what;
        bool yes;
        std::string selectedAfterClick;  // moved by the keyboard, which is no click
        std::string currentAfter;        // empty: none
        bool removed;
    };
    // When G is removed while still selected, no node is current afterwards. When the selection
    // moved to "[config]", the refresh makes it current whether or not the delete happened.
    const Case cases[] = {
        {"yes, the group selected", true, GroupLineText("G"), "", true},
        {"yes, the selection moved on", true, "[config]", "[config]", true},
        {"no", false, GroupLineText("G"), GroupLineText("G"), false},
        {"no, the selection moved on", false, "[config]", "[config]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntriesRig rig;
        const Lines before = Outline(rig.tree);
        rig.confirmation.answers = {c.yes};
        rig.Click(GroupLineText("G"));
        // The selection moves without a click, so the current node stays G, and G is what the
        // command offers to delete.
        rig.selection.selected = Find(rig.tree, c.selectedAfterClick);
        // Marks that only the selection command at the end clears again.
        rig.panel.enabled[AddButton] = true;
        rig.panel.colour.clear();

        rig.editor.DeleteItem();
        EXPECT_EQ(rig.confirmation.shown, 1);
        // The delete button is disabled while the box shows and enabled again afterwards.
        EXPECT_EQ(rig.confirmation.deleteButtonEnabledWhileShown, false);
        EXPECT_TRUE(rig.panel.IsEnabled(DeleteButton));
        EXPECT_EQ(Outline(rig.tree), c.removed ? kWithoutGroup : before);
        EXPECT_EQ(rig.editor.CurrentNode(), Find(rig.tree, c.currentAfter));
        // Both remaining nodes are roots, and with nothing selected only AddButton changes.
        EXPECT_FALSE(rig.panel.IsEnabled(AddButton));
        EXPECT_EQ(rig.panel.colour.count(ItemNameEdit) == 1, !c.currentAfter.empty());
    }
}

}  // namespace
}  // namespace gw
