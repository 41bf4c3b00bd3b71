#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QBrush>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <compare>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/preview_text.h"
#include "ui/text/escape_glyphs.h"

namespace gw {

// The preview area: a plain text area over the GBK bytes of a whole file, made for millions of
// lines. The text and its undo history are a PreviewText, display lines between CR LF breaks;
// the area draws, takes input and scrolls, and only the lines on screen are decoded and laid
// out, so taking a text costs one pass over its bytes.
//
// A lone CR or LF inside a line shows as its escape (see field_text.h); every other byte shows
// through the GBK display codec. Editing decodes the line concerned, changes it and encodes it
// back, so every byte the user did not touch stays exactly as it was; a line break typed or
// pasted becomes CR LF. Every edit of the user's can be undone and redone byte for byte; a new
// text clears that history.
class PreviewArea : public QAbstractScrollArea {
    Q_OBJECT

public:
    // The most text the area holds: SetText refuses more with "Text exceeds memo capacity"
    // (see kPreviewCapacity in document/config_text.h for both limits).
    static constexpr std::size_t kMaxTextBytes = PreviewText::kMaxTextBytes;
    // The longest part of one line that is shown (UTF-16 units); the rest is kept, not drawn.
    static constexpr qsizetype kMaxShownUnits = 20000;

    explicit PreviewArea(QWidget* parent = nullptr);
    ~PreviewArea() override;

    // Replaces the whole text and clears the undo history; the cursor goes to the start, nothing
    // is selected, and the view scrolls to the top.
    void SetText(SharedText bytes);
    void SetText(std::string bytes) { SetText(SharedText(std::move(bytes))); }
    // The same with the marks of the text's display lines, as reading the text noted them.
    void SetText(SharedText bytes, DisplayLineMarks lines);
    // The display lines joined by CR LF: byte for byte the text set, with the user's changes.
    std::string Text() const;
    // The text itself, for taking it to be joined later or elsewhere (PreviewTextSnapshot).
    const PreviewText& Content() const { return text_; }

    // The lines as the file counts them: the empty piece behind a final CR LF, or of the empty
    // text, is no line.
    std::size_t LineCount() const;
    // The pieces between CR LF breaks, the one behind the last break included: never zero.
    std::size_t DisplayLineCount() const { return text_.DisplayLineCount(); }
    // Display line i < DisplayLineCount(), without its break; valid until the text changes.
    std::string_view DisplayLine(std::size_t i) const { return text_.DisplayLine(i); }

    // Replaces the content of line i (i < LineCount()), leaving every other line and every
    // line break alone; false, changing nothing, when there is no such line. Costs the same
    // whatever the text's size. A CR LF inside `bytes` is a line break like any other, so it
    // adds display lines. Not an edit of the user's: textEdited is not emitted, and the undo
    // history is cleared (see PreviewText::ReplaceLine).
    bool ReplaceLine(std::size_t i, std::string_view bytes);

    // The whole text as shown, display lines joined by '\n'.
    QString DisplayText() const;

    bool CanUndo() const { return text_.CanUndo(); }
    bool CanRedo() const { return text_.CanRedo(); }
    // Whether the text differs byte for byte from the text last set (ReplaceLine included).
    bool Changed() const { return text_.Changed(); }

public slots:
    // Take back or make again the latest of the user's edits; the cursor goes where the
    // history says and comes into view. Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z, do the same while
    // the area has the focus and there is something to undo or redo; otherwise those keys are
    // left to the window's shortcuts.
    void Undo();
    void Redo();

signals:
    // After every change the user makes: typing, input method, paste, cut, delete, Enter, undo,
    // redo.
    void textEdited();
    // Whenever CanUndo() or CanRedo() changes.
    void undoAvailable(bool available);
    void redoAvailable(bool available);
    // Typed or pasted text held a character that GBK cannot hold, so nothing went in; message
    // names the line and the character.
    void textRefused(const QString& message);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A place in the text: a display line and a UTF-16 index into its shown text.
    struct Position {
        std::size_t line = 0;
        qsizetype column = 0;
        auto operator<=>(const Position&) const = default;
    };

    enum class Move {
        Left,
        Right,
        WordLeft,
        WordRight,
        Up,
        Down,
        PageUp,
        PageDown,
        LineStart,
        LineEnd,
        TextStart,
        TextEnd,
    };

