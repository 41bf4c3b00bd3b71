#pragma once

#include <string>
#include <string_view>

// The exact texts of the heading and entry lines that the editor writes. Names are used as
// given: no trimming, no checks, empty allowed.
namespace gw {

// ";" + 15 "=" + " " + name + " " + 15 "="
std::string GroupLineText(std::string_view name);
// ";" + 15 "-" + " " + name + " " + 15 "-"
std::string SubgroupLineText(std::string_view name);
// "[" + name + "]"
std::string EntryLineText(std::string_view name);

}  // namespace gw
