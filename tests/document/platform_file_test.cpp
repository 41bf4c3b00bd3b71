// Reading, saving and file identity as the document uses them, on POSIX and on Windows alike:
// the same cases pass on both (the POSIX-only ones, with modes, owners and FIFOs, are in
// save_text_file_test.cpp, the Windows-only ones in save_text_file_windows_test.cpp).
#include "document/platform_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/config_text.h"
#include "document/editor_error.h"
#include "document/file_stamp.h"
#include "document/recovery_copy.h"
#include "document/save_text_file.h"
#include "support/temp_folder.h"

namespace gw {
namespace {

using test::TempFolder;

std::string ReadBytes(const std::string& path) { return TempFolder::ReadBytes(path); }
void WriteBytes(const std::string& path, const std::string& bytes) {
    TempFolder::WriteBytes(path, bytes);
}

std::vector<std::string> NamesIn(const TempFolder& folder) { return folder.Names(); }

// Names a user may give the file: plain, Chinese, Cyrillic, outside the BMP, with blanks.
class FileNames : public ::testing::TestWithParam<const char*> {
protected:
    TempFolder folder;
};

TEST_P(FileNames, SaveOpenAndStampWorkUnderTheName) {
    const std::string name = GetParam();
    const std::string path = folder / name;
    const std::string bytes = "[\xB7\xC0\xBE\xDF]\r\nA=1\r\n\x1A\r\nB=\xFF\r\n";  // GBK, ^Z, 0xFF

    SaveTextFile(path, bytes);
    EXPECT_EQ(ReadBytes(path), bytes);  // binary: CR LF, ^Z and 0xFF as they were
    EXPECT_EQ(LoadTextFile(path), bytes);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{name});

    FileStamp stamp = StampOf(path, bytes);
    ASSERT_TRUE(stamp.known);
    EXPECT_EQ(stamp.size, bytes.size());
    EXPECT_EQ(CompareWithDisk(path, stamp), DiskState::Same);

    // Another program writes other bytes: the stamp sees the change.
    WriteBytes(path, "[x]\r\n");
    EXPECT_EQ(CompareWithDisk(path, stamp), DiskState::Changed);

    // A save replaces the file: a new identity, the new bytes, no temporary left.
    SaveTextFile(path, "[y]\r\n");
    EXPECT_EQ(ReadBytes(path), "[y]\r\n");
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{name});
    std::filesystem::remove(TempFolder::FsPath(path));
    EXPECT_EQ(CompareWithDisk(path, stamp), DiskState::Missing);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNames,
                         ::testing::Values("Grabwell.ini",
                                           "\xE9\x85\x8D\xE7\xBD\xAE \xD0\x96 "
                                           "\xF0\x9F\x98\x80.ini"));

TEST(FileIdentity, TellsTwoFilesApartAndTheSameFileByTwoPathsAlike) {
    TempFolder folder;
    const std::string a = folder / "a.ini";
    const std::string b = folder / "b.ini";
    WriteBytes(a, "[a]\r\n");
    WriteBytes(b, "[b]\r\n");
    platform::FileFacts first;
    platform::FileFacts second;
    platform::FileFacts again;
    ASSERT_TRUE(platform::Examine(a, first));
    ASSERT_TRUE(platform::Examine(b, second));
    ASSERT_TRUE(platform::Examine(folder / "./a.ini", again));
    EXPECT_TRUE(first.regular);
    EXPECT_EQ(first.size, 5u);
    EXPECT_NE(first.inode, 0u);  // the C runtime's stat gives 0 on Windows: not used
    EXPECT_EQ(first.links, 1u);
    EXPECT_NE(std::make_pair(first.device, first.inode),
              std::make_pair(second.device, second.inode));
    EXPECT_EQ(std::make_pair(first.device, first.inode), std::make_pair(again.device, again.inode));

    platform::FileFacts folderFacts;
    ASSERT_TRUE(platform::Examine(folder.Utf8(), folderFacts));
    EXPECT_TRUE(folderFacts.directory);
    EXPECT_FALSE(platform::Examine(folder / "missing.ini", folderFacts));
    EXPECT_EQ(errno, ENOENT);
}

TEST(FileIdentity, AHardLinkedFileIsWrittenInPlaceSoBothNamesGetTheText) {
    TempFolder folder;
    const std::string path = folder / "Grabwell.ini";
    const std::string other = folder / "copy.ini";
    WriteBytes(path, "[old]\r\n");
    std::error_code error;
    std::filesystem::create_hard_link(TempFolder::FsPath(path), TempFolder::FsPath(other), error);
    if (error) GTEST_SKIP() << "no hard links here: " << error.message();
    platform::FileFacts before;
    ASSERT_TRUE(platform::Examine(path, before));
    EXPECT_EQ(before.links, 2u);

    SaveTextFile(path, "[new]\r\n");
    EXPECT_EQ(ReadBytes(path), "[new]\r\n");
    EXPECT_EQ(ReadBytes(other), "[new]\r\n");
    platform::FileFacts after;
    ASSERT_TRUE(platform::Examine(path, after));
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(NamesIn(folder).size(), 2u);
}

TEST(SavingEverywhere, RefusesAFolderAndReportsTheMissingFolder) {
    TempFolder folder;
    try {
        SaveTextFile(folder.Utf8(), "x");
        FAIL();
    } catch (const EditorError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos) << e.what();
    }
    try {
        SaveTextFile(folder / "no-such-folder/Grabwell.ini", "x");
        FAIL();
    } catch (const EditorError& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(NamesIn(folder).empty());
}

TEST(SavingEverywhere, ARecoveryCopyComesBackWholeUnderAUnicodeName) {
    TempFolder folder;
    const std::string file = folder / "\xE6\x81\xA2\xE5\xA4\x8D.recovery";  // 恢复
    RecoveryCopy copy{folder / "\xE9\x85\x8D\xE7\xBD\xAE.ini", "2026-12-17 18:00:00",
                      StampOf(folder / "none.ini", "x"), "[a]\r\n\xB0\xA1\r\n"};
    WriteRecoveryCopy(file, copy);
    const std::optional<RecoveryCopy> back = ReadRecoveryCopy(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->path, copy.path);
    EXPECT_EQ(back->text, copy.text);
    EXPECT_EQ(back->stamp.Hash(), copy.stamp.Hash());
}

TEST(ReadingEverywhere, SizesBeyondFourGigabytesAreNotCutShort) {
    // A sparse file just past 4 GiB where the file system allows it: the size is 64 bits.
    TempFolder folder;
    const std::string path = folder / "large.ini";
    WriteBytes(path, "");
    std::error_code error;
    const std::uintmax_t large = (std::uintmax_t{1} << 32) + 3;
    std::filesystem::resize_file(TempFolder::FsPath(path), large, error);
    if (error) GTEST_SKIP() << "cannot make a large file here: " << error.message();
    platform::FileFacts facts;
    ASSERT_TRUE(platform::Examine(path, facts));
    EXPECT_EQ(facts.size, large);
    // Only NULs: the text ends at the first one, after one piece, never read whole.
    EXPECT_EQ(LoadTextFile(path, 1 << 20), "");
}

}  // namespace
}  // namespace gw
