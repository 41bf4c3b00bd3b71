#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "document/config_tree.h"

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
class ItemEditor;
class OutputTreeView;
class PreviewArea;
class WidgetPorts;

// The editor's one window: it owns every control and the window-level state, and each of its
// handlers runs one command. The rules behind the commands live in the toolkit-free libraries;
// the handlers reach them through the ports that WidgetPorts implements on these controls.
class TMainForm : public QMainWindow {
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

    // The bytes of the preview area, as the user may have changed them.
    std::string PreviewText() const;
    void SetPreviewText(std::string bytes);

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

    // The steps of Open once a file has been chosen: reads it first, so a file that cannot be
    // read throws and changes nothing; then the file name, Save, the caption, the tree and the
    // preview.
    void OpenPath(const QString& path);
    // Opens a file handed to the program from outside the window (the command line, a file
    // dropped from the file manager) as Open opens a chosen one, with the same error box, and
    // shows the tree page. Asks first whether unsaved work may go.
    void OpenExternalFile(const QString& path);
    // Asks before unsaved work is dropped; true when the caller may go on.
    bool ConfirmDiscardChanges();

protected:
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

    void BuildControls();
    void BuildMenu();
    void BuildActions();
    void WireEvents();
    void ApplyExpansion(Node* node);
    void UpdateStatusHint();

    Dialogs& dialogs_;
    ConfigTree tree_;
    std::unique_ptr<ConfigTreeModel> model_;
    std::unique_ptr<WidgetPorts> ports_;
    std::unique_ptr<ItemEditor> editor_;
    QHash<QString, QAction*> actions_;
    QHash<QString, std::function<void()>> handlers_;  // the same actions' handlers, by name

    std::string bannerLine_;
    std::string imageFolder_;
    QString currentFileName_;
    Node* dropTarget_ = nullptr;
    QString lastOpenPath_;
    QString lastSavePath_;

    QString shownHint_;
};

// "." is appended when the message's last character sorts after "." in byte order.
QString ErrorBoxText(const std::string& message);

}  // namespace gw
