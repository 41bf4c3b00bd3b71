#pragma once

#include <QString>

class QMimeData;

namespace gw {

// The path of the one local regular file that a drag from the file manager carries (a link to
// one counts); empty for every other drag: no file list, several entries, a folder, a FIFO, a
// missing file or a remote address.
QString DraggedFile(const QMimeData* mime);

}  // namespace gw
