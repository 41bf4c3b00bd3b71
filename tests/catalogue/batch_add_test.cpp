/*
 * Tests the batch add, which turns the ticked entry lines of the item catalogue list into entries
 * under the selected subgroup of the tree. A fake list copies every catalogue line and gives each
 * an unset tick, and a rig built on the shared editor rig loads the default document behind its
 * banner and counts how often the tree page is brought forward. Each test clicks a tree line to
 * select it, ticks names, runs the add and then compares the entries made, the log lines, the
 * ticks left and that count. Between them they cover entry order and presets, a whole-catalogue
 * add that the file check accepts, a second run over names already present, a click on a group
 * line, and a lost selection.
 */
#include "catalogue/batch_add.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/file_check.h"
#include "catalogue/item_catalogue.h"
#include "document/default_document.h"
#include "document/line_forms.h"
#include "support/fake_ports.h"
#include "support/tree_outline.h"

namespace gw {
namespace {

using test::EntryLines;
using test::Find;
using test::Outline;
using Lines = std::vector<std::string>;

using test::kAdded;
using test::kExists;

// The catalogue's lines with ticks, as the check list shows them.
struct FakeCatalogueList : CatalogueList {
    // Copies each catalogue line in order, so index i of lines is catalogue line i and lines up
    // with the same index of ticks.
    FakeCatalogueList() {
        for (std::size_t i = 0; i < ItemCatalogue::LineCount(); ++i)
            lines.emplace_back(ItemCatalogue::LineAt(i));
        ticks.assign(lines.size(), false);
    }
    // The overrides use at(), so an index out of range throws rather than reading past either
    // vector.
    int LineCount() const override { return static_cast<int>(lines.size()); }
    std::string LineText(int i) const override { return lines.at(i); }
    bool IsTicked(int i) const override { return ticks.at(i); }
    void SetTicked(int i, bool ticked) override { ticks.at(i) = ticked; }

    // Ticks the first line equal to text. On a miss, ASSERT_NE returns from this helper only, not
    // from the test, so the later comparisons fail with the name already printed.
    void Tick(std::string_view text) {
        const auto it = std::find(lines.begin(), lines.end(), text);
        ASSERT_NE(it, lines.end()) << text;
        ticks[it - lines.begin()] = true;
    }
    bool AnyTicked() const { return std::find(ticks.begin(), ticks.end(), true) != ticks.end(); }

    std::vector<std::string> lines;
    std::vector<bool> ticks;
};

// The default document behind its banner, the catalogue list, and a count of the times the
// tree page was brought to the front.
struct BatchRig : test::EditorRig {
    // A null parent makes the banner the first top-level line, ahead of every line of the default
    // document.
    BatchRig() {
        AppendDefaultDocument(tree);
        tree.PrependChild(nullptr, kBannerLine);
    }
    // The callback is how the batch add shows the tree page, so counting its calls lets a test
    // expect one showing or none.
    void Run() {
        BatchAdd(editor, panel, list, [this] { ++treePageShown; });
    }
    // Gives the lines of each child of the node whose text is parent, in child order, so a test
    // can compare whole entries at once.
    std::vector<Lines> EntriesUnder(const std::string& parent) const {
        const Node* node = Find(tree, parent);
        std::vector<Lines> entries;
        for (int i = 0; i < tree.ChildCount(node); ++i)
            entries.push_back(EntryLines(tree, tree.ChildAt(node, i)));
        return entries;
    }

