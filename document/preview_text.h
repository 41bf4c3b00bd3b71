#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/shared_text.h"

namespace gw {

// Where the display lines of a text are, as the preview finds its lines until the user edits
// them: the start of every kEvery-th display line, with how many there are and how many bytes
// the longest holds. Reading a file notes them in its own pass over the lines
// (ParseConfigText), so that the preview takes a file just read without a pass of its own.
class DisplayLineMarks {
public:
    static constexpr std::size_t kEvery = 64;

    // The next display line of the text: it starts at byte `start` and holds `size` bytes.
    // Every display line is noted, in order, the last one (maybe empty) included.
    void Note(std::size_t start, std::size_t size) {
        if (lines_ % kEvery == 0) starts_.push_back(static_cast<std::uint32_t>(start));
        ++lines_;
        if (size > widest_) widest_ = size;
    }
    std::size_t Lines() const { return lines_; }
    // Whether both mark the same lines.
    friend bool operator==(const DisplayLineMarks&, const DisplayLineMarks&) = default;

private:
    friend class PreviewText;
    std::vector<std::uint32_t> starts_;
    std::size_t lines_ = 0;
    std::size_t widest_ = 0;
};

// The marks of the display lines of text (at most PreviewText::kMaxTextBytes), in a pass of
// their own.
DisplayLineMarks MarkDisplayLines(std::string_view text);

// A place in the preview's text: a display line and a byte offset into it.
struct TextPlace {
    std::size_t line = 0;
    std::size_t offset = 0;
    auto operator<=>(const TextPlace&) const = default;
};

// The text of a PreviewText at one moment, to be joined elsewhere: its lines as pieces that are
// either runs of lines lying side by side in the text last set (shared, whose bytes never
// change) or copies of the changed lines, which are few. It may be read on another thread
// while the PreviewText goes on changing; taking one costs a pass over the line list, not a
// copy of the text.
class PreviewTextSnapshot {
public:
    // The display lines joined by CR LF, as PreviewText::Text() gave them.
    std::string Joined() const;

private:
    friend class PreviewTextSnapshotCursor;
    struct Piece {
        bool copied;  // in copies_, else in text_
        std::size_t start;
        std::size_t size;
    };
    SharedText text_;
    std::string copies_;         // the changed lines, one after the other
    std::vector<Piece> pieces_;  // joined by CR LF
};

class PreviewText;

// Takes a PreviewText's snapshot a slice at a time, a bounded number of display lines each, so
// that the pass over a large text's lines can be spread over many turns of an event loop that
// answers the user between them. A change of the text between two slices
// (PreviewText::Version) makes the next slice start the pass over: what the cursor gives is
// always the text of one moment, exactly what PreviewText::Snapshot would have given then. A
// text not edited since it was set is one piece, taken at once.
class PreviewTextSnapshotCursor {
public:
    // Slices read the text, which must be alive when they are taken; the cursor itself may
    // outlive it.
    explicit PreviewTextSnapshotCursor(const PreviewText& text);

    // Takes up to `lines` (at least one) more display lines, starting over first when the text
    // changed since the last slice. True once the snapshot is whole.
    bool Step(std::size_t lines);
    // The snapshot of the text as it is now: what the slices took, and the rest at once (all of
    // it, when the text changed since). The cursor starts over afterwards.
    PreviewTextSnapshot Take();
    // How many times a change of the text made it start over.
    int Restarts() const { return restarts_; }

private:
    void Start();

