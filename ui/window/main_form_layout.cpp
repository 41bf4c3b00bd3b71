// The main window's controls: every control at its place with its caption, initial text, hint
// and enabled state, the menu with its shortcuts, and the keyboard order. Nothing here reacts
// to anything: the window (main_window.cpp) wires the controls to its handlers.
#include "ui/window/main_form_layout.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>

#include "catalogue/item_catalogue.h"
#include "editing/property_keys.h"
#include "ui/catalogue/catalogue_filter.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/files/recent_files.h"
#include "ui/find/find_bar.h"
#include "ui/preview/preview_area.h"
#include "ui/text/description_field.h"
#include "ui/text/gbk_codec.h"
#include "ui/text/single_line_validator.h"
#include "ui/text/start_text.h"
#include "ui/text/text_field_keys.h"
#include "ui/tree/output_tree_delegate.h"
#include "ui/tree/output_tree_view.h"
#include "ui/window/client_area_layout.h"
#include "ui/window/main_form_controls.h"
#include "ui/window/status_hints.h"

namespace gw {

namespace {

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
    SetHint(widget, hint);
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

// The left page control: the tree and the preview.
void BuildDocumentPages(QWidget* client, MainFormControls& c) {
    c.PageControl1 = PageControl(
        client, 0, 0, 401, 481, QStringLiteral("PageControl1"),
        {{&c.TabSheet1, QStringLiteral("物品属性")}, {&c.TabSheet2, QStringLiteral("结果预览")}});
    c.PageControl1->setUsesScrollButtons(false);

    c.OutputTree = Place<OutputTreeView>(c.TabSheet1, 0, 0, 393, 449);
    c.OutputTree->setObjectName(QStringLiteral("OutputTree"));
    c.OutputTree->setItemDelegate(new OutputTreeDelegate(c.OutputTree));
    SetHint(c.OutputTree, QStringLiteral("双击可更改 [0/1] 的配置。"));
    KeepSelectionColours(c.OutputTree);

    // Lays out only the lines on screen, so a million-line preview costs no more than a short one.
    c.OutputMemo = Place<PreviewArea>(c.TabSheet2, 0, 0, 393, 449);
    c.OutputMemo->setObjectName(QStringLiteral("OutputMemo"));
    SetHint(c.OutputMemo, QStringLiteral("预览结果，有修改配置文件经验的可以自行设置。"));
    KeepSelectionColours(c.OutputMemo);
}

// The group and entry buttons with their name fields.
void BuildGroupBox3(MainFormControls& c) {
    c.GroupBox3 = Place<QGroupBox>(c.TabSheet3, 0, 0, 265, 169);
    c.GroupBox3->setTitle(QStringLiteral("分类功能区"));
    c.GroupNameEdit = Place<QLineEdit>(c.GroupBox3, 8, 16, 249, 21, QStringLiteral("分类名称"),
                                       QStringLiteral("主类或子类的名称"));
    c.AddGroupButton = Place<QPushButton>(c.GroupBox3, 16, 48, 73, 25, QStringLiteral("主类"),
                                          QStringLiteral("添加主类。如Set Item、Gems等。"));
    c.SubGroupButton = Place<QPushButton>(c.GroupBox3, 96, 48, 73, 25, QStringLiteral("子类"),
                                          QStringLiteral("包含物品代码的类，依附于主类之下。"));
    c.ChangeGroupButton = Place<QPushButton>(c.GroupBox3, 176, 48, 73, 25, QStringLiteral("修改"),
                                             QStringLiteral("更改类的名称"));
    c.ItemNameLabel = new QLabel(QStringLiteral("不重复的物品名称"), c.GroupBox3);
    c.ItemNameLabel->adjustSize();
    c.ItemNameLabel->move(16, 80);
    BoldLabel(c.GroupBox3, QStringLiteral("["), 8, 99);
    c.ItemNameEdit =
        Place<QLineEdit>(c.GroupBox3, 16, 96, 233, 21, QStringLiteral("不重复的物品名称"),
                         QStringLiteral("物品名称，不能重复，否则将自动跳过。"));
    BoldLabel(c.GroupBox3, QStringLiteral("]"), 252, 99);
    c.AddButton = Place<QPushButton>(
        c.GroupBox3, 16, 128, 73, 25, QStringLiteral("添加"),
        QStringLiteral("添加新的物品名称及代码，可以通过双击更改 [0/1] 的设置。"));
    c.ModifyButton =
        Place<QPushButton>(c.GroupBox3, 96, 128, 73, 25, QStringLiteral("修改"),
                           QStringLiteral("修改物品名称及代码，可以通过双击更改 [0/1] 的设置。"));
    c.DeleteButton = Place<QPushButton>(c.GroupBox3, 176, 128, 73, 25, QStringLiteral("删除"),
                                        QStringLiteral("删除选中的项目。"));
}

// The property boxes with the code, description and level fields.
void BuildGroupBox2(MainFormControls& c) {
    c.GroupBox2 = Place<QGroupBox>(c.TabSheet3, 0, 176, 265, 161);
    c.GroupBox2->setTitle(QStringLiteral("添加物品功能区"));
    c.CheckListBox1 = Place<CheckListBox>(c.GroupBox2, 8, 22, 121, 125);
    for (const PropertyKey& key : kPropertyKeys)
        c.CheckListBox1->AddLine(QString::fromStdString(BoxText(key)));
    c.CheckListBox1->SetFitRowsToHeight(true);  // all nine boxes in sight
    SetHint(c.CheckListBox1, QStringLiteral("手动添加时，选取你需要保存的代码项。"));
    BoldLabel(c.GroupBox2, QStringLiteral("Code=\""), 136, 20);
    c.CodeEdit = Place<QLineEdit>(c.GroupBox2, 182, 16, 35, 21);
    c.CodeEdit->setText(QStringLiteral("abc"));
    // At most three characters typed or pasted; the codes the program puts in are never cut.
    c.CodeEdit->setValidator(new SingleLineValidator(c.CodeEdit, 3));
    SetHint(c.CodeEdit, QStringLiteral("代码，最多3位"));
    BoldLabel(c.GroupBox2, QStringLiteral("\""), 218, 20);
    // Shows the bytes that are no GBK characters as the tree does (description_field.h).
    c.DesMemo = Place<DescriptionField>(c.GroupBox2, 136, 40, 121, 81);
    c.DesMemo->setPlainText(QStringLiteral("编辑物品描述"));
    SwallowEnter(c.DesMemo);
    for (QWidget* field :
         std::initializer_list<QWidget*>{c.GroupNameEdit, c.ItemNameEdit, c.CodeEdit, c.DesMemo})
        UndoFallThrough(field);
    c.DesMemo->setTabChangesFocus(true);
    c.LevelName = Place<QComboBox>(c.GroupBox2, 136, 126, 121, 21);
    for (std::string_view level : kLevelNames)
        c.LevelName->addItem(
            QString::fromLatin1(level.data(), static_cast<qsizetype>(level.size())));
    c.LevelName->setCurrentIndex(1);
    SetHint(c.LevelName, QStringLiteral("拾取物品的级别"));
}

// The item panel's fields start disabled, in their start-up colour.
void PrepareItemPanel(MainFormControls& c) {
    for (QWidget* field :
         std::initializer_list<QWidget*>{c.ItemNameEdit, c.CodeEdit, c.DesMemo, c.LevelName})
        StartUpColour(field);
    for (QWidget* field :
         std::initializer_list<QWidget*>{c.GroupNameEdit, c.ItemNameEdit, c.CodeEdit, c.DesMemo})
        SelectStartTextOnFocus(field);
    // Names have no length limit (Qt's default would cut them at 32,767 characters) and never
    // take a line break.
    for (QLineEdit* name : {c.GroupNameEdit, c.ItemNameEdit}) {
        name->setMaxLength(std::numeric_limits<int>::max());
        name->setValidator(new SingleLineValidator(name));
    }
    for (QWidget* control : std::initializer_list<QWidget*>{
             c.GroupNameEdit, c.AddGroupButton, c.SubGroupButton, c.ChangeGroupButton,
             c.ItemNameEdit, c.AddButton, c.ModifyButton, c.CheckListBox1, c.CodeEdit, c.DesMemo,
             c.LevelName})
        control->setEnabled(false);
}

// The filter field above the list, which makes room for it, and the buttons that tick or
// untick the lines shown.
void BuildCatalogueFilter(MainFormControls& c) {
    c.ItemsBox->setGeometry(0, 24, 265, 305);
    c.ItemsFilter = new CatalogueFilter(*c.ItemsBox, c.TabSheet4);
    c.ItemsFilter->setGeometry(0, 0, 265, 21);
    c.ItemsFilter->setObjectName(QStringLiteral("ItemsFilter"));
    SetHint(c.ItemsFilter, QStringLiteral("只显示含有所输入文字的物品，按 Esc 清除。"));
    c.TickAllButton = Place<QPushButton>(c.TabSheet4, 280, 240, 57, 25, QStringLiteral("全选"),
                                         QStringLiteral("勾选列表中显示的所有物品。"));
    c.TickNoneButton =
        Place<QPushButton>(c.TabSheet4, 280, 272, 57, 25, QStringLiteral("全不选"),
                           QStringLiteral("取消勾选所有物品，也包括筛选时未显示的。"));
    c.TickAllButton->setObjectName(QStringLiteral("TickAllButton"));
    c.TickNoneButton->setObjectName(QStringLiteral("TickNoneButton"));
    // Beside the buttons, between the picture and 全选: what batch add will take.
    c.TickCountLabel = new QLabel(c.TabSheet4);
    c.TickCountLabel->setGeometry(272, 152, 65, 84);
    c.TickCountLabel->setObjectName(QStringLiteral("TickCountLabel"));
    c.TickCountLabel->setWordWrap(true);
    c.TickCountLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
}

// The catalogue page: the list, the picture area and batch add.
void BuildCatalogue(MainFormControls& c) {
    c.ItemsBox = Place<CheckListBox>(c.TabSheet4, 0, 0, 265, 329);
    c.ItemsBox->setObjectName(QStringLiteral("ItemsBox"));
    for (std::size_t i = 0; i < ItemCatalogue::LineCount(); ++i) {
        const std::string_view line = ItemCatalogue::LineAt(i);
        c.ItemsBox->AddLine(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    }
    SetHint(c.ItemsBox, QStringLiteral("现有物品代码，可在添加后手动更改默认代码。"));
    c.StaticText1 = new QLabel(QStringLiteral("图像预览"), c.TabSheet4);
    c.StaticText1->setGeometry(272, 0, 52, 17);
    c.Bevel1 = Place<QFrame>(c.TabSheet4, 272, 24, 65, 121);
    c.Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    c.Image1 = Place<QLabel>(c.TabSheet4, 272, 24, 65, 121);
    c.Image1->setAlignment(Qt::AlignCenter);  // own size, centred, cut off, never scaled
    c.Image1->setScaledContents(false);
    c.BatchAdd = Place<QPushButton>(c.TabSheet4, 280, 304, 57, 25, QStringLiteral("批量添加"),
                                    QStringLiteral("将选中的物品批量添加到配置文件中。"));
    BuildCatalogueFilter(c);
}

// The right-hand column, at its place in the client area: PageControl2 and GroupBox4 stand in a
// splitter on a page that scrolls when the window is too short for it (ClientAreaLayout sizes
// it).
void BuildRightPanel(QWidget* client, MainFormControls& c) {
    c.RightPanel = Place<QScrollArea>(client, 400, 0, 353, 483);
    c.RightPanel->setObjectName(QStringLiteral("RightPanel"));
    c.RightPanel->setFrameShape(QFrame::NoFrame);
    c.RightPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    c.RightPanel->setFocusPolicy(Qt::NoFocus);  // no stop of its own in the keyboard order
    auto* page = new QWidget;
    page->resize(353, 483);
    c.RightPanel->setWidget(page);
    c.RightSplitter = new QSplitter(Qt::Vertical, page);
    c.RightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    c.RightSplitter->setGeometry(0, 0, 353, 481);
    c.RightSplitter->setHandleWidth(7);  // the gap between the two at the default size
    c.RightSplitter->setChildrenCollapsible(false);
}

// The message area and the status bar, which also holds the find bar.
void BuildMessages(QMainWindow& window, QWidget* column, MainFormControls& c) {
    c.GroupBox4 = Place<QGroupBox>(column, 0, 376, 353, 105);
    c.GroupBox4->setTitle(QStringLiteral("系统信息"));
    c.MessageMemo = Place<QPlainTextEdit>(c.GroupBox4, 0, 16, 353, 89);
    c.MessageMemo->setReadOnly(true);
    c.MessageMemo->setTabChangesFocus(true);
    c.MessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    c.MessageMemo->setPlainText(QStringLiteral("新添加了图像预览功能。"));
    StartUpColour(c.MessageMemo);

    c.StatusBar1 = window.statusBar();
    c.StatusBar1->setFixedHeight(19);
    c.StatusBar1->setSizeGripEnabled(true);

    // The find bar lives in the status bar, right of its messages, and takes no room while
    // hidden.
    c.FindBar1 = new FindBar(c.StatusBar1);
    c.FindBar1->hide();
    c.StatusBar1->addPermanentWidget(c.FindBar1);
    // How many rows are selected, left of the find bar, while there are several.
    c.SelectedRowsLabel = new QLabel(c.StatusBar1);
    c.SelectedRowsLabel->setObjectName(QStringLiteral("SelectedRowsLabel"));
    c.SelectedRowsLabel->hide();
    c.StatusBar1->insertPermanentWidget(0, c.SelectedRowsLabel);
}

// The controls go by their names, for tests and accessibility tools.
void NameControls(MainFormControls& c) {
    const std::pair<QWidget*, const char*> names[] = {
        {c.GroupBox3, "GroupBox3"},
        {c.GroupBox2, "GroupBox2"},
        {c.GroupBox4, "GroupBox4"},
        {c.GroupNameEdit, "GroupNameEdit"},
        {c.AddGroupButton, "AddGroupButton"},
        {c.SubGroupButton, "SubGroupButton"},
        {c.ChangeGroupButton, "ChangeGroupButton"},
        {c.ItemNameEdit, "ItemNameEdit"},
        {c.AddButton, "AddButton"},
        {c.ModifyButton, "ModifyButton"},
        {c.DeleteButton, "DeleteButton"},
        {c.CheckListBox1, "CheckListBox1"},
        {c.CodeEdit, "CodeEdit"},
        {c.DesMemo, "DesMemo"},
        {c.LevelName, "LevelName"},
        {c.StaticText1, "StaticText1"},
        {c.Bevel1, "Bevel1"},
        {c.Image1, "Image1"},
        {c.BatchAdd, "BatchAdd"},
        {c.MessageMemo, "MessageMemo"},
    };
    for (const auto& [widget, name] : names) widget->setObjectName(QString::fromLatin1(name));
}

// Keyboard order inside each container. The item panel's follows its reading order: each name
// field before the buttons that use it, the property boxes before the fields they enable.
void SetTabOrder(MainFormControls& c) {
    QWidget::setTabOrder(c.PageControl1, c.PageControl2);
    QWidget::setTabOrder(c.PageControl2, c.MessageMemo);
    QWidget* const panel[] = {c.GroupNameEdit,     c.AddGroupButton, c.SubGroupButton,
                              c.ChangeGroupButton, c.ItemNameEdit,   c.AddButton,
                              c.ModifyButton,      c.DeleteButton,   c.CheckListBox1,
                              c.CodeEdit,          c.DesMemo,        c.LevelName};
    for (std::size_t i = 1; i < std::size(panel); ++i) QWidget::setTabOrder(panel[i - 1], panel[i]);
    QWidget::setTabOrder(c.BatchAdd, c.ItemsBox);
    QWidget::setTabOrder(c.ItemsBox, c.ItemsFilter);
    QWidget::setTabOrder(c.ItemsFilter, c.TickAllButton);
    QWidget::setTabOrder(c.TickAllButton, c.TickNoneButton);
}

}  // namespace

void BuildControls(QMainWindow& window, MainFormControls& c) {
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    BuildDocumentPages(client, c);
    BuildRightPanel(client, c);
    c.PageControl2 = PageControl(
        c.RightSplitter, 0, 0, 353, 369, QStringLiteral("PageControl2"),
        {{&c.TabSheet3, QStringLiteral("手动添加")}, {&c.TabSheet4, QStringLiteral("选择添加")}});
    BuildGroupBox3(c);
    BuildGroupBox2(c);
    PrepareItemPanel(c);
    BuildCatalogue(c);
    BuildMessages(window, c.RightSplitter, c);
    // The catalogue takes the column's extra height, the message area keeps its own.
    c.RightSplitter->addWidget(c.PageControl2);
    c.RightSplitter->addWidget(c.GroupBox4);
    c.RightSplitter->setStretchFactor(0, 1);
    c.RightSplitter->setStretchFactor(1, 0);
    c.PageControl2->setMinimumHeight(369);  // the item panel and the catalogue seen whole
    c.GroupBox4->setMinimumHeight(57);      // its title and two lines

    c.PageControl1->setCurrentIndex(0);
    c.PageControl2->setCurrentIndex(1);
    c.OutputMemo->SetText(EncodeGbk(u"预览结果"));
    NameControls(c);
    SetTabOrder(c);
    new ClientAreaLayout(*client, c);  // owned by the client area
}

namespace {

void BuildFileMenu(QMainWindow& window, MainFormControls& c, RecentFiles& recentFiles) {
    c.MenuFile = window.menuBar()->addMenu(QStringLiteral("文件(&F)"));
    c.MenuFile->setObjectName(QStringLiteral("MenuFile"));
    c.MenuRecent =
        new RecentFilesMenu(QStringLiteral("最近打开的文件(&R)"), recentFiles, c.MenuFile);
    c.MenuRecent->setObjectName(QStringLiteral("MenuRecent"));
}

void BuildEditMenu(QMainWindow& window, MainFormControls& c) {
    c.MenuEdit = window.menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    c.MenuEdit->setObjectName(QStringLiteral("MenuEdit"));
}

}  // namespace

void BuildMenu(QMainWindow& window, MainFormControls& c, RecentFiles& recentFiles) {
    BuildFileMenu(window, c, recentFiles);
    BuildEditMenu(window, c);
}

}  // namespace gw