    FakeCatalogueList list;
    int treePageShown = 0;
};

TEST(BatchAdd, AddsEveryTickedEntryInCatalogueOrderWithItsRowsPresets) {
    // The description starts with the byte 0xFF; the pieces keep "c" out of the escape.
    const std::vector<Lines> expected{
        {"[{Aldur's Deception}]", "Code=\"uul\"",
         "Description=\xFF"
         "c2Set Item {Aldur's Deception} Dropped!",
         "Level=Set", "Pickup=1", "Log=1", ""},
        // The two rows of code "zmb", each with its own level.
        {"[{Tal Rasha's Fine-Spun Cloth}]", "Code=\"zmb\"",
         "Description=\xFF"
         "c2Set Item {Tal Rasha's Fine-Spun Cloth} Dropped!",
         "Level=Set", "Pickup=1", "Log=1", ""},
        {"[{Mesh Belt} Gloom's Trap]", "Code=\"zmb\"",
         "Description=\xFF"
         "c4 Exceptional Unique Item {Mesh Belt} Gloom's Trap Dropped!",
         "Level=Unique", "Pickup=1", "Log=1", ""},
        {"[Magic Amulets]", "Code=\"amu\"",
         "Description=\xFF"
         "c3Magic Amulets Dropped!",
         "Level=Magic", "Identified=0", "Pickup=1", ""},
        // Nothing of the entries before carries over: no level, no flags but Pickup.
        {"[Chipped Ruby]", "Code=\"gcr\"",
         "Description=\xFF"
         "c1Chipped Gem Dropped!",
         "Pickup=1", ""},
        {"[Rune{05} Eth]", "Code=\"r05\"",
         "Description=\xFF"
         "c9Rune{05} Eth Dropped!",
         "Pickup=1", ""},
        {"[Greater Healing Potion]", "Code=\"hp4\"", "Pickup=1", ""},
        {"[Gold]", "Code=\"gld\"", "Pickup=1", ""},
    };
    BatchRig rig;
    // Clicking the Miscs subgroup line selects it as the place the new entries go.
    const std::string miscs = SubgroupLineText("Miscs");
    rig.Click(miscs);
    Lines messages;
    // Ticks carry no order, so the expected order of entries is the order of their lines in the
    // catalogue, not the order they are ticked here.
    for (const Lines& entry : expected) {
        // Strips the brackets from the entry's first line: "[Gold]" has 6 bytes, and substr(1, 4)
        // gives "Gold".
        const std::string name = entry[0].substr(1, entry[0].size() - 2);
        rig.list.Tick(name);
        messages.push_back(kAdded + name);
    }

    // One run must add all ticked entries under Miscs, log one message each, clear every tick and
    // show the tree page once.
    rig.Run();
    EXPECT_EQ(rig.EntriesUnder(miscs), expected);
    EXPECT_EQ(rig.log.lines, messages);
    EXPECT_FALSE(rig.list.AnyTicked());
    EXPECT_EQ(rig.treePageShown, 1);
}

// Every catalogue item added at once (the 1,637-line file) is what the game's module reads as
// meant: the file check finds nothing in it.
TEST(BatchAdd, EveryItemAddedAtOnceGivesAFileTheCheckFindsNothingIn) {
    BatchRig rig;
    rig.Click(SubgroupLineText("Miscs"));
    // Only Entry lines are ticked; headings stay unticked.
    for (std::size_t i = 0; i < rig.list.lines.size(); ++i)
        if (LineKind(rig.list.lines[i]) == CatalogueLineKind::Entry) rig.list.ticks[i] = true;
    rig.Run();
    ASSERT_EQ(rig.tree.NodeCount(), 1637);
    EXPECT_TRUE(CheckTree(rig.tree).empty());
}

// The second run selects another subgroup, yet the tree must stay as it was: each name is found
// where the first run put it and is logged with kExists.
TEST(BatchAdd, SecondRunFindsEveryEntryAnywhereInTheTree) {
    const std::vector<std::string> names{"{Aldur's Deception}", "Magic Amulets", "Gold"};
    BatchRig rig;
    rig.Click(SubgroupLineText("Miscs"));
    for (const std::string& name : names) rig.list.Tick(name);
    rig.Run();
    const Lines afterFirstRun = Outline(rig.tree);
    // Clearing the log leaves only the second run's messages to compare.
    rig.log.lines.clear();

    rig.Click(SubgroupLineText("Potions"));
    for (const std::string& name : names) rig.list.Tick(name);
    rig.Run();
    EXPECT_EQ(Outline(rig.tree), afterFirstRun);
    EXPECT_EQ(rig.log.lines, (Lines{names[0] + kExists, names[1] + kExists, names[2] + kExists}));
    EXPECT_FALSE(rig.list.AnyTicked());
}

// With a group line clicked instead of a subgroup line, the run must leave tree, log, ticks and
// tree page count untouched.
TEST(BatchAdd, DoesNothingAtAllWhileAddButtonIsDisabled) {
    BatchRig rig;
    rig.Click(GroupLineText("Potions & Miscs"));
    rig.list.Tick("Gold");
    const Lines before = Outline(rig.tree);
    rig.Run();
    EXPECT_EQ(Outline(rig.tree), before);
    EXPECT_TRUE(rig.log.lines.empty());
    EXPECT_TRUE(rig.list.AnyTicked());
    EXPECT_EQ(rig.treePageShown, 0);
}

// Unlike the group-line case, a lost selection still clears the ticks and shows the tree page
// once, while adding and logging nothing.
TEST(BatchAdd, WithNothingSelectedAddsNothingButStillClearsTheTicks) {
    BatchRig rig;
    rig.Click(SubgroupLineText("Miscs"));
    rig.selection.selected = nullptr;  // e.g. the selection was lost without a click
    rig.list.Tick("Gold");
    const Lines before = Outline(rig.tree);
    rig.Run();
    EXPECT_EQ(Outline(rig.tree), before);
    EXPECT_TRUE(rig.log.lines.empty());
    EXPECT_FALSE(rig.list.AnyTicked());
    EXPECT_EQ(rig.treePageShown, 1);
}

}  // namespace
}  // namespace gw
