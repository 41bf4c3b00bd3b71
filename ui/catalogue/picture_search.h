#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QStatusBar;
class QWidget;

namespace gw {

class StatusHints;

// The look-up of a catalogue line's picture in the folders that PictureFolders gives
// (catalogue/picture_path.h): ImageFolder, "Items/" beside the open file, then
// "grabwell-editor/Items/" in the user's and the system's data folders
// (QStandardPaths::GenericDataLocation).
struct PictureSearch {
    static inline const QString kMissingPrefix = QStringLiteral("未找到图片：");

    std::string name;                  // the line's text and ".bmp"
    std::vector<std::string> folders;  // in the order they were looked in
    std::string found;                 // the first regular file of that name, empty: none

    // "未找到图片：NAME.bmp（查找位置：FOLDER；FOLDER）", for the status bar; without the
    // folders, only "未找到图片：NAME.bmp".
    QString MissingText(bool withFolders = true) const;
};

// Only a regular file is a picture: a folder of the name counts as no file.
PictureSearch FindPicture(const std::string& imageFolder, const std::string& openFile,
                          std::string_view lineText);

// The picture area beside the catalogue: shows the picture of the catalogue entry made current
// (Image1), or nothing. A heading has no picture: it is not looked for and nothing is said.
// When no folder has an entry's picture, the status bar says so once per line made current:
// the first time with the folders looked in, later only the file's name, unless the folders
// have changed since (another file opened); that line goes again when a picture is found
// afterwards, and when a heading is made current.
class ItemPicture {
public:
    // frame: the area's frame (Bevel1), under the pointer where no picture is shown.
    ItemPicture(QLabel& image, QWidget& frame, QStatusBar& status, StatusHints& hints);
    // line: the catalogue line, -1 for none. Throws EditorError when the file found cannot be
    // read as a picture.
    void Show(int line, const std::string& imageFolder, const std::string& openFile);
    // Gives the picture area the hint (and tooltip) that says where pictures are looked for.
    void DescribeFolders(const std::string& imageFolder);

private:
    void TakeBackMissingMessage();

    QLabel& image_;
    QWidget& frame_;
    QStatusBar& status_;
    StatusHints& hints_;
    int lastLine_ = -1;                      // the catalogue line whose picture was looked up last
    std::vector<std::string> namedFolders_;  // the folders a message named last, in full
};

// The data folders a picture is looked for in, the user's first (QStandardPaths).
std::vector<std::string> PictureDataFolders();
// The picture area's hint: the folders in the order they are looked in, the one beside the
// open file described, since it changes with the file. In one line for the status bar
// (folders parted by "；"), else a line for each folder (the tooltip).
QString PictureFoldersHint(const std::string& imageFolder,
                           const std::vector<std::string>& dataFolders, bool oneLine);

}  // namespace gw
