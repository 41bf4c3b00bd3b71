#include "ui/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "catalogue/batch_add.h"
#include "catalogue/file_check.h"
#include "catalogue/item_catalogue.h"
#include "catalogue/picture_path.h"
#include "document/default_document.h"
#include "editing/drop_rules.h"
#include "editing/item_editor.h"
#include "editing/property_keys.h"
#include "editing/property_lines.h"
#include "editing/row_commands.h"
#include "ui/catalogue/catalogue_filter.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/catalogue/picture_search.h"
#include "ui/check/problems_panel.h"
#include "ui/files/file_commands.h"
#include "ui/files/file_drop.h"
#include "ui/files/recent_files.h"
#include "ui/find/find_bar.h"
#include "ui/find/find_controller.h"
#include "ui/platform/platform.h"
#include "ui/preview/preview_area.h"
#include "ui/preview/preview_page.h"
#include "ui/text/gbk_codec.h"
#include "ui/text/text_field_keys.h"
#include "ui/tree/added_rows.h"
#include "ui/tree/config_tree_model.h"
#include "ui/tree/output_tree_view.h"
#include "ui/tree/tree_clipboard.h"
#include "ui/tree/tree_context_menu.h"
#include "ui/window/client_area_layout.h"
#include "ui/window/dialogs.h"
#include "ui/window/history_view.h"
#include "ui/window/main_form_layout.h"
#include "ui/window/program_info.h"
#include "ui/window/selected_rows_count.h"
#include "ui/window/status_hints.h"
#include "ui/window/widget_ports.h"
#include "ui/window/window_settings.h"

namespace gw {

namespace {

// A document cleared away for a new one is given back once the new one has been painted, in
// the event loop's next round: the user sees the new document without waiting for that.
class ReleaseAfterPaint : public QObject {
public:
    ReleaseAfterPaint(QObject* parent, ConfigTree& tree) : QObject(parent), tree_(tree) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && tree_.HasRetired())
            QMetaObject::invokeMethod(
                this, [this] { tree_.ReleaseRetired(); }, Qt::QueuedConnection);
        return false;
    }

private:
    ConfigTree& tree_;
};

}  // namespace

QString ErrorBoxText(const std::string& message) {
    std::string text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return QString::fromUtf8(text);
}

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(QIcon(ProgramIconPath()));
    model_ = std::make_unique<ConfigTreeModel>(document_.Tree());
    BuildControls(*this, *this);
    preview_ = std::make_unique<PreviewPage>(*OutputMemo, document_);
    FileCommands::Hooks hooks;
    hooks.preview = [this] { PreeviewExecute(); };
    hooks.showError = [this](const std::string& message) { ShowError(message); };
    hooks.outsideChange = [this] { NoticeOutsideChange(); };
    hooks.place = [this] { return history_->CurrentPlace(); };
    files_ = std::make_unique<FileCommands>(*this, *PageControl1, *StatusBar1, document_, *preview_,
                                            dialogs_, std::move(hooks));
    BuildMenu(*this, *this, files_->Recent());
    BuildMenuCommands();
    OutputTree->setModel(model_.get());
    OutputTree->SetDropTakes(
        [this](const QModelIndex& index) { return DropTakesDraggedRows(model_->NodeOf(index)); });
    OutputTree->viewport()->installEventFilter(new ReleaseAfterPaint(this, Tree()));
    ports_ = std::make_unique<WidgetPorts>(
        *this,
        WidgetPorts::Controls{GroupNameEdit, AddGroupButton, SubGroupButton, ChangeGroupButton,
                              ItemNameEdit, AddButton, ModifyButton, DeleteButton, CheckListBox1,
                              CodeEdit, DesMemo, LevelName, MessageMemo, OutputTree, OutputMemo},
        dialogs_);
    editor_ = std::make_unique<ItemEditor>(Tree(), *ports_, *ports_, *ports_, *ports_);
    rows_ = std::make_unique<RowCommands>(Tree(), *editor_, *ports_, *ports_, *ports_, *ports_);
    history_ = std::make_unique<HistoryView>(
        HistoryView::Controls{PageControl1, OutputTree, OutputMemo, MenuUndo, MenuRedo}, document_,
        *model_, *editor_, *preview_, *files_);
    document_.SetView(history_.get());
    find_ = std::make_unique<FindController>(
        *this,
        FindController::Controls{FindBar1, PageControl1, OutputTree, OutputMemo, ItemsBox,
                                 StatusBar1},
        Tree(), [this](Node* node) { SelectTreeNode(node); }, [this] { ShowImgActionExecute(); });
    hints_ = new StatusHints(*this, *StatusBar1);
    new SelectedRowsCount(*OutputTree, *SelectedRowsLabel);
    picture_ = std::make_unique<ItemPicture>(*Image1, *Bevel1, *StatusBar1, *hints_);
    problems_ = new ProblemsPanel(this, Tree(),
                                  {[this](Node* node) { Guarded([&] { GoToFinding(node); }); },
                                   [this](const std::vector<Finding>& findings) {
                                       Guarded([&] { FixFindings(findings); });
                                   }});
    addDockWidget(Qt::BottomDockWidgetArea, problems_);
    BuildActions();
    WireEvents();
    FormCreate();
    new FileDrops(*this, [this](const QString& path) { OpenExternalFile(path); });
}

