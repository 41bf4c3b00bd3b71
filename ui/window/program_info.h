#pragma once

#include <QString>

namespace gw {

// The program's version, as the build defines it.
QString ProgramVersion();

// The name of the installed desktop entry, icon and metadata, without extension.
QString DesktopId();

// The program's icon, the same drawing as the installed one, embedded in the program.
QString ProgramIconPath();

// The look of every window of the program: the Fusion style and a font that has the Chinese
// texts. Tests that depend on the real sizes of rows and texts use it too.
void ApplyProgramLook();

}  // namespace gw
