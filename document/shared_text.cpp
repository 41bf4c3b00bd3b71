/*
 * Makes SharedText own a moved string or byte block and view its bytes.
 */
#include "document/shared_text.h"

#include <utility>

namespace gw {

SharedText::SharedText(std::string text) {
    auto owner = std::make_shared<const std::string>(std::move(text));
    view_ = *owner;
    owner_ = std::move(owner);
}

// owner_ is declared before view_, so it is already set when the view takes its pointer.
SharedText::SharedText(std::unique_ptr<char[]> bytes, std::size_t size)
    : owner_(std::shared_ptr<const char[]>(std::move(bytes))),
      view_(static_cast<const char*>(owner_.get()), size) {}

}  // namespace gw
