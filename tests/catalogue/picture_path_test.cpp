/*
 * Checks how picture paths for item lines are built. ImageFolderFor turns a working directory into
 * its Items folder, and PicturePath appends the line text and ".bmp" unchanged. PictureFolders
 * lists the folders to search, in order. Each case table runs under SCOPED_TRACE, so a failure
 * names its case.
 */
#include "catalogue/picture_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gw {
namespace {

TEST(PicturePaths, JoinThePiecesAsTheyAre) {
    struct Case {
        std::string workingDirectory;
        std::string line;
        std::string path;
    };
    // The root "/" gives a doubled slash, "//Items/": "/Items/" is appended to the directory as
    // given, with no check for a trailing separator.
    const Case cases[] = {
        {"/home/u", "{Shako} Harlequin Crest", "/home/u/Items/{Shako} Harlequin Crest.bmp"},
        {"/", "Gold", "//Items/Gold.bmp"},
        // A heading is looked up like an entry, ":" and "/" included.
        {"/w", "===== Other Items (Not Clear : me -_-/~) =====",
         "/w/Items/===== Other Items (Not Clear : me -_-/~) =====.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(PicturePath(ImageFolderFor(c.workingDirectory), c.line), c.path);
    }
}

TEST(PictureFolders, StartUnderTheWorkingDirectoryThenBesideTheFileThenTheDataFolders) {
    struct Case {
        const char* what;
        std::string openFile;
        std::vector<std::string> dataFolders;
        std::vector<std::string> folders;
    };
    const std::vector<std::string> data{"/home/u/.local/share", "/usr/local/share", "/usr/share"};
    // An empty open file adds no folder beside it. A file in the root gives "/Items/", and each
    // data folder gets "grabwell-editor/Items/" appended.
    const Case cases[] = {
        {"no file yet",
         "",
         data,
         {"/w/Items/", "/home/u/.local/share/grabwell-editor/Items/",
          "/usr/local/share/grabwell-editor/Items/", "/usr/share/grabwell-editor/Items/"}},
        {"a file elsewhere",
         "/game/Grabwell.ini",
         data,
         {"/w/Items/", "/game/Items/", "/home/u/.local/share/grabwell-editor/Items/",
          "/usr/local/share/grabwell-editor/Items/", "/usr/share/grabwell-editor/Items/"}},
        // Each folder once: the file lies in the working directory, a data folder is named twice.
        {"a file in the working directory",
         "/w/Grabwell.ini",
         {"/d", "/d"},
         {"/w/Items/", "/d/grabwell-editor/Items/"}},
        {"a file in the root", "/Grabwell.ini", {}, {"/w/Items/", "/Items/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureFolders(ImageFolderFor("/w"), c.openFile, c.dataFolders), c.folders);
    }
}

#ifdef _WIN32
// The file's directory keeps its backslashes, and only "Items/" is appended, with a forward slash.
TEST(PictureFolders, BesideAFileNamedWithBackslashes) {
    EXPECT_EQ(PictureFolders("C:/w/Items/", "D:\\games\\Grabwell.ini", {}),
              (std::vector<std::string>{"C:/w/Items/", "D:\\games\\Items/"}));
}
#endif

}  // namespace
}  // namespace gw
