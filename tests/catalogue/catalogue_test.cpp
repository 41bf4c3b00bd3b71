/*
 * Tests the fixed item catalogue: its lines, each with the kind LineKind gives it, and the row of
 * data behind each entry line. LinesOfKind filters the lines by kind in catalogue order, which the
 * row test needs to pair the n-th entry line with the n-th row. The tests pin the catalogue's
 * shape, a few lines by number, the one-to-one match of entries and rows, the forms of keys and
 * codes, how many rows share each set of preset values, which codes several rows share, and that
 * look-up needs the exact text. Any change to the catalogue data has to keep these tables in step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "catalogue/item_catalogue.h"

namespace gw {
namespace {

using Kind = CatalogueLineKind;

// Keeps catalogue order, so the i-th Entry line returned is the i-th entry of the catalogue.
std::vector<std::string_view> LinesOfKind(Kind kind) {
    std::vector<std::string_view> lines;
    for (std::size_t i = 0; i < ItemCatalogue::LineCount(); ++i) {
        if (LineKind(ItemCatalogue::LineAt(i)) == kind) lines.push_back(ItemCatalogue::LineAt(i));
    }
    return lines;
}

// The catalogue's shape, which every line added must keep: it opens with a section heading,
// every section holds at least one entry (a subsection may stand empty), and no line is empty.
TEST(ItemCatalogueLines, EverySectionHoldsEntries) {
    const std::size_t count = ItemCatalogue::LineCount();
    ASSERT_GT(count, 0u);
    EXPECT_EQ(LineKind(ItemCatalogue::LineAt(0)), Kind::SectionHeading);
    std::string_view section;
    int entries = 0;
    // Runs one step past the last line, with an empty view, so the last section's entry count is
    // checked by the same branch as every earlier section.
    for (std::size_t i = 0; i <= count; ++i) {
        const std::string_view line = i < count ? ItemCatalogue::LineAt(i) : std::string_view();
        if (i == count || LineKind(line) == Kind::SectionHeading) {
            // At i == 0 there is no section before the first heading, so nothing is checked;
            // later, the message names the section left without an entry.
            if (i > 0) EXPECT_GT(entries, 0) << section;
            section = line;
            entries = 0;
            continue;
        }
        // Printed line numbers are 1-based.
        EXPECT_FALSE(line.empty()) << "line " << i + 1;
        // A subsection heading neither counts as an entry nor starts a new count, so a subsection
        // with no entries passes as long as its section has one elsewhere.
        if (LineKind(line) == Kind::Entry) ++entries;
    }
}

// Each case gives a 1-based line number, read with LineAt(lineNumber - 1); the same subsection
// text "----- Bows -----" stands at three places, each checked for text and kind.
TEST(ItemCatalogueLines, EdgeLinesStandWhereExpectedWithTheirKind) {
    struct Case {
        std::size_t lineNumber;  // 1-based
        std::string_view text;
        Kind kind;
    };
    const Case cases[] = {
        {59, "----- Bows -----", Kind::SubsectionHeading},
        {115, "----- Bows -----", Kind::SubsectionHeading},
        {309, "----- Bows -----", Kind::SubsectionHeading},
        {284, "===== Potions & Miscs ====", Kind::SectionHeading},
        {297, "Gold", Kind::Entry},
        {300, "Keys", Kind::Entry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineNumber);
        const std::string_view text = ItemCatalogue::LineAt(c.lineNumber - 1);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(LineKind(text), c.kind);
    }
}

// Row i must be keyed by the i-th entry line, FindRow must return the address of that very row,
// and no heading text may find a row.
TEST(ItemCatalogueRows, EveryEntryHasItsRowInOrderAndHeadingsNone) {
    const std::vector<std::string_view> entries = LinesOfKind(Kind::Entry);
    const auto rows = ItemCatalogue::Rows();
    ASSERT_EQ(rows.size(), entries.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].key, entries[i]);
        EXPECT_EQ(ItemCatalogue::FindRow(entries[i]), &rows[i]) << entries[i];
    }
    for (Kind heading : {Kind::SectionHeading, Kind::SubsectionHeading}) {
        for (std::string_view text : LinesOfKind(heading)) {
            EXPECT_EQ(ItemCatalogue::FindRow(text), nullptr) << text;
        }
    }
}

// Lower-cases each key byte by byte; a key equal to an earlier one but for letter case makes
// insert return false and is reported.
TEST(ItemCatalogueRows, KeysAreUniqueIgnoringLetterCase) {
    std::set<std::string> folded;
    for (const CatalogueRow& row : ItemCatalogue::Rows()) {
        std::string key(row.key);
        // The parameter is unsigned char so bytes above 0x7F reach tolower as non-negative values,
        // as tolower requires.
        std::ranges::transform(key, key.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_TRUE(folded.insert(key).second) << row.key;
    }
}

// A code must be exactly three bytes, each a lower-case letter or a digit: "r13" passes, while
// "R13" and "r1" fail.
TEST(ItemCatalogueRows, CodesAreThreeLowerCaseLettersOrDigits) {
    for (const CatalogueRow& row : ItemCatalogue::Rows()) {
        const bool wellFormed =
            row.code.size() == 3 && std::ranges::all_of(row.code, [](unsigned char c) {
                return std::islower(c) || std::isdigit(c);
            });
        EXPECT_TRUE(wellFormed) << row.key << ": \"" << row.code << '"';
    }
}

// Counts the rows for each combination of level, description prefix and the three flags, and
// compares with the table, so any added or changed row alters one count or adds a combination.
TEST(ItemCatalogueRows, GroupsOfSharedValues) {
    using Group = std::tuple<std::optional<std::string_view>,  // level
                             std::optional<std::string_view>,  // description prefix
                             bool, bool, bool>;                // append entry text, identified, log
    constexpr auto none = std::nullopt;
    const std::map<Group, int> expected = {
        {{"Unique", "c4 Exceptional Unique Item ", true, false, true}, 118},
        {{none, "c9", true, false, false}, 33},
        {{"Set", "c2Set Item ", true, false, true}, 26},
        {{"Unique", "c4{Elite}Unique Item ", true, false, true}, 19},
        {{none, none, false, false, false}, 16},
        {{none, "c1Chipped Gem", false, false, false}, 7},
        {{none, "c1Flawless Gem", false, false, false}, 7},
        {{"Magic", "c3", true, true, false}, 3},
        {{"Rare", "c9", true, true, false}, 3},
        {{none, "c3", true, true, true}, 3},
        {{"Unique", "c4", true, true, true}, 2},
        {{"Set", "c2", true, true, true}, 2},
        {{"Craft", "c8", true, false, true}, 2},
        {{none, "c0", true, false, false}, 2},
        {{"Unique", "c4 ", true, false, true}, 1},
        {{none, "c1", true, false, true}, 1},
    };
    std::map<Group, int> actual;
    for (const CatalogueRow& row : ItemCatalogue::Rows()) {
        ++actual[{row.level, row.descriptionPrefix, row.appendEntryText, row.identifiedPreset,
                  row.logPreset}];
    }
    EXPECT_EQ(actual, expected);
}

// Collects each code's levels, a row with no level counting as "(none)", then drops codes used by
// a single row, leaving only shared codes with the levels of all their rows.
TEST(ItemCatalogueRows, OnlyTheKnownCodesAreShared) {
    std::map<std::string_view, std::multiset<std::string_view>> levelsByCode;
    for (const CatalogueRow& row : ItemCatalogue::Rows()) {
        levelsByCode[row.code].insert(row.level.value_or("(none)"));
    }
    std::erase_if(levelsByCode, [](const auto& entry) { return entry.second.size() == 1; });

    // Each expected multiset holds a level once, so a shared code whose rows repeat a level would
    // not match.
    const std::multiset<std::string_view> setAndUnique = {"Set", "Unique"};
    const std::multiset<std::string_view> everyLevel = {"Craft", "Magic", "Rare", "Set", "Unique"};
    const std::map<std::string_view, std::multiset<std::string_view>> expected = {
        {"7gd", setAndUnique},      {"uhm", setAndUnique}, {"upl", setAndUnique},
        {"zmb", setAndUnique},      {"zhb", setAndUnique}, {"xhg", setAndUnique},
        {"xhb", setAndUnique},      {"amu", everyLevel},   {"rin", everyLevel},
        {"jew", {"Magic", "Rare"}},
    };
    EXPECT_EQ(levelsByCode, expected);
}

// A case with no code expects FindRow to return null. The match is exact: "gold" differs only in
// case and "Gol" is a prefix of "Gold", yet neither finds a row, and heading texts find none
// either.
TEST(ItemCatalogueLookup, FindsExactTextOnly) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> code;  // none: no row expected
        std::optional<std::string_view> level;
        std::optional<std::string> descriptionCore;
    };
    const Case cases[] = {
        {"{Shamshir} Hexfire", "9sb", "Unique", "c4 Exceptional Unique Item {Shamshir} Hexfire"},
        {"{Tal Rasha's Fine-Spun Cloth}", "zmb", "Set", "c2Set Item {Tal Rasha's Fine-Spun Cloth}"},
        {"{Mesh Belt} Gloom's Trap", "zmb", "Unique",
         "c4 Exceptional Unique Item {Mesh Belt} Gloom's Trap"},
        {"Chipped Ruby", "gcr", std::nullopt, "c1Chipped Gem"},
        {"Rune{01} El", "r01", std::nullopt, "c9Rune{01} El"},
        {"Gold", "gld", std::nullopt, std::nullopt},
        {"Keys", "key", std::nullopt, std::nullopt},
        {"gold", std::nullopt, std::nullopt, std::nullopt},
        {"Gol", std::nullopt, std::nullopt, std::nullopt},
        {"----- Bows -----", std::nullopt, std::nullopt, std::nullopt},
        {"===== Potions & Miscs ====", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CatalogueRow* row = ItemCatalogue::FindRow(c.text);
        if (!c.code) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        // ASSERT stops the test before row is dereferenced when it is null.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->code, *c.code);
        EXPECT_EQ(row->level, c.level);
        EXPECT_EQ(row->DescriptionCore(), c.descriptionCore);
    }
}

}  // namespace
}  // namespace gw
