#include "ui/main_window.h"

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QUndoStack>
#include <QValidator>
#include <algorithm>
#include <climits>
#include <functional>
#include <limits>
#include <vector>

#include "catalogue/batch_add.h"
#include "catalogue/item_catalogue.h"
#include "catalogue/picture_path.h"
#include "document/config_text.h"
#include "document/default_document.h"
#include "document/editor_error.h"
#include "document/save_text_file.h"
#include "document/tree_journal.h"
#include "editing/drop_rules.h"
#include "editing/item_editor.h"
#include "editing/text_search.h"
#include "ui/check_list_box.h"
#include "ui/config_tree_model.h"
#include "ui/dialogs.h"
#include "ui/field_text.h"
#include "ui/file_drop.h"
#include "ui/find_bar.h"
#include "ui/gbk_codec.h"
#include "ui/output_tree_delegate.h"
#include "ui/output_tree_view.h"
#include "ui/preview_area.h"
#include "ui/program_info.h"
#include "ui/single_line_validator.h"
#include "ui/widget_ports.h"

namespace gw {

namespace {

const char* const kHintProperty = "hint";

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

// In the description field the Enter key inserts nothing; a pasted line break still arrives.
class SwallowEnter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Ctrl+Z and Ctrl+Y in a text field undo and redo its own typing first; when it has nothing to
// undo (redo), they reach the window's 撤销 and 重做 instead of doing nothing.
class UndoFallThrough : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo =
            key->matches(QKeySequence::Redo) ||
            key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::Key_Y) ||
            key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
        if (!undo && !redo) return false;
        bool available = false;
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            available = undo ? line->isUndoAvailable() : line->isRedoAvailable();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
            available =
                undo ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable();
        if (available) {
            event->accept();  // the field's own
            return true;
        }
        event->ignore();
        return true;  // not the field's: the window's shortcut runs
    }
};

// The items of ItemsBox as the batch add sees them.
class ItemsBoxList : public CatalogueList {
public:
    explicit ItemsBoxList(CheckListBox& box) : box_(box) {}
    int LineCount() const override { return box_.LineCount(); }
    std::string LineText(int i) const override {
        return std::string(ItemCatalogue::LineAt(static_cast<std::size_t>(i)));
    }
    bool IsTicked(int i) const override { return box_.IsTicked(i); }
    void SetTicked(int i, bool ticked) override { box_.SetTicked(i, ticked); }

private:
    CheckListBox& box_;
};

template <typename Widget>
Widget* Place(QWidget* parent, int x, int y, int width, int height) {
    auto* widget = new Widget(parent);
    widget->setGeometry(x, y, width, height);
    return widget;
}

// A control at its place with its caption or initial text and its status-bar hint.
template <typename Widget>
Widget* Place(QWidget* parent, int x, int y, int width, int height, const QString& text,
              const QString& hint) {
    Widget* widget = Place<Widget>(parent, x, y, width, height);
    widget->setText(text);
    widget->setProperty(kHintProperty, hint);
    return widget;
}

QLabel* BoldLabel(QWidget* parent, const QString& text, int x, int y) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->adjustSize();
    label->move(x, y);
    return label;
}

void SetHint(QWidget* widget, const QString& hint) { widget->setProperty(kHintProperty, hint); }

// The selection stays highlighted when the control loses the focus.
void KeepSelectionColours(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    widget->setPalette(palette);
}

void StartUpColour(QWidget* widget) {
    QPalette palette = widget->palette();
    const QColor light = palette.color(QPalette::Light);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, light);
        palette.setColor(group, QPalette::Button, light);
    }
    widget->setPalette(palette);
}

// Tabs drawn as flat buttons.
const char* const kFlatTabs =
    "QTabBar::tab { border: 1px solid palette(mid); border-radius: 2px; padding: 3px 10px;"
    " margin: 2px 1px; background: palette(button); }"
    "QTabBar::tab:selected { background: palette(light); border-color: palette(dark); }";

// A page control with flat tab buttons and its pages, in order.
QTabWidget* PageControl(QWidget* parent, int x, int y, int width, int height, const QString& name,
                        std::initializer_list<std::pair<QWidget**, QString>> pages) {
    auto* control = Place<QTabWidget>(parent, x, y, width, height);
    control->setObjectName(name);
    control->tabBar()->setStyleSheet(kFlatTabs);
    for (const auto& [page, caption] : pages) {
        *page = new QWidget;
        control->addTab(*page, caption);
    }
    return control;
}

std::string WorkingDirectory() {
    std::vector<char> buffer(PATH_MAX);
    return ::getcwd(buffer.data(), buffer.size()) ? std::string(buffer.data()) : std::string();
}

// A caption shows "[*]" as Qt's modified marker; doubled, it shows as itself.
QString CaptionText(QString text) {
    return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QString ErrorBoxText(const std::string& message) {
    std::string text = message;
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return QString::fromUtf8(text);
}

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent) : QMainWindow(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tobrin's Grabwell.ini 编辑器"));
    setWindowIcon(QIcon(ProgramIconPath()));
    AppendDefaultDocument(tree_);
    model_ = std::make_unique<ConfigTreeModel>(tree_);
    BuildControls();
    BuildMenu();
    ports_ = std::make_unique<WidgetPorts>(*this, *model_, dialogs_);
    editor_ = std::make_unique<ItemEditor>(tree_, *ports_, *ports_, *ports_, *ports_);
    journal_ = std::make_unique<TreeJournal>(tree_);
    OutputTree->viewport()->installEventFilter(new ReleaseAfterPaint(this, tree_));
    findIndex_ = std::make_unique<TreeTextIndex>(tree_);
    history_ = std::make_unique<EditHistory>(static_cast<HistoryHost&>(*this));
    BuildActions();
    WireEvents();
    BuildFindBar();
    FormCreate();
    // Files dropped from the file manager: on the window itself, and before the controls that
    // take text drops of their own could insert the file's name.
    setAcceptDrops(true);
    for (QWidget* control : findChildren<QWidget*>())
        if (control->acceptDrops()) control->installEventFilter(this);
}

