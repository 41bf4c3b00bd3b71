#include "document/save_text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "document/editor_error.h"
#include "document/file_stamp.h"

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

// The temporary files of a Save: ".NAME.XXXXXX" and one of these beside the file NAME. One made
// for a rename holds the new bytes alone; one made for an in-place write holds a header and the
// new bytes (see KeptCopyBytes).
constexpr std::string_view kSavingSuffix = ".saving";
constexpr std::string_view kInPlaceSuffix = ".in-place";
constexpr std::string_view kKeptCopyMagic = "grabwell-editor in-place 1";

// The suffix of name when it is a temporary file of a Save of the file base, else empty.
std::string_view TemporarySuffix(std::string_view name, std::string_view base) {
    if (name.size() < base.size() + 9 || name[0] != '.' || name.substr(1, base.size()) != base ||
        name[base.size() + 1] != '.')
        return {};
    const std::string_view rest = name.substr(base.size() + 2);
    for (std::size_t i = 0; i < 6; ++i)
        if (!std::isalnum(static_cast<unsigned char>(rest[i]))) return {};
    const std::string_view suffix = rest.substr(6);
    return suffix == kSavingSuffix || suffix == kInPlaceSuffix ? suffix : std::string_view();
}

// Creates a temporary file beside target and locks it for as long as the returned descriptor (or
// a duplicate of it) stays open, so that no other Save takes it for a stopped one. -1 with errno
// when the folder takes no new file.
int CreateTemporary(const std::string& target, std::string_view suffix, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = DirectoryOf(target) + "/." + BaseNameOf(target) + ".XXXXXX" + std::string(suffix);
        const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
        if (fd < 0) return -1;
        // Another Save may have found the file before the lock and removed it as left over:
        // a file that is locked and still under its name is this Save's alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);
            continue;
        }
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && ::lstat(name.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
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

// The header of a kept copy: the size and hash of the file's old bytes (when they could be read)
// and of the new bytes that follow it.
//   grabwell-editor in-place 1
//   old <1 or 0> <size> <hash>
//   new <size> <hash>
//   <an empty line, then the new bytes>
std::string KeptCopyHeader(const std::string* old, std::string_view text) {
    std::string header(kKeptCopyMagic);
    header += "\nold " + std::string(old ? "1 " : "0 ") + std::to_string(old ? old->size() : 0) +
              ' ' + std::to_string(old ? TextHash(*old) : 0) + "\nnew " +
              std::to_string(text.size()) + ' ' + std::to_string(TextHash(text)) + "\n\n";
    return header;
}

struct KeptCopy {
    bool oldKnown = false;
    std::uint64_t oldSize = 0, oldHash = 0;
    std::uint64_t newSize = 0, newHash = 0;
    std::string_view text;
};

// The kept copy in bytes, or none when its header is cut off or its new bytes are not all there.
std::optional<KeptCopy> ParseKeptCopy(std::string_view bytes) {
    const std::size_t end = bytes.find("\n\n");
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view header = bytes.substr(0, end + 1);
    KeptCopy kept;
    const auto expect = [&](std::string_view word) {
        if (header.substr(0, word.size()) != word) return false;
        header.remove_prefix(word.size());
        return true;
    };
    const auto number = [&](std::uint64_t& value) {
        const auto [at, error] =
            std::from_chars(header.data(), header.data() + header.size(), value);
        if (error != std::errc()) return false;
        header.remove_prefix(static_cast<std::size_t>(at - header.data()));
        return true;
    };
    std::uint64_t known = 0;
    if (!expect(kKeptCopyMagic) || !expect("\nold ") || !number(known) || !expect(" ") ||
        !number(kept.oldSize) || !expect(" ") || !number(kept.oldHash) || !expect("\nnew ") ||
        !number(kept.newSize) || !expect(" ") || !number(kept.newHash) || header != "\n")
        return std::nullopt;
    kept.oldKnown = known == 1;
    kept.text = bytes.substr(end + 2);
    if (kept.text.size() != kept.newSize || TextHash(kept.text) != kept.newHash)
        return std::nullopt;
    return kept;
}

// Closes a temporary file's descriptor (ending its lock) and removes it; for a file that was
// renamed into place, only closes it.
class Temporary {
public:
    Temporary(std::string name, int lockFd) : name_(std::move(name)), lockFd_(lockFd) {}
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (!renamed_) ::unlink(name_.c_str());
        if (lockFd_ >= 0) ::close(lockFd_);
    }
    const std::string& Name() const { return name_; }
    void Renamed() { renamed_ = true; }

private:
    std::string name_;
    int lockFd_;
    bool renamed_ = false;
};

