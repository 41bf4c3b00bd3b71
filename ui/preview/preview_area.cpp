/*
 * A scrolling, editable view of text that PreviewText (text_) holds as encoded bytes. Each line is
 * decoded for display, and positions are kept as a line and a UTF-16 column. They become byte
 * offsets only at the edges (splicing, undo and redo carets, find), which relies on each character
 * encoding to its own bytes. Every paint, caret-x query and hit test lays out one line afresh,
 * capped at kMaxShownUnits. Edits funnel through InsertText into Splice, and Edited then refreshes
 * the scroll bars, the caret, the input method and the undo state.
 */
#include "ui/preview/preview_area.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QtMath>
#include <algorithm>
#include <climits>

#include "ui/text/escape_glyphs.h"
#include "ui/text/field_text.h"
#include "ui/text/gbk_codec.h"
#include "ui/text/text_field_keys.h"

namespace gw {

namespace {

// Between the frame and the text, as in Qt's own text areas.
constexpr int kMargin = 4;
// Wide enough for any line; well inside what QTextLine can represent.
constexpr qreal kUnboundedWidth = 1 << 22;

// A lone CR from the clipboard is a line break too, as in Qt's text areas; LF, U+2028 and
// U+2029 are left to FromMultiLineText.
QString NormaliseBreaks(const QString& text) {
    // Text with no CR is returned as it is, without building a copy.
    if (!text.contains(u'\r')) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            out += u'\n';
            // CR LF counts as one break, because the LF after a CR is skipped: "a\r\nb\rc" becomes
            // "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsPairAt(const QString& text, qsizetype i) {
    // A negative i gives false, so callers may pass column - 1 or column - 2 at the start of a
    // line.
    return i >= 0 && i + 1 < text.size() && text[i].isHighSurrogate() &&
           text[i + 1].isLowSurrogate();
}

// Printable text of a key press: no control characters, and never a key pressed with Ctrl or
// Alt held, which is a shortcut or a menu's access key wherever the focus is. AltGr types: on
// X11 it arrives without Ctrl or Alt (as a group switch), and where it arrives as Ctrl+Alt it
// is taken for the shortcut it also is, as the window's menu would take it.
bool IsTypedText(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.isEmpty()) return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QChar c = text.at(0);
    // Format characters such as a zero-width joiner print nothing yet are still typed text.
    if (c.category() == QChar::Other_Format) return true;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse) return true;
    // A lone surrogate fails isPrint, but a full pair at the start, such as a character outside
    // the BMP, counts as text.
    return IsPairAt(text, 0);
}

bool IsEditingKey(const QKeyEvent* event) {
    // The keypad flag is dropped so that the keypad's Enter and arrows count the same as the main
    // keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Return:
        // Shift alone may be held. With Ctrl these keys are left to the window, unless
        // IsClipboardKey claims them as word deletions.
        case Qt::Key_Enter: return (mods & ~Qt::ShiftModifier) == 0;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        // Shift selects and Ctrl moves by word, to the text's ends, or scrolls, so both are
        // claimed.
        case Qt::Key_PageDown: return (mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) == 0;
        default: return false;
    }
}

bool IsClipboardKey(const QKeyEvent* event) {
    // The word deletions are listed here because keyPressEvent handles them itself.
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Paste) || event->matches(QKeySequence::SelectAll) ||
           event->matches(QKeySequence::DeleteStartOfWord) ||
           event->matches(QKeySequence::DeleteEndOfWord);
}

qsizetype PreviousGrapheme(const QString& text, qsizetype column) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(column);
    // toPreviousBoundary returns -1 when there is nothing before, which becomes column 0.
    return std::max<qsizetype>(finder.toPreviousBoundary(), 0);
}

qsizetype NextGrapheme(const QString& text, qsizetype column) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(column);
    const qsizetype next = finder.toNextBoundary();
    // -1 means no boundary remains, which becomes the end of the text.
    return next < 0 ? text.size() : next;
}

// The start of the word before / after a column, as Ctrl+Left / Ctrl+Right go.
qsizetype PreviousWordStart(const QString& text, qsizetype column) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(column);
    for (;;) {
        const qsizetype p = finder.toPreviousBoundary();
        // Only a boundary where a word starts stops the walk, so the ends of words are passed
        // over. Running out of boundaries (-1) or reaching 0 lands on column 0.
        if (p <= 0) return 0;
        if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem) return p;
    }
}

qsizetype NextWordStart(const QString& text, qsizetype column) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(column);
    for (;;) {
        const qsizetype p = finder.toNextBoundary();
        // Running out of boundaries, or reaching the end, lands on the end of the text.
        if (p < 0 || p >= text.size()) return text.size();
        if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem) return p;
    }
}

int ClampToInt(long long value) {
    // Negative values become 0, and large ones stop at INT_MAX / 2.
    return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX / 2));
}

}  // namespace

PreviewArea::PreviewArea(QWidget* parent) : QAbstractScrollArea(parent) {
    // StrongFocus takes focus from both Tab and clicks. The input-method settings let composed
    // text, such as Chinese, be typed here.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setInputMethodHints(Qt::ImhMultiLine);
    viewport()->setCursor(Qt::IBeamCursor);
    // With both bars always on, the viewport keeps its size whatever the ranges are, so
    // VisibleRows does not change as a range appears or goes.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // UpdateScrollBars divides by rowHeight_ and uses charWidth_, so the metrics come first.
    UpdateMetrics();
    UpdateScrollBars();
}

