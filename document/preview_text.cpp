#include "document/preview_text.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

#include "document/editor_error.h"

namespace gw {

namespace {

// Calls f(start, size) for every piece of `bytes` between CR LF breaks, including the one
// behind the last break. Looks for LF with memchr, as CR LF is far rarer than other bytes.
template <typename F>
void ForEachDisplayLine(std::string_view bytes, F&& f) {
    const char* const data = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t start = 0;
    std::size_t from = 0;
    while (from < n) {
        const void* hit = std::memchr(data + from, '\n', n - from);
        if (!hit) break;
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (lf > start && data[lf - 1] == '\r') {  // the CR must belong to this piece
            f(start, lf - 1 - start);
            start = lf + 1;
        }
        from = lf + 1;
    }
    f(start, n - start);
}

}  // namespace

PreviewText::PreviewText() {
    lines_.push_back({0, 0});
    refsIntoText_ = 1;
}

// ---- Storage -----------------------------------------------------------------------------

std::string_view PreviewText::Bytes(const LineRef& ref) const {
    if (ref.start & kOwned) return owned_[ref.start & ~kOwned];
    return std::string_view(text_).substr(ref.start, ref.size);
}

PreviewText::LineRef PreviewText::NewOwnedLine(std::string bytes) {
    const std::size_t size = bytes.size();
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
    std::vector<Step>().swap(steps);
}

void PreviewText::ReleaseUnused() {
    // Give memory back once nothing refers to it any more.
    if (refsIntoText_ == 0) std::string().swap(text_);
    if (freeSlots_.size() == owned_.size()) {
        std::vector<std::string>().swap(owned_);
        std::vector<std::size_t>().swap(freeSlots_);
    }
}

std::vector<PreviewText::LineRef> PreviewText::SplitIntoLines(std::string bytes) {
    std::vector<LineRef> fresh;
    std::size_t pieces = 0;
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
    const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = at + static_cast<std::ptrdiff_t>(count);
    std::vector<LineRef> out(at, end);
    const std::size_t common = std::min(count, fresh.size());
    std::copy_n(fresh.begin(), common, at);
    if (fresh.size() > count)
        lines_.insert(end, fresh.begin() + static_cast<std::ptrdiff_t>(common), fresh.end());
    else
        lines_.erase(at + static_cast<std::ptrdiff_t>(common), end);
    pristine_ = false;
    return out;
}

void PreviewText::Swap(Step& step) {
    const std::size_t putIn = step.lines.size();
    step.lines = Exchange(step.first, step.count, std::move(step.lines));
    step.count = putIn;
}

// ---- Whole text --------------------------------------------------------------------------

void PreviewText::SetText(std::string bytes) {
    if (bytes.size() > kMaxTextBytes) throw EditorError("Text exceeds memo capacity");
    std::vector<Step>().swap(undo_);
    std::vector<Step>().swap(redo_);
    mergeTyping_ = false;
    compareLost_ = false;
    text_ = std::move(bytes);
    std::vector<LineRef>().swap(lines_);
    std::vector<std::string>().swap(owned_);
    std::vector<std::size_t>().swap(freeSlots_);
    // Every CR LF holds an LF, so this is enough room for every line.
    lines_.reserve(static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) + 1);
    widestBytes_ = 0;
    ForEachDisplayLine(text_, [this](std::size_t start, std::size_t size) {
        lines_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(size)});
        widestBytes_ = std::max(widestBytes_, size);
    });
    refsIntoText_ = lines_.size();
    pristine_ = true;
}

std::string PreviewText::Text() const {
    if (pristine_) return text_;
    std::size_t size = 2 * (lines_.size() - 1);
    for (const LineRef& ref : lines_) size += ref.size;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (i) out += "\r\n";
        out += Bytes(lines_[i]);
    }
    return out;
}

std::size_t PreviewText::LineCount() const {
    return lines_.size() - (lines_.back().size == 0 ? 1 : 0);
}

// ---- Edits -------------------------------------------------------------------------------

TextPlace PreviewText::Splice(std::size_t first, std::size_t last, std::string bytes,
                              TextPlace caretBefore, std::size_t caretByte, EditKind kind) {
    assert(first <= last && last < lines_.size());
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

    std::vector<LineRef> fresh = SplitIntoLines(std::move(bytes));
    ReleaseSteps(redo_);
    const bool typing = kind == EditKind::Typing;
    if (typing && mergeTyping_ && !undo_.empty()) {
        Step& latest = undo_.back();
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
    mergeTyping_ = typing;
    ReleaseUnused();
    return after;
}

bool PreviewText::ReplaceLine(std::size_t i, std::string_view bytes) {
    if (i >= LineCount()) return false;
    if (!compareLost_ && Changed()) compareLost_ = true;
    ReleaseSteps(undo_);
    ReleaseSteps(redo_);
    mergeTyping_ = false;
    for (const LineRef& ref : Exchange(i, 1, SplitIntoLines(std::string(bytes)))) ReleaseLine(ref);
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
    Step step = std::move(from.back());
    from.pop_back();
    Swap(step);
    mergeTyping_ = false;
    const TextPlace place = step.*caret;
    to.push_back(std::move(step));
    return place;
}

bool PreviewText::Changed() const {
    if (compareLost_) return true;
    if (undo_.empty()) return false;

    // The text now is the text compared with, changed by the steps of undo_ in turn; lines
    // outside every step's reach are the same lines. The lines the steps reached, in today's
    // numbering, are [low, high).
    std::size_t low = undo_.front().first;
    std::size_t high = low + undo_.front().count;
    for (auto step = undo_.begin() + 1; step != undo_.end(); ++step) {
        low = std::min(low, step->first);
        high = std::max(high, step->first + step->lines.size()) - step->lines.size() + step->count;
    }

    // Undo the steps on a copy of that stretch only, then compare it byte for byte.
    const auto from = lines_.begin() + static_cast<std::ptrdiff_t>(low);
    const auto to = lines_.begin() + static_cast<std::ptrdiff_t>(high);
    std::vector<LineRef> before(from, to);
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
    return !std::equal(before.begin(), before.end(), from, [this](LineRef a, LineRef b) {
        return a.size == b.size && Bytes(a) == Bytes(b);
    });
}

}  // namespace gw