TMainForm::~TMainForm() {
    // The view must let go of the model before the model and the tree go.
    OutputTree->setModel(nullptr);
    // The controls are destroyed after the window's own members, moving the focus on the way.
    disconnect(focusTracking_);
}

void TMainForm::BuildControls() {
    auto* client = new QWidget(this);
    setCentralWidget(client);
    client->setMinimumSize(753, 483);

    PageControl1 = PageControl(
        client, 0, 0, 401, 481, QStringLiteral("PageControl1"),
        {{&TabSheet1, QStringLiteral("物品属性")}, {&TabSheet2, QStringLiteral("结果预览")}});
    PageControl1->setUsesScrollButtons(false);

    OutputTree = Place<OutputTreeView>(TabSheet1, 0, 0, 393, 449);
    OutputTree->setObjectName(QStringLiteral("OutputTree"));
    OutputTree->setModel(model_.get());
    OutputTree->setItemDelegate(new OutputTreeDelegate(OutputTree));
    SetHint(OutputTree, QStringLiteral("双击可更改 [0/1] 的配置。"));
    KeepSelectionColours(OutputTree);

    // Lays out only the lines on screen, so a million-line preview costs no more than a short one.
    OutputMemo = Place<PreviewArea>(TabSheet2, 0, 0, 393, 449);
    OutputMemo->setObjectName(QStringLiteral("OutputMemo"));
    SetHint(OutputMemo, QStringLiteral("预览结果，有修改配置文件经验的可以自行设置。"));
    KeepSelectionColours(OutputMemo);

    PageControl2 = PageControl(
        client, 400, 0, 353, 369, QStringLiteral("PageControl2"),
        {{&TabSheet3, QStringLiteral("手动添加")}, {&TabSheet4, QStringLiteral("选择添加")}});

    GroupBox3 = Place<QGroupBox>(TabSheet3, 0, 0, 265, 169);
    GroupBox3->setTitle(QStringLiteral("分类功能区"));
    GroupNameEdit = Place<QLineEdit>(GroupBox3, 8, 16, 249, 21, QStringLiteral("分类名称"),
                                     QStringLiteral("主类或子类的名称"));
    AddGroupButton = Place<QPushButton>(GroupBox3, 16, 48, 73, 25, QStringLiteral("主类"),
                                        QStringLiteral("添加主类。如Set Item、Gems等。"));
    SubGroupButton = Place<QPushButton>(GroupBox3, 96, 48, 73, 25, QStringLiteral("子类"),
                                        QStringLiteral("包含物品代码的类，依附于主类之下。"));
    ChangeGroupButton = Place<QPushButton>(GroupBox3, 176, 48, 73, 25, QStringLiteral("修改"),
                                           QStringLiteral("更改类的名称"));
    ItemNameLabel = new QLabel(QStringLiteral("不重复的物品名称"), GroupBox3);
    ItemNameLabel->adjustSize();
    ItemNameLabel->move(16, 80);
    BoldLabel(GroupBox3, QStringLiteral("["), 8, 99);
    ItemNameEdit = Place<QLineEdit>(GroupBox3, 16, 96, 233, 21, QStringLiteral("不重复的物品名称"),
                                    QStringLiteral("物品名称，不能重复，否则将自动跳过。"));
    BoldLabel(GroupBox3, QStringLiteral("]"), 252, 99);
    AddButton = Place<QPushButton>(
        GroupBox3, 16, 128, 73, 25, QStringLiteral("添加"),
        QStringLiteral("添加新的物品名称及代码，可以通过双击更改 [0/1] 的设置。"));
    ModifyButton =
        Place<QPushButton>(GroupBox3, 96, 128, 73, 25, QStringLiteral("修改"),
                           QStringLiteral("修改物品名称及代码，可以通过双击更改 [0/1] 的设置。"));
    DeleteButton = Place<QPushButton>(GroupBox3, 176, 128, 73, 25, QStringLiteral("删除"),
                                      QStringLiteral("删除选中的项目。"));

    GroupBox2 = Place<QGroupBox>(TabSheet3, 0, 176, 265, 161);
    GroupBox2->setTitle(QStringLiteral("添加物品功能区"));
    CheckListBox1 = Place<CheckListBox>(GroupBox2, 8, 22, 121, 125);
    for (const char* box : {"Code", "Description", "Type", "Level", "Identified=0", "HasSockets=1",
                            "isEthereal=1", "Pickup=1", "Log=1"})
        CheckListBox1->AddLine(QString::fromLatin1(box));
    CheckListBox1->SetFitRowsToHeight(true);  // all nine boxes in sight
    SetHint(CheckListBox1, QStringLiteral("手动添加时，选取你需要保存的代码项。"));
    BoldLabel(GroupBox2, QStringLiteral("Code=\""), 136, 20);
    CodeEdit = Place<QLineEdit>(GroupBox2, 182, 16, 35, 21);
    CodeEdit->setText(QStringLiteral("abc"));
    // At most three characters typed or pasted; the codes the program puts in are never cut.
    CodeEdit->setValidator(new SingleLineValidator(CodeEdit, 3));
    SetHint(CodeEdit, QStringLiteral("代码，最多3位"));
    BoldLabel(GroupBox2, QStringLiteral("\""), 218, 20);
    DesMemo = Place<QPlainTextEdit>(GroupBox2, 136, 40, 121, 81);
    DesMemo->setPlainText(QStringLiteral("编辑物品描述"));
    DesMemo->installEventFilter(new SwallowEnter(DesMemo));
    for (QWidget* field :
         std::initializer_list<QWidget*>{GroupNameEdit, ItemNameEdit, CodeEdit, DesMemo})
        field->installEventFilter(new UndoFallThrough(field));
    DesMemo->setTabChangesFocus(true);
    LevelName = Place<QComboBox>(GroupBox2, 136, 126, 121, 21);
    for (std::string_view level : kLevelNames)
        LevelName->addItem(QString::fromLatin1(level.data(), static_cast<qsizetype>(level.size())));
    LevelName->setCurrentIndex(1);
    SetHint(LevelName, QStringLiteral("拾取物品的级别"));
    for (QWidget* field :
         std::initializer_list<QWidget*>{ItemNameEdit, CodeEdit, DesMemo, LevelName})
        StartUpColour(field);
    // Names have no length limit (Qt's default would cut them at 32,767 characters) and never
    // take a line break.
    for (QLineEdit* name : {GroupNameEdit, ItemNameEdit}) {
        name->setMaxLength(std::numeric_limits<int>::max());
        name->setValidator(new SingleLineValidator(name));
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             GroupNameEdit, AddGroupButton, SubGroupButton, ChangeGroupButton, ItemNameEdit,
             AddButton, ModifyButton, CheckListBox1, CodeEdit, DesMemo, LevelName})
        control->setEnabled(false);

    ItemsBox = Place<CheckListBox>(TabSheet4, 0, 0, 265, 329);
    ItemsBox->setObjectName(QStringLiteral("ItemsBox"));
    for (std::size_t i = 0; i < ItemCatalogue::LineCount(); ++i) {
        const std::string_view line = ItemCatalogue::LineAt(i);
        ItemsBox->AddLine(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    }
    SetHint(ItemsBox, QStringLiteral("现有物品代码，可在添加后手动更改默认代码。"));
    StaticText1 = new QLabel(QStringLiteral("图像预览"), TabSheet4);
    StaticText1->setGeometry(272, 0, 52, 17);
    Bevel1 = Place<QFrame>(TabSheet4, 272, 24, 65, 121);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1 = Place<QLabel>(TabSheet4, 272, 24, 65, 121);
    Image1->setAlignment(Qt::AlignCenter);  // own size, centred, cut off, never scaled
    Image1->setScaledContents(false);
    BatchAdd = Place<QPushButton>(TabSheet4, 280, 304, 57, 25, QStringLiteral("批量添加"),
                                  QStringLiteral("将选中的物品批量添加到配置文件中。"));

    GroupBox4 = Place<QGroupBox>(client, 400, 376, 353, 105);
    GroupBox4->setTitle(QStringLiteral("系统信息"));
    MessageMemo = Place<QPlainTextEdit>(GroupBox4, 0, 16, 353, 89);
    MessageMemo->setReadOnly(true);
    MessageMemo->setTabChangesFocus(true);
    MessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MessageMemo->setPlainText(QStringLiteral("新添加了图像预览功能。"));
    StartUpColour(MessageMemo);

    StatusBar1 = statusBar();
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(true);

    PageControl1->setCurrentIndex(0);
    PageControl2->setCurrentIndex(1);
    SetPreviewText(EncodeGbk(u"预览结果"));

    // The controls go by their names, for tests and accessibility tools.
    const std::pair<QWidget*, const char*> names[] = {
        {GroupBox3, "GroupBox3"},
        {GroupBox2, "GroupBox2"},
        {GroupBox4, "GroupBox4"},
        {GroupNameEdit, "GroupNameEdit"},
        {AddGroupButton, "AddGroupButton"},
        {SubGroupButton, "SubGroupButton"},
        {ChangeGroupButton, "ChangeGroupButton"},
        {ItemNameEdit, "ItemNameEdit"},
        {AddButton, "AddButton"},
        {ModifyButton, "ModifyButton"},
        {DeleteButton, "DeleteButton"},
        {CheckListBox1, "CheckListBox1"},
        {CodeEdit, "CodeEdit"},
        {DesMemo, "DesMemo"},
        {LevelName, "LevelName"},
        {Image1, "Image1"},
        {BatchAdd, "BatchAdd"},
        {MessageMemo, "MessageMemo"},
    };
    for (const auto& [widget, name] : names) widget->setObjectName(QString::fromLatin1(name));

    // Keyboard order inside each container.
    setTabOrder(PageControl1, PageControl2);
    setTabOrder(PageControl2, MessageMemo);
    setTabOrder(AddGroupButton, GroupNameEdit);
    setTabOrder(GroupNameEdit, ChangeGroupButton);
    setTabOrder(ChangeGroupButton, SubGroupButton);
    setTabOrder(SubGroupButton, ItemNameEdit);
    setTabOrder(ItemNameEdit, DeleteButton);
    setTabOrder(DeleteButton, ModifyButton);
    setTabOrder(ModifyButton, AddButton);
    setTabOrder(AddButton, LevelName);
    setTabOrder(LevelName, DesMemo);
    setTabOrder(DesMemo, CodeEdit);
    setTabOrder(CodeEdit, CheckListBox1);
    setTabOrder(BatchAdd, ItemsBox);
}

