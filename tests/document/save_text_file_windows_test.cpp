// Saving on Windows: what ReplaceFileW keeps, the read-only attribute, a file that another
// program holds open, every step of the save failing in turn, a Save killed at each step, and
// the temporary files that stopped Saves leave.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/editor_error.h"
#include "document/save_text_file.h"
#include "support/temp_folder.h"

namespace gw {
namespace {

using test::TempFolder;

std::wstring Wide(const std::string& path) { return TempFolder::FsPath(path).wstring(); }

std::string ReadBytes(const std::string& path) { return TempFolder::ReadBytes(path); }
void WriteBytes(const std::string& path, const std::string& bytes) {
    TempFolder::WriteBytes(path, bytes);
}

std::vector<std::string> NamesIn(const TempFolder& folder) { return folder.Names(); }

class SavingOnWindows : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = folder / "Grabwell.ini";
    void SetUp() override { WriteBytes(path, "[old]\r\n"); }
    std::string Saved() { return ReadBytes(path); }
    std::string ErrorOf(const std::string& text, const FileSystemCalls& calls) {
        try {
            SaveTextFile(path, text, calls);
        } catch (const EditorError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(SavingOnWindows, KeepsTheFilesAttributes) {
    const std::wstring wide = Wide(path);
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    SaveTextFile(path, "[new]\r\n");
    EXPECT_EQ(Saved(), "[new]\r\n");
    EXPECT_TRUE(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Grabwell.ini"});
}

TEST_F(SavingOnWindows, RefusesAReadOnlyFile) {
    const std::wstring wide = Wide(path);
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    try {
        SaveTextFile(path, "[new]\r\n");
        FAIL();
    } catch (const EditorError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + path + "\". Permission denied");
    }
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Saved(), "[old]\r\n");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Grabwell.ini"});
}

TEST_F(SavingOnWindows, AFileHeldOpenWithoutDeleteSharingIsReportedAndLeftAsItWas) {
    // As the game or a virus scanner holds it: reading and writing shared, deleting not.
    const HANDLE holder =
        ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    int pauses = 0;
    FileSystemCalls calls = FileSystemCalls::System();
    calls.pause = [&](int) { ++pauses; };  // the tries without the waits
    const std::string error = ErrorOf("[new]\r\n", calls);
    ::CloseHandle(holder);
    EXPECT_EQ(error, "文件“" + path + "”正被其他程序使用，未保存。");
    EXPECT_GE(pauses, 10);  // tried again for a while before giving up
    EXPECT_EQ(Saved(), "[old]\r\n");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Grabwell.ini"});
}

TEST_F(SavingOnWindows, AHolderThatLetsGoInTimeDoesNotStopTheSave) {
    HANDLE holder =
        ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    FileSystemCalls calls = FileSystemCalls::System();
    calls.pause = [&](int) {
        if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
        holder = INVALID_HANDLE_VALUE;
    };
    SaveTextFile(path, "[new]\r\n", calls);
    EXPECT_EQ(Saved(), "[new]\r\n");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Grabwell.ini"});
}

// Each step of the save failing in turn: the old bytes stay and no temporary is left.
struct FaultCase {
    const char* name;
    void (*breakIt)(FileSystemCalls& calls);
    const char* error;
};

class SavingOnWindowsUnderFaults : public SavingOnWindows,
                                   public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SavingOnWindowsUnderFaults, LeavesTheOldBytes) {
    FileSystemCalls calls = FileSystemCalls::System();
    GetParam().breakIt(calls);
    const std::string error = ErrorOf(std::string(100000, 'x'), calls);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_EQ(Saved(), "[old]\r\n");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Grabwell.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SavingOnWindowsUnderFaults,
    ::testing::Values(FaultCase{"WriteFails",
                                [](FileSystemCalls& c) {
                                    c.write = [](void*, const void*, unsigned long,
                                                 unsigned long*) {
                                        ::SetLastError(ERROR_DISK_FULL);
                                        return false;
                                    };
                                },
                                "Stream write error"},
                      FaultCase{"ShortWritesThenFails",
                                [](FileSystemCalls& c) {
                                    auto count = std::make_shared<int>(0);
                                    c.write = [count](void* f, const void* d, unsigned long s,
                                                      unsigned long* w) {
                                        if (++*count > 3) {
                                            ::SetLastError(ERROR_DISK_FULL);
                                            return false;
                                        }
                                        return FileSystemCalls::System().write(f, d,
                                                                               s < 10 ? s : 10, w);
                                    };
                                },
                                "Stream write error"},
                      FaultCase{"FlushFails",
                                [](FileSystemCalls& c) {
                                    c.flush = [](void*) {
                                        ::SetLastError(ERROR_IO_DEVICE);
                                        return false;
                                    };
                                },
                                "Stream write error"},
                      FaultCase{"ReplaceFails",
                                [](FileSystemCalls& c) {
                                    c.replace = [](const wchar_t*, const wchar_t*) {
                                        ::SetLastError(ERROR_DISK_FULL);
                                        return false;
                                    };
                                },
                                "Cannot create file"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// This test program again, in a child process that runs only the test named (with
// --gtest_also_run_disabled_tests, so that a DISABLED_ body meant for it alone can be one),
// with the environment variables given. Returns the process, which the caller closes.
PROCESS_INFORMATION StartChild(const std::string& test,
                               const std::map<std::wstring, std::wstring>& environment) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                           std::wstring(test.begin(), test.end());
    for (const auto& [name, value] : environment)
        ::SetEnvironmentVariableW(name.c_str(), value.c_str());
    // Its report would mix with this program's: it goes nowhere.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE nowhere = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nowhere;
    startup.hStdOutput = nowhere;
    startup.hStdError = nowhere;
    PROCESS_INFORMATION process{};
    const bool started = ::CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process) != 0;
    ::CloseHandle(nowhere);
    for (const auto& [name, value] : environment) ::SetEnvironmentVariableW(name.c_str(), nullptr);
    EXPECT_TRUE(started) << "the child process could not be started: " << ::GetLastError();
    ::CloseHandle(process.hThread);
    return process;
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

constexpr DWORD kKilled = 9;  // the exit code of a child that was killed

// The body of the child that SaveKilledAtStep starts, not a test of its own: saves the text
// "[new]" repeated to the size given at the path given, and kills itself (TerminateProcess, as
// the task manager does) at the step-th call through FileSystemCalls: before the call, or for a
// write after half of its bytes went out.
TEST(SavingOnWindowsChild, DISABLED_SaveKilledAtStep) {
    const std::string path = EnvironmentValue("GRABWELL_TEST_SAVE_PATH");
    const int step = std::atoi(EnvironmentValue("GRABWELL_TEST_KILL_STEP").c_str());
    const std::string text = EnvironmentValue("GRABWELL_TEST_SAVE_TEXT");
    ASSERT_FALSE(path.empty());
    auto count = std::make_shared<int>(0);
    const auto reached = [count, step] { return (*count)++ == step; };
    const auto die = [] { ::TerminateProcess(::GetCurrentProcess(), kKilled); };
    const FileSystemCalls& system = FileSystemCalls::System();
    FileSystemCalls calls = system;
    calls.write = [=](void* file, const void* data, unsigned long size, unsigned long* wrote) {
        if (reached()) {
            system.write(file, data, size / 2, wrote);
            die();
        }
        return system.write(file, data, size, wrote);
    };
    calls.flush = [=](void* file) {
        if (reached()) die();
        return system.flush(file);
    };
    calls.close = [=](void* file) {
        if (reached()) die();
        return system.close(file);
    };
    calls.replace = [=](const wchar_t* target, const wchar_t* replacement) {
        if (reached()) die();
        return system.replace(target, replacement);
    };
    calls.move = [=](const wchar_t* from, const wchar_t* to) {
        if (reached()) die();
        return system.move(from, to);
    };
    SaveTextFile(path, text, calls);
}

// A Save of text to path in a child process killed at its step-th call (see above). True when
// it was killed; false when the Save ended before that step.
bool SaveKilledAtStep(const std::string& path, const std::string& text, int step) {
    const PROCESS_INFORMATION child =
        StartChild("SavingOnWindowsChild.DISABLED_SaveKilledAtStep",
                   {{L"GRABWELL_TEST_SAVE_PATH", Wide(path)},
                    {L"GRABWELL_TEST_KILL_STEP", std::to_wstring(step)},
                    {L"GRABWELL_TEST_SAVE_TEXT", std::wstring(text.begin(), text.end())}});
    if (!child.hProcess) return false;
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(child.hProcess, &code);
    ::CloseHandle(child.hProcess);
    EXPECT_TRUE(code == kKilled || code == 0) << "the child ended with " << code;
    return code == kKilled;
}

// After a kill at any step the file holds its old or its new bytes, and an Open's tidy-up (then
// the next Save) leaves no temporary file behind.
TEST_F(SavingOnWindows, AKilledSaveLeavesTheOldOrTheNewBytesAndNoTemporary) {
    // Text for the environment: no NUL, and long enough to be written in more than one step.
    std::string newBytes;
    while (newBytes.size() < 20000) newBytes += "[new]\r\nCode=\"abc\"\r\n";
    int step = 0;
    for (bool killed = true; killed; ++step) {
        WriteBytes(path, "[old]\r\n");
        killed = SaveKilledAtStep(path, newBytes, step);
        const std::string after = Saved();
        EXPECT_TRUE(after == "[old]\r\n" || after == newBytes) << "step " << step;
        TidySaveTemporaries(path);
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Grabwell.ini"}) << "step " << step;
    }
    EXPECT_GT(step, 3);  // the Save was stopped at each of its steps
    // What a killed Save leaves, the next Save removes too.
    ASSERT_TRUE(SaveKilledAtStep(path, newBytes, 1));
    SaveTextFile(path, "[b]\r\n");
    EXPECT_EQ(Saved(), "[b]\r\n");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Grabwell.ini"});
}

// The body of a child that only runs until it is ended, as another instance of the editor does.
TEST(SavingOnWindowsChild, DISABLED_RunsUntilEnded) { ::Sleep(120000); }

// The tidy-up removes only the editor's own temporaries of the file saved, and none that a
// running Save may still need.
TEST_F(SavingOnWindows, RemovesOnlyItsOwnStoppedTemporaries) {
    const PROCESS_INFORMATION running =
        StartChild("SavingOnWindowsChild.DISABLED_RunsUntilEnded", {});
    ASSERT_TRUE(running.hProcess);
    const std::unique_ptr<void, void (*)(void*)> ended(running.hProcess, [](void* process) {
        ::TerminateProcess(process, 0);
        ::WaitForSingleObject(process, INFINITE);
        ::CloseHandle(process);
    });
    // No process has this number (Windows gives multiples of 4, far below it).
    const std::string gone = "4000000000";
    const std::string alive = std::to_string(running.dwProcessId);
    const std::string self = std::to_string(::GetCurrentProcessId());
    struct Case {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases = {
        {".Grabwell.ini." + gone + "-a1b2c3.saving", true},    // its process has ended
        {".Grabwell.ini." + alive + "-a1b2c3.saving", false},  // its process is running
        {".Grabwell.ini." + self + "-a1b2c3.saving", false},   // another Save of this one
        {".Grabwell.ini." + gone + "-0b1d00.saving", false},   // open: a Save is writing it
        {".Grabwell.ini." + gone + "-a1b2c4.saving", false},   // read-only
        {".Grabwell.ini." + gone + "-a1b2c5.saving", false},   // a second link of another file
        {".Grabwell.ini." + gone + "-a1b2c6.saving", false},   // a folder
        {".Grabwell.ini.backup", false},                       // a user's file of a similar name
        {".Grabwell.ini.a1b2c3", false},                       // the form of earlier builds
        {".Grabwell.ini." + gone + "-a1b2c.saving", false},    // not the name form
        {".Grabwell.ini." + gone + "-a1b2cg.saving", false},
        {".Grabwell.ini." + gone + "-a1b2c3.saving.old", false},
        {".Grabwell.ini.-a1b2c3.saving", false},
        {".Grabwell.ini.04000-a1b2c3.saving", false},
        {".Other.ini." + gone + "-a1b2c3.saving", false},  // another file's
    };
    const std::string kept = folder / "kept.ini";
    WriteBytes(kept, "x");
    for (const Case& c : cases) {
        const std::string name = folder / c.name;
        if (c.name.find("-a1b2c6.") != std::string::npos)
            ASSERT_TRUE(::CreateDirectoryW(Wide(name).c_str(), nullptr));
        else if (c.name.find("-a1b2c5.") != std::string::npos)
            ASSERT_TRUE(::CreateHardLinkW(Wide(name).c_str(), Wide(kept).c_str(), nullptr));
        else
            WriteBytes(name, "x");
        if (c.name.find("-a1b2c4.") != std::string::npos)
            ASSERT_TRUE(::SetFileAttributesW(Wide(name).c_str(), FILE_ATTRIBUTE_READONLY));
    }
    const std::string heldName = folder / (".Grabwell.ini." + gone + "-0b1d00.saving");
    const HANDLE held =
        ::CreateFileW(Wide(heldName).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    SaveTextFile(path, "[new]\r\n");
    ::CloseHandle(held);
    for (const Case& c : cases)
        EXPECT_EQ(!std::filesystem::exists(
                      std::filesystem::symlink_status(TempFolder::FsPath(folder / c.name))),
                  c.removed)
            << c.name;
    // Once its process has ended or no one holds it, the next Save removes it.
    ::TerminateProcess(running.hProcess, 0);
    ::WaitForSingleObject(running.hProcess, INFINITE);
    SaveTextFile(path, "[old]\r\n");
    EXPECT_FALSE(std::filesystem::exists(TempFolder::FsPath(heldName)));
    EXPECT_FALSE(std::filesystem::exists(
        TempFolder::FsPath(folder / (".Grabwell.ini." + alive + "-a1b2c3.saving"))));
    EXPECT_TRUE(std::filesystem::exists(
        TempFolder::FsPath(folder / (".Grabwell.ini." + self + "-a1b2c3.saving"))));
    ::SetFileAttributesW(Wide(folder / (".Grabwell.ini." + gone + "-a1b2c4.saving")).c_str(),
                         FILE_ATTRIBUTE_NORMAL);
}

// A Save through a symbolic link writes the file it points to, beside which the temporary file
// is made, and the link stays a link; a link to nothing is refused with the old state kept.
TEST_F(SavingOnWindows, ASaveThroughASymbolicLinkWritesTheFileItPointsTo) {
    TempFolder elsewhere;
    const std::string real = elsewhere / "Grabwell.ini";
    WriteBytes(real, "[real]\r\n");
    const std::string link = folder / "link.ini";
    // Unprivileged where the system allows it (developer mode); otherwise it needs the right.
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (!::CreateSymbolicLinkW(Wide(link).c_str(), Wide(real).c_str(), kUnprivileged) &&
        !::CreateSymbolicLinkW(Wide(link).c_str(), Wide(real).c_str(), 0))
        GTEST_SKIP() << "no symbolic link can be made here: " << ::GetLastError();
    // Wine 8.0 answers that it made one and makes nothing.
    const DWORD made = ::GetFileAttributesW(Wide(link).c_str());
    if (made == INVALID_FILE_ATTRIBUTES || !(made & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "this system makes no symbolic links";
    SaveTextFile(link, "[new]\r\n");
    EXPECT_EQ(ReadBytes(real), "[new]\r\n");
    EXPECT_TRUE(::GetFileAttributesW(Wide(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(ReadBytes(link), "[new]\r\n");
    EXPECT_EQ(elsewhere.Names(), std::vector<std::string>{"Grabwell.ini"});

    std::filesystem::remove(TempFolder::FsPath(real));
    try {
        SaveTextFile(link, "[again]\r\n");
        ADD_FAILURE() << "a link to nothing was saved through";
    } catch (const EditorError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + link + "\". No such file or directory");
    }
    EXPECT_TRUE(::GetFileAttributesW(Wide(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_TRUE(elsewhere.Names().empty());
}

TEST(SavingOnWindowsPaths, APathLongerThan260CharactersSaves) {
    TempFolder folder;
    std::string deep = folder.Utf8();
    for (int level = 0; level < 6; ++level) {
        deep += "\\" + std::string(50, static_cast<char>('a' + level));
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + Wide(deep)).c_str(), nullptr));
    }
    const std::string path = deep + "\\Grabwell.ini";
    ASSERT_GT(path.size(), 260u);
    SaveTextFile(path, "[a]\r\n");
    SaveTextFile(path, "[b]\r\n");  // over the existing file
    const HANDLE file = ::CreateFileW((L"\\\\?\\" + Wide(path)).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    DWORD got = 0;
    ::ReadFile(file, buffer, sizeof buffer, &got, nullptr);
    ::CloseHandle(file);
    EXPECT_EQ(std::string(buffer, got), "[b]\r\n");
}

}  // namespace
}  // namespace gw
