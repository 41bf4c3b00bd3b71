#include "ui/output_tree_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "ui/config_tree_model.h"

namespace gw {

OutputTreeView::OutputTreeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(ExtendedSelection);
    // The drag is started and judged here, not by Qt's model moves. Setting the mode first:
    // it also decides whether drops are accepted.
    setDragDropMode(NoDragDrop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setIndentation(19);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    // Long lines scroll sideways instead of being cut with an ellipsis. The view does not size
    // the column itself (see MeasureColumn): measuring is left to a later turn of the event loop.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setResizeContentsPrecision(0);  // the rows in view, not a thousand of them
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &OutputTreeView::ScheduleMeasure);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        UserExpanded(index, true);
        ScheduleMeasure();
    });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { UserExpanded(index, false); });
    setHorizontalScrollMode(ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    // Qt's own scrolling near the edges during a drag moves one row and stops when the
    // pointer rests; the view scrolls by itself instead (FollowDragToEdge). Auto-scroll itself
    // stays on: it also keeps the current row in view.
    setAutoScrollMargin(0);
    dragScroll_.setInterval(50);
    connect(&dragScroll_, &QTimer::timeout, this, &OutputTreeView::DragScrollStep);
    // Qt's own autoExpandDelay toggles the row (also closing an open one) and waits for the
    // pointer to stand still; here only a collapsed row that takes the drop opens, and moving
    // the pointer inside that row does not start the wait again.
    expandOnRest_.setSingleShot(true);
    expandOnRest_.setInterval(kExpandOnRestDelay);
    connect(&expandOnRest_, &QTimer::timeout, this, &OutputTreeView::ExpandRestedRow);
    // A right-click selects like a left one (a selected row stays selected with the others)
    // and asks for the context menu.
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void OutputTreeView::setModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& connection : modelConnections_) disconnect(connection);
    modelConnections_.clear();
    QTreeView::setModel(model);
    if (!model) return;
    // Rows that appear or change may be wider than the column; a new document starts afresh.
    modelConnections_ = {
        connect(model, &QAbstractItemModel::rowsInserted, this, &OutputTreeView::ScheduleMeasure),
        connect(model, &QAbstractItemModel::rowsMoved, this, &OutputTreeView::ScheduleMeasure),
        connect(model, &QAbstractItemModel::dataChanged, this, &OutputTreeView::ScheduleMeasure),
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] {
                    ShowExpansionOfAll();
                    ResetColumnWidth();
                }),
    };
    document_ = qobject_cast<ConfigTreeModel*>(model);
    if (document_)
        modelConnections_.push_back(connect(document_, &ConfigTreeModel::expansionChanged, this,
                                            [this](Node* node) {
                                                ShowExpansion(document_->IndexOf(node));
                                            }));
    ShowExpansionOfAll();
    ResetColumnWidth();
}

void OutputTreeView::ShowExpansion(const QModelIndex& top) {
    if (!document_) return;
    const bool wasShowing = std::exchange(showingExpansion_, true);
    std::vector<QModelIndex> pending{top};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        const int rows = document_->rowCount(index);
        if (rows == 0) continue;
        const bool expanded = document_->NodeOf(index)->Expanded();
        if (isExpanded(index) != expanded) setExpanded(index, expanded);
        if (!expanded) continue;  // what lies below shows when this row is expanded
        for (int row = 0; row < rows; ++row) pending.push_back(document_->index(row, 0, index));
    }
    showingExpansion_ = wasShowing;
}

void OutputTreeView::ShowExpansionOfAll() {
    // The view has just been given its rows (a new model or a reset) and has none expanded:
    // only the roots whose flags say expanded have anything to show.
    if (!document_) return;
    for (int row = 0; row < document_->rowCount(); ++row) {
        const QModelIndex index = document_->index(row, 0);
        if (document_->NodeOf(index)->Expanded()) ShowExpansion(index);
    }
}

void OutputTreeView::UserExpanded(const QModelIndex& index, bool expanded) {
    if (!document_ || showingExpansion_) return;
    // The user's own expanding and collapsing is the node's Expanded flag; rows now in sight
    // show as their own flags say.
    document_->SetExpanded(index, expanded);
    if (!expanded) return;
    for (int row = 0; row < document_->rowCount(index); ++row)
        ShowExpansion(document_->index(row, 0, index));
}

Node* OutputTreeView::CurrentRowNode() const {
    return document_ ? document_->NodeOf(currentIndex()) : nullptr;
}

