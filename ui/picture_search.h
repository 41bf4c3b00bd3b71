#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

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

}  // namespace gw