TMainForm::~TMainForm() {
    // The check observes the document, which goes before the window's child widgets do.
    delete problems_;
    problems_ = nullptr;
    // The view must let go of the model before the model and the tree go.
    OutputTree->setModel(nullptr);
    document_.SetView(nullptr);
}

template <typename Handler>
void TMainForm::Guarded(Handler&& handler) {
    ++handlerDepth_;
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
    if (--handlerDepth_ == 0) {
        FollowSelection();
        if (problems_) problems_->Refresh();
    }
}

void TMainForm::ShowError(const std::string& message) {
    dialogs_.ShowError(this, ErrorBoxText(message));
}

void TMainForm::BuildActions() {
    struct Entry {
        const char* name;
        const char* category;
        void (TMainForm::*handler)();
        void (ItemEditor::*preset)();
    };
    // The action list in its stored order: each name runs one handler; ckDisall runs the item
    // panel's rule of that name, each key's preset comes from its row of kPropertyKeys.
    const Entry entries[] = {
        {"TreeViewClickCheck", "TreeViewAction", &TMainForm::TreeViewClickCheckExecute, nullptr},
        {"ExitAction", "", &TMainForm::ExitActionExecute, nullptr},
        {"SaveAsAction", "FileAction", &TMainForm::SaveAsActionExecute, nullptr},
        {"OpenAction", "FileAction", &TMainForm::OpenActionExecute, nullptr},
        {"TreeViewDblClickAction", "TreeViewAction", &TMainForm::TreeViewDblClickActionExecute,
         nullptr},
        {"AddItemAction", "ItemProperty", &TMainForm::AddItemActionExecute, nullptr},
        {"ModifyAction", "ItemProperty", &TMainForm::ModifyActionExecute, nullptr},
        {"DeleteItemAction", "ItemProperty", &TMainForm::DeleteItemActionExecute, nullptr},
        {"CheckList", "", &TMainForm::CheckListExecute, nullptr},
        {"ckDisall", "CheckList", nullptr, &ItemEditor::ckDisall},  // then each key's preset
        {"Preeview", "", &TMainForm::PreeviewExecute, nullptr},
        {"SaveFileAction", "FileAction", &TMainForm::SaveFileActionExecute, nullptr},
        {"ShowImgAction", "", &TMainForm::ShowImgActionExecute, nullptr},
    };
    const auto add = [this](const QString& name, const char* category, std::function<void()> run) {
        auto* action = new QAction(this);
        action->setObjectName(name);
        action->setProperty("category", QString::fromLatin1(category));
        connect(action, &QAction::triggered, this, [this, run] { Guarded(run); });
        actions_.insert(name, action);
    };
    for (const Entry& entry : entries) {
        if (entry.handler)
            add(QString::fromLatin1(entry.name), entry.category,
                [this, handler = entry.handler] { (this->*handler)(); });
        else
            add(QString::fromLatin1(entry.name), entry.category,
                [this, preset = entry.preset] { (*editor_.*preset)(); });
        // Behind ckDisall, the preset of each written key, in the property order, from the
        // table of the keys.
        if (entry.preset == &ItemEditor::ckDisall)
            for (const PropertyKey& key : kPropertyKeys)
                if (key.Written())
                    add(QString::fromLatin1(key.preset.data(),
                                            static_cast<qsizetype>(key.preset.size())),
                        "CheckList", [this, box = key.box] { editor_->Preset(box); });
    }
}

