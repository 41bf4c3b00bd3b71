#include "document/save_text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "document/editor_error.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The message of the EditorError that fn throws, or "ok".
std::string Outcome(const std::function<void()>& fn) {
    try {
        fn();
        return "ok";
    } catch (const EditorError& e) {
        return e.what();
    }
}

// Runs fn in a child process, optionally as the unprivileged user "nobody" (root writes
// anywhere, so permission cases only mean something without root), and returns its Outcome.
std::string OutcomeInChild(const std::function<void()>& fn, bool dropRoot) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (dropRoot && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const std::string result = Outcome(fn);
        if (::write(pipeFds[1], result.data(), result.size()) < 0) ::_exit(4);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed with status " + std::to_string(status);
    return result;
}

class SavingFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) /
              ("save_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Open to everyone, so that the unprivileged child can work in it.
        fs::permissions(dir, fs::perms::all);
        target = (dir / "Grabwell.ini").string();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::all, ignored);
        fs::remove_all(dir, ignored);
    }
    // Names in the folder other than the expected ones: no temporary file may stay behind.
    int EntriesInFolder() const {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++count;
        return count;
    }

    fs::path dir;
    std::string target;
    const std::string oldBytes = "[old]\r\nCode=\"abc\"\r\n";
    const std::string newBytes = "[new]\r\nDescription=\xFF\x63\x34 Dropped!\r\n\r\n";
    // Longer than every file size limit of the fault table.
    const std::string bigNewBytes = [] {
        std::string text;
        while (text.size() < (100u << 10))
            text += "[new]\r\nDescription=\xFF\x63\x34 Dropped!\r\n\r\n";
        return text;
    }();
};

TEST_F(SavingFiles, CreatesANewFileWithTheUsualMode) {
    ASSERT_EQ(Outcome([&] { SaveTextFile(target, newBytes); }), "ok");
    EXPECT_EQ(ReadBytes(target), newBytes);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0666 & ~mask));
    EXPECT_EQ(EntriesInFolder(), 1);
}

TEST_F(SavingFiles, ReplacesAnExistingFileKeepingItsMode) {
    WriteBytes(target, oldBytes + oldBytes + oldBytes);  // longer than the new text
    fs::permissions(target, static_cast<fs::perms>(0640));
    ASSERT_EQ(Outcome([&] { SaveTextFile(target, newBytes); }), "ok");
    EXPECT_EQ(ReadBytes(target), newBytes);
    EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0640));
    EXPECT_EQ(EntriesInFolder(), 1);
}

TEST_F(SavingFiles, ALinkChainStaysAndItsFinalFileGetsTheText) {
    fs::create_directories(dir / "real");
    const std::string real = (dir / "real" / "file.ini").string();
    WriteBytes(real, oldBytes);
    fs::create_symlink("real/file.ini", dir / "second");
    fs::create_symlink(dir / "second", dir / "first");
    ASSERT_EQ(Outcome([&] { SaveTextFile((dir / "first").string(), newBytes); }), "ok");
    EXPECT_TRUE(fs::is_symlink(dir / "first"));
    EXPECT_TRUE(fs::is_symlink(dir / "second"));
    EXPECT_EQ(ReadBytes(real), newBytes);
}

TEST_F(SavingFiles, AFileWithTwoHardLinksIsWrittenInPlace) {
    WriteBytes(target, oldBytes);
    const std::string other = (dir / "other.ini").string();
    fs::create_hard_link(target, other);
    ASSERT_EQ(Outcome([&] { SaveTextFile(target, newBytes); }), "ok");
    EXPECT_EQ(ReadBytes(other), newBytes);
    EXPECT_EQ(fs::hard_link_count(target), 2u);
}

// Where the save goes in a fault case.
enum class Target {
    kNewFile,     // no file yet: afterwards there must still be none
    kExisting,    // replaced through a new file and a rename
    kHardLinked,  // a second link forces writing in place
    kReadOnly,    // mode 0444, saved by an ordinary user
    // Mode 0444, owned by the ordinary user who saves it, in a folder that user may write: only
    // the refusal itself keeps the file from being replaced by a rename.
    kReadOnlyOwnFile,
    kInLockedFolder,  // the folder takes no new file (0555), saved by an ordinary user: in place
    kInUnreadableFolder,  // the folder may be written and entered but not read (0333), saved
                          // by the ordinary user owning the file: by rename
    kDirectory,
    kMissingFolder,
};

