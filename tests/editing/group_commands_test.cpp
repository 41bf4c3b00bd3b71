#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/line_forms.h"
#include "support/fake_ports.h"
#include "support/tree_outline.h"

namespace gw {
namespace {

using enum PanelControl;
using test::EditorRig;
using test::Find;
using test::Outline;
using Lines = std::vector<std::string>;

// Banner; a second root that is no "[config]" and its setting, protected by position alone;
// group A with subgroups a1 (holding an entry) and a2; a root "[odd]" that is no heading.
struct GroupsRig : EditorRig {
    GroupsRig() {
        tree.AppendChild(nullptr, "Banner");
        tree.AppendChild(tree.AppendChild(nullptr, ";second root"), "x=1");
        Node* a = tree.AppendChild(nullptr, GroupLineText("A"));
        tree.AppendChild(tree.AppendChild(tree.AppendChild(a, SubgroupLineText("a1")), "[E]"),
                         "Code=\"e\"");
        tree.AppendChild(a, SubgroupLineText("a2"));
        tree.AppendChild(nullptr, "[odd]");
        panel.texts[GroupNameEdit] = "N";
    }
};

// The tree afterwards, as changes of the rig's tree.
struct Shape {
    std::string groupA = GroupLineText("A");
    std::string a1 = SubgroupLineText("a1");
    std::string odd = "[odd]";
    bool newSubgroupInA = false;
    bool newGroup = false;
};

Lines OutlineOf(const Shape& s) {
    Lines lines{"Banner",
                ";second root",
                "  x=1",
                s.groupA,
                "  " + s.a1,
                "    [E]",
                "      Code=\"e\"",
                "  " + SubgroupLineText("a2")};
    if (s.newSubgroupInA) lines.push_back("  " + SubgroupLineText("N"));
    lines.push_back(s.odd);
    if (s.newGroup) lines.push_back(GroupLineText("N"));
    return lines;
}

TEST(GroupCommands, PlaceOrRenameByLevelAndRefuseProtectedPositions) {
    using Command = void (ItemEditor::*)();
    const Command add = &ItemEditor::AddGroup;
    const Command sub = &ItemEditor::AddSubGroup;
    const Command rename = &ItemEditor::ChangeGroup;
    const std::string groupA = GroupLineText("A");
    const std::string a1 = SubgroupLineText("a1");
    struct Case {
        std::string current;
        Command command;
        const char* commandName;
        Shape after;
        bool refreshed;  // the selection command ran at the end
    };
    const Case cases[] = {
        // A new group is the last root, whichever root is current.
        {"Banner", add, "add group", {.newGroup = true}, true},
        {";second root", add, "add group", {.newGroup = true}, true},
        {groupA, add, "add group", {.newGroup = true}, true},
        {"Banner", sub, "add subgroup", {}, false},
        {";second root", sub, "add subgroup", {}, false},
        {"x=1", sub, "add subgroup", {}, false},
        // Behind the group's last subgroup, also from its first subgroup.
        {groupA, sub, "add subgroup", {.newSubgroupInA = true}, true},
        {a1, sub, "add subgroup", {.newSubgroupInA = true}, true},
        {"[E]", sub, "add subgroup", {}, true},
        {"Banner", rename, "rename", {}, false},
        {";second root", rename, "rename", {}, false},
        {"x=1", rename, "rename", {}, false},
        {groupA, rename, "rename", {.groupA = GroupLineText("N")}, true},
        // The subgroup's entry stays under it.
        {a1, rename, "rename", {.a1 = SubgroupLineText("N")}, true},
        {"[E]", rename, "rename", {}, true},
        // The form follows the level, not the old text.
        {"[odd]", rename, "rename", {.odd = GroupLineText("N")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current + " / " + c.commandName);
        GroupsRig rig;
        rig.Click(c.current);
        Node* current = rig.editor.CurrentNode();
        rig.panel.colour.clear();

        (rig.editor.*c.command)();
        EXPECT_EQ(Outline(rig.tree), OutlineOf(c.after));
        EXPECT_EQ(rig.panel.colour.count(ItemNameEdit) == 1, c.refreshed);
        EXPECT_EQ(rig.editor.CurrentNode(), current);
    }
}

TEST(GroupCommands, TakeTheNameAsTyped) {
    GroupsRig rig;
    rig.Click(GroupLineText("A"));
    rig.panel.texts[GroupNameEdit] = "";
    rig.editor.AddGroup();
    rig.panel.texts[GroupNameEdit] = " x ";
    rig.editor.AddSubGroup();
    EXPECT_EQ(rig.tree.RootAt(rig.tree.RootCount() - 1)->Text(),
              ";===============  ===============");
    Node* a = Find(rig.tree, GroupLineText("A"));
    EXPECT_EQ(rig.tree.ChildAt(a, 2)->Text(), ";---------------  x  ---------------");
}

TEST(GroupCommands, DoNothingWithoutCurrentNode) {
    GroupsRig rig;
    rig.selection.selected = Find(rig.tree, GroupLineText("A"));  // selected, never clicked
    const Lines before = Outline(rig.tree);
    rig.editor.AddGroup();
    rig.editor.AddSubGroup();
    rig.editor.ChangeGroup();
    EXPECT_EQ(Outline(rig.tree), before);
}

}  // namespace
}  // namespace gw