void TMainForm::BuildMenuCommands() {
    using C = MainFormControls;
    struct Row {
        QAction* C::*item;  // null: the recent files' submenu stands here
        QMenu* C::*menu;    // null: a command on the menu bar itself
        const char* name;
        const char* text;
        QList<QKeySequence> keys;
        void (TMainForm::*run)();
        bool separatorBefore = false;
    };
    // The commands of the menu bar, in its order: adding one is one row here (and its member
    // in MainFormControls). The row commands join the 编辑 menu in front of 查找
    // (BuildTreeMenu).
    const Row rows[] = {
        {&C::MenuNew,
         &C::MenuFile,
         "MenuNew",
         "新建(&N)",
         {Qt::CTRL | Qt::Key_N},
         &TMainForm::NewActionExecute},
        {&C::MenuOpen,
         &C::MenuFile,
         "MenuOpen",
         "打开 (&O)...",
         {Qt::CTRL | Qt::Key_O},
         &TMainForm::OpenActionExecute},
        {nullptr, &C::MenuFile, "", "", {}, nullptr},
        // Enabled from the start: Save of a document that belongs to no file asks where.
        {&C::MenuSave,
         &C::MenuFile,
         "MenuSave",
         "保存 (&S)",
         {Qt::CTRL | Qt::Key_S},
         &TMainForm::SaveFileActionExecute},
        {&C::MenuPreeview,
         &C::MenuFile,
         "MenuPreeview",
         "预览 (&W)...",
         {Qt::CTRL | Qt::Key_W},
         &TMainForm::PreeviewExecute},
        {&C::MenuSaveas,
         &C::MenuFile,
         "MenuSaveas",
         "另存为 (&A)...",
         {},
         &TMainForm::SaveAsActionExecute},
        {&C::MenuUndo,
         &C::MenuEdit,
         "MenuUndo",
         "撤销(&U)",
         {Qt::CTRL | Qt::Key_Z},
         &TMainForm::UndoActionExecute},
        {&C::MenuRedo, &C::MenuEdit, "MenuRedo", "重做(&R)", RedoShortcuts(),
         &TMainForm::RedoActionExecute},
        {&C::MenuFind,
         &C::MenuEdit,
         "MenuFind",
         "查找(&F)...",
         {Qt::CTRL | Qt::Key_F},
         &TMainForm::FindActionExecute,
         true},
        {&C::MenuFindNext,
         &C::MenuEdit,
         "MenuFindNext",
         "查找下一个(&N)",
         {Qt::Key_F3},
         &TMainForm::FindNextExecute},
        {&C::MenuFindPrevious,
         &C::MenuEdit,
         "MenuFindPrevious",
         "查找上一个(&V)",
         {Qt::SHIFT | Qt::Key_F3},
         &TMainForm::FindPreviousExecute},
        {&C::MenuCheck,
         &C::MenuEdit,
         "MenuCheck",
         "检查文件(&K)",
         {Qt::Key_F7},
         &TMainForm::CheckFileExecute,
         true},
        {&C::MenuNextProblem,
         &C::MenuEdit,
         "MenuNextProblem",
         "下一个问题(&X)",
         {Qt::Key_F8},
         &TMainForm::NextProblemExecute},
        {&C::MenuPreviousProblem,
         &C::MenuEdit,
         "MenuPreviousProblem",
         "上一个问题(&B)",
         {Qt::SHIFT | Qt::Key_F8},
         &TMainForm::PreviousProblemExecute},
        {&C::MenuClose, nullptr, "MenuClose", "退出 (&X)", {}, &TMainForm::ExitActionExecute},
    };
    for (const Row& row : rows) {
        QMenu* menu = row.menu ? this->*row.menu : nullptr;
        if (!row.item) {
            menu->addMenu(MenuRecent);
            continue;
        }
        if (row.separatorBefore) menu->addSeparator();
        QAction* action = menu ? menu->addAction(QString::fromUtf8(row.text))
                               : menuBar()->addAction(QString::fromUtf8(row.text));
        action->setObjectName(QString::fromLatin1(row.name));
        action->setShortcuts(row.keys);
        connect(action, &QAction::triggered, this, GuardedSlot(row.run));
        this->*row.item = action;
    }
    // Nothing to undo or redo yet; the history enables them (HistoryView::UpdateUndoActions).
    MenuUndo->setEnabled(false);
    MenuRedo->setEnabled(false);
}

std::function<void()> TMainForm::GuardedSlot(void (TMainForm::*handler)()) {
    return [this, handler] { Guarded([&] { (this->*handler)(); }); };
}

void TMainForm::WireEvents() {
    const auto guard = [this](void (TMainForm::*handler)()) { return GuardedSlot(handler); };
    // The panel's buttons, each with its handler (the menu's: BuildMenuCommands).
    const std::pair<QPushButton*, void (TMainForm::*)()> commands[] = {
        {AddGroupButton, &TMainForm::AddGroupButtonClick},
        {SubGroupButton, &TMainForm::SubGroupButtonClick},
        {ChangeGroupButton, &TMainForm::ChangeGroupButtonClick},
        {AddButton, &TMainForm::AddItemActionExecute},
        {ModifyButton, &TMainForm::ModifyActionExecute},
        {DeleteButton, &TMainForm::DeleteItemActionExecute},
        {BatchAdd, &TMainForm::BatchAddClick},
        {TickAllButton, &TMainForm::TickAllButtonClick},
        {TickNoneButton, &TMainForm::TickNoneButtonClick},
    };
    for (const auto& [button, handler] : commands)
        connect(button, &QPushButton::clicked, this, guard(handler));
    connect(MenuRecent, &RecentFilesMenu::fileChosen, this,
            [this](const QString& path) { Guarded([&] { OpenRecentFile(path); }); });
    connect(MenuRecent, &RecentFilesMenu::clearChosen, this,
            guard(&TMainForm::ClearRecentFilesExecute));
    connect(FindBar1, &FindBar::findNext, this, guard(&TMainForm::FindNextExecute));
    connect(FindBar1, &FindBar::findPrevious, this, guard(&TMainForm::FindPreviousExecute));
    connect(FindBar1, &FindBar::closeRequested, this, guard(&TMainForm::CloseFindBar));
    // The edit menu also undoes typing in the preview while it is shown.
    const auto updateUndo = [this] { history_->UpdateUndoActions(); };
    connect(OutputMemo, &PreviewArea::undoAvailable, this, updateUndo);
    connect(OutputMemo, &PreviewArea::redoAvailable, this, updateUndo);
    // Leaving the preview for the tree applies what was typed there; coming to the preview
    // shows the document as it is now.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        Guarded([this, page] { page == 0 ? ApplyPreviewEdits() : preview_->Refresh(); });
        history_->UpdateUndoActions();
    });
    connect(OutputMemo, &PreviewArea::textRefused, this, [this](const QString& message) {
        MessageMemo->appendPlainText(message);
        StatusBar1->showMessage(message);
    });
    // Typing in the preview is unsaved work as well.
    connect(OutputMemo, &PreviewArea::textEdited, this, [this] { files_->DocumentChanged(); });
    WireTree();

    connect(CheckListBox1, &CheckListBox::checkToggled, this, guard(&TMainForm::CheckListExecute));
    connect(ItemsBox, &CheckListBox::checkToggled, this, [this] { ShowTickCount(); });
    connect(ItemsFilter, &QLineEdit::textChanged, this, [this] { ShowTickCount(); });
    const auto showImage = [this] { Guarded([this] { ShowImgActionExecute(); }); };
    connect(ItemsBox, &CheckListBox::keyReleased, this, showImage);
    connect(ItemsBox, &CheckListBox::mouseReleased, this, showImage);
    connect(ItemsBox, &CheckListBox::disabledEntryActivated, this,
            [this](int line) { Guarded([&] { ItemsBoxHeadingActivated(line); }); });
}

