#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/shared_text.h"

namespace gw {

// What a file was when the document last read or wrote it, so that a change by another
// program can be told from the document's own: the file's identity (device and inode), size
// and modification time, and a hash of its text as the editor reads it (line breaks made
// CR LF). A file whose identity, size and time are all unchanged counts as unchanged; where
// any of them differs, the text is read and its hash decides, so a file that was only touched,
// or written again with the same bytes, is no change.
struct FileStamp {
    bool known = false;  // false: no file read or written yet
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;

    bool SameFileState(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs;
    }

    // The hash of the text, worked out the first time it is needed (the file found changed in
    // identity, size or time, or a recovery copy written), so that opening a file does not pay
    // for it: until then the stamp keeps the text, which the document shares anyway.
    std::uint64_t Hash() const;
    void SetHash(std::uint64_t hash);
    void SetText(SharedText text);

private:
    mutable std::optional<std::uint64_t> hash_;
    mutable SharedText text_;
};

// The hash a stamp keeps of a text.
std::uint64_t TextHash(std::string_view text);

// The stamp of the file at path, with text being what was just read from it or written to it.
// known is false when the file cannot be examined.
FileStamp StampOf(const std::string& path, std::string_view text);
FileStamp StampOf(const std::string& path, SharedText text);

// How the file at path stands against stamp. A file found to hold the same text under a new
// identity, size or time gives Same, and stamp takes its new state, so the next comparison
// need not read it.
enum class DiskState { Same, Changed, Missing };
DiskState CompareWithDisk(const std::string& path, FileStamp& stamp);

}  // namespace gw