void TMainForm::BuildMenu() {
    MenuFile = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    MenuOpen = MenuFile->addAction(QStringLiteral("打开 (&O)..."));
    MenuOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MenuSave = MenuFile->addAction(QStringLiteral("保存 (&S)"));
    MenuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuSave->setEnabled(false);
    MenuPreeview = MenuFile->addAction(QStringLiteral("预览 (&W)..."));
    MenuPreeview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    MenuSaveas = MenuFile->addAction(QStringLiteral("另存为 (&A)..."));
    // A command on the menu bar itself, not a menu.
    MenuClose = menuBar()->addAction(QStringLiteral("退出 (&X)"));
    MenuOpen->setObjectName(QStringLiteral("MenuOpen"));
    MenuSave->setObjectName(QStringLiteral("MenuSave"));
    MenuPreeview->setObjectName(QStringLiteral("MenuPreeview"));
    MenuSaveas->setObjectName(QStringLiteral("MenuSaveas"));
    MenuClose->setObjectName(QStringLiteral("MenuClose"));

    // Between the file menu and the exit command.
    MenuEdit = new QMenu(QStringLiteral("编辑(&E)"), this);
    menuBar()->insertMenu(MenuClose, MenuEdit);
    MenuUndo = MenuEdit->addAction(QStringLiteral("撤销(&U)"));
    MenuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    MenuRedo = MenuEdit->addAction(QStringLiteral("重做(&R)"));
    MenuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    MenuEdit->setObjectName(QStringLiteral("MenuEdit"));
    MenuUndo->setObjectName(QStringLiteral("MenuUndo"));
    MenuRedo->setObjectName(QStringLiteral("MenuRedo"));
    MenuUndo->setEnabled(false);
    MenuRedo->setEnabled(false);
    MenuEdit->addSeparator();
    MenuFind = MenuEdit->addAction(QStringLiteral("查找(&F)..."));
    MenuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    MenuFindNext = MenuEdit->addAction(QStringLiteral("查找下一个(&N)"));
    MenuFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    MenuFindPrevious = MenuEdit->addAction(QStringLiteral("查找上一个(&P)"));
    MenuFindPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    MenuFind->setObjectName(QStringLiteral("MenuFind"));
    MenuFindNext->setObjectName(QStringLiteral("MenuFindNext"));
    MenuFindPrevious->setObjectName(QStringLiteral("MenuFindPrevious"));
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
    };
    // The action list in its stored order: each name runs one handler.
    const Entry entries[] = {
        {"TreeViewClickCheck", "TreeViewAction", &TMainForm::TreeViewClickCheckExecute},
        {"ExitAction", "", &TMainForm::ExitActionExecute},
        {"SaveAsAction", "FileAction", &TMainForm::SaveAsActionExecute},
        {"OpenAction", "FileAction", &TMainForm::OpenActionExecute},
        {"TreeViewDblClickAction", "TreeViewAction", &TMainForm::TreeViewDblClickActionExecute},
        {"AddItemAction", "ItemProperty", &TMainForm::AddItemActionExecute},
        {"ModifyAction", "ItemProperty", &TMainForm::ModifyActionExecute},
        {"DeleteItemAction", "ItemProperty", &TMainForm::DeleteItemActionExecute},
        {"CheckList", "", &TMainForm::CheckListExecute},
        {"ckDisall", "CheckList", nullptr},
        {"ckCode", "CheckList", nullptr},
        {"ckDescription", "CheckList", nullptr},
        {"ckLevel", "CheckList", nullptr},
        {"ckIdentified", "CheckList", nullptr},
        {"ckHasSockets", "CheckList", nullptr},
        {"ckIsEth", "CheckList", nullptr},
        {"ckPickup", "CheckList", nullptr},
        {"ckLog", "CheckList", nullptr},
        {"Preeview", "", &TMainForm::PreeviewExecute},
        {"SaveFileAction", "FileAction", &TMainForm::SaveFileActionExecute},
        {"ShowImgAction", "", &TMainForm::ShowImgActionExecute},
    };
    const QHash<QString, void (ItemEditor::*)()> presets{
        {"ckDisall", &ItemEditor::ckDisall},
        {"ckCode", &ItemEditor::ckCode},
        {"ckDescription", &ItemEditor::ckDescription},
        {"ckLevel", &ItemEditor::ckLevel},
        {"ckIdentified", &ItemEditor::ckIdentified},
        {"ckHasSockets", &ItemEditor::ckHasSockets},
        {"ckIsEth", &ItemEditor::ckIsEth},
        {"ckPickup", &ItemEditor::ckPickup},
        {"ckLog", &ItemEditor::ckLog},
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
            run = [this, preset = presets.value(name)] { (*editor_.*preset)(); };
        connect(action, &QAction::triggered, this, [this, run] { Guarded(run); });
        actions_.insert(name, action);
        handlers_.insert(name, std::move(run));
    }
}

