#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/config_tree.h"
#include "ui/edit_history.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QFrame;

namespace gw {

class CheckListBox;
class ConfigTreeModel;
class Dialogs;
class FindBar;
class ItemEditor;
class OutputTreeView;
class PreviewArea;
class SearchText;
class WidgetPorts;
class TreeTextIndex;
enum class SearchDirection;

// The editor's one window: it owns every control and the window-level state, and each of its
// handlers runs one command. The rules behind the commands live in the toolkit-free libraries;
// the handlers reach them through the ports that WidgetPorts implements on these controls.
class TMainForm : public QMainWindow, private HistoryHost {
    Q_OBJECT
public:
    // dialogs answers every file dialog and box; the window does not own it.
    explicit TMainForm(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Runs the named action's handler at once (the action list of the window); a failure goes
    // to the handler that asked for it.
    void ExecuteAction(const QString& name);
    QAction* Action(const QString& name) const { return actions_.value(name); }
    const QHash<QString, QAction*>& Actions() const { return actions_; }

    // Window-level state.
    ConfigTree& Tree() { return tree_; }
    const std::string& BannerLine() const { return bannerLine_; }
    const std::string& ImageFolder() const { return imageFolder_; }
    const QString& CurrentFileName() const { return currentFileName_; }
    Node* CurrentNode() const;
    Node* DropTarget() const { return dropTarget_; }
    ItemEditor& Editor() { return *editor_; }
    EditHistory& History() { return *history_; }
    // The document differs from what was last opened or saved (edits in the preview count).
    bool IsModified() const;
    // Asks "当前配置已修改，是否保存？" when the document is modified; true when the caller may go
    // on (saved, or not to be saved), false when the user cancelled or saving failed.
    bool ConfirmDiscardChanges();

    // The bytes of the preview area, as the user may have changed them.
    std::string PreviewText() const;
    void SetPreviewText(std::string bytes);
    void SetPreviewText(SharedText bytes);

    // The hint the status bar shows for the widget under the pointer (nullptr: outside).
    QString HintFor(QWidget* underPointer) const;

    // The controls, under their names.
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet4 = nullptr;
    OutputTreeView* OutputTree = nullptr;
    PreviewArea* OutputMemo = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLineEdit* GroupNameEdit = nullptr;
    QPushButton* AddGroupButton = nullptr;
    QPushButton* SubGroupButton = nullptr;
    QPushButton* ChangeGroupButton = nullptr;
    QLabel* ItemNameLabel = nullptr;
    QLineEdit* ItemNameEdit = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* ModifyButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    CheckListBox* CheckListBox1 = nullptr;
    QLineEdit* CodeEdit = nullptr;
    QPlainTextEdit* DesMemo = nullptr;
    QComboBox* LevelName = nullptr;
    CheckListBox* ItemsBox = nullptr;
    QLabel* StaticText1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BatchAdd = nullptr;
    QPlainTextEdit* MessageMemo = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* MenuFile = nullptr;
    QAction* MenuOpen = nullptr;
    QAction* MenuSave = nullptr;
    QAction* MenuPreeview = nullptr;
    QAction* MenuSaveas = nullptr;
    QAction* MenuClose = nullptr;
    QMenu* MenuEdit = nullptr;
    QAction* MenuUndo = nullptr;
    QAction* MenuRedo = nullptr;
    QAction* MenuFind = nullptr;
    QAction* MenuFindNext = nullptr;
    QAction* MenuFindPrevious = nullptr;
    FindBar* FindBar1 = nullptr;

    // The handlers, one per command.
    void FormCreate();
    void OpenActionExecute();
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

    // Find: the bar, and the next or previous match of its text where the user is.
    void FindActionExecute();
    void FindNextExecute();
    void FindPreviousExecute();
    void CloseFindBar();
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

protected:
    void closeEvent(QCloseEvent* event) override;
    // A file dragged from the file manager opens wherever it is dropped on the window; every
    // other drag is left to the control under the pointer and refused elsewhere, as before.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes a drag of one file (true) or leaves the event alone (false).
    bool TakeFileDrag(QEvent* event);

    // Runs a handler; a failure ends it and is shown in the error box, and the program goes on.
    template <typename Handler>
    void Guarded(Handler&& handler);
    void ShowError(const std::string& message);
    // A slot that runs the handler through Guarded.
    std::function<void()> GuardedSlot(void (TMainForm::*handler)());

    void BuildControls();
    void BuildMenu();
    void BuildActions();
    void WireEvents();
    void ApplyExpansion(Node* node);
    void UpdateStatusHint();
    // The tree's selected node changed: the selection command follows it (see the .cpp).
    void SelectionChanged();
    void FollowSelection();
    // Runs an editing command as one step of the history (nested commands join the outer one).
    template <typename Command>
    void RecordStep(const QString& text, Command&& command);
    TreePlace CurrentPlace() const;
    bool SaveAs();
    bool SaveDocument();
    void UpdateUndoActions();
    bool PreviewUndoesFirst() const;

    // HistoryHost
    ConfigTree& HistoryTree() override { return tree_; }
    void RestorePlace(const TreePlace& place) override;
    void ReplacePreviewLine(std::size_t line, const std::string& bytes) override;
    void SwapDocument(DetachedRoots& roots) override;
    void ShowWholeTree();
    // Replaces the document with the one read from a file's normalised text; keepOld, when
    // given, receives the old document instead of its being destroyed.
    void ReadDocument(const SharedText& text, DetachedRoots* keepOld);

    enum class FindTarget { Tree, Preview, Catalogue };
    void BuildFindBar();
    FindTarget CurrentFindTarget() const;
    void Find(SearchDirection direction);
    // Each shows the match it finds and tells whether the search wrapped; false: none found.
    bool FindInTree(const SearchText& text, SearchDirection direction, bool& wrapped);
    bool FindInPreview(const SearchText& text, SearchDirection direction, bool& wrapped);
    bool FindInCatalogue(const SearchText& text, SearchDirection direction, bool& wrapped);

    Dialogs& dialogs_;
    ConfigTree tree_;
    std::unique_ptr<ConfigTreeModel> model_;
    std::unique_ptr<WidgetPorts> ports_;
    std::unique_ptr<ItemEditor> editor_;
    std::unique_ptr<TreeJournal> journal_;
    std::unique_ptr<TreeTextIndex> findIndex_;  // find's copy of the texts, kept until a change
    std::unique_ptr<EditHistory> history_;
    std::optional<PreviewLineChange> stepLine_;  // the preview line the running step replaced
    QHash<QString, QAction*> actions_;
    QHash<QString, std::function<void()>> handlers_;  // the same actions' handlers, by name

    std::string bannerLine_;
    std::string imageFolder_;
    QString currentFileName_;
    Node* dropTarget_ = nullptr;
    QString lastOpenPath_;
    QString lastSavePath_;

    QString shownHint_;
    int handlerDepth_ = 0;           // handlers running, nested ones included
    bool selectionPending_ = false;  // the selection changed while a handler ran

    QString lastSearched_;               // the text of the last search, as typed
    QPointer<QWidget> focusBeforeFind_;  // where the focus goes back when the bar closes
    QPointer<QWidget> lastFocus_;        // the last widget outside the find bar with the focus
    int findBarGrowth_ = 0;              // how much the window grew to show the bar
    QMetaObject::Connection focusTracking_;
};

// "." is appended when the message's last character sorts after "." in byte order.
QString ErrorBoxText(const std::string& message);

}  // namespace gw
