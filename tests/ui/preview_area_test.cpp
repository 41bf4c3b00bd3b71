/*
 * Exercises PreviewArea, an editor widget that keeps every byte it is given, through Qt Test. Each
 * slot sets raw bytes with SetText and drives the widget with simulated keys, mouse clicks,
 * input-method commits, clipboard and context-menu events. It then compares Text(), the display
 * lines and the emitted signals against expected bytes. Bytes are written as QByteArray in the
 * data tables; Bytes and Raw convert them to and from std::string, and Gbk and Escape build the
 * expected encoded and escaped forms. Only CR LF splits lines, so the checks pair DisplayLineCount
 * with CrLfCount plus one, and painted or clicked widgets use ShownPreviewArea after checking it
 * is exposed.
 */
#include "ui/preview/preview_area.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <random>
#include <string>
#include <string_view>

#include "document/config_text.h"
#include "support/window_fixture.h"
#include "ui/text/escape_glyphs.h"
#include "ui/text/gbk_codec.h"

namespace gw {
namespace {

using test::ShownPreviewArea;

// Keeps every byte, embedded zero bytes included, because toStdString copies by the array's size
// rather than stopping at a zero.
std::string Bytes(const QByteArray& bytes) { return bytes.toStdString(); }
// Builds the array from the view's size, not from a terminating zero, so bytes after an embedded
// zero survive the round trip.
QByteArray Raw(std::string_view bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
// Encodes UTF-16 test text as GBK bytes with the program's own encoder, so expectations for
// Chinese text can be written as readable characters.
QByteArray Gbk(const char16_t* text) { return Raw(EncodeGbk(QStringView(text))); }

// Returns the one code point the display uses for a byte GBK cannot show, wrapped as a
// one-character QString so it can be joined into expected display text.
QString Escape(unsigned char byte) {
    const char32_t cp = GbkEscape(byte);
    return QString::fromUcs4(&cp, 1);
}

// Rebuilds the text by putting CR LF between each pair of display lines; comparing the result with
// the set bytes checks that the lines hold every byte and that CR LF is the only break. Empty text
// has one empty display line and gives an empty string.
std::string JoinDisplayLines(const PreviewArea& area) {
    std::string out;
    for (std::size_t i = 0; i < area.DisplayLineCount(); ++i) {
        if (i) out += "\r\n";
        out += area.DisplayLine(i);
    }
    return out;
}

// Counts CR LF pairs without overlap: searching again from at + 2 makes "\r\n\r\n" count two and
// "\r\r\n" count one, which matches how the area splits lines.
std::size_t CrLfCount(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("\r\n"); at != text.npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}

// The area as laid out on screen: its rows start below a small margin.
QPoint RowPoint(const PreviewArea& area, int row, int x) {
    // Rows are one line spacing apart, and the point is taken at the middle of its row so a click
    // never lands on a neighbour. With a spacing of 16, row 1 gives y = 4 + 16 + 8 = 28.
    const int height = QFontMetrics(area.font()).lineSpacing();
    return QPoint(x, 4 + row * height + height / 2);
}

}  // namespace

// QTest runs each private slot as a test; a slot that has a _data twin runs once for every row the
// twin adds and reads that row's columns with QFETCH.
class PreviewAreaTest : public QObject {
    Q_OBJECT

private slots:
    void lineModel_data();
    void lineModel();
    void replaceLine_data();
    void replaceLine();
    void replaceLineAgreesWithTheDocument();
    void replaceLineUnderTheCursor();
    void keys_data();
    void keys();
    void typingEnterAndBackspace();
    void paste_data();
    void paste();
    void copyAndCut();
    void untouchedEscapesSurviveEdits();
    void mousePlacesAndSelects();
    void selectionShowsWithoutFocus();
    void tabMovesFocus();
    void scrollsToTheCursor();
    void millionLines();
    void undoAndRedo_data();
    void undoAndRedo();
    void undoPutsTheCursorBack();
    void undoKeysFallBackToTheWindow();
    void historyAroundNewTextAndReplacedLines();
    void contextMenu();
    void keysWithCtrlOrAltNeverType_data();
    void keysWithCtrlOrAltNeverType();
    void strayBytesShowAsBoxes();
};

// Columns: the bytes to set, the expected DisplayLineCount, the expected LineCount, and the text
// as shown with CR LF as a newline. DisplayLineCount is the number of CR LF pairs plus one.
// LineCount leaves out the empty piece behind a final break and is 0 for empty text.
void PreviewAreaTest::lineModel_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("displayLines");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("shown");

    // Expected display forms of a lone CR, a lone LF and 0xFF, each shown as its escape code point
    // rather than as a break.
    const QString cr = Escape(0x0D), lf = Escape(0x0A), ff = Escape(0xFF);
    QTest::newRow("empty") << QByteArray() << 1 << 0 << QString();
    QTest::newRow("only a break") << QByteArray("\r\n") << 2 << 1 << QStringLiteral("\n");
    QTest::newRow("one line") << QByteArray("a") << 1 << 1 << QStringLiteral("a");
    QTest::newRow("no final break") << QByteArray("a\r\nb") << 2 << 2 << QStringLiteral("a\nb");
    QTest::newRow("final break") << QByteArray("a\r\nb\r\n") << 3 << 2 << QStringLiteral("a\nb\n");
    QTest::newRow("empty last line")
        << QByteArray("a\r\n\r\n") << 3 << 2 << QStringLiteral("a\n\n");
    QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc") << 1 << 1 << "a" + cr + "b" + lf + "c";
    // CR LF is matched at its first pair. In "\r\r\n" the first CR has no LF behind it and stays
    // an escape, and the remaining pair breaks the line.
    QTest::newRow("CR before CR LF") << QByteArray("\r\r\n") << 2 << 1 << cr + "\n";
    // The LF behind the break is a non-empty second line, so it counts in LineCount.
    QTest::newRow("LF behind CR LF") << QByteArray("\r\n\n") << 2 << 2 << "\n" + lf;
    QTest::newRow("0xFF bytes") << QByteArray("\xFF\r\n\xFF\xFF") << 2 << 2 << ff + "\n" + ff + ff;
    // A lead byte followed by CR forms no character: the lead shows as an escape and the CR LF
    // still breaks the line.
    QTest::newRow("lone lead byte before CR LF")
        << QByteArray("\x81\r\nB") << 2 << 2 << Escape(0x81) + "\nB";
    QTest::newRow("GBK") << Gbk(u"预览\r\n结果") << 2 << 2 << QStringLiteral("预览\n结果");
}

// Setting the bytes and reading them back, whole or joined from display lines, must give the same
// bytes; the counts and shown text must match the row.
void PreviewAreaTest::lineModel() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, displayLines);
    QFETCH(int, lines);
    QFETCH(QString, shown);

    PreviewArea area;
    area.SetText(Bytes(bytes));
    QCOMPARE(area.DisplayLineCount(), std::size_t(displayLines));
    QCOMPARE(area.LineCount(), std::size_t(lines));
    QCOMPARE(Raw(area.Text()), bytes);
    QCOMPARE(Raw(JoinDisplayLines(area)), bytes);
    QCOMPARE(area.DisplayText(), shown);
}

