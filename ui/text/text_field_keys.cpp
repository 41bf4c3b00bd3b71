/*
 * Installs event filters parented to their field, so each filter is deleted with the field.
 * EnterSwallower eats Return and Enter presses. UndoFilter answers the ShortcutOverride that comes
 * before a key press. Accepting it gives Ctrl+Z or Ctrl+Y to the field while the field can still
 * undo or redo. Ignoring it lets the window's shortcut fire instead.
 */
#include "ui/text/text_field_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace gw {

namespace {

class EnterSwallower : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

class UndoFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = IsUndoKey(key);
        const bool redo = IsRedoKey(key);
        // Returning false lets any other key go its normal way.
        if (!undo && !redo) return false;
        bool available = false;
        if (auto* line = qobject_cast<QLineEdit*>(watched))
            available = undo ? line->isUndoAvailable() : line->isRedoAvailable();
        else if (auto* text = qobject_cast<QPlainTextEdit*>(watched))
            available =
                undo ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable();
        if (available) {
            event->accept();  // the field's own
            return true;
        }
        event->ignore();
        return true;  // not the field's: the window's shortcut runs
    }
};

}  // namespace

bool IsUndoKey(const QKeyEvent* event) { return event->matches(QKeySequence::Undo); }

bool IsRedoKey(const QKeyEvent* event) {
    // The keypad flag is masked off so that it does not spoil the comparison. Ctrl+Y and
    // Ctrl+Shift+Z are checked by hand, beside whichever one QKeySequence::Redo names.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return event->matches(QKeySequence::Redo) ||
           (event->key() == Qt::Key_Y && mods == Qt::ControlModifier) ||
           (event->key() == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier));
}

// These are the two redo keys that IsRedoKey checks by hand.
QList<QKeySequence> RedoShortcuts() {
    return {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
}

void SwallowEnter(QWidget* field) { field->installEventFilter(new EnterSwallower(field)); }

void UndoFallThrough(QWidget* field) { field->installEventFilter(new UndoFilter(field)); }

}  // namespace gw
