#include "document/config_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "document/config_tree.h"
#include "document/editor_error.h"
#include "document/gbk_text.h"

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

[[noreturn]] void ThrowOpenError(const std::string& path, int errorNumber) {
    throw EditorError("Cannot open file \"" + path + "\". " + SystemErrorText(errorNumber));
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string LoadTextFile(const std::string& path, std::size_t capacity) {
    // Non-blocking, so that a FIFO cannot hang the window; the type is tested on the opened
    // file itself, so nothing can swap the file between the test and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) ThrowOpenError(path, errno);
    FdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) ThrowOpenError(path, errno);
    if (S_ISDIR(info.st_mode)) ThrowOpenError(path, EISDIR);
    if (!S_ISREG(info.st_mode)) ThrowOpenError(path, ENODEV);

    std::string text;
    text.reserve(std::min(static_cast<std::size_t>(info.st_size), capacity) + 64);
    LineBreakNormaliser normaliser(text);
    std::string buffer(std::size_t{1} << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowOpenError(path, errno);
        }
        if (got == 0) break;
        const bool more = normaliser.Feed(std::string_view(buffer.data(), got));
        if (text.size() > capacity) throw EditorError("Text exceeds memo capacity");
        if (!more) break;
    }
    normaliser.Finish();
    if (text.size() > capacity) throw EditorError("Text exceeds memo capacity");
    return text;
}

std::vector<std::string_view> SplitPreviewLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachPreviewLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::vector<std::string_view> ReadConfigLines(std::string_view text) {
    std::vector<std::string_view> lines = SplitPreviewLines(text);
    for (std::string_view& line : lines)
        if (line.size() > kMaxLineBytes) line = line.substr(0, kMaxLineBytes);
    return lines;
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
    LineClassifier(ConfigTree& tree, std::string_view banner) : tree_(tree), banner_(banner) {
        tree_.PrependChild(nullptr, banner_);
    }

    void Add(std::string_view line) {
        if (line == banner_) return;
        if (IsHeadingLine(line, '=')) {
            lastGroup_ = tree_.AppendChild(nullptr, line);
        } else if (IsHeadingLine(line, '-')) {
            lastSubgroup_ = tree_.AppendChild(lastGroup_, line);
        } else if (!line.empty() && line[0] == '[') {
            lastEntry_ = tree_.AppendChild(lastSubgroup_, line);
        } else if (!line.empty() && line[0] == ';') {
            tree_.AppendChild(lastSubgroup_, line);
        } else {
            tree_.AppendChild(lastEntry_, line);
        }
    }

private:
    ConfigTree& tree_;
    std::string_view banner_;
    Node* lastGroup_ = nullptr;
    Node* lastSubgroup_ = nullptr;
    Node* lastEntry_ = nullptr;
};

}  // namespace

bool IsGroupHeading(std::string_view line) { return IsHeadingLine(line, '='); }
bool IsSubgroupHeading(std::string_view line) { return IsHeadingLine(line, '-'); }

void ParseConfigText(const std::vector<std::string_view>& lines, ConfigTree& tree,
                     std::string_view banner) {
    LineClassifier classifier(tree, banner);
    for (std::string_view line : lines) classifier.Add(line);
}

void ParseConfigText(std::string_view text, ConfigTree& tree, std::string_view banner) {
    LineClassifier classifier(tree, banner);
    ForEachPreviewLine(text, [&classifier](std::string_view line) {
        classifier.Add(line.substr(0, kMaxLineBytes));
    });
}

std::vector<std::string_view> FlattenTree(const ConfigTree& tree) {
    std::vector<std::string_view> lines;
    const int count = tree.NodeCount();
    lines.reserve(count);
    for (int i = 0; i < count; ++i) lines.push_back(tree.NodeAt(i)->Text());
    return lines;
}

std::string JoinPreviewLines(const std::vector<std::string_view>& lines) {
    std::size_t size = 0;
    for (std::string_view line : lines) size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string PreviewTextOf(const ConfigTree& tree) { return JoinPreviewLines(FlattenTree(tree)); }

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