// Rows give the text, the index of the line to replace, the new bytes, whether ReplaceLine must
// report success, and the whole text expected afterwards. Only pieces counted by LineCount can be
// replaced: the empty piece behind a final break and any index in empty text are refused, and the
// text stays as it was.
void PreviewAreaTest::replaceLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray preview = Gbk(u"预览结果");
    QTest::newRow("the only line") << preview << 0 << QByteArray("x") << true << QByteArray("x");
    QTest::newRow("behind the only line") << preview << 1 << QByteArray("x") << false << preview;
    QTest::newRow("middle line") << QByteArray("a\r\nb\r\nc") << 1 << QByteArray("XY") << true
                                 << QByteArray("a\r\nXY\r\nc");
    QTest::newRow("line before a final break")
        << QByteArray("a\r\nb\r\n") << 1 << QByteArray("X") << true << QByteArray("a\r\nX\r\n");
    QTest::newRow("piece behind a final break")
        << QByteArray("a\r\nb\r\n") << 2 << QByteArray("X") << false << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty line") << QByteArray("a\r\n\r\n") << 1 << QByteArray("X") << true
                                << QByteArray("a\r\nX\r\n");
    QTest::newRow("empty text") << QByteArray() << 0 << QByteArray("X") << false << QByteArray();
    // An empty replacement is accepted; the line becomes empty and its break is kept.
    QTest::newRow("emptied") << QByteArray("a\r\nb") << 0 << QByteArray() << true
                             << QByteArray("\r\nb");
    // Lone CR, lone LF and stray bytes in a replacement go in byte for byte and, having no CR LF,
    // add no line.
    QTest::newRow("stray bytes and lone breaks")
        << QByteArray("a\r\nb") << 0 << QByteArray("\r\xFF\n\x81") << true
        << QByteArray("\r\xFF\n\x81\r\nb");
    // A replacement holding CR LF goes in as given and adds a display line, which the count check
    // in replaceLine then sees.
    QTest::newRow("replacement holding CR LF")
        << QByteArray("a\r\nb") << 0 << QByteArray("x\r\ny") << true << QByteArray("x\r\ny\r\nb");
}

// ReplaceLine is a programmatic change, so textEdited must not fire whether or not the line was
// replaced, and the display lines must agree with Text() afterwards.
void PreviewAreaTest::replaceLine() {
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QByteArray, replacement);
    QFETCH(bool, replaced);
    QFETCH(QByteArray, expected);

    PreviewArea area;
    area.SetText(Bytes(text));
    QSignalSpy edited(&area, &PreviewArea::textEdited);
    QCOMPARE(area.ReplaceLine(std::size_t(line), Bytes(replacement)), replaced);
    QCOMPARE(Raw(area.Text()), expected);
    QCOMPARE(area.DisplayLineCount(), CrLfCount(Bytes(expected)) + 1);
    QCOMPARE(Raw(JoinDisplayLines(area)), expected);
    QCOMPARE(edited.count(), 0);
}

// Many replacements, the same lines again and again, against the document's own replacement.
void PreviewAreaTest::replaceLineAgreesWithTheDocument() {
    // Fifty lines, with an extra empty line after every seventh (i = 0, 7, 14 and so on), so empty
    // lines are among the targets.
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "line " + std::to_string(i) + (i % 7 ? "\r\n" : "\r\n\r\n");
    PreviewArea area;
    area.SetText(text);
    // A fixed seed draws the same sequence on every run, so a failure repeats.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        // Indexes up to LineCount + 1 are drawn, so some fall past the last line; both the area
        // and the reference must refuse them alike.
        const std::size_t i = random() % (area.LineCount() + 2);
        std::string line(random() % 40, 'x');
        // Each byte is one of the seven characters before the literal's terminating zero: two
        // letters, a lone CR, a lone LF, 0xFF, 0x81 or a space. random() % 7 never picks the zero.
        for (char& c : line) c = "ab\r\n\xFF\x81 "[random() % 7];
        if (line.find("\r\n") != line.npos) continue;  // that would add a line
        // ReplacePreviewLine changes the reference string itself and returns whether it replaced;
        // the area must give the same answer.
        const bool expected = ReplacePreviewLine(text, i, line);
        QCOMPARE(area.ReplaceLine(i, line), expected);
        // The whole text is compared every hundredth round and again after the loop.
        if (round % 100 == 0) QCOMPARE(Raw(area.Text()), Raw(text));
    }
    QCOMPARE(Raw(area.Text()), Raw(text));
    // A line replaced by its own bytes stays as it is.
    QVERIFY(area.ReplaceLine(3, area.DisplayLine(3)));
    QCOMPARE(Raw(area.Text()), Raw(text));
}

// The cursor on a replaced line stays on a character boundary: typing there never splits the
// two halves of an escape.
void PreviewAreaTest::replaceLineUnderTheCursor() {
    PreviewArea area;
    area.SetText("ab\xFF\r\ncd");
    // End puts the cursor behind the escape of 0xFF, three characters into the first line.
    QTest::keyClick(&area, Qt::Key_End);
    // The cursor keeps its column of three characters, which now lies between c and the escape of
    // 0xFF, so x lands before the stray byte.
    QVERIFY(area.ReplaceLine(0, "abc\xFF"));
    QTest::keyClicks(&area, "x");
    QCOMPARE(Raw(area.Text()), Raw("abcx\xFF\r\ncd"));
    // A cursor behind the new content goes to its end.
    QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End left the cursor behind cd. Emptying that line brings it to the line's start, so y
    // becomes the line's only content.
    QVERIFY(area.ReplaceLine(1, ""));
    QTest::keyClicks(&area, "y");
    QCOMPARE(Raw(area.Text()), Raw("abcx\xFF\r\ny"));
}

