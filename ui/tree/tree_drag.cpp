#include "ui/tree/tree_drag.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>
#include <QWheelEvent>
#include <algorithm>

namespace gw {

TreeDrag::TreeDrag(QTreeView& view) : view_(view) {
    // Qt's own scrolling near the edges during a drag moves one row and stops when the
    // pointer rests; the view scrolls by itself instead (FollowToEdge). The view turns its
    // auto-scroll margin off; auto-scroll itself stays on: it also keeps the current row in view.
    scroll_.setInterval(50);
    connect(&scroll_, &QTimer::timeout, this, &TreeDrag::ScrollStep);
    // Qt's own autoExpandDelay toggles the row (also closing an open one) and waits for the
    // pointer to stand still; here only a collapsed row that takes the drop opens, and moving
    // the pointer inside that row does not start the wait again.
    expandOnRest_.setSingleShot(true);
    expandOnRest_.setInterval(kExpandOnRestDelay);
    connect(&expandOnRest_, &QTimer::timeout, this, &TreeDrag::ExpandRestedRow);
}

void TreeDrag::Run() {
    auto* mime = new QMimeData;
    mime->setData(kMimeType, QByteArray());
    auto* drag = new QDrag(&view_);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    // Dropped or cancelled.
    scroll_.stop();
    StopExpandOnRest();
    qApp->removeEventFilter(&view_);
    ClearHighlight();
}

void TreeDrag::Enter(const QPoint& position) {
    // The toolkit's drag swallows every wheel event while it runs; the view's filter, installed
    // after it, sees them first and scrolls the tree (Wheel).
    qApp->removeEventFilter(&view_);
    qApp->installEventFilter(&view_);
    Move(position);
}

void TreeDrag::Move(const QPoint& position) {
    ReportAt(position);
    FollowToEdge(position);
}

void TreeDrag::Leave() {
    scroll_.stop();
    StopExpandOnRest();
    qApp->removeEventFilter(&view_);
    emit over(QModelIndex());
}

void TreeDrag::StopFollowing() {
    scroll_.stop();
    qApp->removeEventFilter(&view_);
}

void TreeDrag::Drop(const QPoint& position) {
    ReportAt(position);
    StopExpandOnRest();
    ClearHighlight();
}

bool TreeDrag::Wheel(const QWheelEvent& wheel) {
    // The wheel event may go to the drag's own picture window rather than to the widget under
    // the pointer: what counts is where the pointer is.
    QWidget* viewport = view_.viewport();
    const QPoint at = viewport->mapFromGlobal(wheel.globalPosition().toPoint());
    if (!viewport->rect().contains(at)) return false;
    const double notches = wheel.angleDelta().y() / 120.0;
    QScrollBar* bar = view_.verticalScrollBar();
    bar->setValue(bar->value() -
                  qRound(notches * QApplication::wheelScrollLines() * bar->singleStep()));
    ReportAt(at);
    return true;
}

void TreeDrag::PaintHighlight() const {
    if (!highlight_.isValid()) return;
    QPainter painter(view_.viewport());
    QColor colour = view_.palette().color(QPalette::Highlight);
    painter.setPen(QPen(colour, 1, Qt::DashLine));
    painter.drawRect(view_.visualRect(highlight_).adjusted(0, 0, -1, -1));
}

QModelIndex TreeDrag::RowOpeningOnRest() const {
    return expandOnRest_.isActive() ? QModelIndex(restRow_) : QModelIndex();
}

void TreeDrag::ReportAt(const QPoint& position) {
    const QModelIndex under = view_.indexAt(position);
    FollowToRow(under);
    if (under.isValid() && under != QModelIndex(highlight_)) {
        highlight_ = under;
        view_.viewport()->update();
    }
    emit over(under);
}

void TreeDrag::ClearHighlight() {
    highlight_ = QPersistentModelIndex();
    view_.viewport()->update();
}

QPoint TreeDrag::EdgeDirection(const QPoint& position) const {
    constexpr int margin = 16;  // as near as Qt's own auto-scroll reacts
    const QRect area = view_.viewport()->rect();
    const auto direction = [](int at, int low, int high) {
        return at < low + margin ? -1 : at > high - margin ? 1 : 0;
    };
    return {direction(position.x(), area.left(), area.right()),
            direction(position.y(), area.top(), area.bottom())};
}

void TreeDrag::FollowToEdge(const QPoint& position) {
    position_ = position;
    if (EdgeDirection(position).isNull()) return scroll_.stop();
    if (scroll_.isActive()) return;
    scrollSteps_ = 0;
    scroll_.start();
}

void TreeDrag::ScrollStep() {
    const QPoint direction = EdgeDirection(position_);
    if (direction.isNull()) return scroll_.stop();
    // A row at a time at first, faster the longer the pointer rests, at most a quarter page.
    QScrollBar* rows = view_.verticalScrollBar();
    const int steps = std::min(1 + scrollSteps_++ / 10, std::max(1, rows->pageStep() / 4));
    rows->setValue(rows->value() + direction.y() * steps * rows->singleStep());
    QScrollBar* columns = view_.horizontalScrollBar();
    columns->setValue(columns->value() + direction.x() * steps * columns->singleStep());
    ReportAt(position_);  // another row is under the pointer now
}

void TreeDrag::FollowToRow(const QModelIndex& under) {
    if (under == QModelIndex(restRow_) && expandOnRest_.isActive()) return;
    StopExpandOnRest();
    if (!under.isValid() || view_.isExpanded(under) || !view_.model() ||
        !view_.model()->hasChildren(under))
        return;
    if (!dropTakes_ || !dropTakes_(under)) return;
    restRow_ = under;
    expandOnRest_.start();
}

void TreeDrag::StopExpandOnRest() {
    expandOnRest_.stop();
    restRow_ = QPersistentModelIndex();
}

void TreeDrag::ExpandRestedRow() {
    const QModelIndex row = restRow_;
    restRow_ = QPersistentModelIndex();
    // As the user's own expanding: the view writes it back to the node's flag.
    if (row.isValid() && !view_.isExpanded(row)) view_.expand(row);
}

}  // namespace gw
