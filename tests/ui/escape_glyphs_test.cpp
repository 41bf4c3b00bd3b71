/*
 * Checks how bytes that do not decode as GBK characters are shown. Such a byte decodes to an
 * escape two UTF-16 units long. LayoutText gives text of the same length for laying out. Cells
 * finds each escape on a laid-out QTextLine and gives its byte, column and rectangle. Draw paints
 * one byte's framed box into such a rectangle. The tree delegate uses these to paint rows and size
 * them. Shown decodes test bytes as the program does, LaidOut lays text on one unwrapped line, and
 * Box paints one box on a white image for pixel comparisons.
 */
#include "ui/text/escape_glyphs.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QTextLayout>
#include <QTreeView>
#include <memory>

#include "ui/text/gbk_codec.h"
#include "ui/tree/output_tree_delegate.h"

namespace gw {
namespace {

// Runs the program's GBK decoder over raw bytes, so each byte that forms no character comes back
// as a two-unit escape at the columns the data rows list.
QString Shown(const QByteArray& bytes) {
    return DecodeGbk(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::unique_ptr<QTextLayout> LaidOut(const QString& text, const QFont& font) {
    auto layout = std::make_unique<QTextLayout>(EscapeGlyphs::LayoutText(text), font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    // QTextLayout needs the line created between beginLayout and endLayout; without it lineAt(0)
    // would give an invalid line.
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(10000);
    layout->endLayout();
    return layout;
}

// The image is two pixels larger than the cell, and the cell is moved to the origin, so that
// images of different bytes can be compared pixel for pixel.
QImage Box(const EscapeGlyphs& glyphs, const QRectF& cell, unsigned char byte) {
    QImage image(cell.size().toSize() + QSize(2, 2), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    glyphs.Draw(painter, cell.translated(-cell.topLeft()), byte, Qt::black);
    return image;
}

}  // namespace

class EscapeGlyphsTest : public QObject {
    Q_OBJECT

private slots:
    // Columns count UTF-16 units. For "several": 0xFF fills 0–1, the 0x81 of the invalid pair
    // fills 2–3, its 0x30 shows as '0' at 4, and the lone trailing 0x81 starts at 5. For "behind
    // GBK" the decoded pair takes one unit, so the escapes start at 1 and 3.
    void cells_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("columns");  // the escapes' columns in the shown text
        QTest::newRow("plain") << QByteArray("abc") << QList<int>{};
        QTest::newRow("0xFF") << QByteArray("\xFF") << QList<int>{0};
        QTest::newRow("between letters") << QByteArray(
                                                "a\xFF"
                                                "b")
                                         << QList<int>{1};
        QTest::newRow("invalid pair") << QByteArray("\x81\x30") << QList<int>{0};
        QTest::newRow("several") << QByteArray("\xFF\x81\x30\x81") << QList<int>{0, 2, 5};
        QTest::newRow("behind GBK") << QByteArray("\xD6\xD0\xFF\xFF") << QList<int>{1, 3};
    }

    // Each escape takes the same room, close to two narrow characters; the cursor behind it
    // stands at the box's right edge; the columns are those of the shown text.
    void cells() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, columns);
        const QString text = Shown(bytes);
        // Same length, or columns found in the laid-out text would not index the shown text.
        QCOMPARE(EscapeGlyphs::LayoutText(text).size(), text.size());
        QCOMPARE(EscapeGlyphs::Holds(text), !columns.isEmpty());

        QFont font;
        font.setPixelSize(14);
        const auto layout = LaidOut(text, font);
        const QTextLine line = layout->lineAt(0);
        const QList<EscapeGlyphs::Cell> cells = EscapeGlyphs::Cells(line, text);
        QCOMPARE(cells.size(), columns.size());
        const qreal narrow = QFontMetricsF(font).horizontalAdvance(u'0');
        for (qsizetype k = 0; k < cells.size(); ++k) {
            const EscapeGlyphs::Cell& cell = cells[k];
            QCOMPARE(cell.column, columns[k]);
            // Escaping the cell's byte again must give the code point stored in the two units at
            // the cell's column.
            QCOMPARE(GbkEscape(cell.byte), QStringView(text).mid(cell.column, 2).toUcs4().at(0));
            // The rectangle runs from the cursor before the escape to the cursor after its second
            // unit.
            QCOMPARE(cell.rect.left(), line.cursorToX(int(cell.column)));
            QCOMPARE(cell.rect.right(), line.cursorToX(int(cell.column + 2)));
            QCOMPARE(cell.rect.width(), cells.front().rect.width());
            // At 14 px this keeps the width between one and a half and two and a half advances of
            // '0'.
            QVERIFY(cell.rect.width() >= 1.5 * narrow && cell.rect.width() <= 2.5 * narrow);
            QCOMPARE(cell.rect.height(), line.height());
        }
    }

    // The boxes of different bytes differ; each holds a frame and digits inside it.
    void boxesTellBytesApart() {
        QFont font;
        font.setPixelSize(16);
        const EscapeGlyphs glyphs(font);
        const auto layout = LaidOut(Shown("\xFF"), font);
        const QRectF cell = EscapeGlyphs::Cells(layout->lineAt(0), Shown("\xFF")).front().rect;
        // An ordinary high byte, a lead byte and a control byte; the three images must differ in
        // pairs.
        const QImage ff = Box(glyphs, cell, 0xFF);
        const QImage lead = Box(glyphs, cell, 0x81);
        const QImage cr = Box(glyphs, cell, 0x0D);
        QVERIFY(ff != lead);
        QVERIFY(ff != cr);
        QVERIFY(lead != cr);

        // Frame gives the box's outline within the cell; the dark checks below sample its left
        // edge and its top edge.
        const QRect frame = glyphs.Frame(cell.translated(-cell.topLeft())).toRect();
        QVERIFY(frame.height() < cell.height());  // centred, with room above and below
        QVERIFY(frame.top() > 0);
        const auto dark = [&](int x, int y) { return qGray(ff.pixel(x, y)) < 128; };
        QVERIFY(dark(frame.left(), frame.center().y()));
        QVERIFY(dark(frame.center().x(), frame.top()));
        int inside = 0;
        // Counts dark pixels two pixels in from each frame edge, so the frame line itself is left
        // out; more than four means something was drawn inside.
        for (int y = frame.top() + 2; y < frame.bottom() - 1; ++y)
            for (int x = frame.left() + 2; x < frame.right() - 1; ++x) inside += dark(x, y);
        QVERIFY(inside > 4);
        // Row 0 must be white across the image, since the frame starts below it.
        for (int x = 0; x < ff.width(); ++x) QVERIFY(!dark(x, 0));  // nothing above the frame
    }

    // The tree's delegate draws the boxes, so rows holding different stray bytes differ, and
    // sizes a row by the room the boxes take.
    void treeDelegate() {
        QStandardItemModel model;
        for (const char* bytes : {"\xFF", "\x81", "\xFF\xFF\xFF", "abc"})
            model.appendRow(new QStandardItem(Shown(bytes)));
        QTreeView view;
        // Parented to the view, so the view deletes it.
        auto* delegate = new OutputTreeDelegate(&view);
        view.setItemDelegate(delegate);
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QImage image = view.viewport()->grab().toImage();
        const auto row = [&](int r) {
            // Each row's picture without its last column; rows 0 and 1 hold escapes of equal
            // width, so only the drawn boxes can make them differ.
            return image.copy(view.visualRect(model.index(r, 0)).adjusted(0, 0, -1, 0));
        };
        QVERIFY(row(0) != row(1));

        QStyleOptionViewItem option;
        option.initFrom(&view);
        // A plain item holding what LayoutText puts in place of three escapes; the standard
        // delegate's size for it is the size the escape row must report.
        const QStandardItem spaces(EscapeGlyphs::LayoutText(Shown("\xFF\xFF\xFF")));
        QStandardItemModel plain;
        plain.appendRow(spaces.clone());
        QStyledItemDelegate standard;
        QCOMPARE(delegate->sizeHint(option, model.index(2, 0)),
                 standard.sizeHint(option, plain.index(0, 0)));
        // Three escapes need more width than one.
        QVERIFY(delegate->sizeHint(option, model.index(2, 0)).width() >
                delegate->sizeHint(option, model.index(0, 0)).width());
        // Text without escapes is sized exactly as the standard delegate sizes it.
        QCOMPARE(delegate->sizeHint(option, model.index(3, 0)),
                 standard.sizeHint(option, model.index(3, 0)));
    }
};

}  // namespace gw

QTEST_MAIN(gw::EscapeGlyphsTest)
#include "escape_glyphs_test.moc"
