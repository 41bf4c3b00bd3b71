/*
 * Paints and sizes the tree's rows when their text holds bytes that EscapeGlyphs shows as boxes.
 * initStyleOption swaps in the laid-out text, so the size Qt measures has room for the boxes.
 * paint hands texts without such bytes to the base class. For other texts the style draws the row
 * without its text, then the text is laid out on one unwrapped line, clipped to the style's text
 * area, and the boxes are drawn over it.
 */
#include "ui/tree/output_tree_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include "ui/text/escape_glyphs.h"

namespace gw {

void OutputTreeDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = EscapeGlyphs::LayoutText(option->text);
}

void OutputTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    // The base class's initStyleOption is called, not this override, so opt.text keeps the
    // original text that Holds and Cells need.
    QStyledItemDelegate::initStyleOption(&opt, index);
    const QString text = opt.text;
    if (!EscapeGlyphs::Holds(text)) return QStyledItemDelegate::paint(painter, option, index);

    // The style draws the row without its text (background, selection, focus frame); the text
    // is then drawn where the style puts it, with the boxes over the room left for them.
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    opt.text = EscapeGlyphs::LayoutText(text);
    // The text rectangle is measured with the laid-out text, matching the size initStyleOption
    // reported.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QString laidOut = opt.text;
    // Clearing the text makes drawControl paint the background, selection and focus frame without
    // any text.
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = textRect.adjusted(margin, 0, -margin, 0);
    QTextLayout layout(laidOut, opt.font, painter->device());
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::NoWrap);
    textOption.setTextDirection(opt.direction);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width of 1 << 22, that is 4194304 pixels, keeps the single NoWrap line from ever breaking.
    line.setLineWidth(1 << 22);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();

    // Disabled takes precedence; an enabled row uses Normal in an active window and Inactive
    // otherwise.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    const QColor colour = opt.palette.color(
        group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    const QPointF origin(room.left(), room.top() + (room.height() - line.height()) / 2);
    painter->save();
    painter->setClipRect(room, Qt::IntersectClip);
    painter->setPen(colour);
    layout.draw(painter, origin);
    // Drawn after the text, so the boxes lie over it at the same origin and in the same colour.
    EscapeGlyphs(opt.font).DrawAll(*painter, EscapeGlyphs::Cells(line, text), origin, colour);
    painter->restore();
}

}  // namespace gw
