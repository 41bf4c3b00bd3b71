#pragma once

#include <QRect>
#include <QSize>
#include <memory>

class QSettings;
class QWidget;

namespace gw {

// The program's settings file, where QSettings keeps a user's settings:
// $XDG_CONFIG_HOME/grabwell/IniEditor.conf (without XDG_CONFIG_HOME,
// ~/.config/grabwell/IniEditor.conf), organisation and application as in the desktop id
// org.grabwell.IniEditor. It holds the window's place and the recent files, nothing of the
// document. A file that cannot be read or written is no error and shows no box: what it would
// hold is then only remembered while the program runs.
std::unique_ptr<QSettings> OpenProgramSettings();
// Whether the settings just read or written reached the file.
bool SettingsWorked(const QSettings& settings);

// Where the window opens: where it was when it was last closed (maximised again if it was); a
// place that no longer fits inside the available area of a screen now connected is moved
// inside the screen it overlaps most (made smaller when the screen is). Without such a place,
// at defaultSize, centred on the primary screen and made smaller when the screen is. It is the
// window's frame, title bar included, that is placed inside the screen: as soon as the window
// system tells the frame's size, after the window is shown, the window is moved and made
// smaller where its frame reaches outside.
void PlaceWindow(QWidget& window, QSize defaultSize);
// Keeps the window's place for the next start.
void RememberWindowPlace(const QWidget& window);
// The message area's height as the user set it by its splitter, kept with the window's place;
// 0 while the user has not (the message area then has its default height).
int RememberedMessagesHeight();
void RememberMessagesHeight(int height);

// size made to fit into available, but not smaller than minimum, centred in it (at its top left
// corner when even the minimum is larger).
QRect FitIntoArea(QSize size, QSize minimum, const QRect& available);
// rect moved inside available, and made smaller (not below minimum) where it is larger.
QRect MoveIntoArea(const QRect& rect, QSize minimum, const QRect& available);

}  // namespace gw
