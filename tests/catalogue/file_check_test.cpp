/*
 * Tests the file check, which lists findings in a config tree, each with a kind, a 1-based line, a
 * message and an optional fix, and the fixes it applies. FileWith wraps a body in ten fixed lines
 * so the body's lines are numbered from 11. The tests check parsed text, a ConfigDocument and the
 * default document, apply all fixes as one undoable step, and compare messages. They also check
 * that two ways of reaching findings agree: a full pass over a freshly read tree against a check
 * that followed the tree as its lines were appended, and a check kept in step through thousands of
 * random edits against a fresh CheckTree. Both random tests use fixed seeds, so every run sees the
 * same files and edits.
 */
#include "catalogue/file_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "catalogue/item_catalogue.h"
#include "document/config_document.h"
#include "document/config_text.h"
#include "document/default_document.h"
#include "document/shared_text.h"

namespace gw {
namespace {

using Kind = FindingKind;

// What a test compares of a finding: its kind, its line and whether it has a fix.
using Seen = std::tuple<Kind, int, bool>;

// Drops the message and the node, so table cases can be written as plain literals.
std::vector<Seen> SeenOf(const std::vector<Finding>& findings) {
    std::vector<Seen> seen;
    for (const Finding& f : findings) seen.emplace_back(f.kind, f.line, f.fix.has_value());
    return seen;
}

// The banner, the settings section, a group and a subgroup: ten lines, so that the first line
// of body is line 11 of the file.
std::string FileWith(const std::string& body) {
    // Every fixed line ends in CR LF, and the body must end its own lines the same way.
    return std::string(kBannerLine) +
           "\r\n[config]\r\nPickupRadius=12\r\nTelekinesisRadius=16\r\n\r\nPickupEnabled=1\r\n"
           "GoldEnabled=1\r\nGoldTelekinesis=1\r\n"
           ";=============== G ===============\r\n;--------------- S ---------------\r\n" +
           body;
}

// expected lists findings in the order Findings returns them, since the comparison is element by
// element.
struct Case {
    const char* what;
    std::string body;
    std::vector<Seen> expected;
    // The file's bytes after 全部修复, when any finding has a fix.
    std::string fixed = {};
    bool whole = false;  // body is the whole file
};

// Each fixture holds one problem (or none); its findings, and what fixing them all makes of it.
// One undo of the fixes must give the fixture's bytes back.
TEST(FileCheck, FindsEachKindOnItsLineAndFixesOnlyWhatIsCertain) {
    const std::vector<Case> cases{
        {"a catalogue item as batch add writes it",
         "[Rune{13} Shael]\r\nCode=\"r13\"\r\nDescription=\xFF"
         "c8Rune Dropped!\r\nPickup=1\r\nLog=1\r\n\r\n",
         {}},
        {"letter case of keys and levels as the panel reads them",
         "[A]\r\nlevel=unique\r\nPICKUP=1\r\nCode=\"\xB1\xE0\xBC\xAD\"\r\n\r\n",
         {}},
        {"the same entry twice, letter case ignored",
         "[Axe]\r\nPickup=1\r\n\r\n[axe]\r\nPickup=0\r\n\r\n",
         {{Kind::DuplicateEntry, 14, false}}},
        {"a line repeated with the same value",
         "[A]\r\nLog=1\r\nLog=1\r\n\r\n",
         {{Kind::RepeatedKey, 13, true}},
         FileWith("[A]\r\nLog=1\r\n\r\n")},
        {"a key with two values",
         "[A]\r\nLog=1\r\nlog=0\r\n\r\n",
         {{Kind::RepeatedKey, 13, false}}},
        {"a flag with zeros in front",
         "[A]\r\nPickup=01\r\n\r\n",
         {{Kind::FlagValue, 12, true}},
         FileWith("[A]\r\nPickup=1\r\n\r\n")},
        {"a flag the module cannot read",
         "[A]\r\nPickup=yes\r\nLog=\r\n\r\n",
         {{Kind::FlagValue, 12, false}, {Kind::FlagValue, 13, false}}},
        {"the empty level that add writes with no level selected",
         "[A]\r\nLevel=\r\n\r\n",
         {{Kind::LevelValue, 12, false}}},
        {"a misspelt level", "[A]\r\nLevel=Uniqe\r\n\r\n", {{Kind::LevelValue, 12, false}}},
        {"codes without quotes, too long, empty",
         "[A]\r\nCode=abc\r\n\r\n[B]\r\nCode=\"abcd\"\r\n\r\n[C]\r\nCode=\"\"\r\n\r\n",
         {{Kind::CodeForm, 12, false}, {Kind::CodeForm, 15, false}, {Kind::CodeForm, 18, false}}},
        {"a misspelt key and a line without a key",
         "[A]\r\nPikcup=1\r\nPickup\r\n\r\n",
         {{Kind::UnknownKey, 12, false}, {Kind::UnknownKey, 13, false}}},
        {"a catalogue item with another code",
         "[Rune{13} Shael]\r\nCode=\"r14\"\r\n\r\n",
         {{Kind::CatalogueMismatch, 12, false}}},
        {"a name within two letters of a catalogue item",
         "[Rune{13} Sheal]\r\nCode=\"r13\"\r\n\r\n",
         {{Kind::CatalogueMismatch, 11, false}}},
        {"a name two letters off, both letters ones the catalogue item lacks",
         "[Rune{13} Shxyl]\r\n\r\n",
         {{Kind::CatalogueMismatch, 11, false}}},
        {"an entry that runs into the next",
         "[A]\r\nPickup=1\r\n[B]\r\nPickup=1\r\n\r\n",
         {{Kind::OpenEntry, 11, true}},
         FileWith("[A]\r\nPickup=1\r\n\r\n[B]\r\nPickup=1\r\n\r\n")},
        {"a property line before any entry of the file",
         std::string(kBannerLine) + "\r\nPickup=1\r\n;=============== G ===============\r\n",
         {{Kind::OpenEntry, 2, false}},
         {},
         true},
        {"a byte that is no GBK character in a name; 0xFF in a description is fine",
         "[A\xFF]\r\nDescription=\xFF\r\n\r\n",
         {{Kind::NotGbk, 11, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = c.whole ? c.body : FileWith(c.body);
        ConfigDocument document;
        // Setting the banner before the text and clearing the history after it means the single
        // undo below can only revert the fix step.
        document.PutBannerFirst(kBannerLine);
        document.ApplyText(SharedText(file), {});
        document.ClearHistory();
        // The same check is asked again after the fixes and after the undo, so it must follow
        // those changes of the tree on its own.
        FileCheck check(document.Tree());
        const std::vector<Finding> findings = check.Findings();
        EXPECT_EQ(SeenOf(findings), c.expected);
        // fixed is empty exactly in the cases whose findings carry no fix, so only fixable cases
        // go on to the fix and undo.
        if (c.fixed.empty()) continue;
        // BeginStep and EndStep gather all fixes into one step, which one Undo reverts to the
        // original bytes.
        document.BeginStep({});
        ApplyFixes(document.Tree(), findings);
        document.EndStep({});
        EXPECT_EQ(document.Flatten(), c.fixed);
        // Fixing must leave nothing to find, and the undo must bring back the original findings
        // along with the bytes.
        EXPECT_TRUE(check.Findings().empty());
        document.Undo();
        EXPECT_EQ(document.Flatten(), file);
        EXPECT_EQ(SeenOf(check.Findings()), c.expected);
    }
}

// The messages name the other line and the values as the file has them.
TEST(FileCheck, MessagesNameTheOtherLineAndTheNearestKnownName) {
    const std::string file = FileWith(
        "[Axe]\r\nLog=1\r\nLog=0\r\nPikcup=1\r\n\r\n[AXE]\r\n\r\n[Rune{13} Sheal]\r\n\r\n");
    ConfigTree tree;
    ParseConfigText(SharedText(file), tree, kBannerLine);
    const std::vector<Finding> findings = CheckTree(tree);
    std::vector<std::string> messages;
    for (const Finding& f : findings) messages.push_back(f.message);
    // The messages are GBK bytes, compared in the order of the findings; the Log message carries
    // 12 and 13, and the [AXE] message carries 11.
    EXPECT_EQ(
        messages,
        (std::vector<std::string>{
            "Log \xB5\xC4\xD6\xB5\xBB\xA5\xCF\xE0\xC3\xAC\xB6\xDC\xA3\xBA\xB5\xDA 12 "
            "\xD0\xD0\xCE\xAA 1\xA3\xAC\xB5\xDA 13 \xD0\xD0\xCE\xAA 0",
            "\xCE\xB4\xD6\xAA\xB5\xC4\xCA\xF4\xD0\xD4\xA1\xB0Pikcup\xA1\xB1\xA3\xAC\xCA\xC7\xB7\xF1"
            "\xCE\xAA\xA1\xB0Pickup\xA1\xB1\xA3\xBF",
            "\xD6\xD8\xB8\xB4\xB5\xC4\xCC\xF5\xC4\xBF\xA1\xB0[AXE]"
            "\xA1\xB1\xA3\xA8\xC1\xED\xBC\xFB\xB5\xDA 11 \xD0\xD0\xA3\xA9",
            "\xCE\xEF\xC6\xB7\xC4\xBF\xC2\xBC\xD6\xD0\xC3\xBB\xD3\xD0\xA1\xB0Rune{13} "
            "Sheal\xA1\xB1\xA3\xAC\xCA\xC7\xB7\xF1\xCE\xAA\xA1\xB0Rune{13} Shael\xA1\xB1\xA3\xBF",
        }));
}

// Many findings are numbered by one walk over the tree instead of a look-up each: the same
// numbers, in the messages too.
TEST(FileCheck, NumbersManyFindingsAsFewAreNumbered) {
    // Each iteration adds two findings, an empty Level under [E<i>] and an [e0] that repeats [E0]
    // ignoring case: 1500 × 2 = 3000.
    std::string body;
    for (int i = 0; i < 1500; ++i)
        body += "[E" + std::to_string(i) + "]\r\nLevel=\r\n\r\n[e0]\r\n\r\n";
    ConfigTree tree;
    ParseConfigText(SharedText(FileWith(body)), tree, kBannerLine);
    const std::vector<Finding> findings = CheckTree(tree);
    ASSERT_EQ(findings.size(), 3000u);
    // However the line numbers are reached, each must be the row's index in the tree plus one.
    for (const Finding& f : findings) ASSERT_EQ(f.line, tree.AbsoluteIndex(f.row) + 1);
    const std::string lastMessage = findings.back().message;
    // The last finding is a repeated [e0], so its message must name where [E0] stands.
    EXPECT_NE(lastMessage.find(" 11 "), std::string::npos) << lastMessage;  // [E0] is line 11
}

TEST(FileCheck, FindsNothingInTheDefaultDocument) {
    ConfigTree tree;
    AppendDefaultDocument(tree);
    // A null parent puts the banner first, as FileWith does in text.
    tree.PrependChild(nullptr, kBannerLine);
    EXPECT_TRUE(CheckTree(tree).empty());
}

// The full pass over a file read takes each entry's lines in one pass over their bytes; a line
// inserted later is checked line by line with its entry. Both must find the same in random
// files: every file is read (the one pass) and built again line by line into a tree that a
// check follows from empty (each insertion checked as the window's edits are).
TEST(FileCheck, FullPassOverAFileReadFindsWhatTheLineByLineCheckFinds) {
    const auto rows = ItemCatalogue::Rows();
    // Property lines mixing good ones with case variants, near-miss keys, bad flags and levels,
    // codes of several lengths (some with non-ASCII bytes), a section line inside an entry, and
    // keys around sixteen bytes long.
    std::vector<std::string> properties{
        "",
        "",
        ";note",
        "plain",
        "=1",
        "Pickup=1",
        "Pickup=0",
        "pickup=1",
        "PICKUP=1",
        "Pickup=2",
        "Pickup=01",
        "Pickup= 1",
        "Pickup=",
        "Pickup =1",
        "Pikcup=1",
        "Pick-up=1",
        "Log=1",
        "log=0",
        "LOG=1",
        "Lo=1",
        "Logs=1",
        "Identified=0",
        "identified=1",
        "IDENTIFIED=1",
        "Identifies=1",
        "isEthereal=1",
        "IsEthereal=0",
        "HasSockets=1",
        "hasSockets=x",
        "Type=1",
        "type=anything",
        "Description=\xFF"
        "c1\xB1\xE0\xBC\xAD Dropped!",
        "description=",
        "Descriptions=x",
        "Description=a=b",
        "Level=Unique",
        "Level=unique",
        "level=LOWQUALITY",
        "Level=LowQuality",
        "Level=Superior",
        "Level=Normal",
        "Level=Set",
        "Level=Sets",
        "Level=",
        "Level=R@re",
        "Level=\xB1\xE0",
        "Code=\"r13\"",
        "Code=\"a\"",
        "code=\"ab\"",
        "Code=\"abcd\"",
        "Code=\"\xB1\xE0\"",
        "Code=\"\xB1\xE0\xBC\xAD\xCE\xEF\"",
        "Code=\"\xB1\xE0\xBC\xAD\xCE\xEF\xC6\xB7\"",
        "Code=\"a\"b\"",
        "Code=\"\"",
        "Code=abc",
        "Code=",
        "VeryLongKeyOfSixteen=1",
        "ExactlySixteen!!=1",
        "Fifteen15Letter=1",
        "Pi\xB1\xE0=1",
        "[Inner]",
    };
    // Entry names that clash by case, near-match or exactly match a catalogue key, collide with
    // the settings section, hold non-ASCII bytes, or are left unclosed or empty.
    std::vector<std::string> names{"[Axe]",
                                   "[axe]",
                                   "[Item 1]",
                                   "[Item 2]",
                                   "[Rune{13} Sheal]",
                                   "[rune{13} shael]",
                                   "[config]",
                                   "[\xB1\xE0\xBC\xAD]",
                                   "[\xB1]",
                                   "[\xB1]]",
                                   "[A\xFF]",
                                   "[Open",
                                   "[]",
                                   "["};
    // Every 17th catalogue row adds its key as a name and its code as a property, so random
    // entries can both match and mismatch the catalogue.
    for (std::size_t i = 0; i < rows.size(); i += 17) {
        names.push_back("[" + std::string(rows[i].key) + "]");
        properties.push_back("Code=\"" + std::string(rows[i].code) + "\"");
    }
    // Lines that may stand outside any entry, among them headings with odd bytes and a stray
    // property line.
    const std::vector<std::string> loose{";=============== G ===============",
                                         ";--------------- S ---------------",
                                         ";=============== \xFF ===============",
                                         ";--------------- \x80 ---------------",
                                         ";comment",
                                         "",
                                         "stray=1"};
    const std::vector<std::string> good{"Pickup=1",     "Log=1",           "Identified=0",
                                        "isEthereal=1", "HasSockets=1",    "Level=Unique",
                                        "Code=\"a\"",   "Description=x y", ""};
    // A fixed seed makes every run build the same 300 files.
    std::mt19937 random(3030);
    // Returns a uniform index from 0 to n - 1; n must not be zero, as n - 1 would wrap around.
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // What a finding says, without its node (the two trees have their own).
    using Said = std::tuple<Kind, int, std::string, int, std::string>;
    // A fix's action becomes an int, and -1 marks a finding without a fix, so findings from the
    // two trees can be compared without their nodes.
    auto said = [](const std::vector<Finding>& findings) {
        std::vector<Said> out;
        for (const Finding& f : findings)
            out.emplace_back(f.kind, f.line, f.message,
                             f.fix ? static_cast<int>(f.fix->action) : -1,
                             f.fix ? f.fix->text : std::string());
        return out;
    };
    std::size_t found = 0;
    for (int file = 0; file < 300; ++file) {
        std::string text = std::string(kBannerLine) + "\r\n";
        // Each file gets 1 to 30 blocks: one in five is a loose line; the rest are a name with 0
        // to 7 property lines (two in three taken from good) and, five times in six, a closing
        // blank line.
        for (std::size_t n = 1 + pick(30); n > 0; --n) {
            if (pick(5) == 0) {
                text += loose[pick(loose.size())] + "\r\n";
                continue;
            }
            text += names[pick(names.size())] + "\r\n";
            // Mostly well-formed lines, so that whole entries come out clean and others have
            // one fault among good lines.
            for (std::size_t k = pick(8); k > 0; --k)
                text += (pick(3) ? good[pick(good.size())] : properties[pick(properties.size())]) +
                        "\r\n";
            if (pick(6)) text += "\r\n";
        }
        ConfigTree read;
        ParseConfigText(SharedText(text), read, kBannerLine);
        // The full pass over the tree as it was read.
        const std::vector<Finding> fast = CheckTree(read);

        ConfigTree built;
        // The check is created while built is empty, so all it knows comes from following the
        // appends below.
        FileCheck check(built);
        std::unordered_map<const Node*, Node*> copies;
        // Preorder reaches a parent before its children, so copies already holds the parent's copy
        // when a child is appended.
        read.ForEachInPreorder(nullptr, [&](Node* node) {
            const Node* parent = read.NodeParent(node);
            copies[node] = built.AppendChild(parent ? copies.at(parent) : nullptr, node->Text());
        });
        // Prints the whole file on failure, since the seed alone does not show which file broke.
        ASSERT_EQ(said(fast), said(check.Findings())) << "file " << file << ":\n" << text;
        found += fast.size();
    }
    EXPECT_GT(found, 300u);  // the files are not all clean
}

// The check kept in step through random changes of the tree must list exactly what a fresh
// check of the same tree lists: insertions, removals, renames that make and unmake entries,
// moves, subtrees taken out and put back, clears and texts read into the tree.
TEST(FileCheck, KeptInStepEqualsAFreshCheckThroughRandomChanges) {
    // The empty text is listed twice to make blank lines more frequent; the rest cover duplicates,
    // catalogue matches and mismatches, bad keys and values, and headings.
    const std::vector<std::string> texts{"[Axe]",
                                         "[axe]",
                                         "[Rune{13} Sheal]",
                                         "[Rune{13} Shael]",
                                         "[config]",
                                         "[A\xFF]",
                                         "Code=\"r13\"",
                                         "Code=\"r14\"",
                                         "Code=abc",
                                         "Log=1",
                                         "Log=0",
                                         "log=1",
                                         "Pickup=01",
                                         "Pikcup=1",
                                         "Level=",
                                         "Level=Set",
                                         "",
                                         "",
                                         ";comment",
                                         "plain",
                                         ";=============== G ===============",
                                         ";--------------- S ---------------"};
    std::mt19937 random(30);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    auto text = [&] { return texts[pick(texts.size())]; };
    // Also compares row pointers, which is meaningful here because both lists come from the same
    // tree.
    auto same = [](const std::vector<Finding>& a, const std::vector<Finding>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].kind != b[i].kind || a[i].row != b[i].row || a[i].line != b[i].line ||
                a[i].message != b[i].message || a[i].fix.has_value() != b[i].fix.has_value())
                return false;
        }
        return true;
    };

    ConfigTree tree;
    FileCheck check(tree);
    std::vector<HeldNode> held;
    for (int step = 0; step < 4000; ++step) {
        const int count = tree.NodeCount();
        // some is null only while the tree is empty; the appending cases then add a top-level
        // node, and the others are skipped.
        Node* some = count ? tree.NodeAt(static_cast<int>(pick(count))) : nullptr;
        switch (pick(13)) {
            case 0:
            case 1:
            case 2: tree.AppendChild(some, text()); break;
            case 3:
                if (some) tree.AppendSibling(some, text());
                break;
            case 4:
            case 5:
                if (some) tree.SetNodeText(some, text());
                break;
            case 6:
                if (some) tree.RemoveNode(some);
                break;
            case 7:
                if (some && count) tree.MoveUnder(some, tree.NodeAt(static_cast<int>(pick(count))));
                break;
            case 8:
                // Taking a node holds its subtree aside; case 9 puts the latest held subtree back
                // at a random child position from 0 to ChildCount inclusive, under some or at the
                // top level.
                if (some) held.push_back(tree.TakeNode(some));
                break;
            case 9:
                if (!held.empty()) {
                    Node* parent = some && pick(3) ? some : nullptr;
                    tree.InsertNode(parent, static_cast<int>(pick(tree.ChildCount(parent) + 1)),
                                    std::move(held.back()));
                    held.pop_back();
                }
                break;
            case 10:
                // One time in twenty, the tree is replaced by up to 39 lines parsed from text,
                // after held subtrees are dropped.
                if (pick(20) == 0) {
                    std::string read;
                    for (std::size_t n = pick(40); n > 0; --n) read += text() + "\r\n";
                    held.clear();
                    tree.ClearTree();
                    ParseConfigText(SharedText(std::move(read)), tree, kBannerLine);
                }
                break;
            case 11:
                if (some) tree.RemoveChildren(some);  // as modify does
                break;
            default: tree.PrependChild(some, text()); break;
        }
        // Comparing after every step makes a failure name the first step at which the kept check
        // and a fresh one disagree.
        const std::vector<Finding> kept = check.Findings();
        const std::vector<Finding> fresh = CheckTree(tree);
        ASSERT_TRUE(same(kept, fresh))
            << "step " << step << ": " << kept.size() << " kept, " << fresh.size() << " fresh";
    }
}

}  // namespace
}  // namespace gw
