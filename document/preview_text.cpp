/*
 * Holds the previewed text as display lines ended by CR LF, without copying it line by line. The
 * loaded text stays in one shared buffer, and the start of every kMarkEvery-th line is marked, so
 * any line is found by walking a few lines from a mark. Lines are grouped in chunks. An untouched
 * chunk names its lines by their number in the buffer, while an edited chunk becomes a list of
 * LineRefs into the buffer or into owned string slots. Every change of lines goes through
 * Exchange, whose returned lines the undo and redo steps keep and swap back, and version_ tells
 * snapshot cursors when to start over.
 */
#include "document/preview_text.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "document/config_text.h"
#include "document/editor_error.h"

namespace gw {

namespace {

// Where the CR LF that ends the display line starting at `start` begins, or the text's size.
std::size_t LineEnd(std::string_view bytes, std::size_t start) {
    const char* const data = bytes.data();
    const std::size_t n = bytes.size();
    for (std::size_t from = start; from < n;) {
        const void* hit = std::memchr(data + from, '\n', n - from);
        if (!hit) break;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        // Only an LF right after a CR at or behind start ends the line, so a lone LF or a lone CR
        // stays part of it. For example, in "a\nb\r\nc" from 0, the LF at 1 is passed over and the
        // line ends at the CR at 3.
        if (lf > start && data[lf - 1] == '\r') return lf - 1;
        from = lf + 1;
    }
    return n;
}

}  // namespace

// Passes each display line to DisplayLineMarks::Note, in order; SetText takes the line starts, the
// line count and the widest size from the result.
DisplayLineMarks MarkDisplayLines(std::string_view text) {
    DisplayLineMarks marks;
    ForEachDisplayLine(text,
                       [&marks](std::size_t start, std::size_t size) { marks.Note(start, size); });
    return marks;
}

// Starts with a single unlisted chunk of one line at text offset 0, counted as the one reference
// into the text. chunkLines_ must be a multiple of kMarkEvery, so that every unlisted chunk begins
// on a mark.
PreviewText::PreviewText(std::size_t chunkLines) : chunkLines_(chunkLines) {
    assert(chunkLines >= kMarkEvery && chunkLines % kMarkEvery == 0);
    marks_.push_back(0);
    chunks_.push_back({1, 0, false, {}});
    chunkStarts_.push_back(0);
    refsIntoText_ = 1;
}

// ---- Storage -----------------------------------------------------------------------------

std::string_view PreviewText::Bytes(const LineRef& ref) const {
    // The kOwned bit of start tells the two kinds apart. When it is set, the other bits are a slot
    // in owned_, and the string there holds its own size.
    if (ref.start & kOwned) return owned_[ref.start & ~kOwned];
    return text_.View().substr(ref.start, ref.size);
}

PreviewText::LineRef PreviewText::LineAt(std::size_t i) const {
    if (i >= lineCount_) throw std::out_of_range("PreviewText: no such line");
    const std::size_t c = ChunkOf(i);
    const Chunk& chunk = chunks_[c];
    const std::size_t k = i - chunkStarts_[c];
    // chunk.from is the number of the chunk's first line in the set text, so the k-th line of an
    // unlisted chunk is line from + k there.
    return chunk.listed ? chunk.refs[k] : MarkedLine(chunk.from + k);
}

std::size_t PreviewText::ChunkOf(std::size_t i) const {
    // Lines asked for one after the other lie in the chunk found last or the one behind it.
    for (std::size_t c = lastChunk_; c < chunks_.size() && c <= lastChunk_ + 1; ++c) {
        if (chunkStarts_[c] <= i && i < chunkStarts_[c] + chunks_[c].count) return lastChunk_ = c;
    }
    const auto after = std::upper_bound(chunkStarts_.begin(), chunkStarts_.end(), i);
    return lastChunk_ = static_cast<std::size_t>(after - chunkStarts_.begin()) - 1;
}

PreviewText::LineRef PreviewText::MarkedLine(std::size_t i) const {
    // From the line found last when it lies a little before, else from the mark before i.
    std::size_t line = i - i % kMarkEvery;
    std::size_t start = marks_[i / kMarkEvery];
    if (lastLine_ <= i && lastLine_ > line) {
        line = lastLine_;
        start = lastRef_.start;
    }
    const std::string_view bytes = text_.View();
    // i counts lines of the set text. For i = 2 * kMarkEvery + 3, the walk starts at marks_[2] and
    // steps over three lines, each time to two bytes past the line's CR LF.
    for (; line < i; ++line) start = LineEnd(bytes, start) + 2;
    // Keeping the line just found lets lines read in order cost one step of the walk each.
    lastLine_ = i;
    lastRef_ = {static_cast<std::uint32_t>(start),
                static_cast<std::uint32_t>(LineEnd(bytes, start) - start)};
    return lastRef_;
}

void PreviewText::AppendChunkLines(const Chunk& chunk, std::vector<LineRef>& out) const {
    if (chunk.listed) {
        out.insert(out.end(), chunk.refs.begin(), chunk.refs.end());
        return;
    }
    const std::string_view bytes = text_.View();
    // An unlisted chunk is only ever made by SetText, at a multiple of chunkLines_, so its first
    // line always has a mark.
    std::size_t start = marks_[chunk.from / kMarkEvery];
    for (std::size_t k = 0; k < chunk.count; ++k) {
        const std::size_t end = LineEnd(bytes, start);
        out.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end - start)});
        start = end + 2;
    }
}

