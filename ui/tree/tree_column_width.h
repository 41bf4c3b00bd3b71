#pragma once

#include <QObject>

class QTreeView;

namespace gw {

// Keeps a tree view's one column as wide as the widest row seen in view since the last reset,
// so that long lines scroll sideways instead of being cut. The column never narrows until the
// next reset: measured from the rows in view alone, a horizontal scroll bar that appears for a
// wide row could take that row out of view, shrink the column, hide the bar and bring the row
// back, without end. Growing only, the width settles at once.
class TreeColumnWidth : public QObject {
public:
    explicit TreeColumnWidth(QTreeView& view) : view_(view) {}

    // Measures afresh from the rows in view (a new document), at once: the rows of a new
    // document are clickable as soon as it is shown.
    void Reset();
    // Measures on the next turn of the event loop, once however often it is asked before then
    // (rows inserted, moved or changed, the view scrolled, expanded or resized).
    void Schedule();
    // Whether a measure is waiting for the next turn of the event loop.
    bool Pending() const { return pending_; }

private:
    void Measure();

    QTreeView& view_;
    bool pending_ = false;
};

}  // namespace gw
