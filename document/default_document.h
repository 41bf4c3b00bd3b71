#pragma once

#include <string_view>

namespace gw {

class ConfigTree;

// The banner comment, always the first root of the document: GBK bytes of
// ";=============== Tobrin's Grabwell.ini 编辑器 ===============".
extern const std::string_view kBannerLine;

// Appends the stored document that the editor shows before any file is opened: "[config]"
// with its six settings, then seven groups with their subgroups (64 nodes, all collapsed).
// The banner is not part of it; start-up puts it in front.
void AppendDefaultDocument(ConfigTree& tree);

}  // namespace gw