void TMainForm::WireTree() {
    connect(OutputTree, &OutputTreeView::clicked, this,
            GuardedSlot(&TMainForm::TreeViewClickCheckExecute));
    connect(OutputTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::SelectionChanged);
    // Among several selected rows the current one is CurrentNode: it follows a right-click on
    // a selected row, and Shift with the arrow keys.
    connect(OutputTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TMainForm::SelectionChanged);
    connect(OutputTree, &OutputTreeView::toggleKeyPressed, this,
            GuardedSlot(&TMainForm::TreeViewDblClickActionExecute));
    connect(OutputTree, &OutputTreeView::contextMenuRequested, this,
            [this](const QPoint& global) { Guarded([&] { OutputTreeContextPopup(global); }); });
    connect(OutputTree, &OutputTreeView::doubleClicked, this,
            GuardedSlot(&TMainForm::TreeViewDblClickActionExecute));
    connect(OutputTree, &OutputTreeView::dragStarted, this, [this] { dropTarget_ = nullptr; });
    connect(OutputTree, &OutputTreeView::dragOver, this,
            [this](const QModelIndex& index) { Guarded([&] { OutputTreeDragOver(index); }); });
    connect(OutputTree, &OutputTreeView::dropped, this,
            GuardedSlot(&TMainForm::OutputTreeDragDrop));
    BuildTreeMenu();
}

void TMainForm::BuildTreeMenu() {
    using Item = TreeContextMenu::Item;
    struct Row {
        Item item;
        const char* name;
        const char* text;
        QKeySequence key;
        bool inEditMenu;
        bool separatorBefore;
        void (TMainForm::*run)();
        bool (TMainForm::*acts)() const;
    };
    // The row commands, in the order of their menus: adding one is one row here (and its id).
    // The 编辑 menu holds those that act on the selected rows, with the same text, key and
    // enabled state as the context menu.
    const Row rows[] = {
        {Item::Add, "TreeAdd", "添加(&A)", QKeySequence(), false, false,
         &TMainForm::AddItemActionExecute, &TMainForm::CanAddItem},
        {Item::Modify, "TreeModify", "修改(&M)", QKeySequence(), false, false,
         &TMainForm::ModifyActionExecute, &TMainForm::CanModifyItem},
        {Item::Delete, "TreeDelete", "删除(&D)", QKeySequence::Delete, true, false,
         &TMainForm::DeleteItemActionExecute, &TMainForm::CanRemoveRows},
        {Item::Copy, "TreeCopy", "复制(&C)", QKeySequence::Copy, true, true,
         &TMainForm::CopyActionExecute, &TMainForm::CanCopyRows},
        {Item::Cut, "TreeCut", "剪切(&T)", QKeySequence::Cut, true, false,
         &TMainForm::CutActionExecute, &TMainForm::CanRemoveRows},
        {Item::Paste, "TreePaste", "粘贴(&P)", QKeySequence::Paste, true, false,
         &TMainForm::PasteActionExecute, &TMainForm::CanPasteRows},
        {Item::ExpandAll, "TreeExpandAll", "展开全部(&E)", QKeySequence(), true, true,
         &TMainForm::ExpandAllExecute, &TMainForm::CanExpandAll},
        {Item::CollapseAll, "TreeCollapseAll", "折叠全部(&L)", QKeySequence(), true, false,
         &TMainForm::CollapseAllExecute, &TMainForm::CanCollapseAll},
    };
    std::vector<TreeContextMenu::Command> commands;
    for (const Row& row : rows) {
        commands.push_back({row.item, row.name, QString::fromUtf8(row.text), row.key,
                            row.inEditMenu, row.separatorBefore,
                            [this, run = row.run] { Guarded([&] { (this->*run)(); }); },
                            // They act on the tree's rows, so only while the tree is shown
                            // (the 编辑 menu opens over the preview page too).
                            [this, acts = row.acts] {
                                return PageControl1->currentIndex() == 0 && (this->*acts)();
                            }});
    }
    TreeContextMenu::PropertyCommands property{
        Item::ExpandAll,
        [this](const PropertySetting& setting) { Guarded([&] { SetPropertyExecute(setting); }); },
        [this](const PropertySetting& setting) {
            return PageControl1->currentIndex() == 0 && rows_->CanSetProperty(setting);
        }};
    treeMenu_ = new TreeContextMenu(OutputTree, commands, std::move(property));
    treeMenu_->AddToMenu(MenuEdit, MenuFind);
}

bool TMainForm::CanAddItem() const { return AddButton->isEnabled(); }
bool TMainForm::CanModifyItem() const { return ModifyButton->isEnabled(); }
bool TMainForm::CanRemoveRows() const { return rows_->CanRemove(); }
bool TMainForm::CanCopyRows() const { return OutputTree->SelectedRowCount() > 0; }
bool TMainForm::CanPasteRows() const {
    const std::optional<std::string> lines = TreeLinesOnClipboard();
    return lines && rows_->CanPaste(*lines, BannerLine());
}
bool TMainForm::CanExpandAll() const { return OutputTree->HasCollapsedRows(); }
bool TMainForm::CanCollapseAll() const { return OutputTree->HasExpandedRows(); }

