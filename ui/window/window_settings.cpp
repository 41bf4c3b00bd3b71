#include "ui/window/window_settings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "ui/platform/platform.h"
#include "ui/window/program_info.h"

namespace gw {

namespace {

const char* const kGeometryKey = "MainWindow/Geometry";
const char* const kMaximizedKey = "MainWindow/Maximized";
const char* const kMessagesHeightKey = "MainWindow/MessagesHeight";

// The available area of the screen that rect overlaps most; the primary screen's when it
// overlaps none.
QRect AvailableAreaFor(const QRect& rect) {
    QRect best;
    int bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(rect);
        const int area = overlap.isEmpty() ? 0 : overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen->availableGeometry();
        }
    }
    if (bestArea > 0) return best;
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->availableGeometry() : rect;
}

// Keeps the window's frame inside the available area of its screen once the window system has
// told the frame's size, which it does only after the window is shown: the window was placed
// with its frame's top left corner in the area, but the frame may still reach out at the right
// or the bottom (or, where the window system gives a frame of its own, anywhere). Goes once it
// has acted, or soon after the window is shown, so that a window the user drags partly off the
// screen later stays where the user put it.
class FrameKeeper : public QObject {
public:
    explicit FrameKeeper(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Show && !ending_) {
            // A window system that gives no frame, or tells its size only late, ends it here.
            ending_ = true;
            QTimer::singleShot(2000, this, [this] { deleteLater(); });
        }
        if (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)
            QTimer::singleShot(0, this, [this] { KeepFrameInside(); });
        return false;
    }

private:
    void KeepFrameInside() {
        if (!window_.isVisible() || done_) return;
        if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
        const QRect frame = window_.frameGeometry();
        const QRect client = window_.geometry();
        if (frame == client) return;  // no frame told yet
        done_ = true;
        deleteLater();
        const QRect available = AvailableAreaFor(frame);
        if (available.contains(frame)) return;
        const QSize margins = frame.size() - client.size();
        const QSize minimum = window_.minimumSizeHint().expandedTo(window_.minimumSize());
        const QRect inside = MoveIntoArea(frame, minimum + margins, available);
        window_.resize(inside.size() - margins);
        window_.move(inside.topLeft());  // a top level's position is its frame's
    }

    QWidget& window_;
    bool ending_ = false;
    bool done_ = false;
};

}  // namespace

std::unique_ptr<QSettings> OpenProgramSettings() {
    // The desktop id is the program's reverse domain name: org.grabwell.IniEditor.
    const QStringList id = DesktopId().split(QLatin1Char('.'));
    return std::make_unique<QSettings>(ProgramSettingsFormat(), QSettings::UserScope,
                                       id.value(id.size() - 2), id.value(id.size() - 1));
}

bool SettingsWorked(const QSettings& settings) { return settings.status() == QSettings::NoError; }

QRect FitIntoArea(QSize size, QSize minimum, const QRect& available) {
    const QSize fitted = size.boundedTo(available.size()).expandedTo(minimum);
    const QPoint topLeft(available.left() + std::max(0, (available.width() - fitted.width()) / 2),
                         available.top() + std::max(0, (available.height() - fitted.height()) / 2));
    return QRect(topLeft, fitted);
}

QRect MoveIntoArea(const QRect& rect, QSize minimum, const QRect& available) {
    const QSize size = rect.size().boundedTo(available.size()).expandedTo(minimum);
    const int left =
        std::max(available.left(), std::min(rect.left(), available.right() + 1 - size.width()));
    const int top =
        std::max(available.top(), std::min(rect.top(), available.bottom() + 1 - size.height()));
    return QRect(QPoint(left, top), size);
}

void PlaceWindow(QWidget& window, QSize defaultSize) {
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize());
    new FrameKeeper(window);  // owned by the window
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    const QRect saved = settings->value(kGeometryKey).toRect();
    if (SettingsWorked(*settings) && saved.isValid() && saved.width() >= minimum.width() &&
        saved.height() >= minimum.height()) {
        const QRect available = AvailableAreaFor(saved);
        if (available.contains(saved)) {
            window.setGeometry(saved);  // its frame stands where it stood
        } else {
            const QRect inside = MoveIntoArea(saved, minimum, available);
            window.resize(inside.size());
            window.move(inside.topLeft());
        }
        if (settings->value(kMaximizedKey).toBool())
            window.setWindowState(window.windowState() | Qt::WindowMaximized);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), defaultSize);
    // The frame's top left corner in the area (a top level's position is its frame's); its size
    // is known only once shown, when FrameKeeper makes the window smaller where it reaches out.
    const QRect placed = FitIntoArea(defaultSize, minimum, available);
    window.resize(placed.size());
    window.move(placed.topLeft());
}

void RememberWindowPlace(const QWidget& window) {
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    settings->setValue(kGeometryKey, window.normalGeometry());
    settings->setValue(kMaximizedKey, window.isMaximized());
    settings->sync();  // a failure only means the next start opens at the default place
}

int RememberedMessagesHeight() {
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    return std::max(settings->value(kMessagesHeightKey, 0).toInt(), 0);
}

void RememberMessagesHeight(int height) {
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    if (height > 0)
        settings->setValue(kMessagesHeightKey, height);
    else
        settings->remove(kMessagesHeightKey);
    settings->sync();
}

}  // namespace gw
