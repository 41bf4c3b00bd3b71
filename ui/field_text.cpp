/*
 * Converts a field's GBK bytes, whose lines end in CR LF, to editor text with one newline per
 * line, and converts that text back.
 */
#include "ui/field_text.h"

#include "ui/gbk_codec.h"

namespace gw {

namespace {

void AppendLine(QString& out, std::string_view line) {
    const QString decoded = DecodeGbk(line);
    for (QChar ch : decoded) {
        // A lone CR or LF left inside a line would read as a line break, so it is shown as
        // GbkEscape's character instead.
        if (ch == u'\r' || ch == u'\n') {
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
    std::size_t start = 0;
    for (;;) {
        // Only the CR LF pair splits lines: "a\r\nb" gives "a" and "b" joined by '\n', and empty
        // input gives empty text.
        const std::size_t end = bytes.find("\r\n", start);
        if (end == std::string_view::npos) {
            AppendLine(out, bytes.substr(start));
            return out;
        }
        AppendLine(out, bytes.substr(start, end - start));
        out += u'\n';
        start = end + 2;
    }
}

std::string FromMultiLineText(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        // Any of the three separators an editor may produce ends a line, and each one becomes CR
        // LF.
        while (end < text.size() && text[end] != u'\n' && text[end] != QChar::ParagraphSeparator &&
               text[end] != QChar::LineSeparator)
            ++end;
        out += EncodeGbk(QStringView(text).mid(start, end - start));
        if (end == text.size()) return out;
        out += "\r\n";
        start = end + 1;
    }
}

}  // namespace gw
