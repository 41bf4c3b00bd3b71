/*
 * Supplies the build's version, desktop id and embedded icon path, and applies the Fusion style
 * and a 12-pixel font to the whole application.
 */
#include "ui/window/program_info.h"

#include <QApplication>
#include <QFont>
#include <QStringList>
#include <QStyleFactory>

#include "ui/platform/platform.h"

namespace gw {

QString ProgramVersion() { return QStringLiteral(EDITOR_VERSION); }

QString DesktopId() { return QStringLiteral(EDITOR_DESKTOP_ID); }

QString ProgramIconPath() { return QStringLiteral(":/icons/" EDITOR_DESKTOP_ID ".svg"); }

void ApplyProgramLook() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QStringList families = ProgramFontFamilies();
    QFont font(families.first());
    // The other families in the list back up the first for characters it lacks.
    font.setFamilies(families);
    font.setPixelSize(12);
    QApplication::setFont(font);
}

}  // namespace gw
