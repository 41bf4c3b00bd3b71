#pragma once

#include <QMenu>
#include <QStringList>

namespace gw {

// The files last opened, newest first, at most kMaximum, kept in the program's settings file
// (window_settings.h), so that another window and the next start find them. While that file
// cannot be read or written, the list lives on in this object's memory.
class RecentFiles {
public:
    static constexpr qsizetype kMaximum = 10;

    // The list as the settings file holds it now (another window may have changed it), or as
    // it was last known when the file is out of reach.
    QStringList Paths();
    // path becomes the newest; an older place of it goes.
    void Add(const QString& path);
    void Remove(const QString& path);
    void Clear();

private:
    void Store(QStringList paths);

    QStringList paths_;
    bool fileBehind_ = false;  // the settings file did not take the last change
};

// 文件 › 最近打开的文件(&R): "&1 PATH" to "1&0 PATH", newest first, then 清除列表(&C). It is
// filled afresh each time it opens. A file that no longer exists is drawn as a disabled
// entry, but can still be chosen, so that the window can offer to take it off the list.
class RecentFilesMenu : public QMenu {
    Q_OBJECT
public:
    RecentFilesMenu(const QString& title, RecentFiles& files, QWidget* parent);

    // Fills the menu from the list as it is now.
    void Refill();
    // Whether the entry is drawn disabled for a file that no longer exists.
    static bool ShowsMissing(const QAction* entry);

signals:
    void fileChosen(const QString& path);
    void clearChosen();

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

private:
    RecentFiles& files_;
};

}  // namespace gw
