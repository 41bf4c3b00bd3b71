/*
 * Turns a RecoveryCopy into bytes and back, and writes or reads those bytes as a file.
 * RecoveryCopyBytes writes four header lines in a fixed order (magic, hex path, time, stamp), an
 * empty line, then the text unchanged; ParseRecoveryCopy expects exactly that order. Writing goes
 * through SaveTextFile, and reading takes in the whole file before parsing it.
 */
#include "document/recovery_copy.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "document/platform_file.h"
#include "document/save_text_file.h"

namespace gw {

namespace {

constexpr std::string_view kMagic = "grabwell-editor recovery 1";

// Two lowercase digits per byte, high half first: byte 0x2F gives "2f". A path holding LF or
// spaces then stays on its one header line.
std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        // The end check refuses a pair whose second character is no digit: from "a " from_chars
        // would stop after one character with value 10.
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (error != std::errc() || end != hex.data() + i + 2) return std::nullopt;
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// The next line of a header (without its LF), or none at the end.
std::optional<std::string_view> NextLine(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
}

// The text after "name " on a header line.
std::optional<std::string_view> Field(std::string_view& rest, std::string_view name) {
    const std::optional<std::string_view> line = NextLine(rest);
    // "path" alone is refused, but "path " passes and gives an empty value.
    if (!line || line->size() <= name.size() || line->substr(0, name.size()) != name ||
        (*line)[name.size()] != ' ')
        return std::nullopt;
    return line->substr(name.size() + 1);
}

// Skips leading spaces, then reads one number. It fails when there are no digits or the number
// does not fit Number.
template <typename Number>
bool ReadNumber(std::string_view& text, Number& value) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

std::optional<FileStamp> ParseStamp(std::string_view text) {
    FileStamp stamp;
    int known = 0;
    std::uint64_t hash = 0;
    // The six numbers must come in this order. Anything left after the hash refuses the stamp.
    if (!ReadNumber(text, known) || !ReadNumber(text, stamp.device) ||
        !ReadNumber(text, stamp.inode) || !ReadNumber(text, stamp.size) ||
        !ReadNumber(text, stamp.modifiedNs) || !ReadNumber(text, hash) || !text.empty())
        return std::nullopt;
    // Any nonzero first number counts as known.
    stamp.known = known != 0;
    stamp.SetHash(hash);
    return stamp;
}

}  // namespace

std::string RecoveryCopyBytes(const RecoveryCopy& copy) {
    const FileStamp& s = copy.stamp;
    std::string bytes(kMagic);
    bytes += "\npath " + Hex(copy.path) + "\ntime " + copy.time + "\nstamp ";
    bytes += std::to_string(s.known ? 1 : 0) + ' ' + std::to_string(s.device) + ' ' +
             std::to_string(s.inode) + ' ' + std::to_string(s.size) + ' ' +
             std::to_string(s.modifiedNs) + ' ' + std::to_string(s.Hash()) + "\n\n";
    bytes += copy.text;
    return bytes;
}

std::optional<RecoveryCopy> ParseRecoveryCopy(std::string_view bytes) {
    std::string_view rest = bytes;
    // A file whose first line is not the magic, or that has no LF at all, is no copy.
    if (NextLine(rest) != kMagic) return std::nullopt;
    const auto path = Field(rest, "path");
    const std::optional<std::string> pathBytes = path ? FromHex(*path) : std::nullopt;
    const auto time = Field(rest, "time");
    const auto stampText = Field(rest, "stamp");
    const std::optional<FileStamp> stamp = stampText ? ParseStamp(*stampText) : std::nullopt;
    // The empty line must follow the stamp. A header cut off before it gives nullopt, which is not
    // equal to an empty view. The rest, LFs included, is the text as it was written.
    if (!pathBytes || !time || !stamp || NextLine(rest) != std::string_view()) return std::nullopt;
    return RecoveryCopy{*pathBytes, std::string(*time), *stamp, std::string(rest)};
}

void WriteRecoveryCopy(const std::string& file, const RecoveryCopy& copy) {
    SaveTextFile(file, RecoveryCopyBytes(copy));
}

std::optional<RecoveryCopy> ReadRecoveryCopy(const std::string& file) {
    platform::FileFacts facts;
    const int fd = platform::OpenForReading(file, facts);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
        // Reads 64 KiB at a time until end of file. EINTR retries the read; any other error closes
        // the descriptor and gives none.
        const long long got = platform::ReadSome(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ::close(fd);
            if (got < 0) return std::nullopt;
            break;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return ParseRecoveryCopy(bytes);
}

}  // namespace gw
