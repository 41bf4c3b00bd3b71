#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <vector>

namespace gw {

// The tree view of the document. It tells the window about clicks (also on empty space, never
// at the end of a drag or a double-click), double-clicks, and drags of its own nodes: the drag
// carries a private data type, so only this view accepts it, and every drop rule is the
// window's, never Qt's generic model moves.
//
// Over a ConfigTreeModel it keeps its expanded rows in step with the nodes' Expanded flags by
// itself: a change of the flags in the tree shows at once, the user's own expanding and
// collapsing is written back to the nodes, and a new document shows as its flags say. Only
// rows that can be seen are visited: the rows under a collapsed node follow their flags when
// it is expanded.
//
// Several rows can be selected (Ctrl+click, Shift+click, Shift with the arrow keys, Home and
// End, Ctrl+A), yet the program's own selecting (find, undo, a drop) always selects the one row
// it names, whatever keys are held.
class ConfigTreeModel;
class Node;

class OutputTreeView : public QTreeView {
    Q_OBJECT
public:
    static constexpr const char* kDragMimeType = "application/x-grabwell-tree-node";

    explicit OutputTreeView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Shows node: its ancestors expanded (their flags set), scrolled into view, and made the
    // current and selected row.
    void RevealNode(const Node* node);
    // The same without touching the current or selected row.
    void ScrollToNode(const Node* node);
    // The node of the current row, or null.
    Node* CurrentRowNode() const;
    // The selected row the commands act on: the current row when it is selected, else the
    // first selected row in tree order; null when none is selected.
    Node* SelectedRowNode() const;
    // Every selected row, in no particular order, and how many there are.
    std::vector<Node*> SelectedRowNodes() const;
    int SelectedRowCount() const;
    // Selects exactly rows (none: nothing selected, no current row) and makes current the
    // current row.
    void SelectRows(const std::vector<Node*>& rows, const Node* current);
    // Every row expanded, or every row collapsed, flags and view alike; and whether that would
    // change what the view shows.
    void SetAllRowsExpanded(bool expanded);
    bool HasCollapsedRows() const;
    bool HasExpandedRows() const;
    // Measures the column afresh from the rows in view (a new document); until the next reset
    // its width only grows.
    void ResetColumnWidth();

    // The node under the pointer while a drag is over the view, shown highlighted.

signals:
    void clicked();
    void doubleClicked();
    void dragStarted();
    // A drag reports to the view: entering, moving, leaving, and once more before a drop. index
    // is the node under the pointer, invalid over empty space and when leaving.
    void dragOver(const QModelIndex& index);
    void dropped();
    // Space or Return on the current row.
    void toggleKeyPressed();
    // A right-click, the menu key or Shift+F10: the context menu is wanted at global.
    void contextMenuRequested(const QPoint& global);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void keyboardSearch(const QString& search) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;

protected slots:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;

private:
    // Shows index and the rows under it that can be seen as their nodes' flags say.
    void ShowExpansion(const QModelIndex& index);
    void ShowExpansionOfAll();
    void UserExpanded(const QModelIndex& index, bool expanded);
    void ScheduleMeasure();
    void MeasureColumn();
    void StartDrag();
    // Where the menu key opens the context menu, in the viewport.
    QPoint KeyboardMenuPoint() const;
    // Calls visit for the rows that have children (with onlyShown, not below a collapsed
    // one) until it returns true; returns whether it did.
    bool AnyParentRow(bool onlyShown, const std::function<bool(const QModelIndex&)>& visit) const;
    void ReportDragAt(const QPoint& position);
    // While a drag rests near an edge of the view, the view keeps scrolling that way.
    QPoint EdgeDirection(const QPoint& position) const;
    void FollowDragToEdge(const QPoint& position);
    void StopDragScroll();
    void DragScrollStep();

    QPoint pressPosition_;
    QPersistentModelIndex pressIndex_;
    bool leftPressed_ = false;
    bool dragging_ = false;
    bool measurePending_ = false;
    ConfigTreeModel* document_ = nullptr;
    bool showingExpansion_ = false;  // the view's own expanding, not the user's
    std::vector<QMetaObject::Connection> modelConnections_;
    bool releaseEndsDoubleClick_ = false;
    QPersistentModelIndex dropHighlight_;
    QTimer dragScroll_;
    QPoint dragPosition_;  // where the drag last was in the viewport
    int dragScrollSteps_ = 0;
};

}  // namespace gw
