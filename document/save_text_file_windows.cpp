// The Windows form of the safe save: the same promise as the POSIX one (the file holds either
// all its old bytes or all the new ones), through the Windows calls that keep it.
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "document/editor_error.h"
#include "document/save_text_file.h"
#include "document/windows_file.h"

namespace gw {

const FileSystemCalls& FileSystemCalls::System() {
    static const FileSystemCalls calls{
        [](void* file, const void* data, unsigned long size, unsigned long* wrote) {
            DWORD done = 0;
            const bool ok = ::WriteFile(file, data, size, &done, nullptr) != 0;
            *wrote = done;
            return ok;
        },
        [](void* file) { return ::FlushFileBuffers(file) != 0; },
        [](void* file) { return ::CloseHandle(file) != 0; },
        [](const wchar_t* target, const wchar_t* replacement) {
            return ::ReplaceFileW(target, replacement, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                  nullptr, nullptr) != 0;
        },
        [](const wchar_t* from, const wchar_t* to) {
            return ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        },
        [](int milliseconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        },
    };
    return calls;
}

namespace {

[[noreturn]] void ThrowCreateError(const std::string& path, int errorNumber) {
    throw EditorError("Cannot create file \"" + path + "\". " + SystemErrorText(errorNumber));
}

[[noreturn]] void ThrowCreateError(const std::string& path, DWORD error) {
    ThrowCreateError(path, platform::ErrnoFromWindowsError(error));
}

[[noreturn]] void ThrowWriteError() { throw EditorError("Stream write error"); }

[[noreturn]] void ThrowBusy(const std::string& path) {
    throw EditorError("文件“" + path + "”正被其他程序使用，未保存。");
}

// Another program's open handle (without delete sharing) blocks a replace with one of these;
// it usually goes away within moments (a virus scanner), so the replace is tried again.
bool IsBusy(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED ||
           error == ERROR_USER_MAPPED_FILE;
}

constexpr int kBusyTries = 20;
constexpr int kBusyPauseMs = 50;

// The path as the messages show it: absolute, with the system's separators, without the
// \\?\ prefix that long paths get.
std::string ShownPath(const std::wstring& wide) {
    std::wstring shown = wide;
    if (shown.rfind(L"\\\\?\\UNC\\", 0) == 0)
        shown = L"\\\\" + shown.substr(8);
    else if (shown.rfind(L"\\\\?\\", 0) == 0)
        shown = shown.substr(4);
    const int length = ::WideCharToMultiByte(
        CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()), text.data(),
                              length, nullptr, nullptr);
    return text;
}

bool WriteAll(const FileSystemCalls& calls, HANDLE file, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const std::size_t rest = data.size() - done;
        const unsigned long piece =
            rest < (1UL << 30) ? static_cast<unsigned long>(rest) : 1UL << 30;
        unsigned long wrote = 0;
        if (!calls.write(file, data.data() + done, piece, &wrote) || wrote == 0) return false;
        done += wrote;
    }
    return true;
}

bool ReadAll(HANDLE file, std::string& out) {
    char buffer[1 << 16];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) return false;
        if (got == 0) return true;
        out.append(buffer, got);
    }
}

bool Rewind(HANDLE file) {
    LARGE_INTEGER start{};
    return ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
}

// Writes the new bytes over the old ones in the file itself (a file with more than one hard
// link, which a replace would split); on failure puts the old bytes back before reporting.
void SaveInPlace(const std::string& shown, const std::wstring& target, std::string_view text,
                 const FileSystemCalls& calls) {
    const HANDLE file = ::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) ThrowBusy(shown);
        ThrowCreateError(shown, error);
    }
    std::string old;
    if (!ReadAll(file, old)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(file);
        ThrowCreateError(shown, error);
    }
    const bool written =
        Rewind(file) && WriteAll(calls, file, text) && ::SetEndOfFile(file) && calls.flush(file);
    if (!written) {
        if (Rewind(file) && WriteAll(calls, file, old) && ::SetEndOfFile(file)) calls.flush(file);
        calls.close(file);
        ThrowWriteError();
    }
    if (!calls.close(file)) ThrowWriteError();
}