void TMainForm::ExecuteAction(const QString& name) {
    // Run inside the caller's handler: a failure ends the caller too (a Save whose Preview
    // failed writes nothing).
    if (const auto found = handlers_.constFind(name); found != handlers_.cend()) (*found)();
}

std::function<void()> TMainForm::GuardedSlot(void (TMainForm::*handler)()) {
    return [this, handler] { Guarded([&] { (this->*handler)(); }); };
}

void TMainForm::WireEvents() {
    const auto guard = [this](void (TMainForm::*handler)()) { return GuardedSlot(handler); };
    connect(MenuOpen, &QAction::triggered, this, guard(&TMainForm::OpenActionExecute));
    connect(MenuSave, &QAction::triggered, this, guard(&TMainForm::SaveFileActionExecute));
    connect(MenuPreeview, &QAction::triggered, this, guard(&TMainForm::PreeviewExecute));
    connect(MenuSaveas, &QAction::triggered, this, guard(&TMainForm::SaveAsActionExecute));
    connect(MenuClose, &QAction::triggered, this, guard(&TMainForm::ExitActionExecute));
    connect(MenuUndo, &QAction::triggered, this, guard(&TMainForm::UndoActionExecute));
    connect(MenuRedo, &QAction::triggered, this, guard(&TMainForm::RedoActionExecute));
    connect(&history_->Stack(), &QUndoStack::indexChanged, this, &TMainForm::UpdateUndoActions);
    connect(&history_->Stack(), &QUndoStack::cleanChanged, this, &TMainForm::UpdateUndoActions);
    // The edit menu also undoes typing in the preview while it is shown.
    connect(OutputMemo, &PreviewArea::undoAvailable, this, &TMainForm::UpdateUndoActions);
    connect(OutputMemo, &PreviewArea::redoAvailable, this, &TMainForm::UpdateUndoActions);
    // Leaving the preview for the tree applies what was typed there.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0) Guarded([this] { ApplyPreviewEdits(); });
        UpdateUndoActions();
    });

    connect(OutputTree, &OutputTreeView::clicked, this,
            guard(&TMainForm::TreeViewClickCheckExecute));
    connect(OutputTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::SelectionChanged);
    connect(OutputTree, &OutputTreeView::doubleClicked, this,
            guard(&TMainForm::TreeViewDblClickActionExecute));
    connect(OutputTree, &OutputTreeView::dragStarted, this, [this] { dropTarget_ = nullptr; });
    connect(OutputTree, &OutputTreeView::dragOver, this,
            [this](const QModelIndex& index) { Guarded([&] { OutputTreeDragOver(index); }); });
    connect(OutputTree, &OutputTreeView::dropped, this, guard(&TMainForm::OutputTreeDragDrop));
    // The user's own expanding and collapsing is the node's Expanded flag.
    connect(OutputTree, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { tree_.SetExpanded(model_->NodeOf(index), true); });
    connect(OutputTree, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { tree_.SetExpanded(model_->NodeOf(index), false); });
    connect(model_.get(), &ConfigTreeModel::expansionChanged, this, &TMainForm::ApplyExpansion);

    connect(AddGroupButton, &QPushButton::clicked, this, guard(&TMainForm::AddGroupButtonClick));
    connect(SubGroupButton, &QPushButton::clicked, this, guard(&TMainForm::SubGroupButtonClick));
    connect(ChangeGroupButton, &QPushButton::clicked, this,
            guard(&TMainForm::ChangeGroupButtonClick));
    connect(AddButton, &QPushButton::clicked, this, guard(&TMainForm::AddItemActionExecute));
    connect(ModifyButton, &QPushButton::clicked, this, guard(&TMainForm::ModifyActionExecute));
    connect(DeleteButton, &QPushButton::clicked, this, guard(&TMainForm::DeleteItemActionExecute));
    connect(CheckListBox1, &CheckListBox::checkToggled, this, guard(&TMainForm::CheckListExecute));
    const auto showImage = [this] { Guarded([this] { ExecuteAction("ShowImgAction"); }); };
    connect(ItemsBox, &CheckListBox::keyReleased, this, showImage);
    connect(ItemsBox, &CheckListBox::mouseReleased, this, showImage);
    connect(BatchAdd, &QPushButton::clicked, this, guard(&TMainForm::BatchAddClick));

    // The status bar follows the pointer whenever the program is idle.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &TMainForm::UpdateStatusHint);
}

