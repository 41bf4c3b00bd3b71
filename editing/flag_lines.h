#pragma once

#include <optional>
#include <string_view>

// The 0/1 flag lines of an entry: "Identified", "HasSockets", "isEthereal", "Pickup", "Log".
namespace gw {

// The flag line that a double-click turns text into, or none. The text matches a row only as a
// whole, after ASCII letters are lower-cased: no trimming, so blanks around "=" or behind the
// value match nothing. The result is spelled as the item panel writes these lines.
std::optional<std::string_view> ToggledFlagText(std::string_view text);

}  // namespace gw
