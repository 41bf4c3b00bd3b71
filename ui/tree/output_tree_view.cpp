#include "ui/tree/output_tree_view.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "ui/tree/config_tree_model.h"
#include "ui/tree/tree_branches.h"
#include "ui/tree/tree_selection.h"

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
    // the column itself (TreeColumnWidth does): measuring is left to a later turn of the event
    // loop.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setResizeContentsPrecision(0);  // the rows in view, not a thousand of them
    connect(verticalScrollBar(), &QScrollBar::valueChanged, &columnWidth_,
            &TreeColumnWidth::Schedule);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        expansion_.Expanded(index, true);
        columnWidth_.Schedule();
    });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { expansion_.Expanded(index, false); });
    setHorizontalScrollMode(ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    // Qt's own scrolling near the edges during a drag stops when the pointer rests; TreeDrag
    // scrolls instead. Auto-scroll itself stays on: it also keeps the current row in view.
    setAutoScrollMargin(0);
    connect(&drag_, &TreeDrag::over, this, &OutputTreeView::dragOver);
    // A right-click selects like a left one (a selected row stays selected with the others)
    // and asks for the context menu.
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

OutputTreeView::~OutputTreeView() {
    // The pieces go before the base class: the model must not reach them any more.
    for (const QMetaObject::Connection& connection : modelConnections_) disconnect(connection);
}

void OutputTreeView::setModel(QAbstractItemModel* model) {
    for (const QMetaObject::Connection& connection : modelConnections_) disconnect(connection);
    modelConnections_.clear();
    QTreeView::setModel(model);
    if (!model) return;
    // Rows that appear or change may be wider than the column; a new document starts afresh.
    modelConnections_ = {
        connect(model, &QAbstractItemModel::rowsInserted, &columnWidth_,
                &TreeColumnWidth::Schedule),
        connect(model, &QAbstractItemModel::rowsMoved, &columnWidth_, &TreeColumnWidth::Schedule),
        connect(model, &QAbstractItemModel::layoutChanged, &columnWidth_,
                &TreeColumnWidth::Schedule),
        connect(model, &QAbstractItemModel::dataChanged, &columnWidth_, &TreeColumnWidth::Schedule),
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] {
                    expansion_.ShowAll();
                    columnWidth_.Reset();
                }),
    };
    document_ = qobject_cast<ConfigTreeModel*>(model);
    expansion_.SetDocument(document_);
    if (document_)
        modelConnections_.push_back(
            connect(document_, &ConfigTreeModel::expansionChanged, this,
                    [this](Node* node) { expansion_.Show(document_->IndexOf(node)); }));
    expansion_.ShowAll();
    columnWidth_.Reset();
}

Node* OutputTreeView::CurrentRowNode() const {
    return document_ ? document_->NodeOf(currentIndex()) : nullptr;
}

Node* OutputTreeView::SelectedRowNode() const {
    return document_ ? gw::SelectedRowNode(*document_, selectionModel()) : nullptr;
}

std::vector<Node*> OutputTreeView::SelectedRowNodes() const {
    return document_ ? gw::SelectedRowNodes(*document_, selectionModel()) : std::vector<Node*>();
}

int OutputTreeView::SelectedRowCount() const { return gw::SelectedRowCount(selectionModel()); }

void OutputTreeView::SelectRows(const std::vector<Node*>& rows, const Node* current) {
    if (document_) gw::SelectRows(*document_, *selectionModel(), rows, current);
}

void OutputTreeView::SetAllRowsExpanded(bool expanded) {
    if (!document_) return;
    expansion_.SetAll(expanded);
    columnWidth_.Schedule();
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
    // As with a single selection: a command that removes the highlighted row leaves one
    // highlighted.
    const QModelIndex next = CurrentAfterRemoval(*model(), currentIndex(), parent, start, end);
    if (next.isValid()) setCurrentIndex(next);
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

void OutputTreeView::RevealNode(const Node* node) {
    if (!document_ || !node) return;
    ScrollToNode(node);
    setCurrentIndex(document_->IndexOf(node));
}

void OutputTreeView::ScrollToNode(const Node* node) {
    if (!document_ || !node) return;
    expansion_.OpenAncestors(node);
    scrollTo(document_->IndexOf(node));
}

void OutputTreeView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    columnWidth_.Schedule();  // a taller view shows more rows
}

void OutputTreeView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex under = indexAt(event->position().toPoint());
    clicks_.Pressed(*event, under);
    // A press on empty space keeps the selection: a click there re-runs the selection command
    // for the node that stays selected. A press of any button on a node selects it.
    if (under.isValid())
        QTreeView::mousePressEvent(event);
    else
        event->accept();
}

void OutputTreeView::mouseMoveEvent(QMouseEvent* event) {
    if (clicks_.StartsDrag(*event)) {
        StartDrag();
        return;
    }
    if (clicks_.PassesMovesOn()) QTreeView::mouseMoveEvent(event);
}

void OutputTreeView::mouseReleaseEvent(QMouseEvent* event) {
    const bool endsDoubleClick = clicks_.TakeReleaseEndsDoubleClick();
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && clicks_.LeftReleased(endsDoubleClick)) emit clicked();
}

void OutputTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    clicks_.DoubleClicked();
    emit doubleClicked();
}

void OutputTreeView::StartDrag() {
    clicks_.DragStarted();
    // The dragged node becomes the selected node; it is not clicked. Pressed among other
    // selected rows, it drags them all, and they stay selected.
    const QModelIndex pressed = clicks_.PressedRow();
    if (selectionModel()->isSelected(pressed))
        selectionModel()->setCurrentIndex(pressed, QItemSelectionModel::NoUpdate);
    else
        setCurrentIndex(pressed);
    emit dragStarted();
    drag_.Run();
    clicks_.DragEnded();
}

void OutputTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasFormat(kDragMimeType)) return event->ignore();
    event->acceptProposedAction();
    drag_.Enter(event->position().toPoint());
}

void OutputTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(kDragMimeType)) return event->ignore();
    // The drop rules are the window's, so the event is accepted everywhere whatever the base
    // class decided.
    QTreeView::dragMoveEvent(event);
    event->acceptProposedAction();
    drag_.Move(event->position().toPoint());
}

void OutputTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
    drag_.Leave();
}

bool OutputTreeView::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the application while a drag is over the view (TreeDrag::Enter).
    if (event->type() == QEvent::Wheel && drag_.Wheel(*static_cast<QWheelEvent*>(event)))
        return true;
    return QTreeView::eventFilter(watched, event);
}

void OutputTreeView::dropEvent(QDropEvent* event) {
    drag_.StopFollowing();
    if (!event->mimeData()->hasFormat(kDragMimeType)) return event->ignore();
    event->acceptProposedAction();
    drag_.Drop(event->position().toPoint());
    emit dropped();
}

void OutputTreeView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    drag_.PaintHighlight();
}

void OutputTreeView::drawBranches(QPainter* painter, const QRect& rect,
                                  const QModelIndex& index) const {
    DrawTreeBranches(*this, painter, rect, index);
}

}  // namespace gw
