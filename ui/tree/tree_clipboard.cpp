#include "ui/tree/tree_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "ui/text/gbk_codec.h"

namespace gw {

void PutTreeLines(std::string_view bytes) {
    auto* mime = new QMimeData;
    mime->setText(DecodeGbk(bytes));
    mime->setData(QString::fromLatin1(kTreeLinesMimeType),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::optional<std::string> TreeLinesOnClipboard(QString* refusal) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return std::nullopt;
    if (mime->hasFormat(QString::fromLatin1(kTreeLinesMimeType)))
        return mime->data(QString::fromLatin1(kTreeLinesMimeType)).toStdString();
    if (!mime->hasText()) return std::nullopt;
    const QString text = mime->text();
    if (const std::optional<UnencodableChar> bad = FirstUnencodable(text)) {
        if (refusal) *refusal = UnencodableMessage(*bad, QStringLiteral("未粘贴"));
        return std::nullopt;
    }
    return EncodeGbk(text);
}

}  // namespace gw
