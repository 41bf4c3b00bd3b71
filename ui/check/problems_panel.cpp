#include "ui/check/problems_panel.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

#include "ui/text/gbk_codec.h"

namespace gw {
namespace {

// Return on a finding goes to its row, as a double-click does.
class FindingList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    std::function<void(QTreeWidgetItem*)> activate;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
            activate(currentItem());
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
};

// What the module would misread is an error; the rest are warnings, and bytes of no
// character a note.
QIcon KindIcon(FindingKind kind) {
    QStyle* style = QApplication::style();
    if (Misreads(kind)) return style->standardIcon(QStyle::SP_MessageBoxCritical);
    if (kind == FindingKind::NotGbk) return style->standardIcon(QStyle::SP_MessageBoxInformation);
    return style->standardIcon(QStyle::SP_MessageBoxWarning);
}

}  // namespace

ProblemsPanel::ProblemsPanel(QWidget* parent, ConfigTree& tree, Hooks hooks)
    : QDockWidget(QStringLiteral("问题（0）"), parent), tree_(tree), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("ProblemsPanel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto* list = new FindingList(this);
    list_ = list;
    list_->setObjectName(QStringLiteral("ProblemsList"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("行"), QStringLiteral("问题")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list->activate = [this](QTreeWidgetItem* item) { GoToItem(item); };
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { GoToItem(item); });
    connect(list_, &QWidget::customContextMenuRequested, this, &ProblemsPanel::ShowMenu);
    setWidget(list_);
    hide();
}

ProblemsPanel::~ProblemsPanel() = default;

void ProblemsPanel::Start() {
    if (!check_) check_ = std::make_unique<FileCheck>(tree_);
}

void ProblemsPanel::Open() {
    Start();
    Refresh();
    show();
    raise();
    list_->setFocus();
    if (!list_->currentItem() && list_->topLevelItemCount())
        list_->setCurrentItem(list_->topLevelItem(0));
}

void ProblemsPanel::Refresh() {
    if (!check_ || check_->Version() == shownVersion_) return;
    shownVersion_ = check_->Version();
    const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    shown_ = check_->Findings();
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(shown_.size()));
    for (const Finding& finding : shown_) {
        auto* item =
            new QTreeWidgetItem({QString::number(finding.line), DecodeGbk(finding.message)});
        item->setIcon(0, KindIcon(finding.kind));
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    list_->addTopLevelItems(items);
    // The place in the list stays where it was, as far as the list still reaches.
    if (row >= 0 && !items.isEmpty())
        list_->setCurrentItem(items[std::min<qsizetype>(row, items.size() - 1)]);
    setWindowTitle(QStringLiteral("问题（%1）").arg(shown_.size()));
}

void ProblemsPanel::GoToItem(QTreeWidgetItem* item) {
    const int row = list_->indexOfTopLevelItem(item);
    if (row < 0 || row >= static_cast<int>(shown_.size())) return;
    hooks_.goTo(shown_[static_cast<std::size_t>(row)].row);
}

void ProblemsPanel::GoToNext(int step) {
    if (isHidden() || !check_) Open();
    const int count = list_->topLevelItemCount();
    if (count == 0) return;
    const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem())
                                         : (step > 0 ? -1 : count);
    QTreeWidgetItem* item = list_->topLevelItem(((row + step) % count + count) % count);
    list_->setCurrentItem(item);
    GoToItem(item);
}

int ProblemsPanel::MisreadCount() {
    Start();
    Refresh();
    return static_cast<int>(std::count_if(shown_.begin(), shown_.end(),
                                          [](const Finding& f) { return Misreads(f.kind); }));
}

void ProblemsPanel::ShowMenu(const QPoint& at) {
    QTreeWidgetItem* item = list_->itemAt(at);
    const int row = item ? list_->indexOfTopLevelItem(item) : -1;
    QMenu menu(this);
    QAction* fixOne = menu.addAction(QStringLiteral("修复(&F)"));
    fixOne->setObjectName(QStringLiteral("FixFinding"));
    fixOne->setEnabled(row >= 0 && shown_[static_cast<std::size_t>(row)].fix.has_value());
    QAction* fixAll = menu.addAction(QStringLiteral("全部修复(&A)"));
    fixAll->setObjectName(QStringLiteral("FixAllFindings"));
    fixAll->setEnabled(std::any_of(shown_.begin(), shown_.end(),
                                   [](const Finding& f) { return f.fix.has_value(); }));
    QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(at));
    // The list is what the tree is: every change since it was made has refreshed it.
    if (chosen == fixOne)
        hooks_.fix({shown_[static_cast<std::size_t>(row)]});
    else if (chosen == fixAll)
        hooks_.fix(shown_);
}

}  // namespace gw