std::string_view PreviewText::Stretch(const Chunk& chunk) const {
    assert(!chunk.listed);
    const std::string_view text = text_.View();
    const std::size_t start = marks_[chunk.from / kMarkEvery];
    const std::size_t next = chunk.from + chunk.count;  // a multiple of kMarkEvery if any
    // The stretch ends two bytes before the next chunk's mark, which leaves out the CR LF between
    // the chunks; for the last chunk it ends at the end of the text.
    const std::size_t end = next < markedLines_ ? marks_[next / kMarkEvery] - 2 : text.size();
    return text.substr(start, end - start);
}

// Chunks before `from` keep their starts, and the rest are recounted from there. lastChunk_ goes
// back to 0 because chunk indices may have moved.
void PreviewText::CountChunks(std::size_t from) {
    chunkStarts_.resize(chunks_.size());
    std::size_t line = from ? chunkStarts_[from - 1] + chunks_[from - 1].count : 0;
    for (std::size_t c = from; c < chunks_.size(); ++c) {
        chunkStarts_[c] = line;
        line += chunks_[c].count;
    }
    lineCount_ = line;
    lastChunk_ = 0;
}

PreviewText::LineRef PreviewText::NewOwnedLine(std::string bytes) {
    const std::size_t size = bytes.size();
    // widestBytes_ is raised by new lines but never lowered by an edit. A freed slot is reused
    // before owned_ grows.
    widestBytes_ = std::max(widestBytes_, size);
    std::size_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        owned_[slot] = std::move(bytes);
    } else {
        slot = owned_.size();
        owned_.push_back(std::move(bytes));
    }
    return {static_cast<std::uint32_t>(slot) | kOwned, static_cast<std::uint32_t>(size)};
}

// Each LineRef held by a chunk or a step is one reference. An owned line frees its string and its
// slot, and a line in the text lowers the count that keeps the text held.
void PreviewText::ReleaseLine(const LineRef& ref) {
    if (ref.start & kOwned) {
        const std::size_t slot = ref.start & ~kOwned;  // slots are fewer than lines
        std::string().swap(owned_[slot]);
        freeSlots_.push_back(slot);
    } else {
        --refsIntoText_;
    }
}

void PreviewText::ReleaseSteps(std::vector<Step>& steps) {
    for (const Step& step : steps)
        for (const LineRef& ref : step.lines) ReleaseLine(ref);
    // Swapping with an empty vector gives the steps' memory back, which clear() would keep.
    std::vector<Step>().swap(steps);
}

void PreviewText::ReleaseUnused() {
    // Give memory back once nothing refers to it any more.
    // Unlisted lines are found in the text, and count among the references into it.
    if (refsIntoText_ == 0) text_ = SharedText();
    // Once every slot is free, both vectors are dropped, so slot numbers start from 0 again.
    if (freeSlots_.size() == owned_.size()) {
        std::vector<std::string>().swap(owned_);
        std::vector<std::size_t>().swap(freeSlots_);
    }
}

