/*
 * Follows the left button from press to release, deciding when a move becomes a drag and whether a
 * release counts as a click. Only left presses record a position and a row.
 */
#include "ui/tree/tree_clicks.h"

#include <QApplication>
#include <QMouseEvent>
#include <utility>

namespace gw {

void TreeClicks::Pressed(const QMouseEvent& event, const QModelIndex& under) {
    leftPressed_ = event.button() == Qt::LeftButton;
    if (!leftPressed_) return;
    pressPosition_ = event.position().toPoint();
    pressRow_ = under;
    dragging_ = false;
}

bool TreeClicks::StartsDrag(const QMouseEvent& event) const {
    // A drag needs a press on a row, the left button still held, and a Manhattan distance of at
    // least startDragDistance.
    return leftPressed_ && !dragging_ && pressRow_.isValid() &&
           (event.buttons() & Qt::LeftButton) &&
           (event.position().toPoint() - pressPosition_).manhattanLength() >=
               QApplication::startDragDistance();
}

bool TreeClicks::TakeReleaseEndsDoubleClick() {
    // Read once and cleared, so the flag affects only one release.
    return std::exchange(releaseEndsDoubleClick_, false);
}

bool TreeClicks::LeftReleased(bool endsDoubleClick) {
    const bool wasDrag = dragging_;
    leftPressed_ = false;
    dragging_ = false;
    return !wasDrag && !endsDoubleClick;
}

}  // namespace gw