// Each case breaks one step of saving; afterwards the file must hold exactly its old bytes (or
// still not exist), the error must be the one the user is shown, and nothing else may be left
// in the folder.
struct FaultCase {
    const char* name;
    Target target;
    std::function<void(FileSystemCalls&)> breakIt;
    long fileSizeLimit;   // >= 0: save in a child process under RLIMIT_FSIZE, a full disk
    const char* message;  // "" for "Cannot create file" with the path and the system's reason
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class SavingUnderFaults : public SavingFiles, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SavingUnderFaults, LeavesTheOldBytes) {
    const FaultCase& c = GetParam();
    std::string path = target;
    bool asUser = false;
    int expectedEntries = 1;
    switch (c.target) {
        case Target::kNewFile: expectedEntries = 0; break;
        case Target::kExisting: WriteBytes(target, oldBytes); break;
        case Target::kHardLinked:
            WriteBytes(target, oldBytes);
            fs::create_hard_link(target, dir / "link.ini");
            expectedEntries = 2;
            break;
        case Target::kReadOnly:
            WriteBytes(target, oldBytes);
            fs::permissions(target, static_cast<fs::perms>(0444));
            asUser = true;
            break;
        case Target::kReadOnlyOwnFile:
            WriteBytes(target, oldBytes);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
            }
            fs::permissions(target, static_cast<fs::perms>(0444));
            asUser = true;
            break;
        case Target::kInLockedFolder:
            WriteBytes(target, oldBytes);
            fs::permissions(target, fs::perms::all);
            fs::permissions(dir, static_cast<fs::perms>(0555));
            asUser = true;
            break;
        case Target::kInUnreadableFolder:
            WriteBytes(target, oldBytes);
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
            }
            fs::permissions(dir, static_cast<fs::perms>(0333));
            asUser = true;
            break;
        case Target::kDirectory: fs::create_directory(target); break;
        case Target::kMissingFolder:
            path = (dir / "missing" / "x.ini").string();
            expectedEntries = 0;
            break;
    }
    FileSystemCalls calls = FileSystemCalls::System();
    if (c.breakIt) c.breakIt(calls);
    const std::string text = bigNewBytes;
    const auto save = [&] { SaveTextFile(path, text, calls); };
    std::string outcome;
    if (c.fileSizeLimit >= 0 || asUser) {
        const long limit = c.fileSizeLimit;
        outcome = OutcomeInChild(
            [&] {
                if (limit >= 0) {
                    // The write past the limit then fails with EFBIG instead of killing us.
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
                    ::setrlimit(RLIMIT_FSIZE, &size);
                }
                save();
            },
            asUser);
    } else {
        outcome = Outcome(save);
    }
    if (*c.message) {
        EXPECT_EQ(outcome, c.message);
    } else {
        EXPECT_EQ(outcome.rfind("Cannot create file \"" + path + "\". ", 0), 0u) << outcome;
    }
    EXPECT_EQ(text, bigNewBytes);  // the document's text is untouched
    if (c.target == Target::kDirectory) {
        EXPECT_TRUE(fs::is_directory(target));
    } else if (expectedEntries == 0) {
        EXPECT_FALSE(fs::exists(path));
    } else {
        EXPECT_EQ(ReadBytes(target), oldBytes);
    }
    fs::permissions(dir, fs::perms::all);
    EXPECT_EQ(EntriesInFolder(), expectedEntries);
}

// A writer that fails once `budget` bytes have gone out, as a full disk does.
std::function<void(FileSystemCalls&)> FailAfter(std::size_t budget) {
    return [budget](FileSystemCalls& calls) {
        auto left = std::make_shared<std::size_t>(budget);
        auto limit = [left](size_t size) {
            if (*left == 0) {
                errno = ENOSPC;
                return size_t{0};
            }
            const size_t allowed = std::min(size, *left);
            *left -= allowed;
            return allowed;
        };
        calls.write = [limit](int fd, const void* data, size_t size) -> ssize_t {
            const size_t allowed = limit(size);
            return allowed == 0 ? -1 : ::write(fd, data, allowed);
        };
    };
}

