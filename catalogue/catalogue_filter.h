#pragma once

#include <string_view>
#include <utility>
#include <vector>

// Which catalogue lines the filter above the list shows, and which lines a heading stands for.
namespace gw {

// For every catalogue line, whether it shows under the filter text (GBK bytes): an entry
// whose text holds the filter text, matched as find matches it, and every heading whose section
// or subsection still holds such an entry. An empty filter shows every line.
std::vector<bool> ShownCatalogueLines(std::string_view filter);

// The lines a heading stands for: [first, last) behind it, up to the next heading of its own
// kind or of a higher one (a section heading covers its subsections). Empty for an entry.
std::pair<int, int> SectionLines(int heading);

}  // namespace gw
