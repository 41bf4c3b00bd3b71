/*
 * Records what a file was when the document read or wrote it, and later checks the file again.
 * StampOf fills in identity, size and time from platform::Examine and keeps either the text or its
 * hash. CompareWithDisk examines the file again and answers Same at once when those facts match;
 * otherwise it rereads the text and compares hashes.
 */
#include "document/file_stamp.h"

#include <cerrno>
#include <functional>
#include <utility>

#include "document/config_text.h"
#include "document/editor_error.h"
#include "document/platform_file.h"

namespace gw {

namespace {

// The identity, size and time of the file at path; false when it cannot be examined.
bool StatFile(const std::string& path, FileStamp& stamp, int& error) {
    platform::FileFacts facts;
    if (!platform::Examine(path, facts)) {
        // errno is read right away, before another call can overwrite it; CompareWithDisk uses it
        // to tell a removed file from other failures.
        error = errno;
        return false;
    }
    stamp.device = facts.device;
    stamp.inode = facts.inode;
    stamp.size = facts.size;
    stamp.modifiedNs = facts.modifiedNs;
    return true;
}

}  // namespace

std::uint64_t TextHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::uint64_t FileStamp::Hash() const {
    if (!hash_) {
        // Once hashed, the text is released, so the stamp no longer holds a share of it.
        hash_ = TextHash(text_.View());
        text_ = SharedText();
    }
    return *hash_;
}

void FileStamp::SetHash(std::uint64_t hash) {
    hash_ = hash;
    text_ = SharedText();
}

void FileStamp::SetText(SharedText text) {
    hash_.reset();
    text_ = std::move(text);
}

FileStamp StampOf(const std::string& path, std::string_view text) {
    FileStamp stamp;
    int error = 0;
    stamp.known = StatFile(path, stamp, error);
    stamp.SetHash(TextHash(text));
    return stamp;
}

FileStamp StampOf(const std::string& path, SharedText text) {
    FileStamp stamp;
    int error = 0;
    stamp.known = StatFile(path, stamp, error);
    stamp.SetText(std::move(text));
    return stamp;
}

DiskState CompareWithDisk(const std::string& path, FileStamp& stamp) {
    // A stamp that was never filled, or an empty path, cannot be compared, so no change is
    // reported.
    if (!stamp.known || path.empty()) return DiskState::Same;
    FileStamp now;
    int error = 0;
    // Only ENOENT counts as Missing; any other failure to examine the file is treated as no
    // change.
    if (!StatFile(path, now, error)) return error == ENOENT ? DiskState::Missing : DiskState::Same;
    if (now.SameFileState(stamp)) return DiskState::Same;
    try {
        if (TextHash(LoadTextFile(path).View()) != stamp.Hash()) return DiskState::Changed;
    } catch (const EditorError&) {
        return DiskState::Changed;  // no longer a text the editor can read: not what it wrote
    }
    now.known = true;
    now.SetHash(stamp.Hash());
    stamp = now;
    return DiskState::Same;
}

}  // namespace gw
