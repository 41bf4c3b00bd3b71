#include "ui/files/recovery_keeper.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <utility>

#include "document/config_document.h"
#include "document/config_text.h"
#include "ui/platform/platform.h"

namespace gw {

namespace {

// How long after a change the copy is written: often enough to lose little, seldom enough
// that typing does not write a large document over and over.
constexpr int kDelayMs = 1500;
// How long after a failed write the copy is tried again, with or without a change.
constexpr int kRetryMs = 5000;
const QString kCopySuffix = QStringLiteral(".recovery");
const QString kLockSuffix = QStringLiteral(".lock");

}  // namespace

QString RecoveryKeeper::Folder() {
    if (QString system = SystemRecoveryFolder(); !system.isEmpty()) return system;
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/grabwell-editor");
}

RecoveryKeeper::RecoveryKeeper(QObject* parent, const ConfigDocument& document,
                               std::function<RecoverySource()> source,
                               std::function<bool()> modified,
                               std::function<void(const QString&)> report)
    : QObject(parent),
      document_(document),
      source_(std::move(source)),
      modified_(std::move(modified)),
      report_(std::move(report)),
      folder_(Folder()),
      delayMs_(kDelayMs),
      retryMs_(kRetryMs) {
    setObjectName(QStringLiteral("RecoveryKeeper"));
    // The copies hold the user's work: the folder is the user's alone.
    if (QDir().mkpath(folder_))
        QFile::setPermissions(
            folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString id = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                       QUuid::createUuid().toString(QUuid::Id128).left(12);
    file_ = folder_ + QLatin1Char('/') + id + kCopySuffix;
    lock_ = std::make_unique<QLockFile>(folder_ + QLatin1Char('/') + id + kLockSuffix);
    lock_->setStaleLockTime(0);
    lock_->tryLock(0);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &RecoveryKeeper::WriteOrRemove);
}

RecoveryKeeper::~RecoveryKeeper() {
    WaitForWrite();
    QFile::remove(file_);
}

void RecoveryKeeper::DocumentChanged() {
    // Not restarted by every change: typing without a pause still gets its copy.
    if (!timer_.isActive()) timer_.start(delayMs_);
}

void RecoveryKeeper::Remove() {
    timer_.stop();
    DropSnapshot();  // of work that is saved or dropped now
    WaitForWrite();
    QFile::remove(file_);
}

void RecoveryKeeper::DropSnapshot() {
    treeCursor_.reset();
    previewCursor_.reset();
    taking_ = {};
}

void RecoveryKeeper::WaitForWrite() {
    if (writer_.joinable()) writer_.join();
    writing_ = false;
    ++generation_;
}

void RecoveryKeeper::WriteOrRemove() {
    // A box or a file dialog is open, or the last write still runs: the next turn.
    if (QApplication::activeModalWidget() || writing_) {
        timer_.start(delayMs_);
        return;
    }
    if (writer_.joinable()) writer_.join();  // it has reported: it is ending or gone
    if (!modified_()) {
        DropSnapshot();
        QFile::remove(file_);
        return;
    }
    std::optional<RecoveryText> taken = TakeSlice();
    if (!taken) {
        timer_.start(0);  // the next slice once input and paint have run
        emit sliceTaken();
        return;
    }
    RecoveryText& text = *taken;
    const QString time =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    RecoveryCopy copy = document_.MakeRecoveryCopy({}, time.toStdString());
    writing_ = true;
    writer_ = std::thread([this, generation = generation_, file = LocalPath(file_),
                           copy = std::move(copy), tree = std::move(text.tree),
                           preview = std::move(text.preview), typed = text.typed,
                           write = write_]() mutable {
        QString error;
        try {
            // The memory of a document or a text gone meanwhile goes once joined.
            if (typed) {
                copy.text = NormaliseLineBreaks(preview.Joined());
                preview = PreviewTextSnapshot();
            } else {
                copy.text = tree.Joined();
                tree = TextSnapshot();
            }
            write(file, copy);
        } catch (const std::exception& failure) {
            error = QString::fromUtf8(failure.what());
            if (error.isEmpty()) error = QStringLiteral("?");
        }
        // Heard on the window's thread; dropped if the keeper is gone by then.
        QMetaObject::invokeMethod(
            this, [this, generation, error] { Written(generation, error); }, Qt::QueuedConnection);
    });
}

std::optional<RecoveryText> RecoveryKeeper::TakeSlice() {
    const RecoverySource source = source_();
    if (!Taking()) {
        snapshotSince_.start();
        switched_ = false;
    } else if (source != taking_) {
        switched_ = true;  // typed into the preview, or the typing read into the tree, meanwhile
    }
    if (!Taking() || source != taking_) {
        DropSnapshot();
        taking_ = source;
        if (source.preview)
            previewCursor_.emplace(*source.preview);
        else
            treeCursor_.emplace(*source.tree);
    }
    const auto late = [this](int restarts) {
        return (switched_ || restarts > 0) && snapshotSince_.hasExpired(delayMs_);
    };
    RecoveryText text;
    if (previewCursor_) {
        if (!previewCursor_->Step(slice_) && !late(previewCursor_->Restarts())) return std::nullopt;
        text.preview = previewCursor_->Take();
        text.typed = true;
    } else {
        if (!treeCursor_->Step(slice_) && !late(treeCursor_->Restarts())) return std::nullopt;
        text.tree = treeCursor_->Take();
    }
    DropSnapshot();
    return text;
}

void RecoveryKeeper::Written(unsigned generation, const QString& error) {
    if (generation != generation_) return;  // waited for: the copy is gone or written anew
    writing_ = false;
    if (error.isEmpty()) {
        failing_ = false;
        emit written(true);
        return;
    }
    // The work itself is unharmed; the user hears of it once, not at every change.
    if (!failing_) report_(QStringLiteral("未能写入恢复副本：") + error);
    failing_ = true;
    if (!timer_.isActive()) timer_.start(retryMs_);
    emit written(false);
}

std::vector<RecoveryKeeper::LeftCopy> RecoveryKeeper::TakeLeftCopies() const {
    std::vector<LeftCopy> left;
    const QFileInfoList files = QDir(folder_).entryInfoList(
        {QStringLiteral("*") + kCopySuffix}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : files) {
        if (info.absoluteFilePath() == QFileInfo(file_).absoluteFilePath()) continue;
        const QString lockPath =
            info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + kLockSuffix;
        auto lock = std::make_unique<QLockFile>(lockPath);
        lock->setStaleLockTime(0);        // only a window that is gone leaves its lock behind
        if (!lock->tryLock(0)) continue;  // its window is still running
        std::optional<RecoveryCopy> copy = ReadRecoveryCopy(LocalPath(info.absoluteFilePath()));
        if (!copy) continue;
        left.push_back({info.absoluteFilePath(), std::move(lock), std::move(*copy)});
    }
    return left;
}

void RecoveryKeeper::Forget(LeftCopy& left) {
    QFile::remove(left.file);
    left.lock->unlock();
}

}  // namespace gw