// Lets the new text out up to `budget` bytes and then fails once, so that writing the old
// bytes back afterwards succeeds: a disk that fills while the file is written in place.
std::function<void(FileSystemCalls&)> FailOnceAfter(std::size_t budget) {
    return [budget](FileSystemCalls& calls) {
        auto failed = std::make_shared<bool>(false);
        calls.pwrite = [budget, failed](int fd, const void* data, size_t size,
                                        off_t offset) -> ssize_t {
            const auto start = static_cast<std::size_t>(offset);
            if (!*failed && start + size > budget) {
                if (start < budget) return ::pwrite(fd, data, budget - start, offset);
                *failed = true;
                errno = ENOSPC;
                return -1;
            }
            return ::pwrite(fd, data, size, offset);
        };
    };
}

void FailFsync(FileSystemCalls& calls) {
    calls.fsync = [](int) {
        errno = EIO;
        return -1;
    };
}
void FailClose(FileSystemCalls& calls) {
    calls.close = [](int fd) {
        ::close(fd);
        errno = EIO;
        return -1;
    };
}
void FailRename(FileSystemCalls& calls) {
    calls.rename = [](const char*, const char*) {
        errno = EXDEV;
        return -1;
    };
}

constexpr long kNoLimit = -1;
const char* const kWriteError = "Stream write error";

INSTANTIATE_TEST_SUITE_P(
    Faults, SavingUnderFaults,
    ::testing::Values(
        FaultCase{"DiskFullAtOnce", Target::kExisting, {}, 0, kWriteError},
        FaultCase{"DiskFullAfter512Bytes", Target::kExisting, {}, 512, kWriteError},
        FaultCase{"DiskFullAfter64KiB", Target::kExisting, {}, 64 << 10, kWriteError},
        FaultCase{"NewFileDiskFull", Target::kNewFile, {}, 512, kWriteError},
        FaultCase{"InPlaceDiskFullAtOnce", Target::kHardLinked, {}, 0, kWriteError},
        FaultCase{"InPlaceDiskFullAfter512Bytes", Target::kHardLinked, {}, 512, kWriteError},
        FaultCase{"InPlaceDiskFullAfter64KiB", Target::kHardLinked, {}, 64 << 10, kWriteError},
        FaultCase{"WriteFailsPartWay", Target::kExisting, FailAfter(7), kNoLimit, kWriteError},
        FaultCase{"InPlaceWriteFailsPartWay", Target::kHardLinked, FailOnceAfter(5), kNoLimit,
                  kWriteError},
        FaultCase{"FinalFlushFails", Target::kExisting, FailFsync, kNoLimit, kWriteError},
        FaultCase{"InPlaceFinalFlushFails", Target::kHardLinked, FailFsync, kNoLimit, kWriteError},
        FaultCase{"CloseFails", Target::kExisting, FailClose, kNoLimit, kWriteError},
        FaultCase{"RenameFails", Target::kExisting, FailRename, kNoLimit, ""},
        FaultCase{"ReadOnlyTarget", Target::kReadOnly, {}, kNoLimit, ""},
        FaultCase{"ReadOnlyOwnTarget", Target::kReadOnlyOwnFile, {}, kNoLimit, ""},
        FaultCase{"InLockedFolderDiskFull", Target::kInLockedFolder, {}, 512, kWriteError},
        FaultCase{"InUnreadableFolderDiskFull", Target::kInUnreadableFolder, {}, 512, kWriteError},
        FaultCase{"InUnreadableFolderFinalFlushFails", Target::kInUnreadableFolder, FailFsync,
                  kNoLimit, kWriteError},
        FaultCase{"TargetIsADirectory", Target::kDirectory, {}, kNoLimit, ""},
        FaultCase{"MissingFolder", Target::kMissingFolder, {}, kNoLimit, ""}),
    [](const auto& info) { return info.param.name; });

