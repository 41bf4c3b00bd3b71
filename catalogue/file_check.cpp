#include "catalogue/file_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <utility>

#include "catalogue/item_catalogue.h"
#include "document/config_text.h"
#include "document/gbk_text.h"
#include "editing/property_keys.h"

namespace gw {
namespace {

// Above this many findings, listing them numbers their rows in one walk over the tree.
constexpr std::size_t kWalkForLines = 2000;

bool IsEntryLine(std::string_view text) { return !text.empty() && text.front() == '['; }
bool IsSettingsLine(std::string_view text) {
    return text.size() == 8 && gbk::EqualsIgnoringCase(text, "[config]");
}
// Whether x has at most two bits set, without a call for the count on machines built for
// without a popcount instruction.
constexpr bool AtMostTwoBits(std::uint64_t x) {
    x &= x - 1;
    return (x & (x - 1)) == 0;
}
// The entry lines that the duplicate test compares: "[config]" is the module's own section.
bool IsIndexed(std::string_view text) { return IsEntryLine(text) && !IsSettingsLine(text); }

// The edit distance of a and b with ASCII letter case ignored, counted in bytes, or limit + 1
// when it is larger than limit. The texts here are keys and item names, a few dozen bytes.
int Distance(std::string_view a, std::string_view b, int limit) {
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    if (n - m > limit || m - n > limit) return limit + 1;
    if (m > 255) return limit + 1;
    std::array<int, 257> row{};
    for (int j = 0; j <= m; ++j) row[j] = j;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (int i = 1; i <= n; ++i) {
        int diagonal = row[0];
        row[0] = i;
        int best = row[0];
        for (int j = 1; j <= m; ++j) {
            const int above = row[j];
            const int cost = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
            best = std::min(best, row[j]);
        }
        if (best > limit) return limit + 1;
    }
    return row[m];
}

// The catalogue's entries, for finding the one an entry names and the one within two letters
// of a name that is none of them. Most names of a large file are either catalogue names or far
// from every one: the length and the set of bytes rule out nearly all before any distance.
class CatalogueNames {
public:
    static const CatalogueNames& Get() {
        static const CatalogueNames names;
        return names;
    }

    // The row whose key equals name, letter case ignored (the one of exactly that spelling when
    // two differ only in case).
    const CatalogueRow* Find(std::string_view name) const {
        const std::size_t hash = gbk::FoldedHash(name);
        const auto [first, last] =
            std::equal_range(byHash_.begin(), byHash_.end(), Name{nullptr, hash, 0}, LessHash);
        const CatalogueRow* found = nullptr;
        for (auto it = first; it != last; ++it) {
            if (it->row->key == name) return it->row;
            if (!found && gbk::EqualsIgnoringCase(it->row->key, name)) found = it->row;
        }
        return found;
    }

    // Find(name) for the entry line text == "[" + name + "]" of ASCII bytes alone, whose
    // FoldedHash is hash: the hash that the duplicate test makes of the line serves here too.
    // Of ASCII texts, "[" + a + "]" and "[" + b + "]" fold alike exactly when a and b do.
    const CatalogueRow* FindBracketed(std::string_view text, std::size_t hash) const {
        const std::string_view name(text.data() + 1, text.size() - 2);
        const CatalogueRow* found = nullptr;
        // Rows of one hash lie along the probe in catalogue order (nothing is ever taken out).
        for (std::size_t at = hash & kBracketMask; bracketed_[at].row;
             at = (at + 1) & kBracketMask) {
            if (bracketed_[at].hash != hash) continue;
            const CatalogueRow* row = bracketed_[at].row;
            if (row->key == name) return row;
            if (!found && gbk::EqualsIgnoringCase(row->key, name)) found = row;
        }
        return found;
    }