// Rows give the starting bytes, a recorded event list, the bytes expected afterwards and whether
// textEdited must fire at least once.
void PreviewAreaTest::keys_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("edited");

    // Turns key and modifier pairs into key clicks recorded in the given order.
    const auto keys = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
        QTestEventList events;
        for (const auto& [key, mods] : list) events.addKeyClick(key, mods);
        return events;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Lists ending in typed text are built in two steps: the keys first, then addKeyClicks appends
    // the characters behind them.
    QTestEventList typeAtStart;
    typeAtStart.addKeyClicks("xy");
    // Right, then Shift+Right twice, selects b and c of "abcd", so x replaces both.
    QTestEventList typeOverSelection =
        keys({{Qt::Key_Right, none}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}});
    typeOverSelection.addKeyClicks("x");
    QTestEventList typeAtEnd = keys({{Qt::Key_End, ctrl}});
    typeAtEnd.addKeyClicks("x");
    // From the end of the last line, Up twice passes the one-character middle line and returns to
    // the column behind the third a of the first line.
    QTestEventList typeTwoLinesUp =
        keys({{Qt::Key_End, ctrl}, {Qt::Key_Up, none}, {Qt::Key_Up, none}});
    typeTwoLinesUp.addKeyClicks("x");

    QTest::newRow("typing at the start")
        << QByteArray("ab") << typeAtStart << QByteArray("xyab") << true;
    QTest::newRow("Enter splits the line")
        << QByteArray("ab") << keys({{Qt::Key_Right, none}, {Qt::Key_Return, none}})
        << QByteArray("a\r\nb") << true;
    QTest::newRow("Enter at the end")
        << QByteArray("ab") << keys({{Qt::Key_End, none}, {Qt::Key_Enter, none}})
        << QByteArray("ab\r\n") << true;
    QTest::newRow("Backspace at a line start joins")
        << QByteArray("ab\r\ncd")
        << keys({{Qt::Key_Down, none}, {Qt::Key_Home, none}, {Qt::Key_Backspace, none}})
        << QByteArray("abcd") << true;
    QTest::newRow("Delete at a line end joins")
        << QByteArray("ab\r\ncd") << keys({{Qt::Key_End, none}, {Qt::Key_Delete, none}})
        << QByteArray("abcd") << true;
    // Rows with nothing to delete expect the bytes unchanged and no textEdited.
    QTest::newRow("Backspace at the text start")
        << QByteArray("ab") << keys({{Qt::Key_Backspace, none}}) << QByteArray("ab") << false;
    QTest::newRow("Delete at the text end")
        << QByteArray("ab") << keys({{Qt::Key_End, ctrl}, {Qt::Key_Delete, none}})
        << QByteArray("ab") << false;
    // One Right steps over the whole two-byte GBK character, so Backspace removes both bytes.
    QTest::newRow("Backspace takes a whole GBK character")
        << Gbk(u"中a") << keys({{Qt::Key_Right, none}, {Qt::Key_Backspace, none}})
        << QByteArray("a") << true;
    // The literal is split because a hex escape would otherwise absorb the a behind it. Each 0xFF
    // is an escape of its own, so Backspace after one Right removes a single byte.
    QTest::newRow("Backspace takes one stray byte")
        << QByteArray(
               "\xFF\xFF"
               "a")
        << keys({{Qt::Key_Right, none}, {Qt::Key_Backspace, none}})
        << QByteArray(
               "\xFF"
               "a")
        << true;
    QTest::newRow("Delete takes a lone CR")
        << QByteArray("a\rb") << keys({{Qt::Key_Right, none}, {Qt::Key_Delete, none}})
        << QByteArray("ab") << true;
    // Two Rights pass a and the CR's escape; deleting x brings the lone CR and lone LF together as
    // CR LF, which now breaks the line.
    QTest::newRow("joined CR and LF become a break")
        << QByteArray("a\rx\nb")
        << keys({{Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Delete, none}})
        << QByteArray("a\r\nb") << true;
    QTest::newRow("typing replaces the selection")
        << QByteArray("abcd") << typeOverSelection << QByteArray("axd") << true;
    // Shift+Down from behind a selects b, the break and c, leaving a and d.
    QTest::newRow("selection across lines deleted")
        << QByteArray("ab\r\ncd")
        << keys({{Qt::Key_Right, none}, {Qt::Key_Down, shift}, {Qt::Key_Delete, none}})
        << QByteArray("ad") << true;
    QTest::newRow("Ctrl+End goes to the end")
        << QByteArray("ab\r\ncd") << typeAtEnd << QByteArray("ab\r\ncdx") << true;
    QTest::newRow("Up keeps the column over a short line")
        << QByteArray("aaa\r\na\r\naaa") << typeTwoLinesUp << QByteArray("aaax\r\na\r\naaa")
        << true;
    QTest::newRow("Ctrl+Backspace deletes a word")
        << QByteArray("ab cd") << keys({{Qt::Key_End, none}, {Qt::Key_Backspace, ctrl}})
        << QByteArray("ab ") << true;
    // Only moves and selections, so the bytes stay as set and textEdited never fires.
    QTest::newRow("moves edit nothing") << QByteArray("ab\r\ncd")
                                        << keys({{Qt::Key_Right, none},
                                                 {Qt::Key_Down, shift},
                                                 {Qt::Key_PageDown, none},
                                                 {Qt::Key_Home, ctrl},
                                                 {Qt::Key_Left, none},
                                                 {Qt::Key_Right, ctrl}})
                                        << QByteArray("ab\r\ncd") << false;
    // Tab types nothing here; tabMovesFocus checks where the focus goes.
    QTest::newRow("Tab inserts nothing")
        << QByteArray("ab") << keys({{Qt::Key_Tab, none}}) << QByteArray("ab") << false;
}

