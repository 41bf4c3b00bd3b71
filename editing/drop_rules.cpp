#include "editing/drop_rules.h"

#include "document/config_tree.h"
#include "document/gbk_text.h"

namespace gw {

bool DropAllowed(const ConfigTree& tree, const Node* dragged, const Node* target) {
    if (!target || !dragged) return false;
    if (tree.AbsoluteIndex(target) <= kLastFixedIndex) return false;
    if (tree.AbsoluteIndex(dragged) <= kLastFixedIndex) return false;
    return tree.NodeLevel(dragged) - tree.NodeLevel(target) == 1;
}

bool ApplyDrop(ConfigTree& tree, Node* dragged, Node* target) {
    if (!DropAllowed(tree, dragged, target)) return false;
    tree.MoveUnder(dragged, target);
    return true;
}

std::optional<std::string_view> ToggledFlagText(std::string_view text) {
    struct Row {
        std::string_view match;
        std::string_view toggled;
    };
    static constexpr Row kRows[] = {
        {"identified=1", "Identified=0"},
        {"identified=0", "Identified=1"},
        {"isethereal=1", "isEthereal=0"},
        {"isethereal=0", "isEthereal=1"},
        {"hassockets=1", "HasSockets=0"},
        {"hassockets=0", "HasSockets=1"},
        {"pickup=1", "Pickup=0"},
        {"pickup=0", "Pickup=1"},
        {"log=1", "Log=0"},
        {"log=0", "Log=1"},
    };
    // Every row is compared with the text from before any change, and the match texts differ
    // from each other, so at most one row applies.
    const std::string lowered = gbk::AsciiLower(text);
    for (const Row& row : kRows)
        if (lowered == row.match) return row.toggled;
    return std::nullopt;
}

}  // namespace gw
