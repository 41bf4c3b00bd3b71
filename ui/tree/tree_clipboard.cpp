#include "ui/tree/tree_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdint>

#include "ui/text/gbk_codec.h"

namespace gw {

void PutTreeLines(std::string_view bytes) {
    auto* mime = new QMimeData;
    mime->setText(DecodeGbk(bytes));
    mime->setData(QString::fromLatin1(kTreeLinesMimeType),
                  QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::optional<std::string> TreeLinesOnClipboard(QString* refusal, std::size_t capacity,
                                                bool* tooLarge) {
    const auto refuseSize = [&] {
        if (tooLarge) *tooLarge = true;
        return std::nullopt;
    };
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) return std::nullopt;
    if (mime->hasFormat(QString::fromLatin1(kTreeLinesMimeType))) {
        const QByteArray bytes = mime->data(QString::fromLatin1(kTreeLinesMimeType));
        if (static_cast<std::size_t>(bytes.size()) > capacity) return refuseSize();
        return bytes.toStdString();
    }
    if (!mime->hasText()) return std::nullopt;
    const QString text = mime->text();
    // Every character GBK holds takes at least one byte, so more characters than the capacity
    // are too many bytes before any is encoded.
    if (static_cast<std::size_t>(text.size()) > capacity) return refuseSize();
    // One pass in the common case: only a text that lost a character is looked through again
    // for it (a line separator, which the text fields take as a line break, also becomes "?").
    bool lossy = false;
    std::string bytes = EncodeGbk(text, &lossy);
    if (lossy) {
        if (const std::optional<UnencodableChar> bad = FirstUnencodable(text)) {
            if (refusal) *refusal = UnencodableMessage(*bad, QStringLiteral("未粘贴"));
            return std::nullopt;
        }
    }
    if (bytes.size() > capacity) return refuseSize();
    return bytes;
}

}  // namespace gw
