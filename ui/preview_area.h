#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

// The preview area: a plain text area over the GBK bytes of a whole file, made for millions of
// lines. The text is held as display lines, the pieces between its CR LF breaks, and only the
// lines on screen are decoded and laid out, so taking a text costs one pass over its bytes.
//
// A lone CR or LF inside a line shows as its escape (see field_text.h); every other byte shows
// through the GBK display codec. Editing decodes the line concerned, changes it and encodes it
// back, so every byte the user did not touch stays exactly as it was; a line break typed or
// pasted becomes CR LF.
class PreviewArea : public QAbstractScrollArea {
    Q_OBJECT

public:
    // The most text the area holds: SetText refuses more with "Text exceeds memo capacity".
    static constexpr std::size_t kMaxTextBytes = (std::size_t{1} << 31) - 1;
    // The longest part of one line that is shown (UTF-16 units); the rest is kept, not drawn.
    static constexpr qsizetype kMaxShownUnits = 20000;

    explicit PreviewArea(QWidget* parent = nullptr);
    ~PreviewArea() override;

    // Replaces the whole text; the cursor goes to the start, nothing is selected, and the view
    // scrolls to the top.
    void SetText(std::string bytes);
    // The display lines joined by CR LF: byte for byte the text set, with the user's changes.
    std::string Text() const;

    // The lines as the file counts them: the empty piece behind a final CR LF, or of the empty
    // text, is no line.
    std::size_t LineCount() const;
    // The pieces between CR LF breaks, the one behind the last break included: never zero.
    std::size_t DisplayLineCount() const { return lines_.size(); }
    // Display line i < DisplayLineCount(), without its break; valid until the text changes.
    std::string_view DisplayLine(std::size_t i) const;

    // Replaces the content of line i (i < LineCount()), leaving every other line and every
    // line break alone; false, changing nothing, when there is no such line. Costs the same
    // whatever the text's size. A CR LF inside `bytes` is a line break like any other, so it
    // adds display lines. Not an edit of the user's: textEdited is not emitted.
    bool ReplaceLine(std::size_t i, std::string_view bytes);

    // The whole text as shown, display lines joined by '\n'.
    QString DisplayText() const;

signals:
    // After every change the user makes: typing, input method, paste, cut, delete, Enter.
    void textEdited();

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
    // A display line: `start` is an offset into text_, or, with kOwned set, the slot in owned_
    // that holds the line's own bytes once it has been changed. 16 bytes a line.
    // Eight bytes a line: offsets into the text fit 31 bits, since the text is refused beyond
    // kMaxTextBytes, and the top bit marks a line with storage of its own.
    struct LineRef {
        std::uint32_t start;
        std::uint32_t size;
    };
    static_assert(sizeof(LineRef) == 8);
    static constexpr std::uint32_t kOwned = std::uint32_t{1} << 31;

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

    // ---- Storage
    std::string_view Bytes(const LineRef& ref) const;
    LineRef NewOwnedLine(std::string bytes);
    void ReleaseLine(const LineRef& ref);
    // Replaces display lines [first, last] by the display lines of `bytes`; returns how many
    // there are now in their place.
    std::size_t SpliceLines(std::size_t first, std::size_t last, std::string bytes);

    // ---- Shown text and positions
    QString LineText(std::size_t line) const;
    qsizetype LineLength(std::size_t line) const { return LineText(line).size(); }
    // The column of the character that holds byte `offset` of the line, or behind it.
    qsizetype ColumnAtByte(std::size_t line, std::size_t offset) const;
    Position Clamped(Position p) const;
    // One display line laid out on a single unwrapped line at (0, 0).
    std::unique_ptr<QTextLayout> Layout(const QString& text,
                                        const QList<QTextLayout::FormatRange>& formats = {}) const;
    qreal CursorX(const Position& p) const;
    qsizetype ColumnAtX(std::size_t line, qreal x) const;
    // The place under a point of the viewport; onCharacter: the character under it rather
    // than the nearest gap between characters.
    Position PositionAt(QPointF point, bool onCharacter = false) const;
    bool HasSelection() const { return anchor_ != cursor_; }
    Position SelectionStart() const { return std::min(anchor_, cursor_); }
    Position SelectionEnd() const { return std::max(anchor_, cursor_); }
    QString SelectedText() const;

    // ---- Editing
    // Replaces the selection by `text` (line breaks in any of the usual forms); emits textEdited.
    void InsertText(const QString& text);
    void DeleteSelection();
    void DeleteBackward();
    void DeleteForward();
    void MoveCursor(Move move, bool select);
    void SetCursor(Position p, bool select);
    void SelectAll();
    void SelectWordAt(Position p);
    void Copy() const;
    void Cut();
    void Paste();
    void Edited();

    // ---- View
    int VisibleRows() const;
    int CaretWidth() const;
    int ContentWidth() const;
    void UpdateScrollBars();
    void EnsureCursorVisible();
    void RestartCaret();
    void UpdateMetrics();
    QRect CursorRect() const;

    std::string text_;                // the text last set
    std::vector<LineRef> lines_;      // the display lines, into text_ or owned_
    std::vector<std::string> owned_;  // the bytes of changed lines
    std::vector<std::size_t> freeSlots_;
    std::size_t linesInText_ = 0;  // display lines still pointing into text_
    bool pristine_ = true;         // the display lines are still exactly those of text_
    std::size_t widestBytes_ = 0;  // the longest line's byte count seen since SetText
    int widestPixels_ = 0;         // the widest line laid out since SetText

    Position cursor_;
    Position anchor_;
    qreal desiredX_ = -1;  // kept over vertical moves
    QString preedit_;      // the input method's text being composed
    int preeditCursor_ = 0;

    int rowHeight_ = 1;
    int charWidth_ = 1;
    bool caretShown_ = false;
    bool dragging_ = false;
    QBasicTimer caretTimer_;

    // ---- Places as bytes, for find
public:
    // A place in the text: a display line and a byte offset into it.
    struct BytePlace {
        std::size_t line = 0;
        std::size_t offset = 0;
    };
    // Where the selection starts and ends; both are the caret when nothing is selected.
    std::pair<BytePlace, BytePlace> SelectionBytes() const;
    // Selects bytes [first, last) of display line `line`, the caret behind them, and scrolls
    // them into view. The offsets are character starts.
    void SelectBytes(std::size_t line, std::size_t first, std::size_t last);
};

}  // namespace gw