void TMainForm::FormCreate() {
    bannerLine_ = std::string(kBannerLine);
    tree_.PrependChild(nullptr, bannerLine_);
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

Node* TMainForm::CurrentNode() const { return editor_->CurrentNode(); }

std::string TMainForm::PreviewText() const { return OutputMemo->Text(); }

void TMainForm::SetPreviewText(std::string bytes) { OutputMemo->SetText(std::move(bytes)); }

void TMainForm::SetPreviewText(SharedText bytes) { OutputMemo->SetText(std::move(bytes)); }

QString TMainForm::HintFor(QWidget* under) const {
    if (!under || under->window() != this) return {};
    // A disabled control counts as its enclosing box; a control without a hint shows the one
    // of its nearest enclosing control that has one.
    for (QWidget* widget = under; widget && widget != this; widget = widget->parentWidget()) {
        if (!widget->isEnabled()) continue;
        const QVariant hint = widget->property(kHintProperty);
        if (hint.isValid()) return hint.toString();
    }
    return {};
}

void TMainForm::UpdateStatusHint() {
    const QString hint = HintFor(QApplication::widgetAt(QCursor::pos()));
    if (hint == shownHint_) return;
    shownHint_ = hint;
    if (hint.isEmpty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(hint);
}

void TMainForm::ApplyExpansion(Node* node) {
    // Walks the subtree and shows every node with children as its flag says.
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        const int children = tree_.ChildCount(n);
        if (children == 0) continue;
        const QModelIndex index = model_->IndexOf(n);
        if (OutputTree->isExpanded(index) != n->Expanded())
            OutputTree->setExpanded(index, n->Expanded());
        for (int i = 0; i < children; ++i) pending.push_back(tree_.ChildAt(n, i));
    }
}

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
    // Read first: a file that cannot be read changes nothing at all, so a Save after a failed
    // Open cannot wipe the last good file.
    SharedText text = LoadTextFile(LocalPath(path));
    currentFileName_ = path;
    MenuSave->setEnabled(true);
    setWindowTitle(windowTitle() + QStringLiteral("  ") + CaptionText(path));
    ReadDocument(text, nullptr);
    SetPreviewText(std::move(text));
    // A new document: nothing to undo, and nothing unsaved.
    history_->Stack().clear();
    history_->Stack().setClean();
}