// The area is sized but never shown; the recorded events go straight to it, and the display line
// count must follow the CR LF pairs of the result.
void PreviewAreaTest::keys() {
    QFETCH(QByteArray, text);
    QFETCH(QTestEventList, events);
    QFETCH(QByteArray, expected);
    QFETCH(bool, edited);

    PreviewArea area;
    area.resize(300, 200);
    area.SetText(Bytes(text));
    QSignalSpy spy(&area, &PreviewArea::textEdited);
    events.simulate(&area);
    QCOMPARE(Raw(area.Text()), expected);
    QCOMPARE(area.DisplayLineCount(), CrLfCount(Bytes(expected)) + 1);
    QCOMPARE(spy.count() > 0, edited);
}

// One signal per change; the moves between them emit nothing. An input method's commit types
// like a key.
void PreviewAreaTest::typingEnterAndBackspace() {
    PreviewArea area;
    area.SetText("ab\r\ncd");
    QSignalSpy edited(&area, &PreviewArea::textEdited);
    QTest::keyClick(&area, Qt::Key_End);
    QTest::keyClicks(&area, "x");
    // The committed character goes in like typed text and is stored GBK-encoded.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(&area, &commit);
    QCOMPARE(Raw(area.Text()), Gbk(u"abx中\r\ncd"));
    QTest::keyClick(&area, Qt::Key_Return);
    QTest::keyClicks(&area, "y");
    QCOMPARE(Raw(area.Text()), Gbk(u"abx中\r\ny\r\ncd"));
    QTest::keyClick(&area, Qt::Key_Down);
    QTest::keyClick(&area, Qt::Key_Home);
    QTest::keyClick(&area, Qt::Key_Backspace);
    QCOMPARE(Raw(area.Text()), Gbk(u"abx中\r\nycd"));
    QCOMPARE(area.LineCount(), std::size_t(2));
    // Five edits: x, the committed character, Return, y and Backspace. End, Down and Home add
    // none.
    QCOMPARE(edited.count(), 5);
}

// The clipboard holds Unicode text. Every break it may carry (LF, CR LF, a lone CR or a paragraph
// separator) becomes CR LF, and an escape code point pastes back as its byte.
void PreviewAreaTest::paste_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("LF") << QStringLiteral("x\ny") << QByteArray("ax\r\nyb");
    QTest::newRow("CR LF") << QStringLiteral("x\r\ny") << QByteArray("ax\r\nyb");
    QTest::newRow("lone CR") << QStringLiteral("x\ry") << QByteArray("ax\r\nyb");
    QTest::newRow("paragraph separator")
        << QStringLiteral("x") + QChar(QChar::ParagraphSeparator) + "y" << QByteArray("ax\r\nyb");
    QTest::newRow("two breaks") << QStringLiteral("\n\n") << QByteArray("a\r\n\r\nb");
    // An escaped CR pastes as a lone CR, not as a break.
    QTest::newRow("escape of a CR") << "x" + Escape(0x0D) + "y" << QByteArray("ax\ryb");
    QTest::newRow("escape of 0xFF") << Escape(0xFF)
                                    << QByteArray(
                                           "a\xFF"
                                           "b");
    // Chinese text pastes GBK-encoded.
    QTest::newRow("GBK") << QStringLiteral("预览") << Gbk(u"a预览b");
}

// The paste lands between a and b, after one Right, and counts as a single edit however many lines
// it adds.
void PreviewAreaTest::paste() {
    QFETCH(QString, clipboard);
    QFETCH(QByteArray, expected);

    PreviewArea area;
    area.SetText("ab");
    QSignalSpy edited(&area, &PreviewArea::textEdited);
    QGuiApplication::clipboard()->setText(clipboard);
    QTest::keyClick(&area, Qt::Key_Right);
    QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Raw(area.Text()), expected);
    QCOMPARE(area.DisplayLineCount(), CrLfCount(Bytes(expected)) + 1);
    QCOMPARE(edited.count(), 1);
}

void PreviewAreaTest::copyAndCut() {
    PreviewArea area;
    // The literal is split because e and f are hex digits and would otherwise be absorbed into the
    // escape of 0xFF.
    area.SetText(
        "abc\r\n\xFF"
        "ef");
    QSignalSpy edited(&area, &PreviewArea::textEdited);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clearing first keeps clipboard text from earlier tests from passing the copy check.
    clipboard->clear();

    QTest::keyClick(&area, Qt::Key_Right);
    QTest::keyClick(&area, Qt::Key_Down, Qt::ShiftModifier);
    // Down keeps the x of the cursor; the stray byte's box lies about where "a" ends, so the
    // selection is taken to just behind the box by keys that do not depend on widths.
    QTest::keyClick(&area, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(&area, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    // Copied text uses the display form: a newline for CR LF and the escape code point for the
    // stray byte.
    const QString selected = "bc\n" + Escape(0xFF);
    QCOMPARE(clipboard->text(), selected);
    QCOMPARE(edited.count(), 0);

    // Cut puts the same text on the clipboard and removes the selection as one edit.
    QTest::keyClick(&area, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), selected);
    QCOMPARE(Raw(area.Text()), QByteArray("aef"));
    QCOMPARE(edited.count(), 1);

    // Pasting what was cut gives back the bytes, the stray byte included.
    QTest::keyClick(&area, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Raw(area.Text()), QByteArray("abc\r\n\xFF"
                                          "ef"));

    // Select all copies exactly what DisplayText returns.
    QTest::keyClick(&area, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), area.DisplayText());

    // Nothing selected: copy and cut leave clipboard and text alone.
    QTest::keyClick(&area, Qt::Key_Home, Qt::ControlModifier);
    clipboard->setText(QStringLiteral("kept"));
    // Ctrl+Home cleared the selection, so this cut must change neither the clipboard nor the
    // bytes.
    QTest::keyClick(&area, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("kept"));
    QCOMPARE(Raw(area.Text()), QByteArray("abc\r\n\xFF"
                                          "ef"));
}

