/*
 * Tests the row commands that act on a whole selection: delete, copy, cut, paste and property
 * setting. It also tests the helper rules they rest on, which are protected rows, tree order,
 * outermost rows, entries under a heading and single property lines. RowsRig adds a fake row
 * selection and a rows confirmation to EditorRig and hands them, with the rig's editor, panel and
 * log, to one RowCommands. Select marks rows by their text, makes the first current and runs the
 * selection command, so every command reads the same state a user's selection would leave. The
 * paste cases also wrap each paste in one journal step and undo it back to the same bytes.
 */
#include "editing/row_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/line_forms.h"
#include "document/tree_journal.h"
#include "editing/property_lines.h"
#include "editing/selected_rows.h"
#include "support/fake_ports.h"
#include "support/tree_outline.h"

namespace gw {
namespace {

using enum PanelControl;
using test::Find;
using test::kAdded;
using test::kExists;
using test::Outline;
using Lines = std::vector<std::string>;

// Heading texts built through the line forms, shared by the rig tree and the expected outlines.
const std::string kG = GroupLineText("G");
const std::string kS1 = SubgroupLineText("S1");
const std::string kS2 = SubgroupLineText("S2");

// Banner, "[config]" with one setting, and G { S1 { [A] { Code, Log=1, "" }, [B] { "" },
// [C] { Pickup=1, "" } }, S2 }.
void BuildRigTree(ConfigTree& tree) {
    // The banner and "[config]" are the first two nodes, and PickupRadius=12 is a setting of the
    // second root, so all three are protected.
    tree.AppendChild(nullptr, "Banner");
    tree.AppendChild(tree.AppendChild(nullptr, "[config]"), "PickupRadius=12");
    Node* group = tree.AppendChild(nullptr, kG);
    Node* s1 = tree.AppendChild(group, kS1);
    Node* a = tree.AppendChild(s1, "[A]");
    tree.AppendChild(a, "Code=\"aaa\"");
    tree.AppendChild(a, "Log=1");
    tree.AppendChild(a, "");
    tree.AppendChild(tree.AppendChild(s1, "[B]"), "");
    Node* c = tree.AppendChild(s1, "[C]");
    tree.AppendChild(c, "Pickup=1");
    tree.AppendChild(c, "");
    tree.AppendChild(group, kS2);
}

// Members are built in declaration order, so rows and rowsConfirmation exist before commands takes
// references to them.
struct RowsRig : test::EditorRig {
    test::FakeRowSelection rows{tree, selection};
    test::FakeRowsConfirmation rowsConfirmation{panel};
    RowCommands commands{tree, editor, panel, rows, log, rowsConfirmation};

    // The tree is filled in the constructor body, after every member, commands included, has been
    // built over the still empty tree.
    RowsRig() { BuildRigTree(tree); }

