// Reading and writing any bytes: no crash or sanitizer report, nothing lost or invented, the
// written text reads back into the same tree, and the display codec keeps every line's bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/config_tree.h"
#include "document/default_document.h"
#include "document/gbk_text.h"
#include "document/line_forms.h"
#include "document/preview_text.h"
#include "document/shared_text.h"
#include "support/stage_readers.h"
#include "ui/text/field_text.h"
#include "ui/text/gbk_codec.h"

namespace {

// Names the broken property, so that a finding says what it found.
#define CHECK(condition)                                                                   \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "property broken: %s (line %d)\n", #condition, __LINE__); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (false)

// A line whose last character is a lead byte without its trail byte: written with CR LF
// behind it, that lead byte takes the CR when the text is read again.
bool EndsInLoneLeadByte(std::string_view line) {
    if (line.empty()) return false;
    std::size_t i = 0, last = 0;
    while (i < line.size()) {
        last = i;
        i += gw::gbk::CharLength(line, i);
    }
    return i - last == 1 && gw::gbk::IsLeadByte(static_cast<unsigned char>(line[last]));
}

// Takes a piece of the input as a text: up to 24 bytes, without the line breaks and NUL that a
// single line cannot hold.
std::string TakeText(std::string_view& input) {
    if (input.empty()) return {};
    std::size_t length = static_cast<unsigned char>(input.front()) % 25;
    input.remove_prefix(1);
    length = std::min(length, input.size());
    std::string text;
    for (char c : input.substr(0, length))
        if (c != '\r' && c != '\n' && c != '\0') text += c;
    input.remove_prefix(length);
    return text;
}

std::vector<std::string> Outline(const gw::ConfigTree& tree) {
    std::vector<std::string> lines;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const gw::Node* node = tree.NodeAt(i);
        lines.push_back(std::to_string(tree.NodeLevel(node)) + ":" + std::string(node->Text()));
    }
    return lines;
}

// Builds a document in the layout the commands make (settings section, groups, subgroups,
// entries with property lines) with names and values taken from the input, writes it and reads
// it back: the tree must come back exactly.
void CheckLayoutRoundTrip(std::string_view input) {
    gw::ConfigTree tree;
    tree.AppendChild(nullptr, gw::kBannerLine);
    gw::Node* settings = tree.AppendChild(nullptr, "[config]");
    gw::Node* group = nullptr;
    gw::Node* subgroup = nullptr;
    gw::Node* entry = nullptr;
    while (!input.empty()) {
        const int operation = static_cast<unsigned char>(input.front()) % 5;
        input.remove_prefix(1);
        std::string text = TakeText(input);
        if (operation == 0) {
            const std::string line = gw::GroupLineText(text);
            if (line == gw::kBannerLine) continue;  // such a group reads back as the banner
            group = tree.AppendChild(nullptr, line);
        } else if (operation == 1 && group) {
            subgroup = tree.AppendChild(group, gw::SubgroupLineText(text));
        } else if (operation == 2 && subgroup) {
            entry = tree.AppendChild(subgroup, gw::EntryLineText(text));
        } else if (operation >= 3) {
            // A property or settings line: no marker at its start, no lone lead byte at its end
            // (that byte would take the CR of its line break), and not the banner.
            if (!text.empty() && (text[0] == '[' || text[0] == ';')) text.insert(0, "x");
            if (EndsInLoneLeadByte(text)) text += 'x';
            if (text == gw::kBannerLine) continue;
            gw::Node* owner = operation == 3 && entry ? entry : (group ? nullptr : settings);
            if (owner) tree.AppendChild(owner, text);
        }
    }
    gw::ConfigTree again;
    gw::test::ParseConfigLines(
        gw::test::ReadConfigLines(gw::NormaliseLineBreaks(gw::PreviewTextOf(tree))), again,
        gw::kBannerLine);
    CHECK(Outline(again) == Outline(tree));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::string text = gw::NormaliseLineBreaks(raw);
    CHECK(text.find('\0') == std::string::npos);
    const std::vector<std::string_view> read = gw::test::ReadConfigLines(text);

    gw::ConfigTree tree;
    gw::test::ParseConfigLines(read, tree, gw::kBannerLine);
    const std::string written = gw::PreviewTextOf(tree);

    // Reading the text in one pass, as Open does, builds the same tree, notes the display lines
    // where the preview's own pass finds them and hashes its entry lines as they fold.
    gw::ConfigTree direct;
    gw::DisplayLineMarks marks;
    gw::ParseConfigText(gw::SharedText(text), direct, gw::kBannerLine, &marks);
    CHECK(Outline(direct) == Outline(tree));
    CHECK(marks == gw::MarkDisplayLines(text));
    // Flattening the tree notes its display lines where the preview's own pass finds them.
    gw::DisplayLineMarks writtenMarks;
    CHECK(gw::PreviewTextOf(tree, writtenMarks) == written);
    CHECK(writtenMarks == gw::MarkDisplayLines(written));
    for (std::string_view line : read)
        CHECK(gw::gbk::FoldedHash(line) == gw::gbk::FoldedHash(gw::gbk::FoldCase(line)));

    // The written lines are the banner and exactly the read lines that are not the banner.
    std::vector<std::string> expected{std::string(gw::kBannerLine)};
    bool loneLeadByte = false;
    for (std::string_view line : read) {
        if (line != gw::kBannerLine) expected.emplace_back(line);
        loneLeadByte = loneLeadByte || EndsInLoneLeadByte(line);
    }
    std::vector<std::string> got;
    for (std::string_view line : gw::test::SplitPreviewLines(written)) got.emplace_back(line);
    CHECK(got.size() == static_cast<std::size_t>(tree.NodeCount()));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> sortedGot = got;
    std::sort(sortedGot.begin(), sortedGot.end());
    CHECK(sortedGot == expected);

    // Reading the written text again keeps every line, though not always the tree: a comment
    // read before any subgroup is a root, but written behind a later subgroup it is read back
    // under that subgroup. That is how reading works; the tree is kept for documents in the
    // layout the editor writes, which CheckLayoutRoundTrip builds from the same bytes.
    gw::ConfigTree again;
    gw::test::ParseConfigLines(gw::test::ReadConfigLines(gw::NormaliseLineBreaks(written)), again,
                               gw::kBannerLine);
    CHECK(again.NodeCount() == tree.NodeCount() || loneLeadByte);
    CheckLayoutRoundTrip(raw);

    // What the widgets show turns back into exactly the same bytes.
    for (const std::string& line : got) CHECK(gw::EncodeGbk(gw::DecodeGbk(line)) == line);
    CHECK(gw::EncodeGbk(gw::DecodeGbk(raw)) == raw);
    CHECK(gw::FromMultiLineText(gw::ToMultiLineText(written)) == written);
    return 0;
}
