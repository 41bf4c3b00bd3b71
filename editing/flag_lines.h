#pragma once

#include <optional>
#include <string>
#include <string_view>

// The 0/1 flag lines of an entry: the keys of kind Flag in kPropertyKeys.
namespace gw {

// The flag line that a double-click turns text into, or none. The text matches only as a whole:
// a flag key, "=", and "0" or "1", the key ignoring ASCII letter case; no trimming, so blanks
// around "=" or behind the value match nothing. The result is spelled as the item panel writes
// these lines.
std::optional<std::string> ToggledFlagText(std::string_view text);

}  // namespace gw
