#include "catalogue/picture_path.h"

#include <gtest/gtest.h>

#include <string>

namespace gw {
namespace {

TEST(PicturePaths, JoinThePiecesAsTheyAre) {
    struct Case {
        std::string workingDirectory;
        std::string line;
        std::string path;
    };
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

}  // namespace
}  // namespace gw
