/*
 * Builds the editor's stored starting document into a ConfigTree. A fixed table of groups, each
 * with its subgroup names, is walked in order. Each entry becomes a root or child node through
 * AppendChild, with GroupLineText and SubgroupLineText giving the line text.
 */
#include "document/default_document.h"

#include <initializer_list>

#include "document/config_tree.h"
#include "document/line_forms.h"

namespace gw {

// "编辑器" is B1 E0  BC AD  C6 F7 in GBK.
const std::string_view kBannerLine =
    ";=============== Tobrin's Grabwell.ini \xB1\xE0\xBC\xAD\xC6\xF7 ===============";

namespace {

// A group as stored: the name becomes a root line, and each subgroup becomes a child line under
// it, in the listed order.
struct StoredGroup {
    std::string_view name;
    std::initializer_list<std::string_view> subgroups;
};

// The order here is the order of the roots after "[config]"; Set Items lists 12 subgroups and
// Exceptional Unique Items lists 18.
const StoredGroup kGroups[] = {
    {"Set Items",
     {"Aldur's Watchtower", "Bul Kathos' Children", "The Disciple", "Griswold's Legacy",
      "Heaven's Brethren", "The Immortal King", "M'avina's Battle Hymn", "Naj's Ancient Vestige",
      "Natalya's Odium", "Sazabi's Grand Tribute", "Tal Rasha's Wrappings", "Trang-Oul's Avatar"}},
    {"Elite Unique Items",
     {"Body Armor", "Belts", "Helms", "Shields", "1h-Axes", "Bows", "Daggers", "Maces", "Polearms",
      "1h Swords", "2h Swords"}},
    {"Exceptional Unique Items",
     {"Armor", "Axes", "Belts", "Boots", "Bows", "Crossbows", "Daggers", "Gloves", "Helms",
      "Maces & Mauls", "Polearms", "Scepters", "Shields", "Spears", "Staves", "Swords",
      "Throwing Weapons", "Wands"}},
    {"Amulets & Rings", {"Amulets", "Rings"}},
    {"Jewels & Gems", {"Jewels", "Chipped Gems", "Flawless Gems"}},
    {"Charms & Runes", {"Charms", "Runes"}},
    {"Potions & Miscs", {"Potions", "Miscs"}},
};

}  // namespace

void AppendDefaultDocument(ConfigTree& tree) {
    // Passing nullptr appends a root, and the returned node is the parent of the settings below
    // it.
    Node* config = tree.AppendChild(nullptr, "[config]");
    // The empty string becomes an empty child line between the two radius settings and the enabled
    // flags.
    for (std::string_view setting : {"PickupRadius=12", "TelekinesisRadius=16", "",
                                     "PickupEnabled=1", "GoldEnabled=1", "GoldTelekinesis=1"})
        tree.AppendChild(config, setting);
    for (const StoredGroup& group : kGroups) {
        // The table holds names only; the line text for each comes from GroupLineText and
        // SubgroupLineText.
        Node* groupNode = tree.AppendChild(nullptr, GroupLineText(group.name));
        for (std::string_view sub : group.subgroups)
            tree.AppendChild(groupNode, SubgroupLineText(sub));
    }
}

}  // namespace gw
