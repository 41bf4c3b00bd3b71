#include "editing/property_lines.h"

#include "document/config_tree.h"
#include "document/gbk_text.h"
#include "editing/property_keys.h"

namespace gw {

namespace {

// The line's place in the property order, or none for a key the panel never writes.
std::optional<int> OrderOf(std::string_view line) {
    const PropertyKey* key = KeyOfLine(line);
    if (!key) return std::nullopt;
    return PropertyOrder(*key);
}

// The first child of entry whose key is key, or null.
Node* LineWithKey(const ConfigTree& tree, const Node* entry, std::string_view key) {
    const int count = tree.ChildCount(entry);
    for (int i = 0; i < count; ++i) {
        Node* line = tree.ChildAt(entry, i);
        if (ValueForKey(line->Text(), key)) return line;
    }
    return nullptr;
}

// ConfigTree inserts a new line only at the ends of its parent's children; a line made in a tree
// of its own can be moved in at any row.
void InsertLineAt(ConfigTree& tree, Node* parent, int row, std::string_view text) {
    // In the document's own memory: a node made elsewhere would bring its own store along,
    // which the document then keeps a list of, one for every line so put in.
    tree.InsertChild(parent, row, text);
}

}  // namespace

std::optional<std::string_view> ValueForKey(std::string_view line, std::string_view key) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    if (!gbk::EqualsIgnoringCase(line.substr(0, eq), key)) return std::nullopt;
    return line.substr(eq + 1);
}

std::vector<PropertySetting> PropertySettings() {
    std::vector<PropertySetting> settings;
    for (const PropertyKey& key : kPropertyKeys) {
        if (key.kind != PropertyKind::Flag) continue;
        for (const char* value : {"0", "1"})
            settings.push_back({std::string(key.key), std::string(key.key) + "=" + value});
    }
    for (const PropertyKey& key : kPropertyKeys) {
        if (key.kind != PropertyKind::Level) continue;
        for (std::string_view level : kLevelNames)
            settings.push_back(
                {std::string(key.key), std::string(key.key) + "=" + std::string(level)});
    }
    return settings;
}

bool WouldChange(const ConfigTree& tree, const Node* entry, const PropertySetting& setting) {
    const Node* line = LineWithKey(tree, entry, setting.key);
    return !line || line->Text() != setting.line;
}

bool SetPropertyLine(ConfigTree& tree, Node* entry, const PropertySetting& setting) {
    if (Node* line = LineWithKey(tree, entry, setting.key)) {
        if (line->Text() == setting.line) return false;
        tree.SetNodeText(line, setting.line);
        return true;
    }
    // A key the property order does not know goes behind every key it does.
    const int rank = OrderOf(setting.line).value_or(kPropertyBoxCount);
    const int count = tree.ChildCount(entry);
    int row = count;
    if (count > 0 && tree.ChildAt(entry, count - 1)->Text().empty()) row = count - 1;
    for (int i = 0; i < row; ++i) {
        const std::optional<int> order = OrderOf(tree.ChildAt(entry, i)->Text());
        if (order && *order > rank) {
            row = i;
            break;
        }
    }
    InsertLineAt(tree, entry, row, setting.line);
    return true;
}

bool PastePropertyLine(ConfigTree& tree, Node* entry, std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    const std::string key(line.substr(0, eq));
    if (Node* existing = LineWithKey(tree, entry, key)) {
        if (existing->Text() != line) tree.SetNodeText(existing, line);
        return true;
    }
    if (!OrderOf(line)) return false;
    SetPropertyLine(tree, entry, PropertySetting{key, std::string(line)});
    return true;
}

}  // namespace gw
