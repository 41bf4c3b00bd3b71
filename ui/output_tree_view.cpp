#include "ui/output_tree_view.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <utility>

#include "ui/config_tree_model.h"

namespace gw {

OutputTreeView::OutputTreeView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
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
    // A right-click selects like a left one and opens no menu.
    setContextMenuPolicy(Qt::NoContextMenu);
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

Node* OutputTreeView::SelectedRowNode() const {
    if (!document_ || !selectionModel()) return nullptr;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : document_->NodeOf(selected.constFirst());
}

void OutputTreeView::RevealNode(const Node* node) {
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
    const QModelIndex index = document_->IndexOf(node);
    scrollTo(index);
    setCurrentIndex(index);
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
    // The dragged node becomes the selected node; it is not clicked.
    setCurrentIndex(pressIndex_);
    emit dragStarted();
    auto* mime = new QMimeData;
    mime->setData(kDragMimeType, QByteArray());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    qApp->removeEventFilter(this);
    // The drag has ended (dropped or cancelled). dragging_ stays set until the next press, so
    // that a release still to come is no click.
    leftPressed_ = false;
    dropHighlight_ = QPersistentModelIndex();
    viewport()->update();
}

void OutputTreeView::ReportDragAt(const QPoint& position) {
    const QModelIndex under = indexAt(position);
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
}

void OutputTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasFormat(kDragMimeType)) return event->ignore();
    // The base class scrolls while the pointer is near an edge; the drop rules are the
    // window's, so the event is accepted everywhere whatever the base class decided.
    QTreeView::dragMoveEvent(event);
    event->acceptProposedAction();
    ReportDragAt(event->position().toPoint());
}

void OutputTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    stopAutoScroll();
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
    stopAutoScroll();
    qApp->removeEventFilter(this);
    if (!event->mimeData()->hasFormat(kDragMimeType)) return event->ignore();
    event->acceptProposedAction();
    ReportDragAt(event->position().toPoint());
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
