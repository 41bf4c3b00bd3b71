/*
 * Widens the tree view's first column to the widest row its size hint reports, never narrowing it
 * except through Reset, which zeroes the width first so the next measure starts afresh.
 */
#include "ui/tree/tree_column_width.h"

#include <QAbstractItemView>
#include <QTreeView>

namespace gw {

void TreeColumnWidth::Reset() {
    view_.setColumnWidth(0, 0);
    Measure();
}

void TreeColumnWidth::Schedule() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(this, &TreeColumnWidth::Measure, Qt::QueuedConnection);
}

void TreeColumnWidth::Measure() {
    // Cleared before measuring, so a Schedule asked for from here on queues a fresh measure.
    pending_ = false;
    if (!view_.model()) return;
    // Public in QAbstractItemView, protected in QTreeView's own declaration.
    const int needed = static_cast<const QAbstractItemView&>(view_).sizeHintForColumn(0);
    if (needed > view_.columnWidth(0)) view_.setColumnWidth(0, needed);
}

}  // namespace gw
