#pragma once

class QModelIndex;
class QPainter;
class QRect;
class QTreeView;

namespace gw {

// Draws the connecting lines and the expand button of index's row as a classic tree does,
// which the Fusion style omits. rect is the branch area QTreeView::drawBranches is given: it ends
// where the item's text starts and holds one indentation column per level.
void DrawTreeBranches(const QTreeView& view, QPainter* painter, const QRect& rect,
                      const QModelIndex& index);

}  // namespace gw