    const PreviewText& text_;
    std::uint64_t version_ = 0;  // the text's, when the pass started
    PreviewTextSnapshot snapshot_;
    std::size_t next_ = 0;  // the next display line
    bool done_ = false;
    bool started_ = false;  // a slice has been taken since the pass started
    int restarts_ = 0;
};

// The text of the preview area: the GBK bytes of a whole file held as display lines, the pieces
// between its CR LF breaks, with the history of the user's edits. Made for millions of lines:
// taking a text costs one pass over its bytes, and an edit, an undo or a redo costs in
// proportion to the lines it touches.
//
// The text set is not copied: it may be the very bytes the document was read from. The display
// lines are held in chunks of about kChunkLines lines each. A chunk no edit has touched finds
// its lines from a mark every kMarkEvery lines (the start of that line), a few bytes for a whole
// file; the first edit inside a chunk lists that chunk's lines, each referring into the text
// (eight bytes a line), so an edit costs the lines it touches and a chunk or two, not a pass
// over the whole text. Only a changed line gets storage of its own. Memory goes back once
// nothing refers to it.
//
// The history records every user edit as the lines it took out (kept by reference, never
// copied) and how many lines it put in their place, with the caret before and after, so undo
// and redo give back the exact bytes. Characters typed one after another on one line make a
// single step, as in text editors: the step grows while each typed edit starts where the
// previous one left the caret and stays on that one line.
class PreviewText {
public:
    // The most text held: SetText refuses more with "Text exceeds memo capacity" (the two limits
    // behind that message: kPreviewCapacity in config_text.h).
    static constexpr std::size_t kMaxTextBytes = (std::size_t{1} << 31) - 1;

    // What kind of user edit a Splice is: typed text may join the step before it.
    enum class EditKind { Typing, Other };

    // The display lines a chunk holds when it is made: a multiple of DisplayLineMarks::kEvery.
    static constexpr std::size_t kChunkLines = 4096;

    // chunkLines (a multiple of DisplayLineMarks::kEvery) sets the chunks' size; tests make it
    // small so that a short text spans many chunks.
    explicit PreviewText(std::size_t chunkLines = kChunkLines);

    // Replaces the whole text and clears the history. Throws EditorError beyond kMaxTextBytes,
    // changing nothing.
    void SetText(SharedText bytes);
    // The same with the marks of the text's display lines already found (as reading the text
    // notes them): lines must be MarkDisplayLines(bytes).
    void SetText(SharedText bytes, DisplayLineMarks lines);
    void SetText(std::string bytes) { SetText(SharedText(std::move(bytes))); }
    // The display lines joined by CR LF.
    std::string Text() const;
    // The same, taken to be joined later or elsewhere (in slices: PreviewTextSnapshotCursor).
    PreviewTextSnapshot Snapshot() const;
    // Grows with every change of the text, so that what was taken from it can tell whether it
    // still shows it.
    std::uint64_t Version() const { return version_; }

    // The lines as the file counts them: the empty piece behind a final CR LF, or of the empty
    // text, is no line.
    std::size_t LineCount() const;
    // The pieces between CR LF breaks, the one behind the last break included: never zero.
    std::size_t DisplayLineCount() const { return lineCount_; }
    // Display line i < DisplayLineCount(), without its break; valid until the text changes.
    // Lines asked for one after the other are found in one step each.
    std::string_view DisplayLine(std::size_t i) const { return Bytes(LineAt(i)); }
    // The byte count of the longest line seen since SetText, changed lines included.
    std::size_t WidestLineBytes() const { return widestBytes_; }

    // The user's edit: replaces display lines [first, last] (last < DisplayLineCount()) by the
    // display lines of `bytes`, and records it in the history, dropping what could be redone.
    // caretBefore is where the caret stood; after the edit it stands caretByte bytes into
    // `bytes`. Returns that place.
    TextPlace Splice(std::size_t first, std::size_t last, std::string bytes, TextPlace caretBefore,
                     std::size_t caretByte, EditKind kind = EditKind::Other);

    // Replaces the content of line i (i < LineCount()), leaving every other line and every line
    // break alone; false, changing nothing, when there is no such line. A CR LF inside `bytes`
    // is a line break like any other, so it adds display lines. Costs the same whatever the
    // text's size. Not an edit of the user's: it is not recorded, it clears the history (the
    // steps recorded before it would undo around a line that has changed under them), and it
    // changes the text Changed() compares with in the same way.
    bool ReplaceLine(std::size_t i, std::string_view bytes);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // Takes back the latest step; returns where the caret stood before it, or nothing when
    // there is nothing to undo.
    std::optional<TextPlace> Undo();
    // Makes the latest undone step again; returns where the caret stood after it.
    std::optional<TextPlace> Redo();

