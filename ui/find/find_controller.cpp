#include "ui/find/find_controller.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QTabWidget>
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "catalogue/item_catalogue.h"
#include "editing/find_text_index.h"
#include "ui/catalogue/check_list_box.h"
#include "ui/find/find_bar.h"
#include "ui/preview/preview_area.h"
#include "ui/text/gbk_codec.h"
#include "ui/tree/output_tree_view.h"

namespace gw {

FindController::FindController(QMainWindow& window, const Controls& controls, ConfigTree& tree,
                               std::function<void(Node*)> selectNode,
                               std::function<void()> showPicture)
    : window_(window),
      c_(controls),
      index_(std::make_unique<FindTextIndex>(tree)),
      selectNode_(std::move(selectNode)),
      showPicture_(std::move(showPicture)) {
    // What is searched follows the control the user last worked in, the find bar aside. The
    // window owns the controller as a member, so this ends before its controls go.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == &window_ && !c_.FindBar1->isAncestorOf(now)) lastFocus_ = now;
    });
}

FindController::~FindController() = default;

void FindController::Open() {
    QWidget* focus = QApplication::focusWidget();
    if (c_.FindBar1->isHidden()) {
        if (focus && !c_.FindBar1->isAncestorOf(focus)) focusBeforeFind_ = focus;
        foundIn_.reset();
        c_.FindBar1->show();
        // The status bar's own layout knows the room it needs around the bar.
        const int needed = c_.StatusBar1->layout()
                               ? c_.StatusBar1->layout()->totalSizeHint().height()
                               : c_.FindBar1->sizeHint().height() + 5;
        barGrowth_ = std::max(0, needed - c_.StatusBar1->height());
        if (barGrowth_ > 0) {
            c_.StatusBar1->setFixedHeight(c_.StatusBar1->height() + barGrowth_);
            window_.resize(window_.width(), window_.height() + barGrowth_);
        }
    }
    if (!lastSearched_.isEmpty()) c_.FindBar1->SetText(lastSearched_);
    c_.FindBar1->FocusField();
}

void FindController::Close() {
    if (c_.FindBar1->isHidden()) return;
    c_.FindBar1->hide();
    if (barGrowth_ > 0) {
        c_.StatusBar1->setFixedHeight(c_.StatusBar1->height() - barGrowth_);
        window_.layout()->activate();  // lowers the window's minimum height before it shrinks
        window_.resize(window_.width(), window_.height() - barGrowth_);
        barGrowth_ = 0;
    }
    QWidget* found = foundIn_ ? WidgetOf(*foundIn_) : nullptr;
    foundIn_.reset();
    if (found && found->isVisible())
        found->setFocus(Qt::OtherFocusReason);
    else if (focusBeforeFind_ && focusBeforeFind_->isVisible())
        focusBeforeFind_->setFocus(Qt::OtherFocusReason);
    else if (lastFocus_ && lastFocus_->isVisible())
        lastFocus_->setFocus(Qt::OtherFocusReason);
    focusBeforeFind_ = nullptr;
}

void FindController::FindNext() { Find(SearchDirection::Forward); }

void FindController::FindPrevious() { Find(SearchDirection::Backward); }

FindController::Target FindController::CurrentTarget() const {
    if (lastFocus_ == c_.ItemsBox && c_.ItemsBox->isVisible()) return Target::Catalogue;
    return c_.PageControl1->currentIndex() == 1 ? Target::Preview : Target::Tree;
}

QWidget* FindController::WidgetOf(Target target) const {
    switch (target) {
        case Target::Tree: return c_.OutputTree;
        case Target::Preview: return c_.OutputMemo;
        case Target::Catalogue: return c_.ItemsBox;
    }
    return nullptr;
}

