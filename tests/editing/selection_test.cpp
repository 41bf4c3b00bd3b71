/*
 * Tests how the item editor reacts to a click in the configuration tree and to its box commands. A
 * click picks which panel controls are enabled from the clicked line's place in the tree, and it
 * loads an entry's name, boxes, code, description and level only when an entry or one of its lines
 * is clicked. Each test builds a fresh rig of tree, fake panel and editor, sets panel state by
 * hand, drives the editor through Click or direct calls, then reads the fake panel back. CheckList
 * turns the ticked boxes into enabled fields; the presets tick boxes without calling it, so the
 * fields lag until CheckList runs again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/line_forms.h"
#include "support/fake_ports.h"

namespace gw {
namespace {

using enum PanelControl;
using test::EditorRig;
using Lines = std::vector<std::string>;
using Boxes = std::vector<int>;

// The controls whose enabled state the selection command and CheckList decide.
constexpr PanelControl kDecided[] = {
    GroupNameEdit, AddGroupButton, SubGroupButton, ChangeGroupButton, AddButton, ModifyButton,
    ItemNameEdit,  CheckListBox1,  CodeEdit,       DesMemo,           LevelName};
// The fields whose colour the tests expect to mirror their enabled state.
constexpr PanelControl kColouredFields[] = {ItemNameEdit, CodeEdit, DesMemo, LevelName};

// Looks only at the controls in kDecided, so DeleteButton and any other control never affect the
// comparison; DeleteButton is checked on its own.
std::set<PanelControl> EnabledControls(const test::FakePanel& panel) {
    std::set<PanelControl> on;
    for (PanelControl control : kDecided)
        if (panel.IsEnabled(control)) on.insert(control);
    return on;
}

// Banner, a second root with a setting, and a group whose subgroup holds "[Silver]" (with a
// description and a level-4 node under its blank line) and "[Gold]" (the Gold example).
struct SelectionRig : EditorRig {
    SelectionRig() {
        Node* group = AddHeadAndGroup("G");
        Node* subgroup = tree.AppendChild(group, SubgroupLineText("S"));
        Node* silver = tree.AppendChild(subgroup, "[Silver]");
        tree.AppendChild(silver, "Description=shiny");
        // "deep" hangs under a blank child of Silver, one level below Silver's own property lines.
        tree.AppendChild(tree.AppendChild(silver, ""), "deep");
        Node* gold = tree.AppendChild(subgroup, "[Gold]");
        // Gold has a Code line and a Pickup line but no Description line, so loading it leaves
        // DesMemo as it was.
        for (const char* line : {"Code=\"gld\"", "Pickup=1", ""}) tree.AppendChild(gold, line);
    }
};

// Banner and group lines give the group panel; the subgroup line, and a setting under the second
// root at the same depth, give the subgroup panel. An entry line adds AddButton, a property line
// of an entry does not, and a line below that depth turns every decided control off. Only the Gold
// lines reload the panel, with boxes {0, 7} and code "gld"; every other click leaves Silver's {1,
// 8} and the typed "typ".
TEST(SelectionCommand, EnablesByLevelAndLoadsEntriesOnly) {
    const std::set<PanelControl> kGroupPanel{GroupNameEdit, AddGroupButton, SubGroupButton,
                                             ChangeGroupButton};
    // Silver, shown before, has its description box ticked, so DesMemo follows CheckListBox1.
    const std::set<PanelControl> kSubgroupPanel{GroupNameEdit, SubGroupButton, ChangeGroupButton,
                                                AddButton,     ItemNameEdit,   CheckListBox1,
                                                DesMemo};
    struct Case {
        std::string clicked;
        std::set<PanelControl> enabled;
        std::string name;
        Boxes ticked;
        std::string code;
    };
    const Case cases[] = {
        {"Banner", kGroupPanel, "Silver", {1, 8}, "typ"},
        {GroupLineText("G"), kGroupPanel, "Silver", {1, 8}, "typ"},
        {"PickupRadius=12", kSubgroupPanel, "Silver", {1, 8}, "typ"},
        {SubgroupLineText("S"), kSubgroupPanel, "Silver", {1, 8}, "typ"},
        {"[Gold]",
         {AddButton, ModifyButton, ItemNameEdit, CheckListBox1, CodeEdit},
         "Gold",
         {0, 7},
         "gld"},
        {"Pickup=1", {ModifyButton, ItemNameEdit, CheckListBox1, CodeEdit}, "Gold", {0, 7}, "gld"},
        {"deep", {}, "Silver", {1, 8}, "typ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicked);
        SelectionRig rig;
        rig.Click("[Silver]");
        // The user's own changes, which only loading an entry overwrites.
        rig.panel.ticks[kLogBox] = true;
        rig.panel.texts[CodeEdit] = "typ";
        rig.Click(c.clicked);

        // The current node follows every click, even on "deep", where no decided control stays
        // enabled.
        EXPECT_EQ(rig.editor.CurrentNode(), test::Find(rig.tree, c.clicked));
        EXPECT_EQ(EnabledControls(rig.panel), c.enabled);
        EXPECT_TRUE(rig.panel.IsEnabled(DeleteButton));
        for (PanelControl field : kColouredFields)
            EXPECT_EQ(rig.panel.colour[field], rig.panel.IsEnabled(field));
        EXPECT_EQ(rig.panel.Text(ItemNameEdit), c.name);
        EXPECT_EQ(rig.panel.TickedBoxes(), c.ticked);
        EXPECT_EQ(rig.panel.Text(CodeEdit), c.code);
        EXPECT_EQ(rig.panel.Text(DesMemo), "shiny");  // Gold has no description line
    }
}

// After Gold is shown, a click on no node turns off AddButton alone and keeps Gold as the current
// node.
TEST(SelectionCommand, ClickWithNothingSelectedOnlyDisablesAddButton) {
    SelectionRig rig;
    rig.Click("[Gold]");
    const std::set<PanelControl> before = EnabledControls(rig.panel);
    rig.Click(nullptr);
    std::set<PanelControl> expected = before;
    expected.erase(AddButton);
    EXPECT_EQ(EnabledControls(rig.panel), expected);
    EXPECT_EQ(rig.editor.CurrentNode(), test::Find(rig.tree, "[Gold]"));
}

// A bracketed entry gives the text between its brackets; an entry without brackets loses its first
// and last characters, each of which may be two bytes, so two characters alone leave an empty
// name.
TEST(SelectionCommand, LoadsTheNameCountingTwoByteCharacters) {
    struct Case {
        std::string entry;
        std::string name;
    };
    const Case cases[] = {
        {"[\xD6\xD0\xCE\xC4]", "\xD6\xD0\xCE\xC4"},  // [中文]
        {"\xD6\xD0x\xCE\xC4", "x"},                  // 中x文: two-byte first and last characters
        {"\xD6\xD0\xCE\xC4", ""},                    // 中文: two characters only
        {"[]", ""},
        {"[a]", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        SelectionRig rig;
        // Appended under the subgroup, so the new line is an entry and the click loads it.
        Node* entry = rig.tree.AppendChild(test::Find(rig.tree, SubgroupLineText("S")), c.entry);
        rig.Click(entry);
        EXPECT_EQ(rig.panel.Text(ItemNameEdit), c.name);
    }
}

// Every box and field is set beforehand, so each case shows which boxes a load clears and which
// fields it keeps. Keys match in any case but must be followed at once by '='. The first
// Description wins. Flags tick their box whatever their value. An unknown Level still ticks box 3
// but sets index -1. The code cases expect the value's first byte dropped, so "abc" gives "bc" and
// the two-byte value keeps its closing quote.
TEST(SelectionCommand, LoadsPropertiesByTheirKeysKeepingFieldsOfMissingLines) {
    struct Case {
        const char* what;
        Lines lines;
        Boxes ticked;  // box 2 stays ticked from before: no rule touches it
        std::string code = "old";
        std::string description = "old";
        int level = 2;
    };
    const Case cases[] = {
        {"code in quotes", {"Code=\"gld\"", "Pickup=1", ""}, {0, 2, 7}, "gld"},
        {"code without quotes", {"Code=abc"}, {0, 2}, "bc"},
        {"key in small letters", {"code=\"xyz\""}, {0, 2}, "xyz"},
        {"two-byte code", {"Code=\"\xD6\xD0\xCE\xC4\""}, {0, 2}, "\xD6\xD0\xCE\xC4\""},
        {"empty code", {"Code="}, {0, 2}, ""},
        {"blank before =", {"Code =\"gld\"", "Log =1"}, {2}},
        {"level in small letters", {"Level=unique"}, {2, 3}, "old", "old", 1},
        {"unknown level", {"Level=Legendary"}, {2, 3}, "old", "old", -1},
        {"first of two descriptions",
         {"Description=first", "Description=second"},
         {1, 2},
         "old",
         "first"},
        {"= inside the value", {"Description=a=b"}, {1, 2}, "old", "a=b"},
        {"flags whatever their values",
         {"Pickup=0", "Identified=1", "HASSOCKETS=1", "isethereal=0", "LOG=0"},
         {2, 4, 5, 6, 7, 8}},
        {"no known key", {"Type=x", "; comment", ""}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectionRig rig;
        Node* entry = rig.tree.AppendChild(test::Find(rig.tree, SubgroupLineText("S")), "[X]");
        for (const std::string& line : c.lines) rig.tree.AppendChild(entry, line);
        // Every box ticked, so boxes the load clears show up as missing.
        rig.panel.ticks.fill(true);
        rig.panel.texts[CodeEdit] = "old";
        rig.panel.texts[DesMemo] = "old";
        rig.panel.levelIndex = 2;

        rig.Click(entry);
        EXPECT_EQ(rig.panel.TickedBoxes(), c.ticked);
        EXPECT_EQ(rig.panel.Text(CodeEdit), c.code);
        EXPECT_EQ(rig.panel.Text(DesMemo), c.description);
        EXPECT_EQ(rig.panel.LevelIndex(), c.level);
        // CheckList ran after the boxes were set.
        EXPECT_EQ(rig.panel.IsEnabled(CodeEdit), rig.panel.ticks[kCodeBox]);
        EXPECT_EQ(rig.panel.IsEnabled(DesMemo), rig.panel.ticks[kDescriptionBox]);
        EXPECT_EQ(rig.panel.IsEnabled(LevelName), rig.panel.ticks[kLevelBox]);
    }
}

// With the list disabled, ticking boxes enables no field. The code box stays unticked, so CodeEdit
// is off in both runs, and ItemNameEdit gets no colour at all.
TEST(FieldEnabling, FollowsTheBoxesOnlyWhileTheListIsEnabled) {
    for (bool listEnabled : {false, true}) {
        SCOPED_TRACE(listEnabled);
        EditorRig rig;
        rig.panel.enabled[CheckListBox1] = listEnabled;
        rig.panel.ticks[kDescriptionBox] = true;
        rig.panel.ticks[kLevelBox] = true;
        rig.editor.CheckList();
        EXPECT_FALSE(rig.panel.IsEnabled(CodeEdit));
        EXPECT_EQ(rig.panel.IsEnabled(DesMemo), listEnabled);
        EXPECT_EQ(rig.panel.IsEnabled(LevelName), listEnabled);
        for (PanelControl field : {CodeEdit, DesMemo, LevelName})
            EXPECT_EQ(rig.panel.colour[field], rig.panel.IsEnabled(field));
        EXPECT_FALSE(rig.panel.colour[ItemNameEdit].has_value());
    }
}

// Each preset leaves exactly its own box ticked and clears the rest, but does not call CheckList,
// so CodeEdit keeps its state.
TEST(Presets, TickTheirOwnBoxOnlyAndLeaveTheFields) {
    struct Case {
        void (ItemEditor::*preset)();
        int box;
    };
    const Case cases[] = {
        {&ItemEditor::ckCode, kCodeBox},
        {&ItemEditor::ckDescription, kDescriptionBox},
        {&ItemEditor::ckLevel, kLevelBox},
        {&ItemEditor::ckIdentified, kIdentifiedBox},
        {&ItemEditor::ckHasSockets, kHasSocketsBox},
        {&ItemEditor::ckIsEth, kIsEtherealBox},
        {&ItemEditor::ckPickup, kPickupBox},
        {&ItemEditor::ckLog, kLogBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        EditorRig rig;
        (rig.editor.*c.preset)();
        EXPECT_EQ(rig.panel.TickedBoxes(), Boxes{c.box});
        EXPECT_FALSE(rig.panel.IsEnabled(CodeEdit));  // no CheckList behind the preset
    }

    // ckDisall spares box 2; the fields keep their state until CheckList runs.
    EditorRig rig;
    rig.panel.enabled[CheckListBox1] = true;
    // Everything ticked and applied, so DesMemo starts enabled.
    rig.panel.ticks.fill(true);
    rig.editor.CheckList();
    // ckDisall clears every box but box 2, then ckCode adds the code box.
    rig.editor.ckDisall();
    rig.editor.ckCode();
    EXPECT_EQ(rig.panel.TickedBoxes(), (Boxes{kCodeBox, kTypeBox}));
    // DesMemo stays enabled, though its box is now clear, until CheckList runs again.
    EXPECT_TRUE(rig.panel.IsEnabled(DesMemo));
    rig.editor.CheckList();
    EXPECT_FALSE(rig.panel.IsEnabled(DesMemo));
}

}  // namespace
}  // namespace gw
