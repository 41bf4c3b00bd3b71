#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class ConfigTree;

// The most text the preview area takes; a file whose text is longer is refused on opening.
inline constexpr std::size_t kPreviewCapacity = std::size_t{256} << 20;  // 256 MiB
// Reading keeps at most this many bytes of a line.
inline constexpr std::size_t kMaxLineBytes = 4096;

// Turns CR LF, lone CR and lone LF into CR LF, byte by byte; a GBK lead byte takes the byte
// after it as one character, so a CR or LF right behind a lead byte is no line break. The
// result ends before its first NUL byte. Works on pieces, so that a file is normalised while
// it is read and reading can stop at the NUL or at the capacity.
class LineBreakNormaliser {
public:
    explicit LineBreakNormaliser(std::string& out) : out_(out) {}
    // Returns false once a NUL has ended the text; later input is ignored.
    bool Feed(std::string_view piece);
    void Finish();

private:
    std::string& out_;
    bool afterLead_ = false;
    bool afterCr_ = false;
    bool ended_ = false;
};

std::string NormaliseLineBreaks(std::string_view raw);

// Reads the whole file and returns its normalised text. Throws EditorError with
// "Cannot open file ..." when it cannot be read (also for anything but a regular file) and
// "Text exceeds memo capacity" when the text is longer than capacity.
std::string LoadTextFile(const std::string& path, std::size_t capacity = kPreviewCapacity);

// Calls take(line) for each line of a CR LF separated text: split at every CR LF; the empty
// piece behind a final CR LF, or of the empty text, is no line.
template <typename Take>
void ForEachPreviewLine(std::string_view text, Take&& take) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            take(text.substr(start));
            return;
        }
        take(text.substr(start, end - start));
        start = end + 2;
    }
}

// The same lines, collected.
std::vector<std::string_view> SplitPreviewLines(std::string_view text);
// The same, each line cut to kMaxLineBytes, as reading a file takes them.
std::vector<std::string_view> ReadConfigLines(std::string_view text);

// The heading tests that reading applies to a line: ";" and 14 "=" (or "-") as its first 15
// characters and 15 of them as its last 15.
bool IsGroupHeading(std::string_view line);
bool IsSubgroupHeading(std::string_view line);

// Builds the tree from the lines of a file behind a new banner (the tree should be empty):
// heading, entry and comment lines attach to the group, subgroup and entry seen last.
void ParseConfigText(const std::vector<std::string_view>& lines, ConfigTree& tree,
                     std::string_view banner);
// The same straight from a file's normalised text, each line cut to kMaxLineBytes, without
// collecting the lines first (a million lines would cost 16 MB more while reading).
void ParseConfigText(std::string_view text, ConfigTree& tree, std::string_view banner);

// Every node's text in pre-order (absolute index 0 to NodeCount - 1).
std::vector<std::string_view> FlattenTree(const ConfigTree& tree);
// The concatenation of every line with CR LF behind it.
std::string JoinPreviewLines(const std::vector<std::string_view>& lines);
// FlattenTree and JoinPreviewLines in one.
std::string PreviewTextOf(const ConfigTree& tree);

// Where line i (0-based, counted as SplitPreviewLines counts) starts, or npos when the text has
// fewer than i + 1 lines.
std::size_t PreviewLineStart(std::string_view text, std::size_t i);

// Replaces the content of line i (0-based, lines counted as SplitPreviewLines counts them) and
// leaves every line break, every other line and the line count alone. Returns false, leaving
// the text unchanged, when the text has fewer than i + 1 lines.
bool ReplacePreviewLine(std::string& text, std::size_t i, std::string_view newLine);

}  // namespace gw
