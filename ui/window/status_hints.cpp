#include "ui/window/status_hints.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QStatusBar>
#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace gw {

namespace {
const char* const kHintProperty = "hint";
const char* const kTipProperty = "hintTip";

// The control whose hint counts for the widget under the pointer, or null.
const QWidget* HintOwner(const QWidget* window, QWidget* under) {
    if (!under || under->window() != window) return nullptr;
    for (QWidget* widget = under; widget && widget != window; widget = widget->parentWidget()) {
        if (!widget->isEnabled()) continue;
        if (widget->property(kHintProperty).isValid()) return widget;
    }
    return nullptr;
}

}  // namespace

void SetHint(QWidget* control, const QString& hint, const QString& tip) {
    control->setProperty(kHintProperty, hint);
    control->setProperty(kTipProperty, tip.isEmpty() ? QVariant() : QVariant(tip));
}

QString HintFor(const QWidget* window, QWidget* under) {
    const QWidget* owner = HintOwner(window, under);
    return owner ? owner->property(kHintProperty).toString() : QString();
}

StatusHints::StatusHints(QWidget& window, QStatusBar& bar)
    : QObject(&window), window_(window), bar_(bar) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &StatusHints::Update);
    // Qt asks the widget under the pointer for its tooltip, and its parents after it; the
    // first of them in this window is answered here, and none of them is asked again.
    qApp->installEventFilter(this);
}

bool StatusHints::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != &window_) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    // The innermost control there, disabled ones included: those count as their box.
    QWidget* under = widget->childAt(help->pos());
    const QWidget* owner = HintOwner(&window_, under ? under : widget);
    const QVariant tip = owner ? owner->property(kTipProperty) : QVariant();
    const QString hint = tip.isValid() ? tip.toString()
                         : owner       ? owner->property(kHintProperty).toString()
                                       : QString();
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), hint, widget);
    return true;
}

void StatusHints::ClearMessage() {
    bar_.clearMessage();
    shown_.clear();
    Update();
}

void StatusHints::Update() {
    const QString hint = HintFor(&window_, QApplication::widgetAt(QCursor::pos()));
    if (hint == shown_) return;
    shown_ = hint;
    if (hint.isEmpty())
        bar_.clearMessage();
    else
        bar_.showMessage(hint);
}

}  // namespace gw
