#include "editing/flag_lines.h"

#include <string>

#include "document/gbk_text.h"

namespace gw {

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
