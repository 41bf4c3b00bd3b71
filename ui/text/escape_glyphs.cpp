/*
 * Recognises the escape of a single byte as the surrogate pair of kGbkEscapeBase plus that byte,
 * and draws it as a frame holding the byte's two hex digits. LayoutText swaps every pair for two
 * figure spaces so that laid-out text leaves room for the boxes. Cells measures where the pairs
 * fall in one laid-out line. DrawAll paints those rectangles shifted by the layout's origin, in
 * the selection colour where selected. The constructor picks the smaller digit font once per text
 * font.
 */
#include "ui/text/escape_glyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextLine>
#include <algorithm>

#include "ui/text/gbk_codec.h"

namespace gw {

namespace {

// The surrogate pair of an escape: kGbkEscapeBase + byte lies in plane 15, whose high surrogate
// is the same for all 256 bytes.
constexpr char16_t kEscapeHigh = 0xD800 + ((kGbkEscapeBase - 0x10000) >> 10);
// Adding a byte to this gives its low surrogate: byte 0x41 has kEscapeLowFirst + 0x41.
constexpr char16_t kEscapeLowFirst = 0xDC00 + ((kGbkEscapeBase - 0x10000) & 0x3FF);
static_assert(((kGbkEscapeBase - 0x10000) & 0x3FF) + 0xFF <= 0x3FF,
              "the 256 escapes share one high surrogate");

constexpr QChar kFigureSpace(0x2007);

// The byte of the escape at text[i], or -1.
int EscapeAt(QStringView text, qsizetype i) {
    // A high surrogate at the very end, or one followed by a low surrogate outside the 256
    // escapes, is no escape.
    if (i + 1 >= text.size() || text[i].unicode() != kEscapeHigh) return -1;
    const int low = text[i + 1].unicode() - kEscapeLowFirst;
    return low >= 0 && low <= 0xFF ? low : -1;
}

QString HexDigits(unsigned char byte) {
    // The result is always two upper-case digits: 0x0A gives "0A" and 0xFF gives "FF".
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

EscapeGlyphs::EscapeGlyphs(const QFont& font) : digits_(font) {
    // The digits take about three quarters of the text's size, less where two of them would
    // not fit in the room of two figure spaces with the frame around them.
    const QFontMetricsF text(font);
    // Three pixels of the two figure spaces' width are kept for the frame's sides.
    const qreal room = 2 * text.horizontalAdvance(kFigureSpace) - 3;
    qreal scale = 0.75;
    // Each try cuts the scale by a tenth: 0.75, then 0.675, then 0.6075, and so on. After the
    // sixth try the last size stands even if "DB" still does not fit. Pixel sizes stop at 5 and
    // point sizes at 4.
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (font.pixelSize() > 0)
            digits_.setPixelSize(std::max(5, qRound(font.pixelSize() * scale)));
        else
            digits_.setPointSizeF(std::max(4.0, font.pointSizeF() * scale));
        if (QFontMetricsF(digits_).horizontalAdvance(QStringLiteral("DB")) <= room) break;
        scale *= 0.9;
    }
    const QFontMetricsF digits(digits_);
    // The frame is as tall as the digits plus 2, but never taller than a line of text.
    frameHeight_ = std::min(digits.ascent() + digits.descent() + 2, text.height());
}

bool EscapeGlyphs::Holds(QStringView text) {
    // Only the places of the high surrogate are tried, each checked in full by EscapeAt.
    for (qsizetype i = text.indexOf(QChar(kEscapeHigh)); i >= 0 && i + 1 < text.size();
         i = text.indexOf(QChar(kEscapeHigh), i + 1)) {
        if (EscapeAt(text, i) >= 0) return true;
    }
    return false;
}

QString EscapeGlyphs::LayoutText(const QString& text) {
    if (!Holds(text)) return text;
    QString out = text;
    // Both units are replaced, so the length and every index stay the same. The highlighter relies
    // on this when it compares the two texts unit by unit.
    for (qsizetype i = 0; i + 1 < out.size(); ++i) {
        if (EscapeAt(out, i) >= 0) {
            out[i] = kFigureSpace;
            out[i + 1] = kFigureSpace;
            ++i;
        }
    }
    return out;
}

QList<EscapeGlyphs::Cell> EscapeGlyphs::Cells(const QTextLine& line, const QString& text) {
    QList<Cell> cells;
    // Clamps the line's range to the text. A pair counts only when both of its units lie before
    // end, so a pair cut by a line wrap gets no cell.
    const qsizetype end = std::min<qsizetype>(text.size(), line.textStart() + line.textLength());
    for (qsizetype i = text.indexOf(QChar(kEscapeHigh), line.textStart()); i >= 0 && i + 1 < end;
         i = text.indexOf(QChar(kEscapeHigh), i + 1)) {
        const int byte = EscapeAt(text, i);
        if (byte < 0) continue;
        // The edges are the cursor x before the pair and after it, so the rectangle covers exactly
        // the room the layout gave, in layout coordinates. Its column is the pair's index in the
        // text.
        const qreal left = line.cursorToX(static_cast<int>(i));
        const qreal right = line.cursorToX(static_cast<int>(i + 2));
        cells.append({i, static_cast<unsigned char>(byte),
                      QRectF(left, line.y(), right - left, line.height())});
        ++i;
    }
    return cells;
}

QRectF EscapeGlyphs::Frame(const QRectF& cell) const {
    // The frame is centred vertically in the cell, sits 1 px in from each side, and is at least 1
    // px wide.
    const qreal height = std::min(frameHeight_, cell.height());
    return QRectF(cell.left() + 1, cell.top() + (cell.height() - height) / 2,
                  std::max<qreal>(cell.width() - 2, 1), height);
}

void EscapeGlyphs::Draw(QPainter& painter, const QRectF& cell, unsigned char byte,
                        const QColor& colour) const {
    const QRectF frame = Frame(cell);
    painter.save();
    QPen pen(colour);
    pen.setWidth(0);  // one device pixel whatever the scale
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Inset by half a pixel so the frame's lines fall on whole pixels.
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setFont(digits_);
    painter.drawText(frame, Qt::AlignCenter, HexDigits(byte));
    painter.restore();
}

void EscapeGlyphs::DrawAll(QPainter& painter, const QList<Cell>& cells, QPointF origin,
                           const QColor& colour, const QColor& selectedColour,
                           qsizetype selectedFrom, qsizetype selectedTo) const {
    for (const Cell& cell : cells) {
        // A cell is selected when its column lies in [selectedFrom, selectedTo). With no selection
        // both are equal, so no cell is.
        const bool selected = cell.column >= selectedFrom && cell.column < selectedTo;
        Draw(painter, cell.rect.translated(origin), cell.byte, selected ? selectedColour : colour);
    }
}

}  // namespace gw
