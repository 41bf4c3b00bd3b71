/*
 * Looks up a catalogue entry's bitmap in an ordered list of folders, shows it in a label, and
 * reports a missing picture on the status bar. FindPicture builds a PictureSearch: the file name,
 * the folders from PictureFolders with ProgramPictureFolders appended (without repeats), and the
 * first path that is a regular file. ItemPicture::Show runs that search for the current line. It
 * remembers the last line and the folders last named, so a missing-picture message is posted once
 * per newly current line and lists folders only when they have changed. Messages starting with
 * kMissingPrefix are withdrawn through StatusHints when a heading or a found picture follows.
 */
#include "ui/catalogue/picture_search.h"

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
#include "ui/platform/platform.h"
#include "ui/window/status_hints.h"

namespace gw {

QString PictureSearch::MissingText(bool withFolders) const {
    if (!withFolders) return kMissingPrefix + DisplayPath(name);
    QStringList where;
    for (const std::string& folder : folders) where << DisplayPath(folder);
    // Folders A and B give the prefix, NAME.bmp, then （查找位置：A；B）.
    return kMissingPrefix + DisplayPath(name) + QStringLiteral("（查找位置：") +
           where.join(QStringLiteral("；")) + QStringLiteral("）");
}

std::vector<std::string> PictureDataFolders() {
    std::vector<std::string> dataFolders;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        dataFolders.push_back(LocalPath(folder));
    return dataFolders;
}

QString PictureFoldersHint(const std::string& imageFolder,
                           const std::vector<std::string>& dataFolders, bool oneLine) {
    // The list of a look-up with no file open, the place beside the open file put in second.
    const std::vector<std::string> folders = PictureFolders(imageFolder, "", dataFolders);
    QStringList where;
    for (const std::string& folder : folders) where << DisplayPath(folder);
    where.insert(std::min<qsizetype>(1, where.size()), QStringLiteral("打开的文件旁的 Items/"));
    const QString lead = QStringLiteral("物品图片（物品名.bmp）依次在这些文件夹中查找：");
    return oneLine ? lead + where.join(QStringLiteral("；"))
                   : lead + QStringLiteral("\n") + where.join(QStringLiteral("\n"));
}

PictureSearch FindPicture(const std::string& imageFolder, const std::string& openFile,
                          std::string_view lineText) {
    PictureSearch search;
    search.name = PicturePath("", lineText);
    search.folders = PictureFolders(imageFolder, openFile, PictureDataFolders());
    // The program's own folders are looked in last, and any already in the list is skipped, so no
    // folder is searched twice.
    for (std::string& folder : ProgramPictureFolders())
        if (std::find(search.folders.begin(), search.folders.end(), folder) == search.folders.end())
            search.folders.push_back(std::move(folder));
    for (const std::string& folder : search.folders) {
        std::string path = PicturePath(folder, lineText);
        // A missing path or a folder fails isFile. The first match wins, so earlier folders take
        // precedence.
        if (QFileInfo(DisplayPath(path)).isFile()) {
            search.found = std::move(path);
            break;
        }
    }
    return search;
}

ItemPicture::ItemPicture(QLabel& image, QWidget& frame, QStatusBar& status, StatusHints& hints)
    : image_(image), frame_(frame), status_(status), hints_(hints) {}

void ItemPicture::DescribeFolders(const std::string& imageFolder) {
    const std::vector<std::string> dataFolders = PictureDataFolders();
    const QString hint = PictureFoldersHint(imageFolder, dataFolders, true);
    const QString tip = PictureFoldersHint(imageFolder, dataFolders, false);
    SetHint(&image_, hint, tip);
    SetHint(&frame_, hint, tip);
}

void ItemPicture::TakeBackMissingMessage() {
    // Only a message starting with kMissingPrefix is cleared; any other status message stays.
    if (status_.currentMessage().startsWith(PictureSearch::kMissingPrefix)) hints_.ClearMessage();
}

void ItemPicture::Show(int line, const std::string& imageFolder, const std::string& openFile) {
    // lastLine_ is updated before any early return, so -1 and headings also count as the last
    // line. Going from entry 5 to heading 4 and back to 5 posts the message again.
    const int lastLine = std::exchange(lastLine_, line);
    if (line < 0) {
        image_.hide();
        return;
    }
    const std::string_view text = ItemCatalogue::LineAt(static_cast<std::size_t>(line));
    if (LineKind(text) != CatalogueLineKind::Entry) {
        // A heading names a section, not an item: no picture, and the message about the line
        // before goes.
        image_.hide();
        TakeBackMissingMessage();
        return;
    }
    const PictureSearch search = FindPicture(imageFolder, openFile, text);
    if (search.found.empty()) {
        image_.hide();
        // Said once when the line becomes current, not at every key or click on it; the
        // folders only while they are news.
        if (line != lastLine) {
            // If the folders match those last named, only the file name is given. namedFolders_ is
            // updated each time a message is posted.
            const bool named = search.folders == namedFolders_;
            status_.showMessage(search.MissingText(!named));
            namedFolders_ = search.folders;
        }
        return;
    }
    TakeBackMissingMessage();
    const std::string& path = search.found;
    image_.show();
    // The reader is told the file is a BMP, so a file of that name in another format fails to read
    // and ends in the EditorError below.
    QImageReader reader(DisplayPath(path), "bmp");
    const QImage image = reader.read();
    if (image.isNull())
        throw EditorError("Cannot load picture \"" + path + "\". " +
                          reader.errorString().toStdString());
    image_.setPixmap(QPixmap::fromImage(image));
}

}  // namespace gw