    // The nearest row within two letters of name, or null.
    const CatalogueRow* Near(std::string_view name) const {
        const std::uint64_t bytes = ByteSet(name);
        const CatalogueRow* best = nullptr;
        int bestDistance = 3;
        // The names of two letters shorter to two letters longer lie side by side, from first
        // to end.
        const std::size_t first = FirstOfSize(name.size() > 2 ? name.size() - 2 : 0);
        const std::size_t end = FirstOfSize(name.size() + 3);
        // The names that lack at most two of name's bytes, found a word of 64 names at a time:
        // for each byte of name, the names without it are counted in three bit planes (one,
        // two, three or more missing), so that only those few are looked at one by one below.
        // Only the words of the names of a near size are counted, and the count ends once
        // every one of them lacks three: the bits are in the order of the fewest names first.
        if (first >= end) return nullptr;
        const std::size_t wordsBegin = first / 64;
        const std::size_t wordsEnd = (end + 63) / 64;
        std::array<std::uint64_t, kWords> range{};
        for (std::size_t w = wordsBegin; w < wordsEnd; ++w) {
            range[w] = ~std::uint64_t{0};
            if (w * 64 < first) range[w] &= ~std::uint64_t{0} << (first - w * 64);
            if (end - w * 64 < 64) range[w] &= (std::uint64_t{1} << (end - w * 64)) - 1;
        }
        std::array<std::uint64_t, kWords> one{}, two{}, many{};
        for (std::uint64_t rest = bytes; rest; rest &= rest - 1) {
            const auto& has = namesWith_[static_cast<std::size_t>(__builtin_ctzll(rest))];
            std::uint64_t left = 0;
            for (std::size_t w = wordsBegin; w < wordsEnd; ++w) {
                const std::uint64_t missing = ~has[w];
                many[w] |= two[w] & missing;
                two[w] |= one[w] & missing;
                one[w] |= missing;
                left |= range[w] & ~many[w];
            }
            if (!left) return nullptr;
        }
        for (std::size_t w = wordsBegin; w < wordsEnd; ++w) {
            for (std::uint64_t pass = range[w] & ~many[w]; pass; pass &= pass - 1) {
                const std::size_t i = w * 64 + static_cast<std::size_t>(__builtin_ctzll(pass));
                Consider(name, bytes, i, best, bestDistance);
            }
        }
        return best;
    }

private:
    // Looks at name i (in bySize_ order, the order the names are tried in) for being nearer
    // than bestDistance.
    void Consider(std::string_view name, std::uint64_t bytes, std::size_t i,
                  const CatalogueRow*& best, int& bestDistance) const {
        // Two edits bring in at most two bytes the other lacks.
        const std::uint64_t other = bytesBySize_[i];
        if (!AtMostTwoBits(bytes & ~other) || !AtMostTwoBits(other & ~bytes)) return;
        const int distance = Distance(name, bySize_[i].row->key, bestDistance - 1);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = bySize_[i].row;
        }
    }
    // Enough 64-bit words for a bit per catalogue name.
    static constexpr std::size_t kWords = 4;
    struct Name {
        const CatalogueRow* row;
        std::size_t hash;
        std::uint64_t bytes;
    };
    static bool LessHash(const Name& a, const Name& b) { return a.hash < b.hash; }
    // The bytes of s as a set of 64: one bit for each letter (either case) and each digit,
    // the rest of the bytes sharing the other bits; the bits ordered by how few catalogue names
    // have them.
    std::uint64_t ByteSet(std::string_view s) const {
        std::uint64_t set = 0;
        for (char c : s) set |= std::uint64_t{1} << bitOf_[static_cast<unsigned char>(c)];
        return set;
    }
    // The class (0 to 63) of each byte, before that order.
    static std::uint8_t ClassOf(unsigned char byte) {
        static constexpr auto kBits = [] {
            std::array<std::uint8_t, 256> bits{};
            for (int b = 0; b < 256; ++b) {
                if (b >= 'a' && b <= 'z')
                    bits[b] = static_cast<std::uint8_t>(b - 'a');
                else if (b >= 'A' && b <= 'Z')
                    bits[b] = static_cast<std::uint8_t>(b - 'A');
                else if (b >= '0' && b <= '9')
                    bits[b] = static_cast<std::uint8_t>(26 + (b - '0'));
                else if (b >= 0x80)
                    bits[b] = static_cast<std::uint8_t>(36 + (b & 15));
                else
                    bits[b] = static_cast<std::uint8_t>(52 + b % 12);
            }
            return bits;
        }();
        return kBits[byte];
    }
    CatalogueNames() {
        // The classes in the order of how many names have them, fewest first.
        std::array<int, 64> names{};
        for (const CatalogueRow& row : ItemCatalogue::Rows()) {
            std::uint64_t classes = 0;
            for (char c : row.key)
                classes |= std::uint64_t{1} << ClassOf(static_cast<unsigned char>(c));
            for (int bit = 0; bit < 64; ++bit) names[bit] += static_cast<int>(classes >> bit & 1);
        }
        std::array<int, 64> order{};
        for (int bit = 0; bit < 64; ++bit) order[bit] = bit;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return names[a] < names[b]; });
        std::array<std::uint8_t, 64> rank{};
        for (int i = 0; i < 64; ++i) rank[order[i]] = static_cast<std::uint8_t>(i);
        for (int b = 0; b < 256; ++b) bitOf_[b] = rank[ClassOf(static_cast<unsigned char>(b))];
        for (const CatalogueRow& row : ItemCatalogue::Rows()) {
            byHash_.push_back({&row, gbk::FoldedHash(row.key), ByteSet(row.key)});
            const std::size_t hash = gbk::FoldedHash(std::string("[").append(row.key).append("]"));
            std::size_t at = hash & kBracketMask;
            while (bracketed_[at].row) at = (at + 1) & kBracketMask;
            bracketed_[at] = {&row, hash};
        }
        bySize_ = byHash_;
        std::stable_sort(byHash_.begin(), byHash_.end(), LessHash);
        // In catalogue order within one length, so that of two names as near the first wins.
        std::stable_sort(bySize_.begin(), bySize_.end(), [](const Name& a, const Name& b) {
            return a.row->key.size() < b.row->key.size();
        });
        for (const Name& n : bySize_) bytesBySize_.push_back(n.bytes);
        if (bySize_.size() > 64 * kWords || 2 * bySize_.size() > bracketed_.size()) std::abort();
        for (std::size_t i = 0; i < bySize_.size(); ++i)
            for (int bit = 0; bit < 64; ++bit)
                if (bySize_[i].bytes >> bit & 1)
                    namesWith_[bit][i / 64] |= std::uint64_t{1} << i % 64;
        firstOfSize_.assign(bySize_.back().row->key.size() + 2, 0);
        for (std::size_t size = 0; size < firstOfSize_.size(); ++size)
            firstOfSize_[size] =
                static_cast<std::size_t>(std::lower_bound(bySize_.begin(), bySize_.end(), size,
                                                          [](const Name& n, std::size_t s) {
                                                              return n.row->key.size() < s;
                                                          }) -
                                         bySize_.begin());
    }
    // Where the names of size bytes or more begin in bySize_.
    std::size_t FirstOfSize(std::size_t size) const {
        return size < firstOfSize_.size() ? firstOfSize_[size] : bySize_.size();
    }
    std::array<std::uint8_t, 256> bitOf_{};
    std::vector<Name> byHash_;
    // The rows by the FoldedHash of their entry line, "[" + key + "]": open addressing, linear
    // probing, at most one slot in two taken.
    static constexpr std::size_t kBracketMask = 511;
    struct Bracketed {
        const CatalogueRow* row = nullptr;
        std::size_t hash = 0;
    };
    std::array<Bracketed, kBracketMask + 1> bracketed_{};
    std::vector<Name> bySize_;
    std::vector<std::uint64_t> bytesBySize_;
    // For each of the 64 bits of a byte set, the names (by bySize_ position) that have it.
    std::array<std::array<std::uint64_t, kWords>, 64> namesWith_{};
    std::vector<std::size_t> firstOfSize_;
};

// Whether every byte of text is below 0x80, eight bytes at a time (the last eight overlapping
// those before), no byte outside text read.
bool AllAscii(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t high = 0;
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8) high |= gbk::detail::Load64(p + i);
        high |= gbk::detail::Load64(p + n - 8);
    } else {
        for (std::size_t i = 0; i < n; ++i) high |= static_cast<unsigned char>(p[i]);
    }
    return !(high & gbk::detail::kHighBits);
}

// The first byte of text that is no GBK character, or none. A GBK character is one byte below
// 0x80 or a lead byte 0x81-0xFE with a trail byte 0x40-0x7E or 0x80-0xFE.
std::optional<unsigned char> FirstStrayByte(std::string_view text) {
    if (AllAscii(text)) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) continue;
        if (gbk::IsLeadByte(b) && i + 1 < text.size()) {
            const auto t = static_cast<unsigned char>(text[i + 1]);
            if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFE)) {
                ++i;
                continue;
            }
        }
        return b;
    }
    return std::nullopt;
}

