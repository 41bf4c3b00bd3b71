#pragma once

#include <QPoint>
#include <QTreeView>
#include <functional>
#include <vector>

#include "ui/tree/tree_clicks.h"
#include "ui/tree/tree_column_width.h"
#include "ui/tree/tree_drag.h"
#include "ui/tree/tree_expansion.h"

namespace gw {

// The tree view of the document: a QTreeView that owns the pieces doing its jobs and hands them
// its events (tree_expansion, tree_selection, tree_column_width, tree_clicks, tree_drag,
// tree_branches).
//
// It tells the window about clicks (also on empty space, never at the end of a drag or a
// double-click), double-clicks, and drags of its own nodes: the drag carries a private data
// type, so only this view accepts it, and every drop rule is the window's, never Qt's generic
// model moves.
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
    static constexpr const char* kDragMimeType = TreeDrag::kMimeType;

    explicit OutputTreeView(QWidget* parent = nullptr);
    ~OutputTreeView() override;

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
    bool HasCollapsedRows() const { return expansion_.HasCollapsedRows(); }
    bool HasExpandedRows() const { return expansion_.HasExpandedRows(); }
    // Measures the column afresh from the rows in view (a new document); until the next reset
    // its width only grows.
    void ResetColumnWidth() { columnWidth_.Reset(); }
    // Whether the column is still to be measured on the next turn of the event loop.
    bool ColumnWidthPending() const { return columnWidth_.Pending(); }

    // The node under the pointer while a drag is over the view, shown highlighted.
    // How long a drag rests on a collapsed row before it opens, in milliseconds.
    static constexpr int kExpandOnRestDelay = TreeDrag::kExpandOnRestDelay;
    // Which rows would take what is being dragged (the window's drop rules). A collapsed row
    // with children that would take it opens once the drag has rested on it for
    // kExpandOnRestDelay; it stays open after the drop, as the rows it opened for are there.
    void SetDropTakes(std::function<bool(const QModelIndex&)> takes) {
        drag_.SetDropTakes(std::move(takes));
    }
    // The row that opens when the drag rests on it a little longer; invalid when none does.
    QModelIndex RowOpeningOnRest() const { return drag_.RowOpeningOnRest(); }
    // Whether a drag resting near an edge keeps scrolling the view.
    bool DragScrolling() const { return drag_.ScrollingToEdge(); }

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
    void StartDrag();
    // Where the menu key opens the context menu, in the viewport.
    QPoint KeyboardMenuPoint() const;

    ConfigTreeModel* document_ = nullptr;
    std::vector<QMetaObject::Connection> modelConnections_;
    TreeExpansion expansion_{*this};
    TreeColumnWidth columnWidth_{*this};
    TreeClicks clicks_;
    TreeDrag drag_{*this};
};

}  // namespace gw