std::vector<PreviewText::LineRef> PreviewText::SplitIntoLines(std::string bytes) {
    std::vector<LineRef> fresh;
    std::size_t pieces = 0;
    // The lines are counted first, so that a single line takes the string itself without a copy.
    // For example, "ab\r\ncd" gives two owned lines, "ab" and "cd".
    ForEachDisplayLine(bytes, [&](std::size_t, std::size_t) { ++pieces; });
    if (pieces == 1) {
        fresh.push_back(NewOwnedLine(std::move(bytes)));
    } else {
        fresh.reserve(pieces);
        ForEachDisplayLine(bytes, [&](std::size_t start, std::size_t size) {
            fresh.push_back(NewOwnedLine(bytes.substr(start, size)));
        });
    }
    return fresh;
}

std::vector<PreviewText::LineRef> PreviewText::Exchange(std::size_t first, std::size_t count,
                                                        std::vector<LineRef> fresh) {
    // Puts fresh in place of count lines from first and returns the lines taken out; the caller
    // must keep or release them.
    assert(count > 0 && first + count <= lineCount_);
    // The chunks the lines lie in are joined into one list of lines, which takes the exchange
    // and is cut into chunks again when it has grown long.
    const std::size_t c0 = ChunkOf(first);
    const std::size_t c1 = ChunkOf(first + count - 1);
    std::vector<LineRef> joined;
    if (chunks_[c0].listed)
        joined = std::move(chunks_[c0].refs);
    else
        AppendChunkLines(chunks_[c0], joined);
    for (std::size_t c = c0 + 1; c <= c1; ++c) AppendChunkLines(chunks_[c], joined);

    const auto at = joined.begin() + static_cast<std::ptrdiff_t>(first - chunkStarts_[c0]);
    const auto end = at + static_cast<std::ptrdiff_t>(count);
    std::vector<LineRef> out(at, end);
    const std::size_t common = std::min(count, fresh.size());
    std::copy_n(fresh.begin(), common, at);
    // The first common lines are overwritten in place; then the surplus of fresh is inserted, or
    // the leftover old lines are erased. Replacing 3 lines by 1 overwrites one line and erases
    // two.
    if (fresh.size() > count)
        joined.insert(end, fresh.begin() + static_cast<std::ptrdiff_t>(common), fresh.end());
    else
        joined.erase(at + static_cast<std::ptrdiff_t>(common), end);

    std::vector<Chunk> made;
    // Up to twice chunkLines_ lines stay as one chunk. Longer lists are cut into chunks of
    // chunkLines_, with the remainder added to the last one: with chunkLines_ 100, 350 lines
    // become 100, 100 and 150. An empty result leaves no chunk.
    if (joined.size() <= 2 * chunkLines_) {
        if (!joined.empty()) made.push_back({joined.size(), 0, true, std::move(joined)});
    } else {
        for (std::size_t from = 0; from < joined.size();) {
            const std::size_t left = joined.size() - from;
            const std::size_t take = left < 2 * chunkLines_ ? left : chunkLines_;
            const auto piece = joined.begin() + static_cast<std::ptrdiff_t>(from);
            made.push_back(
                {take, 0, true,
                 std::vector<LineRef>(piece, piece + static_cast<std::ptrdiff_t>(take))});
            from += take;
        }
    }
    const auto firstChunk = chunks_.begin() + static_cast<std::ptrdiff_t>(c0);
    // A single chunk replacing a single chunk is moved into place; any other case erases the old
    // chunks and inserts the new ones.
    if (made.size() == 1 && c0 == c1) {
        *firstChunk = std::move(made.front());
    } else {
        chunks_.erase(firstChunk, firstChunk + static_cast<std::ptrdiff_t>(c1 - c0 + 1));
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(c0),
                       std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    }
    CountChunks(c0);
    // From here on, Text and snapshots can no longer take the set text whole.
    pristine_ = false;
    return out;
}

void PreviewText::Swap(Step& step) {
    // Undo and redo are the same swap. A step with first 5, count 2 and three lines puts the three
    // lines back at 5, keeps the two it took out, and gets count 3.
    const std::size_t putIn = step.lines.size();
    step.lines = Exchange(step.first, step.count, std::move(step.lines));
    step.count = putIn;
}

// ---- Whole text --------------------------------------------------------------------------

void PreviewText::SetText(SharedText bytes) {
    if (bytes.size() > kMaxTextBytes) throw EditorError("Text exceeds memo capacity");
    DisplayLineMarks lines = MarkDisplayLines(bytes);
    SetText(std::move(bytes), std::move(lines));
}

