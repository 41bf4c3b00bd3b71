#include "ui/check/problems_panel.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "ui/text/gbk_codec.h"

namespace gw {
namespace {

// Return on a finding goes to its row, as a double-click does.
class FindingList : public QTreeView {
public:
    using QTreeView::QTreeView;
    std::function<void(const QModelIndex&)> activate;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            currentIndex().isValid()) {
            activate(currentIndex());
            return;
        }
        QTreeView::keyPressEvent(event);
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

// The findings in file order, a row each, kept as the check keeps them: the line numbers (the
// row's and the one its message names) are made when a row is painted, so that an insertion
// above moves no row of the model.
class ProblemsPanel::Model : public QAbstractTableModel {
public:
    struct Row {
        const Node* owner;
        FileCheck::Kept kept;
    };

    explicit Model(ConfigTree& tree, QObject* parent) : QAbstractTableModel(parent), tree_(tree) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("行") : QStringLiteral("问题");
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Between a change of the tree and the Refresh after it, the rows may name lines that
        // are gone: nothing is read then.
        if (!index.isValid() || index.row() >= rowCount() || !check_ ||
            check_->Version() != version_)
            return {};
        const FileCheck::Kept& k = rows_[static_cast<std::size_t>(index.row())].kept;
        if (index.column() == 0) {
            if (role == Qt::DisplayRole) return tree_.AbsoluteIndex(k.row) + 1;
            if (role == Qt::DecorationRole) return KindIcon(k.kind);
            if (role == Qt::TextAlignmentRole)
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            return {};
        }
        if (role == Qt::DisplayRole) return DecodeGbk(At(index.row()).message);
        return {};
    }

    Finding At(int row) const {
        return FileCheck::Resolve(
            rows_[static_cast<std::size_t>(row)].kept,
            [this](const Node* node) { return tree_.AbsoluteIndex(node) + 1; });
    }
    const std::vector<Row>& Rows() const { return rows_; }

    // Every row anew, from a check of the whole tree: numbered in one walk.
    void Reset(const FileCheck& check) {
        beginResetModel();
        check_ = &check;
        version_ = check.Version();
        rows_.clear();
        for (auto& [owner, kept] : check.AllKept()) rows_.push_back({owner, std::move(kept)});
        std::unordered_map<const Node*, int> numbers;
        for (const Row& row : rows_) numbers.emplace(row.kept.row, 0);
        if (!numbers.empty()) {
            int index = 0;
            tree_.ForEachInPreorder(nullptr, [&](const Node* node) {
                if (const auto it = numbers.find(node); it != numbers.end()) it->second = index;
                ++index;
            });
        }
        std::stable_sort(rows_.begin(), rows_.end(), [&](const Row& a, const Row& b) {
            return std::pair(numbers.at(a.kept.row), static_cast<int>(a.kept.kind)) <
                   std::pair(numbers.at(b.kept.row), static_cast<int>(b.kept.kind));
        });
        endResetModel();
    }

