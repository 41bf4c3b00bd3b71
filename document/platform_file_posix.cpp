#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "document/platform_file.h"

namespace gw::platform {

namespace {

void FillFacts(const struct stat& info, FileFacts& facts) {
    facts.regular = S_ISREG(info.st_mode);
    facts.directory = S_ISDIR(info.st_mode);
    facts.device = static_cast<std::uint64_t>(info.st_dev);
    facts.inode = static_cast<std::uint64_t>(info.st_ino);
    facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 +
                       static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    facts.links = static_cast<std::uint64_t>(info.st_nlink);
}

}  // namespace

int OpenForReading(const std::string& path, FileFacts& facts) {
    // Non-blocking, so that a FIFO cannot hang the window; the type is tested on the opened
    // file itself, so nothing can swap the file between the test and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = ENODEV;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    FillFacts(info, facts);
    return fd;
}

bool Examine(const std::string& path, FileFacts& facts) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return false;
    FillFacts(info, facts);
    return true;
}

long long ReadSome(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size < SSIZE_MAX ? size : SSIZE_MAX);
}

}  // namespace gw::platform