// A Save in a child process that kills itself (SIGKILL, as kill -9 does) at its step-th call
// through FileSystemCalls: before the call, or for a write after half of its bytes went out.
// True when it was killed; false when the Save ended before that step.
bool SaveKilledAtStep(const std::string& path, const std::string& text, int step) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        auto count = std::make_shared<int>(0);
        const auto reached = [count, step] { return (*count)++ == step; };
        const auto die = [] { ::kill(::getpid(), SIGKILL); };
        FileSystemCalls calls = FileSystemCalls::System();
        calls.write = [=](int fd, const void* data, size_t size) {
            if (reached()) {
                if (::write(fd, data, size / 2) >= 0) die();
                die();
            }
            return ::write(fd, data, size);
        };
        calls.pwrite = [=](int fd, const void* data, size_t size, off_t offset) {
            if (reached()) {
                if (::pwrite(fd, data, size / 2, offset) >= 0) die();
                die();
            }
            return ::pwrite(fd, data, size, offset);
        };
        calls.fsync = [=](int fd) {
            if (reached()) die();
            return ::fsync(fd);
        };
        calls.close = [=](int fd) {
            if (reached()) die();
            return ::close(fd);
        };
        calls.rename = [=](const char* from, const char* to) {
            if (reached()) die();
            return ::rename(from, to);
        };
        ::_exit(Outcome([&] { SaveTextFile(path, text, calls); }) == "ok" ? 0 : 2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return false;
}

struct CrashCase {
    const char* name;
    bool hardLinked;  // written in place
};

void PrintTo(const CrashCase& c, std::ostream* out) { *out << c.name; }

class SavingWhenKilled : public SavingFiles, public ::testing::WithParamInterface<CrashCase> {};

// After the kill the file holds its old or its new bytes, or a mix that the kept new bytes
// finish (as the question at Open offers); an Open's tidy-up and the next Save leave no
// temporary file behind.
TEST_P(SavingWhenKilled, LeavesTheOldOrTheNewBytesOrAFinishableSave) {
    const std::string link = (dir / "link.ini").string();
    const int expectedEntries = GetParam().hardLinked ? 2 : 1;
    int mixes = 0;
    int step = 0;
    for (bool killed = true; killed; ++step) {
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        WriteBytes(target, oldBytes);
        if (GetParam().hardLinked) fs::create_hard_link(target, link);

        killed = SaveKilledAtStep(target, bigNewBytes, step);
        const std::string after = ReadBytes(target);
        const std::optional<UnfinishedSave> unfinished = TidySaveTemporaries(target);
        if (after == oldBytes || after == bigNewBytes) {
            EXPECT_FALSE(unfinished) << "step " << step;
            EXPECT_EQ(EntriesInFolder(), expectedEntries) << "step " << step;
        } else {
            ++mixes;
            ASSERT_TRUE(unfinished) << "step " << step << ": a mix that cannot be finished";
            EXPECT_EQ(unfinished->text, bigNewBytes);
            ASSERT_EQ(Outcome([&] { SaveTextFile(target, unfinished->text); }), "ok");
            EXPECT_EQ(ReadBytes(target), bigNewBytes) << "step " << step;
            EXPECT_EQ(EntriesInFolder(), expectedEntries) << "step " << step;
        }
        ASSERT_EQ(Outcome([&] { SaveTextFile(target, newBytes); }), "ok");
        EXPECT_EQ(ReadBytes(target), newBytes);
        EXPECT_EQ(EntriesInFolder(), expectedEntries) << "step " << step;
        if (GetParam().hardLinked) {
            EXPECT_EQ(ReadBytes(link), newBytes);
        }
    }
    EXPECT_GT(step, 4);  // the Save was stopped at each of its steps
    // Only a write in place can be stopped halfway through the file itself.
    EXPECT_EQ(mixes > 0, GetParam().hardLinked);
}

INSTANTIATE_TEST_SUITE_P(Crashes, SavingWhenKilled,
                         ::testing::Values(CrashCase{"ByRename", false},
                                           CrashCase{"InPlace", true}),
                         [](const auto& info) { return info.param.name; });