void TMainForm::ReadDocument(const SharedText& text, DetachedRoots* keepOld) {
    // One reset of the view instead of a row insertion per line; every node starts collapsed,
    // as the view shows it after the reset.
    model_->BeginBulkChange();
    editor_->ClearCurrentNode();
    if (keepOld)
        tree_.SwapRoots(*keepOld);
    else
        tree_.ClearTree();
    ParseConfigText(text, tree_, bannerLine_);
    model_->EndBulkChange();
}

void TMainForm::OpenExternalFile(const QString& path) {
    Guarded([&] {
        if (!ConfirmDiscardChanges()) return;
        OpenPath(path);
        PageControl1->setCurrentIndex(0);
    });
}

bool TMainForm::TakeFileDrag(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    auto* drag = static_cast<QDropEvent*>(event);
    const QString path = DraggedFile(drag->mimeData());
    // Always a copy: a move would let the file manager delete the file.
    if (path.isEmpty() || !(drag->possibleActions() & Qt::CopyAction)) return false;
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    // Opened once the drop has ended, so that the file manager is not kept waiting by a
    // question or an error box.
    if (type == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, path] { OpenExternalFile(path); }, Qt::QueuedConnection);
    return true;
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!TakeFileDrag(event)) event->ignore();
}

void TMainForm::dragMoveEvent(QDragMoveEvent* event) {
    if (!TakeFileDrag(event)) event->ignore();
}

void TMainForm::dropEvent(QDropEvent* event) {
    if (!TakeFileDrag(event)) event->ignore();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    return TakeFileDrag(event) || QMainWindow::eventFilter(watched, event);
}

void TMainForm::PreeviewExecute() {
    ApplyPreviewEdits();  // what the user typed is part of the document, not lost
    OutputMemo->hide();
    struct ShowAgain {
        QWidget* widget;
        ~ShowAgain() { widget->show(); }
    } showAgain{OutputMemo};  // also when the text is refused
    SetPreviewText(PreviewTextOf(tree_));
    MessageMemo->setPlainText(
        QStringLiteral("如果你不确定你所作的修改是正确的，请不要更改，保持其默认值。"));
    PageControl1->setCurrentIndex(1);
}

void TMainForm::SaveFileActionExecute() {
    if (currentFileName_.isEmpty()) return;
    ExecuteAction(QStringLiteral("Preeview"));
    SaveTextFile(LocalPath(currentFileName_), PreviewText());
    history_->Stack().setClean();
}

void TMainForm::SaveAsActionExecute() { SaveAs(); }

// True when the file was written.
bool TMainForm::SaveAs() {
    ExecuteAction(QStringLiteral("Preeview"));
    const QString path = dialogs_.SaveFileName(this, lastSavePath_);
    if (path.isEmpty()) return false;
    lastSavePath_ = path;
    if (QFileInfo::exists(path) && !dialogs_.ConfirmOverwrite(this, path)) return false;
    SaveTextFile(LocalPath(path), PreviewText());
    history_->Stack().setClean();
    return true;
}

void TMainForm::ExitActionExecute() { close(); }

// ---- Unsaved work --------------------------------------------------------------------------

bool TMainForm::IsModified() const { return !history_->Stack().isClean() || OutputMemo->Changed(); }

bool TMainForm::SaveDocument() {
    // Save writes the opened file; with none opened yet, Save As asks where.
    try {
        if (currentFileName_.isEmpty()) return SaveAs();
        SaveFileActionExecute();
        return true;
    } catch (const std::exception& error) {
        ShowError(error.what());
        return false;
    }
}