void PreviewText::SetText(SharedText bytes, DisplayLineMarks lines) {
    if (bytes.size() > kMaxTextBytes) throw EditorError("Text exceeds memo capacity");
    // Every line lookup walks from these marks, so they must be the ones of these bytes.
    assert(lines == MarkDisplayLines(bytes));
    ++version_;
    // A new text drops every step and every owned line, so no LineRef made before it is kept.
    std::vector<Step>().swap(undo_);
    std::vector<Step>().swap(redo_);
    mergeTyping_ = false;
    compareLost_ = false;
    text_ = std::move(bytes);
    std::vector<std::string>().swap(owned_);
    std::vector<std::size_t>().swap(freeSlots_);
    marks_ = std::move(lines.starts_);
    marks_.shrink_to_fit();
    markedLines_ = lines.lines_;
    baseLines_ = markedLines_;
    widestBytes_ = lines.widest_;
    std::vector<Chunk>().swap(chunks_);
    // The text is cut into unlisted chunks of chunkLines_ lines with a shorter last one: 1000
    // lines with chunkLines_ 256 give 256, 256, 256 and 232.
    chunks_.reserve((markedLines_ + chunkLines_ - 1) / chunkLines_);
    for (std::size_t from = 0; from < markedLines_; from += chunkLines_)
        chunks_.push_back({std::min(chunkLines_, markedLines_ - from), from, false, {}});
    chunkStarts_.clear();
    chunkStarts_.shrink_to_fit();
    CountChunks(0);
    // Setting lastLine_ to 0 first makes MarkedLine start from the mark, so the old text's cached
    // line cannot be used.
    lastLine_ = 0;
    lastRef_ = MarkedLine(0);
    refsIntoText_ = markedLines_;
    pristine_ = true;
}

std::string PreviewText::Text() const {
    // An unchanged text is copied whole, without walking any line.
    if (pristine_) return std::string(text_.View());
    // An unlisted chunk is one stretch of the text: its lines with the breaks between them.
    const auto stretch = [this](const Chunk& chunk) { return Stretch(chunk); };
    std::size_t size = 0;  // a break behind every line and chunk: two bytes too many
    for (const Chunk& chunk : chunks_) {
        if (!chunk.listed) {
            size += stretch(chunk).size() + 2;
            continue;
        }
        for (const LineRef& ref : chunk.refs) size += ref.size + 2;
    }
    std::string out;
    out.reserve(size);
    bool first = true;
    for (const Chunk& chunk : chunks_) {
        if (!chunk.listed) {
            // CR LF goes only between lines, so nothing follows the last line.
            if (!first) out += "\r\n";
            out += stretch(chunk);
            first = false;
            continue;
        }
        for (const LineRef& ref : chunk.refs) {
            if (!first) out += "\r\n";
            out += Bytes(ref);
            first = false;
        }
    }
    return out;
}

PreviewTextSnapshot PreviewText::Snapshot() const {
    return PreviewTextSnapshotCursor(*this).Take();
}

PreviewTextSnapshotCursor::PreviewTextSnapshotCursor(const PreviewText& text) : text_(text) {
    Start();
}

// Begins a fresh snapshot of the current version. It keeps its own SharedText of the text, and its
// pieces refer into that.
void PreviewTextSnapshotCursor::Start() {
    version_ = text_.Version();
    snapshot_ = PreviewTextSnapshot();
    snapshot_.text_ = text_.text_;
    next_ = 0;
    done_ = false;
    started_ = false;
}

