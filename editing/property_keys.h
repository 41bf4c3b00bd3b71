#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

// The property keys of an entry's lines: one table that the item panel's boxes, the lines the
// add and modify commands write, the selection command's look-up, the property order, the flag
// toggle and 设置属性 all read. Adding a key is one row here.
namespace gw {

// What a key's value is, and so which control holds it and which forms it takes.
enum class PropertyKind {
    Code,         // "\"" + the code + "\"", the code from CodeEdit
    Description,  // free text, from DesMemo
    Level,        // one of kLevelNames, from LevelName
    Flag,         // "0" or "1"; a double-click on the line flips it
    Unused,       // a box that no rule ticks, reads or writes a line for
};

// The property boxes of CheckListBox1, by index.
enum PropertyBox : int {
    kCodeBox = 0,
    kDescriptionBox = 1,
    kTypeBox = 2,
    kLevelBox = 3,
    kIdentifiedBox = 4,
    kHasSocketsBox = 5,
    kIsEtherealBox = 6,
    kPickupBox = 7,
    kLogBox = 8,
};

struct PropertyKey {
    PropertyBox box;
    // As the panel spells it; looked up in the lines ignoring letter case.
    std::string_view key;
    PropertyKind kind;
    // For a flag, the value a ticked box writes when the entry had no line of the key.
    std::string_view boxValue = {};
    // For a written key, the name of the window's preset action that ticks its box.
    std::string_view preset = {};

    // Whether the key's lines are written, read and ordered at all.
    constexpr bool Written() const { return kind != PropertyKind::Unused; }
};

// In box order, which is also the property order: the add and modify commands write the lines
// of the ticked boxes in this order, and 设置属性 inserts a missing line at its place in it.
inline constexpr PropertyKey kPropertyKeys[] = {
    {kCodeBox, "Code", PropertyKind::Code, {}, "ckCode"},
    {kDescriptionBox, "Description", PropertyKind::Description, {}, "ckDescription"},
    {kTypeBox, "Type", PropertyKind::Unused},
    {kLevelBox, "Level", PropertyKind::Level, {}, "ckLevel"},
    {kIdentifiedBox, "Identified", PropertyKind::Flag, "0", "ckIdentified"},
    {kHasSocketsBox, "HasSockets", PropertyKind::Flag, "1", "ckHasSockets"},
    {kIsEtherealBox, "isEthereal", PropertyKind::Flag, "1", "ckIsEth"},
    {kPickupBox, "Pickup", PropertyKind::Flag, "1", "ckPickup"},
    {kLogBox, "Log", PropertyKind::Flag, "1", "ckLog"},
};
inline constexpr int kPropertyBoxCount = static_cast<int>(std::size(kPropertyKeys));

constexpr bool BoxesInOrder() {
    for (int i = 0; i < kPropertyBoxCount; ++i)
        if (kPropertyKeys[i].box != i) return false;
    return true;
}
static_assert(BoxesInOrder(), "row i of kPropertyKeys is box i of CheckListBox1");

constexpr bool WrittenKeysHavePresets() {
    for (const PropertyKey& key : kPropertyKeys)
        if (key.Written() == key.preset.empty()) return false;
    return true;
}
static_assert(WrittenKeysHavePresets(), "each written key, and only such a key, has a preset");

// The forms of the level key, the entries of LevelName by index.
inline constexpr std::string_view kLevelNames[] = {"Craft", "Unique",   "Rare",   "Set",
                                                   "Magic", "Superior", "Normal", "LowQuality"};

// The text of the key's box: the key, and for a flag "=" and the value the box writes.
std::string BoxText(const PropertyKey& key);

// The written key equal to key ignoring letter case, or null.
const PropertyKey* FindPropertyKey(std::string_view key);

// The written key of line (its text before the first "=", ignoring letter case), or null.
const PropertyKey* KeyOfLine(std::string_view line);

// The key's place in the property order.
inline int PropertyOrder(const PropertyKey& key) { return static_cast<int>(&key - kPropertyKeys); }

}  // namespace gw