PreviewArea::~PreviewArea() = default;

void PreviewArea::SetText(SharedText bytes) {
    text_.SetText(std::move(bytes));
    ShowNewText();
}

void PreviewArea::SetText(SharedText bytes, DisplayLineMarks lines) {
    text_.SetText(std::move(bytes), std::move(lines));
    ShowNewText();
}

void PreviewArea::ShowNewText() {
    // The widest width seen belonged to the old text, so the horizontal range starts again from
    // the new text's estimate.
    widestPixels_ = 0;

    // Cursor, selection, wanted column and composition go back to the start, because old positions
    // may not exist in the new text.
    cursor_ = anchor_ = Position{};
    desiredX_ = -1;
    preedit_.clear();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    RestartCaret();
    viewport()->update();
    // Replacing the text may change what can be undone; ReportHistory emits only on a change.
    ReportHistory();
}

std::string PreviewArea::Text() const { return text_.Text(); }

std::size_t PreviewArea::LineCount() const { return text_.LineCount(); }

bool PreviewArea::ReplaceLine(std::size_t i, std::string_view bytes) {
    // Counting display lines before and after tells how many display lines line i has become.
    const std::size_t before = text_.DisplayLineCount();
    if (!text_.ReplaceLine(i, bytes)) return false;
    // count is the number of display lines that now stand where line i stood: 10 lines before and
    // 12 after give 3. A line that stays one line gives 1.
    const std::size_t count = text_.DisplayLineCount() + 1 - before;
    // Places behind the line move with it; a place on it stays where it still fits.
    for (Position* p : {&cursor_, &anchor_}) {
        if (p->line > i)
            p->line += count - 1;
        else if (p->line == i)
            *p = Clamped(*p);
    }
    UpdateScrollBars();  // the line may be the longest now
    const auto top = static_cast<std::size_t>(verticalScrollBar()->value());
    // When the count is anything but one, the lines below have shifted and the whole viewport
    // repaints. Otherwise only line i's row repaints, and only when it is on screen.
    if (count != 1) {
        viewport()->update();
    } else if (i >= top && i < top + static_cast<std::size_t>(VisibleRows()) + 1) {
        const int y = kMargin + static_cast<int>(i - top) * rowHeight_;
        viewport()->update(0, y, viewport()->width(), rowHeight_);
    }
    ReportHistory();
    return true;
}

QString PreviewArea::DisplayText() const {
    QString out;
    // Lines are joined with \n, with no break after the last one.
    for (std::size_t i = 0; i < DisplayLineCount(); ++i) {
        if (i) out += u'\n';
        out += LineText(i);
    }
    return out;
}

// ---- Shown text and positions ------------------------------------------------------------

QString PreviewArea::LineText(std::size_t line) const {
    // Every column in this view indexes this decoded string, not the bytes.
    return ToMultiLineText(text_.DisplayLine(line));
}

qsizetype PreviewArea::ColumnAtByte(std::size_t line, std::size_t offset) const {
    // Each shown character encodes back to its own bytes, so its byte count follows from
    // encoding it alone.
    const QString text = LineText(line);
    // The walk adds each character's encoded length until offset is reached. In a GBK line "a中b",
    // offset 3 passes 'a' (1 byte) and '中' (2 bytes) and stops at column 2. An offset inside a
    // character, such as 2, rounds up to the same column.
    std::size_t bytes = 0;
    qsizetype i = 0;
    while (i < text.size() && bytes < offset) {
        // A surrogate pair is encoded as one character.
        const qsizetype units = IsPairAt(text, i) ? 2 : 1;
        bytes += EncodeGbk(QStringView(text).mid(i, units)).size();
        i += units;
    }
    return i;
}

std::size_t PreviewArea::ByteAtColumn(const Position& p) const {
    // The reverse conversion is the byte length of the text before the column.
    return FromMultiLineText(LineText(p.line).left(p.column)).size();
}

PreviewArea::Position PreviewArea::Clamped(Position p) const {
    // The last index is DisplayLineCount() - 1, so the count has to be at least 1 here.
    p.line = std::min(p.line, DisplayLineCount() - 1);
    const QString text = LineText(p.line);
    p.column = std::clamp<qsizetype>(p.column, 0, text.size());
    if (IsPairAt(text, p.column - 1)) --p.column;  // never between the halves of a pair
    return p;
}

std::unique_ptr<QTextLayout> PreviewArea::Layout(
    const QString& text, const QList<QTextLayout::FormatRange>& formats) const {
    // A line is laid out, and so shown, up to kMaxShownUnits only: laying out a line of ten
    // million characters takes seconds, and it would on every paint, click and key. What lies
    // beyond stays in the text, is edited and saved like the rest, but is not drawn.
    QString shown = text;
    // The limit counts UTF-16 units.
    if (shown.size() > kMaxShownUnits) {
        qsizetype keep = kMaxShownUnits;
        // A cut between the halves of a pair would leave a lone high surrogate, so that surrogate
        // goes too and the line keeps kMaxShownUnits - 1 units.
        if (shown[keep - 1].isHighSurrogate()) --keep;
        shown.truncate(keep);
    }
    // Escapes are laid out as room for their boxes, which paintEvent draws.
    auto layout =
        std::make_unique<QTextLayout>(EscapeGlyphs::LayoutText(shown), font(), viewport());
    QTextOption option;
    // No wrapping, a fixed left-to-right direction and absolute left alignment make each text one
    // QTextLine that starts at x 0. CursorX, ColumnAtX and PositionAt all read it through
    // lineAt(0).
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout->setTextOption(option);
    layout->setFormats(formats);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    // kUnboundedWidth keeps any line from reaching a right edge.
    line.setLineWidth(kUnboundedWidth);
    line.setPosition(QPointF(0, 0));
    layout->endLayout();
    return layout;
}