// A line as key and value: the key is the text before the first "=".
struct KeyValue {
    std::string_view key;
    std::string_view value;
    bool hasValue = false;
};
KeyValue Split(std::string_view text) {
    const std::size_t at = text.find('=');
    if (at == std::string_view::npos) return {text, {}, false};
    return {text.substr(0, at), text.substr(at + 1), true};
}

// The row of the property keys for key, letter case ignored: every key of the table is one the
// module knows, also the one no box writes ("Type"), whose value is not looked at.
const PropertyKey* FindItemKey(std::string_view key) {
    // The keys are ASCII letters: a byte that is no letter must match exactly, and a key part
    // with any other byte matches none.
    auto same = [](std::string_view a, std::string_view k) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if ((a[i] | 0x20) != (k[i] | 0x20) || !((a[i] | 0x20) >= 'a' && (a[i] | 0x20) <= 'z'))
                return false;
        return true;
    };
    // The rows by size and first letter, built once: a key is compared with at most the two
    // rows that share both ("Identified", "isEthereal").
    constexpr std::size_t kLongest = 16;
    struct Candidates {
        std::array<std::array<std::int8_t, 2>, kLongest * 26> rows;
    };
    static const Candidates table = [] {
        Candidates t;
        for (auto& pair : t.rows) pair = {-1, -1};
        for (std::size_t i = 0; i < std::size(kPropertyKeys); ++i) {
            const std::string_view k = kPropertyKeys[i].key;
            auto& pair = t.rows[k.size() * 26 + static_cast<std::size_t>((k[0] | 0x20) - 'a')];
            if (pair[0] < 0)
                pair[0] = static_cast<std::int8_t>(i);
            else if (pair[1] < 0)
                pair[1] = static_cast<std::int8_t>(i);
            else
                std::abort();  // a third key of one size and first letter: widen the table
        }
        return t;
    }();
    if (key.empty() || key.size() >= kLongest) return nullptr;
    const char first = static_cast<char>(key[0] | 0x20);
    if (first < 'a' || first > 'z') return nullptr;
    for (const std::int8_t row :
         table.rows[key.size() * 26 + static_cast<std::size_t>(first - 'a')]) {
        if (row < 0) break;
        if (same(key, kPropertyKeys[row].key)) return &kPropertyKeys[row];
    }
    return nullptr;
}

// The bytes of a text of fewer than 16 bytes with the bit 0x20 set in each (so 'A' to 'Z' made
// 'a' to 'z'), as two words read from its front and its back, which together take in every
// byte. Of two texts of one size, the words are equal exactly when every byte of one equals the
// other's with 0x20 set in both; and where the other's are lower-case letters, exactly when the
// two are equal ignoring letter case.
struct FoldedWords {
    std::uint64_t front = 0;
    std::uint64_t back = 0;
    bool operator==(const FoldedWords&) const = default;
};
inline __attribute__((always_inline)) FoldedWords FoldedWordsOf(const char* p, std::size_t n) {
    constexpr std::uint64_t kSpaces = 0x2020202020202020ull;
    if (n >= 8) return {gbk::detail::Load64(p) | kSpaces, gbk::detail::Load64(p + n - 8) | kSpaces};
    if (n >= 4) {
        std::uint32_t front;
        std::uint32_t back;
        std::memcpy(&front, p, 4);
        std::memcpy(&back, p + n - 4, 4);
        return {(std::uint64_t{front} << 32 | back) | kSpaces, 0};
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i) word = word << 8 | static_cast<unsigned char>(p[i]);
    return {word | kSpaces, 0};
}

// Up to two texts of lower-case letters of one size, with their rows, compared as FoldedWords.
struct FoldedCell {
    std::array<std::int8_t, 2> rows{-1, -1};
    std::array<FoldedWords, 2> words{};

    void Add(std::string_view text, int row) {
        for (const char c : text)
            if ((c | 0x20) < 'a' || (c | 0x20) > 'z') std::abort();  // letters only
        const int i = rows[0] < 0 ? 0 : rows[1] < 0 ? 1 : -1;
        if (i < 0) std::abort();  // a third text in one cell: widen the table
        rows[i] = static_cast<std::int8_t>(row);
        words[i] = FoldedWordsOf(text.data(), text.size());
    }
    // The row of the text of the cell's size at p equal to it ignoring letter case, or -1.
    int Find(const char* p, std::size_t n) const {
        if (rows[0] < 0) return -1;
        const FoldedWords at = FoldedWordsOf(p, n);
        if (words[0] == at) return rows[0];
        if (rows[1] >= 0 && words[1] == at) return rows[1];
        return -1;
    }
};

// The known keys by size and first letter, and the level names by size, built once when the
// program starts.
constexpr std::size_t kLongestKey = 16;
const std::array<FoldedCell, kLongestKey* 26> kKeyCells = [] {
    std::array<FoldedCell, kLongestKey * 26> t{};
    for (std::size_t i = 0; i < std::size(kPropertyKeys); ++i) {
        const std::string_view k = kPropertyKeys[i].key;
        t[k.size() * 26 + static_cast<std::size_t>((k[0] | 0x20) - 'a')].Add(k,
                                                                             static_cast<int>(i));
    }
    return t;
}();
constexpr std::size_t kLongestLevel = 16;
const std::array<FoldedCell, kLongestLevel> kLevelCells = [] {
    std::array<FoldedCell, kLongestLevel> t{};
    for (std::size_t i = 0; i < std::size(kLevelNames); ++i)
        t[kLevelNames[i].size()].Add(kLevelNames[i], static_cast<int>(i));
    return t;
}();

// FindItemKey of the n bytes at p as a row of kPropertyKeys, or -1.
int KnownKeyRow(const char* p, std::size_t n) {
    if (n == 0 || n >= kLongestKey) return -1;
    const char first = static_cast<char>(p[0] | 0x20);
    if (first < 'a' || first > 'z') return -1;
    return kKeyCells[n * 26 + static_cast<std::size_t>(first - 'a')].Find(p, n);
}

