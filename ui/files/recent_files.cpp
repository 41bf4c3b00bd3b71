/*
 * Keeps a newest-first list of file paths in the program's settings under one key, plus an
 * in-memory copy that stands in whenever the settings could not be read or written. Add, Remove
 * and Clear each read the current list through Paths and write the whole list back through Store.
 * Store records in fileBehind_ whether the settings took the write, and Paths checks that flag
 * before reading. The menu rebuilds its entries from Paths each time it is about to show, and
 * marks paths that do not exist so that initStyleOption can draw them dimmed.
 */
#include "ui/files/recent_files.h"

#include <QFileInfo>
#include <QSettings>
#include <QStyleOptionMenuItem>
#include <memory>

#include "ui/window/window_settings.h"

namespace gw {

namespace {

const char* const kPathsKey = "RecentFiles/Paths";
const char* const kMissingProperty = "missingFile";

// Each path once, none empty, at most the maximum.
QStringList Cleaned(const QStringList& paths) {
    QStringList cleaned;
    for (const QString& path : paths) {
        if (path.isEmpty() || cleaned.contains(path)) continue;
        cleaned << path;
        // Skipped empties and duplicates do not count towards the limit: twelve distinct paths
        // keep the first ten.
        if (cleaned.size() == RecentFiles::kMaximum) break;
    }
    return cleaned;
}

// "&1 PATH" to "&9 PATH", then "1&0 PATH"; an "&" of the path shows as itself.
QString EntryText(qsizetype position, QString path) {
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const QString number =
        position < 9 ? QStringLiteral("&%1").arg(position + 1) : QStringLiteral("1&0");
    return number + QLatin1Char(' ') + path;
}

}  // namespace

QStringList RecentFiles::Paths() {
    // What this object remembers wins while the file did not take it.
    if (fileBehind_) return paths_;
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    const QStringList stored = settings->value(kPathsKey).toStringList();
    // A failed read keeps the last known paths_. A good read is cleaned, so a list changed
    // elsewhere still keeps the rules.
    if (SettingsWorked(*settings)) paths_ = Cleaned(stored);
    return paths_;
}

void RecentFiles::Add(const QString& path) {
    QStringList paths = Paths();
    if (!paths.isEmpty() && paths.front() == path) return;  // nothing to write
    paths.removeAll(path);
    paths.prepend(path);
    // Cleaned trims to kMaximum, so adding an eleventh path to a full list drops the oldest.
    Store(Cleaned(paths));
}

void RecentFiles::Remove(const QString& path) {
    QStringList paths = Paths();
    paths.removeAll(path);
    Store(paths);
}

void RecentFiles::Clear() { Store({}); }

void RecentFiles::Store(QStringList paths) {
    paths_ = std::move(paths);
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    // An empty list removes the key instead of storing an empty value.
    if (paths_.isEmpty())
        settings->remove(kPathsKey);
    else
        settings->setValue(kPathsKey, paths_);
    settings->sync();
    // Set only after sync, so a later Paths returns paths_ rather than settings that lack this
    // change. The next successful Store clears it again.
    fileBehind_ = !SettingsWorked(*settings);
}

RecentFilesMenu::RecentFilesMenu(const QString& title, RecentFiles& files, QWidget* parent)
    : QMenu(title, parent), files_(files) {
    // Refilled on every opening, so changes made by another window and the existence checks are
    // current.
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::Refill);
    Refill();
}

void RecentFilesMenu::Refill() {
    clear();
    const QStringList paths = files_.Paths();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        QAction* entry = addAction(EntryText(i, path));
        entry->setData(path);
        entry->setProperty(kMissingProperty, !QFileInfo::exists(path));
        // The path is captured by value, so each entry emits its own path.
        connect(entry, &QAction::triggered, this, [this, path] { emit fileChosen(path); });
    }
    if (paths.isEmpty()) addAction(QStringLiteral("（无最近打开的文件）"))->setEnabled(false);
    addSeparator();
    QAction* clearList = addAction(QStringLiteral("清除列表(&C)"));
    clearList->setObjectName(QStringLiteral("MenuClearRecent"));
    clearList->setEnabled(!paths.isEmpty());
    connect(clearList, &QAction::triggered, this, &RecentFilesMenu::clearChosen);
}

bool RecentFilesMenu::ShowsMissing(const QAction* entry) {
    return entry->property(kMissingProperty).toBool();
}

void RecentFilesMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    QMenu::initStyleOption(option, action);
    // Drawn in the disabled colours, yet still highlighted under the pointer: choosing it
    // offers to take the file off the list.
    if (ShowsMissing(action)) option->palette.setCurrentColorGroup(QPalette::Disabled);
}

}  // namespace gw