qreal PreviewArea::CursorX(const Position& p) const {
    // Each call lays out the whole line again, so its cost grows with the line's length up to the
    // cap.
    return Layout(LineText(p.line))->lineAt(0).cursorToX(static_cast<int>(p.column));
}

qsizetype PreviewArea::ColumnAtX(std::size_t line, qreal x) const {
    const QString text = LineText(line);
    const auto layout = Layout(text);
    const QTextLine laid = layout->lineAt(0);
    return OnBoundary(text, laid, laid.xToCursor(x), x);
}

qsizetype PreviewArea::OnBoundary(const QString& text, const QTextLine& line, qsizetype column,
                                  qreal x) {
    // An escape is laid out as two characters; a place between them goes to the nearer side.
    if (!IsPairAt(text, column - 1)) return column;
    // A column that falls between the halves of a surrogate pair moves to the side nearer x:
    // before the pair when x lies left of that column's x, after it otherwise.
    return x < line.cursorToX(static_cast<int>(column)) ? column - 1 : column + 1;
}

PreviewArea::Position PreviewArea::PositionAt(QPointF point, bool onCharacter) const {
    // floor makes a point above the first row give a negative row, not 0.
    const long long row = static_cast<long long>(std::floor((point.y() - kMargin) / rowHeight_));
    const long long line = verticalScrollBar()->value() + row;
    // Above the text goes to its start; below the last line goes to the end of the last line.
    if (line < 0) return {};
    if (line >= static_cast<long long>(DisplayLineCount()))
        return {DisplayLineCount() - 1, LineLength(DisplayLineCount() - 1)};
    const auto index = static_cast<std::size_t>(line);
    // The viewport x becomes a layout x by taking away the margin and adding the horizontal
    // scroll.
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    const QString text = LineText(index);
    const auto layout = Layout(text);
    const QTextLine laid = layout->lineAt(0);
    // CursorOnCharacter gives the character under the point rather than the nearest gap, which
    // double-click needs to pick the clicked word. A column inside a pair moves to the pair's
    // start.
    if (onCharacter) {
        const qsizetype column = laid.xToCursor(x, QTextLine::CursorOnCharacter);
        return {index, IsPairAt(text, column - 1) ? column - 1 : column};
    }
    return {index, OnBoundary(text, laid, laid.xToCursor(x), x)};
}

QString PreviewArea::SelectedText() const {
    if (!HasSelection()) return {};
    const Position start = SelectionStart();
    const Position end = SelectionEnd();
    // Text across lines is joined with \n, as DisplayText joins them.
    if (start.line == end.line)
        return LineText(start.line).mid(start.column, end.column - start.column);
    QString out = LineText(start.line).mid(start.column);
    for (std::size_t line = start.line + 1; line < end.line; ++line) {
        out += u'\n';
        out += LineText(line);
    }
    out += u'\n';
    out += LineText(end.line).left(end.column);
    return out;
}

// ---- Editing -----------------------------------------------------------------------------

void PreviewArea::InsertText(const QString& text, PreviewText::EditKind kind) {
    // With nothing to insert and nothing selected there is no edit and no history step.
    if (text.isEmpty() && !HasSelection()) return;
    const Position start = SelectionStart();
    // The file would hold "?" for it: nothing goes in, and the user is told which character.
    if (std::optional<UnencodableChar> bad = FirstUnencodable(text)) {
        // FirstUnencodable counts lines within the inserted text; adding the start line makes the
        // message name the line in the view.
        bad->line += static_cast<qsizetype>(start.line);
        emit textRefused(UnencodableMessage(*bad, QStringLiteral("未插入")));
        return;
    }
    const Position end = SelectionEnd();
    const QString first = LineText(start.line);
    // Only the first and last lines are read; the lines between are replaced whole by the splice.
    const QString last = end.line == start.line ? first : LineText(end.line);

    // The text before the cursor and the text behind it encode separately; as every character
    // encodes on its own, their bytes are those of the whole, and the caret lies between them.
    std::string bytes = FromMultiLineText(first.left(start.column) + NormaliseBreaks(text));
    const std::size_t caret = bytes.size();
    bytes += FromMultiLineText(last.mid(end.column));

    const TextPlace before{cursor_.line, ByteAtColumn(cursor_)};
    // Splice gets the cursor's place before the edit and the caret's offset in the new bytes, and
    // returns where the caret lands.
    const TextPlace after =
        text_.Splice(start.line, end.line, std::move(bytes), before, caret, kind);
    // The selection collapses onto the caret, converted back from a byte offset to a column.
    cursor_ = anchor_ = Position{after.line, ColumnAtByte(after.line, after.offset)};
    Edited();
}

// An empty insert removes the selection; with nothing selected it does nothing, because of the
// early return in InsertText.
void PreviewArea::DeleteSelection() { InsertText(QString()); }

