#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The property lines of an entry as keys with values: the look-up that fills the item panel,
// and 设置属性, which sets one line in many entries at once.
namespace gw {

class ConfigTree;
class Node;

// The value of line when its key part (the text before its first "=") equals key, ignoring
// letter case; blanks are part of the key part. Looking for the first "=" byte by byte finds
// the same one as looking character by character in every line whose key part can equal an
// ASCII key, since such a key part holds no lead byte.
std::optional<std::string_view> ValueForKey(std::string_view line, std::string_view key);

// One line that 设置属性 puts into entries: its key, as the property order spells it, and the
// whole line in the toggle's form, key + "=" + value.
struct PropertySetting {
    std::string key;
    std::string line;
};

// What the context menu offers, in its order: each flag key (kPropertyKeys) =0 and =1, then
// Level= each of the eight level names.
std::vector<PropertySetting> PropertySettings();

// Whether setting would change entry: its first line with the key (ignoring letter case) holds
// another text, or it has no such line.
bool WouldChange(const ConfigTree& tree, const Node* entry, const PropertySetting& setting);

// Gives entry the setting's line: the first line with the key (ignoring letter case) gets the
// setting's text; an entry without one gets the line inserted where the property order puts it,
// before the first line of a key that comes later in that order, else before the closing empty
// line, else at the end; a key outside the property order goes before the closing empty line.
// Returns whether the entry changed.
bool SetPropertyLine(ConfigTree& tree, Node* entry, const PropertySetting& setting);

// A property line pasted into entry: when the entry has a line with the same key (the text
// before the first "=", ignoring letter case) that line gets the pasted text, as 设置属性 gives
// it; a line of a key the panel writes goes where the property order puts it. Returns false,
// changing nothing, for any other line (no "=", or a key outside the property order that the
// entry lacks), which the caller places itself.
bool PastePropertyLine(ConfigTree& tree, Node* entry, std::string_view line);

}  // namespace gw
