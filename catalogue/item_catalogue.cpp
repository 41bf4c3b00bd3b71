/*
 * Builds the item catalogue at compile time from one table of section headings, subsection
 * headings and entries, and answers lookups on it at run time. Values flow down the table: a
 * section's values hold until the next section, a subsection's replace them until the next
 * heading, and an entry's own values win over both. Consteval functions turn the table into an
 * array of rows and then into a key-sorted index of pointers to those rows. Along the way they
 * check that each line's text fits its kind, that every entry gets values and that no two entries
 * share a key; any failure stops the build. ItemCatalogue then serves line text by position, the
 * rows in table order, and a lookup of a row by its exact entry text.
 */
#include "catalogue/item_catalogue.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gw {
namespace {

// Everything of a row except its key and code. Whole sections and subsections share one set of
// these, so the table below names each set once, on the heading it applies to; only entries
// that differ from their neighbours name theirs on the entry itself.
struct RowValues {
    // Copied into the row unchanged; nullopt means the row names no level.
    std::optional<std::string_view> level;
    // Without a prefix, DescriptionCore yields nullopt, whatever appendEntryText says.
    std::optional<std::string_view> descriptionPrefix;
    // When set, DescriptionCore writes the entry's key after the prefix; when clear, every row
    // with this set has the same description core.
    bool appendEntryText = false;
    // Copied into the row as it stands; these values use it independently of logPreset, as the
    // magic and rare jewellery sets show.
    bool identifiedPreset = false;
    bool logPreset = false;
};

// An entry such as "{Aldur's Deception}" gets the description core "c2Set Item {Aldur's
// Deception}".
constexpr RowValues kSetItem{
    .level = "Set", .descriptionPrefix = "c2Set Item ", .appendEntryText = true, .logPreset = true};
// "{Shako} Harlequin Crest" gets "c4{Elite}Unique Item {Shako} Harlequin Crest".
constexpr RowValues kEliteUniqueItem{.level = "Unique",
                                     .descriptionPrefix = "c4{Elite}Unique Item ",
                                     .appendEntryText = true,
                                     .logPreset = true};
// Has the same level and flags as the elite set; only the prefix text differs.
constexpr RowValues kExceptionalUniqueItem{.level = "Unique",
                                           .descriptionPrefix = "c4 Exceptional Unique Item ",
                                           .appendEntryText = true,
                                           .logPreset = true};
// Names the level but leaves the item group out of its prefix.
constexpr RowValues kNormalUniqueItem{
    .level = "Unique", .descriptionPrefix = "c4 ", .appendEntryText = true, .logPreset = true};
// Has no level, so rows in the Other Items section carry none.
constexpr RowValues kOtherItem{
    .level = std::nullopt, .descriptionPrefix = "c1", .appendEntryText = true, .logPreset = true};

// Amulets, rings and jewels come in several levels; the level decides the rest.
constexpr RowValues kCraftJewellery{
    .level = "Craft", .descriptionPrefix = "c8", .appendEntryText = true, .logPreset = true};
// Sets identifiedPreset but not logPreset, which tells it apart from the craft set.
constexpr RowValues kMagicJewellery{
    .level = "Magic", .descriptionPrefix = "c3", .appendEntryText = true, .identifiedPreset = true};
// Has the same flags as the magic set, with another prefix and level.
constexpr RowValues kRareJewellery{
    .level = "Rare", .descriptionPrefix = "c9", .appendEntryText = true, .identifiedPreset = true};
// Sets both presets, as kUniqueJewellery does.
constexpr RowValues kSetJewellery{.level = "Set",
                                  .descriptionPrefix = "c2",
                                  .appendEntryText = true,
                                  .identifiedPreset = true,
                                  .logPreset = true};
constexpr RowValues kUniqueJewellery{.level = "Unique",
                                     .descriptionPrefix = "c4",
                                     .appendEntryText = true,
                                     .identifiedPreset = true,
                                     .logPreset = true};

// Gems are described by their grade alone, not by their own text.
constexpr RowValues kChippedGem{.level = std::nullopt, .descriptionPrefix = "c1Chipped Gem"};
// appendEntryText stays false, so every flawless gem row, "Flawless Ruby" among them, gets exactly
// "c1Flawless Gem".
constexpr RowValues kFlawlessGem{.level = std::nullopt, .descriptionPrefix = "c1Flawless Gem"};

// Applies to the whole Charms subsection through its heading.
constexpr RowValues kCharm{.level = std::nullopt,
                           .descriptionPrefix = "c3",
                           .appendEntryText = true,
                           .identifiedPreset = true,
                           .logPreset = true};
// Neither preset is set; "Rune{05} Eth" gets "c9Rune{05} Eth".
constexpr RowValues kRune{
    .level = std::nullopt, .descriptionPrefix = "c9", .appendEntryText = true};
// Carried by the two rejuvenation entries themselves, since their section supplies kNoDescription.
constexpr RowValues kRejuvenationPotion{
    .level = std::nullopt, .descriptionPrefix = "c0", .appendEntryText = true};
// All defaults: no level, no prefix (so no description core) and every flag false. Potions and
// Miscs entries without values of their own get this set.
constexpr RowValues kNoDescription{};

// One line of the catalogue as written in the table. A heading may carry values that its
// entries share: a section's values hold for its whole section, a subsection's replace them
// up to the next heading. An entry may carry values of its own, which take precedence.
struct SourceLine {
    // Must match what LineKind reports for text, or BuildRows stops the build.
    CatalogueLineKind kind;
    std::string_view text;
    // Left empty on headings; BuildRows reads it only for entries.
    std::string_view code;  // entries only
    // nullopt means the line passes on, or takes, the values from above.
    std::optional<RowValues> values;
};

// With shared omitted, both the section and heading values become nullopt, so every entry under
// such a section needs values of its own (as in Amulets & Rings) or fails the build.
constexpr SourceLine Section(std::string_view text, std::optional<RowValues> shared = {}) {
    return {CatalogueLineKind::SectionHeading, text, {}, shared};
}
// With shared omitted, the subsection falls back to its section's values.
constexpr SourceLine Subsection(std::string_view text, std::optional<RowValues> shared = {}) {
    return {CatalogueLineKind::SubsectionHeading, text, {}, shared};
}
// own overrides whatever values the current heading holds.
constexpr SourceLine Entry(std::string_view text, std::string_view code,
                           std::optional<RowValues> own = {}) {
    return {CatalogueLineKind::Entry, text, code, own};
}

// clang-format off
constexpr SourceLine kSource[] = {
    Section("===== Set Items =====", kSetItem),
    Subsection("----- Aldur's Watchtower -----"),
    Entry("{Aldur's Deception}", "uul"),
    Subsection("----- Bul-Kathos' Children -----"),
    Entry("{Bul-Kathos' Sacred Charge}", "7gd"),
    Entry("{Bul-Kathos' Tribal Guardian}", "7wd"),
    Subsection("----- Cow King's Leathers -----"),
    Subsection("----- The Disciple -----"),
    Entry("{Laying of Hands}", "ulg"),
    Subsection("----- Griswold's Legacy -----"),
    Entry("{Griswold's Valor}", "urn"),
    Entry("{Griswold's Redemption}", "7ws"),
    Entry("{Griswold's Honor}", "paf"),
    Subsection("----- Heaven's Brethren -----"),
    Entry("{Taebaek's Glory}", "uts"),
    Entry("{Ondal's Almighty}", "uhm"),
    Subsection("----- Hwanin's Majesty -----"),
    Subsection("----- Immortal King -----"),
    Entry("{Immortal King's Soul Cage}", "uar"),
    Entry("{Immortal King's Detail}", "zhb"),
    Entry("{Immortal King's Forge}", "xhg"),
    Entry("{Immortal King's Pillar}", "xhb"),
    Subsection("----- M'avina's Battle Hymn -----"),
    Entry("{M'avina's True Sight}", "ci3"),
    Entry("{M'avina's Caster}", "amc"),
    Entry("{M'avina's Embrace}", "uld"),
    Subsection("----- Natalya's Odium -----"),
    Entry("{Natalya's Mark}", "7qr"),
    Entry("{Natalya's Shadow}", "ucl"),
    Subsection("----- Naj's Ancient Vestige -----"),
    Entry("{Naj's Light Plate}", "ult"),
    Entry("{Naj's Puzzler}", "6cs"),
    Subsection("----- Orphan's Call -----"),
    Subsection("----- Sander's Folly -----"),
    Subsection("----- Sazabi's Grand Tribute -----"),
    Entry("{Sazabi's Cobalt Redeemer}", "7ls"),
    Entry("{Sazabi's Ghost Liberator}", "upl"),
    Subsection("----- Tal Rasha's Wrappings -----"),
    Entry("{Tal Rasha's Guardianship}", "uth"),
    Entry("{Tal Rasha's Fine-Spun Cloth}", "zmb"),
    Subsection("----- Trang-Oul's Avatar -----"),
    Entry("{Trang-Oul's Guise}", "uh9"),
    Entry("{Trang-Oul's Girth}", "utc"),
    Section("===== Elite Unique Items =====", kEliteUniqueItem),
    Subsection("----- Helms -----"),
    Entry("{Shako} Harlequin Crest", "uap"),
    Entry("{Spired Helm} Veil of Steel", "uhm"),
    Subsection("----- Body Armor -----"),
    Entry("{Wire Fleece} The Gladiator's Bane", "utu"),
    Entry("{Balrog Skin} Arkaine's Valor", "upl"),
    Subsection("----- Shields -----"),
    Entry("{Luna} Blackoak Shield", "uml"),
    Entry("{Monarch} Stormshield", "uit"),
    Subsection("----- Belts -----"),
    Entry("{Vampirefang Belt} Nosferatu's Coil", "uvc"),
    Subsection("----- 2h-Axes -----"),
    Entry("{Champion Axe} Messerschmidt's Reaver", "7ga"),
    Entry("{Decapitator} HellSlayer", "7bt"),
    Subsection("----- Bows -----"),
    Entry("{Crusader Bow} Eaglehorn", "6l7"),
    Entry("{Hydra Bow} Windforce", "6lw"),
    Subsection("----- Maces -----"),
    Entry("{Devil Star} Baranar's Star", "7mt"),
    Entry("{Thunder Maul} The Cranium Basher", "7gm"),
    Entry("{Legendary Mallet} Schaefer's Hammer", "7wh"),
    Subsection("----- 1h Swords -----"),
    Entry("{Phase Blade} Lightsabre", "7cr"),
    Subsection("----- 2h Swords -----"),
    Entry("{Champion Sword} Doombringer", "7b7"),
    Entry("{Colossus Blade} The Grandfather", "7gd"),
    Subsection("----- Polearms -----"),
    Entry("{Giant Thresher} Stormspire", "7wc"),
    Subsection("----- Daggers -----"),
    Entry("{Bone Knife} Wizardspike", "7dg"),
    Section("===== Exceptional Unique Items =====", kExceptionalUniqueItem),
    Subsection("----- Armor -----"),
    Entry("{Ghost Armor} The Spirit Shroud", "xui"),
    Entry("{Serpentskin Armor} Skin of the Vipermagi", "xea"),
    Entry("{Demonhide Armor} Skin of the Flayed One", "xla"),
    Entry("{Trellised Armor} Iron Pelt", "xtu"),
    Entry("{Tigulated Mail} Crow Caw", "xcl"),
    Entry("{Linked Mail} Spirit Forge", "xng"),
    Entry("{Cuirass} Duriel's Shell", "xrs"),
    Entry("{Mesh Armor} Shaftstop", "xhn"),
    Entry("{Russet Armor} Skullder's Ire", "xpl"),
    Entry("{Mage Plate} Que-Hegan's Wisdom", "xtp"),
    Entry("{Templar Coat} Guardian Angel", "xlt"),
    Entry("{Sharktooth Armor} Toothrow", "xld"),
    Entry("{Embossed Plate} Atma's Wail", "xth"),
    Entry("{Chaos Armor} Black Hades", "xul"),
    Entry("{Ornate Plate} Corpsemourn", "xar"),
    Subsection("----- Axes -----"),
    Entry("{Hatchet} Coldkill", "9ha"),
    Entry("{Cleaver} Butcher's Pupil", "9ax"),
    Entry("{Twin Axe} Islestrike", "92a"),
    Entry("{Crowbill} Pompeii's Wrath", "9mp"),
    Entry("{Naga} Guardian Naga", "9wa"),
    Entry("{Military Axe} Warlord's Trust", "9la"),
    Entry("{Bearded Axe} Spellsteel", "9ba"),
    Entry("{Tabar} Stormrider", "9bt"),
    Entry("{Gothic Axe} Boneslayer Blade", "9ga"),
    Entry("{Ancient Axe} The Minotaur", "9gi"),
    Subsection("----- Belts -----"),
    Entry("{Demonhide Sash} String of Ears", "zlb"),
    Entry("{Sharkskin Belt} Razortail", "zvb"),
    Entry("{Mesh Belt} Gloom's Trap", "zmb"),
    Entry("{Battle Belt} Snowclash", "ztb"),
    Entry("{War Belt} Thundergod's Vigor", "zhb"),
    Subsection("----- Boots -----"),
    Entry("{Demonhide Boots} Infernostride", "xlb"),
    Entry("{Sharkskin Boots} Waterwalk", "xvb"),
    Entry("{Mesh Boots} Silkweave", "xmb"),
    Entry("{Battle Boots} War Traveler", "xtb"),
    Entry("{War Boots} Gore Rider", "xhb"),
    Subsection("----- Bows -----"),
    Entry("{Edge Bow} Skystrike", "8sb"),
    Entry("{Razor Bow} Riphook", "8hb"),
    Entry("{Cedar Bow} Kuko Shakaku", "8lb"),
    Entry("{Double Bow} Endlesshail", "8cb"),
    Entry("{Short Siege Bow} Witchwild String", "8s8"),
    Entry("{Large Siege Bow} Cliffkiller", "8l8"),
    Entry("{Rune Bow} Magewrath", "8sw"),
    Entry("{Gothic Bow} Goldstrike Arch", "8lw"),
    Subsection("----- Crossbows -----"),
    Entry("{Arbalest} Langer Briser", "8lx"),
    Entry("{Siege Crossbow} Pus Spitter", "8mx"),
    Entry("{Ballista} Buriza-Do Kyanon", "8hx"),
    Entry("{Chu-Ko-Nu} Demon Machine", "8rx"),
    Subsection("----- Daggers -----"),
    Entry("{Poignard} Spineripper", "9dg"),
    Entry("{Rondel} Heart Carver", "9di"),
    Entry("{Cinquedeas} Blackbog's Sharp", "9kr"),
    Entry("{Stiletto} Stormspike", "9bl"),
    Subsection("----- Gloves -----"),
    Entry("{Demonhide Gloves} Venom Grip", "xlg"),
    Entry("{Sharkskin Gloves} Gravepalm", "xvg"),
    Entry("{Heavy Bracers} Ghoulhide", "xmg"),
    Entry("{Battle Gauntlets} Lava Gout", "xtg"),
    Entry("{War Gauntlets} Hellmouth", "xhg"),
    Subsection("----- Helms -----"),
    Entry("{War Hat} Peasant Crown", "xap"),
    Entry("{Sallet} Rockstopper", "xkp"),
    Entry("{Casque} Stealskull", "xlm"),
    Entry("{Basinet} Darksight Helm", "xhl"),
    Entry("{Winged Helm} Valkyrie Wing", "xhm"),
    Entry("{Death Mask} Blackhorn's Face", "xsk"),
    Entry("{Grand Crown} Crown of Thieves", "xrn"),
    Subsection("----- Maces & Mauls -----"),
    Entry("{Cudgel} Dark Clan Crusher", "9cl"),
    Entry("{Barbed Club} Fleshrender", "9sp"),
    Entry("{Flanged Mace} Sureshril Frost", "9ma"),
    Entry("{Jagged Star} Moonfall", "9mt"),
    Entry("{Knout} Baezil's Vortex", "9fl"),
    Entry("{Battle Hammer} Earthshaker", "9wh"),
    Entry("{War Club} Bloodtree Stump", "9m9"),
    Entry("{Martel de Fer} The Gavel Of Pain", "9gm"),
    Subsection("----- Polearms -----"),
    Entry("{Lochaber Axe} The Meat Scraper", "9b7"),
    Entry("{Bill} Blackleach Blade", "9vo"),
    Entry("{Battle Scythe} Athena's Wrath", "9s8"),
    Entry("{Partizan} Pierre Tombale Couant", "9pa"),
    Entry("{Bec-De-Corbin} Husoldal Evo", "9h9"),
    Entry("{Grim Scythe} Grim's Burning Dead", "9wc"),
    Subsection("----- Scepters -----"),
    Entry("{Rune Scepter} Zakarum's Hand", "9sc"),
    Entry("{Holy Water Sprinkler} The Fetid Sprinkler", "9qs"),
    Entry("{Divine Scepter} Hand of Blessed Light", "9ws"),
    Subsection("----- Shields -----"),
    Entry("{Defender} Visceratuant", "xuc"),
    Entry("{Round Shield} Moser's Blessed Circle", "xml"),
    Entry("{Scutum} Stormchaser", "xrg"),
    Entry("{Dragon Shield} Tiamat's Rebuke", "xit"),
    Entry("{Barbed Shield} Lance Guard", "xpk"),
    Entry("{Pavise} Gerke's Sanctuary", "xow"),
    Entry("{Grim Shield} Lidless Wall", "xsh"),
    Entry("{Ancient Shield} Radament's Sphere", "xts"),
    Subsection("----- Spears -----"),
    Entry("{War Spear} The Impaler", "9sr"),
    Entry("{Fuscina} Kelpie Snare", "9tr"),
    Entry("{War Fork} Soulfeast Tine", "9br"),
    Entry("{Yari} Hone Sundan", "9st"),
    Entry("{Lance} Spire of Honor", "9p9"),
    Subsection("----- Staves -----"),
    Entry("{Jo Staff} Razorswitch", "8ss"),
    Entry("{Quarterstaff} Ribcracker", "8ls"),
    Entry("{Cedar Staff} Chromatic Ire", "8cs"),
    Entry("{Gothic Staff} Warpspear", "8bs"),
    Entry("{Rune Staff} Skull Collector", "8ws"),
    Subsection("----- Swords -----"),
    Entry("{Gladius} Bloodletter", "9ss"),
    Entry("{Cutlass} Coldsteel Eye", "9sm"),
    Entry("{Shamshir} Hexfire", "9sb"),
    Entry("{Tulwar} Blade Of Ali Baba", "9fc"),
    Entry("{Dimensional Blade} Ginther's Rift", "9cr"),
    Entry("{Battle Sword} Headstriker", "9bs"),
    Entry("{Rune Sword} Plague Bearer", "9ls"),
    Entry("{Ancient Sword} The Atlantean", "9wd"),
    Entry("{Espandon} Crainte Vomir", "92h"),
    Entry("{Dacian Falx} Bing Sz Wang", "9cm"),
    Entry("{Tusk Sword} The Vile Husk", "9gs"),
    Entry("{Gothic Sword} Cloudcrack", "9b9"),
    Entry("{Zweihander} Todesfaelle Flamme", "9fb"),
    Entry("{Executioner Sword} Swordguard", "9gd"),
    Subsection("----- Throwing Weapons -----"),
    Entry("{Battle Dart} Death Bit", "9tk"),
    Entry("{Francisca} The Scalper", "9ta"),
    Subsection("----- Wands -----"),
    Entry("{Burnt Wand} Suicide Branch", "9wn"),
    Entry("{Petrified Wand} Carin Shard", "9yw"),
    Entry("{Tomb Wand} Arm Of King Leoric", "9bw"),
    Entry("{Grave Wand} Blackhand Key", "9gw"),
    Section("===== Amulets & Rings ====="),
    Subsection("----- Amulets -----"),
    Entry("Craft Amulets", "amu", kCraftJewellery),
    Entry("Magic Amulets", "amu", kMagicJewellery),
    Entry("Rare Amulets", "amu", kRareJewellery),
    Entry("Set Amulets", "amu", kSetJewellery),
    Entry("Unique Amulets", "amu", kUniqueJewellery),
    Subsection("----- Rings -----"),
    Entry("Rare Rings", "rin", kRareJewellery),
    Entry("Craft Rings", "rin", kCraftJewellery),
    Entry("Magic Rings", "rin", kMagicJewellery),
    Entry("Set Rings", "rin", kSetJewellery),
    Entry("Unique Rings", "rin", kUniqueJewellery),
    Section("===== Jewels & Gems ====="),
    Subsection("----- Jewels -----"),
    Entry("Magic Jewel", "jew", kMagicJewellery),
    Entry("Rare Jewel", "jew", kRareJewellery),
    Subsection("----- Chipped Gems -----", kChippedGem),
    Entry("Chipped Amethyst", "gcv"),
    Entry("Chipped Diamond", "gcw"),
    Entry("Chipped Emerald", "gcg"),
    Entry("Chipped Ruby", "gcr"),
    Entry("Chipped Sapphire", "gcb"),
    Entry("Chipped Skull", "skc"),
    Entry("Chipped Topaz", "gcy"),
    Subsection("----- Flawless Gems -----", kFlawlessGem),
    Entry("Flawless Amethyst", "gzv"),
    Entry("Flawless Diamond", "glw"),
    Entry("Flawless Emerald", "glg"),
    Entry("Flawless Ruby", "glr"),
    Entry("Flawless Sapphire", "glb"),
    Entry("Flawless Skull", "skl"),
    Entry("Flawless Topaz", "gly"),
    Section("===== Charms & Runes ====="),
    Subsection("----- Charms -----", kCharm),
    Entry("Small Charm", "cm1"),
    Entry("Grand Charm", "cm2"),
    Entry("Large Charm", "cm3"),
    Subsection("----- Runes -----", kRune),
    Entry("Rune{01} El", "r01"),
    Entry("Rune{02} Eld", "r02"),
    Entry("Rune{03} Tir", "r03"),
    Entry("Rune{04} Nef", "r04"),
    Entry("Rune{05} Eth", "r05"),
    Entry("Rune{06} Ith", "r06"),
    Entry("Rune{07} Tal", "r07"),
    Entry("Rune{08} Ral", "r08"),
    Entry("Rune{09} Ort", "r09"),
    Entry("Rune{10} Thul", "r10"),
    Entry("Rune{11} Amn", "r11"),
    Entry("Rune{12} Sol", "r12"),
    Entry("Rune{13} Shael", "r13"),
    Entry("Rune{14} Dol", "r14"),
    Entry("Rune{15} Hel", "r15"),
    Entry("Rune{16} Io", "r16"),
    Entry("Rune{17} Lum", "r17"),
    Entry("Rune{18} Ko", "r18"),
    Entry("Rune{19} Fal", "r19"),
    Entry("Rune{20} Lem", "r20"),
    Entry("Rune{21} Pul", "r21"),
    Entry("Rune{22} Um", "r22"),
    Entry("Rune{23} Mal", "r23"),
    Entry("Rune{24} Ist", "r24"),
    Entry("Rune{25} Gul", "r25"),
    Entry("Rune{26} Vex", "r26"),
    Entry("Rune{27} Ohm", "r27"),
    Entry("Rune{28} Lo", "r28"),
    Entry("Rune{29} Sur", "r29"),
    Entry("Rune{30} Ber", "r30"),
    Entry("Rune{31} Jah", "r31"),
    Entry("Rune{32} Cham", "r32"),
    Entry("Rune{33} Zod", "r33"),
    Section("===== Potions & Miscs ====", kNoDescription),
    Subsection("----- Potions -----"),
    Entry("Full Rejuvenation Potion", "rvl", kRejuvenationPotion),
    Entry("Rejuvenation Potion", "rvs", kRejuvenationPotion),
    Entry("Greater Healing Potion", "hp4"),
    Entry("Super Healing Potion", "hp5"),
    Entry("Greater Mana Potion", "mp4"),
    Entry("Super Mana Potion", "mp5"),
    Entry("Antidote Potion", "yps"),
    Entry("Stamina Potion", "wms"),
    Entry("Thawing Potion", "vps"),
    Subsection("----- Miscs -----"),
    Entry("Quest Item Wirt's Leg", "leg"),
    Entry("Gold", "gld"),
    Entry("Arrows", "aqv"),
    Entry("Bolts", "cqv"),
    Entry("Keys", "key"),
    Entry("Scroll of Identify", "isc"),
    Entry("Scroll of Town Portal", "tsc"),
    Entry("Tomb of Identify", "ibk"),
    Entry("Tomb of Town Portal", "tbk"),
    Section("===== Normal Unique Items =====", kNormalUniqueItem),
    Subsection("----- Gloves -----"),
    Entry("Chance Guards", "mgl"),
    Section("===== Other Items (Not Clear : me -_-/~) =====", kOtherItem),
    Subsection("----- Bows -----"),
    Entry("Matriarchal Bow", "amb"),
};
// clang-format on

constexpr std::size_t kEntryCount =
    std::ranges::count(kSource, CatalogueLineKind::Entry, &SourceLine::kind);

// Raised during constant evaluation only, so a malformed table fails to compile.
consteval void RequireInTable(bool holds, const char* what) {
    if (!holds) throw std::logic_error(what);
}

// A single pass over kSource in table order. It keeps the current section's values and the values
// in force at the current heading, and fills rows in the order of the entries. next ends at
// kEntryCount because both count lines of the Entry kind.
consteval std::array<CatalogueRow, kEntryCount> BuildRows() {
    std::array<CatalogueRow, kEntryCount> rows{};
    // The section's values, kept so that a subsection without values of its own can return to
    // them.
    std::optional<RowValues> sectionValues;
    // The values in force for the next entries: either the latest subsection's values or those of
    // the section.
    std::optional<RowValues> headingValues;
    std::size_t next = 0;
    for (const SourceLine& line : kSource) {
        // Runs for headings too, so a heading whose text does not read as a heading also fails the
        // build.
        RequireInTable(LineKind(line.text) == line.kind,
                       "a line's text does not start the way its kind requires");
        switch (line.kind) {
            case CatalogueLineKind::SectionHeading:
                // Resets the heading values as well, so that a subsection's values from the
                // previous section cannot carry over into this one.
                sectionValues = line.values;
                headingValues = line.values;
                break;
            case CatalogueLineKind::SubsectionHeading:
                // For example, "----- Griswold's Legacy -----" has no values, so its entries fall
                // back to kSetItem from "===== Set Items =====".
                headingValues = line.values ? line.values : sectionValues;
                break;
            case CatalogueLineKind::Entry: {
                // For example, "Magic Amulets" uses its own kMagicJewellery, "Chipped Ruby" takes
                // kChippedGem from its subsection, and "Gold" takes kNoDescription from its
                // section through the bare Miscs heading.
                const std::optional<RowValues> values = line.values ? line.values : headingValues;
                // For example, an entry under "Amulets & Rings" without values of its own would
                // end up here.
                RequireInTable(values.has_value(), "an entry has no row values to take");
                // key and code view string literals of static storage, so the rows stay valid for
                // the whole program.
                rows[next++] = CatalogueRow{.key = line.text,
                                            .code = line.code,
                                            .level = values->level,
                                            .descriptionPrefix = values->descriptionPrefix,
                                            .appendEntryText = values->appendEntryText,
                                            .identifiedPreset = values->identifiedPreset,
                                            .logPreset = values->logPreset};
                break;
            }
        }
    }
    return rows;
}

// Declaring it constexpr forces BuildRows, with all its checks, to run during compilation.
constexpr std::array<CatalogueRow, kEntryCount> kRows = BuildRows();

// The rows ordered by key, for binary search.
consteval std::array<const CatalogueRow*, kEntryCount> BuildKeyIndex() {
    std::array<const CatalogueRow*, kEntryCount> index{};
    // Points into kRows; its static storage makes these addresses usable in constant evaluation.
    std::ranges::transform(kRows, index.begin(), [](const CatalogueRow& row) { return &row; });
    // Orders keys by std::string_view comparison, which is bytewise and case-sensitive; FindRow's
    // lower_bound depends on this exact order.
    std::ranges::sort(index, {}, &CatalogueRow::key);
    // After sorting, equal keys sit next to each other, so one adjacent scan finds any duplicate.
    // Only keys must be unique; codes repeat, for example "uhm" twice and "amu" for five rows.
    RequireInTable(std::ranges::adjacent_find(index, {}, &CatalogueRow::key) == index.end(),
                   "two entries have the same text");
    return index;
}

constexpr std::array<const CatalogueRow*, kEntryCount> kKeyIndex = BuildKeyIndex();

}  // namespace

