#pragma once

#include <cstdint>

// The GBK table of the editor, the same on every platform: generated once from ICU's GBK on a
// Linux host (tools/gbk_table) and kept in document/gbk_table.inc, so that the window shows and
// writes the same characters for the same bytes on Linux and on Windows, with no converter of
// the system in between.
namespace gw::gbk {

// The UTF-16 unit that the single byte (0x80-0xFF) or the pair (lead 0x81-0xFE, any trail)
// stands for, or 0 where it is no character that encodes back to the same bytes. Bytes below
// 0x80 are ASCII and not in the table.
char16_t DecodeSingle(unsigned char byte);
char16_t DecodePair(unsigned char lead, unsigned char trail);

// The byte (0x80-0xFF) or pair (lead << 8 | trail) that the unit encodes to, or 0 where GBK has
// no character for it (ASCII, below 0x80, encodes to itself and is not in the table). Every
// decoded character encodes back to its bytes; U+F8F5, the placeholder code page 936 gives
// 0xFF, also encodes to 0xFF, though 0xFF decodes to no character.
std::uint16_t Encode(char16_t unit);

}  // namespace gw::gbk
