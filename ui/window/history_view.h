#pragma once

#include "document/config_document.h"

class QAction;
class QTabWidget;

namespace gw {

class ConfigTreeModel;
class FileCommands;
class ItemEditor;
class PreviewPage;
class OutputTreeView;
class PreviewArea;

// How the window shows the document's history: 撤销 and 重做 (typing in the preview shown is
// undone first, as in any text field), the rows each replayed step selects again, the view
// reset around a whole new tree, the preview following undone and redone steps, and the menu
// items and caption that follow what can be undone.
class HistoryView : public DocumentView {
public:
    // The window's controls that show the history, under their names in the window.
    struct Controls {
        QTabWidget* PageControl1;  // the tree's page and the preview's
        OutputTreeView* OutputTree;
        PreviewArea* OutputMemo;
        QAction* MenuUndo;
        QAction* MenuRedo;
    };
    HistoryView(const Controls& controls, ConfigDocument& document, ConfigTreeModel& model,
                ItemEditor& editor, PreviewPage& preview, FileCommands& files);

    // Where the tree stands: the selected rows and CurrentNode, what a step puts back.
    TreePlace CurrentPlace() const;
    // Reads typing in the preview into the document as a step of its own.
    void ApplyPreviewEdits();
    void Undo();
    void Redo();
    void UpdateUndoActions();

    // DocumentView
    void BeforeReplace() override;
    void AfterReplace(bool fromHistory) override;
    void RestorePlace(const TreePlace& place) override;
    void RestorePreviewLine(std::size_t line, const std::string& bytes) override;
    void HistoryChanged() override;

private:
    bool PreviewUndoesFirst() const;
    void LetGoOfRows(bool replaying);

    const Controls c_;
    ConfigDocument& document_;
    ConfigTreeModel& model_;
    ItemEditor& editor_;
    PreviewPage& preview_;
    FileCommands& files_;
};

}  // namespace gw
