#include "document/file_stamp.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>

#include "document/config_text.h"
#include "document/editor_error.h"

namespace gw {

namespace {

// The identity, size and time of the file at path; false when it cannot be examined.
bool StatFile(const std::string& path, FileStamp& stamp, int& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = errno;
        return false;
    }
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                       static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return true;
}

}  // namespace

std::uint64_t TextHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

FileStamp StampOf(const std::string& path, std::string_view text) {
    FileStamp stamp;
    int error = 0;
    stamp.known = StatFile(path, stamp, error);
    stamp.hash = TextHash(text);
    return stamp;
}

DiskState CompareWithDisk(const std::string& path, FileStamp& stamp) {
    if (!stamp.known || path.empty()) return DiskState::Same;
    FileStamp now;
    int error = 0;
    if (!StatFile(path, now, error)) return error == ENOENT ? DiskState::Missing : DiskState::Same;
    if (now.SameFileState(stamp)) return DiskState::Same;
    try {
        if (TextHash(LoadTextFile(path).View()) != stamp.hash) return DiskState::Changed;
    } catch (const EditorError&) {
        return DiskState::Changed;  // no longer a text the editor can read: not what it wrote
    }
    now.known = true;
    now.hash = stamp.hash;
    stamp = now;
    return DiskState::Same;
}

}  // namespace gw