bool TMainForm::ConfirmDiscardChanges() {
    if (!IsModified()) return true;
    switch (dialogs_.AskSaveChanges(this)) {
        case Dialogs::SaveAnswer::Save: return SaveDocument();
        case Dialogs::SaveAnswer::Discard: return true;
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
void TMainForm::RecordStep(const QString& text, Command&& command) {
    if (journal_->Recording()) {  // part of the step already running (batch add's adds)
        command();
        return;
    }
    ApplyPreviewEdits();
    const TreePlace before = CurrentPlace();
    stepLine_.reset();
    journal_->Begin();
    struct EndStep {
        TMainForm& window;
        const QString& text;
        const TreePlace& before;
        ~EndStep() {
            // Also after a failure: what the command changed so far can be taken back.
            TreeChange change = window.journal_->End();
            if (change.Empty() && !window.stepLine_) return;
            window.history_->PushTreeStep(text, std::move(change), before, window.CurrentPlace(),
                                          std::move(window.stepLine_));
            window.stepLine_.reset();
        }
    } endStep{*this, text, before};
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

void TMainForm::ReplacePreviewLine(std::size_t line, const std::string& bytes) {
    OutputMemo->ReplaceLine(line, bytes);
}

void TMainForm::SwapDocument(DetachedRoots& roots) {
    model_->BeginBulkChange();
    editor_->ClearCurrentNode();
    tree_.SwapRoots(roots);
    model_->EndBulkChange();
    ShowWholeTree();
    // The preview shows the document it now holds.
    SetPreviewText(PreviewTextOf(tree_));
}

void TMainForm::ShowWholeTree() {
    for (int i = 0; i < tree_.RootCount(); ++i) ApplyExpansion(tree_.RootAt(i));
}

// While the preview is shown, its own typing is undone first, as in any text field.
bool TMainForm::PreviewUndoesFirst() const { return PageControl1->currentIndex() == 1; }

void TMainForm::UndoActionExecute() {
    if (PreviewUndoesFirst() && OutputMemo->CanUndo()) return OutputMemo->Undo();
    ApplyPreviewEdits();
    if (history_->Stack().canUndo()) history_->Stack().undo();
}

void TMainForm::RedoActionExecute() {
    if (PreviewUndoesFirst() && OutputMemo->CanRedo()) return OutputMemo->Redo();
    ApplyPreviewEdits();
    if (history_->Stack().canRedo()) history_->Stack().redo();
}

void TMainForm::UpdateUndoActions() {
    const bool preview = PreviewUndoesFirst();
    MenuUndo->setEnabled(history_->Stack().canUndo() || (preview && OutputMemo->CanUndo()));
    MenuRedo->setEnabled(history_->Stack().canRedo() || (preview && OutputMemo->CanRedo()));
}

void TMainForm::ApplyPreviewEdits() {
    if (!OutputMemo->Changed()) return;
    // Read exactly as Open reads a file's text; the preview keeps it as the text it shows.
    const SharedText text(NormaliseLineBreaks(PreviewText()));
    SetPreviewText(text);
    const TreePlace before = CurrentPlace();
    DetachedRoots old;
    ReadDocument(text, &old);
    history_->PushReplacement(QStringLiteral("应用预览修改"), std::move(old), before);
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
            std::string before;
            if (i < window.OutputMemo->LineCount())
                before = std::string(window.OutputMemo->DisplayLine(i));
            if (!window.OutputMemo->ReplaceLine(i, text)) return false;
            window.stepLine_ = PreviewLineChange{i, std::move(before), std::string(text)};
            return true;
        }
    } lines(*this);
    RecordStep(QStringLiteral("切换标志"), [&] { editor_->ToggleFlag(lines); });
}

void TMainForm::OutputTreeDragOver(const QModelIndex& index) {
    // Over empty space and after leaving the tree the last node under the pointer stays.
    if (Node* node = model_->NodeOf(index)) dropTarget_ = node;
}

void TMainForm::OutputTreeDragDrop() {
    RecordStep(QStringLiteral("移动"), [this] {
        Node* dragged = ports_->SelectedNode();
        if (ApplyDrop(tree_, dragged, dropTarget_))
            OutputTree->setCurrentIndex(model_->IndexOf(dragged));
    });
}

void TMainForm::AddGroupButtonClick() {
    RecordStep(QStringLiteral("添加主类"), [this] { editor_->AddGroup(); });
}
void TMainForm::SubGroupButtonClick() {
    RecordStep(QStringLiteral("添加子类"), [this] { editor_->AddSubGroup(); });
}
void TMainForm::ChangeGroupButtonClick() {
    RecordStep(QStringLiteral("修改类名"), [this] { editor_->ChangeGroup(); });
}
void TMainForm::AddItemActionExecute() {
    RecordStep(QStringLiteral("添加物品"), [this] { editor_->AddItem(); });
}
void TMainForm::ModifyActionExecute() {
    RecordStep(QStringLiteral("修改物品"), [this] { editor_->ModifyItem(); });
}
void TMainForm::DeleteItemActionExecute() {
    RecordStep(QStringLiteral("删除"), [this] { editor_->DeleteItem(); });
}
void TMainForm::CheckListExecute() { editor_->CheckList(); }

void TMainForm::BatchAddClick() {
    RecordStep(QStringLiteral("批量添加"), [this] {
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

void TMainForm::BuildFindBar() {
    // The bar lives in the status bar, right of its messages, and takes no room while hidden.
    // Shown, it makes the status bar taller and the window grows by as much at its bottom
    // edge, so that no control of the window moves or shrinks.
    FindBar1 = new FindBar(StatusBar1);
    FindBar1->hide();
    StatusBar1->addPermanentWidget(FindBar1);

    const auto guard = [this](void (TMainForm::*handler)()) { return GuardedSlot(handler); };
    connect(MenuFind, &QAction::triggered, this, guard(&TMainForm::FindActionExecute));
    connect(MenuFindNext, &QAction::triggered, this, guard(&TMainForm::FindNextExecute));
    connect(MenuFindPrevious, &QAction::triggered, this, guard(&TMainForm::FindPreviousExecute));
    connect(FindBar1, &FindBar::findNext, this, guard(&TMainForm::FindNextExecute));
    connect(FindBar1, &FindBar::findPrevious, this, guard(&TMainForm::FindPreviousExecute));
    connect(FindBar1, &FindBar::closeRequested, this, guard(&TMainForm::CloseFindBar));
    // What is searched follows the control the user last worked in, the find bar aside.
    focusTracking_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now->window() == this && !FindBar1->isAncestorOf(now)) lastFocus_ = now;
        });
}

void TMainForm::FindActionExecute() {
    QWidget* focus = QApplication::focusWidget();
    if (FindBar1->isHidden()) {
        if (focus && !FindBar1->isAncestorOf(focus)) focusBeforeFind_ = focus;
        FindBar1->show();
        // The status bar's own layout knows the room it needs around the bar.
        const int needed = StatusBar1->layout() ? StatusBar1->layout()->totalSizeHint().height()
                                                : FindBar1->sizeHint().height() + 5;
        findBarGrowth_ = std::max(0, needed - StatusBar1->height());
        if (findBarGrowth_ > 0) {
            StatusBar1->setFixedHeight(StatusBar1->height() + findBarGrowth_);
            resize(width(), height() + findBarGrowth_);
        }
    }
    if (!lastSearched_.isEmpty()) FindBar1->SetText(lastSearched_);
    FindBar1->FocusField();
}

void TMainForm::CloseFindBar() {
    if (FindBar1->isHidden()) return;
    FindBar1->hide();
    if (findBarGrowth_ > 0) {
        StatusBar1->setFixedHeight(StatusBar1->height() - findBarGrowth_);
        layout()->activate();  // lowers the window's minimum height before it shrinks
        resize(width(), height() - findBarGrowth_);
        findBarGrowth_ = 0;
    }
    if (focusBeforeFind_ && focusBeforeFind_->isVisible())
        focusBeforeFind_->setFocus(Qt::OtherFocusReason);
    else if (lastFocus_ && lastFocus_->isVisible())
        lastFocus_->setFocus(Qt::OtherFocusReason);
    focusBeforeFind_ = nullptr;
}

void TMainForm::FindNextExecute() { Find(SearchDirection::Forward); }

void TMainForm::FindPreviousExecute() { Find(SearchDirection::Backward); }

TMainForm::FindTarget TMainForm::CurrentFindTarget() const {
    if (lastFocus_ == ItemsBox && ItemsBox->isVisible()) return FindTarget::Catalogue;
    return PageControl1->currentIndex() == 1 ? FindTarget::Preview : FindTarget::Tree;
}

void TMainForm::Find(SearchDirection direction) {
    const QString typed = FindBar1->Text();
    if (typed.isEmpty()) {
        // Nothing to look for yet: F3 and Shift+F3 open the bar, as Ctrl+F does.
        if (FindBar1->isHidden()) return FindActionExecute();
        StatusBar1->showMessage(QStringLiteral("请输入要查找的内容。"));
        return;
    }
    lastSearched_ = typed;
    const SearchText text(EncodeGbk(typed));
    bool wrapped = false;
    bool found = false;
    switch (CurrentFindTarget()) {
        case FindTarget::Tree: found = FindInTree(text, direction, wrapped); break;
        case FindTarget::Preview: found = FindInPreview(text, direction, wrapped); break;
        case FindTarget::Catalogue: found = FindInCatalogue(text, direction, wrapped); break;
    }
    if (!found)
        StatusBar1->showMessage(QStringLiteral("找不到 \"%1\"。").arg(typed));
    else if (wrapped)
        StatusBar1->showMessage(direction == SearchDirection::Forward
                                    ? QStringLiteral("已到达末尾，从头继续查找。")
                                    : QStringLiteral("已到达开头，从末尾继续查找。"));
    else
        StatusBar1->clearMessage();
}

bool TMainForm::FindInTree(const SearchText& text, SearchDirection direction, bool& wrapped) {
    const Node* from = model_->NodeOf(OutputTree->currentIndex());
    const std::optional<NodeMatch> match = findIndex_->Find(from, text, direction);
    if (!match) return false;
    wrapped = match->wrapped;
    SelectTreeNode(match->node);
    return true;
}

void TMainForm::SelectTreeNode(Node* node) {
    // Outermost ancestor first, so that each one is shown when it is expanded. The view's
    // expanded signal writes the flag as well; setting it first keeps the two in step even
    // for an ancestor the view already shows expanded.
    std::vector<Node*> ancestors;
    for (Node* parent = tree_.NodeParent(node); parent; parent = tree_.NodeParent(parent))
        ancestors.push_back(parent);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        tree_.SetExpanded(*it, true);
        OutputTree->expand(model_->IndexOf(*it));
    }
    const QModelIndex index = model_->IndexOf(node);
    OutputTree->scrollTo(index);
    OutputTree->setCurrentIndex(index);
    if (CurrentNode() != node) ExecuteAction(QStringLiteral("TreeViewClickCheck"));
}

