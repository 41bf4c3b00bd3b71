/*
 * Helpers over the kPropertyKeys table: a box's caption, and a case-insensitive look-up of a
 * written key, either by name or from a line's text before its first "=".
 */
#include "editing/property_keys.h"

#include "document/gbk_text.h"

namespace gw {

std::string BoxText(const PropertyKey& key) {
    std::string text(key.key);
    if (key.kind == PropertyKind::Flag) {
        text += '=';
        text += key.boxValue;
    }
    return text;
}

const PropertyKey* FindPropertyKey(std::string_view key) {
    // Unused rows are skipped, so a Type line finds no key.
    for (const PropertyKey& row : kPropertyKeys)
        if (row.Written() && gbk::EqualsIgnoringCase(row.key, key)) return &row;
    return nullptr;
}

const PropertyKey* KeyOfLine(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return nullptr;
    return FindPropertyKey(line.substr(0, eq));
}

}  // namespace gw
