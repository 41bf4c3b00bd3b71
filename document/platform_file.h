#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The few file-system calls whose form differs between POSIX and Windows, behind one interface
// so that reading, stamping and recovery share their logic on both. Paths are UTF-8 on
// Windows (converted to UTF-16 for the system) and the local bytes on POSIX. Failures set errno
// to its POSIX meaning on both (ENOENT, EACCES, EISDIR, ENODEV, ...), so the messages built on
// them read the same.
namespace gw::platform {

// What the system says of a file: its identity (device and inode on POSIX, volume serial
// number and file index on Windows), 64-bit size, modification time (nanoseconds on POSIX,
// 100-nanosecond steps on Windows; only compared, never shown) and number of hard links.
struct FileFacts {
    bool regular = false;
    bool directory = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t links = 0;
};

// Opens the file at path for reading in binary mode, without blocking and without letting
// child processes inherit it, and fills facts from the opened file itself. Only regular files
// are opened: a folder fails with EISDIR, anything else (a FIFO, a device such as NUL) with
// ENODEV. Returns a descriptor for read() and close(), or -1 with errno set.
int OpenForReading(const std::string& path, FileFacts& facts);

// The facts of the file at path, following links; false with errno set when it cannot be
// examined (ENOENT when it does not exist).
bool Examine(const std::string& path, FileFacts& facts);

// The characters that end a folder's name in a path: "/" on POSIX, "/" and "\" on Windows.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// Reads up to size bytes at the descriptor's position: the count read, 0 at the end, -1 with
// errno set. A request beyond what one system call takes is shortened.
long long ReadSome(int fd, char* buffer, std::size_t size);

}  // namespace gw::platform