    // Selects the rows named, the first of them current, and runs the selection command.
    void Select(const Lines& texts) {
        // Every text in the rig tree is unique, so Find picks the intended row.
        std::vector<Node*> nodes;
        for (const std::string& text : texts) nodes.push_back(Find(tree, text));
        rows.Select(editor, nodes);
    }
};

// Two spaces per level; an entry's closing empty line shows as its indentation alone.
const Lines kRigOutline{
    "Banner",
    "[config]",
    "  PickupRadius=12",
    kG,
    "  " + kS1,
    "    [A]",
    "      Code=\"aaa\"",
    "      Log=1",
    "      ",
    "    [B]",
    "      ",
    "    [C]",
    "      Pickup=1",
    "      ",
    "  " + kS2,
};

// Trees of several shapes: the rig's (a childless first root), a first root with children of
// its own, and random shapes up to level 4.
std::vector<std::unique_ptr<ConfigTree>> ShapedTrees() {
    // The rig's tree, a hand-built tree whose first root has a child and whose settings line has a
    // child of its own, and six random trees.
    std::vector<std::unique_ptr<ConfigTree>> trees;
    BuildRigTree(*trees.emplace_back(std::make_unique<ConfigTree>()));
    {
        ConfigTree& tree = *trees.emplace_back(std::make_unique<ConfigTree>());
        tree.AppendChild(tree.AppendChild(nullptr, "first"), "first's child");
        Node* second = tree.AppendChild(nullptr, "second");
        tree.AppendChild(tree.AppendChild(second, "setting"), "below a setting");
        tree.AppendChild(nullptr, "third");
    }
    std::mt19937 random(20);
    for (int shape = 0; shape < 6; ++shape) {
        ConfigTree& tree = *trees.emplace_back(std::make_unique<ConfigTree>());
        // The leading null lets a new node become a root. A parent at level 4 or deeper is swapped
        // for the root level, so no node goes deeper than level 4.
        std::vector<Node*> nodes{nullptr};
        for (int i = 0; i < 40; ++i) {
            Node* parent = nodes[random() % nodes.size()];
            if (parent && tree.NodeLevel(parent) >= 4) parent = nullptr;
            nodes.push_back(tree.AppendChild(parent, "n" + std::to_string(i)));
        }
    }
    return trees;
}

TEST(ProtectedRows, AgreeWithTheAbsoluteIndexRuleAtEveryNode) {
    for (const auto& owned : ShapedTrees()) {
        const ConfigTree& tree = *owned;
        for (int i = 0; i < tree.NodeCount(); ++i) {
            const Node* node = tree.NodeAt(i);
            const Node* parent = tree.NodeParent(node);
            // A settings line is a direct child of the second root; a node below a settings line
            // does not count as one.
            const bool settingsLine =
                parent && !tree.NodeParent(parent) && tree.SiblingIndex(parent) == 1;
            SCOPED_TRACE(node->Text());
            // In the hand-built tree "first" and "first's child" take the first two places and are
            // protected, "setting" is protected as a settings line, and "below a setting" is not.
            EXPECT_EQ(IsProtectedRow(tree, node), tree.AbsoluteIndex(node) < 2 || settingsLine);
        }
    }
}

TEST(TreeOrder, SortsAsAbsoluteIndexesAndKeepsRowsNoOtherRowHolds) {
    std::mt19937 random(21);
    for (const auto& owned : ShapedTrees()) {
        const ConfigTree& tree = *owned;
        for (int round = 0; round < 20; ++round) {
            std::vector<Node*> rows;
            for (int i = 0; i < tree.NodeCount(); ++i)
                if (random() % 3 == 0) rows.push_back(tree.NodeAt(i));
            std::shuffle(rows.begin(), rows.end(), random);
            // The first row is pushed again so one row appears twice. On an empty pick a null is
            // pushed and popped at once.
            rows.push_back(rows.empty() ? nullptr : rows.front());  // a row twice
            if (!rows.back()) rows.pop_back();

            std::vector<Node*> sorted = rows;
            SortInTreeOrder(tree, sorted);
            std::vector<Node*> expected = rows;
            std::sort(expected.begin(), expected.end(), [&](const Node* a, const Node* b) {
                return tree.AbsoluteIndex(a) < tree.AbsoluteIndex(b);
            });
            // The duplicate is removed after sorting, so SortInTreeOrder must both sort and drop
            // repeats.
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            EXPECT_EQ(sorted, expected);

            // A row is outermost when no other selected row holds it below itself.
            std::vector<Node*> outermost;
            for (Node* row : expected)
                if (std::none_of(expected.begin(), expected.end(),
                                 [&](const Node* other) { return tree.IsDescendant(row, other); }))
                    outermost.push_back(row);
            // OutermostRows gets the shuffled list with its duplicate, yet must answer in tree
            // order without repeats.
            EXPECT_EQ(OutermostRows(tree, rows), outermost);
        }
    }
}

TEST(DeleteRows, AsksOnceForTheRowsThatMayGoAndRemovesThemOnYes) {
    struct Case {
        const char* what;
        Lines selected;  // the first is current
        bool answer;
        std::optional<std::pair<int, int>> asked;
        Lines outline;
        std::string currentAfter;
    };
    // The question carries the rows that go and the nodes below them. For [A], Log=1 and [B],
    // Log=1 goes with [A], leaving 2 rows with 3 + 1 = 4 nodes below. The current row moves to the
    // next survivor, the one before, or the subgroup once all its entries are gone.
    const Case cases[] = {
        {"a row inside another goes with it; the next row stays current",
         {"[A]", "Log=1", "[B]"},
         true,
         std::pair(2, 4),
         {"Banner", "[config]", "  PickupRadius=12", kG, "  " + kS1, "    [C]", "      Pickup=1",
          "      ", "  " + kS2},
         "[C]"},
        {"protected rows are left out and not counted",
         {"PickupRadius=12", "Banner", "[config]", kS2},
         true,
         std::pair(1, 0),
         {"Banner", "[config]", "  PickupRadius=12", kG, "  " + kS1, "    [A]",
          "      Code=\"aaa\"", "      Log=1", "      ", "    [B]", "      ", "    [C]",
          "      Pickup=1", "      "},
         "PickupRadius=12"},
        {"the last rows of a subgroup: the one before them",
         {"[C]", "[B]"},
         true,
         std::pair(2, 3),
         {"Banner", "[config]", "  PickupRadius=12", kG, "  " + kS1, "    [A]",
          "      Code=\"aaa\"", "      Log=1", "      ", "  " + kS2},
         "[A]"},
        {"every row of a subgroup: the subgroup",
         {"[B]", "[A]", "[C]"},
         true,
         std::pair(3, 6),
         {"Banner", "[config]", "  PickupRadius=12", kG, "  " + kS1, "  " + kS2},
         kS1},
        {"answered No", {"[A]", "[B]"}, false, std::pair(2, 4), kRigOutline, "[A]"},
        {"only protected rows: no question",
         {"Banner", "[config]"},
         true,
         {},
         kRigOutline,
         "Banner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowsRig rig;
        rig.Select(c.selected);
        // The answer is queued after Select, so only the delete command takes it.
        rig.rowsConfirmation.answers = {c.answer};
        rig.commands.DeleteRows();

        EXPECT_EQ(Outline(rig.tree), c.outline);
        if (c.asked) {
            EXPECT_EQ(rig.rowsConfirmation.asked, (std::vector{*c.asked}));
            EXPECT_EQ(rig.rowsConfirmation.deleteButtonEnabledWhileShown, false);
        } else {
            EXPECT_TRUE(rig.rowsConfirmation.asked.empty());
        }
        EXPECT_TRUE(rig.panel.IsEnabled(DeleteButton));
        EXPECT_EQ(rig.editor.CurrentNode(), Find(rig.tree, c.currentAfter));
        // The multi-row delete never uses the single row's confirmation.
        EXPECT_EQ(rig.confirmation.shown, 0);  // never the single row's box
    }
}

TEST(CopyAndCut, TakeTheRowsWithTheirSubtreesInTreeOrder) {
    RowsRig rig;
    // The rows are given out of tree order, and Log=1 lies inside [A].
    rig.Select({"[C]", "Log=1", "Banner", "[A]"});
    // Each line ends with CR LF, so an entry's closing empty line shows as a doubled break.
    const std::string lines = "[A]\r\nCode=\"aaa\"\r\nLog=1\r\n\r\n[C]\r\nPickup=1\r\n\r\n";
    // Copy takes the banner too, because copying removes nothing.
    EXPECT_EQ(rig.commands.CopyRows(), "Banner\r\n" + lines);
    EXPECT_EQ(Outline(rig.tree), kRigOutline);

    // The banner stays, so the cut takes only what it removes.
    EXPECT_EQ(rig.commands.CutRows(), lines);
    EXPECT_EQ(Outline(rig.tree), (Lines{"Banner", "[config]", "  PickupRadius=12", kG, "  " + kS1,
                                        "    [B]", "      ", "  " + kS2}));
    // Cut asks nothing.
    EXPECT_TRUE(rig.rowsConfirmation.asked.empty());
    // [C] was the first row given and so current; after it goes, [B], the entry before it, becomes
    // current.
    EXPECT_EQ(rig.editor.CurrentNode(), Find(rig.tree, "[B]"));  // [C], current, went

    // Only protected rows: the cut returns an empty text and removes nothing.
    rig.Select({"[config]", "PickupRadius=12"});
    EXPECT_EQ(rig.commands.CutRows(), "");
    // The 15 rig nodes less [A]'s 4 and [C]'s 3 from the first cut leave 8.
    EXPECT_EQ(rig.tree.NodeCount(), 8);
}

// The reasons a paste goes nowhere, and its summary, as the message area shows them.
const std::string kNoPlaceForEntries =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xCC\xF5\xC4\xBF\xD6\xBB\xC4\xDC\xD5\xB3\xCC\xF9\xB5"
    "\xBD\xD7\xD3\xC0\xE0\xBB\xF2\xCC\xF5\xC4\xBF\xCF\xC2\xA1\xA3";  // 无法粘贴：条目只能粘贴到子类或条目下。
const std::string kNoPlaceForLines =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xCA\xF4\xD0\xD4\xD0\xD0\xD6\xBB\xC4\xDC\xD5\xB3\xCC"
    "\xF9\xB5\xBD\xCC\xF5\xC4\xBF\xBB\xF2\xCC\xF5\xC4\xBF\xB5\xC4\xCA\xF4\xD0\xD4\xD0\xD0\xC9\xCF"
    "\xA1\xA3";  // 无法粘贴：属性行只能粘贴到条目或条目的属性行上。
const std::string kProtectedTarget =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xCA\xDC\xB1\xA3\xBB\xA4\xB5\xC4\xD0\xD0\xB2\xBB\xBD"
    "\xD3\xCA\xDC\xD5\xB3\xCC\xF9\xA1\xA3";  // 无法粘贴：受保护的行不接受粘贴。
const std::string kNothingToPaste =
    "\xCE\xDE\xB7\xA8\xD5\xB3\xCC\xF9\xA3\xBA\xBC\xF4\xCC\xF9\xB0\xE5\xD6\xD0\xC3\xBB\xD3\xD0\xBF"
    "\xC9\xD5\xB3\xCC\xF9\xB5\xC4\xD0\xD0\xA1\xA3";  // 无法粘贴：剪贴板中没有可粘贴的行。
// "粘贴：新增 N 项，跳过 M 项（已经存在）"
std::string Summary(int added, int skipped) {
    // The added count goes in first and the skipped count second, between fixed pieces of text.
    return "\xD5\xB3\xCC\xF9\xA3\xBA\xD0\xC2\xD4\xF6 " + std::to_string(added) +
           " \xCF\xEE\xA3\xAC\xCC\xF8\xB9\xFD " + std::to_string(skipped) +
           " \xCF\xEE\xA3\xA8\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xA9";
}

// Every target row kind against every kind of pasted text: the outline afterwards, the messages,
// and that one journal step takes it all back to the bytes before.
TEST(Paste, PutsEveryKindOfLineInItsPlaceOrRefusesWithTheReason) {
    using namespace std::string_literals;
    // A group and a subgroup that the rig tree does not hold.
    const std::string h = GroupLineText("H");
    const std::string t = SubgroupLineText("T");
    struct Case {
        const char* what;
        std::string current;
        std::string text;
        Lines added;  // inserted into the rig's outline at row at
        int at;
        Lines messages;
        // Row indexes count after the insertion. For example, "Identified=0" goes in at 7 and
        // pushes "Log=1" from 7 to 8, where it is rewritten.
        std::vector<std::pair<int, std::string>> replaced{};  // rows of the outline rewritten
    };
    // The rig's outline: [A] at 5 with Code at 6, Log=1 at 7 and its empty line at 8; [B] at 9
    // with its empty line at 10; [C] at 11 ends at 13; S2 at 14.
    const Case cases[] = {
        {"entries under the current subgroup",
         kS2,
         "[N]\r\nPickup=1\r\n\r\n",
         {"    [N]", "      Pickup=1", "      "},
         15,
         {kAdded + "N"}},
        {"behind the current entry's last sibling, LF read as a break, the empty line added",
         "[A]",
         "[N]\nLog=1\n",
         {"    [N]", "      Log=1", "      "},
         14,
         {kAdded + "N"}},
        {"from a property line too; a lone CR is a break",
         "Log=1",
         "[N]\rPickup=1",
         {"    [N]", "      Pickup=1", "      "},
         14,
         {kAdded + "N"}},
        {"an entry ends with exactly one empty line",
         kS2,
         "[N]\r\n\r\n\r\n\r\n[M]\r\nLog=0\r\n\r\n\r\n",
         {"    [N]", "      ", "    [M]", "      Log=0", "      "},
         15,
         {kAdded + "N", kAdded + "M"}},
        {"a line with a key the entry has replaces it; the panel's keys in the property order",
         "[A]",
         "Log=0\r\nIdentified=0\r\n",
         {"      Identified=0"},
         7,
         {},
         {{8, "      Log=0"}}},
        {"the key ignoring letter case, as 设置属性 finds it",
         "Pickup=1",
         "PICKUP=0\r\n",
         {},
         0,
         {},
         {{12, "      PICKUP=0"}}},
        {"other lines in front of the entry's empty line, in their order",
         "[B]",
         "Foo=1\r\nBar\r\n",
         {"      Foo=1", "      Bar"},
         10,
         {}},
        {"a comment where entries go", "[B]", ";note\r\n", {"    ;note"}, 14, {}},
        {"a subgroup behind the current group's last one",
         "[A]",
         t + "\r\n[N]\r\n",
         {"  " + t, "    [N]", "      "},
         15,
         {kAdded + "N"}},
        {"a subgroup that stands already takes the new entries into it",
         "[B]",
         kS1 + "\r\n[N]\r\n[a]\r\n",
         {"    [N]", "      "},
         14,
         {kAdded + "N", "a" + kExists, Summary(1, 1)}},
        {"a group that stands already: its subgroups merged, new ones added behind",
         kS2,
         kG + "\r\n" + kS2 + "\r\n[N]\r\n" + t + "\r\n",
         {"    [N]", "      ", "  " + t},
         15,
         {kAdded + "N"}},
        {"a new group as the last root, its entries tested one by one",
         "[A]",
         h + "\r\n" + t + "\r\n[a]\r\nLog=1\r\n[N]\r\n[n]\r\n",
         {h, "  " + t, "    [N]", "      "},
         15,
         {"a" + kExists, kAdded + "N", "n" + kExists, Summary(1, 2)}},
        {"the whole document over itself changes nothing",
         "[A]",
         "Banner\r\n[config]\r\nPickupRadius=12\r\n" + kG + "\r\n" + kS1 +
             "\r\n[A]\r\nCode=\"aaa\"\r\nLog=1\r\n\r\n[B]\r\n\r\n[C]\r\nPickup=1\r\n\r\n" + kS2 +
             "\r\n",
         {},
         0,
         {"config" + kExists, "A" + kExists, "B" + kExists, "C" + kExists, Summary(0, 4)}},
        {"banner lines left out, the text ends at its NUL",
         kS2,
         "Banner\r\n[N]\r\n\0[M]\r\n"s,
         {"    [N]", "      "},
         15,
         {kAdded + "N"}},
        {"an entry that stands already needs no place", kG, "[A]\r\n", {}, 0, {"A" + kExists}},
        {"no subgroup for an entry", kG, "[N]\r\nLog=0\r\n", {}, 0, {kNoPlaceForEntries}},
        {"no entry for a property line", kS2, "Log=0\r\n", {}, 0, {kNoPlaceForLines}},
        {"one line without a place stops the whole paste",
         kS2,
         "Log=0\r\n[N]\r\n[M]\r\n",
         {},
         0,
         {kNoPlaceForLines}},
        {"the banner takes nothing",
         "Banner",
         h + "\r\n" + t + "\r\n[N]\r\nLog=0\r\n",
         {},
         0,
         {kProtectedTarget}},
        {"a settings line takes nothing",
         "PickupRadius=12",
         h + "\r\n[N]\r\n",
         {},
         0,
         {kProtectedTarget}},
        {"nothing but the banner and empty lines",
         kS2,
         "Banner\r\n\r\n\r\n",
         {},
         0,
         {kNothingToPaste}},
    };
    // Each case starts from a fresh rig with its current row selected alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowsRig rig;
        rig.Select({c.current});
        Lines expected = kRigOutline;
        // Cases that add nothing use an empty list at row 0.
        expected.insert(expected.begin() + c.at, c.added.begin(), c.added.end());
        // Rewrites are applied after the insertion, matching the indexes given in the cases.
        for (const auto& [row, text] : c.replaced) expected[static_cast<std::size_t>(row)] = text;
        // A case is a refusal only when its one message is one of the four reasons; the summary
        // cases log several messages.
        const bool refused =
            c.messages.size() == 1 &&
            (c.messages[0] == kNoPlaceForEntries || c.messages[0] == kNoPlaceForLines ||
             c.messages[0] == kProtectedTarget || c.messages[0] == kNothingToPaste);
        // CanPaste and PasteRefusal answer before anything changes and must agree with what Paste
        // then does.
        EXPECT_EQ(rig.commands.CanPaste(c.text, "Banner"), !refused);
        EXPECT_EQ(rig.commands.PasteRefusal(c.text, "Banner"), refused ? c.messages[0] : "");
        // The bytes before the paste, and one journal step around it, so that a single undo covers
        // every change the paste makes.
        const std::string before = PreviewTextOf(rig.tree);
        TreeJournal journal(rig.tree);
        journal.Begin();
        const RowCommands::PasteResult result = rig.commands.Paste(c.text, "Banner");
        TreeChange change = journal.End();
        EXPECT_EQ(Outline(rig.tree), expected);
        EXPECT_EQ(rig.log.lines, c.messages);
        // The result carries the same refusal text that the log shows, or nothing.
        EXPECT_EQ(result.refusal, refused ? c.messages[0] : "");
        // The undo must restore the exact bytes, also after a refused paste that changed nothing.
        change.Undo(rig.tree);
        EXPECT_EQ(PreviewTextOf(rig.tree), before);
    }
}

TEST(Paste, AMoveSaysOnceHowManyRowsItPutIn) {
    RowsRig rig;
    // [A] and [C] are cut with their lines, then pasted under S2 as a move.
    rig.Select({"[A]", "[C]"});
    const std::string cut = rig.commands.CutRows();
    rig.Select({kS2});
    // The log is cleared so that only the move's messages are compared.
    rig.log.lines.clear();
    rig.commands.Paste(cut, "Banner", RowCommands::PasteKind::Move);
    // A move logs one count in place of one message per entry.
    EXPECT_EQ(rig.log.lines, Lines{"\xD2\xD1\xD2\xC6\xB6\xAF 2 \xCF\xEE"});  // 已移动 2 项
    // The last row is the closing empty line of the last moved entry.
    EXPECT_EQ(Outline(rig.tree).back(), "      ");
    EXPECT_EQ(rig.tree.ChildCount(Find(rig.tree, kS2)), 2);
}

TEST(SetProperty, SetsTheFirstLineWithTheKeyOrInsertsItInPropertyOrder) {
    struct Case {
        Lines lines;
        std::string setting;
        Lines after;
    };
    // The first line with the key is rewritten, so a later "Level=Set" stays. A new key goes in at
    // its place in the property order, and "Log" comes last, before the final empty line only; an
    // empty line at the top stays where it is.
    const Case cases[] = {
        {{"Code=\"x\"", "Log=1", ""}, "Log=0", {"Code=\"x\"", "Log=0", ""}},
        {{"LOG=1", ""}, "Log=0", {"Log=0", ""}},  // the key ignoring case, the toggle's form
        {{"Log =1", ""}, "Log=0", {"Log =1", "Log=0", ""}},  // "Log " is another key
        {{"Code=\"x\"", "Pickup=1", ""},
         "Identified=1",
         {"Code=\"x\"", "Identified=1", "Pickup=1", ""}},
        {{"Pickup=1", "Code=\"x\"", ""},
         "Level=Rare",
         {"Level=Rare", "Pickup=1", "Code=\"x\"", ""}},
        {{"Code=\"x\""}, "Log=0", {"Code=\"x\"", "Log=0"}},  // no closing empty line
        {{}, "isEthereal=1", {"isEthereal=1"}},
        {{";note", "Type=x", ""}, "HasSockets=0", {";note", "Type=x", "HasSockets=0", ""}},
        {{"Level=unique", "Level=Set", ""}, "Level=Rare", {"Level=Rare", "Level=Set", ""}},
        {{"", "Pickup=1", ""}, "Log=1", {"", "Pickup=1", "Log=1", ""}},
        {{"Log=0", ""}, "Log=0", {"Log=0", ""}},
    };
    // Each case's line must be one of the settings offered, or the case stops.
    const std::vector<PropertySetting> settings = PropertySettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ConfigTree tree;
        Node* entry = tree.AppendChild(nullptr, "[E]");
        for (const std::string& line : c.lines) tree.AppendChild(entry, line);
        const auto setting =
            std::find_if(settings.begin(), settings.end(),
                         [&](const PropertySetting& s) { return s.line == c.setting; });
        ASSERT_NE(setting, settings.end());
        // A change is expected exactly when the lines differ. The last case sets "Log=0" over
        // "Log=0" and changes nothing.
        const bool changes = c.after != c.lines;
        // WouldChange predicts what SetPropertyLine returns, without touching the tree.
        EXPECT_EQ(WouldChange(tree, entry, *setting), changes);
        EXPECT_EQ(SetPropertyLine(tree, entry, *setting), changes);
        EXPECT_EQ(test::EntryLines(tree, entry), [&] {
            Lines lines{"[E]"};
            lines.insert(lines.end(), c.after.begin(), c.after.end());
            return lines;
        }());
    }
}

TEST(SetProperty, ReachesEveryEntryOfTheSelectionOnceAndSaysHowManyChanged) {
    RowsRig rig;
    const PropertySetting log0{"Log", "Log=0"};
    // [A] is reached through its own row and through one of its lines, and [B] through its row.
    // The banner, "[config]", its setting and the empty S2 contribute no entry, and [C] is not
    // selected.
    rig.Select({"Code=\"aaa\"", "[A]", "[B]", "Banner", "[config]", kS2, "PickupRadius=12"});
    EXPECT_TRUE(rig.commands.HasEntries());
    EXPECT_TRUE(rig.commands.CanSetProperty(log0));
    rig.commands.SetProperty(log0);
    EXPECT_EQ(test::EntryLines(rig.tree, Find(rig.tree, "[A]")),
              (Lines{"[A]", "Code=\"aaa\"", "Log=0", ""}));
    EXPECT_EQ(test::EntryLines(rig.tree, Find(rig.tree, "[B]")), (Lines{"[B]", "Log=0", ""}));
    EXPECT_EQ(test::EntryLines(rig.tree, Find(rig.tree, "[C]")), (Lines{"[C]", "Pickup=1", ""}));
    // Sixteen nodes: the 15 of the rig plus the line inserted into [B]; [A]'s "Log=1" is rewritten
    // in place.
    EXPECT_EQ(rig.tree.NodeCount(), 16);
    EXPECT_EQ(rig.log.lines, Lines{"\xD2\xD1\xD0\xDE\xB8\xC4 2 \xCF\xEE"});  // 已修改 2 项
    // The panel shows the current row's entry as it now is.
    EXPECT_TRUE(rig.panel.IsTicked(kLogBox));

    // A second run has nothing to change, yet still logs a count of zero.
    EXPECT_FALSE(rig.commands.CanSetProperty(log0));
    rig.commands.SetProperty(log0);
    EXPECT_EQ(rig.log.lines.back(), "\xD2\xD1\xD0\xDE\xB8\xC4 0 \xCF\xEE");

    // Without an entry in the selection, SetProperty logs nothing, so the log keeps its two lines.
    rig.Select({kS2, "Banner"});
    EXPECT_FALSE(rig.commands.HasEntries());
    rig.commands.SetProperty(log0);
    EXPECT_EQ(rig.log.lines.size(), 2u);
}

// A group or subgroup row stands for every entry under it; a comment among the entries is none,
// and an entry reached through its heading, its own row and one of its lines changes once.
TEST(SetProperty, AHeadingRowSetsEveryEntryUnderItOnce) {
    struct Case {
        Lines selected;
        Lines changed;  // the entries that get "Log=0", in tree order
    };
    const Case cases[] = {
        {{kS1}, {"[A]", "[B]", "[C]"}},
        {{kG}, {"[A]", "[B]", "[C]"}},
        {{kS1, "[A]", "Code=\"aaa\"", kG}, {"[A]", "[B]", "[C]"}},
        {{kS2, "[B]"}, {"[B]"}},
        {{kS2}, {}},
        {{"[config]", "Banner"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.front());
        RowsRig rig;
        // A comment among S1's entries, which must get no property line.
        Node* note = rig.tree.AppendChild(Find(rig.tree, kS1), ";note");
        const std::vector<Node*> selected = [&] {
            std::vector<Node*> nodes;
            for (const std::string& text : c.selected) nodes.push_back(Find(rig.tree, text));
            return nodes;
        }();
        // EntriesOf gives each entry once, in tree order, however many selected rows reach it.
        const std::vector<Node*> entries = EntriesOf(rig.tree, selected);
        Lines names;
        for (const Node* entry : entries) names.emplace_back(entry->Text());
        EXPECT_EQ(names, c.changed);

        const PropertySetting log0{"Log", "Log=0"};
        rig.Select(c.selected);
        EXPECT_EQ(rig.commands.HasEntries(), !c.changed.empty());
        EXPECT_EQ(rig.commands.CanSetProperty(log0), !c.changed.empty());
        rig.commands.SetProperty(log0);
        for (const std::string name : {"[A]", "[B]", "[C]"}) {
            const bool set = std::find(c.changed.begin(), c.changed.end(), name) != c.changed.end();
            const Lines lines = test::EntryLines(rig.tree, Find(rig.tree, name));
            // Exactly one "Log=0" in each changed entry, and none in the rest.
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "Log=0"), set ? 1 : 0) << name;
        }
        EXPECT_EQ(rig.tree.ChildCount(note), 0);
        // A count message is logged only when some entry was reached.
        if (!c.changed.empty())
            EXPECT_EQ(rig.log.lines, Lines{"\xD2\xD1\xD0\xDE\xB8\xC4 " +
                                           std::to_string(c.changed.size()) + " \xCF\xEE"});
        else
            EXPECT_TRUE(rig.log.lines.empty());
    }
}

}  // namespace
}  // namespace gw