bool TMainForm::FindInPreview(const SearchText& text, SearchDirection direction, bool& wrapped) {
    const auto [start, end] = OutputMemo->SelectionBytes();
    // Forward from behind the selection, backward from before it, so that a match just found
    // is passed over.
    const PreviewArea::BytePlace from = direction == SearchDirection::Forward ? end : start;
    const std::optional<LineMatch> match = FindInLines(
        text, OutputMemo->DisplayLineCount(),
        [this](std::size_t i) { return OutputMemo->DisplayLine(i); }, from.line, from.offset,
        direction);
    if (!match) return false;
    wrapped = match->wrapped;
    OutputMemo->SelectBytes(match->line, match->offset, match->offset + text.Size());
    return true;
}

bool TMainForm::FindInCatalogue(const SearchText& text, SearchDirection direction, bool& wrapped) {
    const int current = ItemsBox->CurrentLine();
    const auto count = static_cast<std::size_t>(ItemsBox->LineCount());
    const bool forward = direction == SearchDirection::Forward;
    // From behind the current line (before it, backward); with none, from the first (last) line.
    std::size_t line = forward ? 0 : count - 1;
    std::size_t offset = forward ? 0 : std::string_view::npos;
    if (current >= 0) {
        line = static_cast<std::size_t>(current);
        offset = forward ? std::string_view::npos : 0;
    }
    const std::optional<LineMatch> match = FindInLines(
        text, count, [](std::size_t i) { return ItemCatalogue::LineAt(i); }, line, offset,
        direction);
    if (!match) return false;
    wrapped = match->wrapped;
    ItemsBox->setCurrentRow(static_cast<int>(match->line));
    ItemsBox->scrollToItem(ItemsBox->currentItem());
    ExecuteAction(QStringLiteral("ShowImgAction"));
    return true;
}

}  // namespace gw