bool PreviewTextSnapshotCursor::Step(std::size_t lines) {
    if (version_ != text_.Version()) {
        if (started_) ++restarts_;
        Start();
    }
    started_ = true;
    if (done_) return true;
    using Piece = PreviewTextSnapshot::Piece;
    std::vector<Piece>& pieces = snapshot_.pieces_;
    if (text_.pristine_) {
        pieces.push_back({false, 0, text_.text_.size()});
        done_ = true;
        return true;
    }
    const std::string_view text = text_.text_.View();
    const std::size_t count = text_.DisplayLineCount();
    // A line of the text right behind the last piece, a CR LF between, joins that piece.
    const auto addFromText = [&](std::size_t start, std::size_t size) {
        Piece* last = pieces.empty() ? nullptr : &pieces.back();
        const std::size_t end = last ? last->start + last->size : 0;
        // A piece at 0 of size 10, followed by a line at 12 with CR LF at 10, becomes one piece of
        // size 10 + 2 + the line's size.
        if (last && !last->copied && start == end + 2 && text.substr(end, 2) == "\r\n")
            last->size += 2 + size;
        else
            pieces.push_back({false, start, size});
    };
    for (std::size_t left = std::max<std::size_t>(lines, 1); left && next_ < count;) {
        // A chunk no edit has touched is one stretch of the text, taken at once when it fits.
        const std::size_t c = text_.ChunkOf(next_);
        const PreviewText::Chunk& chunk = text_.chunks_[c];
        // Only a chunk that begins exactly at next_ is taken whole; a chunk entered partway is
        // read line by line.
        if (!chunk.listed && text_.chunkStarts_[c] == next_ && chunk.count <= left) {
            const std::string_view stretch = text_.Stretch(chunk);
            addFromText(static_cast<std::size_t>(stretch.data() - text.data()), stretch.size());
            next_ += chunk.count;
            left -= chunk.count;
            continue;
        }
        --left;
        const PreviewText::LineRef ref = text_.LineAt(next_++);
        Piece* last = pieces.empty() ? nullptr : &pieces.back();
        if (ref.start & PreviewText::kOwned) {
            // Changed lines are copied: their storage is reused as the text changes.
            const std::string_view bytes = text_.Bytes(ref);
            // Copied lines that follow each other share one piece, with the CR LF written into
            // copies_ between them.
            if (last && last->copied) {
                snapshot_.copies_ += "\r\n";
                last->size += 2 + bytes.size();
            } else {
                pieces.push_back({true, snapshot_.copies_.size(), bytes.size()});
            }
            snapshot_.copies_ += bytes;
            continue;
        }
        addFromText(ref.start, ref.size);
    }
    done_ = next_ == count;
    return done_;
}

PreviewTextSnapshot PreviewTextSnapshotCursor::Take() {
    // Step(SIZE_MAX) is repeated until it reports the snapshot complete; the cursor then starts
    // again on the current version.
    while (!Step(SIZE_MAX)) {
    }
    PreviewTextSnapshot snapshot = std::move(snapshot_);
    Start();
    return snapshot;
}

std::string PreviewTextSnapshot::Joined() const {
    std::size_t size = 0;
    // The reserve counts a break after every piece, two bytes more than needed.
    for (const Piece& piece : pieces_) size += piece.size + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (i) out += "\r\n";
        const Piece& piece = pieces_[i];
        out +=
            std::string_view(piece.copied ? copies_ : text_.View()).substr(piece.start, piece.size);
    }
    return out;
}

std::size_t PreviewText::LineCount() const {
    const std::size_t count = DisplayLineCount();
    // A text that ends in CR LF has an empty display line behind that break, and it is not
    // counted: "a\r\nb\r\n" has three display lines and two lines.
    return count - (LineAt(count - 1).size == 0 ? 1 : 0);
}

// ---- Edits -------------------------------------------------------------------------------

TextPlace PreviewText::Splice(std::size_t first, std::size_t last, std::string bytes,
                              TextPlace caretBefore, std::size_t caretByte, EditKind kind) {
    assert(first <= last && last < lineCount_);
    // The caret's line and byte offset among the new lines. A caret between the CR and the LF
    // of a break goes to the start of the line behind it.
    std::size_t index = 0;
    TextPlace after{first, 0};
    bool found = false;
    ForEachDisplayLine(bytes, [&](std::size_t start, std::size_t size) {
        if (!found && caretByte <= start + size) {
            after = {first + index, caretByte > start ? caretByte - start : 0};
            found = true;
        }
        ++index;
    });

    ++version_;
    // The bytes are moved away only now, after the caret search above has read them.
    std::vector<LineRef> fresh = SplitIntoLines(std::move(bytes));
    // A new edit leaves the redo steps unreachable, so their lines are released.
    ReleaseSteps(redo_);
    const bool typing = kind == EditKind::Typing;
    if (typing && mergeTyping_ && !undo_.empty()) {
        Step& latest = undo_.back();
        // The latest step must have put in one line, this edit must replace that same line with
        // one line, and the caret must be where that step left it; otherwise a new step is made.
        if (latest.count == 1 && first == latest.first && last == first && fresh.size() == 1 &&
            caretBefore == latest.after) {
            // The line the latest step put in is replaced again; the step keeps what stood
            // there before it.
            for (const LineRef& ref : Exchange(first, 1, std::move(fresh))) ReleaseLine(ref);
            latest.after = after;
            ReleaseUnused();
            return after;
        }
    }

    Step step;
    step.first = first;
    step.count = fresh.size();
    step.lines = Exchange(first, last - first + 1, std::move(fresh));
    step.before = caretBefore;
    step.after = after;
    undo_.push_back(std::move(step));
    // Only typing lets the next edit merge into this step.
    mergeTyping_ = typing;
    ReleaseUnused();
    return after;
}