void FindController::Find(SearchDirection direction) {
    const QString typed = c_.FindBar1->Text();
    if (typed.isEmpty()) {
        // Nothing to look for yet: F3 and Shift+F3 open the bar, as Ctrl+F does.
        if (c_.FindBar1->isHidden()) return Open();
        c_.StatusBar1->showMessage(QStringLiteral("请输入要查找的内容。"));
        return;
    }
    lastSearched_ = typed;
    const SearchText text(EncodeGbk(typed));
    bool wrapped = false;
    bool found = false;
    const Target target = CurrentTarget();
    // A character that GBK cannot hold stands nowhere in the document ("?" would match).
    if (!FirstUnencodable(typed)) {
        switch (target) {
            case Target::Tree: found = FindInTree(text, direction, wrapped); break;
            case Target::Preview: found = FindInPreview(text, direction, wrapped); break;
            case Target::Catalogue: found = FindInCatalogue(text, direction, wrapped); break;
        }
    }
    if (found) {
        foundIn_ = target;
        // F3 without the bar: the keys act on what was found at once, as after Escape.
        QWidget* place = WidgetOf(target);
        if (c_.FindBar1->isHidden() && place->isVisible()) place->setFocus(Qt::OtherFocusReason);
    }
    if (!found)
        c_.StatusBar1->showMessage(QStringLiteral("找不到“%1”。").arg(typed));
    else if (wrapped)
        c_.StatusBar1->showMessage(direction == SearchDirection::Forward
                                       ? QStringLiteral("已到达末尾，从头继续查找。")
                                       : QStringLiteral("已到达开头，从末尾继续查找。"));
    else
        c_.StatusBar1->clearMessage();
}

bool FindController::FindInTree(const SearchText& text, SearchDirection direction, bool& wrapped) {
    const Node* from = c_.OutputTree->CurrentRowNode();
    const std::optional<NodeMatch> match = index_->Find(from, text, direction);
    if (!match) return false;
    wrapped = match->wrapped;
    selectNode_(match->node);
    return true;
}

bool FindController::FindInPreview(const SearchText& text, SearchDirection direction,
                                   bool& wrapped) {
    const auto [start, end] = c_.OutputMemo->SelectionBytes();
    // Forward from behind the selection, backward from before it, so that a match just found
    // is passed over.
    const TextPlace from = direction == SearchDirection::Forward ? end : start;
    const std::optional<LineMatch> match = FindInLines(
        text, c_.OutputMemo->DisplayLineCount(),
        [this](std::size_t i) { return c_.OutputMemo->DisplayLine(i); }, from.line, from.offset,
        direction);
    if (!match) return false;
    wrapped = match->wrapped;
    c_.OutputMemo->SelectBytes(match->line, match->offset, match->offset + text.Size());
    return true;
}

bool FindController::FindInCatalogue(const SearchText& text, SearchDirection direction,
                                     bool& wrapped) {
    const int current = c_.ItemsBox->CurrentLine();
    const auto count = static_cast<std::size_t>(c_.ItemsBox->LineCount());
    const bool forward = direction == SearchDirection::Forward;
    // From behind the current line (before it, backward); with none, from the first (last) line.
    std::size_t line = forward ? 0 : count - 1;
    std::size_t offset = forward ? 0 : std::string_view::npos;
    if (current >= 0) {
        line = static_cast<std::size_t>(current);
        offset = forward ? std::string_view::npos : 0;
    }
    // Lines the catalogue filter hides are not searched.
    const auto lineAt = [this](std::size_t i) {
        return c_.ItemsBox->isRowHidden(static_cast<int>(i)) ? std::string_view()
                                                             : ItemCatalogue::LineAt(i);
    };
    const std::optional<LineMatch> match =
        FindInLines(text, count, lineAt, line, offset, direction);
    if (!match) return false;
    wrapped = match->wrapped;
    c_.ItemsBox->setCurrentRow(static_cast<int>(match->line));
    c_.ItemsBox->scrollToItem(c_.ItemsBox->currentItem());
    showPicture_();
    return true;
}

}  // namespace gw