void PreviewArea::DeleteBackward() {
    // Backspace selects what it removes by moving the anchor. At column 0 the anchor goes to the
    // end of the line above, so the break goes. At the very start nothing is selected and nothing
    // happens.
    if (!HasSelection()) {
        if (cursor_.column > 0) {
            const QString text = LineText(cursor_.line);
            // One code point, so that a combining mark goes alone, as in Qt's text areas.
            anchor_.column = cursor_.column - (IsPairAt(text, cursor_.column - 2) ? 2 : 1);
        } else if (cursor_.line > 0) {
            anchor_ = {cursor_.line - 1, LineLength(cursor_.line - 1)};
        }
    }
    DeleteSelection();
}

void PreviewArea::DeleteForward() {
    // Delete removes a whole grapheme, unlike Backspace. At the end of a line it selects the
    // break, so the next line joins this one.
    if (!HasSelection()) {
        const QString text = LineText(cursor_.line);
        if (cursor_.column < text.size())
            anchor_.column = NextGrapheme(text, cursor_.column);
        else if (cursor_.line + 1 < DisplayLineCount())
            anchor_ = {cursor_.line + 1, 0};
    }
    DeleteSelection();
}

PreviewArea::Position PreviewArea::SidewaysTarget(Move move, bool select) const {
    Position p = cursor_;
    const QString text = LineText(p.line);
    const std::size_t lastLine = DisplayLineCount() - 1;
    switch (move) {
        case Move::Left:
            // Left or Right without Shift first collapses a selection to its near edge. The word,
            // line and text moves start from the cursor whatever is selected.
            if (!select && HasSelection())
                p = SelectionStart();
            else if (p.column > 0)
                p.column = PreviousGrapheme(text, p.column);
            else if (p.line > 0)
                p = {p.line - 1, LineLength(p.line - 1)};
            break;
        case Move::Right:
            if (!select && HasSelection())
                p = SelectionEnd();
            else if (p.column < text.size())
                p.column = NextGrapheme(text, p.column);
            else if (p.line < lastLine)
                p = {p.line + 1, 0};
            break;
        case Move::WordLeft:
            if (p.column > 0)
                p.column = PreviousWordStart(text, p.column);
            else if (p.line > 0)
                p = {p.line - 1, LineLength(p.line - 1)};
            break;
        case Move::WordRight:
            if (p.column < text.size())
                p.column = NextWordStart(text, p.column);
            else if (p.line < lastLine)
                p = {p.line + 1, 0};
            break;
        case Move::LineStart: p.column = 0; break;
        case Move::LineEnd: p.column = text.size(); break;
        case Move::TextStart: p = {}; break;
        case Move::TextEnd: p = {lastLine, LineLength(lastLine)}; break;
        default: break;
    }
    return p;
}

void PreviewArea::MoveCursor(Move move, bool select) {
    Position p = cursor_;
    const std::size_t lastLine = DisplayLineCount() - 1;
    qreal x = -1;  // a move up or down keeps the column where the moves began
    const auto verticalTarget = [&](long long delta) {
        // desiredX_ is -1 after any other move, so the first Up or Down records the cursor's x and
        // the later ones reuse it. Starting at 200 pixels, a Down onto a 50-pixel line lands at
        // its end, and the next Down comes back near 200.
        x = desiredX_ >= 0 ? desiredX_ : CursorX(p);
        const long long target = std::clamp<long long>(static_cast<long long>(p.line) + delta, 0,
                                                       static_cast<long long>(lastLine));
        p.line = static_cast<std::size_t>(target);
        p.column = ColumnAtX(p.line, x);
    };
    switch (move) {
        case Move::Up:
            // On the first line Up changes nothing, and desiredX_ is still cleared, because x
            // stays -1.
            if (p.line > 0) verticalTarget(-1);
            break;
        case Move::Down:
            if (p.line < lastLine) verticalTarget(1);
            break;
        case Move::PageUp:
        case Move::PageDown: {
            // The view moves by a page and the cursor with it, so it stays on the same row.
            const int rows = VisibleRows();
            const int delta = move == Move::PageUp ? -rows : rows;
            verticalScrollBar()->setValue(verticalScrollBar()->value() + delta);
            verticalTarget(delta);
            break;
        }
        default: p = SidewaysTarget(move, select); break;
    }
    // SetCursor clears desiredX_, so the wanted x is stored again after it.
    SetCursor(p, select);
    desiredX_ = x;
}

void PreviewArea::SetCursor(Position p, bool select) {
    cursor_ = p;
    // When selecting, the anchor stays where it was and the selection runs from it to p.
    if (!select) anchor_ = p;
    desiredX_ = -1;
    EnsureCursorVisible();
    RestartCaret();
    viewport()->update();
    // This tells the input method that the cursor moved, so its window follows; it is only done
    // while focused.
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void PreviewArea::SelectAll() {
    anchor_ = {};
    // The view is not scrolled to the new cursor.
    cursor_ = {DisplayLineCount() - 1, LineLength(DisplayLineCount() - 1)};
    desiredX_ = -1;
    viewport()->update();
}

void PreviewArea::SelectWordAt(Position p) {
    const QString text = LineText(p.line);
    // An empty line has no word, so the cursor is only placed.
    if (text.isEmpty()) return SetCursor(p, false);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    // A click past the end takes the last character.
    const qsizetype at = std::min(p.column, text.size() - 1);
    finder.setPosition(at);
    qsizetype start = at;
    // Unless at runs from a word's start, the start is the boundary before it. In "foo bar", a
    // click at column 5 gives a start of 4.
    if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem) || !finder.isAtBoundary())
        start = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    // The finder moved during the backward search, so it is set back to at before the forward one;
    // "foo bar" at 5 gives an end of 7, which selects "bar".
    finder.setPosition(at);
    qsizetype end = finder.toNextBoundary();
    if (end < 0) end = text.size();
    SetCursor({p.line, start}, false);
    // The first call puts the anchor at the start, and the second moves the cursor to the end with
    // the anchor kept.
    SetCursor({p.line, end}, true);
}

