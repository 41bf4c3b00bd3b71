#pragma once

#include <QDockWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/file_check.h"

class QModelIndex;
class QTreeView;

namespace gw {

class ConfigTree;
class Node;

// 问题: the findings of the file check, docked under the tree: a kind icon, the line number
// and the message of each, "问题（N）" in the title. The check starts the first time it is
// asked for (检查文件, or a Save) and from then on follows every change of the tree; Refresh
// shows what changed since the list was last brought up to date, after each command of the
// window: the rows of the entries and lines the change touched go and come, the others stay
// (their line numbers are read when they are painted).
class ProblemsPanel : public QDockWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(Node*)> goTo;                       // makes the row current
        std::function<void(const std::vector<Finding>&)> fix;  // fixes them in one step
    };
    ProblemsPanel(QWidget* parent, ConfigTree& tree, Hooks hooks);
    ~ProblemsPanel() override;

    // 检查文件: shows the list with the focus in it.
    void Open();
    // The list shows the findings of the tree as it is now (nothing while no check runs).
    void Refresh();
    // F8 and Shift+F8: the finding after (step 1) or before (step -1) the current one, wrapping
    // round, becomes current and its row too. Opens the list first.
    void GoToNext(int step);
    // The findings of kinds 1 to 4, the check started if it was not running.
    int MisreadCount();
    // Whether the tree changed since the list was made (a command that is about to run may
    // replace the document first: the preview's typing applied).
    bool Stale() const { return check_ && check_->Version() != shownVersion_; }
    // What the list shows, in its order (costs every row: for fixing them all, and tests).
    std::vector<Finding> Shown() const;

    class Model;

private:
    void Start();
    void GoToRow(int row);
    void ShowMenu(const QPoint& at);
    int CurrentRow() const;

    ConfigTree& tree_;
    Hooks hooks_;
    std::unique_ptr<FileCheck> check_;
    std::uint64_t shownVersion_ = 0;
    Model* model_;
    QTreeView* list_;
};

}  // namespace gw
