#pragma once

#include <QPersistentModelIndex>
#include <QPoint>

class QMouseEvent;

namespace gw {

// Tells a tree view's clicks from the presses that start a drag and from the releases that end
// a double-click. Qt sends press, release, double-click, release: the first release is the
// click that made the row current, the double-click acts on it, and the last release is no new
// click; nor is the release at the end of a drag.
class TreeClicks {
public:
    // A press of any button; under is the row under the pointer, if any.
    void Pressed(const QMouseEvent& event, const QModelIndex& under);
    // Whether this move of the pointer starts a drag of the pressed row.
    bool StartsDrag(const QMouseEvent& event) const;
    // Whether the view handles moves of the pointer as its base class does: not while the left
    // button is held.
    bool PassesMovesOn() const { return !leftPressed_; }
    QModelIndex PressedRow() const { return pressRow_; }
    // The drag started, and ended (dropped or cancelled). A release still to come is no click.
    void DragStarted() { dragging_ = true; }
    void DragEnded() { leftPressed_ = false; }
    void DoubleClicked() { releaseEndsDoubleClick_ = true; }
    // A release of any button comes: whether it ends a double-click. Asked before the base
    // class sees the release, and for every button.
    bool TakeReleaseEndsDoubleClick();
    // The left button was released: whether it was a click.
    bool LeftReleased(bool endsDoubleClick);

private:
    QPoint pressPosition_;
    QPersistentModelIndex pressRow_;
    bool leftPressed_ = false;
    bool dragging_ = false;
    bool releaseEndsDoubleClick_ = false;
};

}  // namespace gw