void PreviewArea::Copy() const {
    if (HasSelection()) QGuiApplication::clipboard()->setText(SelectedText());
}

void PreviewArea::Cut() {
    if (!HasSelection()) return;
    Copy();
    DeleteSelection();
}

void PreviewArea::Paste() {
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard inserts nothing and makes no history step.
    if (!text.isEmpty()) InsertText(text);
}

void PreviewArea::Edited() {
    desiredX_ = -1;
    // The ranges are updated first, because the edit may change them and EnsureCursorVisible
    // scrolls within them.
    UpdateScrollBars();
    EnsureCursorVisible();
    RestartCaret();
    viewport()->update();
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    ReportHistory();
    // Typing, pasting, deleting, undo and redo emit this. SetText and ReplaceLine do not.
    emit textEdited();
}

void PreviewArea::Undo() { MovedInHistory(text_.Undo()); }

void PreviewArea::Redo() { MovedInHistory(text_.Redo()); }

void PreviewArea::MovedInHistory(std::optional<TextPlace> caret) {
    // nullopt means there was nothing to move to, and the view is left as it is.
    if (!caret) return;
    preedit_.clear();
    // The caret's line is clamped, and the composition is dropped because the text under it
    // changed.
    const std::size_t line = std::min(caret->line, DisplayLineCount() - 1);
    cursor_ = anchor_ = Clamped({line, ColumnAtByte(line, caret->offset)});
    Edited();
}

void PreviewArea::ReportHistory() {
    // The last sent values are remembered, so each signal fires only on a change.
    if (couldUndo_ != CanUndo()) {
        couldUndo_ = CanUndo();
        emit undoAvailable(couldUndo_);
    }
    if (couldRedo_ != CanRedo()) {
        couldRedo_ = CanRedo();
        emit redoAvailable(couldRedo_);
    }
}

// ---- View --------------------------------------------------------------------------------

int PreviewArea::VisibleRows() const {
    // Only fully shown rows count, with at least 1. A 400-pixel viewport with 18-pixel rows gives
    // (400 - 4) / 18 = 22.
    return std::max(1, (viewport()->height() - kMargin) / rowHeight_);
}

