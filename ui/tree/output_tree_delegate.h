#pragma once

#include <QStyledItemDelegate>

namespace gw {

// Paints the node texts of the tree view with every stray byte as a box holding its hex digits
// (escape_glyphs.h) and sizes the rows to match. Texts without such bytes are painted as by
// QStyledItemDelegate.
class OutputTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // The text measured, for the size of a row, is the one laid out, with room for the boxes.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace gw
