#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringView>

class QPainter;
class QTextLine;

namespace gw {

// How the widgets draw the escapes of the display codec (gbk_codec.h), the bytes that are no GBK
// character: each as a small framed box holding the byte's two hex digits ("FF", "81"), as
// editors of binary-safe text show them, so that different bytes look different.
//
// A text is laid out with each escape's two UTF-16 units replaced by two figure spaces (the
// width of two digits), which leaves the room of the box and keeps every column, cursor and
// selection position that of the text itself; the boxes are then drawn over that room.
class EscapeGlyphs {
public:
    // One escape of a laid-out text: its column in the text, its byte, and the room it takes
    // on the line, as tall as the line, in the line's coordinates.
    struct Cell {
        qsizetype column;
        unsigned char byte;
        QRectF rect;
    };

    // Sizes the boxes for text in `font`.
    explicit EscapeGlyphs(const QFont& font);

    static bool Holds(QStringView text);
    // The text to lay out in place of `text`: the same length, every escape turned into two
    // figure spaces.
    static QString LayoutText(const QString& text);
    // The escapes of `text` on `line`, a line laid out from LayoutText(text) (maybe of only a
    // leading part of it).
    static QList<Cell> Cells(const QTextLine& line, const QString& text);

    // The frame of the box drawn in a cell: a little inside it, centred vertically.
    QRectF Frame(const QRectF& cell) const;
    // Draws the box of `byte` in `cell` in `colour`.
    void Draw(QPainter& painter, const QRectF& cell, unsigned char byte,
              const QColor& colour) const;
    // Draws the boxes of all `cells` of a line whose origin is at `origin`; the columns in
    // [selectedFrom, selectedTo) in `selectedColour`, the others in `colour`.
    void DrawAll(QPainter& painter, const QList<Cell>& cells, QPointF origin, const QColor& colour,
                 const QColor& selectedColour = {}, qsizetype selectedFrom = 0,
                 qsizetype selectedTo = 0) const;

private:
    QFont digits_;
    qreal frameHeight_ = 0;
};

}  // namespace gw
