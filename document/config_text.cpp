#include "document/config_text.h"

#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "document/config_tree.h"
#include "document/editor_error.h"
#include "document/gbk_text.h"
#include "document/large_block.h"
#include "document/platform_file.h"
#include "document/preview_text.h"

namespace gw {

bool LineBreakNormaliser::Feed(std::string_view piece) {
    if (ended_) return false;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char b = piece[i];
        if (afterLead_) {
            afterLead_ = false;
            if (b == '\0') return !(ended_ = true);
            out_ += b;
            continue;
        }
        if (afterCr_) {
            afterCr_ = false;
            out_ += "\r\n";
            if (b == '\n') continue;
        }
        if (b == '\r') {
            afterCr_ = true;
        } else if (b == '\n') {
            out_ += "\r\n";
        } else if (b == '\0') {
            return !(ended_ = true);
        } else {
            // Copy the whole run up to the next break or NUL at once; a lead byte takes the
            // byte after it, whatever it is, unless that is a NUL or beyond this piece.
            std::size_t end = i;
            while (end < piece.size()) {
                const auto c = static_cast<unsigned char>(piece[end]);
                if (c == '\r' || c == '\n' || c == '\0') break;
                if (gbk::IsLeadByte(c)) {
                    if (end + 1 >= piece.size() || piece[end + 1] == '\0') break;
                    end += 2;
                } else {
                    ++end;
                }
            }
            if (end > i) {
                out_.append(piece.data() + i, end - i);
                i = end - 1;
                continue;
            }
            out_ += b;  // a lead byte whose trail is a NUL or still to come
            afterLead_ = true;
        }
    }
    return true;
}

void LineBreakNormaliser::Finish() {
    if (afterCr_ && !ended_) out_ += "\r\n";
    afterCr_ = false;
}

std::string NormaliseLineBreaks(std::string_view raw) {
    std::string out;
    out.reserve(raw.size() + raw.size() / 16);
    LineBreakNormaliser normaliser(out);
    normaliser.Feed(raw);
    normaliser.Finish();
    return out;
}

namespace {

constexpr bool IsLead(unsigned char b) { return gbk::IsLeadByte(b); }

// Whether the CR at `cr` is the trail byte of a lead byte before it. Every byte that is no lead
// byte ends a character, so the run of lead bytes right before the CR pairs off from its start:
// an odd run leaves its last byte a lead byte, which takes the CR.
bool LeadTakes(const unsigned char* p, std::size_t cr) {
    std::size_t run = cr;
    while (run > 0 && IsLead(p[run - 1])) --run;
    return (cr - run) % 2 == 1;
}

}  // namespace

bool InNormalForm(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n && std::memchr(p, '\0', n)) return false;
    std::size_t i = 0;
    bool afterCr = false;  // the byte before i is a CR
#if defined(__SSE2__)
    // Sixteen bytes at a time: the LF bits must be the CR bits moved on by one, and a CR
    // behind a byte in the lead range is looked at closely.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i lowest = _mm_set1_epi8(static_cast<char>(0x81));
    const __m128i span = _mm_set1_epi8(0xFE - 0x81);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
        const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
        if (((crs << 1 | unsigned{afterCr}) & 0xFFFFu) != lfs) return false;
        afterCr = (crs >> 15) != 0;
        if (!crs) continue;
        const __m128i offset = _mm_sub_epi8(v, lowest);
        const auto leads = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset)));
        unsigned suspects = (leads << 1 | unsigned{i > 0 && IsLead(p[i - 1])}) & crs;
        while (suspects) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(suspects));
            if (LeadTakes(p, i + bit)) return false;
            suspects &= suspects - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        const unsigned char b = p[i];
        if (afterCr != (b == '\n')) return false;
        afterCr = b == '\r';
        if (afterCr && i > 0 && IsLead(p[i - 1]) && LeadTakes(p, i)) return false;
    }
    return !afterCr;
}

