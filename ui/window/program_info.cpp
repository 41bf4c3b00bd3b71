#include "ui/window/program_info.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

namespace gw {

QString ProgramVersion() { return QStringLiteral(EDITOR_VERSION); }

QString DesktopId() { return QStringLiteral(EDITOR_DESKTOP_ID); }

QString ProgramIconPath() { return QStringLiteral(":/icons/" EDITOR_DESKTOP_ID ".svg"); }

void ApplyProgramLook() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
#ifdef Q_OS_WIN
    // The Chinese fonts every Chinese Windows has, the Linux one last (Wine finds it on the
    // host).
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun"),
                      QStringLiteral("WenQuanYi Micro Hei")});
#endif
    font.setPixelSize(12);
    QApplication::setFont(font);
}

}  // namespace gw