// Where the first "=" of t is among its first 16 bytes, or at least the smaller of 16 and
// t's size when none is: eight bytes at a time, as the words of a text are read for its hash.
std::size_t KeyEnd(std::string_view t) {
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    constexpr std::uint64_t kEquals = gbk::detail::kOnes * '=';
    // The lowest byte of word that is "=", or 8: the borrow of the subtraction goes only into
    // the bytes above the first zero of x.
    const auto firstEquals = [](std::uint64_t word) -> std::size_t {
        const std::uint64_t x = word ^ kEquals;
        const std::uint64_t zero = (x - gbk::detail::kOnes) & ~x & gbk::detail::kHighBits;
        return zero ? static_cast<std::size_t>(__builtin_ctzll(zero)) / 8 : 8;
    };
    const char* p = t.data();
    const std::size_t n = t.size();
    if (n >= 8) {
        const std::size_t at = firstEquals(gbk::detail::Load64(p));
        if (at < 8) return at;
        if (n >= 16) return 8 + firstEquals(gbk::detail::Load64(p + 8));
        // The last eight bytes, those before the ninth known to be none.
        return n - 8 + firstEquals(gbk::detail::Load64(p + n - 8));
    }
    std::size_t at = 0;
    while (at < n && p[at] != '=') ++at;
    return at;
}

// Whether value is one of the level names, letter case ignored, as the panel reads them.
bool IsLevelName(std::string_view value) {
    if (value.empty() || value.size() >= kLongestLevel) return false;
    return kLevelCells[value.size()].Find(value.data(), value.size()) >= 0;
}

// The nearest of the names within two letters of text, or empty.
template <typename Names>
std::string_view NearestOf(std::string_view text, const Names& names) {
    std::string_view best;
    int bestDistance = 3;
    for (std::string_view name : names) {
        const int distance = Distance(text, name, bestDistance - 1);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = name;
        }
    }
    return best;
}

// The flag value the module reads for value when only blanks around it and zeros in front
// keep it from being 0 or 1, or none.
std::optional<std::string_view> PlainFlagValue(std::string_view value) {
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (value.empty()) return std::nullopt;
    while (value.size() > 1 && value.front() == '0') value.remove_prefix(1);
    if (value == "0" || value == "1") return value;
    return std::nullopt;
}

bool IsCodeForm(std::string_view value) {
    if (value.size() < 3 || value.front() != '"' || value.back() != '"') return false;
    const std::string_view code = value.substr(1, value.size() - 2);
    if (code.find('"') != std::string_view::npos) return false;
    const std::size_t chars = gbk::CharCount(code);
    return chars >= 1 && chars <= 3;
}

// IsCodeForm, without a walk over the characters for a code of one to three ASCII bytes.
bool IsPlainCodeForm(std::string_view value) {
    if (value.size() < 3 || value.size() > 5 || value.front() != '"' || value.back() != '"')
        return IsCodeForm(value);
    for (std::size_t i = 1; i + 1 < value.size(); ++i)
        if (value[i] == '"' || (value[i] & 0x80)) return IsCodeForm(value);
    return true;
}

std::string Quoted(std::string_view text) {
    std::string out = "\xA1\xB0";
    out += text;
    out += "\xA1\xB1";
    return out;
}

std::string Hex(unsigned char b) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("0x") + kDigits[b >> 4] + kDigits[b & 15];
}

}  // namespace

FileCheck::FileCheck(ConfigTree& tree) : tree_(tree) {
    tree_.AddObserver(this);
    CheckAll();
}

FileCheck::~FileCheck() { tree_.RemoveObserver(this); }

