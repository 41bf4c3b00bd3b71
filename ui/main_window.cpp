#include "ui/main_window.h"

#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QValidator>
#include <climits>
#include <functional>
#include <vector>

#include "catalogue/batch_add.h"
#include "catalogue/item_catalogue.h"
#include "catalogue/picture_path.h"
#include "document/config_text.h"
#include "document/default_document.h"
#include "document/editor_error.h"
#include "document/save_text_file.h"
#include "editing/drop_rules.h"
#include "editing/item_editor.h"
#include "ui/check_list_box.h"
#include "ui/config_tree_model.h"
#include "ui/dialogs.h"
#include "ui/field_text.h"
#include "ui/file_drop.h"
#include "ui/gbk_codec.h"
#include "ui/output_tree_view.h"
#include "ui/preview_area.h"
#include "ui/program_info.h"
#include "ui/widget_ports.h"

namespace gw {

namespace {

const char* const kHintProperty = "hint";

// CodeEdit takes at most three typed characters. A validator limits typing only, unlike
// QLineEdit::setMaxLength, which would also cut the codes the program puts in.
class ThreeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return input.toUcs4().size() <= 3 ? Acceptable : Invalid;
    }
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
    BuildActions();
    WireEvents();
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
    SetHint(CheckListBox1, QStringLiteral("手动添加时，选取你需要保存的代码项。"));
    BoldLabel(GroupBox2, QStringLiteral("Code=\""), 136, 20);
    CodeEdit = Place<QLineEdit>(GroupBox2, 182, 16, 35, 21);
    CodeEdit->setText(QStringLiteral("abc"));
    CodeEdit->setValidator(new ThreeCharacters(CodeEdit));
    SetHint(CodeEdit, QStringLiteral("代码，最多3位"));
    BoldLabel(GroupBox2, QStringLiteral("\""), 218, 20);
    DesMemo = Place<QPlainTextEdit>(GroupBox2, 136, 40, 121, 81);
    DesMemo->setPlainText(QStringLiteral("编辑物品描述"));
    DesMemo->installEventFilter(new SwallowEnter(DesMemo));
    DesMemo->setTabChangesFocus(true);
    LevelName = Place<QComboBox>(GroupBox2, 136, 126, 121, 21);
    for (std::string_view level : kLevelNames)
        LevelName->addItem(QString::fromLatin1(level.data(), static_cast<qsizetype>(level.size())));
    LevelName->setCurrentIndex(1);
    SetHint(LevelName, QStringLiteral("拾取物品的级别"));
    for (QWidget* field :
         std::initializer_list<QWidget*>{ItemNameEdit, CodeEdit, DesMemo, LevelName})
        StartUpColour(field);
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
}

template <typename Handler>
void TMainForm::Guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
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

void TMainForm::WireEvents() {
    auto guard = [this](void (TMainForm::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    };
    connect(MenuOpen, &QAction::triggered, this, guard(&TMainForm::OpenActionExecute));
    connect(MenuSave, &QAction::triggered, this, guard(&TMainForm::SaveFileActionExecute));
    connect(MenuPreeview, &QAction::triggered, this, guard(&TMainForm::PreeviewExecute));
    connect(MenuSaveas, &QAction::triggered, this, guard(&TMainForm::SaveAsActionExecute));
    connect(MenuClose, &QAction::triggered, this, guard(&TMainForm::ExitActionExecute));

    connect(OutputTree, &OutputTreeView::clicked, this,
            guard(&TMainForm::TreeViewClickCheckExecute));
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
    std::string text = LoadTextFile(LocalPath(path));
    currentFileName_ = path;
    MenuSave->setEnabled(true);
    setWindowTitle(windowTitle() + QStringLiteral("  ") + path);
    model_->BeginBulkChange();
    editor_->ClearCurrentNode();
    tree_.ClearTree();
    ParseConfigText(text, tree_, bannerLine_);
    model_->EndBulkChange();
    SetPreviewText(std::move(text));
}

void TMainForm::OpenExternalFile(const QString& path) {
    if (!ConfirmDiscardChanges()) return;
    Guarded([&] {
        OpenPath(path);
        PageControl1->setCurrentIndex(0);
    });
}

bool TMainForm::ConfirmDiscardChanges() { return true; }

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
}

void TMainForm::SaveAsActionExecute() {
    ExecuteAction(QStringLiteral("Preeview"));
    const QString path = dialogs_.SaveFileName(this, lastSavePath_);
    if (path.isEmpty()) return;
    lastSavePath_ = path;
    if (QFileInfo::exists(path) && !dialogs_.ConfirmOverwrite(this, path)) return;
    SaveTextFile(LocalPath(path), PreviewText());
}

void TMainForm::ExitActionExecute() { close(); }

// ---- Tree and panel commands ---------------------------------------------------------------

void TMainForm::TreeViewClickCheckExecute() { editor_->TreeViewClickCheck(); }

void TMainForm::TreeViewDblClickActionExecute() { editor_->ToggleFlag(*ports_); }

void TMainForm::OutputTreeDragOver(const QModelIndex& index) {
    // Over empty space and after leaving the tree the last node under the pointer stays.
    if (Node* node = model_->NodeOf(index)) dropTarget_ = node;
}

void TMainForm::OutputTreeDragDrop() {
    Node* dragged = ports_->SelectedNode();
    if (ApplyDrop(tree_, dragged, dropTarget_))
        OutputTree->setCurrentIndex(model_->IndexOf(dragged));
}

void TMainForm::AddGroupButtonClick() { editor_->AddGroup(); }
void TMainForm::SubGroupButtonClick() { editor_->AddSubGroup(); }
void TMainForm::ChangeGroupButtonClick() { editor_->ChangeGroup(); }
void TMainForm::AddItemActionExecute() { editor_->AddItem(); }
void TMainForm::ModifyActionExecute() { editor_->ModifyItem(); }
void TMainForm::DeleteItemActionExecute() { editor_->DeleteItem(); }
void TMainForm::CheckListExecute() { editor_->CheckList(); }

void TMainForm::BatchAddClick() {
    ItemsBoxList list(*ItemsBox);
    gw::BatchAdd(*editor_, *ports_, list, [this] { PageControl1->setCurrentIndex(0); });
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
    if (!QFileInfo::exists(file)) {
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

}  // namespace gw
