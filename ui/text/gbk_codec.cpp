#include "ui/text/gbk_codec.h"

#include <QtGlobal>
#include <array>
#include <cstdint>
#include <cstring>

#include "document/gbk_table.h"
#include "document/gbk_text.h"

namespace gw {
namespace {

using gbk::IsLeadByte;
constexpr int kLeadCount = 0xFE - 0x81 + 1;

// Decode tables hold the UTF-16 unit of a character, or kNoRoundTrip. U+FFFF is a noncharacter
// that no GBK character decodes to.
constexpr char16_t kNoRoundTrip = 0xFFFF;
// The encode table holds a single byte as 0x00-0xFF and a pair as lead << 8 | trail (so
// >= 0x8100), or kNotEncodable; no pair has the lead byte 0xFF.
constexpr std::uint16_t kNotEncodable = 0xFFFF;

// Built once from the editor's own GBK table (document/gbk_table.h), the same on every
// platform; afterwards decoding and encoding are look-ups in flat arrays, so tens of megabytes
// convert without a call per character.
struct Tables {
    std::array<char16_t, 256> single;                        // by byte; lead bytes: none
    std::array<std::array<char16_t, 256>, kLeadCount> pair;  // by lead - 0x81, trail
    std::array<std::uint16_t, 0x10000> encode;               // by BMP code unit

    Tables();
};

Tables::Tables() {
    single.fill(kNoRoundTrip);
    for (auto& row : pair) row.fill(kNoRoundTrip);
    encode.fill(kNotEncodable);
    for (char16_t b = 0; b < 0x80; ++b) {
        single[b] = b;
        encode[b] = b;
    }
    // Every character of the table encodes back to exactly its bytes. 0xFF is no GBK byte and
    // has no entry: it is escaped like any other stray byte.
    for (int b = 0x80; b <= 0xFF; ++b)
        if (const char16_t u = gbk::DecodeSingle(static_cast<unsigned char>(b))) single[b] = u;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0; trail < 256; ++trail)
            if (const char16_t u = gbk::DecodePair(static_cast<unsigned char>(lead),
                                                   static_cast<unsigned char>(trail)))
                pair[lead - 0x81][trail] = u;
    for (char32_t u = 0x80; u < 0x10000; ++u)
        if (const std::uint16_t code = gbk::Encode(static_cast<char16_t>(u))) encode[u] = code;

    // "ÿ" (U+00FF) is how a Latin-1 text editor shows the colour-code byte 0xFF, which is no
    // GBK character (0xFF shows as its escape here); typed or pasted, it becomes that byte, as
    // 插入颜色码 (FF) puts it in.
    encode[0x00FF] = 0xFF;
}

const Tables& GetTables() {
    static const Tables tables;  // thread-safe one-time construction
    return tables;
}

// The bytes and code units below 0x80 are ASCII on both sides, each one itself (the tables
// say so, as built above): a run of them, eight at a time, is copied without a look-up. Texts
// of item names are mostly such runs.
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

void CopyAsciiRun(const unsigned char*& in, const unsigned char* end, char16_t*& o) {
    while (end - in >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, sizeof word);
        if (word & kHighBits) return;
        for (int i = 0; i < 8; ++i) o[i] = in[i];
        in += 8;
        o += 8;
    }
}

void CopyAsciiRun(const char16_t*& in, const char16_t* end, char*& o) {
    while (end - in >= 8) {
        std::uint16_t any = 0;
        for (int i = 0; i < 8; ++i) any |= in[i];
        if (any >= 0x80) return;
        for (int i = 0; i < 8; ++i) o[i] = static_cast<char>(in[i]);
        in += 8;
        o += 8;
    }
}

}  // namespace

