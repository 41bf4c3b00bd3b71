#pragma once

class QMainWindow;

namespace gw {

struct MainFormControls;
class RecentFiles;

// Builds every control of the main window into controls, at its place, with its caption,
// initial text, hint and start-up state, and the keyboard order; the find bar starts hidden in
// the status bar. The tree view gets no model here.
void BuildControls(QMainWindow& window, MainFormControls& controls);
// The menu bar: 文件 with its commands and the recent files, 编辑 with undo, redo and find, and
// 退出.
void BuildMenu(QMainWindow& window, MainFormControls& controls, RecentFiles& recentFiles);

}  // namespace gw