namespace {

[[noreturn]] void ThrowOpenError(const std::string& path, int errorNumber) {
    throw EditorError("Cannot open file \"" + path + "\". " + SystemErrorText(errorNumber));
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads into buffer[got, room) until the file ends or the buffer is full; returns the bytes
// now in it.
std::size_t ReadInto(int fd, const std::string& path, char* buffer, std::size_t got,
                     std::size_t room) {
    while (got < room) {
        const long long read = platform::ReadSome(fd, buffer + got, room - got);
        if (read < 0) {
            if (errno == EINTR) continue;
            ThrowOpenError(path, errno);
        }
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    return got;
}

// Normalises piece by piece, refusing the text as soon as it grows beyond the capacity.
class CappedNormaliser {
public:
    CappedNormaliser(std::size_t reserve, std::size_t capacity) : capacity_(capacity) {
        text_.reserve(std::min(reserve, capacity) + 64);
    }
    // False once a NUL has ended the text.
    bool Feed(std::string_view piece) {
        const bool more = normaliser_.Feed(piece);
        if (text_.size() > capacity_) throw EditorError("Text exceeds memo capacity");
        return more;
    }
    SharedText Finish() {
        normaliser_.Finish();
        if (text_.size() > capacity_) throw EditorError("Text exceeds memo capacity");
        return SharedText(std::move(text_));
    }

private:
    std::size_t capacity_;
    std::string text_;
    LineBreakNormaliser normaliser_{text_};
};

constexpr std::size_t kPiece = std::size_t{1} << 20;

}  // namespace

// The block a file is read into, which becomes the text itself when the file is in normal
// form. A large file's comes from large blocks, so that reading fills fresh memory at one page
// fault per large page instead of one per 4 KiB; a small one's from the heap, since a large
// page would hold far more than the file.
class ReadBuffer {
public:
    explicit ReadBuffer(std::size_t size) : size_(size) {
        if (size >= kLargeBlock / 2)
            large_ = static_cast<char*>(AllocateLargeBlock(size));
        else
            small_ = std::make_unique_for_overwrite<char[]>(size);
    }
    ReadBuffer(ReadBuffer&& other) noexcept
        : size_(other.size_),
          large_(std::exchange(other.large_, nullptr)),
          small_(std::move(other.small_)) {}
    ReadBuffer& operator=(ReadBuffer&& other) noexcept {
        std::swap(size_, other.size_);
        std::swap(large_, other.large_);
        std::swap(small_, other.small_);
        return *this;
    }
    ~ReadBuffer() { FreeLargeBlock(large_, size_); }

    char* Data() { return large_ ? large_ : small_.get(); }
    // The first size bytes as the text; the text owns the block from then on.
    SharedText Text(std::size_t size) && {
        if (!large_) return SharedText(std::move(small_), size);
        const std::size_t blockSize = size_;
        char* data = std::exchange(large_, nullptr);  // the deleter frees it, even on a throw
        std::shared_ptr<const void> owner(data, [blockSize](const void* block) {
            FreeLargeBlock(const_cast<void*>(block), blockSize);
        });
        return SharedText(std::move(owner), std::string_view(data, size));
    }

private:
    std::size_t size_ = 0;
    char* large_ = nullptr;
    std::unique_ptr<char[]> small_;
};

SharedText LoadTextFile(const std::string& path, std::size_t capacity) {
    // Regular files only, tested on the opened file itself, so that nothing can swap the file
    // between the test and the read and a FIFO or device cannot hang the window.
    platform::FileFacts facts;
    const int fd = platform::OpenForReading(path, facts);
    if (fd < 0) ThrowOpenError(path, errno);
    FdCloser closer{fd};

    const auto expected = static_cast<std::size_t>(facts.size);
    if (expected <= capacity) {
        // The whole file into a block of its own (one byte more, to see that it ends there),
        // taken as the text itself when it is in normal form.
        std::size_t room = expected + 1;
        ReadBuffer bytes(room);
        std::size_t got = ReadInto(fd, path, bytes.Data(), 0, room);
        while (got == room && got <= capacity) {  // the file grew while being read
            const std::size_t larger = room * 2;
            ReadBuffer grown(larger);
            std::memcpy(grown.Data(), bytes.Data(), got);
            bytes = std::move(grown);
            room = larger;
            got = ReadInto(fd, path, bytes.Data(), got, room);
        }
        const std::string_view raw(bytes.Data(), got);
        if (InNormalForm(raw)) {
            if (got > capacity) throw EditorError("Text exceeds memo capacity");
            return std::move(bytes).Text(got);
        }
        CappedNormaliser normaliser(got + got / 16, capacity);
        for (std::size_t at = 0; at < got; at += kPiece)
            if (!normaliser.Feed(raw.substr(at, kPiece))) break;
        return normaliser.Finish();
    }

    // Longer than the capacity: read piece by piece, since only a NUL early on can make such a
    // file fit.
    CappedNormaliser normaliser(capacity, capacity);
    auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    for (;;) {
        const std::size_t got = ReadInto(fd, path, buffer.get(), 0, kPiece);
        if (got == 0 || !normaliser.Feed(std::string_view(buffer.get(), got))) break;
        if (got < kPiece) break;
    }
    return normaliser.Finish();
}

namespace {

// First 15 characters ";" and 14 signs, last 15 characters 15 signs. The markers are ASCII, so
// the head can be tested by bytes; the tail needs GBK character boundaries.
bool IsHeadingLine(std::string_view line, char sign) {
    if (line.size() < 15 || line[0] != ';') return false;
    for (std::size_t i = 1; i < 15; ++i)
        if (line[i] != sign) return false;
    return gbk::EndsWithRun(line, sign, 15);
}

// Attaches each line to the group, subgroup or entry seen last, as its first and last
// characters say.
class LineClassifier {
public:
    LineClassifier(ConfigTree& tree, SharedText kept, std::string_view banner)
        : appender_(tree, std::move(kept)), banner_(banner) {
        Node* first = appender_.PrependCopy(nullptr, banner_);
        if (IsEntryLine(banner_)) appender_.NoteEntryLine(first);
    }

    // line lies inside the kept text. Inlined into the loop over the lines (a call per line
    // would cost a tenth of reading).
    [[gnu::always_inline]] void Add(std::string_view line) {
        if (line.size() == banner_.size() && line == banner_) return;
        if (line.empty()) {
            appender_.Append(lastEntry_, line);
        } else if (line[0] == '[') {
            lastEntry_ = appender_.Append(lastSubgroup_, line);
            appender_.NoteEntryLine(lastEntry_);
        } else if (line[0] != ';') {
            appender_.Append(lastEntry_, line);
        } else if (IsHeadingLine(line, '=')) {
            lastGroup_ = appender_.Append(nullptr, line);
        } else if (IsHeadingLine(line, '-')) {
            lastSubgroup_ = appender_.Append(lastGroup_, line);
        } else {
            appender_.Append(lastSubgroup_, line);
        }
    }

private:
    static bool IsEntryLine(std::string_view line) { return !line.empty() && line[0] == '['; }

    ConfigTree::Appender appender_;
    std::string_view banner_;
    Node* lastGroup_ = nullptr;
    Node* lastSubgroup_ = nullptr;
    Node* lastEntry_ = nullptr;
};

}  // namespace

bool IsGroupHeading(std::string_view line) { return IsHeadingLine(line, '='); }
bool IsSubgroupHeading(std::string_view line) { return IsHeadingLine(line, '-'); }

namespace {

// Reads every file line of text (the display lines but for the empty piece behind a final
// CR LF) into the classifier, each cut to kMaxLineBytes, and shows every display line to
// mark(start, size). The step per line is inlined into the loop, as Add is into it.
template <typename Mark>
void ReadLines(std::string_view text, LineClassifier& classifier, Mark&& mark) {
    const auto step = [&](std::size_t start, std::size_t size) __attribute__((always_inline)) {
        mark(start, size);
        if (start < text.size()) classifier.Add(text.substr(start, std::min(size, kMaxLineBytes)));
    };
    ForEachDisplayLine(text, step);
}

}  // namespace

void ParseConfigText(const SharedText& text, ConfigTree& tree, std::string_view banner,
                     DisplayLineMarks* lines) {
    LineClassifier classifier(tree, text, banner);
    if (!lines) return ReadLines(text.View(), classifier, [](std::size_t, std::size_t) {});
    // Noted in a local object and handed over at the end, so that the pass keeps it to itself.
    DisplayLineMarks marks;
    ReadLines(text.View(), classifier,
              [&marks](std::size_t start, std::size_t size) { marks.Note(start, size); });
    *lines = std::move(marks);
}

void ParseConfigText(std::string_view text, ConfigTree& tree, std::string_view banner) {
    ParseConfigText(SharedText(std::string(text)), tree, banner);
}

std::string PreviewTextOf(const ConfigTree& tree) {
    // Texts that lie side by side with CR LF between them (most of a document read from a
    // file) are copied as one piece.
    std::size_t size = 0;
    tree.ForEachTextRun(
        [&size](const TextRun& run) { size += static_cast<std::size_t>(run.end - run.begin) + 2; });
    std::string text;
    text.reserve(size);
    tree.ForEachTextRun([&text](const TextRun& run) {
        text.append(run.begin, run.end);
        text += "\r\n";
    });
    return text;
}

std::string PreviewTextOf(const ConfigTree& tree, DisplayLineMarks& lines) {
    std::size_t size = 0;
    tree.ForEachTextRun(
        [&size](const TextRun& run) { size += static_cast<std::size_t>(run.end - run.begin) + 2; });
    std::string text;
    text.reserve(size);
    lines = DisplayLineMarks();
    tree.ForEachInPreorder(nullptr, [&text, &lines](const Node* node) {
        const std::string_view line = node->Text();
        const std::size_t start = text.size();
        text.append(line);
        text += "\r\n";
        // A node's text is one display line unless it holds a CR LF of its own (an LF alone,
        // or a CR at its end before the break written behind it, splits nothing).
        if (line.empty() || !std::memchr(line.data(), '\n', line.size())) {
            lines.Note(start, line.size());
            return;
        }
        ForEachDisplayLine(line, [start, &lines](std::size_t at, std::size_t bytes) {
            lines.Note(start + at, bytes);
        });
    });
    lines.Note(text.size(), 0);  // the empty piece behind the last break
    return text;
}

std::size_t PreviewLineStart(std::string_view text, std::size_t i) {
    std::size_t start = 0;
    for (std::size_t line = 0; line < i; ++line) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) return std::string_view::npos;
        start = end + 2;
    }
    // The piece behind the last line break is no line.
    return start < text.size() ? start : std::string_view::npos;
}

bool ReplacePreviewLine(std::string& text, std::size_t i, std::string_view newLine) {
    const std::size_t start = PreviewLineStart(text, i);
    if (start == std::string_view::npos) return false;
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    text.replace(start, end - start, newLine);
    return true;
}

}  // namespace gw
