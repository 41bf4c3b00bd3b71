#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gw {

enum class CatalogueLineKind { SectionHeading, SubsectionHeading, Entry };

// A catalogue line's kind depends on its first five characters only; lines shorter than that
// ("Gold", "Keys") are entries.
constexpr CatalogueLineKind LineKind(std::string_view text) {
    if (text.starts_with("=====")) return CatalogueLineKind::SectionHeading;
    if (text.starts_with("-----")) return CatalogueLineKind::SubsectionHeading;
    return CatalogueLineKind::Entry;
}

// What batch add presets for one catalogue entry when it turns the entry into an item entry.
struct CatalogueRow {
    std::string_view key;   // the entry's text, byte for byte
    std::string_view code;  // three characters; shared by some rows, so never a look-up key
    std::optional<std::string_view> level;
    std::optional<std::string_view> descriptionPrefix;  // none: the entry gets no description
    bool appendEntryText = false;
    bool identifiedPreset = false;
    bool logPreset = false;

    // The description prefix, directly followed by the key when appendEntryText is set (the
    // prefixes carry their own trailing blank where one is wanted). None without a prefix.
    std::optional<std::string> DescriptionCore() const;
};

// The fixed list of catalogue lines (headings and entries, in display order) and the row of
// every entry. Nothing here changes at run time.
class ItemCatalogue {
public:
    ItemCatalogue() = delete;

    static std::size_t LineCount();
    // The text at a 0-based position; throws std::out_of_range past the last line.
    static std::string_view LineAt(std::size_t position);

    // All rows, in the order of their entries in the catalogue.
    static std::span<const CatalogueRow> Rows();

    // The row whose key is exactly entryText (letter case significant); nullptr for a heading
    // or for a text that is not in the catalogue.
    static const CatalogueRow* FindRow(std::string_view entryText);
};

}  // namespace gw
