#pragma once

class QMainWindow;

namespace gw {

struct MainFormControls;
class RecentFiles;

// Builds every control of the main window into controls, at its place, with its caption,
// initial text, hint and start-up state, and the keyboard order; the find bar starts hidden in
// the status bar. The tree view gets no model here.
void BuildControls(QMainWindow& window, MainFormControls& controls);
// The menu bar's two menus, 文件 (holding nothing yet) and 编辑, and the recent files' submenu;
// the window puts the commands into them from its table (TMainForm::BuildMenuCommands).
void BuildMenu(QMainWindow& window, MainFormControls& controls, RecentFiles& recentFiles);

}  // namespace gw