void FileCheck::CheckEntry(Node* entry, std::vector<Kept>& out) const {
    const std::string_view text = entry->Text();
    const bool settings = IsSettingsLine(text);
    if (const std::optional<unsigned char> stray = FirstStrayByte(text))
        out.push_back(
            {FindingKind::NotGbk, entry, nullptr,
             Quoted(text) +
                 "\xD6\xD0\xD3\xD0\xB2\xBB\xCA\xC7 GBK \xD7\xD6\xB7\xFB\xB5\xC4\xD7\xD6\xBD\xDA " +
                 Hex(*stray)});

    const int count = tree_.ChildCount(entry);
    Node* codeLine = nullptr;
    // The lines with a key so far, for the repeated-key test (kept for the next entry's use).
    struct Keyed {
        Node* line;
        KeyValue kv;
        const PropertyKey* key;  // the known key, or null
    };
    thread_local std::vector<Keyed> keyed;
    keyed.clear();
    for (int i = 0; i < count; ++i) {
        Node* line = tree_.ChildAt(entry, i);
        const std::string_view lineText = line->Text();
        if (lineText.empty() || lineText.front() == ';' || IsEntryLine(lineText)) continue;
        const KeyValue kv = Split(lineText);
        const PropertyKey* const key = kv.hasValue ? FindItemKey(kv.key) : nullptr;
        // A key the entry had before: the later line is the one to look at. Two known keys are
        // the same key when they are the same row of the table; a known key and an unknown one
        // never are (every spelling of a known key, letter case ignored, finds its row).
        if (kv.hasValue) {
            keyed.push_back({line, kv, key});
            for (std::size_t j = 0; j + 1 < keyed.size(); ++j) {
                Node* earlier = keyed[j].line;
                const KeyValue& before = keyed[j].kv;
                const bool same = key || keyed[j].key
                                      ? key == keyed[j].key
                                      : before.key.size() == kv.key.size() &&
                                            gbk::EqualsIgnoringCase(before.key, kv.key);
                if (!same) continue;
                Kept kept{FindingKind::RepeatedKey, line, earlier, std::string(kv.key)};
                if (before.value == kv.value) {
                    kept.message += " \xD6\xD8\xB8\xB4\xA3\xBA\xD3\xEB\xB5\xDA ";
                    kept.otherAt = kept.message.size();
                    kept.message += " \xD0\xD0\xCF\xE0\xCD\xAC";
                    kept.fix = FindingFix{FindingFix::Action::RemoveLine, {}};
                } else {
                    kept.message +=
                        " \xB5\xC4\xD6\xB5\xBB\xA5\xCF\xE0\xC3\xAC\xB6\xDC\xA3\xBA\xB5\xDA ";
                    kept.otherAt = kept.message.size();
                    kept.message +=
                        " \xD0\xD0\xCE\xAA " + std::string(before.value) + "\xA3\xAC\xB5\xDA ";
                    kept.ownAt = kept.message.size();
                    kept.message += " \xD0\xD0\xCE\xAA " + std::string(kv.value);
                }
                out.push_back(std::move(kept));
                break;
            }
        }
        if (settings) continue;
        if (!kv.hasValue) {
            out.push_back({FindingKind::UnknownKey, line, nullptr,
                           Quoted(lineText) +
                               "\xB2\xBB\xCA\xC7\xA1\xB0\xBC\xFC="
                               "\xD6\xB5\xA1\xB1\xD0\xCE\xCA\xBD\xB5\xC4\xCA\xF4\xD0\xD4\xD0\xD0"});
            continue;
        }
        if (!key) {
            std::string message = "\xCE\xB4\xD6\xAA\xB5\xC4\xCA\xF4\xD0\xD4" + Quoted(kv.key);
            std::array<std::string_view, std::size(kPropertyKeys)> names;
            std::transform(std::begin(kPropertyKeys), std::end(kPropertyKeys), names.begin(),
                           [](const PropertyKey& k) { return k.key; });
            const std::string_view nearest = NearestOf(kv.key, names);
            if (!nearest.empty())
                message += "\xA3\xAC\xCA\xC7\xB7\xF1\xCE\xAA" + Quoted(nearest) + "\xA3\xBF";
            out.push_back({FindingKind::UnknownKey, line, nullptr, std::move(message)});
            continue;
        }
        switch (key->kind) {
            case PropertyKind::Flag:
                if (kv.value != "0" && kv.value != "1") {
                    Kept kept{FindingKind::FlagValue, line, nullptr,
                              std::string(kv.key) +
                                  " \xB5\xC4\xD6\xB5\xD3\xA6\xCE\xAA 0 \xBB\xF2 "
                                  "1\xA3\xAC\xB4\xCB\xB4\xA6\xCE\xAA" +
                                  Quoted(kv.value)};
                    if (const std::optional<std::string_view> plain = PlainFlagValue(kv.value))
                        kept.fix = FindingFix{FindingFix::Action::SetText,
                                              std::string(kv.key) + "=" + std::string(*plain)};
                    out.push_back(std::move(kept));
                }
                break;
            case PropertyKind::Level:
                if (std::none_of(
                        std::begin(kLevelNames), std::end(kLevelNames), [&](std::string_view name) {
                            // The level names are ASCII letters: a byte of a
                            // two-byte character never matches one of them.
                            if (name.size() != kv.value.size()) return false;
                            for (std::size_t c = 0; c < name.size(); ++c)
                                if ((kv.value[c] | 0x20) != (name[c] | 0x20) ||
                                    !((kv.value[c] | 0x20) >= 'a' && (kv.value[c] | 0x20) <= 'z'))
                                    return false;
                            return true;
                        })) {
                    std::string message;
                    if (kv.value.empty()) {
                        message =
                            "Level "
                            "\xB5\xC4\xD6\xB5\xCE\xAA\xBF\xD5\xA3\xBA\xC3\xBB\xD3\xD0\xD1\xA1\xD4"
                            "\xF1\xC6\xB7\xD6\xCA";
                    } else {
                        message = "\xCE\xB4\xD6\xAA\xB5\xC4\xC6\xB7\xD6\xCA" + Quoted(kv.value);
                        const std::string_view nearest = NearestOf(kv.value, kLevelNames);
                        if (!nearest.empty())
                            message +=
                                "\xA3\xAC\xCA\xC7\xB7\xF1\xCE\xAA" + Quoted(nearest) + "\xA3\xBF";
                    }
                    out.push_back({FindingKind::LevelValue, line, nullptr, std::move(message)});
                }
                break;
            case PropertyKind::Code:
                if (!IsCodeForm(kv.value))
                    out.push_back(
                        {FindingKind::CodeForm, line, nullptr,
                         Quoted(lineText) +
                             "\xB2\xBB\xCA\xC7\xB4\xFA\xC2\xEB\xD0\xD0\xB5\xC4\xD0\xCE\xCA\xBD "
                             "Code="
                             "\"\xB4\xFA\xC2\xEB\"\xA3\xA8\xD2\xBB\xB5\xBD\xC8\xFD\xB8\xF6\xD7\xD6"
                             "\xB7\xFB\xA3\xA9"});
                else if (!codeLine)
                    codeLine = line;
                break;
            case PropertyKind::Description:
            case PropertyKind::Unused: break;
        }
    }
    if (settings) return;

    // The name between the brackets, as the catalogue spells its entries.
    std::string_view name = text.substr(1);
    // A "]" can be the trail byte of a two-byte character: only a text with such characters
    // needs the walk from its start.
    if (!name.empty() && name.back() == ']' &&
        (std::none_of(name.begin(), name.end(), [](char c) { return c & 0x80; }) ||
         gbk::EndsWithRun(name, ']', 1)))
        name.remove_suffix(1);
    if (const CatalogueRow* row = CatalogueNames::Get().Find(name)) {
        if (codeLine) {
            const std::string_view value = Split(codeLine->Text()).value;
            const std::string_view code = value.substr(1, value.size() - 2);
            if (code != row->code)
                out.push_back({FindingKind::CatalogueMismatch, codeLine, nullptr,
                               Quoted(row->key) +
                                   "\xB5\xC4\xB4\xFA\xC2\xEB\xD4\xDA\xCE\xEF\xC6\xB7\xC4\xBF\xC2"
                                   "\xBC\xD6\xD0\xCE\xAA" +
                                   Quoted(row->code) + "\xA3\xAC\xB4\xCB\xB4\xA6\xCE\xAA" +
                                   Quoted(code)});
        }
    } else if (const CatalogueRow* near = CatalogueNames::Get().Near(name)) {
        out.push_back({FindingKind::CatalogueMismatch, entry, nullptr,
                       "\xCE\xEF\xC6\xB7\xC4\xBF\xC2\xBC\xD6\xD0\xC3\xBB\xD3\xD0" + Quoted(name) +
                           "\xA3\xAC\xCA\xC7\xB7\xF1\xCE\xAA" + Quoted(near->key) + "\xA3\xBF"});
    }

    const Node* last = count ? tree_.ChildAt(entry, count - 1) : nullptr;
    if (!last || !last->Text().empty())
        out.push_back({FindingKind::OpenEntry, entry, nullptr,
                       "\xCC\xF5\xC4\xBF" + Quoted(text) +
                           "\xC3\xBB\xD3\xD0\xD2\xD4\xBF\xD5\xD0\xD0\xBD\xE1\xCA\xF8",
                       std::string::npos, std::string::npos,
                       FindingFix{FindingFix::Action::AppendEmptyLine, {}}});
}

