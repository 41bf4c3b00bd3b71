#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "document/shared_text.h"

namespace gw {

class ConfigTree;
class DisplayLineMarks;

// "Text exceeds memo capacity" guards two limits of the preview's text, told apart here:
// - kPreviewCapacity, 256 MiB: the most that opening a file takes (its text after the line
//   breaks are made CR LF). Far more than any configuration file, and little enough that the
//   editor stays quick and a binary file opened by mistake is refused at once.
// - PreviewText::kMaxTextBytes, 2 GiB - 1: what the preview can hold at all, since it keeps
//   its lines' offsets in 31 bits. Only a document grown past it inside the editor (Preview of
//   a tree that editing made that large) reaches it.
inline constexpr std::size_t kPreviewCapacity = std::size_t{256} << 20;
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

// Whether the bytes are already what NormaliseLineBreaks makes of them: no NUL, every CR
// followed by LF and every LF behind a CR, and no CR that a lead byte takes as its trail.
bool InNormalForm(std::string_view bytes);

// Reads the whole file and returns its normalised text: the file's bytes as they are when
// they are in normal form, else what the normaliser makes of them. Throws EditorError with
// "Cannot open file ..." when it cannot be read (also for anything but a regular file) and
// "Text exceeds memo capacity" when the text is longer than capacity.
SharedText LoadTextFile(const std::string& path, std::size_t capacity = kPreviewCapacity);

// The two ways a CR LF separated text is cut into lines, each in one place:
//
// Display lines, as the preview and the description field show them: every piece between CR LF
// breaks, the one behind the last break included, so a text has at least one (maybe empty).
// Calls take(start, size) for each piece, by its byte offsets. Looks for LF with memchr, as a
// line break is far rarer than other bytes; the CR must belong to the same piece.
template <typename Take>
void ForEachDisplayLine(std::string_view text, Take&& take) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    std::size_t from = 0;
    while (from < size) {
        const void* hit = std::memchr(data + from, '\n', size - from);
        if (!hit) break;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        from = lf + 1;
        if (lf > start && data[lf - 1] == '\r') {
            take(start, lf - 1 - start);
            start = lf + 1;
        }
    }
    take(start, size - start);
}

// The file's lines, as reading and Preview count them: the display lines but for the empty
// piece behind a final CR LF (or of the empty text), which is no line. Calls take(line).
template <typename Take>
void ForEachPreviewLine(std::string_view text, Take&& take) {
    ForEachDisplayLine(text, [&](std::size_t start, std::size_t size) {
        if (start < text.size()) take(text.substr(start, size));
    });
}

// The heading tests that reading applies to a line: ";" and 14 "=" (or "-") as its first 15
// characters and 15 of them as its last 15.
bool IsGroupHeading(std::string_view line);
bool IsSubgroupHeading(std::string_view line);

// Builds the tree from a file's normalised text behind a new banner (the tree should be
// empty): heading, entry and comment lines attach to the group, subgroup and entry seen last.
// Each line is cut to kMaxLineBytes, in one pass that splits, classifies and links: the nodes'
// texts are spans of the text, which the tree keeps, so nothing is copied. With lines, the same
// pass notes where the text's display lines are, for the preview that shows the text (lines
// then holds MarkDisplayLines(text)). The tests' and the benchmarks' reading stage by stage is
// tests/support/stage_readers.h.
void ParseConfigText(const SharedText& text, ConfigTree& tree, std::string_view banner,
                     DisplayLineMarks* lines = nullptr);
// The same from bytes the caller keeps: they are copied once.
void ParseConfigText(std::string_view text, ConfigTree& tree, std::string_view banner);

// Every node's text in pre-order, each with CR LF behind it.
std::string PreviewTextOf(const ConfigTree& tree);
// The same, noting in the same pass where the text's display lines are (lines then holds
// MarkDisplayLines of the text), so that the preview takes it without a pass of its own.
std::string PreviewTextOf(const ConfigTree& tree, DisplayLineMarks& lines);

// Where line i (0-based, counted as ForEachPreviewLine counts) starts, or npos when the text has
// fewer than i + 1 lines.
std::size_t PreviewLineStart(std::string_view text, std::size_t i);

// Replaces the content of line i (0-based, lines counted as ForEachPreviewLine counts them) and
// leaves every line break, every other line and the line count alone. Returns false, leaving
// the text unchanged, when the text has fewer than i + 1 lines.
bool ReplacePreviewLine(std::string& text, std::size_t i, std::string_view newLine);

}  // namespace gw
