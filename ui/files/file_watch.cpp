#include "ui/files/file_watch.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>
#include <utility>

namespace gw {

namespace {
// How long a file must stay still before it is looked at.
constexpr int kSettleMs = 250;
}  // namespace

FileWatch::FileWatch(QWidget& window, std::function<void()> mayHaveChanged)
    : QObject(&window), window_(window), mayHaveChanged_(std::move(mayHaveChanged)) {
    setObjectName(QStringLiteral("FileWatch"));
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &FileWatch::Report);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::Schedule);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::Schedule);
    window.installEventFilter(this);
}

void FileWatch::Watch(const QString& path) {
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    path_ = path;
    if (path_.isEmpty()) return;
    // The folder tells when the file is replaced or comes back after it was removed.
    watcher_.addPath(QFileInfo(path_).absolutePath());
    if (QFileInfo::exists(path_)) watcher_.addPath(path_);
}

bool FileWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::WindowActivate) Schedule();
    return QObject::eventFilter(watched, event);
}

void FileWatch::Schedule() {
    if (!path_.isEmpty()) settle_.start();
}

void FileWatch::Report() {
    // A file replaced by a rename is no longer watched: watch it again under its path.
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_)) watcher_.addPath(path_);
    if (QApplication::activeModalWidget()) {
        settle_.start();  // a question or a file dialog is open: later
        return;
    }
    mayHaveChanged_();
    emit reported();
}

}  // namespace gw