bool FileCheck::EntryIsClean(const Node* entry, std::size_t hash, bool& nested) const {
    const std::string_view text = entry->Text();
    nested = false;
    if (IsSettingsLine(text)) return false;
    const bool ascii = AllAscii(text);
    if (!ascii && FirstStrayByte(text)) return false;
    // One pass over the lines: each known key at most once (a bit for each row of the key
    // table), each value of the form its key takes; anything else is left to CheckEntry.
    bool clean = true;
    bool lastEmpty = false;
    int count = 0;
    std::uint32_t seen = 0;
    std::string_view code;  // the value of the first code line
    tree_.ForEachChild(entry, [&](const Node* line) {
        ++count;
        const std::string_view t = line->Text();
        lastEmpty = t.empty();
        if (!clean || t.empty() || t.front() == ';') return;
        if (t.front() == '[') {
            nested = true;
            return;
        }
        // The key is shorter than 16 bytes, or is none the module knows.
        const std::size_t at = KeyEnd(t);
        const int row = at < std::min<std::size_t>(t.size(), 16) ? KnownKeyRow(t.data(), at) : -1;
        if (row < 0 || (seen >> row & 1)) {
            clean = false;
            return;
        }
        seen |= std::uint32_t{1} << row;
        const std::string_view value(t.data() + at + 1, t.size() - at - 1);
        switch (kPropertyKeys[row].kind) {
            case PropertyKind::Flag:
                clean = value.size() == 1 && (value[0] == '0' || value[0] == '1');
                break;
            case PropertyKind::Level: clean = IsLevelName(value); break;
            case PropertyKind::Code:
                clean = IsPlainCodeForm(value);
                if (code.empty()) code = value;
                break;
            case PropertyKind::Description:
            case PropertyKind::Unused: break;
        }
    });
    if (!clean || !lastEmpty) return false;
    // A line with lines of its own.
    if (entry->SubtreeSize() != count + 1) nested = true;

    const CatalogueNames& names = CatalogueNames::Get();
    const CatalogueRow* row;
    std::string_view name = text.substr(1);
    if (ascii && !name.empty() && name.back() == ']') {
        name.remove_suffix(1);
        row = names.FindBracketed(text, hash);
    } else {
        if (!name.empty() && name.back() == ']' && (ascii || gbk::EndsWithRun(name, ']', 1)))
            name.remove_suffix(1);
        row = names.Find(name);
    }
    if (row) return code.empty() || code.substr(1, code.size() - 2) == row->code;
    return !names.Near(name);
}

void FileCheck::CheckLoose(Node* node, std::vector<Kept>& out) const {
    const std::string_view text = node->Text();
    if (text.empty()) return;
    if (text.front() == ';') {
        // Only a heading's bytes are looked at; most texts are ASCII, found so cheaper than a
        // heading.
        const std::optional<unsigned char> stray = FirstStrayByte(text);
        if (!stray || (!IsGroupHeading(text) && !IsSubgroupHeading(text))) return;
        out.push_back({FindingKind::NotGbk, node, nullptr,
                       "\xB1\xEA\xCC\xE2\xD6\xD0\xD3\xD0\xB2\xBB\xCA\xC7 GBK "
                       "\xD7\xD6\xB7\xFB\xB5\xC4\xD7\xD6\xBD\xDA " +
                           Hex(*stray)});
        return;
    }
    out.push_back({FindingKind::OpenEntry, node, nullptr,
                   Quoted(text) + "\xB2\xBB\xD4\xDA\xC8\xCE\xBA\xCE\xCC\xF5\xC4\xBF\xD6\xAE\xCF\xC2"
                                  "\xA3\xAC\xC4\xA3\xBF\xE9\xB2\xBB\xBB\xE1\xB6\xC1\xCB\xFC"});
}

void FileCheck::Recheck(Node* node) {
    Forget(node);
    std::vector<Kept> out;
    if (IsEntryLine(node->Text())) {
        CheckEntry(node, out);
    } else {
        const Node* parent = tree_.NodeParent(node);
        if (!parent || !IsEntryLine(parent->Text())) CheckLoose(node, out);
    }
    if (!out.empty()) kept_.emplace(node, std::move(out));
}

void FileCheck::CheckAll() {
    checkingAll_ = true;
    all_ = true;
    touched_.clear();
    gone_.clear();
    kept_.clear();
    shared_.clear();
    count_ = 0;
    // The entry lines with their hashes: as reading noted them, or found by the walk below.
    const std::vector<EntryLine>* read = tree_.ReadEntryLines();
    std::vector<EntryLine> walked;
    std::size_t nextRead = 0;
    std::vector<Kept> out;
    // An entry's lines are checked with it: the walk goes below an entry only where one of
    // its lines has lines of its own or is an entry line itself (never so in a file read).
    tree_.ForEachInPreorderPruned([&](Node* node) {
        const std::string_view text = node->Text();
        bool below = true;
        if (IsEntryLine(text)) {
            std::size_t hash;
            if (read && nextRead < read->size() && (*read)[nextRead].node == node) {
                hash = (*read)[nextRead++].foldedHash;
            } else {
                hash = gbk::FoldedHash(text);
                if (!read) walked.push_back({node, hash});
            }
            bool nested = false;
            if (EntryIsClean(node, hash, nested))
                below = nested;
            else
                CheckEntry(node, out);
        } else {
            const Node* parent = tree_.NodeParent(node);
            if (parent && IsEntryLine(parent->Text())) return true;
            CheckLoose(node, out);
        }
        if (!out.empty()) {
            kept_.emplace(node, std::move(out));
            out.clear();
        }
        return below;
    });
    const std::vector<EntryLine>& entries = read ? *read : walked;
    std::size_t size = 16;
    while (4 * entries.size() > 3 * size) size *= 2;
    slots_.assign(size, Slot{});
    // The slots lie far apart in a large table: the slot of the line kAhead places on is asked
    // for while this one is placed, so that the waits for memory overlap.
    constexpr std::size_t kAhead = 16;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i + kAhead < entries.size())
            __builtin_prefetch(&slots_[entries[i + kAhead].foldedHash & mask], 1);
        if (IsSettingsLine(entries[i].node->Text())) continue;
        // AddEntryLine, in one probe: the table is large enough and nothing leaves it, so the
        // lines of the same hash all lie on the way to the free slot.
        const std::size_t hash = entries[i].foldedHash;
        std::size_t at = hash & mask;
        int same = 1;
        for (; slots_[at].node; at = (at + 1) & mask) same += slots_[at].hash == hash;
        slots_[at] = {entries[i].node, hash};
        ++count_;
        if (same > 1) shared_[hash] = same;
    }
    checkingAll_ = false;
    ++version_;
}

