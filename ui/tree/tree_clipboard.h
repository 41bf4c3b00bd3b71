#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The tree's rows on the system clipboard: as text for other programs, shown through the
// display codec, and as the raw bytes under a type of this program's own, so that a paste into
// this editor (this window or another) gets back every byte.
namespace gw {

inline constexpr const char* kTreeLinesMimeType = "application/x-grabwell-config-lines";

// bytes: the rows' lines, each followed by CR LF.
void PutTreeLines(std::string_view bytes);

// What the clipboard holds to paste into the tree: the raw bytes when it holds this program's
// type, else its text turned into GBK bytes ("ÿ" the byte 0xFF); none when it holds neither,
// and none when its text holds a character that GBK cannot hold, refusal then receiving
// "第 N 行含有 GBK 无法表示的字符“C”，未粘贴。". Whatever it holds is only read as lines, never
// run. More than capacity bytes are refused too, *tooLarge then set: the text is not read
// further than needed to tell (a clipboard of hundreds of megabytes is never encoded whole).
std::optional<std::string> TreeLinesOnClipboard(QString* refusal = nullptr,
                                                std::size_t capacity = SIZE_MAX,
                                                bool* tooLarge = nullptr);

}  // namespace gw
