#include "ui/window/history_view.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <algorithm>
#include <vector>

#include "editing/item_editor.h"
#include "ui/files/file_commands.h"
#include "ui/preview/preview_area.h"
#include "ui/preview/preview_page.h"
#include "ui/tree/config_tree_model.h"
#include "ui/tree/output_tree_view.h"

namespace gw {

HistoryView::HistoryView(const Controls& controls, ConfigDocument& document, ConfigTreeModel& model,
                         ItemEditor& editor, PreviewPage& preview, FileCommands& files)
    : c_(controls),
      document_(document),
      model_(model),
      editor_(editor),
      preview_(preview),
      files_(files) {}

TreePlace HistoryView::CurrentPlace() const {
    TreePlace place{c_.OutputTree->SelectedRowNode(), editor_.CurrentNode(), {}};
    if (c_.OutputTree->SelectedRowCount() > 1) {
        place.alsoSelected = c_.OutputTree->SelectedRowNodes();
        std::erase(place.alsoSelected, place.selected);
    }
    return place;
}

void HistoryView::ApplyPreviewEdits() {
    // The place is taken only when there is typing to apply: with a million rows selected
    // (after a large paste) it lists each of them.
    if (preview_.Changed()) preview_.ApplyEdits(CurrentPlace());
}

void HistoryView::RestorePlace(const TreePlace& place) {
    OutputTreeView& tree = *c_.OutputTree;
    if (place.selected) {
        const QModelIndex index = model_.IndexOf(place.selected);
        tree.scrollTo(index);
        tree.setCurrentIndex(index);
        if (!place.alsoSelected.empty()) {
            std::vector<Node*> rows = place.alsoSelected;
            rows.push_back(place.selected);
            tree.SelectRows(rows, place.selected);
        }
        editor_.TreeViewClickCheck();  // the panel shows the node again
    } else {
        tree.selectionModel()->clear();
    }
    editor_.SetCurrentNode(place.current);
}

void HistoryView::RestorePreviewLine(std::size_t line, const std::string& bytes) {
    c_.OutputMemo->ReplaceLine(line, bytes);
}

void HistoryView::BeforeReplace() {
    // One reset of the view instead of a row insertion per line.
    model_.BeginBulkChange();
    editor_.ClearCurrentNode();
}

void HistoryView::AfterReplace(bool fromHistory) {
    model_.EndBulkChange();
    // Undone or redone, the preview shows the document it now holds.
    if (fromHistory) preview_.ShowDocument();
}

void HistoryView::HistoryChanged() {
    UpdateUndoActions();
    files_.DocumentChanged();
}

// While the preview is shown, its own typing is undone first, as in any text field.
bool HistoryView::PreviewUndoesFirst() const { return c_.PageControl1->currentIndex() == 1; }

void HistoryView::Undo() {
    if (PreviewUndoesFirst() && c_.OutputMemo->CanUndo()) return c_.OutputMemo->Undo();
    ApplyPreviewEdits();
    LetGoOfRows(document_.CanUndo());
    document_.Undo();
    if (PreviewUndoesFirst()) preview_.Refresh();  // the preview shown shows the document
}

void HistoryView::Redo() {
    if (PreviewUndoesFirst() && c_.OutputMemo->CanRedo()) return c_.OutputMemo->Redo();
    ApplyPreviewEdits();
    LetGoOfRows(document_.CanRedo());
    document_.Redo();
    if (PreviewUndoesFirst()) preview_.Refresh();
}

void HistoryView::LetGoOfRows(bool replaying) {
    // A step puts its own selection back when replayed. Selected rows that it removes one by
    // one would each make the view move its selection and measure itself again.
    if (replaying && c_.OutputTree->SelectedRowCount() > 1) c_.OutputTree->SelectRows({}, nullptr);
}

void HistoryView::UpdateUndoActions() {
    const bool preview = PreviewUndoesFirst();
    c_.MenuUndo->setEnabled(document_.CanUndo() || (preview && c_.OutputMemo->CanUndo()));
    c_.MenuRedo->setEnabled(document_.CanRedo() || (preview && c_.OutputMemo->CanRedo()));
}

}  // namespace gw