// ---- The entry lines by their folded text

void FileCheck::AddEntryLine(Node* node, std::size_t hash) {
    if (4 * (count_ + 1) > 3 * slots_.size()) {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.node) Place(slot.node, slot.hash);
    }
    Place(node, hash);
    CountShared(hash);
}

void FileCheck::Place(Node* node, std::size_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].node) at = (at + 1) & mask;
    slots_[at] = {node, hash};
    ++count_;
}

void FileCheck::CountShared(std::size_t hash) {
    const std::size_t mask = slots_.size() - 1;
    int same = 0;
    for (std::size_t at = hash & mask; slots_[at].node; at = (at + 1) & mask)
        if (slots_[at].hash == hash) {
            ++same;
            // The first of a name and so every duplicate's message may have changed.
            Touch(slots_[at].node);
        }
    if (same > 1)
        shared_[hash] = same;
    else if (!shared_.empty())  // most files have no duplicate: no hashing into the map
        shared_.erase(hash);
}

void FileCheck::RemoveEntryLine(const Node* node) {
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = gbk::FoldedHash(node->Text());
    std::size_t at = hash & mask;
    while (slots_[at].node && slots_[at].node != node) at = (at + 1) & mask;
    if (!slots_[at].node) return;
    slots_[at] = {};
    --count_;
    // Move up the slots behind the gap that would no longer be found.
    for (std::size_t next = (at + 1) & mask; slots_[next].node; next = (next + 1) & mask) {
        const std::size_t home = slots_[next].hash & mask;
        if (((next - home) & mask) >= ((next - at) & mask)) {
            slots_[at] = slots_[next];
            slots_[next] = {};
            at = next;
        }
    }
    CountShared(hash);
}

// ---- Following the tree

void FileCheck::AfterInsert(Node* node) {
    tree_.ForEachInPreorder(node, [this](Node* n) {
        gone_.erase(n);
        if (IsIndexed(n->Text())) AddEntryLine(n, gbk::FoldedHash(n->Text()));
        Recheck(n);
    });
    Node* parent = tree_.NodeParent(node);
    if (parent && IsEntryLine(parent->Text())) Recheck(parent);
    ++version_;
}

void FileCheck::BeforeRemove(Node* parent, int first, int last) {
    for (int row = first; row <= last; ++row) {
        tree_.ForEachInPreorder(tree_.ChildAt(parent, row), [this](const Node* n) {
            Forget(n);
            gone_.insert(n);
            if (IsIndexed(n->Text())) RemoveEntryLine(n);
        });
    }
}

void FileCheck::AfterRemove(Node* parent) {
    if (parent && IsEntryLine(parent->Text())) Recheck(parent);
    ++version_;
}

void FileCheck::BeforeMove(Node* node, Node* /*newParent*/) { movedFrom_ = tree_.NodeParent(node); }

void FileCheck::AfterMove(Node* node) {
    // Every finding of the subtree stands elsewhere in file order now, and an entry line that
    // went above the first of its name is that name's first.
    tree_.ForEachInPreorder(node, [this](Node* n) {
        Touch(n);
        if (IsIndexed(n->Text())) CountShared(gbk::FoldedHash(n->Text()));
    });
    Recheck(node);
    Node* parent = tree_.NodeParent(node);
    if (movedFrom_ && movedFrom_ != parent && IsEntryLine(movedFrom_->Text())) Recheck(movedFrom_);
    if (parent && IsEntryLine(parent->Text())) Recheck(parent);
    movedFrom_ = nullptr;
    ++version_;
}

void FileCheck::BeforeClear() {
    all_ = true;
    touched_.clear();
    gone_.clear();
    kept_.clear();
    shared_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
}

void FileCheck::AfterClear() { CheckAll(); }

void FileCheck::BeforeTextChange(Node* node) {
    wasEntry_ = IsEntryLine(node->Text());
    if (IsIndexed(node->Text())) RemoveEntryLine(node);
}

void FileCheck::TextChanged(Node* node) {
    if (IsIndexed(node->Text())) AddEntryLine(node, gbk::FoldedHash(node->Text()));
    Recheck(node);
    Node* parent = tree_.NodeParent(node);
    if (parent && IsEntryLine(parent->Text())) Recheck(parent);
    // The lines below it now belong to an entry, or no longer do.
    if (wasEntry_ != IsEntryLine(node->Text())) {
        const int count = tree_.ChildCount(node);
        for (int i = 0; i < count; ++i) {
            Node* child = tree_.ChildAt(node, i);
            if (!IsEntryLine(child->Text())) Recheck(child);
        }
    }
    ++version_;
}

// ---- Listing

