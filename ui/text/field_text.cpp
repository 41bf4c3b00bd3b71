/*
 * Converts multi-line field text to and from the document's bytes. ToMultiLineText decodes each
 * display line with DecodeGbk and joins the lines with LF. FromMultiLineText splits at LF, U+2028
 * and U+2029, encodes each piece with EncodeGbk and joins the pieces with CR LF.
 */
#include "ui/text/field_text.h"

#include "document/config_text.h"
#include "ui/text/gbk_codec.h"

namespace gw {

namespace {

void AppendLine(QString& out, std::string_view line) {
    const QString decoded = DecodeGbk(line);
    for (QChar ch : decoded) {
        if (ch == u'\r' || ch == u'\n') {
            // A CR or LF left inside a line would read as a break on screen; as its escape it
            // stays one byte, which EncodeGbk turns back into that same byte.
            const char32_t escape = GbkEscape(static_cast<unsigned char>(ch.unicode()));
            out += QString::fromUcs4(&escape, 1);
        } else {
            out += ch;
        }
    }
}

}  // namespace

QString ToMultiLineText(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    ForEachDisplayLine(bytes, [&](std::size_t start, std::size_t size) {
        if (start > 0) out += u'\n';
        AppendLine(out, bytes.substr(start, size));
    });
    return out;
}

std::string FromMultiLineText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\n' && text[end] != QChar::ParagraphSeparator &&
               text[end] != QChar::LineSeparator)
            ++end;
        out += EncodeGbk(QStringView(text).mid(start, end - start));
        // An empty text gives no bytes, and a trailing break gives a trailing CR LF.
        if (end == text.size()) return out;
        out += "\r\n";
        start = end + 1;
    }
}

}  // namespace gw