// Works outside the undo history, which it drops. If the text already differed, that can no longer
// be worked out without the steps, so compareLost_ keeps Changed true; otherwise the result
// becomes the text compared with.
bool PreviewText::ReplaceLine(std::size_t i, std::string_view bytes) {
    // Because i is checked against LineCount, the empty line behind a final CR LF cannot be
    // replaced.
    if (i >= LineCount()) return false;
    ++version_;
    if (!compareLost_ && Changed()) compareLost_ = true;
    ReleaseSteps(undo_);
    ReleaseSteps(redo_);
    mergeTyping_ = false;
    for (const LineRef& ref : Exchange(i, 1, SplitIntoLines(std::string(bytes)))) ReleaseLine(ref);
    if (!compareLost_) baseLines_ = lineCount_;
    ReleaseUnused();
    return true;
}

std::optional<TextPlace> PreviewText::Undo() { return Replay(undo_, redo_, &Step::before); }

std::optional<TextPlace> PreviewText::Redo() { return Replay(redo_, undo_, &Step::after); }

// Takes the last step of `from` back (or does it again), moves it onto `to` and gives the caret
// the step keeps for that direction.
std::optional<TextPlace> PreviewText::Replay(std::vector<Step>& from, std::vector<Step>& to,
                                             TextPlace Step::*caret) {
    if (from.empty()) return std::nullopt;
    ++version_;
    Step step = std::move(from.back());
    from.pop_back();
    Swap(step);
    // Typing after an undo or redo starts a new step.
    mergeTyping_ = false;
    const TextPlace place = step.*caret;
    to.push_back(std::move(step));
    return place;
}

bool PreviewText::Changed() const {
    if (compareLost_) return true;
    // With no steps, the text is the one SetText or ReplaceLine left.
    if (undo_.empty()) return false;
    // A line break can be no part of a display line, so texts of different line counts differ:
    // after a paste of many lines that answers without a look at them.
    if (lineCount_ != baseLines_) return true;

    // The text now is the text compared with, changed by the steps of undo_ in turn; lines
    // outside every step's reach are the same lines. The lines the steps reached, in today's
    // numbering, are [low, high).
    std::size_t low = undo_.front().first;
    std::size_t high = low + undo_.front().count;
    for (auto step = undo_.begin() + 1; step != undo_.end(); ++step) {
        low = std::min(low, step->first);
        // Each step first widens the range to the lines it replaced, then shifts the end by its
        // change in line count. From [10, 11), a step at 20 that replaced 2 lines with 5 gives
        // high = max(11, 22) - 2 + 5 = 25.
        high = std::max(high, step->first + step->lines.size()) - step->lines.size() + step->count;
    }

    // Undo the steps on a copy of that stretch only, then compare it byte for byte.
    std::vector<LineRef> now;
    now.reserve(high - low);
    for (std::size_t i = low; i < high; ++i) now.push_back(LineAt(i));
    std::vector<LineRef> before = now;
    // Steps are undone newest first, each at its own first less low. The lines the steps hold stay
    // unreleased for as long as the steps are in undo_.
    for (auto step = undo_.rbegin(); step != undo_.rend(); ++step) {
        const auto at = before.begin() + static_cast<std::ptrdiff_t>(step->first - low);
        const auto end = at + static_cast<std::ptrdiff_t>(step->count);
        const std::size_t common = std::min(step->count, step->lines.size());
        std::copy_n(step->lines.begin(), common, at);
        if (step->lines.size() > step->count)
            before.insert(end, step->lines.begin() + static_cast<std::ptrdiff_t>(common),
                          step->lines.end());
        else
            before.erase(at + static_cast<std::ptrdiff_t>(common), end);
    }
    if (before.size() != high - low) return true;
    // Lines match when their bytes match, wherever they are stored, so a line typed back to its
    // old form equals the line in the text.
    return !std::equal(before.begin(), before.end(), now.begin(), [this](LineRef a, LineRef b) {
        return a.size == b.size && Bytes(a) == Bytes(b);
    });
}

}  // namespace gw
