/*
 * Builds the tree's context menu, and on request the same items in another menu, from a table of
 * commands. Each item calls its command's run. UpdateStates enables each item by its command's
 * acts and each property setting by sets. The 设置属性 submenu goes in front of the command whose item
 * is property.before. Keys are separate widget-scoped actions on the tree itself.
 */
#include "ui/tree/tree_context_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace gw {

TreeContextMenu::TreeContextMenu(QWidget* tree, const std::vector<Command>& commands,
                                 PropertyCommands property)
    : QObject(tree), commands_(commands), property_(std::move(property)) {
    // Parented to the tree, as this object is, so both are destroyed with it.
    menu_ = new QMenu(tree);
    menu_->setObjectName(QStringLiteral("TreeContextMenu"));
    for (const Command& command : commands_) {
        if (command.separatorBefore) menu_->addSeparator();
        // The submenu comes ahead of this command's own item, with the separator below setting it
        // apart from that item.
        if (command.item == property_.before) {
            propertyMenu_ = MakePropertyMenu(menu_);
            menu_->addMenu(propertyMenu_);
            propertyMenu_->setObjectName(QStringLiteral("TreeSetProperty"));
            menu_->addSeparator();
        }
        QAction* action = MakeItem(menu_, command);
        menu_->addAction(action);
        action->setObjectName(QString::fromLatin1(command.name));
        // Action searches this list and returns the first action stored for an item.
        items_.emplace_back(command.item, action);
        if (command.key.isEmpty()) continue;
        // A key of the tree's own runs the command while the tree has the focus, whatever the
        // menus last showed; the command itself tests whether it can act.
        auto* key = new QAction(tree);
        key->setShortcut(command.key);
        key->setShortcutContext(Qt::WidgetShortcut);
        tree->addAction(key);
        // run is copied into the lambda; the connection's context is this object, so it is dropped
        // when this object is destroyed.
        connect(key, &QAction::triggered, this, [run = command.run] { run(); });
    }
}

QAction* TreeContextMenu::MakeItem(QMenu* menu, const Command& command) {
    auto* action = new QAction(command.text, menu);
    connect(action, &QAction::triggered, this, [run = command.run] { run(); });
    if (!command.key.isEmpty()) {
        // Shown beside the item; the key itself is the tree's (see the constructor).
        action->setShortcut(command.key);
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    return action;
}

QMenu* TreeContextMenu::MakePropertyMenu(QMenu* menu) {
    auto* sub = new QMenu(QStringLiteral("设置属性(&S)"), menu);
    for (const PropertySetting& setting : PropertySettings()) {
        QAction* action = sub->addAction(QString::fromStdString(setting.line));
        // Each call adds its own actions to settings_, so with the edit menu built, every setting
        // appears there twice and UpdateStates enables both copies.
        connect(action, &QAction::triggered, this, [this, setting] { property_.set(setting); });
        settings_.emplace_back(setting, action);
    }
    return sub;
}

void TreeContextMenu::AddToMenu(QMenu* menu, QAction* before) {
    for (const Command& command : commands_) {
        if (!command.inEditMenu) continue;
        // No separator before the first inserted item; the closing one after the loop parts the
        // block from before.
        if (command.separatorBefore && !editItems_.empty()) menu->insertSeparator(before);
        if (command.item == property_.before) {
            editPropertyMenu_ = MakePropertyMenu(menu);
            editPropertyMenu_->setObjectName(QStringLiteral("EditSetProperty"));
            menu->insertMenu(before, editPropertyMenu_);
            menu->insertSeparator(before);
        }
        QAction* action = MakeItem(menu, command);
        action->setObjectName(QStringLiteral("Edit") + QString::fromLatin1(command.name));
        menu->insertAction(before, action);
        editItems_.emplace_back(command.item, action);
    }
    menu->insertSeparator(before);
    // Refreshes the enabled states each time the edit menu opens, as Popup does for the context
    // menu.
    connect(menu, &QMenu::aboutToShow, this, &TreeContextMenu::UpdateStates);
}

QAction* TreeContextMenu::Action(Item item) const {
    for (const auto& [which, action] : items_)
        if (which == item) return action;
    return nullptr;
}

QAction* TreeContextMenu::EditMenuAction(Item item) const {
    for (const auto& [which, action] : editItems_)
        if (which == item) return action;
    return nullptr;
}

void TreeContextMenu::UpdateStates() {
    for (const Command& command : commands_) {
        // acts is asked once per command, and that answer enables the command's item in both
        // menus.
        const bool acts = command.acts();
        if (QAction* action = Action(command.item)) action->setEnabled(acts);
        if (QAction* action = EditMenuAction(command.item)) action->setEnabled(acts);
    }
    bool anySetting = false;
    for (const auto& [setting, action] : settings_) {
        action->setEnabled(property_.sets(setting));
        // If sets rejects every setting, 设置属性 itself is disabled in both menus.
        anySetting = anySetting || action->isEnabled();
    }
    propertyMenu_->menuAction()->setEnabled(anySetting);
    if (editPropertyMenu_) editPropertyMenu_->menuAction()->setEnabled(anySetting);
}

void TreeContextMenu::Popup(const QPoint& global) {
    // States are set just before showing; popup returns at once rather than waiting for a choice.
    UpdateStates();
    menu_->popup(global);
}

}  // namespace gw