// A line's bytes that GBK shows as escapes stay exactly as they are, whether another line or
// another place of the same line is edited.
void PreviewAreaTest::untouchedEscapesSurviveEdits() {
    const std::string strange = "\xFF\x81\rz\x81";  // stray byte, lone leads, a lone CR
    PreviewArea area;
    // The odd bytes fill the first line, and the ordinary line below is edited first.
    area.SetText(strange + "\r\nabc");
    QTest::keyClick(&area, Qt::Key_Down);
    QTest::keyClick(&area, Qt::Key_End);
    QTest::keyClicks(&area, "x");
    // The first line must come back byte for byte, although the area shows most of it as escapes.
    QCOMPARE(Raw(area.DisplayLine(0)), Raw(strange));
    QCOMPARE(Raw(area.DisplayLine(1)), Raw("abcx"));

    QTest::keyClick(&area, Qt::Key_Up);
    QTest::keyClick(&area, Qt::Key_End);
    QTest::keyClicks(&area, "q");
    QCOMPARE(Raw(area.DisplayLine(0)), Raw(strange + "q"));
    QTest::keyClick(&area, Qt::Key_Home);
    QTest::keyClicks(&area, "p");
    QTest::keyClick(&area, Qt::Key_Right);  // over the escape of 0xFF
    QTest::keyClicks(&area, "m");
    // Typing at the line's end, at its start and between escapes keeps each odd byte in its place.
    QCOMPARE(Raw(area.DisplayLine(0)), Raw("p\xFFm\x81\rz\x81q"));
    QCOMPARE(Raw(area.Text()), Raw("p\xFFm\x81\rz\x81q\r\nabcx"));
}

void PreviewAreaTest::mousePlacesAndSelects() {
    ShownPreviewArea area;
    QVERIFY(area.exposed);
    area.SetText("ab\r\ncd\r\nef");

    QWidget* viewport = area.viewport();
    // Clicks go to the viewport, where the rows are painted. A click far to the right on row 1
    // lands behind its last character, so x goes behind cd.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(area, 1, viewport->width() - 10));
    QTest::keyClicks(&area, "x");
    QCOMPARE(Raw(area.Text()), Raw("ab\r\ncdx\r\nef"));

    // Shift+click near the left edge of row 0 extends the selection from the cursor back to the
    // text start.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, RowPoint(area, 0, 1));
    QTest::keyClick(&area, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ab\ncdx"));

    // Below the last line is the end of the text.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowPoint(area, 6, 1));
    QTest::keyClicks(&area, "y");
    QCOMPARE(Raw(area.Text()), Raw("ab\r\ncdx\r\nefy"));
}

// The selection keeps its colours when the area loses the focus and its window goes to the
// background, so the user still sees what is selected.
void PreviewAreaTest::selectionShowsWithoutFocus() {
    // The area shares a window with a line edit so that the focus can be given away.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new PreviewArea;
    auto* other = new QLineEdit;
    layout->addWidget(area);
    layout->addWidget(other);
    QPalette palette = area->palette();
    // A distinct active highlight colour and a white inactive one let the test count highlight
    // pixels; a selection painted in the inactive colour would count zero.
    const QColor highlight(0xC0, 0x10, 0x20);
    palette.setColor(QPalette::Active, QPalette::Highlight, highlight);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    area->setPalette(palette);
    area->SetText("mmmm\r\nmmmm");
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    // Counts viewport pixels painted exactly in the active highlight colour.
    const auto highlighted = [&] {
        const QImage image = area->viewport()->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == highlight;
        return n;
    };
    QCOMPARE(highlighted(), 0);
    // The key goes straight to the area while the line edit keeps the focus, so the whole text is
    // selected in an unfocused area.
    QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!area->hasFocus());
    QVERIFY(highlighted() > 0);

    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    // Waits until the area's window is no longer active before grabbing again.
    QTRY_VERIFY(!area->isActiveWindow());
    QVERIFY(highlighted() > 0);
}

// Tab must hand the focus to the next widget in the window and leave the bytes unchanged.
void PreviewAreaTest::tabMovesFocus() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new PreviewArea;
    auto* next = new QLineEdit;
    layout->addWidget(area);
    layout->addWidget(next);
    area->SetText("ab");
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    area->setFocus();
    QVERIFY(area->hasFocus());
    QTest::keyClick(area, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QCOMPARE(Raw(area->Text()), Raw("ab"));
}