    // Whether the text differs, byte for byte, from the text last set (with every ReplaceLine
    // since applied to it). Costs nothing when the line counts differ, else in proportion to the
    // lines the recorded steps touched. After a ReplaceLine on a changed text the old text is no
    // longer known; the text then counts as changed until the next SetText.
    bool Changed() const;

private:
    friend class PreviewTextSnapshotCursor;

    // A display line: `start` is an offset into text_, or, with kOwned set, the slot in owned_
    // that holds the line's own bytes once it has been changed. Offsets into the text fit 31
    // bits, since the text is refused beyond kMaxTextBytes.
    struct LineRef {
        std::uint32_t start;
        std::uint32_t size;
    };
    static_assert(sizeof(LineRef) == 8);
    static constexpr std::uint32_t kOwned = std::uint32_t{1} << 31;
    static constexpr std::size_t kMarkEvery = DisplayLineMarks::kEvery;

    // One step of the history: display lines [first, first + count) are in the text now, and
    // `lines` is what stood there before. Applying it swaps the two, which makes it its own
    // inverse.
    struct Step {
        std::size_t first = 0;
        std::size_t count = 0;
        std::vector<LineRef> lines;
        TextPlace before;
        TextPlace after;
    };

    // A run of display lines. Unlisted, they are lines [from, from + count) of text_, found
    // from the marks (from is a multiple of kMarkEvery); listed, they are `refs`.
    struct Chunk {
        std::size_t count = 0;
        std::size_t from = 0;
        bool listed = false;
        std::vector<LineRef> refs;
    };

    std::string_view Bytes(const LineRef& ref) const;
    LineRef LineAt(std::size_t i) const;
    LineRef MarkedLine(std::size_t i) const;
    std::size_t ChunkOf(std::size_t i) const;
    // Appends the chunk's lines to `out`, found from the marks when the chunk is not
    // listed.
    void AppendChunkLines(const Chunk& chunk, std::vector<LineRef>& out) const;
    // The bytes of an unlisted chunk's lines with the breaks between them.
    std::string_view Stretch(const Chunk& chunk) const;
    void CountChunks(std::size_t from);
    LineRef NewOwnedLine(std::string bytes);
    void ReleaseLine(const LineRef& ref);
    void ReleaseSteps(std::vector<Step>& steps);
    std::optional<TextPlace> Replay(std::vector<Step>& from, std::vector<Step>& to,
                                    TextPlace Step::*caret);
    void ReleaseUnused();
    std::vector<LineRef> SplitIntoLines(std::string bytes);
    // Puts `fresh` in place of lines [first, first + count) and returns the lines taken out.
    std::vector<LineRef> Exchange(std::size_t first, std::size_t count, std::vector<LineRef> fresh);
    void Swap(Step& step);

    SharedText text_;  // the text last set
    std::size_t chunkLines_;
    // The display lines, chunk after chunk, and the first display line of each chunk.
    std::vector<Chunk> chunks_;
    std::vector<std::size_t> chunkStarts_;
    std::size_t lineCount_ = 1;
    mutable std::size_t lastChunk_ = 0;  // the chunk found last
    // Where every kMarkEvery-th line of text_ starts, and the line of text_ found last.
    std::vector<std::uint32_t> marks_;
    std::size_t markedLines_ = 1;
    mutable std::size_t lastLine_ = 0;
    mutable LineRef lastRef_{0, 0};
    std::vector<std::string> owned_;  // the bytes of changed lines
    std::vector<std::size_t> freeSlots_;
    std::size_t refsIntoText_ = 0;  // lines, in the text or the history, pointing into text_
    bool pristine_ = true;          // the display lines are still exactly those of text_
    std::size_t widestBytes_ = 0;

    std::vector<Step> undo_;  // from the text Changed() compares with to the text now
    std::vector<Step> redo_;
    bool mergeTyping_ = false;   // the latest step may take the next typed character
    bool compareLost_ = false;   // ReplaceLine went over a changed text
    std::size_t baseLines_ = 1;  // the display lines of the text Changed() compares with
    std::uint64_t version_ = 0;
};

}  // namespace gw
