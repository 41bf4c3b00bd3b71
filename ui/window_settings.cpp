/*
 * Opens the program's settings, named by the last two dot-separated parts of the desktop id, and
 * restores or saves the main window's place there. PlaceWindow reuses the saved rectangle only
 * when reading worked, the rectangle is valid (a missing key reads as an invalid one), it is no
 * smaller than the window's minimum, and one screen's available area holds it whole. Otherwise it
 * centres defaultSize, clipped to the primary screen but not below the minimum. The saved
 * rectangle is the normal one, so restoring sets it first and then maximises on top.
 */
#include "ui/window_settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "ui/program_info.h"

namespace gw {

namespace {

const char* const kGeometryKey = "MainWindow/Geometry";
const char* const kMaximizedKey = "MainWindow/Maximized";

// A rectangle that straddles two screens is held by neither, so it counts as not fitting.
bool FitsAScreen(const QRect& rect) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(), [&](const QScreen* screen) {
        return screen->availableGeometry().contains(rect);
    });
}

}  // namespace

std::unique_ptr<QSettings> OpenProgramSettings() {
    // The desktop id is the program's reverse domain name: org.grabwell.IniEditor.
    const QStringList id = DesktopId().split(QLatin1Char('.'));
#ifdef Q_OS_WIN
    // An INI file in the user's roaming folder (%APPDATA%\grabwell\IniEditor.ini), not the
    // registry: it travels with the user's profile and can be read, copied and reset by hand.
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       id.value(id.size() - 2), id.value(id.size() - 1));
#else
    // Elsewhere QSettings uses its native format in user scope, with the same organisation and
    // application names.
    return std::make_unique<QSettings>(id.value(id.size() - 2), id.value(id.size() - 1));
#endif
}

bool SettingsWorked(const QSettings& settings) { return settings.status() == QSettings::NoError; }

QRect FitIntoArea(QSize size, QSize minimum, const QRect& available) {
    const QSize fitted = size.boundedTo(available.size()).expandedTo(minimum);
    // Example: 800x600 in a 1920x1040 area at (0,0) gives a top left of (560, 220); when the
    // minimum exceeds the area, max keeps the offset at 0, at the area's corner.
    const QPoint topLeft(available.left() + std::max(0, (available.width() - fitted.width()) / 2),
                         available.top() + std::max(0, (available.height() - fitted.height()) / 2));
    return QRect(topLeft, fitted);
}

void PlaceWindow(QWidget& window, QSize defaultSize) {
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize());
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    const QRect saved = settings->value(kGeometryKey).toRect();
    if (SettingsWorked(*settings) && saved.isValid() && saved.width() >= minimum.width() &&
        saved.height() >= minimum.height() && FitsAScreen(saved)) {
        window.setGeometry(saved);
        if (settings->value(kMaximizedKey).toBool())
            window.setWindowState(window.windowState() | Qt::WindowMaximized);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the area is defaultSize at the origin, so the window opens at
    // (0,0).
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), defaultSize);
    window.setGeometry(FitIntoArea(defaultSize, minimum, available));
}

void RememberWindowPlace(const QWidget& window) {
    const std::unique_ptr<QSettings> settings = OpenProgramSettings();
    settings->setValue(kGeometryKey, window.normalGeometry());
    settings->setValue(kMaximizedKey, window.isMaximized());
    settings->sync();  // a failure only means the next start opens at the default place
}

}  // namespace gw