void PreviewAreaTest::scrollsToTheCursor() {
    std::string text;
    // A thousand lines with a final break give 1001 display lines.
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\r\n";
    ShownPreviewArea area;
    QVERIFY(area.exposed);
    area.SetText(text);

    QCOMPARE(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QScrollBar* vertical = area.verticalScrollBar();
    // The vertical range counts whole lines: maximum plus page step equals the number of display
    // lines, so the last page ends with the empty piece behind the final break.
    QCOMPARE(std::size_t(vertical->maximum() + vertical->pageStep()), area.DisplayLineCount());
    QCOMPARE(vertical->value(), 0);

    QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(vertical->value(), vertical->maximum());
    QTest::keyClick(&area, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(vertical->value(), 0);
    QTest::keyClick(&area, Qt::Key_PageDown);
    // PageDown scrolls by exactly one page step.
    QCOMPARE(vertical->value(), vertical->pageStep());
    // The cursor went down a page with the view: what is typed lands on that line.
    QTest::keyClicks(&area, "x");
    // Ctrl+Home left the cursor at column 0, so x is typed at the start of the line one page down.
    QCOMPARE(area.DisplayLine(std::size_t(vertical->pageStep())),
             "x" + std::string("line ") + std::to_string(vertical->pageStep()));

    // A long line widens the horizontal range, and End scrolls to its end.
    area.ReplaceLine(0, std::string(2000, 'w'));
    QTest::keyClick(&area, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&area, Qt::Key_End);
    QScrollBar* horizontal = area.horizontalScrollBar();
    QVERIFY(horizontal->maximum() > 0);
    QVERIFY(horizontal->value() > 0);

    // A new text starts at the top again.
    area.SetText(text);
    QCOMPARE(vertical->value(), 0);
    QCOMPARE(horizontal->value(), 0);
}

void PreviewAreaTest::millionLines() {
    constexpr std::size_t kLines = 1'000'000;
    std::string text;
    // Each line takes at most 25 bytes, so reserving 26 per line keeps the string from
    // reallocating as it grows.
    text.reserve(kLines * 26);
    for (std::size_t i = 0; i < kLines; ++i)
        text += "Entry" + std::to_string(i) + "=1,0,2,3,4,5\r\n";

    ShownPreviewArea area(QSize(400, 450));
    QVERIFY(area.exposed);
    area.SetText(text);
    // The repaints make the area draw its visible rows for this text.
    area.viewport()->repaint();
    QCOMPARE(area.DisplayLineCount(), kLines + 1);
    QCOMPARE(area.LineCount(), kLines);
    QCOMPARE(Raw(area.DisplayLine(999'999)), Raw("Entry999999=1,0,2,3,4,5"));

    QSignalSpy edited(&area, &PreviewArea::textEdited);
    // Index 999999 is the last line; changing its =1 to =0 is mirrored on the reference text
    // below.
    QVERIFY(area.ReplaceLine(999'999, "Entry999999=0,0,2,3,4,5"));
    // Index kLines is the empty piece behind the final break, which ReplaceLine refuses.
    QVERIFY(!area.ReplaceLine(kLines, "x"));
    QCOMPARE(edited.count(), 0);
    // rfind finds the last line's "=1,0"; the character behind the = is the 1 to change.
    const std::size_t at = text.rfind("=1,0");
    text[at + 1] = '0';
    QCOMPARE(Raw(area.Text()), Raw(text));

    // Typing at the very end goes into the empty piece behind the final break and is the only user
    // edit, so textEdited has fired once.
    QTest::keyClick(&area, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&area, "z");
    area.viewport()->repaint();
    QCOMPARE(Raw(area.Text()), Raw(text + "z"));
    QCOMPARE(edited.count(), 1);
}

// Every edit of the user's, undone to the last step, gives back the bytes set; redone, the bytes
// after the edits, whatever bytes and line breaks they took or added.
void PreviewAreaTest::undoAndRedo_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QByteArray>("expected");

    // Records the key clicks in order and then the typed Latin-1 characters; steps after typed
    // text are appended by hand.
    const auto events = [](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys,
                           const char* typed = "") {
        QTestEventList list;
        for (const auto& [key, mods] : keys) list.addKeyClick(key, mods);
        list.addKeyClicks(QString::fromLatin1(typed));
        return list;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTestEventList typeEnterType = events({{Qt::Key_End, none}}, "xy");
    typeEnterType.addKeyClick(Qt::Key_Return);
    typeEnterType.addKeyClicks("z");
    // From behind a, Shift+End and two Shift+Rights select 0xFF, the break and the lone 0x81; the
    // byte behind it is not taken as part of a character, which is why 0z remains. The cut bytes
    // are then pasted twice at the end.
    QTestEventList cutAndPaste = events({{Qt::Key_Right, none},
                                         {Qt::Key_End, shift},
                                         {Qt::Key_Right, shift},
                                         {Qt::Key_Right, shift},
                                         {Qt::Key_X, ctrl},
                                         {Qt::Key_End, ctrl},
                                         {Qt::Key_V, ctrl},
                                         {Qt::Key_V, ctrl}});
    // Typing x and then removing it returns to the starting bytes, yet leaves history to undo.
    QTestEventList typedAndDeleted = events({{Qt::Key_End, none}}, "x");
    typedAndDeleted.addKeyClick(Qt::Key_Backspace);
    QTestEventList everything = events({{Qt::Key_A, ctrl}, {Qt::Key_Delete, none}}, "q");

    QTest::newRow("typing into the empty text")
        << QByteArray() << events({}, "abc") << QByteArray("abc");
    QTest::newRow("typing, Enter, typing")
        << QByteArray("ab\r\ncd") << typeEnterType << QByteArray("abxy\r\nz\r\ncd");
    QTest::newRow("Backspace and Delete join lines")
        << QByteArray("ab\r\n\r\ncd")
        << events({{Qt::Key_Down, none}, {Qt::Key_Backspace, none}, {Qt::Key_Delete, none}})
        << QByteArray("abcd");
    QTest::newRow("cut and pasted twice") << QByteArray("a\xFF\r\n\x81\x30z") << cutAndPaste
                                          << QByteArray("a0z\xFF\r\n\x81\xFF\r\n\x81");
    // Two Rights reach b, and deleting it joins the lone CR and LF into a break; undo must split
    // them back into two escapes.
    QTest::newRow("lone CR and LF around a deletion")
        << QByteArray("a\rb\nc\r\n\n")
        << events({{Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Delete, none}})
        << QByteArray("a\r\nc\r\n\n");
    // Select all and Delete, then q, replace stray bytes and both breaks.
    QTest::newRow("everything replaced")
        << QByteArray("\xFF\xFF\r\n\x81\r\n") << everything << QByteArray("q");
    QTest::newRow("typed and deleted") << QByteArray("ab") << typedAndDeleted << QByteArray("ab");
}

// The area is sized but not shown, and the clipboard is cleared so that pasting gives only what
// the events cut.
void PreviewAreaTest::undoAndRedo() {
    QFETCH(QByteArray, text);
    QFETCH(QTestEventList, events);
    QFETCH(QByteArray, expected);

    PreviewArea area;
    area.resize(300, 200);
    area.SetText(Bytes(text));
    QGuiApplication::clipboard()->clear();
    QSignalSpy edited(&area, &PreviewArea::textEdited);
    events.simulate(&area);
    QCOMPARE(Raw(area.Text()), expected);
    // Changed compares against the set text, so it is false when the edits cancel out.
    QCOMPARE(area.Changed(), expected != text);
    QVERIFY(area.CanUndo());

    // Undo is pressed until nothing is left, at most twenty times, so a history that never empties
    // fails rather than loops.
    for (int i = 0; i < 20 && area.CanUndo(); ++i)
        QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!area.CanUndo());
    QCOMPARE(Raw(area.Text()), text);
    QCOMPARE(Raw(JoinDisplayLines(area)), text);
    QCOMPARE(area.DisplayLineCount(), CrLfCount(Bytes(text)) + 1);
    QVERIFY(!area.Changed());

    // Ctrl+Y and Ctrl+Shift+Z both redo.
    for (int i = 0; i < 20 && area.CanRedo(); ++i)
        QTest::keyClick(&area, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Raw(area.Text()), expected);
    // One undo, then Ctrl+Shift+Z, must return to the redone bytes.
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Raw(area.Text()), expected);
    QCOMPARE(Raw(JoinDisplayLines(area)), expected);
    QCOMPARE(area.DisplayLineCount(), CrLfCount(Bytes(expected)) + 1);
    QVERIFY(edited.count() > 0);
}

// Undo and redo put the cursor where the edit was, scrolled into view; typed characters are
// undone together.
void PreviewAreaTest::undoPutsTheCursorBack() {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\r\n";
    ShownPreviewArea area;
    QVERIFY(area.exposed);
    area.SetText(text);
    QScrollBar* vertical = area.verticalScrollBar();

    // "line 900" typed over: the typed characters are one step.
    for (int i = 0; i < 900; ++i) QTest::keyClick(&area, Qt::Key_Down);
    QTest::keyClick(&area, Qt::Key_End);
    QTest::keyClicks(&area, "xyz");
    QTest::keyClick(&area, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(vertical->value(), 0);
    // Ctrl+Home scrolled to the top, so undo must scroll back to the edit.
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Raw(area.Text()), Raw(text));
    QVERIFY(vertical->value() <= 900 && vertical->value() + vertical->pageStep() > 900);
    QTest::keyClicks(&area, "!");
    QCOMPARE(Raw(area.DisplayLine(900)), Raw("line 900!"));
    QVERIFY(!area.CanRedo());  // the "!" dropped what could be redone

    // Redo puts it behind the text the step typed.
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Raw(area.DisplayLine(900)), Raw("line 900"));
    QTest::keyClick(&area, Qt::Key_Home, Qt::ControlModifier);
    // Redo restores ! after scrolling to the top, and the cursor behind it takes the ?.
    QTest::keyClick(&area, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(vertical->value() <= 900 && vertical->value() + vertical->pageStep() > 900);
    QTest::keyClicks(&area, "?");
    QCOMPARE(Raw(area.DisplayLine(900)), Raw("line 900!?"));
}

// Ctrl+Z and Ctrl+Y belong to the area while it has something to undo or redo, and to the
// window's own shortcuts otherwise.
void PreviewAreaTest::undoKeysFallBackToTheWindow() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* area = new PreviewArea;
    layout->addWidget(area);
    // The window's actions hold the same shortcuts as the area's undo and redo, and the spies
    // count when they fire.
    auto* windowUndo = new QAction(&window);
    windowUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    auto* windowRedo = new QAction(&window);
    windowRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    window.addAction(windowUndo);
    window.addAction(windowRedo);
    QSignalSpy undone(windowUndo, &QAction::triggered);
    QSignalSpy redone(windowRedo, &QAction::triggered);
    QSignalSpy undoAvailable(area, &PreviewArea::undoAvailable);
    QSignalSpy redoAvailable(area, &PreviewArea::redoAvailable);
    area->SetText("ab");
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    area->setFocus();

    // Nothing to undo or redo yet, so both keys reach the window's actions.
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(area, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(undone.count(), 1);
    QCOMPARE(redone.count(), 1);

    QTest::keyClicks(area, "x");
    // The first edit makes undo available, signalled exactly once.
    QCOMPARE(undoAvailable.count(), 1);
    QCOMPARE(undoAvailable.last().at(0).toBool(), true);
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Raw(area->Text()), Raw("ab"));
    QCOMPARE(undone.count(), 1);
    QCOMPARE(undoAvailable.last().at(0).toBool(), false);
    QCOMPARE(redoAvailable.last().at(0).toBool(), true);
    // With the history back at its start, Ctrl+Z falls through to the window.
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(undone.count(), 2);

    // Ctrl+Shift+Z redoes in the area, and the window's redo does not fire.
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Raw(area->Text()), Raw("xab"));
    QCOMPARE(redone.count(), 1);
    QCOMPARE(redoAvailable.last().at(0).toBool(), false);
    // Nothing is left to redo, so both redo shortcuts go to the window, raising its count from one
    // to three.
    QTest::keyClick(area, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(area, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(redone.count(), 3);
    QCOMPARE(Raw(area->Text()), Raw("xab"));
}

// A new text and a replaced line clear the history; the area then counts as unchanged unless
// the user had changed it.
void PreviewAreaTest::historyAroundNewTextAndReplacedLines() {
    PreviewArea area;
    area.SetText("Log=1\r\nPickup=0\r\n");
    QTest::keyClick(&area, Qt::Key_End);
    QTest::keyClicks(&area, "x");
    QTest::keyClick(&area, Qt::Key_Backspace);
    QVERIFY(area.CanUndo());
    // Typing x and deleting it leaves the bytes as set, so the area is unchanged although it can
    // undo.
    QVERIFY(!area.Changed());
    QVERIFY(area.ReplaceLine(1, "Pickup=1"));
    QVERIFY(!area.CanUndo());
    QVERIFY(!area.Changed());
    // Undo has nothing left, so the replaced line stays.
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Raw(area.Text()), Raw("Log=1\r\nPickup=1\r\n"));

    QTest::keyClicks(&area, "y");
    // An edit after the replacement makes the area changed.
    QVERIFY(area.Changed());
    QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(area.CanRedo());
    area.SetText("new");
    QVERIFY(!area.CanUndo() && !area.CanRedo() && !area.Changed());
    // SetText dropped the redo step, so Ctrl+Y does nothing.
    QTest::keyClick(&area, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Raw(area.Text()), Raw("new"));
}

// The context menu reads like that of every other text field (Qt's own Chinese words) and
// offers undo and redo.
void PreviewAreaTest::contextMenu() {
    ShownPreviewArea area;
    QVERIFY(area.exposed);
    area.SetText("ab");
    // The typed x gives the menu something to undo.
    QTest::keyClicks(&area, "x");

    QStringList texts;
    QList<bool> enabled;
    bool undone = false;
    // The menu runs inside sendEvent, so the inspection is queued to run once the menu is up: it
    // records each action's text and enabled state, triggers the undo entry and closes the menu.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without an open popup nothing is recorded.
        if (!menu) return;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            enabled << action->isEnabled();
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("撤消(&U)")) {
                action->trigger();
                undone = true;
            }
        }
        menu->close();
    });
    // A keyboard context-menu event at a point inside the area, with its global position mapped
    // from the same point.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                            area.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&area, &event);

    // The empty strings stand for the separators.
    const QStringList expected = {QStringLiteral("撤消(&U)"),
                                  QStringLiteral("重做(&R)"),
                                  QString(),
                                  QStringLiteral("剪切(&T)"),
                                  QStringLiteral("复制(&C)"),
                                  QStringLiteral("粘贴(&P)"),
                                  QStringLiteral("删除"),
                                  QString(),
                                  QStringLiteral("全选")};
    QCOMPARE(texts, expected);
    QCOMPARE(enabled.at(0), true);   // something to undo
    QCOMPARE(enabled.at(1), false);  // nothing to redo
    QCOMPARE(enabled.at(3), false);  // nothing selected
    QVERIFY(undone);
    // Triggering undo from the menu removed the typed x.
    QCOMPARE(Raw(area.Text()), Raw("ab"));
}

