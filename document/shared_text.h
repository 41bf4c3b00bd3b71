#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace gw {

// Bytes that never change once made, shared by reference count: the text of a file as read,
// which the tree's nodes point into and the preview shows, without a copy for either.
class SharedText {
public:
    SharedText() = default;
    // Takes the string's bytes as they are (moved, not copied).
    explicit SharedText(std::string text);
    // Takes the first `size` bytes of a block that nothing else refers to.
    SharedText(std::unique_ptr<char[]> bytes, std::size_t size);
    // The bytes of view, kept alive by owner (a block of memory of any kind, freed its own way
    // when the last copy goes).
    SharedText(std::shared_ptr<const void> owner, std::string_view view)
        : owner_(std::move(owner)), view_(view) {}

    std::string_view View() const { return view_; }
    operator std::string_view() const { return view_; }  // NOLINT: used like a string
    const char* data() const { return view_.data(); }
    std::size_t size() const { return view_.size(); }
    bool empty() const { return view_.empty(); }

    friend bool operator==(const SharedText& a, std::string_view b) { return a.view_ == b; }

private:
    std::shared_ptr<const void> owner_;
    std::string_view view_;
};

}  // namespace gw
