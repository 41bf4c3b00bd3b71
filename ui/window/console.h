#pragma once

#include <QString>
#include <cstdio>

namespace gw {

// Prints text to stream (standard output or standard error), for the program's answers on the
// command line: --help, --version, --check and the usage errors. On Windows the program is a
// window program, which starts without a console: the first text printed attaches it to the
// console of the program that started it (cmd, PowerShell) where its output does not already go
// to a file or a pipe, and text for a console is written as UTF-16, so that the Chinese shows
// whatever the console's code page. Elsewhere, and into files and pipes, the text goes as UTF-8.
void PrintText(std::FILE* stream, const QString& text);

}  // namespace gw