namespace {

// Whether a comes before b in the tree's order.
bool ComesFirst(const QModelIndex& a, const QModelIndex& b) {
    const auto path = [](QModelIndex index) {
        std::vector<int> rows;
        for (; index.isValid(); index = index.parent()) rows.push_back(index.row());
        return std::vector<int>(rows.rbegin(), rows.rend());
    };
    return path(a) < path(b);
}

}  // namespace

Node* OutputTreeView::SelectedRowNode() const {
    if (!document_ || !selectionModel()) return nullptr;
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current))
        return document_->NodeOf(current);
    QModelIndex first;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.isValid() && (!first.isValid() || ComesFirst(range.topLeft(), first)))
            first = range.topLeft();
    return document_->NodeOf(first);
}

std::vector<Node*> OutputTreeView::SelectedRowNodes() const {
    std::vector<Node*> rows;
    if (!document_ || !selectionModel()) return rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (!range.isValid()) continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(document_->NodeOf(document_->index(row, 0, range.parent())));
    }
    return rows;
}

int OutputTreeView::SelectedRowCount() const {
    int count = 0;
    if (selectionModel())
        for (const QItemSelectionRange& range : selectionModel()->selection())
            if (range.isValid()) count += range.height();
    return count;
}

void OutputTreeView::SelectRows(const std::vector<Node*>& rows, const Node* current) {
    if (!document_) return;
    if (rows.empty()) {
        selectionModel()->clear();
        return;
    }
    // Neighbouring rows of one parent as one range: the view draws and asks about a range of
    // rows as fast as about one.
    std::vector<QModelIndex> indexes;
    indexes.reserve(rows.size());
    for (const Node* row : rows) indexes.push_back(document_->IndexOf(row));
    const auto key = [](const QModelIndex& index) {
        return std::pair(reinterpret_cast<std::uintptr_t>(index.parent().internalPointer()),
                         index.row());
    };
    std::sort(indexes.begin(), indexes.end(),
              [&key](const QModelIndex& a, const QModelIndex& b) { return key(a) < key(b); });
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    QItemSelection selection;
    for (std::size_t i = 0; i < indexes.size();) {
        std::size_t last = i;
        while (last + 1 < indexes.size() && indexes[last + 1].parent() == indexes[i].parent() &&
               indexes[last + 1].row() == indexes[last].row() + 1)
            ++last;
        selection.select(indexes[i], indexes[last]);
        i = last + 1;
    }
    // Cleared first: the selection model compares an old selection with a new one range by
    // range, which for thousands of ranges on each side takes long.
    selectionModel()->clearSelection();
    selectionModel()->select(selection, QItemSelectionModel::Select);
    selectionModel()->setCurrentIndex(document_->IndexOf(current), QItemSelectionModel::NoUpdate);
}

bool OutputTreeView::AnyParentRow(bool onlyShown,
                                  const std::function<bool(const QModelIndex&)>& visit) const {
    if (!document_) return false;
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        const int rows = document_->rowCount(index);
        if (rows == 0) continue;
        if (index.isValid()) {
            if (visit(index)) return true;
            if (onlyShown && !document_->NodeOf(index)->Expanded()) continue;
        }
        for (int row = 0; row < rows; ++row) pending.push_back(document_->index(row, 0, index));
    }
    return false;
}

void OutputTreeView::SetAllRowsExpanded(bool expanded) {
    if (!document_) return;
    AnyParentRow(false, [this, expanded](const QModelIndex& index) {
        document_->SetExpanded(index, expanded);
        return false;
    });
    // One layout for every row instead of one per row expanded or collapsed.
    const bool wasShowing = std::exchange(showingExpansion_, true);
    if (expanded)
        expandAll();
    else
        collapseAll();
    showingExpansion_ = wasShowing;
    ScheduleMeasure();
}

bool OutputTreeView::HasCollapsedRows() const {
    // Only rows in sight count: those under a collapsed row show nothing either way.
    return AnyParentRow(true, [this](const QModelIndex& index) {
        return !document_->NodeOf(index)->Expanded();
    });
}

bool OutputTreeView::HasExpandedRows() const {
    if (!document_) return false;
    for (int row = 0; row < document_->rowCount(); ++row) {
        const QModelIndex index = document_->index(row, 0);
        if (document_->rowCount(index) > 0 && document_->NodeOf(index)->Expanded()) return true;
    }
    return false;
}

