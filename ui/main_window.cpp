#include "ui/main_window.h"

#include <unistd.h>

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <climits>
#include <vector>

#include "catalogue/batch_add.h"
#include "catalogue/item_catalogue.h"
#include "catalogue/picture_path.h"
#include "document/config_text.h"
#include "document/default_document.h"
#include "document/editor_error.h"
#include "editing/drop_rules.h"
#include "editing/item_editor.h"
#include "ui/check_list_box.h"
#include "ui/config_tree_model.h"
#include "ui/dialogs.h"
#include "ui/file_drop.h"
#include "ui/file_watch.h"
#include "ui/find_bar.h"
#include "ui/find_controller.h"
#include "ui/gbk_codec.h"
#include "ui/main_form_layout.h"
#include "ui/output_tree_view.h"
#include "ui/preview_area.h"
#include "ui/program_info.h"
#include "ui/recovery_keeper.h"
#include "ui/status_hints.h"
#include "ui/widget_ports.h"

namespace gw {

namespace {

std::string WorkingDirectory() {
    std::vector<char> buffer(PATH_MAX);
    return ::getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

// A caption shows "[*]" as Qt's modified marker; doubled, it shows as itself.
QString CaptionText(QString text) {
    return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

const QString kStartCaption = QStringLiteral("Tobrin's Grabwell.ini 编辑器");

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
    setWindowTitle(kStartCaption + QStringLiteral("[*]"));
    setWindowIcon(QIcon(ProgramIconPath()));
    document_.SetView(this);
    model_ = std::make_unique<ConfigTreeModel>(document_.Tree());
    BuildControls(*this, *this);
    BuildMenu(*this, *this);
    OutputTree->setModel(model_.get());
    OutputTree->viewport()->installEventFilter(new ReleaseAfterPaint(this, Tree()));
    ports_ = std::make_unique<WidgetPorts>(*this, *this, dialogs_);
    editor_ = std::make_unique<ItemEditor>(Tree(), *ports_, *ports_, *ports_, *ports_);
    find_ = std::make_unique<FindController>(
        *this, *this, Tree(), [this](Node* node) { SelectTreeNode(node); },
        [this] { ExecuteAction(QStringLiteral("ShowImgAction")); });
    hints_ = new StatusHints(*this, *StatusBar1);
    watch_ = std::make_unique<FileWatch>(*this, [this] { NoticeOutsideChange(); });
    recovery_ = std::make_unique<RecoveryKeeper>(
        nullptr, document_, [this] { return SavedBytes(); }, [this] { return IsModified(); },
        [this](const QString& line) { StatusBar1->showMessage(line); });
    BuildActions();
    WireEvents();
    FormCreate();
    new FileDrops(*this, [this](const QString& path) { OpenExternalFile(path); });
}

TMainForm::~TMainForm() {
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
    if (--handlerDepth_ == 0) FollowSelection();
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
    // The action list in its stored order: each name runs one handler; the presets run the
    // item panel's rule of that name.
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
        {"ckDisall", "CheckList", nullptr, &ItemEditor::ckDisall},
        {"ckCode", "CheckList", nullptr, &ItemEditor::ckCode},
        {"ckDescription", "CheckList", nullptr, &ItemEditor::ckDescription},
        {"ckLevel", "CheckList", nullptr, &ItemEditor::ckLevel},
        {"ckIdentified", "CheckList", nullptr, &ItemEditor::ckIdentified},
        {"ckHasSockets", "CheckList", nullptr, &ItemEditor::ckHasSockets},
        {"ckIsEth", "CheckList", nullptr, &ItemEditor::ckIsEth},
        {"ckPickup", "CheckList", nullptr, &ItemEditor::ckPickup},
        {"ckLog", "CheckList", nullptr, &ItemEditor::ckLog},
        {"Preeview", "", &TMainForm::PreeviewExecute, nullptr},
        {"SaveFileAction", "FileAction", &TMainForm::SaveFileActionExecute, nullptr},
        {"ShowImgAction", "", &TMainForm::ShowImgActionExecute, nullptr},
    };
    for (const Entry& entry : entries) {
        auto* action = new QAction(this);
        const QString name = QString::fromLatin1(entry.name);
        action->setObjectName(name);
        action->setProperty("category", QString::fromLatin1(entry.category));
        std::function<void()> run;
        if (entry.handler)
            run = [this, handler = entry.handler] { (this->*handler)(); };
        else
            run = [this, preset = entry.preset] { (*editor_.*preset)(); };
        connect(action, &QAction::triggered, this, [this, run] { Guarded(run); });
        actions_.insert(name, action);
        handlers_.insert(name, std::move(run));
    }
}

void TMainForm::ExecuteAction(const QString& name) {
    // Run inside the caller's handler: a failure ends the caller too (a Save whose Preview
    // failed writes nothing).
    const auto found = handlers_.constFind(name);
    Q_ASSERT_X(found != handlers_.cend(), "ExecuteAction", qPrintable(name));
    if (found != handlers_.cend()) (*found)();
}

std::function<void()> TMainForm::GuardedSlot(void (TMainForm::*handler)()) {
    return [this, handler] { Guarded([&] { (this->*handler)(); }); };
}

void TMainForm::WireEvents() {
    const auto guard = [this](void (TMainForm::*handler)()) { return GuardedSlot(handler); };
    // The menu's commands and the panel's buttons, each with its handler.
    const std::pair<QObject*, void (TMainForm::*)()> commands[] = {
        {MenuOpen, &TMainForm::OpenActionExecute},
        {MenuSave, &TMainForm::SaveFileActionExecute},
        {MenuPreeview, &TMainForm::PreeviewExecute},
        {MenuSaveas, &TMainForm::SaveAsActionExecute},
        {MenuClose, &TMainForm::ExitActionExecute},
        {MenuUndo, &TMainForm::UndoActionExecute},
        {MenuRedo, &TMainForm::RedoActionExecute},
        {MenuFind, &TMainForm::FindActionExecute},
        {MenuFindNext, &TMainForm::FindNextExecute},
        {MenuFindPrevious, &TMainForm::FindPreviousExecute},
        {AddGroupButton, &TMainForm::AddGroupButtonClick},
        {SubGroupButton, &TMainForm::SubGroupButtonClick},
        {ChangeGroupButton, &TMainForm::ChangeGroupButtonClick},
        {AddButton, &TMainForm::AddItemActionExecute},
        {ModifyButton, &TMainForm::ModifyActionExecute},
        {DeleteButton, &TMainForm::DeleteItemActionExecute},
        {BatchAdd, &TMainForm::BatchAddClick},
    };
    for (const auto& [sender, handler] : commands) {
        if (auto* item = qobject_cast<QAction*>(sender))
            connect(item, &QAction::triggered, this, guard(handler));
        else
            connect(static_cast<QPushButton*>(sender), &QPushButton::clicked, this, guard(handler));
    }
    connect(FindBar1, &FindBar::findNext, this, guard(&TMainForm::FindNextExecute));
    connect(FindBar1, &FindBar::findPrevious, this, guard(&TMainForm::FindPreviousExecute));
    connect(FindBar1, &FindBar::closeRequested, this, guard(&TMainForm::CloseFindBar));
    // The edit menu also undoes typing in the preview while it is shown.
    connect(OutputMemo, &PreviewArea::undoAvailable, this, &TMainForm::UpdateUndoActions);
    connect(OutputMemo, &PreviewArea::redoAvailable, this, &TMainForm::UpdateUndoActions);
    // Leaving the preview for the tree applies what was typed there; coming to the preview
    // shows the document as it is now.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        Guarded([this, page] { page == 0 ? ApplyPreviewEdits() : RefreshPreview(); });
        UpdateUndoActions();
    });
    // Typing in the preview is unsaved work as well.
    connect(OutputMemo, &PreviewArea::textEdited, this, [this] {
        UpdateCaption();
        recovery_->DocumentChanged();
    });
    WireTree();