std::vector<Finding> FileCheck::Findings(int firstLine) const {
    std::vector<Finding> findings;
    // A node's absolute index costs the siblings before it and its ancestors: for many findings
    // one walk over the tree numbering every node they name is cheaper.
    std::size_t named = 0;
    for (const auto& [hash, same] : shared_) named += static_cast<std::size_t>(same);
    for (const auto& [owner, kept] : kept_) named += kept.size();
    std::unordered_map<const Node*, int> numbers;
    if (named > kWalkForLines) {
        for (const auto& [owner, kept] : kept_)
            for (const Kept& k : kept) {
                numbers.emplace(k.row, 0);
                if (k.other) numbers.emplace(k.other, 0);
            }
        for (const Slot& slot : slots_)
            if (slot.node && shared_.count(slot.hash)) numbers.emplace(slot.node, 0);
        int index = 0;
        tree_.ForEachInPreorder(nullptr, [&](const Node* node) {
            if (const auto it = numbers.find(node); it != numbers.end()) it->second = index;
            ++index;
        });
    }
    auto lineOf = [this, firstLine, &numbers](const Node* node) {
        if (!numbers.empty()) return numbers.at(node) + firstLine;
        return tree_.AbsoluteIndex(node) + firstLine;
    };
    for (const auto& [owner, kept] : kept_) {
        for (const Kept& k : kept) {
            Finding f{k.kind, k.row, lineOf(k.row), k.message, k.fix};
            // Insert the numbers from the back, so that the front offset stays right.
            std::vector<std::pair<std::size_t, int>> numbers;
            if (k.otherAt != std::string::npos) numbers.push_back({k.otherAt, lineOf(k.other)});
            if (k.ownAt != std::string::npos) numbers.push_back({k.ownAt, f.line});
            std::sort(numbers.begin(), numbers.end(), std::greater<>());
            for (const auto& [at, number] : numbers) f.message.insert(at, std::to_string(number));
            findings.push_back(std::move(f));
        }
    }
    // Entry lines that share a hash, grouped by their folded text.
    const std::size_t mask = slots_.empty() ? 0 : slots_.size() - 1;
    for (const auto& [hash, same] : shared_) {
        std::vector<std::pair<int, Node*>> nodes;
        for (std::size_t at = hash & mask; slots_[at].node; at = (at + 1) & mask)
            if (slots_[at].hash == hash)
                nodes.push_back({lineOf(slots_[at].node), slots_[at].node});
        std::sort(nodes.begin(), nodes.end());
        std::vector<bool> done(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (done[i]) continue;
            std::vector<std::size_t> group{i};
            for (std::size_t j = i + 1; j < nodes.size(); ++j)
                if (!done[j] &&
                    gbk::EqualsIgnoringCase(nodes[i].second->Text(), nodes[j].second->Text())) {
                    group.push_back(j);
                    done[j] = true;
                }
            if (group.size() < 2) continue;
            // The first stands where the user put the entry; every later one names it.
            for (std::size_t g = 1; g < group.size(); ++g) {
                const auto& [line, node] = nodes[group[g]];
                const int other = nodes[group[0]].first;
                findings.push_back({FindingKind::DuplicateEntry, node, line,
                                    "\xD6\xD8\xB8\xB4\xB5\xC4\xCC\xF5\xC4\xBF" +
                                        Quoted(node->Text()) + "\xA3\xA8\xC1\xED\xBC\xFB\xB5\xDA " +
                                        std::to_string(other) + " \xD0\xD0\xA3\xA9",
                                    std::nullopt});
            }
        }
    }
    std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return std::pair(a.line, static_cast<int>(a.kind)) <
               std::pair(b.line, static_cast<int>(b.kind));
    });
    return findings;
}

FileCheck::Changes FileCheck::TakeChanges() {
    Changes changes;
    changes.all = all_;
    if (!all_) {
        for (const Node* node : touched_)
            if (!gone_.count(node)) changes.touched.push_back(node);
        changes.gone.assign(gone_.begin(), gone_.end());
    }
    all_ = false;
    touched_.clear();
    gone_.clear();
    return changes;
}

std::optional<FileCheck::Kept> FileCheck::DuplicateOn(const Node* node) const {
    if (slots_.empty() || !IsIndexed(node->Text())) return std::nullopt;
    const std::size_t hash = gbk::FoldedHash(node->Text());
    if (!shared_.count(hash)) return std::nullopt;
    // The first line of this name in file order, if it is not node.
    const std::size_t mask = slots_.size() - 1;
    Node* first = nullptr;
    int firstIndex = 0;
    int ownIndex = -1;
    for (std::size_t at = hash & mask; slots_[at].node; at = (at + 1) & mask) {
        Node* other = slots_[at].node;
        if (slots_[at].hash != hash || !gbk::EqualsIgnoringCase(other->Text(), node->Text()))
            continue;
        const int index = tree_.AbsoluteIndex(other);
        if (other == node) ownIndex = index;
        if (!first || index < firstIndex) {
            first = other;
            firstIndex = index;
        }
    }
    if (!first || first == node || ownIndex < 0) return std::nullopt;
    Kept k{FindingKind::DuplicateEntry, const_cast<Node*>(node), first,
           "\xD6\xD8\xB8\xB4\xB5\xC4\xCC\xF5\xC4\xBF" + Quoted(node->Text()) +
               "\xA3\xA8\xC1\xED\xBC\xFB\xB5\xDA "};
    k.otherAt = k.message.size();
    k.message += " \xD0\xD0\xA3\xA9";
    return k;
}

std::vector<FileCheck::Kept> FileCheck::KeptFor(const Node* owner) const {
    std::vector<Kept> out;
    if (const auto it = kept_.find(owner); it != kept_.end()) out = it->second;
    if (std::optional<Kept> duplicate = DuplicateOn(owner)) out.push_back(std::move(*duplicate));
    return out;
}

std::vector<std::pair<const Node*, FileCheck::Kept>> FileCheck::AllKept() const {
    std::vector<std::pair<const Node*, Kept>> all;
    for (const auto& [owner, kept] : kept_)
        for (const Kept& k : kept) all.emplace_back(owner, k);
    for (const Slot& slot : slots_)
        if (slot.node && shared_.count(slot.hash))
            if (std::optional<Kept> duplicate = DuplicateOn(slot.node))
                all.emplace_back(slot.node, std::move(*duplicate));
    return all;
}

std::vector<Finding> CheckTree(ConfigTree& tree) { return FileCheck(tree).Findings(); }

int ApplyFixes(ConfigTree& tree, const std::vector<Finding>& findings) {
    std::vector<Node*> removed;
    for (const Finding& f : findings)
        if (f.fix && f.fix->action == FindingFix::Action::RemoveLine) removed.push_back(f.row);
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    auto goes = [&](Node* node) {
        return std::binary_search(removed.begin(), removed.end(), node);
    };
    int fixed = 0;
    std::vector<Node*> closed;
    for (const Finding& f : findings) {
        if (!f.fix || goes(f.row)) continue;
        switch (f.fix->action) {
            case FindingFix::Action::SetText:
                tree.SetNodeText(f.row, f.fix->text);
                ++fixed;
                break;
            case FindingFix::Action::AppendEmptyLine:
                if (std::find(closed.begin(), closed.end(), f.row) != closed.end()) break;
                tree.AppendChild(f.row, "");
                closed.push_back(f.row);
                ++fixed;
                break;
            case FindingFix::Action::RemoveLine: break;
        }
    }
    for (Node* node : removed) {
        tree.RemoveNode(node);
        ++fixed;
    }
    return fixed;
}

}  // namespace gw
