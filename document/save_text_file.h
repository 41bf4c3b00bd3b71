#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

#ifdef _WIN32
// The system calls through which saving writes on Windows, so that tests can make any of them
// fail. Each acts as the Windows call of its name (handles as void*, wide paths), returning
// false with the thread's last error set on failure.
struct FileSystemCalls {
    std::function<bool(void* file, const void* data, unsigned long size, unsigned long* wrote)>
        write;
    std::function<bool(void* file)> flush;
    std::function<bool(void* file)> close;
    std::function<bool(const wchar_t* target, const wchar_t* replacement)> replace;
    std::function<bool(const wchar_t* from, const wchar_t* to)> move;
    // Waits between tries of a replace that another program's open handle blocks.
    std::function<void(int milliseconds)> pause;

    static const FileSystemCalls& System();
};
#else
// The system calls through which saving writes, so that tests can make any of them fail.
struct FileSystemCalls {
    std::function<ssize_t(int fd, const void* data, size_t size)> write;
    std::function<ssize_t(int fd, const void* data, size_t size, off_t offset)> pwrite;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(int fd, const char* name, const void* value, size_t size, int flags)>
        fsetxattr;
    std::function<int(int fd, const char* name)> fremovexattr;

    static const FileSystemCalls& System();
};
#endif

// Writes text to the file at path so that the file holds either all its old bytes or all the
// new ones, whatever fails. The text goes to a new file in the target's folder, which is
// flushed to disk and renamed over the target (keeping its mode, owner, group and extended
// attributes), and the folder is flushed where it can be opened; a symbolic link stays a link
// and the file it finally points to is replaced. Where a rename would change what the user
// relies on (more than one hard link, an owner or an extended attribute that cannot be kept, a
// folder that takes no new file) the file is written in place and its old bytes are written
// back if that fails; before it does, the new bytes are set aside in a temporary file beside it,
// so that a Save stopped halfway (the program killed, the machine off) can still be finished
// (see TidySaveTemporaries). Every temporary file a Save makes is named ".NAME.XXXXXX.saving" or
// ".NAME.XXXXXX.in-place" beside the file NAME, and a Save, as it ends, removes those of earlier
// Saves of the same file that were stopped (on Windows the name is ".NAME.PID-XXXXXX.saving", PID
// the number of the process that writes it). On Windows the new file replaces the target through
// ReplaceFileW, which keeps its attributes, security and creation time; a file with the
// read-only attribute is refused, and a target that another program holds open is tried again
// for about a second, then reported ("文件“PATH”正被其他程序使用，未保存。") with no new file left
// behind. Throws EditorError: "Cannot create file ..." when the
// file cannot be created or is not writable, "Stream write error" when writing or flushing fails.
void SaveTextFile(const std::string& path, std::string_view text,
                  const FileSystemCalls& calls = FileSystemCalls::System());

// The new bytes of a Save that wrote a file in place and was stopped after it had set them aside
// but before the file held them all, so that the file may hold a mix of old and new bytes.
struct UnfinishedSave {
    std::string keptFile;  // the temporary file that holds them
    std::string text;      // the bytes the file was to get
};

// Removes the temporary files that stopped Saves of the file at path left beside it: only those
// named as a Save names them, regular files of this user with one link, that no running Save
// holds (each Save holds a lock on its temporary file while it works, which the system drops
// when the process ends; on Windows a Save's file is open with no sharing while it is written,
// and its process is running until the replace). One that holds the finished new bytes of an
// in-place write while the file holds neither its old bytes nor those is kept, and the newest such
// is returned: writing its text with SaveTextFile finishes that Save and removes it, as any later
// Save does.
std::optional<UnfinishedSave> TidySaveTemporaries(const std::string& path);

}  // namespace gw
