/*
 * Draws a row's dotted connecting lines and, for a row with children, a plus or minus box. The
 * depth comes from walking up the parents, and each level's column centre is counted back from the
 * right edge of the branch area.
 */
#include "ui/tree/tree_branches.h"

#include <QModelIndex>
#include <QPainter>
#include <QRect>
#include <QTreeView>

namespace gw {

void DrawTreeBranches(const QTreeView& view, QPainter* painter, const QRect& rect,
                      const QModelIndex& index) {
    const int indent = view.indentation();
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
    auto columnCentre = [&](int column) {
        // Example: indent 19, depth 2, rect.right() 56: the row's own column is at 57 - 0 - 9 =
        // 48, and column 0 is at 57 - 38 - 9 = 10.
        return rect.right() + 1 - (depth - column) * indent - indent / 2;
    };
    const int midY = rect.top() + rect.height() / 2;
    const QPalette& palette = view.palette();

    painter->save();
    painter->setPen(QPen(palette.color(QPalette::Mid), 1, Qt::DotLine));
    const int x = columnCentre(depth);
    const bool hasNext = index.sibling(index.row() + 1, 0).isValid();
    const bool firstRoot = depth == 0 && index.row() == 0;
    // The first root starts its line at mid-height, and a last sibling stops there, which draws an
    // L.
    painter->drawLine(x, firstRoot ? midY : rect.top(), x, hasNext ? rect.bottom() : midY);
    painter->drawLine(x, midY, x + indent / 2, midY);
    QModelIndex ancestor = index.parent();
    for (int column = depth - 1; column >= 0; --column, ancestor = ancestor.parent()) {
        // An ancestor's column gets a full-height line only when that ancestor has a later sibling
        // for the line to reach.
        if (ancestor.sibling(ancestor.row() + 1, 0).isValid())
            painter->drawLine(columnCentre(column), rect.top(), columnCentre(column),
                              rect.bottom());
    }
    if (view.model()->hasChildren(index)) {
        const QRect box(x - 4, midY - 4, 8, 8);
        painter->setPen(palette.color(QPalette::Dark));
        painter->setBrush(palette.color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawLine(x - 2, midY, x + 2, midY);
        // The minus is always drawn; the vertical stroke turns it into a plus only while the row
        // is collapsed.
        if (!view.isExpanded(index)) painter->drawLine(x, midY - 2, x, midY + 2);
    }
    painter->restore();
}

}  // namespace gw
