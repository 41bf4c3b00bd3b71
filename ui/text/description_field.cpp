/*
 * Shows each escaped byte of a plain text editor as a framed box holding its hex digits. A syntax
 * highlighter gives each escape the room of two figure spaces and makes its glyph transparent.
 * After the base class paints, the field draws the boxes into that room with EscapeGlyphs. The
 * context menu gains an entry that inserts the escape of byte 0xFF.
 */
#include "ui/text/description_field.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QMenu>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>
#include <memory>

#include "ui/text/escape_glyphs.h"
#include "ui/text/gbk_codec.h"

namespace gw {

namespace {

// Gives every escape of the text the room of two figure spaces, as the tree and the preview
// lay them out, and leaves the glyph of the escape itself undrawn: the field paints the box.
class EscapeRoom : public QSyntaxHighlighter {
public:
    EscapeRoom(QTextDocument* document, const QPlainTextEdit& field)
        : QSyntaxHighlighter(document), field_(field) {}

protected:
    // In the layout copy each escape's two UTF-16 units become figure spaces, so a unit that
    // differs starts an escape. The extra increment then steps over its low surrogate.
    void highlightBlock(const QString& text) override {
        if (!EscapeGlyphs::Holds(text)) return;
        const QString laidOut = EscapeGlyphs::LayoutText(text);
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (laidOut[i] == text[i]) continue;  // no escape here
            setFormat(static_cast<int>(i), 2, Format(text.mid(i, 2)));
            ++i;
        }
    }

private:
    // The spacing is twice a figure space's advance minus the escape's own advance. With a figure
    // space of 8 px and an escape advance of 10 px it is 6, so the escape takes 16 px like two
    // figure spaces.
    QTextCharFormat Format(const QString& escape) const {
        const QFont font = field_.font();
        const QFontMetricsF metrics(font);
        QTextCharFormat format;
        format.setForeground(Qt::transparent);
        format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        format.setFontLetterSpacing(2 * metrics.horizontalAdvance(QChar(0x2007)) -
                                    metrics.horizontalAdvance(escape));
        return format;
    }

    const QPlainTextEdit& field_;
};

}  // namespace

DescriptionField::DescriptionField(QWidget* parent) : QPlainTextEdit(parent) {
    // The highlighter gets the document as its Qt parent, which deletes it with the document.
    new EscapeRoom(document(), *this);
}

void DescriptionField::InsertColourCode() {
    // GbkEscape gives the code point for the byte; fromUcs4 turns it into its surrogate pair.
    const char32_t escape = GbkEscape(0xFF);
    insertPlainText(QString::fromUcs4(&escape, 1));
}

QMenu* DescriptionField::CreateContextMenu() {
    QMenu* menu = createStandardContextMenu();
    menu->addSeparator();
    QAction* colourCode = menu->addAction(QStringLiteral("插入颜色码 (FF)"));
    colourCode->setObjectName(QStringLiteral("InsertColourCode"));
    // The entry is disabled while the field is disabled or read-only, where inserting would change
    // text the user may not edit.
    colourCode->setEnabled(isEnabled() && !isReadOnly());
    connect(colourCode, &QAction::triggered, this, &DescriptionField::InsertColourCode);
    return menu;
}

void DescriptionField::contextMenuEvent(QContextMenuEvent* event) {
    // CreateContextMenu leaves the menu to the caller, so the unique_ptr deletes it once exec
    // returns.
    const std::unique_ptr<QMenu> menu(CreateContextMenu());
    menu->exec(event->globalPos());
}

void DescriptionField::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    const EscapeGlyphs glyphs(font());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QColor colour = palette().color(group, QPalette::Text);
    const QColor selectedColour = palette().color(group, QPalette::HighlightedText);
    const QTextCursor cursor = textCursor();
    // The blocks in view, laid out as the base class drew them.
    QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingRect(block).translated(offset);
        // Blocks below the viewport's bottom are not visited.
        if (bounds.top() > viewport()->height()) break;
        const QString text = block.text();
        if (block.isVisible() && EscapeGlyphs::Holds(text)) {
            // The selection is made relative to the block, so cells whose column falls inside it
            // take the highlighted text colour. Bounds outside the block select none or all of its
            // cells.
            const int from = cursor.selectionStart() - block.position();
            const int to = cursor.selectionEnd() - block.position();
            const QTextLayout* layout = block.layout();
            // Each wrapped line of the block has its own y inside the layout, so its cells are
            // found and drawn separately.
            for (int i = 0; i < layout->lineCount(); ++i)
                glyphs.DrawAll(painter, EscapeGlyphs::Cells(layout->lineAt(i), text),
                               offset + layout->position(), colour, selectedColour, from, to);
        }
        offset.ry() += bounds.height();
    }
}

}  // namespace gw