// A key pressed with Ctrl or Alt held is a shortcut or an access key, never text.
void PreviewAreaTest::keysWithCtrlOrAltNeverType_data() {
    // Key and modifiers are stored as int in the data table and cast back to Qt types in the test.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("Alt+F") << int(Qt::Key_F) << int(Qt::AltModifier) << QByteArray("ab");
    QTest::newRow("Alt+Shift+X") << int(Qt::Key_X) << int(Qt::AltModifier | Qt::ShiftModifier)
                                 << QByteArray("ab");
    QTest::newRow("Ctrl+Alt+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::AltModifier)
                                << QByteArray("ab");
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << QByteArray("ab");
    QTest::newRow("Alt+1") << int(Qt::Key_1) << int(Qt::AltModifier) << QByteArray("ab");
    // The keypad modifier alone does not stop a key from typing.
    QTest::newRow("a digit on the keypad types")
        << int(Qt::Key_1) << int(Qt::KeypadModifier) << QByteArray("1ab");
}

void PreviewAreaTest::keysWithCtrlOrAltNeverType() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QByteArray, expected);

    PreviewArea area;
    area.SetText("ab");
    QSignalSpy edited(&area, &PreviewArea::textEdited);
    QTest::keyClick(&area, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Raw(area.Text()), expected);
    // textEdited fires only in the row whose bytes change.
    QCOMPARE(edited.count() > 0, expected != "ab");
}

