#include "document/gbk_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace gw::gbk {
namespace {

// Two GBK characters whose trail bytes are the letters "A" and "a".
const std::string kCharWithA = "\x81\x41";
const std::string kCharWithSmallA = "\x81\x61";

TEST(GbkText, CountsAndCutsByCharacters) {
    EXPECT_EQ(CharCount("[\xB1\xE0\xBC\xAD]"), 4u);
    EXPECT_EQ(CharCount("\x81"), 1u);  // a lone lead byte at the end is a character
    EXPECT_EQ(StripFirstAndLast("[\xB1\xE0\xBC\xAD]"), "\xB1\xE0\xBC\xAD");
    EXPECT_EQ(StripFirstAndLast("[Gold]"), "Gold");
    EXPECT_EQ(StripFirstAndLast("[]"), "");
    EXPECT_EQ(StripFirstAndLast("["), "");
    EXPECT_EQ(StripFirstAndLast("\xB1\xE0\xBC\xAD"), "");  // two characters
    EXPECT_EQ(StripFirstAndLast("\xB1\xE0x\xBC\xAD"), "x");
    EXPECT_EQ(Mid("\"gld\"", 1, 3), "gld");
    EXPECT_EQ(Mid("abc", 1, 3), "bc");
    EXPECT_EQ(Mid("\"\xB1\xE0\xBC\xAD\xC6\xF7x\"", 1, 3), "\xB1\xE0\xBC\xAD\xC6\xF7");
}

TEST(GbkText, FoldsOnlySingleByteLetters) {
    EXPECT_TRUE(EqualsIgnoringCase("[CONFIG]", "[config]"));
    EXPECT_FALSE(EqualsIgnoringCase(kCharWithA, kCharWithSmallA));
    EXPECT_TRUE(EqualsIgnoringCase("X" + kCharWithA, "x" + kCharWithA));
    EXPECT_FALSE(EqualsIgnoringCase("[a]", "[a] "));
    EXPECT_EQ(FoldCase("AB" + kCharWithA + "C"), "ab" + kCharWithA + "c");
    EXPECT_EQ(AsciiLower("Log=1" + kCharWithA), "log=1\x81\x61");
}

// The hash looks at a text eight bytes at a time, in other ways below eight bytes and below
// four, and folds byte by byte only a text with both upper-half bytes and capitals: texts of
// every length from 0 to 40 over bytes that meet all of those, each hashing as its folding does.
TEST(GbkText, FoldedHashIsTheHashOfTheFolding) {
    const std::string alphabet = std::string("aAzZ@[`{0") + "\x81\xB1\xE0\xFF\x7F";
    std::mt19937 random(3);
    for (std::size_t length = 0; length <= 40; ++length) {
        for (int k = 0; k < 40; ++k) {
            std::string text;
            for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
            EXPECT_EQ(FoldedHash(text), FoldedHash(FoldCase(text))) << text;
        }
    }
    EXPECT_EQ(FoldedHash("[GOLD RING]"), FoldedHash("[gold ring]"));
    EXPECT_EQ(FoldedHash("[X" + kCharWithA + "]"), FoldedHash("[x" + kCharWithA + "]"));
    // Texts that fold apart should not hash alike.
    EXPECT_NE(FoldedHash(kCharWithA), FoldedHash(kCharWithSmallA));
    EXPECT_NE(FoldedHash("[Item 1]"), FoldedHash("[Item 2]"));
    EXPECT_NE(FoldedHash("ab"), FoldedHash("ab "));
}

TEST(GbkText, EndsWithRunCountsCharacters) {
    EXPECT_TRUE(EndsWithRun("x===", '=', 3));
    EXPECT_FALSE(EndsWithRun("==", '=', 3));
    EXPECT_FALSE(EndsWithRun("\x81===", '=', 3));  // 0x81 '=' is one character
    EXPECT_TRUE(EndsWithRun("\x81====", '=', 3));
}

}  // namespace
}  // namespace gw::gbk