QItemSelectionModel::SelectionFlags OutputTreeView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // Without an event the program itself makes a row current (find, undo, a drop, a removal):
    // that row alone is selected, also while Shift or Ctrl is held (Ctrl+Z must not add the
    // row it puts back to the selection, nor take it out).
    if (!event) return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    return QTreeView::selectionCommand(index, event);
}

void OutputTreeView::keyboardSearch(const QString& search) {
    // Typing a row's first letters selects it, as before several rows could be selected.
    const QModelIndex before = currentIndex();
    QTreeView::keyboardSearch(search);
    if (currentIndex() != before) setCurrentIndex(currentIndex());
}

void OutputTreeView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier) {
        event->accept();
        emit toggleKeyPressed();
        return;
    }
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        event->accept();
        emit contextMenuRequested(viewport()->mapToGlobal(KeyboardMenuPoint()));
        return;
    }
    QTreeView::keyPressEvent(event);
}

void OutputTreeView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
                          ? viewport()->mapToGlobal(KeyboardMenuPoint())
                          : event->globalPos();
    emit contextMenuRequested(at);
}

QPoint OutputTreeView::KeyboardMenuPoint() const {
    // Under the current row's text, or in the middle when no row is current or in sight.
    const QRect row = visualRect(currentIndex());
    if (row.isValid() && viewport()->rect().intersects(row))
        return QPoint(row.left() + std::min(row.width() / 2, 24), row.bottom());
    return viewport()->rect().center();
}

void OutputTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles) {
    // A row under a collapsed row is drawn nowhere, yet the base class would look for it among
    // every row shown before it found it missing: 设置属性 changes thousands of such rows.
    if (topLeft == bottomRight)
        for (QModelIndex up = topLeft.parent(); up.isValid(); up = up.parent())
            if (!isExpanded(up)) return;
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

void OutputTreeView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // As with a single selection: when the current row goes, the next row of its parent that
    // stays (else the one before it, else the parent) becomes current and selected, so that a
    // command that removes the highlighted row leaves one highlighted.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.parent() == parent && current.row() >= start &&
        current.row() <= end) {
        QModelIndex next = parent;
        if (end + 1 < model()->rowCount(parent))
            next = model()->index(end + 1, 0, parent);
        else if (start > 0)
            next = model()->index(start - 1, 0, parent);
        if (next.isValid()) setCurrentIndex(next);
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void OutputTreeView::RevealNode(const Node* node) {
    if (!document_ || !node) return;
    ScrollToNode(node);
    setCurrentIndex(document_->IndexOf(node));
}

void OutputTreeView::ScrollToNode(const Node* node) {
    if (!document_ || !node) return;
    // Outermost ancestor first, so that each one is shown when it is expanded. The flag is set
    // first, so that it is set even for an ancestor the view already shows expanded.
    std::vector<QModelIndex> ancestors;
    for (QModelIndex up = document_->IndexOf(node).parent(); up.isValid(); up = up.parent())
        ancestors.push_back(up);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        document_->SetExpanded(*it, true);
        expand(*it);
    }
    scrollTo(document_->IndexOf(node));
}

void OutputTreeView::ResetColumnWidth() {
    // At once, not on the next turn of the event loop: the rows of a new document are
    // clickable as soon as it is shown.
    setColumnWidth(0, 0);
    MeasureColumn();
}

void OutputTreeView::ScheduleMeasure() {
    if (measurePending_) return;
    measurePending_ = true;
    QMetaObject::invokeMethod(this, &OutputTreeView::MeasureColumn, Qt::QueuedConnection);
}

void OutputTreeView::MeasureColumn() {
    // The column is as wide as the widest row seen in view since the document was shown, and
    // never narrower: measured from the rows in view alone, a horizontal scroll bar that
    // appears for a wide row could take that row out of view, shrink the column, hide the bar
    // and bring the row back, without end. Growing only, the width settles at once.
    measurePending_ = false;
    if (!model()) return;
    const int needed = sizeHintForColumn(0);
    if (needed > columnWidth(0)) setColumnWidth(0, needed);
}

void OutputTreeView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    ScheduleMeasure();  // a taller view shows more rows
}