    // The rows of the owners a change touched go, and their findings as they are now come in
    // at their places in file order; the other rows stay as they are.
    void Follow(const FileCheck& check, const FileCheck::Changes& changes) {
        check_ = &check;
        std::unordered_set<const Node*> drop(changes.touched.begin(), changes.touched.end());
        drop.insert(changes.gone.begin(), changes.gone.end());
        // From the back, a run of rows at a time. The rows' nodes are not read: some are gone.
        for (int end = rowCount(); end > 0;) {
            if (!drop.count(rows_[static_cast<std::size_t>(end - 1)].owner)) {
                --end;
                continue;
            }
            int first = end - 1;
            while (first > 0 && drop.count(rows_[static_cast<std::size_t>(first - 1)].owner))
                --first;
            beginRemoveRows({}, first, end - 1);
            rows_.erase(rows_.begin() + first, rows_.begin() + end);
            endRemoveRows();
            end = first;
        }
        // The rows left name lines of the tree: the view may read them again.
        version_ = check.Version();
        for (const Node* owner : changes.touched) {
            for (FileCheck::Kept& k : check.KeptFor(owner)) {
                const std::pair key(tree_.AbsoluteIndex(k.row), static_cast<int>(k.kind));
                const auto at = std::upper_bound(
                    rows_.begin(), rows_.end(), key, [this](const auto& key, const Row& row) {
                        return key < std::pair(tree_.AbsoluteIndex(row.kept.row),
                                               static_cast<int>(row.kept.kind));
                    });
                const int row = static_cast<int>(at - rows_.begin());
                beginInsertRows({}, row, row);
                rows_.insert(at, Row{owner, std::move(k)});
                endInsertRows();
            }
        }
        // Rows below a line that came or went show other numbers now; the view asks again for
        // the rows it shows only.
        if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
    }

private:
    ConfigTree& tree_;
    const FileCheck* check_ = nullptr;
    std::uint64_t version_ = 0;  // of the check when the rows were brought up to date
    std::vector<Row> rows_;
};

ProblemsPanel::ProblemsPanel(QWidget* parent, ConfigTree& tree, Hooks hooks)
    : QDockWidget(QStringLiteral("问题（0）"), parent),
      tree_(tree),
      hooks_(std::move(hooks)),
      model_(new Model(tree, this)) {
    setObjectName(QStringLiteral("ProblemsPanel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto* list = new FindingList(this);
    list_ = list;
    list_->setObjectName(QStringLiteral("ProblemsList"));
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list->activate = [this](const QModelIndex& index) { GoToRow(index.row()); };
    connect(list_, &QTreeView::doubleClicked, this,
            [this](const QModelIndex& index) { GoToRow(index.row()); });
    connect(list_, &QWidget::customContextMenuRequested, this, &ProblemsPanel::ShowMenu);
    setWidget(list_);
    hide();
}

ProblemsPanel::~ProblemsPanel() = default;

void ProblemsPanel::Start() {
    if (!check_) check_ = std::make_unique<FileCheck>(tree_);
}

int ProblemsPanel::CurrentRow() const {
    return list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
}

void ProblemsPanel::Open() {
    Start();
    Refresh();
    show();
    raise();
    list_->setFocus();
    if (CurrentRow() < 0 && model_->rowCount()) list_->setCurrentIndex(model_->index(0, 0));
}

void ProblemsPanel::Refresh() {
    if (!check_ || check_->Version() == shownVersion_) return;
    const bool first = shownVersion_ == 0;
    shownVersion_ = check_->Version();
    const int row = CurrentRow();
    const FileCheck::Changes changes = check_->TakeChanges();
    if (changes.all || first)
        model_->Reset(*check_);
    else
        model_->Follow(*check_, changes);
    // The place in the list stays where it was, as far as the list still reaches.
    if (row >= 0 && !list_->currentIndex().isValid() && model_->rowCount())
        list_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), 0));
    setWindowTitle(QStringLiteral("问题（%1）").arg(model_->rowCount()));
}

std::vector<Finding> ProblemsPanel::Shown() const {
    std::vector<Finding> shown;
    shown.reserve(static_cast<std::size_t>(model_->rowCount()));
    for (int row = 0; row < model_->rowCount(); ++row) shown.push_back(model_->At(row));
    return shown;
}

void ProblemsPanel::GoToRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    hooks_.goTo(model_->Rows()[static_cast<std::size_t>(row)].kept.row);
}

void ProblemsPanel::GoToNext(int step) {
    if (isHidden() || !check_) Open();
    const int count = model_->rowCount();
    if (count == 0) return;
    const int row = CurrentRow() >= 0 ? CurrentRow() : (step > 0 ? -1 : count);
    const int next = ((row + step) % count + count) % count;
    list_->setCurrentIndex(model_->index(next, 0));
    GoToRow(next);
}

int ProblemsPanel::MisreadCount() {
    Start();
    Refresh();
    const auto& rows = model_->Rows();
    return static_cast<int>(std::count_if(
        rows.begin(), rows.end(), [](const Model::Row& r) { return Misreads(r.kept.kind); }));
}

void ProblemsPanel::ShowMenu(const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    const int row = index.isValid() ? index.row() : -1;
    const auto& rows = model_->Rows();
    QMenu menu(this);
    QAction* fixOne = menu.addAction(QStringLiteral("修复(&F)"));
    fixOne->setObjectName(QStringLiteral("FixFinding"));
    fixOne->setEnabled(row >= 0 && rows[static_cast<std::size_t>(row)].kept.fix.has_value());
    QAction* fixAll = menu.addAction(QStringLiteral("全部修复(&A)"));
    fixAll->setObjectName(QStringLiteral("FixAllFindings"));
    fixAll->setEnabled(std::any_of(rows.begin(), rows.end(),
                                   [](const Model::Row& r) { return r.kept.fix.has_value(); }));
    QAction* chosen = menu.exec(list_->viewport()->mapToGlobal(at));
    // The list is what the tree is: every change since it was made has refreshed it.
    if (chosen == fixOne)
        hooks_.fix({model_->At(row)});
    else if (chosen == fixAll)
        hooks_.fix(Shown());
}

}  // namespace gw
