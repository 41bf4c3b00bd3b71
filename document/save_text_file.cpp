#include "document/save_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "document/editor_error.h"

namespace gw {

const FileSystemCalls& FileSystemCalls::System() {
    static const FileSystemCalls calls{
        [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
        [](int fd, const void* data, size_t size, off_t offset) {
            return ::pwrite(fd, data, size, offset);
        },
        [](int fd) { return ::fsync(fd); },
        [](int fd) { return ::close(fd); },
        [](const char* from, const char* to) { return ::rename(from, to); },
        [](int fd, const char* name, const void* value, size_t size, int flags) {
            return ::fsetxattr(fd, name, value, size, flags);
        },
        [](int fd, const char* name) { return ::fremovexattr(fd, name); },
    };
    return calls;
}

namespace {

[[noreturn]] void ThrowCreateError(const std::string& path, int errorNumber) {
    throw EditorError("Cannot create file \"" + path + "\". " + SystemErrorText(errorNumber));
}

[[noreturn]] void ThrowWriteError() { throw EditorError("Stream write error"); }

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path.front() == '/') return path;
    std::vector<char> buffer(PATH_MAX);
    if (!::getcwd(buffer.data(), buffer.size())) return path;
    std::string cwd = buffer.data();
    if (cwd.back() != '/') cwd += '/';
    return cwd + path;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the file it finally names, which may not exist yet.
std::string ResolveLinks(const std::string& fullPath) {
    std::string current = fullPath;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno == ENOENT) return current;
            ThrowCreateError(fullPath, errno);
        }
        if (!S_ISLNK(info.st_mode)) return current;
        if (hops >= 40) ThrowCreateError(fullPath, ELOOP);
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size) + PATH_MAX);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0) ThrowCreateError(fullPath, errno);
        std::string next(buffer.data(), static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : DirectoryOf(current) + "/" + next;
    }
}

// Writes all of data at the current offset, or at offset when it is not negative.
bool WriteAll(const FileSystemCalls& calls, int fd, std::string_view data, off_t offset = -1) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t wrote = offset < 0 ? calls.write(fd, data.data() + done, data.size() - done)
                                         : calls.pwrite(fd, data.data() + done, data.size() - done,
                                                        offset + static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool ReadAll(int fd, std::string& out) {
    char buffer[1 << 16];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        out.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

// Flushes the folder so that the rename is on disk. A folder the user may write and enter but
// not read cannot be opened for this; the file itself is flushed by then, so the save stands.
void SyncDirectory(const FileSystemCalls& calls, const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const bool synced = calls.fsync(fd) == 0;
    ::close(fd);
    if (!synced) ThrowWriteError();
}

// Reads a list of attribute names through list(buffer, size), which acts as listxattr. A file
// system without extended attributes gives none.
template <typename List>
bool ReadAttributeNames(List list, std::vector<std::string>& names) {
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        std::vector<char> buffer(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : list(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE) continue;  // the list grew meanwhile
        if (got < 0) return false;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            names.emplace_back(buffer.data() + at);
            at += names.back().size() + 1;
        }
        return true;
    }
}

bool ReadAttribute(const std::string& path, const std::string& name, std::string& value) {
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        if (size == 0) return true;
        const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;  // the value grew meanwhile
        if (got < 0) return false;
        value.resize(static_cast<std::size_t>(got));
        return true;
    }
}

// Gives the new file exactly the extended attributes of the target (user attributes, ACLs,
// security labels): copies each one and removes any the new file got from its folder but the
// target lacks. False when that cannot be done, for example an attribute the user may not set.
bool CopyAttributes(const FileSystemCalls& calls, const std::string& target, int fd) {
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!ReadAttributeNames(
            [&](char* list, size_t size) { return ::listxattr(target.c_str(), list, size); },
            wanted) ||
        !ReadAttributeNames([&](char* list, size_t size) { return ::flistxattr(fd, list, size); },
                            present))
        return false;
    for (const std::string& name : present)
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
            calls.fremovexattr(fd, name.c_str()) != 0)
            return false;
    for (const std::string& name : wanted) {
        std::string value;
        if (!ReadAttribute(target, name, value) ||
            calls.fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes the new bytes over the old ones in the file itself; on failure puts the old bytes
// back before reporting.
void SaveInPlace(const std::string& fullPath, const std::string& target, std::string_view text,
                 const FileSystemCalls& calls) {
    bool canRestore = true;
    int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        canRestore = false;  // writable but not readable: the old bytes cannot be kept
        fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) ThrowCreateError(fullPath, errno);
    std::string old;
    if (canRestore && !ReadAll(fd, old)) {
        const int error = errno;
        ::close(fd);
        ThrowCreateError(fullPath, error);
    }
    const bool written = WriteAll(calls, fd, text, 0) &&
                         ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
                         calls.fsync(fd) == 0;
    if (!written) {
        if (canRestore && WriteAll(calls, fd, old, 0))
            if (::ftruncate(fd, static_cast<off_t>(old.size())) == 0) calls.fsync(fd);
        calls.close(fd);
        ThrowWriteError();
    }
    if (calls.close(fd) != 0) ThrowWriteError();
}

}  // namespace

void SaveTextFile(const std::string& path, std::string_view text, const FileSystemCalls& calls) {
    const std::string fullPath = AbsolutePath(path);
    const std::string target = ResolveLinks(fullPath);
    const std::string directory = DirectoryOf(target);

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode)) ThrowCreateError(fullPath, EISDIR);
        // A file the user may not write is refused, never replaced behind the user's back.
        if (::access(target.c_str(), W_OK) != 0) ThrowCreateError(fullPath, errno);
        if (!S_ISREG(info.st_mode) || info.st_nlink > 1 ||
            ::access(directory.c_str(), W_OK | X_OK) != 0)
            return SaveInPlace(fullPath, target, text, calls);
    }

    std::string temp = directory + "/." + BaseNameOf(target) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (exists) return SaveInPlace(fullPath, target, text, calls);
        ThrowCreateError(fullPath, errno);
    }
    auto discard = [&](bool closeIt) {
        if (closeIt) calls.close(fd);
        ::unlink(temp.c_str());
    };
    if (exists) {
        if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
            discard(true);
            return SaveInPlace(fullPath, target, text, calls);
        }
        ::fchmod(fd, info.st_mode & 07777);
    } else {
        ::fchmod(fd, NewFileMode());
    }
    if (!WriteAll(calls, fd, text)) {
        discard(true);
        ThrowWriteError();
    }
    // After the writes, which would clear a file capability. Attributes the new file cannot
    // carry are kept by writing the file itself instead.
    if (exists && !CopyAttributes(calls, target, fd)) {
        discard(true);
        return SaveInPlace(fullPath, target, text, calls);
    }
    if (calls.fsync(fd) != 0) {
        discard(true);
        ThrowWriteError();
    }
    if (calls.close(fd) != 0) {
        discard(false);
        ThrowWriteError();
    }
    if (calls.rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discard(false);
        ThrowCreateError(fullPath, error);
    }
    SyncDirectory(calls, directory);
}

}  // namespace gw
