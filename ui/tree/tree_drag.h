#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QTimer>
#include <functional>

class QTreeView;
class QWheelEvent;

namespace gw {

// A drag of a tree view's own rows while it is over the view: the row under the pointer is
// highlighted and reported (over), the view scrolls while the pointer rests near an edge and
// with the wheel, and a collapsed row that would take the drag opens once the drag has rested
// on it a little. The view forwards its drag events here; what a drop does is not decided here.
class TreeDrag : public QObject {
    Q_OBJECT
public:
    // The drag's data type: private, so that only the view accepts it.
    static constexpr const char* kMimeType = "application/x-grabwell-tree-node";
    // How long a drag rests on a collapsed row before it opens, in milliseconds.
    static constexpr int kExpandOnRestDelay = 700;

    explicit TreeDrag(QTreeView& view);

    // Which rows would take what is being dragged.
    void SetDropTakes(std::function<bool(const QModelIndex&)> takes) {
        dropTakes_ = std::move(takes);
    }
    // Runs the drag of the view's selected rows until it is dropped or cancelled.
    void Run();
    // The drag entered the view, or moved over it, at position in the viewport.
    void Enter(const QPoint& position);
    void Move(const QPoint& position);
    // The drag left the view; it reports over with an invalid index.
    void Leave();
    // Before a drop is judged: the view stops following the drag.
    void StopFollowing();
    // The drag was dropped at position.
    void Drop(const QPoint& position);
    // A wheel event seen by the view's application-wide event filter during the drag: whether
    // it scrolled the view (and is taken).
    bool Wheel(const QWheelEvent& wheel);

    // The row under the pointer while a drag is over the view, shown highlighted.
    QModelIndex Highlight() const { return highlight_; }
    // Draws the highlight on the view's viewport, if there is one.
    void PaintHighlight() const;
    // The row that opens when the drag rests on it a little longer; invalid when none does.
    QModelIndex RowOpeningOnRest() const;
    // Whether the view keeps scrolling towards an edge the drag rests near.
    bool ScrollingToEdge() const { return scroll_.isActive(); }

signals:
    // The row under the pointer: entering, moving, leaving, and once more before a drop.
    // Invalid over empty space and when leaving.
    void over(const QModelIndex& index);

private:
    void ReportAt(const QPoint& position);
    void ClearHighlight();
    // While a drag rests near an edge of the view, the view keeps scrolling that way.
    QPoint EdgeDirection(const QPoint& position) const;
    void FollowToEdge(const QPoint& position);
    void ScrollStep();
    // The drag is over another row (invalid: none): the wait for a rest starts again.
    void FollowToRow(const QModelIndex& under);
    void StopExpandOnRest();
    void ExpandRestedRow();

    QTreeView& view_;
    QPersistentModelIndex highlight_;
    QTimer scroll_;
    QPoint position_;  // where the drag last was in the viewport
    int scrollSteps_ = 0;
    std::function<bool(const QModelIndex&)> dropTakes_;
    QTimer expandOnRest_;
    QPersistentModelIndex restRow_;  // the collapsed row the drag rests on, if it would take it
};

}  // namespace gw