// The tidy-up removes only the editor's own temporaries of the file saved, and none a running
// Save holds.
TEST_F(SavingFiles, RemovesOnlyItsOwnStoppedTemporaries) {
    WriteBytes(target, oldBytes);
    const std::map<std::string, bool> names = {
        {".Grabwell.ini.a1B2c3.saving", true},    // left by a Save that was stopped
        {".Grabwell.ini.a1B2c3.in-place", true},  // an unfinished header: nothing to finish
        {".Grabwell.ini.backup", false},          // a user's file of a similar name
        {".Grabwell.ini.a1B2c.saving", false},    // not the name form
        {".Grabwell.ini.a1B2c3.saving.old", false},
        {".Other.ini.a1B2c3.saving", false},     // another file's
        {".Grabwell.ini.held01.saving", false},  // a running Save holds it
        {".Grabwell.ini.link01.saving", false},  // a second link of another file
        {".Grabwell.ini.slink1.saving", false},  // a symbolic link
        {".Grabwell.ini.other1.saving", false},  // another user's (where the test can chown)
        {".Grabwell.ini.dir001.saving", false},  // a folder
    };
    for (const auto& [name, removed] : names) {
        const std::string path = (dir / name).string();
        if (name == ".Grabwell.ini.slink1.saving")
            fs::create_symlink("Grabwell.ini", path);
        else if (name == ".Grabwell.ini.dir001.saving")
            fs::create_directory(path);
        else if (name == ".Grabwell.ini.a1B2c3.in-place")
            WriteBytes(path, "grabwell-editor in-place 1\nold 1 3");
        else
            WriteBytes(path, "x");
    }
    fs::create_hard_link(dir / ".Grabwell.ini.link01.saving", dir / "kept.ini");
    const bool chowned = ::geteuid() == 0 &&
                         ::chown((dir / ".Grabwell.ini.other1.saving").c_str(), 65534, 65534) == 0;
    const int held = ::open((dir / ".Grabwell.ini.held01.saving").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_EQ(Outcome([&] { SaveTextFile(target, newBytes); }), "ok");
    ::close(held);
    for (const auto& [name, removed] : names) {
        if (name == ".Grabwell.ini.other1.saving" && !chowned) continue;
        EXPECT_EQ(!fs::exists(fs::symlink_status(dir / name)), removed) << name;
    }
    // Once no Save holds it, the next one removes it.
    ASSERT_EQ(Outcome([&] { SaveTextFile(target, oldBytes); }), "ok");
    EXPECT_FALSE(fs::exists(dir / ".Grabwell.ini.held01.saving"));
}

// A kept copy of an in-place write is offered only while the file holds a mix: not once the
// file holds the new bytes, nor while it still holds the old ones.
TEST_F(SavingFiles, OffersAKeptCopyOnlyForAFileThatHoldsAMix) {
    const std::string link = (dir / "link.ini").string();
    struct Case {
        const char* name;
        std::string fileBytes;
        bool offered;
    };
    const std::string mix = bigNewBytes.substr(0, 1000) + oldBytes;
    for (const Case& c :
         {Case{"old", oldBytes, false}, Case{"new", bigNewBytes, false}, Case{"mix", mix, true}}) {
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        WriteBytes(target, oldBytes);
        fs::create_hard_link(target, link);
        // A Save killed while it copies the new bytes into the file leaves its kept copy.
        int step = 0;
        while (SaveKilledAtStep(target, bigNewBytes, step) && ReadBytes(target) == oldBytes) ++step;
        ASSERT_NE(ReadBytes(target), oldBytes) << "no step left a mix";
        WriteBytes(target, c.fileBytes);
        const std::optional<UnfinishedSave> unfinished = TidySaveTemporaries(target);
        EXPECT_EQ(unfinished.has_value(), c.offered) << c.name;
        EXPECT_EQ(EntriesInFolder(), c.offered ? 3 : 2) << c.name;
    }
}

// Flushing the folder after the rename. A folder the user may write and enter but not read
// cannot be opened to flush it; the file itself was flushed before the rename, so the save has
// succeeded. A folder that was opened but fails to flush is still reported.
struct FolderCase {
    const char* name;
    fs::perms folderMode;
    bool existing;  // an existing file owned by the saving user, else a new file
    std::function<void(FileSystemCalls&)> breakIt;
    const char* outcome;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class SavingIntoFolders : public SavingFiles, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(SavingIntoFolders, FlushesTheFolderWhereItCan) {
    const FolderCase& c = GetParam();
    ino_t oldInode = 0;
    if (c.existing) {
        WriteBytes(target, oldBytes);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        oldInode = info.st_ino;
    }
    FileSystemCalls calls = FileSystemCalls::System();
    if (c.breakIt) c.breakIt(calls);
    fs::permissions(dir, c.folderMode);
    const std::string outcome =
        OutcomeInChild([&] { SaveTextFile(target, newBytes, calls); }, true);
    fs::permissions(dir, fs::perms::all);
    EXPECT_EQ(outcome, c.outcome);
    // The rename has happened in every case: the file holds the whole new text.
    EXPECT_EQ(ReadBytes(target), newBytes);
    if (c.existing) {
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_NE(info.st_ino, oldInode) << "saved in place, not by rename";
    }
    EXPECT_EQ(EntriesInFolder(), 1);
}

void FailFolderFsync(FileSystemCalls& calls) {
    calls.fsync = [](int fd) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            errno = EIO;
            return -1;
        }
        return ::fsync(fd);
    };
}

