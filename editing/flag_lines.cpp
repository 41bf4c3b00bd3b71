#include "editing/flag_lines.h"

#include "document/gbk_text.h"
#include "editing/property_keys.h"

namespace gw {

std::optional<std::string> ToggledFlagText(std::string_view text) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view value = text.substr(eq + 1);
    if (value != "0" && value != "1") return std::nullopt;
    // A key part holding a lead byte never equals an ASCII key, so lower-casing every byte
    // A-Z is safe here.
    const std::string lowered = gbk::AsciiLower(text.substr(0, eq));
    for (const PropertyKey& key : kPropertyKeys) {
        if (key.kind != PropertyKind::Flag || gbk::AsciiLower(key.key) != lowered) continue;
        return std::string(key.key) + (value == "1" ? "=0" : "=1");
    }
    return std::nullopt;
}

}  // namespace gw