    connect(CheckListBox1, &CheckListBox::checkToggled, this, guard(&TMainForm::CheckListExecute));
    const auto showImage = [this] { Guarded([this] { ExecuteAction("ShowImgAction"); }); };
    connect(ItemsBox, &CheckListBox::keyReleased, this, showImage);
    connect(ItemsBox, &CheckListBox::mouseReleased, this, showImage);
}

void TMainForm::WireTree() {
    connect(OutputTree, &OutputTreeView::clicked, this,
            GuardedSlot(&TMainForm::TreeViewClickCheckExecute));
    connect(OutputTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::SelectionChanged);
    connect(OutputTree, &OutputTreeView::doubleClicked, this,
            GuardedSlot(&TMainForm::TreeViewDblClickActionExecute));
    connect(OutputTree, &OutputTreeView::dragStarted, this, [this] { dropTarget_ = nullptr; });
    connect(OutputTree, &OutputTreeView::dragOver, this,
            [this](const QModelIndex& index) { Guarded([&] { OutputTreeDragOver(index); }); });
    connect(OutputTree, &OutputTreeView::dropped, this,
            GuardedSlot(&TMainForm::OutputTreeDragDrop));
}

void TMainForm::FormCreate() {
    document_.PutBannerFirst(kBannerLine);
    CheckListBox1->SetEntryEnabled(kTypeBox, false);
    imageFolder_ = ImageFolderFor(WorkingDirectory());
    for (int i = 0; i < ItemsBox->LineCount(); ++i) {
        if (LineKind(ItemCatalogue::LineAt(static_cast<std::size_t>(i))) !=
            CatalogueLineKind::Entry)
            ItemsBox->SetEntryEnabled(i, false);
    }
    // The window's outer size, centred on the screen when first shown.
    resize(760, menuBar()->sizeHint().height() + 483 + StatusBar1->height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

QString TMainForm::CurrentFileName() const {
    return QFile::decodeName(QByteArray::fromStdString(document_.FilePath()));
}

Node* TMainForm::CurrentNode() const { return editor_->CurrentNode(); }

std::string TMainForm::PreviewBytes() const { return OutputMemo->Text(); }

void TMainForm::SetPreviewBytes(std::string bytes) { OutputMemo->SetText(std::move(bytes)); }

void TMainForm::SetPreviewBytes(SharedText bytes) { OutputMemo->SetText(std::move(bytes)); }

void TMainForm::SetPreviewBytes(SharedText bytes, DisplayLineMarks lines) {
    OutputMemo->SetText(std::move(bytes), std::move(lines));
}

QString TMainForm::HintFor(QWidget* under) const { return gw::HintFor(this, under); }

// ---- File commands -------------------------------------------------------------------------

void TMainForm::OpenActionExecute() {
    if (!ConfirmDiscardChanges()) return;
    const QString path = dialogs_.OpenFileName(this, lastOpenPath_);
    if (!path.isEmpty()) {
        lastOpenPath_ = path;
        OpenPath(path);
    }
    PageControl1->setCurrentIndex(0);
}

void TMainForm::OpenPath(const QString& path) {
    // A file that cannot be read changes nothing at all, so a Save after a failed Open cannot
    // wipe the last good file. A new document: nothing to undo, and nothing unsaved.
    DisplayLineMarks lines;
    SharedText text = document_.Open(LocalPath(path), &lines);
    // The file's own lines, until the document changes, found where reading found them.
    SetPreviewBytes(std::move(text), std::move(lines));
    previewVersion_ = document_.Version();
    FileChanged();
}

void TMainForm::FileChanged() {
    UpdateCaption();
    watch_->Watch(CurrentFileName());
}

void TMainForm::UpdateCaption() {
    const QString path = CurrentFileName();
    setWindowTitle(kStartCaption + (path.isEmpty() ? QString() : "  " + CaptionText(path)) +
                   QStringLiteral("[*]"));
    setWindowModified(IsModified());
}

void TMainForm::HistoryChanged() {
    UpdateUndoActions();
    UpdateCaption();
    if (recovery_) recovery_->DocumentChanged();
}

void TMainForm::RefreshPreview() {
    // Never over what the user typed there, which is applied to the document first anyway.
    if (OutputMemo->Changed() || previewVersion_ == document_.Version()) return;
    std::string text = document_.Flatten();
    if (text != PreviewBytes()) SetPreviewBytes(std::move(text));
    previewVersion_ = document_.Version();
}

std::string TMainForm::SavedBytes() const {
    if (!OutputMemo->Changed()) return document_.Flatten();
    // What Save would make of the typed text: read as Open reads a file, then flattened.
    ConfigTree scratch;
    ParseConfigText(NormaliseLineBreaks(PreviewBytes()), scratch, BannerLine());
    return PreviewTextOf(scratch);
}

void TMainForm::OpenExternalFile(const QString& path) {
    Guarded([&] {
        if (!ConfirmDiscardChanges()) return;
        OpenPath(path);
        PageControl1->setCurrentIndex(0);
    });
}

void TMainForm::PreeviewExecute() {
    ApplyPreviewEdits();  // what the user typed is part of the document, not lost
    OutputMemo->hide();
    struct ShowAgain {
        QWidget* widget;
        ~ShowAgain() { widget->show(); }
    } showAgain{OutputMemo};  // also when the text is refused
    SetPreviewBytes(document_.Flatten());
    previewVersion_ = document_.Version();
    MessageMemo->setPlainText(
        QStringLiteral("如果你不确定你所作的修改是正确的，请不要更改，保持其默认值。"));
    PageControl1->setCurrentIndex(1);
}

void TMainForm::SaveFileActionExecute() {
    // The default document belongs to no file yet: Save asks where, as Save As does.
    if (document_.FilePath().empty())
        SaveAs();
    else
        SaveToOwnFile();
}

bool TMainForm::SaveToOwnFile() {
    if (document_.CheckFile() == DiskState::Changed) {
        switch (dialogs_.AskOutsideChange(this, CurrentFileName())) {
            case Dialogs::OutsideChangeAnswer::Overwrite: break;
            case Dialogs::OutsideChangeAnswer::Reload: return ReloadFile() && !IsModified();
            case Dialogs::OutsideChangeAnswer::Cancel: return false;
        }
    }
    ExecuteAction(QStringLiteral("Preeview"));
    document_.Save(document_.FilePath(), PreviewBytes());
    recovery_->Remove();
    FileChanged();
    return true;
}

bool TMainForm::ReloadFile() {
    // What the other program wrote replaces the document; the user's own work is dropped only
    // when the user says so, or saved under another name first.
    const QString path = CurrentFileName();
    if (IsModified()) {
        switch (dialogs_.AskSaveChanges(this)) {
            case Dialogs::SaveAnswer::Save:
                if (!SaveAs()) return false;
                break;
            case Dialogs::SaveAnswer::Discard: break;
            case Dialogs::SaveAnswer::Cancel: return false;
        }
    }
    OpenPath(path);
    PageControl1->setCurrentIndex(0);
    return true;
}

void TMainForm::NoticeOutsideChange() {
    Guarded([this] {
        if (!document_.TakeUnreportedChange()) return;
        if (!IsModified()) {
            // Nothing of the user's is lost: the file as it is now.
            OpenPath(CurrentFileName());
            StatusBar1->showMessage(QStringLiteral("已重新载入：") + CurrentFileName());
            return;
        }
        switch (dialogs_.AskOutsideChange(this, CurrentFileName())) {
            case Dialogs::OutsideChangeAnswer::Overwrite: document_.KeepOwnVersion(); break;
            case Dialogs::OutsideChangeAnswer::Reload: ReloadFile(); break;
            case Dialogs::OutsideChangeAnswer::Cancel: break;
        }
    });
}

void TMainForm::OfferRecovery() {
    Guarded([this] {
        std::vector<RecoveryKeeper::LeftCopy> left = recovery_->TakeLeftCopies();
        for (RecoveryKeeper::LeftCopy& copy : left) {
            const QString path = QFile::decodeName(QByteArray::fromStdString(copy.copy.path));
            switch (dialogs_.AskRecover(this, path.isEmpty() ? QStringLiteral("未保存的新配置") : path,
                                        QString::fromStdString(copy.copy.time))) {
                case Dialogs::RecoveryAnswer::Restore:
                    document_.Restore(copy.copy);
                    SetPreviewBytes(copy.copy.text);
                    previewVersion_ = document_.Version();
                    PageControl1->setCurrentIndex(0);
                    FileChanged();
                    RecoveryKeeper::Forget(copy);
                    return;  // the others stay for a later start
                case Dialogs::RecoveryAnswer::Discard: RecoveryKeeper::Forget(copy); break;
                case Dialogs::RecoveryAnswer::Later: copy.lock->unlock(); break;
            }
        }
    });
}

void TMainForm::SaveAsActionExecute() { SaveAs(); }

// True when the file was written.
bool TMainForm::SaveAs() {
    ExecuteAction(QStringLiteral("Preeview"));
    const QString path = dialogs_.SaveFileName(this, lastSavePath_);
    if (path.isEmpty()) return false;
    lastSavePath_ = path;
    if (QFileInfo::exists(path) && !dialogs_.ConfirmOverwrite(this, path)) return false;
    // The document moves to the file it was saved as: the caption and Save follow it.
    document_.Save(LocalPath(path), PreviewBytes());
    recovery_->Remove();
    FileChanged();
    return true;
}

void TMainForm::ExitActionExecute() { close(); }

// ---- Unsaved work --------------------------------------------------------------------------

bool TMainForm::IsModified() const { return document_.IsModified() || OutputMemo->Changed(); }

bool TMainForm::SaveDocument() {
    // Save writes the opened file; with none opened yet, Save As asks where.
    try {
        if (document_.FilePath().empty()) return SaveAs();
        return SaveToOwnFile();
    } catch (const std::exception& error) {
        ShowError(error.what());
        return false;
    }
}

bool TMainForm::ConfirmDiscardChanges() {
    if (!IsModified()) return true;
    switch (dialogs_.AskSaveChanges(this)) {
        case Dialogs::SaveAnswer::Save: return SaveDocument();
        case Dialogs::SaveAnswer::Discard: recovery_->Remove(); return true;
        case Dialogs::SaveAnswer::Cancel: return false;
    }
    return false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Every way of closing the window comes here: the close box, Exit, Alt+X.
    bool mayClose = true;
    Guarded([&] { mayClose = ConfirmDiscardChanges(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

// ---- Undo and redo -------------------------------------------------------------------------

template <typename Command>
void TMainForm::RecordStep(Command&& command) {
    // Typing in the preview becomes a step of its own first, so that undo takes the two back
    // one after the other.
    if (!document_.InStep()) ApplyPreviewEdits();
    document_.BeginStep(CurrentPlace());
    struct EndStep {
        TMainForm& window;
        // Also after a failure: what the command changed so far can be taken back.
        ~EndStep() { window.document_.EndStep(window.CurrentPlace()); }
    } endStep{*this};
    command();
}

TreePlace TMainForm::CurrentPlace() const { return {ports_->SelectedNode(), CurrentNode()}; }

void TMainForm::RestorePlace(const TreePlace& place) {
    if (place.selected) {
        const QModelIndex index = model_->IndexOf(place.selected);
        OutputTree->scrollTo(index);
        OutputTree->setCurrentIndex(index);
        editor_->TreeViewClickCheck();  // the panel shows the node again
    } else {
        OutputTree->selectionModel()->clear();
    }
    editor_->SetCurrentNode(place.current);
}

void TMainForm::RestorePreviewLine(std::size_t line, const std::string& bytes) {
    OutputMemo->ReplaceLine(line, bytes);
}


void TMainForm::BeforeReplace() {
    // One reset of the view instead of a row insertion per line.
    model_->BeginBulkChange();
    editor_->ClearCurrentNode();
}

void TMainForm::AfterReplace(bool fromHistory) {
    model_->EndBulkChange();
    // Undone or redone, the preview shows the document it now holds.
    if (!fromHistory) return;
    SetPreviewBytes(document_.Flatten());
    previewVersion_ = document_.Version();
}

// While the preview is shown, its own typing is undone first, as in any text field.
bool TMainForm::PreviewUndoesFirst() const { return PageControl1->currentIndex() == 1; }

void TMainForm::UndoActionExecute() {
    if (PreviewUndoesFirst() && OutputMemo->CanUndo()) return OutputMemo->Undo();
    ApplyPreviewEdits();
    document_.Undo();
    if (PreviewUndoesFirst()) RefreshPreview();  // the preview shown shows the document
}

void TMainForm::RedoActionExecute() {
    if (PreviewUndoesFirst() && OutputMemo->CanRedo()) return OutputMemo->Redo();
    ApplyPreviewEdits();
    document_.Redo();
    if (PreviewUndoesFirst()) RefreshPreview();
}

void TMainForm::UpdateUndoActions() {
    const bool preview = PreviewUndoesFirst();
    MenuUndo->setEnabled(document_.CanUndo() || (preview && OutputMemo->CanUndo()));
    MenuRedo->setEnabled(document_.CanRedo() || (preview && OutputMemo->CanRedo()));
}

void TMainForm::ApplyPreviewEdits() {
    if (!OutputMemo->Changed()) return;
    // Read exactly as Open reads a file's text; the preview keeps it as the text it shows.
    const SharedText text(NormaliseLineBreaks(PreviewBytes()));
    SetPreviewBytes(text);  // the same bytes as the tree's, not a copy
    document_.ApplyText(text, CurrentPlace());
    previewVersion_ = document_.Version();  // the text it was read from, as after Open
}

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
    if (ports_->SelectedNode()) Guarded([this] { ExecuteAction("TreeViewClickCheck"); });
}

void TMainForm::FollowSelection() {
    if (!selectionPending_) return;
    selectionPending_ = false;
    Node* selected = ports_->SelectedNode();
    if (selected && selected != CurrentNode())
        Guarded([this] { ExecuteAction("TreeViewClickCheck"); });
}

void TMainForm::SelectTreeNode(Node* node) {
    OutputTree->RevealNode(node);
    if (CurrentNode() != node) ExecuteAction(QStringLiteral("TreeViewClickCheck"));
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
        Node* dragged = ports_->SelectedNode();
        if (ApplyDrop(Tree(), dragged, dropTarget_))
            OutputTree->setCurrentIndex(model_->IndexOf(dragged));
    });
}

void TMainForm::AddGroupButtonClick() {
    RecordStep([this] { editor_->AddGroup(); });
}
void TMainForm::SubGroupButtonClick() {
    RecordStep([this] { editor_->AddSubGroup(); });
}
void TMainForm::ChangeGroupButtonClick() {
    RecordStep([this] { editor_->ChangeGroup(); });
}
void TMainForm::AddItemActionExecute() {
    RecordStep([this] { editor_->AddItem(); });
}
void TMainForm::ModifyActionExecute() {
    RecordStep([this] { editor_->ModifyItem(); });
}
void TMainForm::DeleteItemActionExecute() {
    RecordStep([this] { editor_->DeleteItem(); });
}
void TMainForm::CheckListExecute() { editor_->CheckList(); }

void TMainForm::BatchAddClick() {
    RecordStep([this] {
        ItemsBoxList list(*ItemsBox);
        gw::BatchAdd(*editor_, *ports_, list, [this] { PageControl1->setCurrentIndex(0); });
    });
    ItemsBox->viewport()->update();
}

// ---- Item pictures -------------------------------------------------------------------------

void TMainForm::ShowImgActionExecute() {
    const int line = ItemsBox->CurrentLine();
    if (line < 0) {
        Image1->hide();
        return;
    }
    const std::string path =
        PicturePath(imageFolder_, ItemCatalogue::LineAt(static_cast<std::size_t>(line)));
    const QString file = QFile::decodeName(QByteArray::fromStdString(path));
    // Only a regular file is a picture: a folder of that name hides the picture like no file.
    if (!QFileInfo(file).isFile()) {
        Image1->hide();
        return;
    }
    Image1->show();
    QImageReader reader(file, "bmp");
    const QImage image = reader.read();
    if (image.isNull())
        throw EditorError("Cannot load picture \"" + path + "\". " +
                          reader.errorString().toStdString());
    Image1->setPixmap(QPixmap::fromImage(image));
}

// ---- Find ----------------------------------------------------------------------------------

void TMainForm::FindActionExecute() { find_->Open(); }
void TMainForm::FindNextExecute() { find_->FindNext(); }
void TMainForm::FindPreviousExecute() { find_->FindPrevious(); }
void TMainForm::CloseFindBar() { find_->Close(); }

}  // namespace gw
