/*
 * Returns the path only when the drag holds exactly one local URL that names an existing regular
 * file.
 */
#include "ui/file_drop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace gw {

QString DraggedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    const QString path = urls.front().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace gw