// Each stray byte shows as a box of its own: the cursor steps over it whole, a click lands on
// the nearer side of it, typing around it keeps its byte, and the boxes of different bytes
// differ on screen.
void PreviewAreaTest::strayBytesShowAsBoxes() {
    ShownPreviewArea area;
    QVERIFY(area.exposed);
    area.SetText(
        "a\xFF\x81\x30"
        "b\r\n\xFF\r\n\x81");

    // The first line is laid out with the area's escape glyphs so one box's width can be measured;
    // its 0xFF and 0x81 give the two cells.
    const QString first = DecodeGbk("a\xFF\x81\x30");
    QTextLayout layout(EscapeGlyphs::LayoutText(first), area.font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<EscapeGlyphs::Cell> cells = EscapeGlyphs::Cells(line, first);
    QCOMPARE(cells.size(), 2);
    // The first cell's width serves as the width of every box below.
    const qreal box = cells[0].rect.width();

    // The cursor's x is read from the input-method query for the caret rectangle.
    const auto caretX = [&] {
        return static_cast<const QWidget&>(area)
            .inputMethodQuery(Qt::ImCursorRectangle)
            .toRect()
            .x();
    };
    QTest::keyClick(&area, Qt::Key_Right);
    const int behindA = caretX();
    QTest::keyClick(&area, Qt::Key_Right);
    const int behindFF = caretX();
    QTest::keyClick(&area, Qt::Key_Right);
    // Each Right moves the caret by one box width, within a pixel of rounding, so each box is
    // stepped over whole.
    QVERIFY(qAbs(behindFF - behindA - box) <= 1);
    QVERIFY(qAbs(caretX() - behindFF - box) <= 1);

    // Typing before, between and behind the boxes.
    // (A digit, which is no GBK trail byte, so that 0x81 stays a stray byte.)
    QTest::keyClicks(&area, "1");
    // After 1 is typed, two Lefts pass the 1 and the box of 0x81, so x goes between the two boxes.
    QTest::keyClick(&area, Qt::Key_Left);
    QTest::keyClick(&area, Qt::Key_Left);
    QTest::keyClicks(&area, "x");
    // The literal is split because 1, 0 and b are hex digits that the escape of 0x81 would
    // otherwise absorb.
    QCOMPARE(Raw(area.DisplayLine(0)), Raw("a\xFFx\x81"
                                           "10b"));

    // A click on the left half of a box puts the cursor before it, on the right half behind it,
    // never between the two halves of its escape.
    area.SetText("a\xFF\x81\x30");
    QWidget* viewport = area.viewport();
    const auto at = [&](const EscapeGlyphs::Cell& cell, qreal part) {
        // 4 is the margin used by RowPoint; part is a fraction of the box width from its left
        // edge.
        return RowPoint(area, 0, 4 + qRound(cell.rect.left() + part * box));
    };
    // A click at six tenths of the box of 0x81 puts the cursor behind it, so q goes before the
    // digit that follows.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(cells[1], 0.6));
    QTest::keyClicks(&area, "q");
    // A click at four tenths of the box of 0xFF puts the cursor before it, right behind a.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(cells[0], 0.4));
    QTest::keyClicks(&area, "p");
    QCOMPARE(Raw(area.Text()), Raw("ap\xFF\x81q\x30"));

    // Rows 1 and 2 hold only 0xFF and 0x81.
    area.SetText("\r\n\xFF\r\n\x81");
    const QImage image = viewport->grab().toImage();
    const int height = QFontMetrics(area.font()).lineSpacing();
    const auto boxAt = [&](int row) { return image.copy(4, 4 + row * height, qCeil(box), height); };
    // Boxes of different bytes must look different, and a box must differ from an empty row.
    QVERIFY(boxAt(1) != boxAt(2));
    QVERIFY(boxAt(1) != boxAt(0));
}

}  // namespace gw

// Creates the application that the widget tests need and runs every slot of the test class.
QTEST_MAIN(gw::PreviewAreaTest)
#include "preview_area_test.moc"