void OutputTreeView::mousePressEvent(QMouseEvent* event) {
    leftPressed_ = event->button() == Qt::LeftButton;
    if (leftPressed_) {
        pressPosition_ = event->position().toPoint();
        pressIndex_ = indexAt(pressPosition_);
        dragging_ = false;
    }
    // A press on empty space keeps the selection: a click there re-runs the selection command
    // for the node that stays selected. A press of any button on a node selects it.
    if (indexAt(event->position().toPoint()).isValid())
        QTreeView::mousePressEvent(event);
    else
        event->accept();
}

void OutputTreeView::mouseMoveEvent(QMouseEvent* event) {
    if (leftPressed_ && !dragging_ && pressIndex_.isValid() &&
        (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressPosition_).manhattanLength() >=
            QApplication::startDragDistance()) {
        StartDrag();
        return;
    }
    if (!leftPressed_) QTreeView::mouseMoveEvent(event);
}

void OutputTreeView::mouseReleaseEvent(QMouseEvent* event) {
    const bool endsDoubleClick = releaseEndsDoubleClick_;
    releaseEndsDoubleClick_ = false;
    QTreeView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const bool wasDrag = dragging_;
    leftPressed_ = false;
    dragging_ = false;
    if (!wasDrag && !endsDoubleClick) emit clicked();
}

void OutputTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends press, release, double-click, release: the first release was the click that made
    // the node current, the double-click acts on it, and the last release is no new click.
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    releaseEndsDoubleClick_ = true;
    emit doubleClicked();
}

void OutputTreeView::StartDrag() {
    dragging_ = true;
    // The dragged node becomes the selected node; it is not clicked. Pressed among other
    // selected rows, it drags them all, and they stay selected.
    if (selectionModel()->isSelected(pressIndex_))
        selectionModel()->setCurrentIndex(pressIndex_, QItemSelectionModel::NoUpdate);
    else
        setCurrentIndex(pressIndex_);
    emit dragStarted();
    auto* mime = new QMimeData;
    mime->setData(kDragMimeType, QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    StopDragScroll();
    StopExpandOnRest();
    qApp->removeEventFilter(this);
    // The drag has ended (dropped or cancelled). dragging_ stays set until the next press, so
    // that a release still to come is no click.
    leftPressed_ = false;
    dropHighlight_ = QPersistentModelIndex();
    viewport()->update();
}

void OutputTreeView::FollowDragToRow(const QModelIndex& under) {
    if (under == QModelIndex(restRow_) && expandOnRest_.isActive()) return;
    StopExpandOnRest();
    if (!under.isValid() || isExpanded(under) || !model() || !model()->hasChildren(under)) return;
    if (!dropTakes_ || !dropTakes_(under)) return;
    restRow_ = under;
    expandOnRest_.start();
}

void OutputTreeView::StopExpandOnRest() {
    expandOnRest_.stop();
    restRow_ = QPersistentModelIndex();
}

QModelIndex OutputTreeView::RowOpeningOnRest() const {
    return expandOnRest_.isActive() ? QModelIndex(restRow_) : QModelIndex();
}

void OutputTreeView::ExpandRestedRow() {
    const QModelIndex row = restRow_;
    restRow_ = QPersistentModelIndex();
    // As the user's own expanding: the node's flag follows (UserExpanded).
    if (row.isValid() && !isExpanded(row)) expand(row);
}

void OutputTreeView::ReportDragAt(const QPoint& position) {
    const QModelIndex under = indexAt(position);
    FollowDragToRow(under);
    if (under.isValid() && under != QModelIndex(dropHighlight_)) {
        dropHighlight_ = under;
        viewport()->update();
    }
    emit dragOver(under);
}

void OutputTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasFormat(kDragMimeType)) return event->ignore();
    event->acceptProposedAction();
    // The toolkit's drag swallows every wheel event while it runs; this filter, installed after
    // it, sees them first and scrolls the tree.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    ReportDragAt(event->position().toPoint());
    FollowDragToEdge(event->position().toPoint());
}

void OutputTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(kDragMimeType)) return event->ignore();
    // The drop rules are the window's, so the event is accepted everywhere whatever the base
    // class decided.
    QTreeView::dragMoveEvent(event);
    event->acceptProposedAction();
    ReportDragAt(event->position().toPoint());
    FollowDragToEdge(event->position().toPoint());
}

QPoint OutputTreeView::EdgeDirection(const QPoint& position) const {
    constexpr int margin = 16;  // as near as Qt's own auto-scroll reacts
    const QRect area = viewport()->rect();
    const auto direction = [](int at, int low, int high) {
        return at < low + margin ? -1 : at > high - margin ? 1 : 0;
    };
    return {direction(position.x(), area.left(), area.right()),
            direction(position.y(), area.top(), area.bottom())};
}

