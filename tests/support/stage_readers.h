#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/shared_text.h"

namespace gw::test {

// The stages of reading and writing a file one by one, which the tests compare with the single
// passes that Open (ParseConfigText of the text) and Preview and Save (PreviewTextOf) make, and
// which the benchmarks time stage by stage.

// The file's lines, as reading and Preview count them (ForEachPreviewLine), collected.
inline std::vector<std::string_view> SplitPreviewLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachPreviewLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

// The same, each line cut to kMaxLineBytes, as reading a file takes them.
inline std::vector<std::string_view> ReadConfigLines(std::string_view text) {
    std::vector<std::string_view> lines = SplitPreviewLines(text);
    for (std::string_view& line : lines)
        if (line.size() > kMaxLineBytes) line = line.substr(0, kMaxLineBytes);
    return lines;
}

// Every node's text in pre-order (absolute index 0 to NodeCount - 1).
inline std::vector<std::string_view> FlattenTree(const ConfigTree& tree) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(tree.NodeCount()));
    tree.ForEachInPreorder(nullptr, [&lines](const Node* node) { lines.push_back(node->Text()); });
    return lines;
}

// The concatenation of every line with CR LF behind it.
inline std::string JoinPreviewLines(const std::vector<std::string_view>& lines) {
    std::size_t size = 0;
    for (std::string_view line : lines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// Builds the tree from lines as ReadConfigLines gives them (none longer than kMaxLineBytes)
// behind a new banner (the tree should be empty): the lines are copied into one block, each
// with CR LF behind it, which the tree keeps and reading attaches line by line.
inline void ParseConfigLines(const std::vector<std::string_view>& lines, ConfigTree& tree,
                             std::string_view banner) {
    ParseConfigText(SharedText(JoinPreviewLines(lines)), tree, banner);
}

}  // namespace gw::test
