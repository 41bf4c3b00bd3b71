/*
 * Looks up the picture for a catalogue line and shows it in the picture label. FindPicture builds
 * the folder list from PictureFolders and the system's generic data folders (on Windows also the
 * Items folder beside the program), then tries each folder in order and keeps the first path that
 * is a regular file. ItemPicture::Show runs that search for the current line and hides the label
 * when there is no line or no file. It reports a missing picture in the status bar only when the
 * current line has changed, and clears that report once a picture is found.
 */
#include "ui/picture_search.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "catalogue/item_catalogue.h"
#include "catalogue/picture_path.h"
#include "document/editor_error.h"
#include "ui/local_path.h"
#include "ui/status_hints.h"

namespace gw {

QString PictureSearch::MissingText() const {
    QStringList where;
    // Each folder goes through DisplayPath, so the message lists them in search order, as the user
    // would type them.
    for (const std::string& folder : folders) where << DisplayPath(folder);
    return kMissingPrefix + DisplayPath(name) + QStringLiteral("（查找位置：") +
           where.join(QStringLiteral("；")) + QStringLiteral("）");
}

PictureSearch FindPicture(const std::string& imageFolder, const std::string& openFile,
                          std::string_view lineText) {
    // The data folders become local paths first, because PictureFolders and PicturePath work on
    // the bytes the file functions take.
    std::vector<std::string> dataFolders;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dataFolders.push_back(LocalPath(folder));
    PictureSearch search;
    // With an empty folder, PicturePath gives the bare name that MissingText puts in the message.
    search.name = PicturePath("", lineText);
    search.folders = PictureFolders(imageFolder, openFile, dataFolders);
#ifdef Q_OS_WIN
    // The Items folder that the zip and the installer put beside the program.
    const std::string besideProgram = LocalPath(QCoreApplication::applicationDirPath()) + "/Items/";
    // The folder is added only when PictureFolders has not already listed it, so no folder is
    // looked in twice.
    if (std::find(search.folders.begin(), search.folders.end(), besideProgram) ==
        search.folders.end())
        search.folders.push_back(besideProgram);
#endif
    // The first hit wins, so a picture in an earlier folder hides one of the same name in a later
    // folder.
    for (const std::string& folder : search.folders) {
        std::string path = PicturePath(folder, lineText);
        if (QFileInfo(DisplayPath(path)).isFile()) {
            search.found = std::move(path);
            break;
        }
    }
    return search;
}

ItemPicture::ItemPicture(QLabel& image, QStatusBar& status, StatusHints& hints)
    : image_(image), status_(status), hints_(hints) {}

void ItemPicture::Show(int line, const std::string& imageFolder, const std::string& openFile) {
    // lastLine_ changes before any early return, so a hide for -1 counts as a change too. With
    // lastLine_ at 5, Show(5) says nothing, Show(-1) stores -1, and the next Show(5) reports the
    // missing picture again.
    const int lastLine = std::exchange(lastLine_, line);
    if (line < 0) {
        image_.hide();
        return;
    }
    const std::string_view text = ItemCatalogue::LineAt(static_cast<std::size_t>(line));
    const PictureSearch search = FindPicture(imageFolder, openFile, text);
    if (search.found.empty()) {
        image_.hide();
        // Said once when the line becomes current, not at every key or click on it.
        if (line != lastLine) status_.showMessage(search.MissingText());
        return;
    }
    // Only a message that starts with this class's missing-picture prefix is cleared; any other
    // status text stays.
    if (status_.currentMessage().startsWith(PictureSearch::kMissingPrefix)) hints_.ClearMessage();
    const std::string& path = search.found;
    image_.show();
    // The reader is given the format "bmp" instead of working it out from the file's content.
    QImageReader reader(DisplayPath(path), "bmp");
    const QImage image = reader.read();
    // A file that exists but does not decode goes to the caller as an error instead of being
    // treated as a missing picture.
    if (image.isNull())
        throw EditorError("Cannot load picture \"" + path + "\". " +
                          reader.errorString().toStdString());
    image_.setPixmap(QPixmap::fromImage(image));
}

}  // namespace gw
