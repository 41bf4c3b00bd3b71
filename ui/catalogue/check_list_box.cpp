#include "ui/catalogue/check_list_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <algorithm>

namespace gw {

namespace {

constexpr int kEnabledRole = Qt::UserRole + 1;

// The check square in the colours of the palette, over the style's own: the frame between the
// text and the base colour, the tick in the text colour. Styles derive their frame from the
// window colour, which a dark theme makes as dark as the base, so the squares vanished.
void DrawCheckSquare(QPainter& painter, const QRect& square, const QStyleOptionViewItem& option) {
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QColor base = option.palette.color(group, QPalette::Base);
    const QColor text = option.palette.color(group, QPalette::Text);
    const QColor frame = QColor::fromRgbF((text.redF() * 2 + base.redF()) / 3,
                                          (text.greenF() * 2 + base.greenF()) / 3,
                                          (text.blueF() * 2 + base.blueF()) / 3);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(square, base);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(square.adjusted(0, 0, -1, -1));
    if (option.checkState == Qt::Checked) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPen tick(text, std::max(1.5, square.width() / 7.0));
        painter.setPen(tick);
        const QRectF in = QRectF(square).adjusted(3, 3, -3, -3);
        const QPointF points[] = {{in.left(), in.center().y()},
                                  {in.left() + in.width() * 0.4, in.bottom()},
                                  {in.right(), in.top()}};
        painter.drawPolyline(points, 3);
    }
    painter.restore();
}

// Draws a disabled entry as the style draws a disabled item: grey text and an inactive check
// square. The entries themselves stay enabled for the view, so they can become current.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(kEnabledRole).toBool()) {
            option->state &= ~QStyle::State_Enabled;
            option->palette.setCurrentColorGroup(QPalette::Disabled);
        }
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) return;
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        DrawCheckSquare(
            *painter,
            style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget), opt);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const auto* box = static_cast<const CheckListBox*>(parent());
        if (box->FitsRowsToHeight()) size.setHeight(box->FittedRowHeight());
        return size;
    }
};

}  // namespace

CheckListBox::CheckListBox(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new EntryDelegate(this));
    setSelectionMode(SingleSelection);
    setUniformItemSizes(true);
}

void CheckListBox::SetFitRowsToHeight(bool fit) {
    fitRows_ = fit;
    if (fit) setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scheduleDelayedItemsLayout();
}

int CheckListBox::FittedRowHeight() const {
    // The frame's inside, which the viewport fills once shown: a list on a page not yet shown
    // has not laid its viewport out.
    return std::max(1, contentsRect().height() / std::max(1, count()));
}

void CheckListBox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    if (fitRows_) scheduleDelayedItemsLayout();  // the rows follow the new height
}

void CheckListBox::AddLine(const QString& text) {
    auto* item = new QListWidgetItem(text);
    // Ticking is handled here, not by Qt, so that disabled entries refuse it.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setData(Qt::CheckStateRole, Qt::Unchecked);
    item->setData(kEnabledRole, true);
    addItem(item);
}

bool CheckListBox::IsTicked(int row) const {
    return item(row)->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CheckListBox::SetTicked(int row, bool ticked) {
    item(row)->setData(Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
}

bool CheckListBox::IsEntryEnabled(int row) const { return item(row)->data(kEnabledRole).toBool(); }

void CheckListBox::SetEntryEnabled(int row, bool enabled) {
    item(row)->setData(kEnabledRole, enabled);
}

int CheckListBox::CurrentLine() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void CheckListBox::ToggleByUser(int row) {
    if (row < 0 || !isEnabled() || !IsEntryEnabled(row)) return;
    SetTicked(row, !IsTicked(row));
    emit checkToggled(row);
}

bool CheckListBox::OnCheckSquare(int row, const QPoint& position) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(model()->index(row, 0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect square =
        style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return square.contains(position);
}

void CheckListBox::focusInEvent(QFocusEvent* event) {
    // Qt makes the first row current when a list gets the focus with none; here no line is
    // current until the user picks one.
    const bool hadCurrent = currentIndex().isValid();
    QListWidget::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
}

void CheckListBox::keyPressEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) pressedKeys_.insert(event->key());
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        const int row = CurrentLine();
        if (row >= 0 && !IsEntryEnabled(row))
            emit disabledEntryActivated(row);
        else
            ToggleByUser(row);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void CheckListBox::keyReleaseEvent(QKeyEvent* event) {
    QListWidget::keyReleaseEvent(event);
    // Only the release of a key pressed here counts: the Return that closed a box raised from
    // this list must not raise it again on its way up.
    if (!pressedKeys_.contains(event->key())) return;
    if (!event->isAutoRepeat()) pressedKeys_.remove(event->key());
    emit keyReleased();
}

void CheckListBox::focusOutEvent(QFocusEvent* event) {
    pressedKeys_.clear();  // their releases go elsewhere
    QListWidget::focusOutEvent(event);
}

void CheckListBox::mousePressEvent(QMouseEvent* event) {
    QListWidget::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() == Qt::LeftButton && index.isValid() &&
        OnCheckSquare(index.row(), position))
        ToggleByUser(index.row());
}

void CheckListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    emit mouseReleased();
}

void CheckListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double-click on the check square is a second toggle, as two clicks would be.
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() == Qt::LeftButton && index.isValid() && !IsEntryEnabled(index.row()))
        emit disabledEntryActivated(index.row());
    else if (event->button() == Qt::LeftButton && index.isValid() &&
             OnCheckSquare(index.row(), position))
        ToggleByUser(index.row());
    else
        QListWidget::mouseDoubleClickEvent(event);
}

}  // namespace gw
