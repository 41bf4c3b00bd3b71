// The Windows form of the safe save: the same promise as the POSIX one (the file holds either
// all its old bytes or all the new ones), through the Windows calls that keep it.
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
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

// The temporary files of a Save: ".NAME.PID-XXXXXX.saving" beside the file NAME, PID the
// decimal number of the process that writes it and XXXXXX six lowercase hex digits. The number
// tells a later Save whether the one that made the file may still be running.
constexpr std::wstring_view kSavingSuffix = L".saving";

std::wstring FolderOf(const std::wstring& target) {
    const std::size_t slash = target.find_last_of(L'\\');
    return slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
}

std::wstring BaseNameOf(const std::wstring& target) {
    const std::size_t slash = target.find_last_of(L'\\');
    return slash == std::wstring::npos ? target : target.substr(slash + 1);
}

// A name for the new file beside the target that no other file has yet.
std::wstring TemporaryName(const std::wstring& target) {
    static std::mt19937_64 random{std::random_device{}() ^
                                  static_cast<std::uint64_t>(::GetCurrentProcessId())};
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring suffix;
    std::uint64_t bits = random();
    for (int i = 0; i < 6; ++i, bits >>= 4) suffix += kDigits[bits & 15];
    return FolderOf(target) + L"." + BaseNameOf(target) + L"." +
           std::to_wstring(::GetCurrentProcessId()) + L"-" + suffix + std::wstring(kSavingSuffix);
}

// The number of the process that made name when it is a temporary file of a Save of the file
// base, else none.
std::optional<DWORD> SaverOf(std::wstring_view name, std::wstring_view base) {
    if (name.size() < base.size() + 2 || name[0] != L'.' || name.substr(1, base.size()) != base ||
        name[base.size() + 1] != L'.')
        return std::nullopt;
    std::wstring_view rest = name.substr(base.size() + 2);
    std::uint64_t process = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= L'0' && rest[digits] <= L'9' && digits < 10)
        process = process * 10 + static_cast<std::uint64_t>(rest[digits++] - L'0');
    if (digits == 0 || (digits > 1 && rest[0] == L'0') || process > 0xFFFFFFFFULL)
        return std::nullopt;
    rest.remove_prefix(digits);
    if (rest.size() != 1 + 6 + kSavingSuffix.size() || rest[0] != L'-' ||
        rest.substr(7) != kSavingSuffix)
        return std::nullopt;
    for (const wchar_t c : rest.substr(1, 6))
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return std::nullopt;
    return static_cast<DWORD>(process);
}

std::uint64_t Ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Whether the process numbered process may still be the one that made a file at created. It is
// not when no process has that number, when it has ended, or when the process that has it now
// started well after the file was made (the number was given again); a process this one may not
// look at counts as running.
bool MayStillBeSaving(DWORD process, const FILETIME& created) {
    if (process == ::GetCurrentProcessId()) return true;
    const HANDLE handle =
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, process);
    if (!handle) return ::GetLastError() != ERROR_INVALID_PARAMETER;
    bool running = ::WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    FILETIME started{}, ended{}, kernel{}, user{};
    // Two seconds of room for clocks that tell file and process times at different steps.
    constexpr std::uint64_t kRoom = 2ULL * 10'000'000;
    if (running && ::GetProcessTimes(handle, &started, &ended, &kernel, &user) &&
        Ticks(started) > Ticks(created) + kRoom)
        running = false;
    ::CloseHandle(handle);
    return running;
}

// Removes the temporary files that stopped Saves of target left beside it: only those named as
// a Save names them, plain files with one link (no folder, no link of any kind), not read-only,
// that no one has open (a running Save writes its file with no sharing at all, so opening it
// fails) and whose process has ended. Each is removed through the handle that was checked.
void Tidy(const std::wstring& target) {
    const std::wstring folder = FolderOf(target);
    const std::wstring base = BaseNameOf(target);
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::optional<DWORD> process = SaverOf(found.cFileName, base);
        if (!process ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        const std::wstring name = folder + found.cFileName;
        const HANDLE file = ::CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;  // held open: a Save is writing it
        BY_HANDLE_FILE_INFORMATION info{};
        constexpr DWORD kNotOurs =
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY;
        if (::GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & kNotOurs) &&
            info.nNumberOfLinks == 1 && !MayStillBeSaving(*process, info.ftCreationTime)) {
            FILE_DISPOSITION_INFO disposition{};
            disposition.DeleteFile = TRUE;
            ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                         sizeof disposition);
        }
        ::CloseHandle(file);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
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

// The file that path names after every symbolic link (or junction) on the way, so that a Save
// through a link writes the file it points to and the link stays; path itself when it is no
// link. Sets error for a link to nothing (a file that cannot be opened through it).
std::wstring FinalPath(const std::wstring& path, DWORD& error) {
    error = ERROR_SUCCESS;
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const HANDLE file =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = ::GetLastError();
        return path;
    }
    std::wstring named(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(file, named.data(), static_cast<DWORD>(named.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= named.size()) {
        named.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(file, named.data(), static_cast<DWORD>(named.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (length == 0 || length >= named.size()) error = ::GetLastError();
    ::CloseHandle(file);
    if (error != ERROR_SUCCESS) return path;
    named.resize(length);
    // Without the \\?\ prefix it comes with where the path is short, as WidePath gives it.
    if (named.rfind(L"\\\\?\\UNC\\", 0) == 0 && named.size() < MAX_PATH - 32 + 6)
        return L"\\\\" + named.substr(8);
    if (named.rfind(L"\\\\?\\", 0) == 0 && named.size() < MAX_PATH - 32 + 4) return named.substr(4);
    return named;
}

// Writes the file as SaveTextFile says, target being the file that the path shown finally names.
void WriteFile(const std::string& shown, const std::wstring& target, std::string_view text,
               const FileSystemCalls& calls) {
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

}  // namespace

void SaveTextFile(const std::string& path, std::string_view text, const FileSystemCalls& calls) {
    const std::wstring wide = platform::WidePath(path);
    if (wide.empty()) ThrowCreateError(path, ENOENT);
    const std::string shown = ShownPath(wide);
    DWORD error = ERROR_SUCCESS;
    const std::wstring target = FinalPath(wide, error);
    // A link whose file cannot be reached is refused: what it points to is not known here.
    if (error != ERROR_SUCCESS) ThrowCreateError(shown, error);
    // Those that stopped Saves left take room that this one may need.
    Tidy(target);
    WriteFile(shown, target, text, calls);
    Tidy(target);
}

// The Windows save sets no new bytes aside before an in-place write (it writes the old ones
// back when one fails), so there is never an unfinished Save to finish here: only stopped
// Saves' temporary files to remove.
std::optional<UnfinishedSave> TidySaveTemporaries(const std::string& path) {
    const std::wstring wide = platform::WidePath(path);
    DWORD error = ERROR_SUCCESS;
    if (!wide.empty()) Tidy(FinalPath(wide, error));
    return std::nullopt;
}

}  // namespace gw
