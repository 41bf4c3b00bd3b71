#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QEvent;
class QMimeData;
class QWidget;

namespace gw {

// The path of the one local regular file that a drag from the file manager carries (a link to
// one counts); empty for every other drag: no file list, several entries, a folder, a FIFO, a
// missing file or a remote address.
QString DraggedFile(const QMimeData* mime);

// Opens a file dragged from the file manager wherever it is dropped on a window: on the window
// itself, and on its controls before those that take text drops of their own could insert the
// file's name. Every other drag is left to the control under the pointer. The file is opened
// once the drop has ended, so that the file manager is not kept waiting by a question or an
// error box; a drop is always a copy, since a move would let the file manager delete the file.
class FileDrops : public QObject {
public:
    FileDrops(QWidget& window, std::function<void(const QString&)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString&)> open_;
};

}  // namespace gw
