#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <vector>

#include "editing/property_lines.h"

class QAction;
class QMenu;
class QWidget;

namespace gw {

// The row commands of the tree (添加, 修改, 删除, 复制, 剪切, 粘贴, 设置属性 ▸, 展开全部,
// 折叠全部), built once from the window's table of them: the tree's context menu, the same items in
// the 编辑 menu, and the keys that work while the tree has the focus. Each item runs its command's
// handler; before a menu opens, each item is enabled as its command would act.
class TreeContextMenu : public QObject {
    Q_OBJECT
public:
    enum class Item { Add, Modify, Delete, Copy, Cut, Paste, ExpandAll, CollapseAll };

    // One row of the window's table of row commands.
    struct Command {
        Item item;
        const char* name;  // the object name of its context menu item
        QString text;      // with its Alt letter, the same in both menus
        QKeySequence key;  // works while the tree has the focus; empty for none
        bool inEditMenu;   // also an item of the 编辑 menu
        bool separatorBefore;
        std::function<void()> run;
        std::function<bool()> acts;  // whether it would act now
    };
    // 设置属性 ▸, which stands in front of the command before, between separators.
    struct PropertyCommands {
        Item before;
        std::function<void(const PropertySetting&)> set;
        std::function<bool(const PropertySetting&)> sets;
    };

    TreeContextMenu(QWidget* tree, const std::vector<Command>& commands, PropertyCommands property);

    // Puts the commands that are inEditMenu, and 设置属性 ▸, into menu in front of before,
    // between separators; they are enabled as in the context menu each time menu opens.
    void AddToMenu(QMenu* menu, QAction* before);

    // Enables each item as its command would act and shows the menu at global, without waiting
    // for it to close.
    void Popup(const QPoint& global);
    QMenu* Menu() const { return menu_; }
    QAction* Action(Item item) const;
    // The item of the 编辑 menu, null before AddToMenu or for a command not in it.
    QAction* EditMenuAction(Item item) const;
    QMenu* PropertyMenu() const { return propertyMenu_; }
    QMenu* EditPropertyMenu() const { return editPropertyMenu_; }
    void UpdateStates();

private:
    QAction* MakeItem(QMenu* menu, const Command& command);
    QMenu* MakePropertyMenu(QMenu* menu);

    std::vector<Command> commands_;
    PropertyCommands property_;
    QMenu* menu_ = nullptr;
    QMenu* propertyMenu_ = nullptr;
    QMenu* editPropertyMenu_ = nullptr;
    std::vector<std::pair<Item, QAction*>> items_;
    std::vector<std::pair<Item, QAction*>> editItems_;
    std::vector<std::pair<PropertySetting, QAction*>> settings_;
};

}  // namespace gw
