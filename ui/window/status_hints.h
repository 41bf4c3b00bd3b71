#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QStatusBar;
class QWidget;

namespace gw {

// A control's hint: the text the status bar shows while the pointer is over it. Qt's own
// status tips do not fit (a disabled control still sends its tip, and no enclosing control's
// tip is used), so the hint is a property of the control that StatusHints reads.
// A long hint may also be given laid out for its tooltip (tip: the same text in several lines);
// the status bar, one line high, shows hint.
void SetHint(QWidget* control, const QString& hint, const QString& tip = {});

// The hint for the widget under the pointer in window (nullptr: outside): a disabled control
// counts as its enclosing box; a control without a hint shows the one of its nearest enclosing
// control that has one; empty when none has one.
QString HintFor(const QWidget* window, QWidget* underPointer);

// Keeps the status bar showing the hint under the pointer, refreshed whenever the program is
// idle (Qt has no idle signal, and a 0 ms timer would spin: the event dispatcher's
// aboutToBlock is the hook). The same hint is the tooltip of the control under the pointer,
// decided the same way, so that the two never disagree.
class StatusHints : public QObject {
public:
    StatusHints(QWidget& window, QStatusBar& bar);
    // Takes a message of the program off the bar and shows the hint under the pointer again.
    void ClearMessage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Update();

    QWidget& window_;
    QStatusBar& bar_;
    QString shown_;
};

}  // namespace gw