constexpr auto kUnreadableFolder = static_cast<fs::perms>(0333);

INSTANTIATE_TEST_SUITE_P(
    Folders, SavingIntoFolders,
    ::testing::Values(FolderCase{"UnreadableFolderNewFile", kUnreadableFolder, false, {}, "ok"},
                      FolderCase{"UnreadableFolderExistingFile", kUnreadableFolder, true, {}, "ok"},
                      FolderCase{"OpenedFolderFlushFails", fs::perms::all, true, FailFolderFsync,
                                 kWriteError},
                      FolderCase{"OpenedFolderFlushFailsForANewFile", fs::perms::all, false,
                                 FailFolderFsync, kWriteError}),
    [](const auto& info) { return info.param.name; });

// Every extended attribute of a file (user attributes, its access ACL, ...) by name.
std::map<std::string, std::string> AttributesOf(const std::string& path) {
    std::map<std::string, std::string> attributes;
    std::vector<char> names(1 << 16);
    const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
    if (length < 0) return attributes;
    for (ssize_t at = 0; at < length;) {
        const std::string name = names.data() + at;
        at += static_cast<ssize_t>(name.size()) + 1;
        std::vector<char> value(1 << 16);
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        attributes[name] = size < 0 ? "<unreadable>" : std::string(value.data(), size);
    }
    return attributes;
}

// A POSIX ACL in the form the kernel stores it: user::rw- user:nobody:r-- group::r-- mask::r--
// other::---, with the execute bit on every entry where `forFolder`.
std::string AclGivingNobodyRead(bool forFolder) {
    const std::uint32_t undefinedId = 0xFFFFFFFF;
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const std::uint16_t x = forFolder ? 1 : 0;
    const Entry entries[] = {{0x01, static_cast<std::uint16_t>(6 | x), undefinedId},
                             {0x02, static_cast<std::uint16_t>(4 | x), 65534},
                             {0x04, static_cast<std::uint16_t>(4 | x), undefinedId},
                             {0x10, static_cast<std::uint16_t>(4 | x), undefinedId},
                             {0x20, 0, undefinedId}};
    std::string bytes;
    auto put = [&bytes](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);  // version
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return bytes;
}

// Keeping extended attributes, and with them ACLs, across a save. A file whose attributes
// cannot all be given to the new file is written in place, which keeps them all.
struct AttributeCase {
    struct Attribute {
        bool onFolder;
        const char* name;
        std::string value;
    };
    const char* name;
    std::vector<Attribute> attributes;  // set before the save
    std::function<void(FileSystemCalls&)> breakIt;
    bool inPlace;
};

void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.name; }

class SavingAttributes : public SavingFiles, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(SavingAttributes, KeepsEveryAttributeOfTheFile) {
    const AttributeCase& c = GetParam();
    WriteBytes(target, oldBytes);
    for (const auto& attribute : c.attributes) {
        const std::string on = attribute.onFolder ? dir.string() : target;
        if (::setxattr(on.c_str(), attribute.name, attribute.value.data(), attribute.value.size(),
                       0) != 0) {
            if (errno == ENOTSUP) {
                GTEST_SKIP() << "the filesystem under " << dir << " does not support "
                             << attribute.name;
            }
            FAIL() << "cannot set " << attribute.name << ": " << std::strerror(errno);
        }
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    const auto attributesBefore = AttributesOf(target);

    FileSystemCalls calls = FileSystemCalls::System();
    if (c.breakIt) c.breakIt(calls);
    EXPECT_EQ(Outcome([&] { SaveTextFile(target, newBytes, calls); }), "ok");

    EXPECT_EQ(ReadBytes(target), newBytes);
    EXPECT_EQ(AttributesOf(target), attributesBefore);
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace)
        << (c.inPlace ? "replaced by rename" : "written in place");
    EXPECT_EQ(EntriesInFolder(), 1);
}

