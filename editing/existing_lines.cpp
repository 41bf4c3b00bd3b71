#include "editing/existing_lines.h"

#include <algorithm>

#include "document/config_tree.h"
#include "document/gbk_text.h"

namespace gw {

bool TreeLineScan::Contains(std::string_view line) {
    scratch_.clear();
    const int count = tree_.NodeCount();
    scratch_.reserve(static_cast<std::size_t>(count));
    // Ascending NodeAt lookups take one step each.
    for (int i = 0; i < count; ++i) scratch_.push_back(tree_.NodeAt(i)->Text());
    return std::any_of(scratch_.begin(), scratch_.end(), [line](const std::string& text) {
        return gbk::EqualsIgnoringCase(text, line);
    });
}

}  // namespace gw