// Sets the new bytes aside beside target before the file itself is written: a kept copy, written
// and flushed, that stays locked while the returned object lives. None when it cannot be made
// there (a folder that takes no new file, a full disk); the file is then written without one.
std::unique_ptr<Temporary> KeepNewBytes(const FileSystemCalls& calls, const std::string& target,
                                        const std::string* old, std::string_view text) {
    std::string name;
    const int fd = CreateTemporary(target, kInPlaceSuffix, name);
    if (fd < 0) return nullptr;
    auto kept = std::make_unique<Temporary>(name, fd);
    if (!WriteAll(calls, fd, KeptCopyHeader(old, text)) || !WriteAll(calls, fd, text) ||
        calls.fsync(fd) != 0)
        return nullptr;
    // Its name on disk too, so that it is found after the machine stopped; without that it still
    // serves a program that was killed.
    const int folder = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        calls.fsync(folder);
        ::close(folder);
    }
    return kept;
}

// Writes the new bytes over the old ones in the file itself; on failure puts the old bytes
// back before reporting. The new bytes are kept beside it meanwhile where that can be done, so
// that a Save stopped halfway can be finished from them.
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
    const std::unique_ptr<Temporary> kept =
        KeepNewBytes(calls, target, canRestore ? &old : nullptr, text);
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

enum class TidyMode {
    kKeepUnfinished,  // keeps and returns a kept copy that may still be needed
    kRemoveAll,       // after a Save that succeeded: the file holds what the user wants now
};

std::optional<UnfinishedSave> Tidy(const std::string& target, TidyMode mode) {
    const std::string directory = DirectoryOf(target);
    const std::string base = BaseNameOf(target);
    DIR* folder = ::opendir(directory.c_str());
    if (!folder) return std::nullopt;
    std::optional<UnfinishedSave> unfinished;
    struct timespec unfinishedTime {};
    std::optional<std::string> targetBytes;  // read once, when a kept copy is found
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view suffix = TemporarySuffix(entry->d_name, base);
        if (suffix.empty()) continue;
        const std::string name = directory + "/" + entry->d_name;
        const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        // Only this user's own, and none that a running Save holds (or whose lock cannot be
        // tried: then nothing tells).
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
            info.st_nlink != 1 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        bool keep = false;
        std::string bytes;
        if (suffix == kInPlaceSuffix && mode == TidyMode::kKeepUnfinished && ReadAll(fd, bytes)) {
            if (const std::optional<KeptCopy> kept = ParseKeptCopy(bytes)) {
                if (!targetBytes) {
                    targetBytes.emplace();
                    const int targetFd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                    if (targetFd < 0 || !ReadAll(targetFd, *targetBytes)) targetBytes.reset();
                    if (targetFd >= 0) ::close(targetFd);
                }
                // A file that cannot be read cannot be told finished: the copy stays, unoffered.
                keep = true;
                if (targetBytes) {
                    const std::uint64_t hash = TextHash(*targetBytes);
                    const bool isNew =
                        targetBytes->size() == kept->newSize && hash == kept->newHash;
                    const bool isOld = kept->oldKnown && targetBytes->size() == kept->oldSize &&
                                       hash == kept->oldHash;
                    keep = !isNew && !isOld;
                    const bool newer = info.st_mtim.tv_sec > unfinishedTime.tv_sec ||
                                       (info.st_mtim.tv_sec == unfinishedTime.tv_sec &&
                                        info.st_mtim.tv_nsec > unfinishedTime.tv_nsec);
                    if (keep && (!unfinished || newer)) {
                        unfinished = UnfinishedSave{name, std::string(kept->text)};
                        unfinishedTime = info.st_mtim;
                    }
                }
            }
        }
        struct stat named {};
        if (!keep && ::lstat(name.c_str(), &named) == 0 && named.st_dev == info.st_dev &&
            named.st_ino == info.st_ino)
            ::unlink(name.c_str());
        ::close(fd);
    }
    ::closedir(folder);
    return unfinished;
}

// Writes the file as SaveTextFile says, target being the file that path finally names.
void WriteFile(const std::string& fullPath, const std::string& target, std::string_view text,
               const FileSystemCalls& calls) {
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

    std::string temp;
    const int fd = CreateTemporary(target, kSavingSuffix, temp);
    if (fd < 0) {
        if (exists) return SaveInPlace(fullPath, target, text, calls);
        ThrowCreateError(fullPath, errno);
    }
    // Holds the lock past the close that reports the write, until the rename.
    Temporary held(temp, ::dup(fd));
    auto discard = [&](bool closeIt) {
        if (closeIt) calls.close(fd);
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
    held.Renamed();
    SyncDirectory(calls, directory);
}

}  // namespace

void SaveTextFile(const std::string& path, std::string_view text, const FileSystemCalls& calls) {
    const std::string fullPath = AbsolutePath(path);
    const std::string target = ResolveLinks(fullPath);
    // Those that stopped Saves left take room that this one may need.
    Tidy(target, TidyMode::kKeepUnfinished);
    WriteFile(fullPath, target, text, calls);
    Tidy(target, TidyMode::kRemoveAll);
}

std::optional<UnfinishedSave> TidySaveTemporaries(const std::string& path) {
    try {
        return Tidy(ResolveLinks(AbsolutePath(path)), TidyMode::kKeepUnfinished);
    } catch (const EditorError&) {
        return std::nullopt;  // a path that cannot be followed has no temporaries to find
    }
}

}  // namespace gw