void FailSetAttribute(FileSystemCalls& calls) {
    calls.fsetxattr = [](int, const char*, const void*, size_t, int) {
        errno = ENOTSUP;
        return -1;
    };
}
void FailRemoveAttribute(FileSystemCalls& calls) {
    calls.fremovexattr = [](int, const char*) {
        errno = EPERM;
        return -1;
    };
}

using Attr = AttributeCase::Attribute;
const std::string kBinaryValue("kept\0\xFF value", 12);

INSTANTIATE_TEST_SUITE_P(
    Attributes, SavingAttributes,
    ::testing::Values(
        AttributeCase{"NoAttributes", {}, {}, false},
        AttributeCase{"UserAttribute", {{false, "user.comment", kBinaryValue}}, {}, false},
        AttributeCase{"SeveralUserAttributesOneEmpty",
                      {{false, "user.comment", kBinaryValue}, {false, "user.empty", ""}},
                      {},
                      false},
        AttributeCase{"AccessAcl",
                      {{false, "system.posix_acl_access", AclGivingNobodyRead(false)}},
                      {},
                      false},
        AttributeCase{"AclAndUserAttribute",
                      {{false, "system.posix_acl_access", AclGivingNobodyRead(false)},
                       {false, "user.comment", kBinaryValue}},
                      {},
                      false},
        // The new file would inherit the folder's default ACL, which the file never had.
        AttributeCase{"FolderDefaultAclIsNotAdded",
                      {{true, "system.posix_acl_default", AclGivingNobodyRead(true)}},
                      {},
                      false},
        AttributeCase{"AttributeThatCannotBeCopied",
                      {{false, "user.comment", kBinaryValue}},
                      FailSetAttribute,
                      true},
        AttributeCase{"AclThatCannotBeCopied",
                      {{false, "system.posix_acl_access", AclGivingNobodyRead(false)}},
                      FailSetAttribute,
                      true},
        AttributeCase{"InheritedAclThatCannotBeRemoved",
                      {{true, "system.posix_acl_default", AclGivingNobodyRead(true)}},
                      FailRemoveAttribute,
                      true}),
    [](const auto& info) { return info.param.name; });

TEST_F(SavingFiles, ReportsTheSystemsReason) {
    const std::string missingFolder = (dir / "missing" / "x.ini").string();
    EXPECT_EQ(Outcome([&] { SaveTextFile(missingFolder, newBytes); }),
              "Cannot create file \"" + missingFolder + "\". No such file or directory");
    EXPECT_EQ(Outcome([&] { SaveTextFile(dir.string(), newBytes); }),
              "Cannot create file \"" + dir.string() + "\". Is a directory");
    WriteBytes(target, oldBytes);
    fs::permissions(target, static_cast<fs::perms>(0444));
    EXPECT_EQ(OutcomeInChild([&] { SaveTextFile(target, newBytes); }, true),
              "Cannot create file \"" + target + "\". Permission denied");
}

TEST_F(SavingFiles, WritesInPlaceWhereTheFolderTakesNoNewFile) {
    WriteBytes(target, oldBytes);
    fs::permissions(target, fs::perms::all);
    fs::permissions(dir, static_cast<fs::perms>(0555));
    EXPECT_EQ(OutcomeInChild([&] { SaveTextFile(target, newBytes); }, true), "ok");
    EXPECT_EQ(ReadBytes(target), newBytes);
    // And a new file in such a folder is refused.
    const std::string fresh = (dir / "fresh.ini").string();
    EXPECT_EQ(OutcomeInChild([&] { SaveTextFile(fresh, newBytes); }, true),
              "Cannot create file \"" + fresh + "\". Permission denied");
}

TEST_F(SavingFiles, ARelativePathIsReportedInFull) {
    const std::string cwd = fs::current_path().string();
    fs::current_path(dir);
    const std::string outcome = Outcome([&] { SaveTextFile("missing/x.ini", newBytes); });
    fs::current_path(cwd);
    EXPECT_EQ(outcome, "Cannot create file \"" + (dir / "missing/x.ini").string() +
                           "\". No such file or directory");
}

}  // namespace
}  // namespace gw
