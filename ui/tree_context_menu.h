#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <vector>

#include "editing/property_lines.h"

class QAction;
class QMenu;
class QWidget;

namespace gw {

// The tree's context menu (添加, 修改, 删除, 复制, 剪切, 粘贴, 设置属性 ▸, 展开全部, 折叠全部) and
// the keys of the tree's commands (Delete, Ctrl+C, Ctrl+X, Ctrl+V), which work while the tree
// has the focus. Each item runs the window's handler for its command; the menu asks before it
// opens which commands would act and enables only those.
class TreeContextMenu : public QObject {
    Q_OBJECT
public:
    enum class Item { Add, Modify, Delete, Copy, Cut, Paste, ExpandAll, CollapseAll };

    struct Commands {
        std::function<void(Item)> run;
        std::function<void(const PropertySetting&)> setProperty;
        // Whether the command would act now.
        std::function<bool(Item)> acts;
        std::function<bool(const PropertySetting&)> setsProperty;
    };

    TreeContextMenu(QWidget* tree, Commands commands);

    // Enables each item as its command would act and shows the menu at global, without waiting
    // for it to close.
    void Popup(const QPoint& global);
    QMenu* Menu() const { return menu_; }
    QAction* Action(Item item) const;
    QMenu* PropertyMenu() const { return propertyMenu_; }

private:
    void UpdateStates();

    Commands commands_;
    QMenu* menu_ = nullptr;
    QMenu* propertyMenu_ = nullptr;
    std::vector<std::pair<Item, QAction*>> items_;
    std::vector<std::pair<PropertySetting, QAction*>> settings_;
};

}  // namespace gw
