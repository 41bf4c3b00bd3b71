#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QStatusBar;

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

    // "未找到图片：NAME.bmp（查找位置：FOLDER；FOLDER）", for the status bar.
    QString MissingText() const;
};

// Only a regular file is a picture: a folder of the name counts as no file.
PictureSearch FindPicture(const std::string& imageFolder, const std::string& openFile,
                          std::string_view lineText);

// The picture area beside the catalogue: shows the picture of the catalogue line made current
// (Image1), or nothing; when no folder has it, the status bar says where it looked, once per
// line made current, and that line goes again when a picture is found afterwards.
class ItemPicture {
public:
    ItemPicture(QLabel& image, QStatusBar& status, StatusHints& hints);
    // line: the catalogue line, -1 for none. Throws EditorError when the file found cannot be
    // read as a picture.
    void Show(int line, const std::string& imageFolder, const std::string& openFile);

private:
    QLabel& image_;
    QStatusBar& status_;
    StatusHints& hints_;
    int lastLine_ = -1;  // the catalogue line whose picture was looked up last
};

}  // namespace gw