int PreviewArea::CaretWidth() const {
    return std::max(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
}

int PreviewArea::ContentWidth() const {
    // The longest line's bytes times the average character width stands in for measuring every
    // line; lines laid out on screen that turn out wider widen it.
    const long long shownBytes =
        std::min<long long>(static_cast<long long>(text_.WidestLineBytes()),
                            2 * static_cast<long long>(kMaxShownUnits));
    // For example, a widest line of 100 bytes and a character width of 7 give 700, and with the
    // margins and a 1-pixel caret the content width is 709.
    const long long estimate = shownBytes * charWidth_;
    return ClampToInt(std::max<long long>(estimate, widestPixels_) + 2 * kMargin + CaretWidth());
}

void PreviewArea::UpdateScrollBars() {
    const int rows = VisibleRows();
    QScrollBar* vertical = verticalScrollBar();
    // 100 lines and 22 rows give the range 0 to 78, which ends with the last line at the bottom.
    // Fewer lines than rows give a negative value, which clamps to 0.
    vertical->setRange(0, ClampToInt(static_cast<long long>(DisplayLineCount()) - rows));
    vertical->setPageStep(rows);
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    // The range covers only the width beyond the viewport; the page step is the viewport's width.
    horizontal->setRange(0, std::max(0, ContentWidth() - width));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(2 * charWidth_);
}

void PreviewArea::EnsureCursorVisible() {
    QScrollBar* vertical = verticalScrollBar();
    const int rows = VisibleRows();
    const auto top = static_cast<std::size_t>(vertical->value());
    // The view scrolls the least it can: the cursor's line becomes the top row when it is above
    // the view, or the bottom row when it is below.
    if (cursor_.line < top)
        vertical->setValue(ClampToInt(static_cast<long long>(cursor_.line)));
    else if (cursor_.line >= top + static_cast<std::size_t>(rows))
        vertical->setValue(ClampToInt(static_cast<long long>(cursor_.line) - rows + 1));

    const int x = qCeil(CursorX(cursor_));
    // The cursor lying further right than any painted line also widens the range, so it can be
    // scrolled to.
    if (x > widestPixels_) {
        widestPixels_ = x;
        UpdateScrollBars();
    }
    QScrollBar* horizontal = horizontalScrollBar();
    // room is the viewport without its two margins and the caret. A 300-pixel viewport and a
    // 1-pixel caret leave 291 pixels, and the view scrolls when x falls outside that.
    const int room = std::max(0, viewport()->width() - 2 * kMargin - CaretWidth());
    if (x < horizontal->value())
        horizontal->setValue(x);
    else if (x > horizontal->value() + room)
        horizontal->setValue(x - room);
}

void PreviewArea::RestartCaret() {
    // After any move or edit the caret shows at once and the blink starts over.
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    // cursorFlashTime is a full on-and-off cycle, so each half toggles the caret: 1000 ms toggles
    // every 500 ms. A value below 2, as with blinking off, stops the timer and leaves the caret
    // shown.
    if (hasFocus() && flash >= 2)
        caretTimer_.start(flash / 2, this);
    else
        caretTimer_.stop();
}

void PreviewArea::UpdateMetrics() {
    const QFontMetrics metrics(font());
    // The floors of 1 keep VisibleRows and the scroll steps from dividing by or stepping by zero.
    // Widths measured in the old font no longer hold, so widestPixels_ resets.
    rowHeight_ = std::max(1, metrics.lineSpacing());
    charWidth_ = std::max(1, metrics.averageCharWidth());
    escapes_ = EscapeGlyphs(font());
    widestPixels_ = 0;
}

QRect PreviewArea::CursorRect() const {
    const long long row = static_cast<long long>(cursor_.line) - verticalScrollBar()->value();
    const int y = ClampToInt(kMargin + row * rowHeight_);
    const int x = kMargin - horizontalScrollBar()->value() + qRound(CursorX(cursor_));
    // The rectangle is a pixel wider than the caret on each side; the input method uses it to
    // place its candidate window.
    return QRect(x - 1, y, CaretWidth() + 2, rowHeight_);
}

// ---- Events ------------------------------------------------------------------------------

bool PreviewArea::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the area handles itself go to it before any shortcut of the window.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Undo and redo are claimed only when there is something to undo or redo, so otherwise the
        // window's shortcut gets the key.
        if (IsClipboardKey(key) || IsEditingKey(key) || IsTypedText(key) ||
            (IsUndoKey(key) && CanUndo()) || (IsRedoKey(key) && CanRedo())) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void PreviewArea::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().brush(QPalette::Base));

    // The selection keeps the active colours when the area has no focus or the window is in
    // the background, so the user still sees what is selected.
    const QPalette::ColorGroup selectionGroup = isEnabled() ? QPalette::Active : QPalette::Disabled;
    LineStyle style;
    style.highlight = palette().brush(selectionGroup, QPalette::Highlight);
    style.selection.format.setBackground(style.highlight);
    style.selection.format.setForeground(
        palette().brush(selectionGroup, QPalette::HighlightedText));
    // The caret is drawn only while focused and in the shown half of its blink.
    style.caret = hasFocus() && caretShown_;

    const auto top = static_cast<std::size_t>(verticalScrollBar()->value());
    const qreal left = kMargin - horizontalScrollBar()->value();
    painter.setPen(palette().color(QPalette::Text));
    int widest = widestPixels_;
    // Rows are walked from the top until they pass the damaged rectangle or the text ends. Rows
    // above the rectangle are skipped before any layout is built.
    for (int row = 0;; ++row) {
        const int y = kMargin + row * rowHeight_;
        const std::size_t line = top + static_cast<std::size_t>(row);
        if (y > area.bottom() || line >= DisplayLineCount()) break;
        if (y + rowHeight_ <= area.top()) continue;
        widest = std::max(widest, qCeil(PaintLine(painter, line, QPointF(left, y), style)));
    }
    if (widest > widestPixels_) {
        // A line wider than estimated widens the scroll range, once this paint is done.
        widestPixels_ = widest;
        QMetaObject::invokeMethod(this, &PreviewArea::UpdateScrollBars, Qt::QueuedConnection);
    }
}

qreal PreviewArea::PaintLine(QPainter& painter, std::size_t line, QPointF origin,
                             const LineStyle& style) {
    // A copy, because InsertPreedit puts the composition into it.
    QString text = LineText(line);
    QList<QTextLayout::FormatRange> selections;
    const Position selStart = SelectionStart();
    const Position selEnd = SelectionEnd();
    const bool lineSelected = HasSelection() && line >= selStart.line && line <= selEnd.line;
    if (lineSelected) {
        QTextLayout::FormatRange selection = style.selection;
        // The first selected line starts at the selection's column, the last ends at its column,
        // and lines between are whole. An empty range, such as an end at column 0, adds nothing.
        const qsizetype from = line == selStart.line ? selStart.column : 0;
        const qsizetype to = line == selEnd.line ? selEnd.column : text.size();
        selection.start = static_cast<int>(from);
        selection.length = static_cast<int>(to - from);
        if (to > from) selections.append(selection);
    }
    QList<QTextLayout::FormatRange> formats;
    qsizetype caretColumn = -1;
    if (line == cursor_.line) {
        caretColumn = cursor_.column;
        // Composition shows only on the cursor's line, and it moves the caret to its own cursor
        // inside it.
        if (!preedit_.isEmpty())
            caretColumn = InsertPreedit(text, caretColumn, selections, formats);
    }

    const auto layout = Layout(text, formats);
    layout->draw(&painter, origin, selections);
    const QList<EscapeGlyphs::Cell> escapes = EscapeGlyphs::Cells(layout->lineAt(0), text);
    if (!escapes.isEmpty()) {
        // Escape boxes are drawn after the text, in the selected colour within the first selection
        // range.
        const qsizetype from = selections.isEmpty() ? 0 : selections.front().start;
        const qsizetype to = selections.isEmpty() ? 0 : from + selections.front().length;
        escapes_.DrawAll(painter, escapes, origin, palette().color(QPalette::Text),
                         style.selection.format.foreground().color(), from, to);
    }
    const qreal width = layout->lineAt(0).naturalTextWidth();
    if (lineSelected && line < selEnd.line)  // the line break is selected as well
        painter.fillRect(QRectF(origin.x() + width, origin.y(), charWidth_, rowHeight_),
                         style.highlight);
    if (style.caret && caretColumn >= 0)
        layout->drawCursor(&painter, origin, static_cast<int>(caretColumn), CaretWidth());
    // The natural width goes back to paintEvent, which widens widestPixels_ with it.
    return width;
}