    // ---- Shown text and positions
    QString LineText(std::size_t line) const;
    qsizetype LineLength(std::size_t line) const { return LineText(line).size(); }
    // The column of the character that holds byte `offset` of the line, or behind it.
    qsizetype ColumnAtByte(std::size_t line, std::size_t offset) const;
    // The bytes of the line before a column.
    std::size_t ByteAtColumn(const Position& p) const;
    Position Clamped(Position p) const;
    // One display line laid out on a single unwrapped line at (0, 0).
    std::unique_ptr<QTextLayout> Layout(const QString& text,
                                        const QList<QTextLayout::FormatRange>& formats = {}) const;
    qreal CursorX(const Position& p) const;
    qsizetype ColumnAtX(std::size_t line, qreal x) const;
    // `column`, which xToCursor gave for x on `line` (a layout of `text`), moved off the middle
    // of an escape.
    static qsizetype OnBoundary(const QString& text, const QTextLine& line, qsizetype column,
                                qreal x);
    // The place under a point of the viewport; onCharacter: the character under it rather
    // than the nearest gap between characters.
    Position PositionAt(QPointF point, bool onCharacter = false) const;
    bool HasSelection() const { return anchor_ != cursor_; }
    Position SelectionStart() const { return std::min(anchor_, cursor_); }
    Position SelectionEnd() const { return std::max(anchor_, cursor_); }
    QString SelectedText() const;

    // ---- Editing
    // Replaces the selection by `text` (line breaks in any of the usual forms); emits textEdited.
    // Typed text joins the undo step of the text typed just before it.
    void InsertText(const QString& text, PreviewText::EditKind kind = PreviewText::EditKind::Other);
    void DeleteSelection();
    void DeleteBackward();
    void DeleteForward();
    void MoveCursor(Move move, bool select);
    // Where a move along the text (not up or down) takes the cursor.
    Position SidewaysTarget(Move move, bool select) const;
    void SetCursor(Position p, bool select);
    void SelectAll();
    void SelectWordAt(Position p);
    void Copy() const;
    void Cut();
    void Paste();
    void Edited();
    // Puts the cursor where an undo or redo says.
    void MovedInHistory(std::optional<TextPlace> caret);
    void ReportHistory();

    // ---- View
    // What every line of one paint shares.
    struct LineStyle {
        QTextLayout::FormatRange selection;
        QBrush highlight;
        bool caret = false;
    };
    // Paints one display line at origin and returns the width of its text.
    qreal PaintLine(QPainter& painter, std::size_t line, QPointF origin, const LineStyle& style);
    // Puts the input method's text into the line's text at the caret, underlined, moving the
    // selections behind it; returns where the caret now is.
    qsizetype InsertPreedit(QString& text, qsizetype caretColumn,
                            QList<QTextLayout::FormatRange>& selections,
                            QList<QTextLayout::FormatRange>& formats) const;
    int VisibleRows() const;
    int CaretWidth() const;
    int ContentWidth() const;
    // After SetText: the cursor at the start, the view at the top, the history cleared.
    void ShowNewText();
    void UpdateScrollBars();
    void EnsureCursorVisible();
    void RestartCaret();
    void UpdateMetrics();
    QRect CursorRect() const;

    PreviewText text_;
    int widestPixels_ = 0;  // the widest line laid out since SetText
    bool couldUndo_ = false;
    bool couldRedo_ = false;

    Position cursor_;
    Position anchor_;
    qreal desiredX_ = -1;  // kept over vertical moves
    QString preedit_;      // the input method's text being composed
    int preeditCursor_ = 0;

    int rowHeight_ = 1;
    int charWidth_ = 1;
    EscapeGlyphs escapes_{QFont()};
    bool caretShown_ = false;
    bool dragging_ = false;
    QBasicTimer caretTimer_;

    // ---- Places as bytes, for find
public:
    // Where the selection starts and ends, as display lines and byte offsets; both are the
    // caret when nothing is selected.
    std::pair<TextPlace, TextPlace> SelectionBytes() const;
    // Selects bytes [first, last) of display line `line`, the caret behind them, and scrolls
    // them into view. The offsets are character starts.
    void SelectBytes(std::size_t line, std::size_t first, std::size_t last);
};

}  // namespace gw