QString DecodeGbk(std::string_view bytes) {
    const Tables& t = GetTables();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = in + bytes.size();

    // Every character takes at least one byte and gives one unit, except an escape, which takes
    // one byte and gives two (a surrogate pair). So the output fits in as many units as there
    // are bytes until an escape finds too little room, which grows the buffer.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* limit = o + out.size();
    while (in < end) {
        if (*in < 0x80) {
            CopyAsciiRun(in, end, o);
            if (in == end) break;
        }
        const unsigned char b = *in;
        if (IsLeadByte(b)) {
            if (in + 1 < end) {
                const char16_t u = t.pair[b - 0x81][in[1]];
                if (u != kNoRoundTrip) {
                    *o++ = u;
                    in += 2;
                    continue;
                }
            }
        } else {
            const char16_t u = t.single[b];
            if (u != kNoRoundTrip) {
                *o++ = u;
                ++in;
                continue;
            }
        }
        // The escape for this byte alone; decoding resumes at the next byte.
        if (limit - o < (end - in) + 1) {
            const qsizetype used = o - reinterpret_cast<char16_t*>(out.data());
            out.resize(used + (end - in) + 1 + out.size() / 2);
            o = reinterpret_cast<char16_t*>(out.data()) + used;
            limit = reinterpret_cast<char16_t*>(out.data()) + out.size();
        }
        const char32_t escape = GbkEscape(b);
        *o++ = QChar::highSurrogate(escape);
        *o++ = QChar::lowSurrogate(escape);
        ++in;
    }
    out.truncate(o - reinterpret_cast<char16_t*>(out.data()));
    if (out.capacity() - out.size() > out.size() / 4) out.squeeze();
    return out;
}

std::string EncodeGbk(QStringView text, bool* lossy) {
    const Tables& t = GetTables();
    const char16_t* in = text.utf16();
    const char16_t* const end = in + text.size();

    // A unit gives one byte, or two for a pair: the bytes fit in as many as there are units
    // until a pair finds too little room, which makes room for two bytes for each unit left.
    // A text of one-byte characters (most of a clipboard of entry lines) is thus written once,
    // at its size, with no copy to shrink it afterwards.
    std::string out(static_cast<std::size_t>(text.size()), '\0');
    char* o = out.data();
    char* limit = o + out.size();
    bool lost = false;
    while (in < end) {
        if (*in < 0x80) {
            CopyAsciiRun(in, end, o);
            if (in == end) break;
        }
        const char16_t u = *in++;
        const std::uint16_t code = t.encode[u];
        if (code <= 0xFF) {
            *o++ = static_cast<char>(code);
        } else if (code != kNotEncodable) {
            if (limit - o < (end - in) + 2) {
                const std::size_t used = static_cast<std::size_t>(o - out.data());
                out.resize(used + 2 * static_cast<std::size_t>(end - in) + 2);
                o = out.data() + used;
                limit = out.data() + out.size();
            }
            *o++ = static_cast<char>(code >> 8);
            *o++ = static_cast<char>(code & 0xFF);
        } else if (QChar::isHighSurrogate(u) && in < end && QChar::isLowSurrogate(*in)) {
            const char32_t cp = QChar::surrogateToUcs4(u, *in++);
            const bool escape = cp - kGbkEscapeBase < 0x100;
            lost = lost || !escape;
            *o++ = escape ? static_cast<char>(cp - kGbkEscapeBase) : '?';
        } else {
            lost = true;
            *o++ = '?';
        }
    }
    if (lossy) *lossy = lost;
    out.resize(static_cast<std::size_t>(o - out.data()));
    if (out.capacity() - out.size() > out.size() / 4) out.shrink_to_fit();
    return out;
}

std::optional<UnencodableChar> FirstUnencodable(QStringView text) {
    const Tables& t = GetTables();
    qsizetype line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // The text fields take the paragraph and line separators as line breaks too.
        if (u == u'\n' || u == QChar::ParagraphSeparator || u == QChar::LineSeparator ||
            (u == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) {
            ++line;
            continue;
        }
        if (t.encode[u] != kNotEncodable) continue;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            if (cp - kGbkEscapeBase < 0x100) {
                ++i;
                continue;
            }
            return UnencodableChar{line, text.mid(i, 2).toString()};
        }
        return UnencodableChar{line, text.mid(i, 1).toString()};
    }
    return std::nullopt;
}

QString UnencodableMessage(const UnencodableChar& bad, const QString& notDone) {
    return QStringLiteral("第 %1 行含有 GBK 无法表示的字符“%2”，%3。")
        .arg(bad.line)
        .arg(bad.character, notDone);
}

}  // namespace gw