void TMainForm::FormCreate() {
    document_.PutBannerFirst(kBannerLine);
    for (const PropertyKey& key : kPropertyKeys)
        if (!key.Written()) CheckListBox1->SetEntryEnabled(key.box, false);
    imageFolder_ = ImageFolderFor(WorkingDirectory());
    picture_->DescribeFolders(imageFolder_);
    for (int i = 0; i < ItemsBox->LineCount(); ++i) {
        if (LineKind(ItemCatalogue::LineAt(static_cast<std::size_t>(i))) !=
            CatalogueLineKind::Entry)
            ItemsBox->SetEntryEnabled(i, false);
    }
    // The window's outer size, centred on the screen when first shown, unless the window is
    // to open where it was closed last time.
    const QSize client = ClientAreaLayout::kDefaultSize;
    PlaceWindow(*this, QSize(client.width(), menuBar()->sizeHint().height() + client.height() +
                                                 StatusBar1->height()));
    // The message area has the height the user last gave it.
    centralWidget()->findChild<ClientAreaLayout*>()->SetMessagesHeight(RememberedMessagesHeight());
}

QString TMainForm::CurrentFileName() const { return files_->CurrentFileName(); }

Node* TMainForm::CurrentNode() const { return editor_->CurrentNode(); }

std::string TMainForm::PreviewBytes() const { return preview_->Bytes(); }

void TMainForm::SetPreviewBytes(std::string bytes) { OutputMemo->SetText(std::move(bytes)); }

void TMainForm::SetPreviewBytes(SharedText bytes) { OutputMemo->SetText(std::move(bytes)); }

void TMainForm::AddMessage(const QString& line) { MessageMemo->appendPlainText(line); }

QString TMainForm::HintFor(QWidget* under) const { return gw::HintFor(this, under); }

// ---- File commands -------------------------------------------------------------------------

void TMainForm::NewActionExecute() { files_->New(); }
void TMainForm::StartNewDocument(const QString& path) { files_->StartNewDocument(path); }
void TMainForm::OpenActionExecute() { files_->Open(); }
void TMainForm::OpenPath(const QString& path) { files_->OpenPath(path); }
void TMainForm::OpenExternalFile(const QString& path) {
    Guarded([&] { files_->OpenAfterAsking(path); });
}
void TMainForm::OpenRecentFile(const QString& path) { files_->OpenRecent(path); }
void TMainForm::ClearRecentFilesExecute() { files_->ClearRecent(); }
void TMainForm::SaveFileActionExecute() {
    const std::uint64_t mark = document_.HistoryMark();
    files_->Save();
    ReportProblemsAfterSave(mark);
}
void TMainForm::SaveAsActionExecute() {
    const std::uint64_t mark = document_.HistoryMark();
    files_->SaveAs();
    ReportProblemsAfterSave(mark);
}

// Save is never held back by findings; when the module would misread the file written, the
// status bar says so.
void TMainForm::ReportProblemsAfterSave(std::uint64_t markBefore) {
    if (document_.HistoryMark() == markBefore || document_.IsModified()) return;  // not saved
    if (const int count = problems_->MisreadCount())
        StatusBar1->showMessage(QStringLiteral("已保存；文件中有 %1 处问题（F7 查看）").arg(count));
}
void TMainForm::NoticeOutsideChange() {
    Guarded([this] { files_->NoticeOutsideChange(); });
}
void TMainForm::OfferRecovery() {
    Guarded([this] { files_->OfferRecovery(); });
}
void TMainForm::ExitActionExecute() { close(); }
bool TMainForm::IsModified() const { return files_->IsModified(); }
bool TMainForm::ConfirmDiscardChanges() { return files_->ConfirmDiscardChanges(); }

void TMainForm::PreeviewExecute() {
    ApplyPreviewEdits();  // what the user typed is part of the document, not lost
    OutputMemo->hide();
    struct ShowAgain {
        QWidget* widget;
        ~ShowAgain() { widget->show(); }
    } showAgain{OutputMemo};  // also when the text is refused
    preview_->ShowDocument();
    MessageMemo->setPlainText(
        QStringLiteral("如果你不确定你所作的修改是正确的，请不要更改，保持其默认值。"));
    PageControl1->setCurrentIndex(1);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Every way of closing the window comes here: the close box, Exit, Alt+X.
    bool mayClose = true;
    Guarded([&] { mayClose = ConfirmDiscardChanges(); });
    if (mayClose) {
        RememberWindowPlace(*this);
        RememberMessagesHeight(centralWidget()->findChild<ClientAreaLayout*>()->MessagesHeight());
        event->accept();
    } else {
        event->ignore();
    }
}

// ---- Undo, redo and the steps of the history
// -------------------------------------------------------------------------

template <typename Command>
void TMainForm::RecordStep(Command&& command) {
    // Typing in the preview becomes a step of its own first, so that undo takes the two back
    // one after the other.
    if (!document_.InStep()) ApplyPreviewEdits();
    document_.BeginStep(history_->CurrentPlace());
    struct EndStep {
        TMainForm& window;
        // Also after a failure: what the command changed so far can be taken back.
        ~EndStep() { window.document_.EndStep(window.history_->CurrentPlace()); }
    } endStep{*this};
    command();
}

