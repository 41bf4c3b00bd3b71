#pragma once

#include <QListWidget>
#include <QSet>

namespace gw {

// A list of lines with a tick each and an enabled state each. A disabled entry is drawn grey
// with an inactive check square and cannot be ticked by the mouse or the Space key, but it can
// still become the current entry, and the program can still tick it.
class CheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CheckListBox(QWidget* parent = nullptr);

    void AddLine(const QString& text);
    int LineCount() const { return count(); }
    bool IsTicked(int row) const;
    // A program tick: no checkToggled follows.
    void SetTicked(int row, bool ticked);
    bool IsEntryEnabled(int row) const;
    void SetEntryEnabled(int row, bool enabled);
    // The current line, or -1 while none has been made current.
    int CurrentLine() const;
    // With fitting on, the rows share the list's height, so every line shows without scrolling.
    void SetFitRowsToHeight(bool fit);
    bool FitsRowsToHeight() const { return fitRows_; }
    int FittedRowHeight() const;

signals:
    // The user ticked or unticked an enabled entry.
    void checkToggled(int row);
    // A double-click or Space on a disabled entry (which the user cannot tick).
    void disabledEntryActivated(int row);
    void keyReleased();
    void mouseReleased();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool OnCheckSquare(int row, const QPoint& position) const;
    void ToggleByUser(int row);

    bool fitRows_ = false;
    QSet<int> pressedKeys_;  // keys pressed in this list whose release is still to come
};

}  // namespace gw
