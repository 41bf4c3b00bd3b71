#include "document/gbk_table.h"

#include <array>
#include <cstdint>

namespace gw::gbk {

namespace {

constexpr int kFirstTrail = 0x40;
constexpr int kTrails = 0xFE - kFirstTrail + 1;
constexpr int kLeads = 0xFE - 0x81 + 1;

// The table file is read three times: for the single bytes, the rows of pairs, and the
// characters that encode one way only.
#define GBK_ONE_WAY(unit, code)
#define GBK_SINGLE(...) __VA_ARGS__
#define GBK_ROW(lead, ...)
constexpr char16_t kSingle[128] = {
#include "document/gbk_table.inc"
};
#undef GBK_SINGLE
#undef GBK_ROW
#define GBK_SINGLE(...)
#define GBK_ROW(lead, ...) {__VA_ARGS__},
constexpr char16_t kPairs[kLeads][kTrails] = {
#include "document/gbk_table.inc"
};
#undef GBK_ONE_WAY
#undef GBK_ROW
#define GBK_ROW(lead, ...)
#define GBK_ONE_WAY(unit, code) {unit, code},
struct OneWay {
    char16_t unit;
    std::uint16_t code;
};
constexpr OneWay kOneWay[] = {
#include "document/gbk_table.inc"
};
#undef GBK_ONE_WAY
#undef GBK_SINGLE
#undef GBK_ROW

// The inverse, made once: every character of the table encodes back to exactly its bytes; the
// few that encode one way only are added.
struct EncodeTable {
    std::array<std::uint16_t, 0x10000> codes{};
    EncodeTable() {
        for (int b = 0x80; b <= 0xFF; ++b)
            if (const char16_t u = kSingle[b - 0x80]) codes[u] = static_cast<std::uint16_t>(b);
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = kFirstTrail; trail <= 0xFE; ++trail)
                if (const char16_t u = kPairs[lead - 0x81][trail - kFirstTrail])
                    codes[u] = static_cast<std::uint16_t>(lead << 8 | trail);
        for (const OneWay& entry : kOneWay) codes[entry.unit] = entry.code;
    }
};

const EncodeTable& Encoding() {
    static const EncodeTable table;  // thread-safe one-time construction
    return table;
}

}  // namespace

char16_t DecodeSingle(unsigned char byte) { return byte < 0x80 ? 0 : kSingle[byte - 0x80]; }

char16_t DecodePair(unsigned char lead, unsigned char trail) {
    if (lead < 0x81 || lead > 0xFE || trail < kFirstTrail || trail > 0xFE) return 0;
    return kPairs[lead - 0x81][trail - kFirstTrail];
}

std::uint16_t Encode(char16_t unit) { return unit < 0x80 ? 0 : Encoding().codes[unit]; }

}  // namespace gw::gbk
