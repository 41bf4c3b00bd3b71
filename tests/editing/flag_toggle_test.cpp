/*
 * Tests toggling flag lines. ToggledFlagText maps a whole line such as "Log=1" to its flipped
 * form, or to nothing when the line is not a known flag. ToggleRig builds a small tree of roots, a
 * setting and an entry. The editor's ToggleFlag then flips the clicked node's text and rewrites
 * the same line in a preview string. Each test compares the tree outline against a built
 * expectation and checks the preview against text rendered afresh from the tree.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/config_text.h"
#include "document/line_forms.h"
#include "editing/flag_lines.h"
#include "support/fake_ports.h"
#include "support/tree_outline.h"

namespace gw {
namespace {

using test::EditorRig;
using test::Find;
using test::Outline;
using Lines = std::vector<std::string>;

// Names match case-blind, but the result uses the table's own spelling, such as "isEthereal" or
// "HasSockets". A space anywhere, a value other than a lone 0 or 1, or a longer name that merely
// contains a flag name ("PickupEnabled") gives nullopt.
TEST(FlagTable, MatchesWholeTextsIgnoringAsciiCaseAndWritesThePanelsForm) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> toggled;
    };
    const Case cases[] = {
        {"Identified=1", "Identified=0"},
        {"identified=0", "Identified=1"},
        {"ISETHEREAL=1", "isEthereal=0"},
        {"isEthereal=0", "isEthereal=1"},
        {"hassockets=1", "HasSockets=0"},
        {"HasSockets=0", "HasSockets=1"},
        {"Pickup=1", "Pickup=0"},
        {"PICKUP=0", "Pickup=1"},
        {"LOG=1", "Log=0"},
        {"log=0", "Log=1"},
        {"Log = 1", std::nullopt},
        {"Log =1", std::nullopt},
        {"Log=1 ", std::nullopt},
        {" Log=1", std::nullopt},
        {"Log=2", std::nullopt},
        {"Log=10", std::nullopt},
        {"Log=", std::nullopt},
        {"PickupEnabled=1", std::nullopt},
        {"GoldEnabled=1", std::nullopt},
        {"GoldTelekinesis=1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToggledFlagText(c.text), c.toggled);
    }
}

// Banner, a root flag line, a second root with a setting, and an entry holding a flag line and
// a flag line with a child of its own.
struct ToggleRig : EditorRig {
    ToggleRig() {
        tree.AppendChild(nullptr, "Banner");
        tree.AppendChild(nullptr, "Log=1");
        tree.AppendChild(tree.AppendChild(nullptr, "[config]"), "PickupEnabled=1");
        Node* entry = tree.AppendChild(
            tree.AppendChild(tree.AppendChild(nullptr, GroupLineText("G")), SubgroupLineText("S")),
            "[E]");
        tree.AppendChild(entry, "pickup=1");
        // The child "note" makes this a flag line with children, which the toggle must leave
        // unchanged.
        tree.AppendChild(tree.AppendChild(entry, "Identified=1"), "note");
        tree.AppendChild(entry, "");
    }
};

// The clicked node decides what flips, not the selection: with Log=1 selected after clicking
// pickup=1, pickup=1 still flips. An empty selection, or no click at all, flips nothing.
TEST(FlagToggle, FlipsCurrentNodeAndTheSameLineOfThePreview) {
    struct Case {
        const char* what;
        std::string clicked;           // empty: never clicked
        std::string selectedAtToggle;  // empty: nothing selected
        std::string changed;           // the node whose text flips, empty: none
        std::string newText;
    };
    const Case cases[] = {
        {"property line", "pickup=1", "pickup=1", "pickup=1", "Pickup=0"},
        {"root", "Log=1", "Log=1", "Log=1", "Log=0"},
        {"selection moved by the keyboard", "pickup=1", "Log=1", "pickup=1", "Pickup=0"},
        {"node with children", "Identified=1", "Identified=1", "", ""},
        {"setting", "PickupEnabled=1", "PickupEnabled=1", "", ""},
        {"nothing selected", "pickup=1", "", "", ""},
        {"never clicked", "", "pickup=1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToggleRig rig;
        if (!c.clicked.empty()) rig.Click(c.clicked);
        rig.selection.selected = Find(rig.tree, c.selectedAtToggle);
        Lines expected = Outline(rig.tree);
        // Outline indents two spaces per level, so pickup=1 under G, S and [E] is expected as "
        // Pickup=0" at its absolute index.
        if (Node* changed = Find(rig.tree, c.changed)) {
            const int i = rig.tree.AbsoluteIndex(changed);
            expected[i] = std::string(2 * rig.tree.NodeLevel(changed), ' ') + c.newText;
        }
        // The preview is taken before the toggle. Afterwards it must equal a fresh rendering of
        // the changed tree, so only that one line was rewritten and its line breaks stay as they
        // were.
        std::string preview = PreviewTextOf(rig.tree);  // right after a Preview
        test::StringPreview lines(preview);

        rig.editor.ToggleFlag(lines);
        EXPECT_EQ(Outline(rig.tree), expected);
        EXPECT_EQ(preview, PreviewTextOf(rig.tree));  // only line i changed, breaks kept
        // No case writes to the log, not even the ones that change nothing.
        EXPECT_TRUE(rig.log.lines.empty());
    }
}

// "pickup=1" becomes "Pickup=0" and then "Pickup=1", so the original lower-case spelling does not
// come back.
TEST(FlagToggle, TwiceGivesBackTheFirstValueInTheTablesForm) {
    ToggleRig rig;
    rig.Click("pickup=1");
    std::string preview = PreviewTextOf(rig.tree);
    test::StringPreview lines(preview);
    rig.editor.ToggleFlag(lines);
    rig.editor.ToggleFlag(lines);
    EXPECT_EQ(rig.editor.CurrentNode()->Text(), "Pickup=1");
    EXPECT_EQ(preview, PreviewTextOf(rig.tree));
}

TEST(FlagToggle, LeavesAPreviewWithoutThatLineAlone) {
    ToggleRig rig;
    rig.Click("pickup=1");
    // This one-line preview matches no node's text, so the node still flips but the preview must
    // stay byte for byte the same.
    const std::string initial = "\xD4\xA4\xC0\xC0\xBD\xE1\xB9\xFB";  // 预览结果, one line
    std::string preview = initial;
    test::StringPreview lines(preview);
    rig.editor.ToggleFlag(lines);
    EXPECT_EQ(rig.editor.CurrentNode()->Text(), "Pickup=0");
    EXPECT_EQ(preview, initial);
}

}  // namespace
}  // namespace gw
