#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace gw {

// The find bar: a single-line field for the search text with buttons for the next and the
// previous match and one that closes the bar. In the field Return asks for the next match and
// Shift+Return for the previous one; Escape anywhere in the bar asks to close it. The bar only
// asks: the window decides what is searched and shows the match.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    // Gives the field the focus with its whole text selected.
    void FocusField();

    QLabel* FindLabel = nullptr;
    QLineEdit* FindField = nullptr;
    QToolButton* NextButton = nullptr;
    QToolButton* PreviousButton = nullptr;
    QToolButton* CloseButton = nullptr;

signals:
    void findNext();
    void findPrevious();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace gw
