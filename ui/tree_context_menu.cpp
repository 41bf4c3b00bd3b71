/*
 * Builds the tree's context menu from a fixed table of commands and wires each action to the
 * Commands handlers. A submenu of property settings sits before the expand and collapse entries.
 * The actions are kept in items_ and settings_, so that UpdateStates can ask the acts and
 * setsProperty callbacks, just before each popup, which ones to enable. Each command with a
 * standard key also gets a second action, added to the tree widget itself, that runs the same
 * handler.
 */
#include "ui/tree_context_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace gw {

TreeContextMenu::TreeContextMenu(QWidget* tree, Commands commands)
    : QObject(tree), commands_(std::move(commands)) {
    menu_ = new QMenu(tree);
    menu_->setObjectName(QStringLiteral("TreeContextMenu"));
    struct Entry {
        Item item;
        const char* name;
        QString caption;
        QKeySequence key;
    };
    // Table order is menu order: the loop below places the separators and the property submenu by
    // matching Copy and ExpandAll, so moving those entries moves them as well.
    const Entry entries[] = {
        {Item::Add, "TreeAdd", QStringLiteral("添加(&A)"), {}},
        {Item::Modify, "TreeModify", QStringLiteral("修改(&M)"), {}},
        {Item::Delete, "TreeDelete", QStringLiteral("删除(&D)"), QKeySequence::Delete},
        {Item::Copy, "TreeCopy", QStringLiteral("复制(&C)"), QKeySequence::Copy},
        {Item::Cut, "TreeCut", QStringLiteral("剪切(&T)"), QKeySequence::Cut},
        {Item::Paste, "TreePaste", QStringLiteral("粘贴(&P)"), QKeySequence::Paste},
        {Item::ExpandAll, "TreeExpandAll", QStringLiteral("展开全部(&E)"), {}},
        {Item::CollapseAll, "TreeCollapseAll", QStringLiteral("折叠全部(&L)"), {}},
    };
    for (const Entry& entry : entries) {
        if (entry.item == Item::Copy || entry.item == Item::ExpandAll) menu_->addSeparator();
        if (entry.item == Item::ExpandAll) {
            propertyMenu_ = menu_->addMenu(QStringLiteral("设置属性(&S)"));
            propertyMenu_->setObjectName(QStringLiteral("TreeSetProperty"));
            for (const PropertySetting& setting : PropertySettings()) {
                QAction* action = propertyMenu_->addAction(QString::fromStdString(setting.line));
                // The lambda captures setting by value, so each action keeps its own copy of the
                // setting it applies.
                connect(action, &QAction::triggered, this,
                        [this, setting] { commands_.setProperty(setting); });
                settings_.emplace_back(setting, action);
            }
            menu_->addSeparator();
        }
        QAction* action = menu_->addAction(entry.caption);
        action->setObjectName(QString::fromLatin1(entry.name));
        connect(action, &QAction::triggered, this,
                [this, item = entry.item] { commands_.run(item); });
        items_.emplace_back(entry.item, action);
        if (entry.key.isEmpty()) continue;
        // The menu shows the key; a key of the tree's own runs the command while the tree has
        // the focus, whatever the menu last showed.
        action->setShortcut(entry.key);
        action->setShortcutContext(Qt::WidgetShortcut);
        // This action belongs to the tree, so the key works while the menu is closed. Both actions
        // use WidgetShortcut, so each reacts only while its own widget has the focus.
        auto* key = new QAction(tree);
        key->setShortcut(entry.key);
        key->setShortcutContext(Qt::WidgetShortcut);
        tree->addAction(key);
        connect(key, &QAction::triggered, this, [this, item = entry.item] { commands_.run(item); });
    }
}

QAction* TreeContextMenu::Action(Item item) const {
    for (const auto& [which, action] : items_)
        if (which == item) return action;
    return nullptr;
}

void TreeContextMenu::UpdateStates() {
    for (const auto& [item, action] : items_) action->setEnabled(commands_.acts(item));
    bool anySetting = false;
    for (const auto& [setting, action] : settings_) {
        action->setEnabled(commands_.setsProperty(setting));
        anySetting = anySetting || action->isEnabled();
    }
    // The submenu's entry is greyed out when none of its settings would apply.
    propertyMenu_->menuAction()->setEnabled(anySetting);
}

void TreeContextMenu::Popup(const QPoint& global) {
    UpdateStates();
    menu_->popup(global);
}

}  // namespace gw