// A name for the new file beside the target that no other file has yet.
std::wstring TemporaryName(const std::wstring& target) {
    static std::mt19937_64 random{std::random_device{}() ^
                                  static_cast<std::uint64_t>(::GetCurrentProcessId())};
    const std::size_t slash = target.find_last_of(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    const std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring suffix;
    std::uint64_t bits = random();
    for (int i = 0; i < 6; ++i, bits >>= 4) suffix += kDigits[bits & 15];
    return folder + L"." + base + L"." + suffix;
}

// ERROR_SHARING_VIOLATION while another program has the file open in a way that forbids
// deleting or renaming it (the game, a virus scanner), else ERROR_SUCCESS.
DWORD HeldOpenError(const std::wstring& target) {
    const HANDLE probe = ::CreateFileW(target.c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        return ERROR_SUCCESS;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? error
                                                                             : ERROR_SUCCESS;
}

bool NameNotTaken(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME || error == ERROR_FILENAME_EXCED_RANGE;
}

// Gives the replaced file the attributes the old one had (hidden, system, archive, not
// indexed), which ReplaceFileW does on Windows itself but not every implementation does.
void KeepAttributes(const std::wstring& target, DWORD old) {
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD now = ::GetFileAttributesW(target.c_str());
    if (now == INVALID_FILE_ATTRIBUTES || (now & kKept) == (old & kKept)) return;
    const DWORD wanted =
        (now & ~kKept & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_OFFLINE)) | (old & kKept);
    ::SetFileAttributesW(target.c_str(), wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

void SaveTextFile(const std::string& path, std::string_view text, const FileSystemCalls& calls) {
    const std::wstring target = platform::WidePath(path);
    if (target.empty()) ThrowCreateError(path, ENOENT);
    const std::string shown = ShownPath(target);

    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) ThrowCreateError(shown, EISDIR);
        // A read-only file is refused, never replaced behind the user's back.
        if (attributes & FILE_ATTRIBUTE_READONLY) ThrowCreateError(shown, EACCES);
        const HANDLE file = ::CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        BY_HANDLE_FILE_INFORMATION info{};
        const bool known =
            file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &info);
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
        if (known && info.nNumberOfLinks > 1) return SaveInPlace(shown, target, text, calls);
    } else {
        // A missing folder is reported when the new file cannot be made in it.
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            ThrowCreateError(shown, error);
    }

    // Not inherited by child processes (no security attributes asking for it), created only if
    // no file has the name, and shared with no one while it is written.
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 100 && file == INVALID_HANDLE_VALUE; ++tries) {
        temp = TemporaryName(target);
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (exists) return SaveInPlace(shown, target, text, calls);
        ThrowCreateError(shown, error);
    }
    auto discard = [&](bool closeIt) {
        if (closeIt) calls.close(file);
        ::DeleteFileW(temp.c_str());
    };
    if (!WriteAll(calls, file, text) || !calls.flush(file)) {
        discard(true);
        ThrowWriteError();
    }
    if (!calls.close(file)) {
        discard(false);
        ThrowWriteError();
    }
    for (int tries = 1;; ++tries) {
        // ReplaceFileW keeps the target's security and creation time; a new file gets the
        // folder's defaults through the move. A target that another program holds open without
        // delete sharing is found before the replace is tried, which then cannot stop half way.
        const DWORD busy = exists ? HeldOpenError(target) : ERROR_SUCCESS;
        if (busy == ERROR_SUCCESS && (exists ? calls.replace(target.c_str(), temp.c_str())
                                             : calls.move(temp.c_str(), target.c_str()))) {
            if (exists) KeepAttributes(target, attributes);
            return;
        }
        const DWORD error = busy != ERROR_SUCCESS ? busy : ::GetLastError();
        if (exists && busy == ERROR_SUCCESS && NameNotTaken(error)) {
            // The target was there a moment ago: the replace could not take its name (Wine's,
            // for one, takes none longer than 260 characters). The move replaces it as
            // atomically, keeping what the folder gives new files in place of its security.
            if (calls.move(temp.c_str(), target.c_str())) {
                KeepAttributes(target, attributes);
                return;
            }
            const DWORD moveError = ::GetLastError();
            discard(false);
            ThrowCreateError(shown, moveError);
        }
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            // The old file is gone and the new one still has its temporary name: it is the
            // only copy of the text now, so it is moved into place, or kept if it cannot be.
            if (calls.move(temp.c_str(), target.c_str())) return;
            ThrowCreateError(shown, ::GetLastError());
        }
        if (!IsBusy(error) || tries >= kBusyTries) {
            discard(false);
            if (IsBusy(error)) ThrowBusy(shown);
            ThrowCreateError(shown, error);
        }
        calls.pause(kBusyPauseMs);
    }
}

// The Windows save sets no new bytes aside before an in-place write (it writes the old ones
// back when one fails), so there is never an unfinished Save to finish here.
std::optional<UnfinishedSave> TidySaveTemporaries(const std::string&) { return std::nullopt; }

}  // namespace gw
