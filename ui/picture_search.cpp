#include "ui/picture_search.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "catalogue/picture_path.h"

namespace gw {

namespace {

QString FromLocal(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace

QString PictureSearch::MissingText() const {
    QStringList where;
    for (const std::string& folder : folders) where << FromLocal(folder);
    return kMissingPrefix + FromLocal(name) + QStringLiteral("（查找位置：") +
           where.join(QStringLiteral("；")) + QStringLiteral("）");
}

PictureSearch FindPicture(const std::string& imageFolder, const std::string& openFile,
                          std::string_view lineText) {
    std::vector<std::string> dataFolders;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dataFolders.push_back(QFile::encodeName(folder).toStdString());
    PictureSearch search;
    search.name = PicturePath("", lineText);
    search.folders = PictureFolders(imageFolder, openFile, dataFolders);
    for (const std::string& folder : search.folders) {
        std::string path = PicturePath(folder, lineText);
        if (QFileInfo(FromLocal(path)).isFile()) {
            search.found = std::move(path);
            break;
        }
    }
    return search;
}

}  // namespace gw
