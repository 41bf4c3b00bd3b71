// Saving on Windows: what ReplaceFileW keeps, the read-only attribute, a file that another
// program holds open, and every step of the save failing in turn.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
