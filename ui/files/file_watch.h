#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

namespace gw {

// Tells the window when the file its document belongs to may have been changed by another
// program: when the file system reports a change of the file or of its folder (a file replaced
// by a rename, as safe saves do, is watched again under its path), and whenever the window is
// activated, at the latest. Reports come a moment after the last change, so that a file still
// being written is looked at once it is done; while a modal box is open they wait. Whether the
// file really changed is for the document to say (ConfigDocument::TakeUnreportedChange).
class FileWatch : public QObject {
    Q_OBJECT
public:
    // A child of window, found there under the object name "FileWatch".
    FileWatch(QWidget& window, std::function<void()> mayHaveChanged);

    // Watches path from now on (empty: nothing).
    void Watch(const QString& path);
    // Whether a report is waiting for the file to stay still (or for a modal box to close).
    bool Pending() const { return settle_.isActive(); }

signals:
    // The window has been told to look at the file (whether it changed or not).
    void reported();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Schedule();
    void Report();

    QWidget& window_;
    std::function<void()> mayHaveChanged_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString path_;
};

}  // namespace gw