// Returns the prefix followed by the key when appendEntryText is set. "Chipped Ruby" yields
// "c1Chipped Gem", and "Rune{01} El" yields "c9Rune{01} El".
std::optional<std::string> CatalogueRow::DescriptionCore() const {
    if (!descriptionPrefix) return std::nullopt;
    std::string core(*descriptionPrefix);
    if (appendEntryText) core += key;
    return core;
}

// Counts headings as well as entries, so it is larger than the size of Rows().
std::size_t ItemCatalogue::LineCount() { return std::size(kSource); }

// position indexes headings and entries together in table order, the same numbering as LineCount.
std::string_view ItemCatalogue::LineAt(std::size_t position) {
    if (position >= std::size(kSource)) throw std::out_of_range("catalogue position out of range");
    return kSource[position].text;
}

// Entries only, in table order, one row per entry line.
std::span<const CatalogueRow> ItemCatalogue::Rows() { return kRows; }

// Binary search over the key-sorted index. lower_bound finds the first key not less than
// entryText, and only an exact match returns a row; the match is case-sensitive and otherwise
// nullptr is returned.
const CatalogueRow* ItemCatalogue::FindRow(std::string_view entryText) {
    const auto found = std::ranges::lower_bound(kKeyIndex, entryText, {}, &CatalogueRow::key);
    if (found == kKeyIndex.end() || (*found)->key != entryText) return nullptr;
    return *found;
}

}  // namespace gw
