/*
 * Gives tests the real main window with its controls as public const pointers, each looked up by
 * object name when a TestForm is constructed. Named searches the root's descendants for objects of
 * the requested type and stops the whole program unless exactly one of them has the name. A
 * renamed or duplicated control therefore stops the run at construction instead of leaving a test
 * holding the wrong widget. The using-declarations make members of TMainForm public here so that
 * tests can read them. The pointer members are initialized in declaration order after TMainForm's
 * constructor has finished, so every lookup sees the fully built window.
 */
#pragma once

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>

#include "ui/catalogue/catalogue_filter.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/files/recent_files.h"
#include "ui/find/find_bar.h"
#include "ui/preview/preview_area.h"
#include "ui/tree/output_tree_view.h"
#include "ui/window/main_window.h"

namespace gw::test {

// The one object of type T under root named name. A name that no object or more than one
// object bears ends the program: a test must not drive the wrong control.
template <typename T>
T* Named(const QObject& root, const char* name) {
    // findChildren searches recursively by default, so a control nested at any depth below root
    // counts. A second object of type T with the same name anywhere in that tree makes the size 2.
    const QList<T*> found = root.findChildren<T*>(QString::fromLatin1(name));
    // Zero and two or more matches both stop the program. With zero, front() would have no element
    // to return; with more, which object came first would decide which control a test drives.
    if (found.size() != 1)
        qFatal("%lld objects named %s under %s", static_cast<long long>(found.size()), name,
               qPrintable(root.objectName()));
    // Reached only when there is exactly one match, so front() is that match.
    return found.front();
}

// The real window, with the controls that the tests and the benchmarks drive found once by
// their object names, as any code outside the window could find them (the window keeps its own
// to itself). The names are the controls' own.
class TestForm : public TMainForm {
public:
    // The member lookups below run only after TMainForm's constructor returns, because members of
    // a derived class are initialized after its base. The dialogs are handed straight to the
    // window.
    explicit TestForm(Dialogs& dialogs, QWidget* parent = nullptr) : TMainForm(dialogs, parent) {}

    // The window's state that only tests and benchmarks read.
    using TMainForm::Action;
    using TMainForm::Actions;
    using TMainForm::DropTarget;
    using TMainForm::ImageFolder;
    using TMainForm::SetPasteLimits;
    using TMainForm::TreeMenu;

    // Members are initialized in the order they are declared here, so a member may use any pointer
    // declared above it.
    QTabWidget* const PageControl1 = Named<QTabWidget>(*this, "PageControl1");
    QTabWidget* const PageControl2 = Named<QTabWidget>(*this, "PageControl2");
    // Taken by position rather than by name, as the first page of PageControl2. It relies on
    // PageControl2 being initialized on the line above.
    QWidget* const TabSheet3 = PageControl2->widget(0);  // 手动添加
    QScrollArea* const RightPanel = Named<QScrollArea>(*this, "RightPanel");
    QSplitter* const RightSplitter = Named<QSplitter>(*this, "RightSplitter");
    OutputTreeView* const OutputTree = Named<OutputTreeView>(*this, "OutputTree");
    PreviewArea* const OutputMemo = Named<PreviewArea>(*this, "OutputMemo");
    QGroupBox* const GroupBox3 = Named<QGroupBox>(*this, "GroupBox3");
    QGroupBox* const GroupBox2 = Named<QGroupBox>(*this, "GroupBox2");
    QGroupBox* const GroupBox4 = Named<QGroupBox>(*this, "GroupBox4");
    QLineEdit* const GroupNameEdit = Named<QLineEdit>(*this, "GroupNameEdit");
    QPushButton* const AddGroupButton = Named<QPushButton>(*this, "AddGroupButton");
    QPushButton* const SubGroupButton = Named<QPushButton>(*this, "SubGroupButton");
    QPushButton* const ChangeGroupButton = Named<QPushButton>(*this, "ChangeGroupButton");
    QLineEdit* const ItemNameEdit = Named<QLineEdit>(*this, "ItemNameEdit");
    QPushButton* const AddButton = Named<QPushButton>(*this, "AddButton");
    QPushButton* const ModifyButton = Named<QPushButton>(*this, "ModifyButton");
    QPushButton* const DeleteButton = Named<QPushButton>(*this, "DeleteButton");
    CheckListBox* const CheckListBox1 = Named<CheckListBox>(*this, "CheckListBox1");
    QLineEdit* const CodeEdit = Named<QLineEdit>(*this, "CodeEdit");
    QPlainTextEdit* const DesMemo = Named<QPlainTextEdit>(*this, "DesMemo");
    QComboBox* const LevelName = Named<QComboBox>(*this, "LevelName");
    CheckListBox* const ItemsBox = Named<CheckListBox>(*this, "ItemsBox");
    CatalogueFilter* const ItemsFilter = Named<CatalogueFilter>(*this, "ItemsFilter");
    QPushButton* const TickAllButton = Named<QPushButton>(*this, "TickAllButton");
    QPushButton* const TickNoneButton = Named<QPushButton>(*this, "TickNoneButton");
    QLabel* const TickCountLabel = Named<QLabel>(*this, "TickCountLabel");
    QLabel* const StaticText1 = Named<QLabel>(*this, "StaticText1");
    QFrame* const Bevel1 = Named<QFrame>(*this, "Bevel1");
    QLabel* const Image1 = Named<QLabel>(*this, "Image1");
    QPushButton* const BatchAdd = Named<QPushButton>(*this, "BatchAdd");
    QPlainTextEdit* const MessageMemo = Named<QPlainTextEdit>(*this, "MessageMemo");
    // Comes from the window's statusBar() rather than from a name lookup, so no object name is
    // required for it.
    QStatusBar* const StatusBar1 = statusBar();
    // The member is FindBar1, but the object name searched for is "FindBar".
    FindBar* const FindBar1 = Named<FindBar>(*this, "FindBar");
    QLabel* const SelectedRowsLabel = Named<QLabel>(*this, "SelectedRowsLabel");

    // Menus and actions are QObject descendants of the window too, so the same lookup finds them.
    // Each one must therefore carry a name that is unique among objects of its type under the
    // window.
    QMenu* const MenuFile = Named<QMenu>(*this, "MenuFile");
    QAction* const MenuNew = Named<QAction>(*this, "MenuNew");
    QAction* const MenuOpen = Named<QAction>(*this, "MenuOpen");
    // Looked up as RecentFilesMenu, so the object with this name must be that type or one derived
    // from it. A plain QMenu with the name counts as zero matches, and the program stops.
    RecentFilesMenu* const MenuRecent = Named<RecentFilesMenu>(*this, "MenuRecent");
    QAction* const MenuSave = Named<QAction>(*this, "MenuSave");
    QAction* const MenuPreeview = Named<QAction>(*this, "MenuPreeview");
    QAction* const MenuSaveas = Named<QAction>(*this, "MenuSaveas");
    QAction* const MenuClose = Named<QAction>(*this, "MenuClose");
    QMenu* const MenuEdit = Named<QMenu>(*this, "MenuEdit");
    QAction* const MenuUndo = Named<QAction>(*this, "MenuUndo");
    QAction* const MenuRedo = Named<QAction>(*this, "MenuRedo");
    QAction* const MenuFind = Named<QAction>(*this, "MenuFind");
    QAction* const MenuFindNext = Named<QAction>(*this, "MenuFindNext");
    QAction* const MenuFindPrevious = Named<QAction>(*this, "MenuFindPrevious");
    QAction* const MenuCheck = Named<QAction>(*this, "MenuCheck");
};

}  // namespace gw::test
