#pragma once

#include <QHash>
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/config_document.h"
#include "document/config_text.h"
#include "document/shared_text.h"
#include "ui/window/main_form_controls.h"

namespace gw {

class ConfigTreeModel;
class Dialogs;
class FileCommands;
class FindController;
class HistoryView;
class ItemPicture;
class ItemEditor;
class PreviewPage;
class ProblemsPanel;
struct Finding;
class RowCommands;
class StatusHints;
class TreeContextMenu;
class WidgetPorts;
struct PropertySetting;

// The editor's one window. Its controls are the members of MainFormControls, under their
// names, built by BuildControls and BuildMenu (main_form_layout.h, whose ClientAreaLayout lays
// them all out) and kept to the window: each room it hands work to gets the controls it works on
// (FileCommands the pages and the status bar; HistoryView, FindController and WidgetPorts their
// own Controls), and code outside finds a control by its object name, which is the member's
// name (the find bar's is "FindBar"). The menu's commands and the row commands each come from
// one table of the window's (BuildMenuCommands, BuildTreeMenu).
// The window itself only handles events: each handler runs one command, in a few lines that
// call the document (ConfigDocument: the tree, its history and its file), the file commands
// (FileCommands), the preview page (PreviewPage), the editing rules (ItemEditor, through the
// ports that WidgetPorts implements on the controls) or find (FindController). Of the window-level
// state it holds the picture folder and the drop target itself; BannerLine lies with the document,
// CurrentFileName with the file commands and CurrentNode with the editing rules, and it reads them
// from there.
class TMainForm : public QMainWindow, private MainFormControls {
    Q_OBJECT
public:
    // dialogs answers every file dialog and box; the window does not own it.
    explicit TMainForm(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The document: the tree, the steps that undo takes back, the file.
    ConfigDocument& Document() { return document_; }
    // What a paste of clipboard text takes: at most capacity bytes, as much as Open takes of a
    // file. Tests lower it, so that they need not fill the clipboard with hundreds of megabytes.
    struct PasteLimits {
        std::size_t capacity = kPreviewCapacity;
        // A paste still running after this many milliseconds shows its progress, with 取消.
        int progressAfterMs = 500;
    };
    ConfigTree& Tree() { return document_.Tree(); }

    // Window-level state.
    const std::string& BannerLine() const { return document_.BannerLine(); }
    // The file last opened, empty before the first Open.
    QString CurrentFileName() const;
    Node* CurrentNode() const;

    // The document differs from what was last opened or saved (edits in the preview count).
    bool IsModified() const;
    // Asks "当前配置已修改，是否保存？" when the document is modified; true when the caller may go
    // on (saved, or not to be saved), false when the user cancelled or saving failed.
    bool ConfirmDiscardChanges();

    // The bytes of the preview area, as the user may have changed them.
    std::string PreviewBytes() const;
    void SetPreviewBytes(std::string bytes);
    void SetPreviewBytes(SharedText bytes);

    // Appends line to the message area.
    void AddMessage(const QString& line);

    // The hint the status bar shows for the widget under the pointer (nullptr: outside).
    QString HintFor(QWidget* underPointer) const;

    // The handlers, one per command.
    void FormCreate();
    void NewActionExecute();
    void OpenActionExecute();
    // 文件 › 最近打开的文件: opens path as Open opens a chosen file; a file that is gone is
    // offered for removal from the list instead.
    void OpenRecentFile(const QString& path);
    void ClearRecentFilesExecute();
    void SaveFileActionExecute();
    void PreeviewExecute();
    void SaveAsActionExecute();
    void ExitActionExecute();
    void TreeViewClickCheckExecute();
    void TreeViewDblClickActionExecute();
    void OutputTreeDragOver(const QModelIndex& index);
    void OutputTreeDragDrop();
    void AddGroupButtonClick();
    void SubGroupButtonClick();
    void ChangeGroupButtonClick();
    void AddItemActionExecute();
    void ModifyActionExecute();
    void DeleteItemActionExecute();
    void CheckListExecute();
    void BatchAddClick();
    void ShowImgActionExecute();
    void UndoActionExecute();
    void RedoActionExecute();
    // Reads what the user typed into the preview into the tree, as Open reads a file, as one
    // step of the history; nothing when the preview holds the text it was given.
    void ApplyPreviewEdits();
    void FindActionExecute();
    void FindNextExecute();
    void FindPreviousExecute();
    // 检查文件 (F7), the next and the previous finding (F8, Shift+F8), and their fixes as one
    // step.
    void CheckFileExecute();
    void NextProblemExecute();
    void PreviousProblemExecute();
    void GoToFinding(Node* node);
    void FixFindings(const std::vector<Finding>& findings);
    void ReportProblemsAfterSave(std::uint64_t markBefore);
    void CloseFindBar();
    // The tree's context menu and keys (tree_context_menu.h) over the selected rows.
    void OutputTreeContextPopup(const QPoint& global);
    void CopyActionExecute();
    void CutActionExecute();
    void PasteActionExecute();
    void SetPropertyExecute(const PropertySetting& setting);
    void ExpandAllExecute();
    void CollapseAllExecute();
    // The catalogue: the lines shown ticked or unticked, a heading's section ticked.
    void TickAllButtonClick();
    void TickNoneButtonClick();
    void ItemsBoxHeadingActivated(int line);
    // The label beside the catalogue's buttons counts the ticked lines (catalogue_filter.h).
    void ShowTickCount();

    // Shows node in the tree (its ancestors expanded), makes it the tree's current and selected
    // row and runs the selection command unless node is CurrentNode already.
    void SelectTreeNode(Node* node);
    // The steps of Open once a file has been chosen: reads it first, so a file that cannot be
    // read throws and changes nothing; then the file name, Save, the caption, the tree and the
    // preview.
    void OpenPath(const QString& path);
    // Opens a file handed to the program from outside the window (the command line, a file
    // dropped from the file manager) as Open opens a chosen one, with the same error box, and
    // shows the tree page. Asks first whether unsaved work may go.
    void OpenExternalFile(const QString& path);
    // The steps of New: the document of start-up, belonging to path (empty: to no file, and
    // Save asks where), with the caption naming it, and the tree page shown.
    void StartNewDocument(const QString& path);
    // At start-up: offers the unsaved work that a window no longer running left behind
    // ("上次未保存的修改可以恢复：…"); 恢复 makes it this window's document, modified.
    void OfferRecovery();
    // The file the document belongs to may have been changed by another program: an unmodified
    // document is read again, a modified one asks, once for each such change.
    void NoticeOutsideChange();

protected:
    void closeEvent(QCloseEvent* event) override;

    // What only a window made for tests or benchmarks reads (tests/support/test_form.h): the
    // program itself asks none of these.
    // The window's named actions; null for a name that is none. The program itself calls the
    // handlers, never an action by its name.
    QAction* Action(const QString& name) const { return actions_.value(name); }
    const QHash<QString, QAction*>& Actions() const { return actions_; }
    void SetPasteLimits(const PasteLimits& limits) { pasteLimits_ = limits; }
    const std::string& ImageFolder() const { return imageFolder_; }
    Node* DropTarget() const { return dropTarget_; }
    TreeContextMenu& TreeMenu() { return *treeMenu_; }

private:
    // Runs a handler; a failure ends it and is shown in the error box, and the program goes on.
    template <typename Handler>
    void Guarded(Handler&& handler);
    void ShowError(const std::string& message);
    // A slot that runs the handler through Guarded.
    std::function<void()> GuardedSlot(void (TMainForm::*handler)());

    void BuildActions();
    void BuildMenuCommands();
    void WireEvents();
    void WireTree();
    void BuildTreeMenu();
    // Whether each row command would act now: its items are enabled by these.
    bool CanAddItem() const;
    bool CanModifyItem() const;
    bool CanRemoveRows() const;
    bool CanCopyRows() const;
    bool CanPasteRows() const;
    bool CanExpandAll() const;
    bool CanCollapseAll() const;
    // The tree's selected node changed: the selection command follows it (see the .cpp).
    void SelectionChanged();
    void FollowSelection();
    // Runs an editing command as one step of the document's history (a command run by another
    // joins the outer step).
    template <typename Command>
    void RecordStep(Command&& command);
    // The same for a command that adds rows: the last one added is shown (added_rows.h).
    template <typename Command>
    void RecordStepShowingAdded(Command&& command);
    void DropRows();
    // Whether a drop on target would move any of the rows being dragged (the selected ones).
    bool DropTakesDraggedRows(const Node* target);
    // Whether the panel's typed texts that a command writes into the document (the group name,
    // or the entry's name and its ticked value fields) hold only characters GBK can hold;
    // otherwise the message area and the status bar name the field, the line and the
    // character, with notDone ("未添加", "未修改"), and the command must not run.
    enum class PanelFields { Group, Item };
    bool PanelTextFits(PanelFields fields, const QString& notDone);
    // Pastes lines read from the clipboard at CurrentNode, as one step (with the cut before it,
    // when they are the lines it cut); a refusal is said in the status bar as well.
    void PasteTreeLines(const std::string& lines);
    // The rows a paste put in are selected, the first current, their parents expanded and the
    // first scrolled into view, as after a drop.
    void ShowPastedRows(const std::vector<Node*>& rows);

    Dialogs& dialogs_;
    ConfigDocument document_;
    std::unique_ptr<ConfigTreeModel> model_;
    std::unique_ptr<PreviewPage> preview_;  // the preview page kept in step with the document
    std::unique_ptr<FileCommands> files_;   // New, Open, Save and the questions around them
    std::unique_ptr<HistoryView> history_;  // undo, redo and what a replayed step shows
    std::unique_ptr<WidgetPorts> ports_;
    std::unique_ptr<ItemEditor> editor_;
    std::unique_ptr<RowCommands> rows_;
    ProblemsPanel* problems_ = nullptr;
    TreeContextMenu* treeMenu_ = nullptr;  // owned by the tree view
    std::unique_ptr<FindController> find_;
    StatusHints* hints_ = nullptr;  // owned by the window as its child
    std::unique_ptr<ItemPicture> picture_;
    QHash<QString, QAction*> actions_;

    std::string imageFolder_;
    Node* dropTarget_ = nullptr;

    // The lines the last cut put on the clipboard, and where the history stood after it: a
    // paste of those lines right after it makes one step with it.
    std::string cutLines_;
    std::optional<std::uint64_t> cutMark_;

    PasteLimits pasteLimits_;

    int handlerDepth_ = 0;           // handlers running, nested ones included
    bool selectionPending_ = false;  // the selection changed while a handler ran
};

// "." is appended when the message's last character sorts after "." in byte order.
QString ErrorBoxText(const std::string& message);

}  // namespace gw
