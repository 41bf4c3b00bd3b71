#include "catalogue/catalogue_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogue/item_catalogue.h"

namespace gw {
namespace {

std::vector<std::string> Shown(std::string_view filter) {
    const std::vector<bool> shown = ShownCatalogueLines(filter);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i]) lines.emplace_back(ItemCatalogue::LineAt(i));
    return lines;
}

TEST(CatalogueFilter, ShowsTheMatchingEntriesWithTheHeadingsAboveThem) {
    // "rune" as find matches it: ASCII letters in either case, anywhere in the line.
    const std::vector<std::string> runes = Shown("rUNE");
    ASSERT_EQ(runes.size(), 1u + 4u + 4u + 2u + 33u);  // four weapons in four subsections, 33 runes
    EXPECT_EQ(std::vector(runes.begin(), runes.begin() + 3),
              (std::vector<std::string>{"===== Exceptional Unique Items =====", "----- Bows -----",
                                        "{Rune Bow} Magewrath"}));
    EXPECT_EQ(std::vector(runes.end() - 35, runes.end() - 32),
              (std::vector<std::string>{"===== Charms & Runes =====", "----- Runes -----",
                                        "Rune{01} El"}));
    EXPECT_EQ(runes.back(), "Rune{33} Zod");

    EXPECT_EQ(Shown("").size(), ItemCatalogue::LineCount());
    EXPECT_TRUE(Shown("no such item").empty());
    // A heading's own words show nothing: "Runes" is only a heading's text.
    EXPECT_EQ(Shown("Runes"), std::vector<std::string>{});
    EXPECT_EQ(Shown("gold"), (std::vector<std::string>{
                                 "===== Exceptional Unique Items =====", "----- Bows -----",
                                 "{Gothic Bow} Goldstrike Arch",
                                 "===== Potions & Miscs ====", "----- Miscs -----", "Gold"}));
}

TEST(CatalogueFilter, AHeadingStandsForTheLinesUpToTheNextHeadingOfItsRank) {
    const auto text = [](int line) { return std::string(ItemCatalogue::LineAt(line)); };
    // "===== Set Items =====" takes its subsections with it.
    const auto [first, last] = SectionLines(0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(text(last), "===== Elite Unique Items =====");
    // "----- Aldur's Watchtower -----" ends at the next subsection.
    EXPECT_EQ(SectionLines(1), std::pair(2, 3));
    // "----- Runes -----" ends at the next section.
    const auto [runes, end] = SectionLines(249);
    EXPECT_EQ(text(runes), "Rune{01} El");
    EXPECT_EQ(text(end), "===== Potions & Miscs ====");
    EXPECT_EQ(SectionLines(2), std::pair(3, 3));  // an entry stands for nothing
}

}  // namespace
}  // namespace gw
