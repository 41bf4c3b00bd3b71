#include "ui/window/client_area_layout.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>
#include <utility>

#include "ui/catalogue/check_list_box.h"
#include "ui/preview/preview_area.h"
#include "ui/tree/output_tree_view.h"
#include "ui/window/main_form_controls.h"

namespace gw {

namespace {

// The fixed layout at the default size.
constexpr QSize kPages{401, 481};        // PageControl1
constexpr QSize kPageContent{393, 449};  // OutputTree and OutputMemo on their pages
constexpr int kRightColumnX = 400;       // PageControl2 and GroupBox4 overlap the pages by one
constexpr int kRightColumnWidth = 353;
constexpr int kMessagesHeight = 105;  // GroupBox4, 7 below PageControl2
constexpr int kMessageMemoTop = 16;
constexpr int kCatalogueTop = 24;  // ItemsBox on its page, below the filter field
constexpr QSize kCatalogue{265, 305};
// The client area's bottom edge lies this far below the controls.
constexpr int kBottomMargin = ClientAreaLayout::kDefaultSize.height() - kPages.height();
// The smallest document pages: as tall as PageControl2, so that the item panel and the
// catalogue are always seen whole, and wide enough for a tree of 193 pixels.
constexpr QSize kMinimumPages{201, 369};

}  // namespace

ClientAreaLayout::ClientAreaLayout(QWidget& client, MainFormControls& controls)
    : QObject(&client), client_(client), c_(controls) {
    client_.setMinimumSize(MinimumSize());
    client_.installEventFilter(this);
    // A control of the right-hand column that gets the focus (the Tab key) comes into view
    // whole, not only the line its cursor is on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && c_.RightPanel->widget()->isAncestorOf(now)) ShowWhole(now);
    });
    connect(c_.RightSplitter, &QSplitter::splitterMoved, this, [this] {
        messagesHeight_ = c_.GroupBox4->height();
        Arrange();
    });
    Arrange();
}

void ClientAreaLayout::ShowWhole(QWidget* control) {
    QWidget* page = c_.RightPanel->widget();
    const QRect rect(control->mapTo(page, QPoint(0, 0)), control->size());
    // Its bottom edge first, then its top edge, which wins when the control is taller.
    c_.RightPanel->ensureVisible(rect.center().x(), rect.bottom() + 1, 0, 0);
    c_.RightPanel->ensureVisible(rect.center().x(), rect.top(), 0, 0);
}

void ClientAreaLayout::SetMessagesHeight(int height) {
    messagesHeight_ = std::max(height, 0);
    Arrange();
}

int ClientAreaLayout::ScrollBarWidth() const {
    return c_.RightPanel->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                               c_.RightPanel->verticalScrollBar());
}

QSize ClientAreaLayout::MinimumSize() const {
    // The right-hand column keeps its width and takes its scroll bar beside it.
    return {kMinimumPages.width() - 1 + kRightColumnWidth + ScrollBarWidth(),
            kMinimumPages.height() + kBottomMargin};
}

bool ClientAreaLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &client_ && event->type() == QEvent::Resize) Arrange();
    return QObject::eventFilter(watched, event);
}

void ClientAreaLayout::Arrange() {
    const QSize size = client_.size().expandedTo(MinimumSize());
    const int extraWidth = size.width() - kDefaultSize.width();

    // The right-hand column: its content is at least as tall as at the default size; shorter
    // client areas scroll it.
    const int columnHeight = std::max(size.height(), kDefaultSize.height());
    const bool scrolls = columnHeight > size.height();
    const int columnWidth = kRightColumnWidth + (scrolls ? ScrollBarWidth() : 0);
    const int columnX = std::min(kRightColumnX + extraWidth, size.width() - columnWidth);
    c_.RightPanel->setGeometry(columnX, 0, columnWidth, size.height());
    c_.RightPanel->widget()->resize(kRightColumnWidth, columnHeight);
    // The catalogue takes the column's extra height; the message area keeps its default height
    // or the one the user gave it, as far as the catalogue keeps its own.
    const int splitterHeight = columnHeight - kBottomMargin;
    const int handle = c_.RightSplitter->handleWidth();
    const int pagesHeight = c_.PageControl2->minimumHeight();
    const int messagesHeight =
        std::clamp(messagesHeight_ > 0 ? messagesHeight_ : kMessagesHeight,
                   c_.GroupBox4->minimumHeight(), splitterHeight - handle - pagesHeight);
    c_.RightSplitter->setGeometry(0, 0, kRightColumnWidth, splitterHeight);
    c_.RightSplitter->setSizes({splitterHeight - handle - messagesHeight, messagesHeight});
    c_.MessageMemo->setGeometry(0, kMessageMemoTop, kRightColumnWidth,
                                messagesHeight - kMessageMemoTop);
    // On the catalogue page the list grows, and the buttons at its foot move down with it.
    const int catalogueExtra = splitterHeight - handle - messagesHeight - pagesHeight;
    c_.ItemsBox->resize(kCatalogue.width(), kCatalogue.height() + catalogueExtra);
    for (const auto& [button, top] : {std::pair<QWidget*, int>{c_.TickAllButton, 240},
                                      {c_.TickNoneButton, 272},
                                      {c_.BatchAdd, 304}})
        button->move(button->x(), top + catalogueExtra);

    // The document pages take the rest, up to the column they overlap by one pixel.
    const QSize pages(columnX + kPages.width() - kRightColumnX, size.height() - kBottomMargin);
    c_.PageControl1->setGeometry(0, 0, pages.width(), pages.height());
    const QSize content = kPageContent + (pages - kPages);
    c_.OutputTree->resize(content);
    c_.OutputMemo->resize(content);
}

}  // namespace gw
