#pragma once

#include <string>
#include <vector>

#include "document/config_tree.h"

namespace gw::test {

// The tree as one line per node in pre-order, indented two blanks per level: a compact way to
// state a whole expected tree in a test.
inline std::vector<std::string> Outline(const ConfigTree& tree) {
    std::vector<std::string> lines;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const Node* node = tree.NodeAt(i);
        lines.push_back(std::string(2 * tree.NodeLevel(node), ' ') + std::string(node->Text()));
    }
    return lines;
}

}  // namespace gw::test
