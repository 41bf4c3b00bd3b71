#pragma once

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace gw {

class CatalogueFilter;
class CheckListBox;
class FindBar;
class OutputTreeView;
class PreviewArea;
class RecentFilesMenu;

// Every control of the main window under its name, and nothing else: BuildControls and
// BuildMenu (main_form_layout.h) make them, the menu's commands come from the window's table
// (TMainForm::BuildMenuCommands), and the window (main_window.h) gives them their behaviour. The
// window owns them through Qt's parent chain.
struct MainFormControls {
    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageControl2 = nullptr;
    // The right-hand column, PageControl2 above GroupBox4, which scrolls in a short window.
    QScrollArea* RightPanel = nullptr;
    // Between PageControl2 and GroupBox4 in the right-hand column: the user sets the message
    // area's height by its handle.
    QSplitter* RightSplitter = nullptr;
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
    CatalogueFilter* ItemsFilter = nullptr;
    QPushButton* TickAllButton = nullptr;
    QPushButton* TickNoneButton = nullptr;
    QLabel* TickCountLabel = nullptr;  // how many catalogue lines are ticked
    QLabel* StaticText1 = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BatchAdd = nullptr;
    QPlainTextEdit* MessageMemo = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    FindBar* FindBar1 = nullptr;
    QLabel* SelectedRowsLabel = nullptr;  // "已选中 N 行" in the status bar

    QMenu* MenuFile = nullptr;
    QAction* MenuNew = nullptr;
    QAction* MenuOpen = nullptr;
    RecentFilesMenu* MenuRecent = nullptr;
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
    QAction* MenuCheck = nullptr;
    QAction* MenuNextProblem = nullptr;
    QAction* MenuPreviousProblem = nullptr;
};

}  // namespace gw