void TMainForm::UndoActionExecute() { history_->Undo(); }
void TMainForm::RedoActionExecute() { history_->Redo(); }
void TMainForm::ApplyPreviewEdits() { history_->ApplyPreviewEdits(); }

// ---- Tree and panel commands ---------------------------------------------------------------

// The highlighted row is the row the commands act on: whenever another node becomes selected
// (mouse, keyboard, the start of a drag, a find), the selection command runs for it, as a click
// would. A selection that changes while a handler runs (Qt moves it when rows are removed, a
// drop or an undo selects a node) is followed once the handler is done, so no command sees
// the panel reloaded halfway through; it runs then only when CurrentNode is not already the
// selected node.
void TMainForm::SelectionChanged() {
    if (handlerDepth_ > 0) {
        selectionPending_ = true;
        return;
    }
    if (ports_->SelectedNode()) Guarded([this] { TreeViewClickCheckExecute(); });
}

void TMainForm::FollowSelection() {
    if (!selectionPending_) return;
    selectionPending_ = false;
    Node* selected = ports_->SelectedNode();
    if (selected && selected != CurrentNode()) Guarded([this] { TreeViewClickCheckExecute(); });
}

void TMainForm::SelectTreeNode(Node* node) {
    OutputTree->RevealNode(node);
    if (CurrentNode() != node) TreeViewClickCheckExecute();
}

void TMainForm::TreeViewClickCheckExecute() {
    ApplyPreviewEdits();
    editor_->TreeViewClickCheck();
}

void TMainForm::TreeViewDblClickActionExecute() {
    // The toggle also replaces its line of the preview; the step keeps what the line held.
    struct RecordedLines : PreviewLines {
        TMainForm& window;
        explicit RecordedLines(TMainForm& w) : window(w) {}
        bool ReplaceLine(std::size_t i, std::string_view text) override {
            PreviewArea& preview = *window.OutputMemo;
            std::string before;
            if (i < preview.LineCount()) before = std::string(preview.DisplayLine(i));
            if (!preview.ReplaceLine(i, text)) return false;
            window.document_.RecordPreviewLine({i, std::move(before), std::string(text)});
            return true;
        }
    } lines(*this);
    RecordStep([&] { editor_->ToggleFlag(lines); });
}

void TMainForm::OutputTreeDragOver(const QModelIndex& index) {
    // Over empty space and after leaving the tree the last node under the pointer stays.
    if (Node* node = model_->NodeOf(index)) dropTarget_ = node;
}

void TMainForm::OutputTreeDragDrop() {
    RecordStep([this] {
        if (OutputTree->SelectedRowCount() > 1) return DropRows();
        Node* dragged = ports_->SelectedNode();
        if (ApplyDrop(Tree(), dragged, dropTarget_))
            OutputTree->setCurrentIndex(model_->IndexOf(dragged));
    });
}

void TMainForm::DropRows() {
    // The selected rows that the drop rules allow move, in tree order; they alone stay selected.
    const std::vector<Node*> rows = OutputTree->SelectedRowNodes();
    Node* current = CurrentNode();
    OutputTree->SelectRows({}, nullptr);
    const std::vector<Node*> moved = ApplyDropOfRows(Tree(), rows, dropTarget_);
    if (moved.empty()) return OutputTree->SelectRows(rows, current);
    if (std::find(moved.begin(), moved.end(), current) == moved.end()) current = moved.front();
    OutputTree->SelectRows(moved, current);
}

bool TMainForm::DropTakesDraggedRows(const Node* target) {
    // The rows a drop moves, as OutputTreeDragDrop takes them.
    if (OutputTree->SelectedRowCount() <= 1)
        return DropAllowed(Tree(), ports_->SelectedNode(), target);
    const std::vector<Node*> rows = OutputTree->SelectedRowNodes();
    return std::any_of(rows.begin(), rows.end(),
                       [&](const Node* row) { return DropAllowed(Tree(), row, target); });
}

template <typename Command>
void TMainForm::RecordStepShowingAdded(Command&& command) {
    RecordStep([&] {
        AddedRowsShown shown(*OutputTree, *model_);
        command();
    });
}

bool TMainForm::PanelTextFits(PanelFields fields, const QString& notDone) {
    struct Field {
        QString name;
        QString text;
        bool multiLine;
    };
    std::vector<Field> typed;
    if (fields == PanelFields::Group) {
        typed.push_back({QStringLiteral("分类名称"), GroupNameEdit->text(), false});
    } else {
        // The value fields count only where their line is written.
        typed.push_back({QStringLiteral("物品名称"), ItemNameEdit->text(), false});
        if (ports_->IsTicked(kCodeBox))
            typed.push_back({QStringLiteral("代码"), CodeEdit->text(), false});
        if (ports_->IsTicked(kDescriptionBox))
            typed.push_back({QStringLiteral("描述"), DesMemo->toPlainText(), true});
        if (ports_->IsTicked(kLevelBox))
            typed.push_back({QStringLiteral("级别"), LevelName->currentText(), false});
    }
    for (const Field& field : typed) {
        const std::optional<UnencodableChar> bad = FirstUnencodable(field.text);
        if (!bad) continue;
        const QString message =
            field.multiLine
                ? QStringLiteral("“%1”").arg(field.name) + UnencodableMessage(*bad, notDone)
                : QStringLiteral("“%1”含有 GBK 无法表示的字符“%2”，%3。")
                      .arg(field.name, bad->character, notDone);
        MessageMemo->appendPlainText(message);
        StatusBar1->showMessage(message);
        return false;
    }
    return true;
}

