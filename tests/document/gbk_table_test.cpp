// The editor's GBK table, which the window decodes and encodes with on every platform: every
// single byte and every byte pair, and a digest of the whole table that must come out the same
// on Linux and under Windows (the program is the same; a table read or built differently on one
// of them would change it). On Linux the window's codec test also checks the table against
// ICU's GBK, from which it was generated.
#include "document/gbk_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace gw::gbk {
namespace {

TEST(GbkTable, EverySingleByteDecodesToACharacterThatEncodesBack) {
    int characters = 0;
    for (int b = 0; b < 256; ++b) {
        const char16_t u = DecodeSingle(static_cast<unsigned char>(b));
        if (b < 0x80 || (b >= 0x81 && b <= 0xFE) || b == 0xFF) {
            EXPECT_EQ(u, 0) << b;  // ASCII is no entry; lead bytes and 0xFF are no character
            continue;
        }
        ASSERT_NE(u, 0) << b;
        EXPECT_EQ(Encode(u), b) << b;
        ++characters;
    }
    EXPECT_EQ(characters, 1);  // 0x80, the euro sign
    EXPECT_EQ(DecodeSingle(0x80), u'€');
}

TEST(GbkTable, EveryPairDecodesToACharacterThatEncodesBackOrToNone) {
    int characters = 0;
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const char16_t u =
                DecodePair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            if (u == 0) continue;
            ASSERT_TRUE(lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail != 0x7F)
                << lead << " " << trail;
            ASSERT_FALSE(u >= 0xD800 && u <= 0xDFFF);
            ASSERT_EQ(Encode(u), lead << 8 | trail) << lead << " " << trail;
            ++characters;
        }
    }
    // GBK's 21,886 characters and its user-defined areas, less what does not round-trip.
    EXPECT_GT(characters, 21000);
    EXPECT_EQ(DecodePair(0xB1, 0xE0), u'编');
    EXPECT_EQ(DecodePair(0xBC, 0xAD), u'辑');
    EXPECT_EQ(DecodePair(0xC6, 0xF7), u'器');
    EXPECT_EQ(DecodePair(0xAA, 0xA1), u'\uE000');  // the first user-defined character
}

TEST(GbkTable, EncodesOnlyWhatItDecodesAndThePlaceholderOf0xFF) {
    int codes = 0;
    for (char32_t u = 0x80; u < 0x10000; ++u) {
        const std::uint16_t code = Encode(static_cast<char16_t>(u));
        if (code == 0) continue;
        ++codes;
        const char16_t back = code <= 0xFF ? DecodeSingle(static_cast<unsigned char>(code))
                                           : DecodePair(static_cast<unsigned char>(code >> 8),
                                                        static_cast<unsigned char>(code & 0xFF));
        if (u == 0xF8F5)
            EXPECT_EQ(code, 0xFF);
        else
            EXPECT_EQ(back, u) << static_cast<unsigned>(u);
    }
    EXPECT_GT(codes, 21000);
    EXPECT_EQ(Encode(u'A'), 0);
    EXPECT_EQ(Encode(u'\u00FF'), 0);  // ÿ: not in GBK
}

// FNV-1a over every entry in order; the value this table had when it was generated.
TEST(GbkTable, IsTheSameTableOnEveryPlatform) {
    std::uint64_t hash = 1469598103934665603ull;
    const auto add = [&](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    for (int b = 0; b < 256; ++b) add(DecodeSingle(static_cast<unsigned char>(b)));
    for (int lead = 0; lead < 256; ++lead)
        for (int trail = 0; trail < 256; ++trail)
            add(DecodePair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)));
    for (char32_t u = 0; u < 0x10000; ++u) add(Encode(static_cast<char16_t>(u)));
    EXPECT_EQ(hash, 16095480854387240056ull) << hash;
}

}  // namespace
}  // namespace gw::gbk
