#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

// The one conversion between the document's GBK byte strings and the text the widgets show.
//
// Bytes are split into characters the GBK way: a lead byte 0x81-0xFE and the byte after it are
// one character, every other byte is one character. A character that GBK defines and that
// encodes back to the same bytes shows as its Unicode character. Every other byte (0xFF, a lead
// byte at the end, the lead byte of a pair GBK does not define) shows as an escape, the code point
// kGbkEscapeBase + byte, and decoding goes on at the byte after it. So
// EncodeGbk(DecodeGbk(b)) == b for every byte string b.
//
// The escapes sit in supplementary private-use plane 15, which GBK decoding never produces (its
// user-defined areas land in U+E000-U+E864, below it), and which, unlike lone surrogates,
// survives UTF-8 and with it the clipboard.
namespace gw {

inline constexpr char32_t kGbkEscapeBase = 0xF0000;

constexpr char32_t GbkEscape(unsigned char byte) { return kGbkEscapeBase + byte; }

QString DecodeGbk(std::string_view bytes);

// A character that GBK cannot encode (an emoji typed or pasted by the user, a lone surrogate,
// a supplementary code point that is no escape) becomes "?". Refusing the text instead would
// leave the user nothing to fix it with, and one visible "?" per character is what saving such
// text in a GBK editor commonly gives.
//
// "ÿ" (U+00FF), which GBK lacks, becomes the byte 0xFF: a Latin-1 text editor shows the
// colour-code byte so, and a text copied from there comes back with the byte it stood for.
// With lossy, it says whether any character became "?" (FirstUnencodable then finds it).
std::string EncodeGbk(QStringView text, bool* lossy = nullptr);

// The first character of text that GBK cannot hold (what EncodeGbk writes as "?"), with its
// line, counted from 1 (CR LF, a lone CR, a lone LF and U+2028/U+2029 each end a line). The
// commands that turn typed or pasted text into the document's bytes ask this first and refuse such
// a text.
struct UnencodableChar {
    qsizetype line = 1;
    QString character;
};
std::optional<UnencodableChar> FirstUnencodable(QStringView text);
// "第 N 行含有 GBK 无法表示的字符“C”，" + notDone + "。" (notDone: "未粘贴", "未插入", ...).
QString UnencodableMessage(const UnencodableChar& bad, const QString& notDone);

}  // namespace gw