qsizetype PreviewArea::InsertPreedit(QString& text, qsizetype caretColumn,
                                     QList<QTextLayout::FormatRange>& selections,
                                     QList<QTextLayout::FormatRange>& formats) const {
    // The text being composed shows underlined at the cursor.
    text.insert(caretColumn, preedit_);
    for (QTextLayout::FormatRange& range : selections) {
        // Ranges at or after the caret move right by the composition's length, and a range across
        // the caret grows. A selection from 2 to 6 with the caret at 4 and three composed
        // characters becomes 2 to 9.
        if (range.start >= caretColumn)
            range.start += static_cast<int>(preedit_.size());
        else if (range.start + range.length > caretColumn)
            range.length += static_cast<int>(preedit_.size());
    }
    QTextLayout::FormatRange composing;
    composing.start = static_cast<int>(caretColumn);
    composing.length = static_cast<int>(preedit_.size());
    composing.format.setFontUnderline(true);
    formats.append(composing);
    // The returned caret column lies inside the composed text, at its own cursor.
    return caretColumn + preeditCursor_;
}

void PreviewArea::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes the visible rows and the viewport's width, and both ranges depend on
    // them.
    UpdateScrollBars();
}

// paintEvent reads the scroll values itself, so a full repaint is all a scroll needs.
void PreviewArea::scrollContentsBy(int, int) { viewport()->update(); }

void PreviewArea::keyPressEvent(QKeyEvent* event) {
    // Standard key sequences are checked before the plain keys, because their bindings differ by
    // platform.
    if (IsUndoKey(event)) return Undo();
    if (IsRedoKey(event)) return Redo();
    if (event->matches(QKeySequence::SelectAll)) return SelectAll();
    if (event->matches(QKeySequence::Copy)) return Copy();
    if (event->matches(QKeySequence::Cut)) return Cut();
    if (event->matches(QKeySequence::Paste)) return Paste();
    if (event->matches(QKeySequence::DeleteStartOfWord)) {
        // With nothing selected, the word deletions first select back or ahead to a word start,
        // then delete that.
        if (!HasSelection()) MoveCursor(Move::WordLeft, true);
        return DeleteSelection();
    }
    if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (!HasSelection()) MoveCursor(Move::WordRight, true);
        return DeleteSelection();
    }

    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    switch (event->key()) {
        case Qt::Key_Backspace:
            if (plain) return DeleteBackward();
            break;
        case Qt::Key_Delete:
            if (plain) return DeleteForward();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (plain) return InsertText(QStringLiteral("\n"));
            break;
        case Qt::Key_Left: return MoveCursor(ctrl ? Move::WordLeft : Move::Left, shift);
        case Qt::Key_Right: return MoveCursor(ctrl ? Move::WordRight : Move::Right, shift);
        case Qt::Key_Up:
            // Ctrl+Up and Ctrl+Down scroll one row and leave the cursor where it is.
            if (ctrl)
                return verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return MoveCursor(Move::Up, shift);
        case Qt::Key_Down:
            if (ctrl)
                return verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return MoveCursor(Move::Down, shift);
        case Qt::Key_Home: return MoveCursor(ctrl ? Move::TextStart : Move::LineStart, shift);
        case Qt::Key_End: return MoveCursor(ctrl ? Move::TextEnd : Move::LineEnd, shift);
        case Qt::Key_PageUp: return MoveCursor(Move::PageUp, shift);
        case Qt::Key_PageDown: return MoveCursor(Move::PageDown, shift);
        default: break;
    }
    // Typed text is tried only after the named keys, and goes in as EditKind::Typing, unlike a
    // paste.
    if (IsTypedText(event)) return InsertText(event->text(), PreviewText::EditKind::Typing);
    // Other keys go to the base class, which lets the parent see the ones it ignores.
    QAbstractScrollArea::keyPressEvent(event);
}

void PreviewArea::inputMethodEvent(QInputMethodEvent* event) {
    preedit_ = event->preeditString();
    // Each event replaces the whole composition. Its cursor is at the end unless a Cursor
    // attribute places it, clamped into the composed text.
    preeditCursor_ = static_cast<int>(preedit_.size());
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            preeditCursor_ = std::clamp(attribute.start, 0, static_cast<int>(preedit_.size()));
    }
    // The range to replace is given relative to the cursor and becomes a selection within the
    // line, which the commit then replaces. A cursor at 5 with start -2 and length 2 selects
    // columns 3 to 5.
    if (event->replacementLength() > 0 && !HasSelection()) {
        // The input method replaces text around the cursor, within its line.
        const qsizetype length = LineLength(cursor_.line);
        const qsizetype from =
            std::clamp<qsizetype>(cursor_.column + event->replacementStart(), 0, length);
        const qsizetype to = std::clamp<qsizetype>(from + event->replacementLength(), 0, length);
        anchor_ = {cursor_.line, from};
        cursor_ = {cursor_.line, to};
    }
    // An empty commit with a range to replace deletes that range.
    if (!event->commitString().isEmpty() || event->replacementLength() > 0)
        InsertText(event->commitString(), PreviewText::EditKind::Typing);
    viewport()->update();
    event->accept();
}

