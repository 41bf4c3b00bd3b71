/*
 * Builds a one-row bar with a label, a field and three buttons, and turns keys and clicks into the
 * findNext, findPrevious and closeRequested signals. The search itself is left to whoever listens.
 * The event filter on the field catches Return and Enter before the line edit can handle them.
 * Escape reaches the bar's own keyPressEvent, and the widgets are public so the window can reach
 * them.
 */
#include "ui/find/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace gw {

namespace {

QToolButton* BarButton(QWidget* parent, const QString& text, const QString& toolTip) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(toolTip);
    // A click leaves the focus in the field, so that Return goes on searching.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FindBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    FindLabel = new QLabel(QStringLiteral("查找内容:"), this);
    FindField = new QLineEdit(this);
    FindField->setObjectName(QStringLiteral("FindField"));
    FindField->setFixedWidth(160);
    FindField->setClearButtonEnabled(false);
    FindLabel->setBuddy(FindField);
    NextButton = BarButton(this, QStringLiteral("下一个"), QStringLiteral("查找下一个 (F3)"));
    PreviousButton =
        BarButton(this, QStringLiteral("上一个"), QStringLiteral("查找上一个 (Shift+F3)"));
    CloseButton = BarButton(this, QStringLiteral("×"), QStringLiteral("关闭查找栏 (Esc)"));
    CloseButton->setAutoRaise(true);
    NextButton->setObjectName(QStringLiteral("FindNextButton"));
    PreviousButton->setObjectName(QStringLiteral("FindPreviousButton"));
    CloseButton->setObjectName(QStringLiteral("FindCloseButton"));
    layout->addWidget(FindLabel);
    layout->addWidget(FindField);
    layout->addWidget(NextButton);
    layout->addWidget(PreviousButton);
    layout->addWidget(CloseButton);

    // The bar filters the field's events, so it sees each key press before the line edit does.
    FindField->installEventFilter(this);
    connect(NextButton, &QToolButton::clicked, this, &FindBar::findNext);
    connect(PreviousButton, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(CloseButton, &QToolButton::clicked, this, &FindBar::closeRequested);
}

QString FindBar::Text() const { return FindField->text(); }

void FindBar::SetText(const QString& text) { FindField->setText(text); }

void FindBar::FocusField() {
    FindField->setFocus(Qt::ShortcutFocusReason);
    FindField->selectAll();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FindField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Only Shift is tested, so Ctrl+Return also counts as next.
            if (key->modifiers() & Qt::ShiftModifier)
                emit findPrevious();
            else
                emit findNext();
            // Consumed here, so the field never handles this Return itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    // Reached from the field and the buttons, which leave Escape to their parent.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        emit closeRequested();
        event->accept();
        return;
    }
    // The base class ignores the key, so it travels on to the parent widget.
    QWidget::keyPressEvent(event);
}

}  // namespace gw
