#pragma once

#include <QKeySequence>
#include <QList>

class QKeyEvent;
class QWidget;

// The keys that the editor's text fields treat in their own way.
namespace gw {

// Undo is Ctrl+Z; redo is Ctrl+Y and Ctrl+Shift+Z, whichever of them the platform names.
bool IsUndoKey(const QKeyEvent* event);
bool IsRedoKey(const QKeyEvent* event);
QList<QKeySequence> RedoShortcuts();

// In the field the Enter key inserts nothing (the description); a pasted line break still
// arrives.
void SwallowEnter(QWidget* field);

// Ctrl+Z and Ctrl+Y in a single-line or plain text field undo and redo its own typing first;
// when it has nothing to undo (redo), they reach the window's 撤销 and 重做 instead of doing
// nothing.
void UndoFallThrough(QWidget* field);

}  // namespace gw
