/*
 * Shows in the status bar the hint stored as a property on the widget under the mouse pointer, or
 * on its nearest enabled ancestor inside the window. StatusHints checks each time the event loop
 * is about to wait. It touches the bar only when the hint differs from the one last shown, and
 * clears it when there is none.
 */
#include "ui/status_hints.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QStatusBar>
#include <QVariant>
#include <QWidget>

namespace gw {

namespace {
const char* const kHintProperty = "hint";
}  // namespace

void SetHint(QWidget* control, const QString& hint) { control->setProperty(kHintProperty, hint); }

QString HintFor(const QWidget* window, QWidget* under) {
    // A null widget, or one in another top-level window, gives no hint.
    if (!under || under->window() != window) return {};
    // The window itself is never asked. A disabled widget is passed over for its parent, and the
    // first valid property wins even when it is empty.
    for (QWidget* widget = under; widget && widget != window; widget = widget->parentWidget()) {
        if (!widget->isEnabled()) continue;
        const QVariant hint = widget->property(kHintProperty);
        if (hint.isValid()) return hint.toString();
    }
    return {};
}

StatusHints::StatusHints(QWidget& window, QStatusBar& bar)
    : QObject(&window), window_(window), bar_(bar) {
    // Without an event dispatcher no connection is made and the bar never follows the pointer.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &StatusHints::Update);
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