void TMainForm::AddGroupButtonClick() {
    if (!PanelTextFits(PanelFields::Group, QStringLiteral("未添加"))) return;
    RecordStepShowingAdded([this] { editor_->AddGroup(); });
}
void TMainForm::SubGroupButtonClick() {
    if (!PanelTextFits(PanelFields::Group, QStringLiteral("未添加"))) return;
    RecordStepShowingAdded([this] { editor_->AddSubGroup(); });
}
void TMainForm::ChangeGroupButtonClick() {
    if (!PanelTextFits(PanelFields::Group, QStringLiteral("未修改"))) return;
    RecordStep([this] { editor_->ChangeGroup(); });
}
void TMainForm::AddItemActionExecute() {
    if (!PanelTextFits(PanelFields::Item, QStringLiteral("未添加"))) return;
    RecordStepShowingAdded([this] { editor_->AddItem(); });
}
void TMainForm::ModifyActionExecute() {
    if (!PanelTextFits(PanelFields::Item, QStringLiteral("未修改"))) return;
    RecordStep([this] { editor_->ModifyItem(); });
}
void TMainForm::DeleteItemActionExecute() {
    RecordStep([this] {
        if (OutputTree->SelectedRowCount() > 1)
            rows_->DeleteRows();
        else
            editor_->DeleteItem();
    });
}
void TMainForm::CheckListExecute() { editor_->CheckList(); }

void TMainForm::BatchAddClick() {
    BatchAddCount count;
    RecordStepShowingAdded([&] {
        ItemsBoxList list(*ItemsBox);
        count = gw::BatchAdd(*editor_, *ports_, list, [this] { PageControl1->setCurrentIndex(0); });
    });
    ItemsBox->viewport()->update();
    ShowTickCount();
    if (count.ticked == 0) return;
    // After the add command's line per entry, what it came to.
    QString summary = QStringLiteral("批量添加：新增 %1 项").arg(count.added);
    if (count.ticked > count.added)
        summary += QStringLiteral("，跳过 %1 项").arg(count.ticked - count.added);
    MessageMemo->appendPlainText(summary);
    StatusBar1->showMessage(summary);
}

// ---- Several rows: the context menu, the clipboard, 设置属性 -------------------------------

void TMainForm::OutputTreeContextPopup(const QPoint& global) { treeMenu_->Popup(global); }

void TMainForm::CopyActionExecute() {
    if (OutputTree->SelectedRowCount() > 0) PutTreeLines(rows_->CopyRows());
}

void TMainForm::CutActionExecute() {
    std::string lines;
    RecordStep([&] { lines = rows_->CutRows(); });
    if (lines.empty()) return;
    PutTreeLines(lines);
    cutLines_ = std::move(lines);
    cutMark_ = document_.HistoryMark();
}

void TMainForm::PasteActionExecute() {
    QString refusal;
    bool tooLarge = false;
    const std::optional<std::string> lines =
        TreeLinesOnClipboard(&refusal, pasteLimits_.capacity, &tooLarge);
    if (tooLarge) {
        // More than the preview holds: refused as Open refuses such a file, nothing changed.
        ShowError("Text exceeds memo capacity");
        return;
    }
    if (!lines) {
        // Nothing to read, or a character the file cannot hold: said, and nothing changes.
        if (refusal.isEmpty()) refusal = QStringLiteral("无法粘贴：剪贴板中没有可粘贴的行。");
        // As itself: the character that GBK cannot hold is the point of the message.
        MessageMemo->appendPlainText(refusal);
        StatusBar1->showMessage(refusal);
        return;
    }
    PasteTreeLines(*lines);
}