QVariant PreviewArea::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled: return true;
        // CursorRect is in viewport coordinates, and the query wants widget coordinates.
        case Qt::ImCursorRectangle: return CursorRect().translated(viewport()->pos());
        case Qt::ImFont: return font();
        case Qt::ImCursorPosition: return static_cast<int>(cursor_.column);
        case Qt::ImAnchorPosition:
            // The surrounding text is the cursor's line only, so an anchor on another line is
            // reported at the cursor's column.
            return static_cast<int>(anchor_.line == cursor_.line ? anchor_.column : cursor_.column);
        case Qt::ImSurroundingText: return LineText(cursor_.line);
        case Qt::ImCurrentSelection:
            return anchor_.line == cursor_.line ? SelectedText() : QString();
        default: return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void PreviewArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // With Shift the anchor stays and the click extends the selection. dragging_ stays set
        // until the release.
        SetCursor(PositionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
        dragging_ = true;
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the system has a primary selection, as on X11, the middle button pastes it at the
    // point clicked.
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        SetCursor(PositionAt(event->position()), false);
        const QString text = clipboard->text(QClipboard::Selection);
        if (!text.isEmpty()) InsertText(text);
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PreviewArea::mouseMoveEvent(QMouseEvent* event) {
    // Dragging past the edge scrolls, as the cursor follows the pointer out of view.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        SetCursor(PositionAt(event->position()), true);
}

void PreviewArea::mouseReleaseEvent(QMouseEvent* event) {
    // On release, the selection becomes the primary selection where the system has one.
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (HasSelection() && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void PreviewArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // onCharacter picks the character under the pointer, not the nearer gap.
    SelectWordAt(PositionAt(event->position(), true));
    // Cleared so that moving before the release does not stretch the word's selection.
    dragging_ = false;
}

void PreviewArea::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    const auto add = [&](const QString& text, QKeySequence::StandardKey key, bool enabled,
                         auto&& run) {
        QAction* action = menu.addAction(text);
        // The shortcuts show beside the entries; keyPressEvent itself acts on the keys.
        action->setShortcut(key);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, run);
    };
    // The words of Qt's own Chinese menu of a text field, so the area reads like every other.
    const bool selected = HasSelection();
    add(QStringLiteral("撤消(&U)"), QKeySequence::Undo, CanUndo(), [this] { Undo(); });
    add(QStringLiteral("重做(&R)"), QKeySequence::Redo, CanRedo(), [this] { Redo(); });
    menu.addSeparator();
    add(QStringLiteral("剪切(&T)"), QKeySequence::Cut, selected, [this] { Cut(); });
    add(QStringLiteral("复制(&C)"), QKeySequence::Copy, selected, [this] { Copy(); });
    // Paste is offered only when the clipboard holds text, the same condition Paste itself checks.
    add(QStringLiteral("粘贴(&P)"), QKeySequence::Paste,
        !QGuiApplication::clipboard()->text().isEmpty(), [this] { Paste(); });
    add(QStringLiteral("删除"), QKeySequence::Delete, selected, [this] { DeleteSelection(); });
    menu.addSeparator();
    add(QStringLiteral("全选"), QKeySequence::SelectAll, true, [this] { SelectAll(); });
    // exec blocks until the menu closes, so the menu and the actions its lambdas run on outlive
    // the choice.
    menu.exec(event->globalPos());
}

void PreviewArea::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartCaret();
    viewport()->update();
}

void PreviewArea::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    caretTimer_.stop();
    // The caret hides and stops blinking, while the selection stays drawn.
    caretShown_ = false;
    viewport()->update();
}

void PreviewArea::timerEvent(QTimerEvent* event) {
    // Other timers belong to the base class.
    if (event->timerId() != caretTimer_.timerId()) return QAbstractScrollArea::timerEvent(event);
    caretShown_ = !caretShown_;
    const long long row = static_cast<long long>(cursor_.line) - verticalScrollBar()->value();
    // Only the cursor's row repaints, including a partly shown row at the bottom.
    if (row >= 0 && row <= VisibleRows())
        viewport()->update(0, ClampToInt(kMargin + row * rowHeight_), viewport()->width(),
                           rowHeight_);
}

void PreviewArea::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A font change needs new metrics and ranges; other changes, such as the palette or the
    // enabled state, only repaint.
    if (event->type() == QEvent::FontChange) {
        UpdateMetrics();
        UpdateScrollBars();
    }
    viewport()->update();
}

// ---- Places as bytes, for find --------------------------------------------------------------

std::pair<TextPlace, TextPlace> PreviewArea::SelectionBytes() const {
    // Every shown character encodes back to its own bytes, so the bytes before a column are
    // those of the text before it.
    const auto bytes = [this](const Position& p) {
        return TextPlace{p.line, FromMultiLineText(LineText(p.line).left(p.column)).size()};
    };
    // Start and end are given as a line and a byte offset, the places find works in.
    return {bytes(SelectionStart()), bytes(SelectionEnd())};
}

void PreviewArea::SelectBytes(std::size_t line, std::size_t first, std::size_t last) {
    // The line is clamped to the last one, then the anchor goes to first and the cursor to last,
    // so the selection runs from first to last.
    line = std::min(line, text_.DisplayLineCount() - 1);
    SetCursor({line, ColumnAtByte(line, first)}, false);
    SetCursor({line, ColumnAtByte(line, last)}, true);
}

}  // namespace gw
