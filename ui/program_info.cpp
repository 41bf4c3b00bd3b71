/*
 * Turns the build's version and desktop id macros into strings, the icon path included.
 */
#include "ui/program_info.h"

namespace gw {

QString ProgramVersion() { return QStringLiteral(EDITOR_VERSION); }

QString DesktopId() { return QStringLiteral(EDITOR_DESKTOP_ID); }

QString ProgramIconPath() { return QStringLiteral(":/icons/" EDITOR_DESKTOP_ID ".svg"); }

}  // namespace gw
