#pragma once

#include <QString>

namespace gw {

// The program's version, as the build defines it.
QString ProgramVersion();

// The name of the installed desktop entry, icon and metadata, without extension.
QString DesktopId();

// The program's icon, the same drawing as the installed one, embedded in the program.
QString ProgramIconPath();

}  // namespace gw
