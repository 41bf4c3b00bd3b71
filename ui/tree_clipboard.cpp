/*
 * Puts tree lines on the system clipboard in two forms, the raw bytes under kTreeLinesMimeType and
 * the text DecodeGbk makes of them. It reads them back the same way, preferring the exact bytes.
 */
#include "ui/tree_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "ui/gbk_codec.h"

namespace gw {

void PutTreeLines(std::string_view bytes) {
    auto* mime = new QMimeData;
    mime->setText(DecodeGbk(bytes));
    mime->setData(QString::fromLatin1(kTreeLinesMimeType),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::optional<std::string> TreeLinesOnClipboard() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return std::nullopt;
    // Text from other programs, with no raw bytes beside it, is turned back into bytes by
    // EncodeGbk.
    if (mime->hasFormat(QString::fromLatin1(kTreeLinesMimeType)))
        return mime->data(QString::fromLatin1(kTreeLinesMimeType)).toStdString();
    if (mime->hasText()) return EncodeGbk(mime->text());
    return std::nullopt;
}

}  // namespace gw
