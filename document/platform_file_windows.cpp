/*
 * Implements the platform file calls for Windows. A UTF-8 path is turned into an absolute UTF-16
 * path and opened with CreateFileW with every sharing mode, and FileFacts is filled from the open
 * handle's own information. OpenForReading keeps only disk files that are not folders and hands
 * the handle to a C runtime descriptor, so callers read and close it as on POSIX. One table turns
 * every Windows error into an errno value.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <vector>

#include "document/platform_file.h"
#include "document/windows_file.h"

namespace gw::platform {

namespace {

// Both 64-bit values are joined from two 32-bit halves, the high one shifted up by 32. regular is
// left as it was, because FactsOf sets it once the handle's type is known.
void FillFacts(const BY_HANDLE_FILE_INFORMATION& info, FileFacts& facts) {
    facts.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.device = info.dwVolumeSerialNumber;
    facts.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const std::uint64_t written =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime;
    facts.modifiedNs = static_cast<std::int64_t>(written);  // 100-ns steps, only compared
    facts.links = info.nNumberOfLinks;
}

// Opens path for reading with every sharing mode, so that the game or an editor may go on
// writing, renaming or deleting it; folders open too (for their facts).
HANDLE OpenShared(const std::string& path) {
    const std::wstring wide = WidePath(path);
    // An empty path, or one that is not valid UTF-8, converts to nothing and is reported as an
    // invalid name, which ErrnoFromWindowsError maps to ENOENT.
    if (wide.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // FILE_FLAG_BACKUP_SEMANTICS is what lets a folder open at all, so that its facts can be read
    // and OpenForReading can answer EISDIR.
    return ::CreateFileW(wide.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Facts of an open handle; regular means a file on disk (not a folder, device or pipe).
bool FactsOf(HANDLE handle, FileFacts& facts) {
    BY_HANDLE_FILE_INFORMATION info{};
    // A pipe, console or other non-disk handle gives all-false facts and success, so
    // OpenForReading answers ENODEV for it.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        facts = FileFacts{};
        return true;
    }
    if (!::GetFileInformationByHandle(handle, &info)) return false;
    FillFacts(info, facts);
    facts.regular = !facts.directory;
    return true;
}

}  // namespace

std::wstring WidePath(const std::string& path) {
    if (path.empty()) return {};
    // The conversion is strict: an invalid UTF-8 sequence makes this measuring call return 0, and
    // the result is empty. The second call fills a string of exactly the measured length.
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                             static_cast<int>(path.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                          wide.data(), length);
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    // Made absolute first: the \\?\ form takes no relative path and no "." or "..".
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    // Whenever GetFullPathNameW fails, the converted path is used as it stands.
    if (needed == 0) return wide;
    std::wstring full(needed, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    // The first call counts the terminating null and the second does not, so a result of needed or
    // more means the buffer did not hold the full path.
    if (got == 0 || got >= needed) return wide;
    full.resize(got);
    if (full.size() < MAX_PATH - 32) return full;  // 32: room for the temporary name's suffix
    // A long path gets the long-path prefix: \\server\share\a becomes \\?\UNC\server\share\a, and
    // C:\a becomes \\?\C:\a.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// Maps the Windows codes these calls meet onto POSIX values. A bad name counts as not found, a
// sharing or lock conflict counts as denied access, and any unlisted code counts as EIO.
int ErrnoFromWindowsError(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
        case ERROR_CURRENT_DIRECTORY: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return ENOMEM;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_DIRECTORY: return ENOTDIR;
        case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
        default: return EIO;
    }
}

int OpenForReading(const std::string& path, FileFacts& facts) {
    const HANDLE handle = OpenShared(path);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoFromWindowsError(::GetLastError());
        return -1;
    }
    int error = 0;
    // The checks run in order: a failure to read facts comes first, then a folder gives EISDIR,
    // then anything that is not a disk file gives ENODEV.
    if (!FactsOf(handle, facts))
        error = ErrnoFromWindowsError(::GetLastError());
    else if (facts.directory)
        error = EISDIR;
    else if (!facts.regular)
        error = ENODEV;
    if (error != 0) {
        ::CloseHandle(handle);
        errno = error;
        return -1;
    }
    // The descriptor owns the handle from here on: close() closes both.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    // When no descriptor can be made, the handle still belongs here and is closed, and the failure
    // is reported as EMFILE.
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

bool Examine(const std::string& path, FileFacts& facts) {
    const HANDLE handle = OpenShared(path);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoFromWindowsError(::GetLastError());
        return false;
    }
    const bool known = FactsOf(handle, facts);
    // errno is taken before CloseHandle, so that the close cannot change the error reported.
    if (!known) errno = ErrnoFromWindowsError(::GetLastError());
    ::CloseHandle(handle);
    return known;
}

long long ReadSome(int fd, char* buffer, std::size_t size) {
    // _read takes an unsigned count and returns an int, so a single call asks for at most 1 GiB.
    constexpr std::size_t kMost = std::size_t{1} << 30;
    return ::_read(fd, buffer, static_cast<unsigned>(size < kMost ? size : kMost));
}

}  // namespace gw::platform