void OutputTreeView::FollowDragToEdge(const QPoint& position) {
    dragPosition_ = position;
    if (EdgeDirection(position).isNull()) return StopDragScroll();
    if (dragScroll_.isActive()) return;
    dragScrollSteps_ = 0;
    dragScroll_.start();
}

void OutputTreeView::StopDragScroll() { dragScroll_.stop(); }

void OutputTreeView::DragScrollStep() {
    const QPoint direction = EdgeDirection(dragPosition_);
    if (direction.isNull()) return StopDragScroll();
    // A row at a time at first, faster the longer the pointer rests, at most a quarter page.
    QScrollBar* rows = verticalScrollBar();
    const int steps = std::min(1 + dragScrollSteps_++ / 10, std::max(1, rows->pageStep() / 4));
    rows->setValue(rows->value() + direction.y() * steps * rows->singleStep());
    QScrollBar* columns = horizontalScrollBar();
    columns->setValue(columns->value() + direction.x() * steps * columns->singleStep());
    ReportDragAt(dragPosition_);  // another node is under the pointer now
}

void OutputTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    StopDragScroll();
    StopExpandOnRest();
    qApp->removeEventFilter(this);
    event->accept();
    emit dragOver(QModelIndex());
}

bool OutputTreeView::eventFilter(QObject* watched, QEvent* event) {
    // During the drag the wheel event may go to the drag's own picture window rather than to
    // the widget under the pointer: what counts is where the pointer is.
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint at = viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
        if (viewport()->rect().contains(at)) {
            const double notches = wheel->angleDelta().y() / 120.0;
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() -
                          qRound(notches * QApplication::wheelScrollLines() * bar->singleStep()));
            ReportDragAt(at);
            return true;
        }
    }
    return QTreeView::eventFilter(watched, event);
}

void OutputTreeView::dropEvent(QDropEvent* event) {
    StopDragScroll();
    qApp->removeEventFilter(this);
    if (!event->mimeData()->hasFormat(kDragMimeType)) return event->ignore();
    event->acceptProposedAction();
    ReportDragAt(event->position().toPoint());
    StopExpandOnRest();
    dropHighlight_ = QPersistentModelIndex();
    viewport()->update();
    emit dropped();
}

void OutputTreeView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    if (!dropHighlight_.isValid()) return;
    QPainter painter(viewport());
    QColor colour = palette().color(QPalette::Highlight);
    painter.setPen(QPen(colour, 1, Qt::DashLine));
    painter.drawRect(visualRect(dropHighlight_).adjusted(0, 0, -1, -1));
}

}  // namespace gw

namespace gw {

void OutputTreeView::drawBranches(QPainter* painter, const QRect& rect,
                                  const QModelIndex& index) const {
    // The connecting lines and expand buttons of a classic tree, which the Fusion style omits.
    // rect ends where the item's text starts and holds one column per level.
    const int indent = indentation();
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
    auto columnCentre = [&](int column) {
        return rect.right() + 1 - (depth - column) * indent - indent / 2;
    };
    const int midY = rect.top() + rect.height() / 2;

    painter->save();
    painter->setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
    const int x = columnCentre(depth);
    const bool hasNext = index.sibling(index.row() + 1, 0).isValid();
    const bool firstRoot = depth == 0 && index.row() == 0;
    painter->drawLine(x, firstRoot ? midY : rect.top(), x, hasNext ? rect.bottom() : midY);
    painter->drawLine(x, midY, x + indent / 2, midY);
    QModelIndex ancestor = index.parent();
    for (int column = depth - 1; column >= 0; --column, ancestor = ancestor.parent()) {
        if (ancestor.sibling(ancestor.row() + 1, 0).isValid())
            painter->drawLine(columnCentre(column), rect.top(), columnCentre(column),
                              rect.bottom());
    }
    if (model()->hasChildren(index)) {
        const QRect box(x - 4, midY - 4, 8, 8);
        painter->setPen(palette().color(QPalette::Dark));
        painter->setBrush(palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(x - 2, midY, x + 2, midY);
        if (!isExpanded(index)) painter->drawLine(x, midY - 2, x, midY + 2);
    }
    painter->restore();
}

}  // namespace gw
