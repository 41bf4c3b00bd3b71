/*
 * Opens a file dragged onto a window or its drop-taking controls. The filter accepts qualifying
 * drags as copies and queues the open callback for each drop.
 */
#include "ui/files/file_drop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <utility>

namespace gw {

QString DraggedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    const QString path = urls.front().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

FileDrops::FileDrops(QWidget& window, std::function<void(const QString&)> open)
    : QObject(&window), open_(std::move(open)) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    // Only controls that already accept drops when this is built are filtered; controls added
    // later are not.
    for (QWidget* control : window.findChildren<QWidget*>())
        if (control->acceptDrops()) control->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto* drag = static_cast<QDropEvent*>(event);
    const QString path = DraggedFile(drag->mimeData());
    // This check runs on every enter, move and drop, so a file drag that cannot be a copy is not
    // taken here either.
    if (path.isEmpty() || !(drag->possibleActions() & Qt::CopyAction)) {
        // The window itself takes no other drag; its controls decide for themselves.
        if (watched == parent()) {
            event->ignore();
            return true;
        }
        return false;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    // Enter and move only accept the drag; the file opens on the drop, afterwards, from the event
    // loop.
    if (type == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, path] { open_(path); }, Qt::QueuedConnection);
    return true;
}

}  // namespace gw