void TMainForm::PasteTreeLines(const std::string& lines) {
    // Right after the cut of these very lines, the paste moves them: one step for both.
    const bool move = cutMark_ && *cutMark_ == document_.HistoryMark() && lines == cutLines_;
    RowCommands::PasteResult result;
    // The message lines of a paste of many entries go into the message area in one edit, also
    // when the paste fails halfway.
    struct Held {
        WidgetPorts& ports;
        ~Held() { ports.ReleaseLines(); }
    } held{*ports_};
    // A pasted entry line "[name]" CR LF (name + 4 bytes) is told in a line of at most name + 22
    // bytes ("name  已经存在！   跳过！" and its line break): at most six times its bytes.
    ports_->HoldLines(6 * lines.size());
    // A paste that runs longer than half a second shows how far it is, and keeps the window
    // painting; the dialog is modal, so nothing else can be done meanwhile but 取消.
    QElapsedTimer clock;
    clock.start();
    const QPointer<QWidget> focused = QApplication::focusWidget();
    std::unique_ptr<QProgressDialog> dialog;
    // Once it shows, the dialog is brought up to date some thirty times a second: each update
    // paints its bar and lets the window paint and answer, which costs as much as pasting a
    // few thousand rows.
    constexpr qint64 kProgressEveryMs = 30;
    qint64 told = -1;  // when it was last brought up to date while showing
    const RowCommands::PasteProgress progress = [&](std::size_t done, std::size_t total) {
        const qint64 now = clock.elapsed();
        if (dialog && dialog->isVisible()) {
            if (told >= 0 && now - told < kProgressEveryMs) return true;
            told = now;
        }
        if (!dialog) {
            if (now < pasteLimits_.progressAfterMs) return true;
            dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在粘贴…"),
                                                       QStringLiteral("取消"), 0,
                                                       static_cast<int>(total), this);
            dialog->setObjectName(QStringLiteral("PasteProgress"));
            dialog->setWindowTitle(QStringLiteral("粘贴"));
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(0);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
        }
        dialog->setValue(static_cast<int>(done));  // also lets the window paint
        QCoreApplication::processEvents();
        return !dialog->wasCanceled();
    };
    RecordStep([&] {
        if (move) document_.JoinLastStep(*cutMark_);
        // The rows reach the view as one change, laid out once, however many they are.
        // The tree is not painted halfway through it (the window around it is).
        model_->BeginGroupedChange();
        OutputTree->setUpdatesEnabled(false);
        struct Grouped {
            ConfigTreeModel& model;
            QWidget& tree;
            ~Grouped() {
                model.EndGroupedChange();
                tree.setUpdatesEnabled(true);
            }
        } grouped{*model_, *OutputTree};
        result = rows_->Paste(lines, BannerLine(),
                              move ? RowCommands::PasteKind::Move : RowCommands::PasteKind::Copy,
                              progress);
        model_->EndGroupedChange();
        OutputTree->setUpdatesEnabled(true);
        if (result.stopped) {
            // 取消: the step takes back what went in, and leaves no step behind.
            document_.CancelStep();
            ports_->DiscardLines();
            return;
        }
        ShowPastedRows(result.added);
    });
    if (dialog) {
        // The dialog had the keyboard; the row the paste came from gets it back.
        dialog.reset();
        activateWindow();
        if (focused) focused->setFocus();
    }
    if (result.stopped) {
        const QString message = QStringLiteral("已取消粘贴，没有做任何修改。");
        MessageMemo->appendPlainText(message);
        StatusBar1->showMessage(message);
        return;
    }
    // Refused: the message area has the reason, the status bar says it too.
    if (!result.refusal.empty()) StatusBar1->showMessage(DecodeGbk(result.refusal));
}

void TMainForm::ShowPastedRows(const std::vector<Node*>& rows) {
    if (rows.empty()) return;
    // Each parent expanded once (rows under one parent lie side by side), the first row last,
    // so that it is the one scrolled into view.
    const Node* parent = nullptr;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (Tree().NodeParent(*row) == parent && row != rows.rbegin()) continue;
        parent = Tree().NodeParent(*row);
        OutputTree->ScrollToNode(*row);
    }
    OutputTree->ScrollToNode(rows.front());
    OutputTree->SelectRows(rows, rows.front());
}

void TMainForm::SetPropertyExecute(const PropertySetting& setting) {
    RecordStep([&] { rows_->SetProperty(setting); });
}

void TMainForm::ExpandAllExecute() { OutputTree->SetAllRowsExpanded(true); }
void TMainForm::CollapseAllExecute() { OutputTree->SetAllRowsExpanded(false); }

void TMainForm::TickAllButtonClick() {
    TickShownLines(*ItemsBox, true);
    ShowTickCount();
}
void TMainForm::TickNoneButtonClick() {
    UntickAllLines(*ItemsBox);
    ShowTickCount();
}
void TMainForm::ItemsBoxHeadingActivated(int line) {
    ToggleSection(*ItemsBox, line);
    ShowTickCount();
}
void TMainForm::ShowTickCount() { TickCountLabel->setText(TickCountText(*ItemsBox)); }

// ---- Item pictures -------------------------------------------------------------------------

void TMainForm::ShowImgActionExecute() {
    picture_->Show(ItemsBox->CurrentLine(), imageFolder_, document_.FilePath());
}

// ---- Find ----------------------------------------------------------------------------------

void TMainForm::FindActionExecute() { find_->Open(); }
void TMainForm::FindNextExecute() { find_->FindNext(); }
void TMainForm::FindPreviousExecute() { find_->FindPrevious(); }
void TMainForm::CloseFindBar() { find_->Close(); }

void TMainForm::CheckFileExecute() {
    ApplyPreviewEdits();
    problems_->Open();
}
void TMainForm::NextProblemExecute() {
    ApplyPreviewEdits();
    problems_->Refresh();  // the typing applied may have replaced the document
    problems_->GoToNext(1);
}
void TMainForm::PreviousProblemExecute() {
    ApplyPreviewEdits();
    problems_->Refresh();  // the typing applied may have replaced the document
    problems_->GoToNext(-1);
}

void TMainForm::GoToFinding(Node* node) {
    ApplyPreviewEdits();
    if (problems_->Stale()) return;  // the typing replaced the document
    PageControl1->setCurrentIndex(0);
    SelectTreeNode(node);
}

void TMainForm::FixFindings(const std::vector<Finding>& findings) {
    int fixed = 0;
    RecordStep([&] {
        // Typing in the preview applied first replaces the document the findings are of.
        if (!problems_->Stale()) fixed = ApplyFixes(Tree(), findings);
    });
    if (fixed) MessageMemo->appendPlainText(QStringLiteral("已修复 %1 处").arg(fixed));
}

}  // namespace gw
